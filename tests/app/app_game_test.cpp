// The real program in-process, in a hidden window under the test's X display: the title demo
// left through its menu, then a short game played through the program's own event path (the
// pointer moved and the button pressed as events, exactly as the window delivers them), with
// the board's pixels read back after every move.
#include <cstdlib>
#include <initializer_list>

#include "app_support.h"
#include "game/spoken.h"

namespace korvelan::app::testing {
namespace {

class AppGame : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    start();
  }
};

// Pixels of the 9 × 9 box around (x, y) whose colour differs between the two pictures.
int changedAround(const platform::RgbaImage& a, const platform::RgbaImage& b, int x, int y) {
  int changed = 0;
  for (int dy = -4; dy <= 4; ++dy) {
    for (int dx = -4; dx <= 4; ++dx) changed += a.rgb(x + dx, y + dy) != b.rgb(x + dx, y + dy);
  }
  return changed;
}

// A legal move of the side to move for the human, from a list of wishes, in the game so far
// (played again on an engine of the test's own).
std::string firstLegal(const GameView& game, std::initializer_list<const char*> wishes) {
  Engine engine;
  engine.generateMoves();
  for (const PlayedMove& played : game.moves) {
    engine.playMove(played.move);
    engine.searchPly = 0;
    engine.generateMoves();
  }
  for (const char* text : wishes) {
    const std::optional<int> index = engine.findMove(text);
    if (!index) continue;
    const Move move = engine.moveStack[*index].move;
    if (engine.playMove(move)) {
      engine.undoMove();
      return text;
    }
  }
  return "";
}

// The program with "Speak moves" on and a stand-in for espeak-ng that writes each of its
// argument lists as one line ("[--][e4]") to a file.
class AppSpeech : public AppTest {
 protected:
  std::string settingsText() const override { return AppTest::settingsText() + "SpeakMoves=1\n"; }

  void SetUp() override {
    AppTest::SetUp();
    fs::create_directories(root_ / "bin");
    const fs::path program = root_ / "bin" / "espeak-ng";
    std::ofstream(program) << "#!/bin/sh\n{ printf '[%s]' \"$@\"; echo; } >> '"
                           << (root_ / "spoken").string() << "'\n";
    fs::permissions(program, fs::perms::owner_all);
    speechPlaces_ = platform::SpeechPlaces{(root_ / "bin").string(), {}};
    start();
  }

  std::vector<std::string> spoken() const {
    std::ifstream in(root_ / "spoken");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  bool spokenReaches(size_t count) {
    return runUntil([&] { return spoken().size() >= count; });
  }
};

// The title demo's moves are never spoken; in play the human's move and the computer's answer
// are, each once, and F5 speaks the position.
TEST_F(AppSpeech, SpeaksTheMovesOfTheGameAndThePositionOnRequest) {
  Game& game = app_->game();
  ASSERT_TRUE(runUntil([&] { return game.view().plyCount >= 2; }));  // the demo plays on
  leaveDemo();
  ASSERT_FALSE(game.view().demoMode);
  ASSERT_TRUE(runUntil([&] { return quiet(); }));

  playByClicks("e2e4");
  ASSERT_TRUE(runUntil([&] { return game.view().plyCount == 2 && quiet(); }));
  ASSERT_TRUE(spokenReaches(2));
  app_->run(5);
  const std::vector<std::string> lines = spoken();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "[--][e4]");
  EXPECT_EQ(lines[1], "[--][" + spokenPly(game.view(), 1) + "]");

  constexpr int F5 = 62;
  key(F5);
  ASSERT_TRUE(spokenReaches(3));
  EXPECT_EQ(spoken()[2].rfind("[--][Last move: ", 0), 0u) << spoken()[2];
  EXPECT_NE(spoken()[2].find("White to move. White "), std::string::npos) << spoken()[2];

  // F6: the player's pieces, then the computer's, then the player's again.
  constexpr int F6 = 63;
  for (size_t press = 0; press < 3; ++press) {
    key(F6);
    ASSERT_TRUE(spokenReaches(4 + press));
    EXPECT_EQ(spoken()[3 + press].rfind(
                  press == 1 ? "[--][Black: king e8, " : "[--][White: king e1, ", 0),
              0u)
        << spoken()[3 + press];
  }
}

