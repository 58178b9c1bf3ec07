// Games from outside the program: a file named on the command line, a file dropped on the
// window, and a position or game pasted from the clipboard and the game copied to it.
#include <fstream>

#include "app_support.h"
#include "game/saved_game_file.h"
#include "platform/desktop.h"

namespace korvelan::app::testing {
namespace {

constexpr int LetterV = 25, LetterC = 6;

constexpr const char* TwoGames =
    "[Event \"A\"]\n[White \"Ann\"]\n[Black \"Bob\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 *\n\n"
    "[Event \"B\"]\n\n1. d4 *\n";

class AppPgnTest : public AppTest {
 protected:
  fs::path write(const std::string& name, const std::string& text) {
    const fs::path path = root_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
};

// The first game of a PGN file named at the start is on the board past the title demo; the
// human plays the side to move at its end (White), so no computer turn starts.
TEST_F(AppPgnTest, AFileNamedAtTheStartIsLoadedPastTheTitleDemo) {
  openFile_ = write("two.pgn", TwoGames);
  start();
  app_->run(2);
  const GameView v = app_->game().view();
  EXPECT_FALSE(v.demoMode);
  EXPECT_EQ(v.plyCount, 6);
  EXPECT_EQ(v.resultLine, "two.pgn has been loaded !");
  EXPECT_EQ(v.board.piece[16], PieceKind::Pawn);  // a6
}

TEST_F(AppPgnTest, ASavedGameNamedAtTheStartIsLoadedToo) {
  SavedGameFile file;
  file.moves = {"e2e4", "e7e5", "g1f3"};
  const std::vector<uint8_t> bytes = encodeSavedGame(file);
  openFile_ = write("three.ech", std::string(bytes.begin(), bytes.end()));
  start();
  // The computer (Black) answers the third ply.
  ASSERT_TRUE(runUntil([&] { return quiet() && app_->game().view().plyCount == 4; }));
  EXPECT_FALSE(app_->game().view().demoMode);
  EXPECT_EQ(app_->game().view().moveText(2), "g1f3");
}

TEST_F(AppPgnTest, AFileThatCannotBeLoadedAtTheStartSaysWhy) {
  openFile_ = write("bad.pgn", "1. e4 e5 2. Ke3 *\n");
  start();
  app_->run(2);
  EXPECT_FALSE(app_->game().view().demoMode);
  EXPECT_EQ(app_->game().view().resultLine, "Illegal move 2. Ke3 in game 1");
  EXPECT_EQ(app_->game().view().plyCount, 0);
}

TEST_F(AppPgnTest, AFileDroppedOnTheWindowIsOpened) {
  start();
  leaveDemo();
  ASSERT_TRUE(runUntil([&] { return quiet(); }));
  platform::AppEvent drop;
  drop.kind = platform::EventKind::FileDropped;
  drop.text = write("two.pgn", TwoGames).string();
  app_->sendMessage(drop);
  app_->run(2);
  EXPECT_EQ(app_->game().view().plyCount, 6);
  EXPECT_EQ(app_->game().view().resultLine, "two.pgn has been loaded !");
}

TEST_F(AppPgnTest, CtrlVPastesAPositionAndCtrlCCopiesTheGame) {
  start();
  leaveDemo();
  ASSERT_TRUE(runUntil([&] { return quiet(); }));
  ASSERT_TRUE(platform::setClipboardText("4k3/4p3/8/8/8/8/4P3/4K3 w - - 0 30"));
  key(LetterV, platform::kModCtrl);
  EXPECT_EQ(app_->game().view().resultLine, "The pasted position has been loaded !");
  EXPECT_EQ(app_->game().view().startFen, "4k3/4p3/8/8/8/8/4P3/4K3 w - - 0 30");

  key(LetterC, platform::kModCtrl);
  const std::string copied = platform::clipboardText();
  EXPECT_NE(copied.find("[SetUp \"1\"]\n[FEN \"4k3/4p3/8/8/8/8/4P3/4K3 w - - 0 30\"]\n"),
            std::string::npos)
      << copied;
  EXPECT_EQ(app_->game().view().statusLine, "FEN: 4k3/4p3/8/8/8/8/4P3/4K3 w - - 0 30");
  // The letters were commands, not typed.
  EXPECT_EQ(app_->typed().typedLength, 0);
}

}  // namespace
}  // namespace korvelan::app::testing
