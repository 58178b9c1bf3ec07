// Moves typed on the keyboard in the real program: the move line opened by a move's first key,
// played with Enter through the same path as two clicks, a wrong and an ambiguous text kept for
// correction with the reason shown, and an underpromotion, all through the window's own events.
#include <cstdlib>
#include <fstream>

#include "app_support.h"

namespace korvelan::app::testing {
namespace {

constexpr int EnterKey = 40, EscapeKey = 41, BackspaceKey = 42, TabKey = 43;

class AppTypedMove : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    start();
    app_->run(2);
    leaveDemo();
    ASSERT_TRUE(runUntil([&] { return quiet(); }));
  }

  // A key's press, the text the window makes of it, and its release, as the window sends them;
  // no frame runs.
  void sendKey(int scancode, unsigned modifiers = 0, const char* text = nullptr) {
    platform::AppEvent e;
    e.kind = platform::EventKind::KeyDown;
    e.scancode = scancode;
    e.modifiers = modifiers;
    app_->sendMessage(e);
    if (text) {
      platform::AppEvent t;
      t.kind = platform::EventKind::TextInput;
      t.text = text;
      app_->sendMessage(t);
    }
    e.kind = platform::EventKind::KeyUp;
    app_->sendMessage(e);
  }

  // The keys of `text`: letters (capitals with Shift), digits, '-' and '='.
  void sendText(const std::string& text) {
    for (const char c : text) {
      const std::string one(1, c);
      if (c >= 'a' && c <= 'z') sendKey(4 + (c - 'a'), 0, one.c_str());
      if (c >= 'A' && c <= 'Z') sendKey(4 + (c - 'A'), platform::kModShift, one.c_str());
      if (c >= '1' && c <= '9') sendKey(30 + (c - '1'), 0, one.c_str());
      if (c == '0') sendKey(39, 0, "0");
      if (c == '-') sendKey(45, 0, "-");
      if (c == '=') sendKey(46, 0, "=");
    }
  }
  // Typed, then the frames that read every key.
  void type(const std::string& text) {
    sendText(text);
    app_->run(4 + int(text.size()) / 2);
  }
  void press(int scancode) {
    sendKey(scancode);
    app_->run(2);
  }

  // Enter on the line, then the human's move and the computer's answer landed.
  void playLine(int pliesBefore) {
    press(EnterKey);
    ASSERT_FALSE(app_->moveLineOpen()) << app_->moveLineMessage();
    ASSERT_TRUE(runUntil([&] { return quiet() && game().view().plyCount == pliesBefore + 2; }))
        << game().view().statusLine;
  }

  // A position to play from, as a PGN file dropped on the window; the human plays White.
  void dropPosition(const std::string& fen) {
    const fs::path file = root_ / "position.pgn";
    std::ofstream(file) << "[SetUp \"1\"]\n[FEN \"" << fen << "\"]\n\n*\n";
    platform::AppEvent drop;
    drop.kind = platform::EventKind::FileDropped;
    drop.text = file.string();
    app_->sendMessage(drop);
    app_->run(2);
    ASSERT_EQ(game().view().startFen, fen);
  }

  Game& game() { return app_->game(); }
  std::string played(int ply) { return moveToText(game().view().moves[std::size_t(ply)].move); }
};

TEST_F(AppTypedMove, AMoveTypedInPlayIsPlayedAsTwoClicksPlayIt) {
  // N is the new-game key: Tab opens the line first, then the move is typed as players type it.
  press(TabKey);
  type("nf3");
  EXPECT_TRUE(app_->moveLineOpen());
  EXPECT_EQ(app_->moveLineText(), "nf3");
  EXPECT_EQ(app_->moveLineShown(), "Your move: nf3_");
  if (const char* shots = std::getenv("KORVELAN_TEST_SHOTS")) {
    platform::writePng(app_->device().readPixels(), std::string(shots) + "/move_line.png");
  }
  // Played; in the same frames a file letter opens the line again, and the move typed while
  // the knight is on its way is refused and kept.
  sendKey(EnterKey);
  sendText("d3");
  sendKey(EnterKey);
  app_->run(3);
  EXPECT_EQ(played(0), "g1f3");
  EXPECT_EQ(app_->moveLineText(), "d3");
  EXPECT_EQ(app_->moveLineMessage(), messages::NotYourTurn);
  // Once the computer has answered, the same text plays.
  ASSERT_TRUE(runUntil([&] { return quiet() && game().view().plyCount == 2; }));
  EXPECT_EQ(app_->moveLineText(), "d3");
  playLine(2);
  EXPECT_EQ(played(2), "d2d3");
}

TEST_F(AppTypedMove, AWrongAndAnAmbiguousTextAreKeptForCorrection) {
  dropPosition("4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1");
  // A wrong text: said, kept, nothing played; the next key clears the message.
  const GameView before = game().view();
  type("Nf5");
  press(EnterKey);
  EXPECT_TRUE(app_->moveLineOpen());
  EXPECT_EQ(app_->moveLineText(), "Nf5");
  EXPECT_EQ(app_->moveLineMessage(), "No legal move: Nf5");
  EXPECT_EQ(app_->moveLineShown(), "Your move: Nf5_\nNo legal move: Nf5");
  if (const char* shots = std::getenv("KORVELAN_TEST_SHOTS")) {
    platform::writePng(app_->device().readPixels(), std::string(shots) + "/move_refused.png");
  }
  EXPECT_EQ(game().view().plyCount, 0);
  EXPECT_EQ(game().view().resultLine, before.resultLine);
  EXPECT_EQ(game().viewedFen(), "4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1");
  press(BackspaceKey);
  EXPECT_EQ(app_->moveLineText(), "Nf");
  EXPECT_EQ(app_->moveLineMessage(), "");
  // Escape clears and closes the line; N is the new-game key again (not pressed here).
  press(EscapeKey);
  EXPECT_FALSE(app_->moveLineOpen());
  EXPECT_EQ(app_->moveLineShown(), "");
  EXPECT_FALSE(app_->uiState().menuVisible);

  // An ambiguous text: both knights reach d2. Corrected by erasing back to the piece.
  type("Nd2");
  press(EnterKey);
  EXPECT_EQ(app_->moveLineMessage(), "Ambiguous: Nbd2 or Nfd2?");
  EXPECT_EQ(game().view().plyCount, 0);
  press(BackspaceKey);
  press(BackspaceKey);
  type("bd2");
  EXPECT_EQ(app_->moveLineText(), "Nbd2");
  playLine(0);
  EXPECT_EQ(played(0), "b1d2");
}

TEST_F(AppTypedMove, AnUnderpromotionIsTyped) {
  dropPosition("k7/4P3/8/8/8/8/8/4K3 w - - 0 1");
  // Tab opens the line empty; the '=' comes as the window's text, the capital with Shift.
  press(TabKey);
  EXPECT_TRUE(app_->moveLineOpen());
  EXPECT_EQ(app_->moveLineText(), "");
  type("e8=N");
  EXPECT_EQ(app_->moveLineText(), "e8=N");
  playLine(0);
  EXPECT_EQ(played(0), "e7e8n");
  EXPECT_EQ(game().view().board.piece[4], PieceKind::Knight);  // e8
}

}  // namespace
}  // namespace korvelan::app::testing
