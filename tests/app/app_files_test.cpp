// The player's files across a whole run of the program: what the start could not read, or read
// only in part, is not written over at the end.
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "app_support.h"
#include "input/key_map.h"

namespace korvelan::app::testing {
namespace {

constexpr int LetterJ = 13;

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// keys.ini with the player's binding and one line the program does not know, and a
// settings.ini it cannot read (a pipe: not a file, even for root): the binding works, and the
// exit leaves both files as they were.
TEST_F(AppTest, TheExitKeepsFilesTheStartCouldNotReadWhole) {
  const fs::path config = root_ / "config";
  input::KeyMap custom;
  ASSERT_TRUE(custom.rebind(3, input::Binding{input::Binding::Kind::Key, LetterJ}));
  const std::string keys = custom.text() + "80=key 64\n";
  std::ofstream(config / "keys.ini", std::ios::binary) << keys;
  fs::remove(config / "settings.ini");
  ASSERT_EQ(::mkfifo((config / "settings.ini").c_str(), 0600), 0);

  ::testing::internal::CaptureStderr();
  start();
  leaveDemo();
  ASSERT_TRUE(runUntil([&] { return quiet(); }));
  // J turns the board: the player's binding was read.
  key(LetterJ, 0, false);
  app_->run(5);
  key(LetterJ, 0, true);
  EXPECT_GT(app_->camera().yaw, 0.0f);

  app_->shutdown();
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(fileText(config / "keys.ini"), keys);
  EXPECT_EQ(fs::symlink_status(config / "settings.ini").type(), fs::file_type::fifo);
  EXPECT_NE(said.find("keys.ini: line 73 skipped: there is no action 80"), std::string::npos)
      << said;
  EXPECT_NE(said.find("the settings are not written"), std::string::npos) << said;
}

// The configuration folder gone while the game runs (a file in its place, which no user can
// write into): the key page says its save failed, and the exit says on stderr that neither the
// keys nor the settings could be written.
TEST_F(AppTest, WhatTheExitCannotWriteIsSaid) {
  const fs::path config = root_ / "config";
  start();
  leaveDemo();
  ASSERT_TRUE(runUntil([&] { return quiet(); }));
  fs::remove_all(config);
  std::ofstream(config) << "not a folder\n";

  const int row = keyPageRow("Rotation on the left");
  ASSERT_GE(row, 0);
  clickPageRow(row);
  key(LetterJ);
  EXPECT_EQ(app_->uiState().page->hint(*app_), "The keys could not be saved !");

  ::testing::internal::CaptureStderr();
  app_->shutdown();
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("the keys could not be written to " + (config / "keys.ini").string()),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("the settings could not be written to " + (config / "settings.ini").string()),
            std::string::npos)
      << said;
  EXPECT_EQ(fileText(config), "not a folder\n");
}

}  // namespace
}  // namespace korvelan::app::testing
