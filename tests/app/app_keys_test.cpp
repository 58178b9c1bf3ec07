// The whole program by the keys alone, no pointer event at all: out of the title demo, a game
// loaded from the browser, a move taken back, the game saved under a typed name and loaded back,
// a setting of the configuration page changed, the key page's rows lit.
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app_support.h"

namespace korvelan::app::testing {
namespace {

// Scancodes.
constexpr int Down = 81, Up = 82, Right = 79, Return = 40, KeypadEnter = 88, Backspace = 42;
constexpr int LeftCtrl = 224, Escape = 41, F3 = 60;

int letter(char c) {
  return 4 + (c - 'a');
}

class KeysTest : public AppTest {
 protected:
  void press(int scancode, int times = 1) {
    for (int i = 0; i < times; ++i) key(scancode);
  }
  void typeName(const std::string& name) {
    press(Backspace, 15);  // letters typed during play stand at the start of an entry
    for (const char c : name) key(letter(c));
  }
  // A row of the menu page shown, by the keys: `row` Downs from none lit, or Up or Down from
  // the row lit (a row stays lit while its page is drawn after its Enter), then Enter.
  void chooseRow(int row, int enterKey = Return) {
    const int lit = app_->uiState().keyItem;
    if (lit == 0) press(Down, row);
    if (lit != 0) press(row > lit ? Down : Up, std::abs(row - lit));
    ASSERT_EQ(int(app_->uiState().keyItem), row);
    key(enterKey);
  }
  void release(int scancode) {
    platform::AppEvent e;
    e.kind = platform::EventKind::KeyUp;
    e.scancode = scancode;
    app_->sendMessage(e);
    app_->run(2);
  }
  bool settled() {
    return runUntil([&] { return quiet(); });
  }
  std::vector<std::string> moves() {
    const GameView view = app_->game().view();
    std::vector<std::string> texts;
    for (int ply = 0; ply < view.plyCount; ++ply) texts.push_back(view.moveText(ply));
    return texts;
  }
};

TEST_F(KeysTest, TheTitleDemoToANewGameByTheKeys) {
  start();
  ASSERT_TRUE(app_->game().view().demoMode);
  ASSERT_TRUE(app_->uiState().menuVisible);
  // N is refused in the demo; the menu's "New game" is reached by the keys.
  key(letter('n'));
  EXPECT_TRUE(app_->game().view().demoMode);
  chooseRow(1, KeypadEnter);
  EXPECT_FALSE(app_->game().view().demoMode);
  EXPECT_EQ(app_->game().view().plyCount, 0);
  EXPECT_FALSE(app_->uiState().menuVisible);

  // With the menu hidden, Up tilts the board; with it shown, Up lights its last row instead.
  ASSERT_TRUE(settled());
  const float pitch = app_->camera().pitch;
  key(Up, 0, false);
  app_->run(10);
  release(Up);
  EXPECT_NE(app_->camera().pitch, pitch);
  key(LeftCtrl);
  ASSERT_TRUE(app_->uiState().menuVisible);
  const float shownPitch = app_->camera().pitch;
  key(Up, 0, false);
  app_->run(10);
  release(Up);
  EXPECT_EQ(app_->camera().pitch, shownPitch);
  EXPECT_EQ(int(app_->uiState().keyItem), 11);
  // Ctrl hides the menu and forgets the lit row.
  key(LeftCtrl);
  EXPECT_FALSE(app_->uiState().menuVisible);
  EXPECT_EQ(int(app_->uiState().keyItem), 0);
}

TEST_F(KeysTest, LoadTakeBackSaveLoadAndConfigureByTheKeys) {
  fs::create_directories(root_ / "saves");
  std::ofstream(root_ / "saves" / "four.pgn") << "1. e4 e5 2. Nf3 Nc6 *\n";
  start();

  // The title menu's "Load a game", the browser's first game.
  chooseRow(2);
  ASSERT_EQ(app_->uiState().entry, ui::Entry::Load);
  key(Down);
  ASSERT_EQ(app_->uiState().keyFile, 0);
  key(Return);
  ASSERT_TRUE(settled());
  EXPECT_FALSE(app_->game().view().demoMode);
  EXPECT_EQ(moves(), (std::vector<std::string>{"e2e4", "e7e5", "g1f3", "b8c6"}));

  // Backspace takes back a move of each side.
  key(Backspace);
  ASSERT_TRUE(settled());
  EXPECT_EQ(moves(), (std::vector<std::string>{"e2e4", "e7e5"}));

  // Ctrl, "Load/save a game", "Save a game", a typed name, Enter.
  if (!app_->uiState().menuVisible) key(LeftCtrl);
  ASSERT_TRUE(app_->uiState().menuVisible);
  chooseRow(7);
  ASSERT_EQ(app_->uiState().menuPage, 3);
  chooseRow(2);
  ASSERT_EQ(app_->uiState().entry, ui::Entry::Save);
  typeName("bykeys");
  key(Return);
  EXPECT_EQ(app_->uiState().entry, ui::Entry::None);
  ASSERT_TRUE(fs::exists(root_ / "saves" / "bykeys.ech"));

  // A new game by its row, then the saved one loaded back by its typed name.
  chooseRow(6);  // "Previous menu"
  ASSERT_EQ(app_->uiState().menuPage, 1);
  chooseRow(1);
  ASSERT_TRUE(settled());
  EXPECT_TRUE(moves().empty());
  if (!app_->uiState().menuVisible) key(LeftCtrl);
  chooseRow(7);
  chooseRow(1);
  ASSERT_EQ(app_->uiState().entry, ui::Entry::Load);
  typeName("bykeys");
  key(Return);
  ASSERT_TRUE(settled());
  EXPECT_EQ(app_->uiState().entry, ui::Entry::None);
  EXPECT_EQ(moves(), (std::vector<std::string>{"e2e4", "e7e5"}));

  // The configuration page: "Display moves" toggled by Enter, and back by Enter again.
  if (!app_->uiState().menuVisible) key(LeftCtrl);
  if (app_->uiState().menuPage == 3) chooseRow(6);
  chooseRow(8);
  ASSERT_EQ(app_->uiState().menuPage, 2);
  const bool displayMoves = app_->currentSettings().displayMoves;
  chooseRow(5);
  EXPECT_EQ(app_->currentSettings().displayMoves, !displayMoves);
  key(Return);
  EXPECT_EQ(app_->currentSettings().displayMoves, displayMoves);
}

// The key page (F3): Down lights its first action, Right turns its screen, Enter makes the lit
// row wait for a key, which Escape gives up, and Escape again closes the page.
TEST_F(KeysTest, TheKeyPageByTheKeys) {
  start();
  key(F3);
  ASSERT_NE(app_->uiState().page, nullptr);
  app_->run(2);
  key(Down);
  const auto& ui = app_->uiState();
  ASSERT_GE(ui.keyPageRow, 0);
  const std::string first = ui.pageRows[ui.keyPageRow].text;
  ASSERT_TRUE(ui.pageScreens.more);
  key(Right);
  EXPECT_EQ(ui.pageScreens.shown, 1);
  ASSERT_GE(ui.keyPageRow, 0);
  EXPECT_NE(ui.pageRows[ui.keyPageRow].text, first);
  key(Return);
  app_->run(2);
  EXPECT_TRUE(ui.pageRows.at(ui.keyPageRow).marked) << ui.pageRows.at(ui.keyPageRow).text;
  key(Escape);
  key(Escape);
  EXPECT_EQ(app_->uiState().page, nullptr);
}

}  // namespace
}  // namespace korvelan::app::testing