// With nothing to speak with, F5 and F6 say so in the status line, and the setting's row says
// it is not available.
TEST_F(AppGame, WithoutSpeechTheKeysSaySo) {
  leaveDemo();
  ASSERT_TRUE(runUntil([&] { return quiet() && app_->speechUnavailable(); }));
  for (const int f : {62, 63}) {
    app_->game().clearStatus();
    key(f);
    EXPECT_EQ(app_->game().view().statusLine, SpeechUnavailableMessage);
  }
  EXPECT_FALSE(app_->currentSettings().speakMoves);
}

TEST_F(AppGame, LeavesTheDemoAndPlaysShortGameByClicks) {
  Game& game = app_->game();
  app_->run(5);
  ASSERT_TRUE(game.view().demoMode);

  // "New game" is the demo menu's first row, centred 80 pixels above the middle.
  leaveDemo();
  ASSERT_FALSE(game.view().demoMode);
  EXPECT_FALSE(game.view().humanPlaysBlack);
  EXPECT_FALSE(app_->uiState().menuVisible);
  ASSERT_TRUE(runUntil([&] { return quiet(); }));

  const std::initializer_list<const char*> wishes = {"e2e4", "d2d4", "g1f3", "b1c3", "f1c4",
                                                     "c2c3", "h2h3", "a2a3", "g2g3", "b2b3"};
  for (int move = 0; move < 4; ++move) {
    const std::string text = firstLegal(game.view(), wishes);
    ASSERT_FALSE(text.empty()) << "no wished move is legal at ply " << game.view().plyCount;
    const int plies = game.view().plyCount;
    const platform::RgbaImage before = app_->device().readPixels();

    int fx, fy, tx, ty;
    squarePixel(text.substr(0, 2).c_str(), fx, fy);
    squarePixel(text.substr(2, 2).c_str(), tx, ty);
    clickAt(fx, fy);
    ASSERT_TRUE(game.view().pickHighlight) << "first pick of " << text;
    clickAt(tx, ty);
    // The human's move lands, the computer thinks, answers, and its move lands too.
    ASSERT_TRUE(runUntil([&] { return game.view().plyCount == plies + 2 && quiet(); }))
        << "after " << text << ": " << game.view().statusLine << " / " << game.view().resultLine;
    EXPECT_EQ(moveToText(game.view().moves[plies].move), text);
    app_->run(2);

    // Where the two moves landed, a piece now stands over the square: the pixels there
    // changed. (The squares they left may hide behind the taller pieces in front of them.)
    const platform::RgbaImage after = app_->device().readPixels();
    if (const char* shots = std::getenv("KORVELAN_TEST_SHOTS")) {
      platform::writePng(after, std::string(shots) + "/move" + std::to_string(move) + ".png");
    }
    const std::string reply = moveToText(game.view().moves[plies + 1].move);
    for (const std::string& square : {text.substr(2, 2), reply.substr(2, 2)}) {
      int x, y;
      squarePixel(square.c_str(), x, y);
      EXPECT_GT(changedAround(before, after, x, y - 8), 10)
          << square << " after " << text << " " << reply;
    }
  }
  EXPECT_EQ(game.view().plyCount, 8);
  EXPECT_EQ(game.view().viewedPly, 8);
}

// A piece-set switch reloads the meshes in the middle of the frame's events. The clicks read
// after it, in the same frame or later, take the rows under the pointer where each button went
// down on the configuration page the switch brings back; none is swallowed.
TEST_F(AppGame, ClicksAfterAPieceSetSwitchTakeTheirOwnRows) {
  leaveDemo();
  ASSERT_TRUE(runUntil([&] { return quiet(); }));
  constexpr int LeftCtrl = 224;
  key(LeftCtrl);
  ASSERT_TRUE(app_->uiState().menuVisible);
  clickMenuRow(8);  // "Configuration"
  clickMenuRow(6);  // "Pieces model (2)"
  ASSERT_EQ(app_->uiState().menuPage, 4);

  // "Model 1", then at once, before any frame, "Show stats" of the page that comes back.
  send(platform::EventKind::MouseMove, 20, 20 * 1 + 10);
  app_->run(2);
  for (const int row : {1, 4}) {
    send(platform::EventKind::MouseMove, 20, 20 * row + 10);
    send(platform::EventKind::MouseButtonDown, 20, 20 * row + 10);
    send(platform::EventKind::MouseButtonUp, 20, 20 * row + 10);
  }
  app_->run(2);
  EXPECT_EQ(app_->pieceModelOnScreen(), 1);
  EXPECT_EQ(app_->uiState().menuPage, 2);
  EXPECT_TRUE(app_->currentSettings().showStats);

  // The next click, a frame later, is its row's too.
  clickMenuRow(10);  // "Previous menu"
  EXPECT_EQ(app_->uiState().menuPage, 1);
}

