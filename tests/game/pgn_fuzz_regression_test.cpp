// The PGN fuzz target's checks (tests/gamefuzz) over its seed corpus and the PGN fixtures, in the
// ordinary build: every input a fuzzing run found worth keeping stays a test.
#include <gtest/gtest.h>

#include "../gamefuzz/read_pgn_check.h"
#include "saved_game_test_support.h"

namespace korvelan {
namespace {

TEST(PgnFuzzRegression, CorpusAndFixturesKeepTheReadersPromises) {
  const std::filesystem::path corpus =
      fixtureFolder().parent_path().parent_path() / "gamefuzz" / "pgn_corpus";
  int inputs = 0;
  for (const std::filesystem::path& dir : {corpus, fixtureFolder()}) {
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      if (dir == fixtureFolder() && entry.path().extension() != ".pgn") continue;
      SCOPED_TRACE(entry.path().filename().string());
      const std::vector<uint8_t> bytes = readBytes(entry.path());
      EXPECT_EQ(checkReadPgn(bytes.data(), bytes.size()), "");
      ++inputs;
    }
  }
  EXPECT_GE(inputs, 10);
}

}  // namespace
}  // namespace korvelan
