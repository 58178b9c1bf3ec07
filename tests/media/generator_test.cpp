// korvelan2-mediagen writes the same bytes on every run: two runs into fresh folders agree
// with each other and with the media of this build, and the resources kept in the tree are
// exactly what it draws.
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <map>
#include <string>

#include "tests/media/media_test_support.h"
#include "tests/support/temporary_folder.h"

namespace korvelan::mediatest {
namespace {

namespace fs = std::filesystem;

// Every regular file below `root`, by relative path.
std::map<std::string, std::vector<uint8_t>> filesBelow(const fs::path& root) {
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), root).generic_string()] = readBytes(entry.path());
  return files;
}

std::string quoted(const fs::path& path) {
  std::string q = "\"";
  q += path.string();
  q += '"';
  return q;
}

int runGenerator(const std::string& arguments) {
  std::string command = "\"";
  command += KORVELAN_MEDIAGEN;
  command += "\" ";
  command += arguments;
  return std::system(command.c_str());
}

class Generator : public testing::Test {
 protected:
  TemporaryFolder temporary_{"mediagen"};
  fs::path scratch_ = temporary_.path();
};

TEST_F(Generator, TwoRunsWriteTheSameBytesAsTheBuild) {
  const fs::path first = scratch_ / "first", second = scratch_ / "second";
  // The two runs go side by side: neither may depend on timing or on the other.
  auto a = std::async(std::launch::async, [&] { return runGenerator(quoted(first)); });
  auto b = std::async(std::launch::async, [&] { return runGenerator(quoted(second)); });
  ASSERT_EQ(a.get(), 0);
  ASSERT_EQ(b.get(), 0);
  const auto one = filesBelow(first), two = filesBelow(second), built = filesBelow(mediaDir);
  EXPECT_EQ(one.size(), 30u) << "16 meshes, 12 bitmaps, the move sound and demo.dat";
  ASSERT_EQ(one.size(), two.size());
  for (const auto& [path, bytes] : one) {
    ASSERT_TRUE(two.count(path)) << path;
    EXPECT_TRUE(bytes == two.at(path)) << path << " differs between runs";
    ASSERT_TRUE(built.count(path)) << path << " missing from the build's media";
    EXPECT_TRUE(bytes == built.at(path)) << path << " differs from the build's media";
  }
}

TEST_F(Generator, ResourcesInTheTreeAreWhatItDraws) {
  ASSERT_EQ(runGenerator("--resources " + quoted(scratch_)), 0);
  const auto drawn = filesBelow(scratch_);
  ASSERT_EQ(drawn.size(), 3u);
  for (const auto& [path, bytes] : drawn)
    EXPECT_TRUE(bytes == readBytes(resourcesDir / path))
        << path << ": draw the resources again (cmake --build build --target korvelan_resources)";
}

TEST_F(Generator, RefusesAMissingOrUnknownArgument) {
  EXPECT_NE(runGenerator(""), 0);
  EXPECT_NE(runGenerator("--nonsense " + quoted(scratch_)), 0);
}

}  // namespace
}  // namespace korvelan::mediatest