// Playing Black, the board is seen from Black's side: Black's pieces stand nearest, at the
// bottom of the screen; back to White, White's do. The arrow keys turn it from there as before.
TEST_F(AppGame, PlayingBlackShowsTheBoardFromBlacksSide) {
  leaveDemo();
  ASSERT_TRUE(runUntil([&] { return quiet(); }));
  const auto e1BelowE8 = [&] {
    int x1, y1, x8, y8;
    squarePixel("e1", x1, y1);
    squarePixel("e8", x8, y8);
    return y1 > y8;
  };
  ASSERT_TRUE(e1BelowE8());
  constexpr int LeftCtrl = 224;
  key(LeftCtrl);
  clickMenuRow(2);  // "Play with Blacks"
  ASSERT_TRUE(app_->game().view().humanPlaysBlack);
  EXPECT_FALSE(e1BelowE8());
  ASSERT_TRUE(runUntil([&] { return quiet(); }));

  // The left arrow, held for a few frames, turns the board on from there.
  const float yaw = app_->camera().yaw;
  constexpr int Left = 80;
  platform::AppEvent press;
  press.kind = platform::EventKind::KeyDown;
  press.scancode = Left;
  app_->sendMessage(press);
  app_->run(10);
  platform::AppEvent release = press;
  release.kind = platform::EventKind::KeyUp;
  app_->sendMessage(release);
  app_->run(2);
  EXPECT_GT(app_->camera().yaw, yaw);

  clickMenuRow(2);  // "Play with Whites", before Black's first move
  ASSERT_FALSE(app_->game().view().humanPlaysBlack);
  EXPECT_TRUE(e1BelowE8());
}

// "Print a game" opens the printer choice over the view; its "PDF file…" row writes the game,
// as it stood at the click, into the documents folder and says where.
TEST_F(AppGame, PrintsTheGameIntoAPdfFileThroughThePrinterChoice) {
  Game& game = app_->game();
  app_->run(3);
  leaveDemo();
  ASSERT_TRUE(runUntil([&] { return quiet(); }));
  constexpr int LeftCtrl = 224;
  key(LeftCtrl);
  ASSERT_TRUE(app_->uiState().menuVisible);
  clickMenuRow(7);  // "Load/save a game"
  ASSERT_EQ(app_->uiState().menuPage, 3);
  clickMenuRow(3);  // "Print a game"
  ASSERT_NE(app_->uiState().page, nullptr);
  EXPECT_EQ(game.view().resultLine, "Printing in progress...");

  // The rows as drawn: find "PDF file…" and click it.
  int pdfRow = -1;
  ASSERT_TRUE(runUntil([&] { return (pdfRow = pageRow("PDF file\u2026")) >= 0; }, 20));
  clickPageRow(pdfRow);
  EXPECT_EQ(app_->uiState().page, nullptr);
  ASSERT_TRUE(runUntil([&] { return game.view().resultLine.rfind("Printed to ", 0) == 0; }, 30))
      << game.view().resultLine;
  const fs::path pdf = game.view().resultLine.substr(std::string("Printed to ").size());
  EXPECT_EQ(pdf.parent_path(), root_ / "documents");
  EXPECT_GT(fs::file_size(pdf), 500u);
  EXPECT_TRUE(game.view().demoMode == false && game.view().plyCount == 0);
}

// In the title demo "Print a game" is not offered, and the printer choice never opens.
TEST_F(AppGame, PrintingIsRefusedInTheDemo) {
  app_->run(3);
  EXPECT_FALSE(app_->printGame());
  EXPECT_EQ(app_->uiState().page, nullptr);
}

}  // namespace
}  // namespace korvelan::app::testing
