// The fuzz target's checks (tests/gamefuzz) over its seed corpus and the saved-game fixtures, in
// the ordinary build: every input a fuzzing run found worth keeping stays a test.
#include <gtest/gtest.h>

#include "../gamefuzz/load_game_check.h"
#include "saved_game_test_support.h"

namespace korvelan {
namespace {

TEST(SavedGameFuzzRegression, CorpusAndFixturesKeepTheLoadersPromises) {
  TemporaryFolder folder;
  const std::filesystem::path corpus =
      fixtureFolder().parent_path().parent_path() / "gamefuzz" / "corpus";
  int inputs = 0;
  for (const std::filesystem::path& dir : {corpus, fixtureFolder()}) {
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      if (entry.path().extension() == ".pgn") continue;
      SCOPED_TRACE(entry.path().filename().string());
      const std::vector<uint8_t> bytes = readBytes(entry.path());
      EXPECT_EQ(checkLoadGame(bytes.data(), bytes.size(), folder.path() / "input.ech"), "");
      ++inputs;
    }
  }
  EXPECT_GE(inputs, 15);
}

}  // namespace
}  // namespace korvelan
