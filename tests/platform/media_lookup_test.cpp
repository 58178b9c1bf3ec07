#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/media.h"
#include "tests/support/temporary_folder.h"

namespace korvelan::platform {
namespace {

namespace fs = std::filesystem;

// A scratch working directory and media folder, with files placed where each case needs them.
class MediaLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_ / "work");
    fs::create_directories(root_ / "media");
    previous_ = fs::current_path();
    fs::current_path(root_ / "work");
    setMediaFolder((root_ / "media").string());
  }
  void TearDown() override {
    setMediaFolder("");
    fs::current_path(previous_);
  }
  void touch(const fs::path& p) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "x";
  }

  TemporaryFolder temporary_{"media"};
  fs::path root_ = temporary_.path(), previous_;
};

TEST_F(MediaLookup, PathAsGivenComesFirst) {
  touch(root_ / "work/textures/mat1.bmp");
  touch(root_ / "work/mat1.bmp");
  touch(root_ / "media/textures/mat1.bmp");
  EXPECT_EQ(findMediaFile("textures/mat1.bmp"), "textures/mat1.bmp");
}

TEST_F(MediaLookup, BareNameInWorkingDirectoryComesSecond) {
  touch(root_ / "work/mat1.bmp");
  touch(root_ / "media/textures/mat1.bmp");
  EXPECT_EQ(findMediaFile("textures/mat1.bmp"), "mat1.bmp");
}

TEST_F(MediaLookup, MediaFolderComesLast) {
  touch(root_ / "media/modele1/roi.x");
  EXPECT_EQ(findMediaFile("modele1/roi.x"), (root_ / "media/modele1/roi.x").string());
}

TEST_F(MediaLookup, BackslashesReadAsSlashes) {
  touch(root_ / "media/modele2/tour.x");
  EXPECT_EQ(findMediaFile("modele2\\tour.x"), (root_ / "media/modele2/tour.x").string());
}

TEST_F(MediaLookup, NotFoundGivesThePathUnchanged) {
  EXPECT_EQ(findMediaFile("modele1\\ciel.x"), "modele1\\ciel.x");
  EXPECT_EQ(findMediaFile(""), "");
  // A folder of that name is not a media file.
  fs::create_directories(root_ / "work/textures/marbre.bmp");
  EXPECT_EQ(findMediaFile("textures/marbre.bmp"), "textures/marbre.bmp");
}

TEST_F(MediaLookup, DefaultFolderIsMediaBesideTheProgram) {
  setMediaFolder("");
  const std::string folder = mediaFolder();
  ASSERT_GE(folder.size(), 6u);
  EXPECT_EQ(folder.substr(folder.size() - 6), "media/");
  EXPECT_TRUE(fs::equivalent(fs::path(folder).parent_path().parent_path(),
                             fs::path(::testing::internal::GetArgvs()[0]).parent_path()));
}

TEST_F(MediaLookup, InstalledProgramFindsTheSharedMediaFolder) {
  // A build: media/ beside the program wins.
  fs::create_directories(root_ / "build/media");
  EXPECT_EQ(mediaFolderFor((root_ / "build").string()), (root_ / "build").string() + "/media/");
  // An installed program in bin/ with its media under share/korvelan2/media.
  fs::create_directories(root_ / "prefix/bin");
  fs::create_directories(root_ / "prefix/share/korvelan2/media");
  EXPECT_EQ(mediaFolderFor((root_ / "prefix/bin/").string()),
            (root_ / "prefix/bin").string() + "/../share/korvelan2/media/");
  // Neither exists: the folder beside the program, so a missing file reports its expected place.
  fs::create_directories(root_ / "bare");
  EXPECT_EQ(mediaFolderFor((root_ / "bare").string()), (root_ / "bare").string() + "/media/");
}

}  // namespace
}  // namespace korvelan::platform
