// The in-view pages and the window's pop-up menu, reached the way a player reaches them: the
// key page (F3) rebinding an action, refusing a fixed one and restoring the defaults; the
// display page (F2) and Escape; the right-click menu of a window and its French rows.
#include <fstream>
#include <sstream>

#include "app_support.h"
#include "input/actions.h"
#include "input/key_map.h"

namespace korvelan::app::testing {
namespace {

using platform::EventKind;

constexpr int F2 = 59, F3 = 60, Escape = 41, LetterJ = 13, LeftArrow = 80;

std::string keysFile(const fs::path& folder) {
  std::ifstream in(folder / "keys.ini");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(AppTest, TheKeyPageRebindsAnActionAndKeepsItInKeysIni) {
  start();
  leaveDemo();
  ASSERT_TRUE(runUntil([&] { return quiet(); }));
  // "Rotation on the left" goes from the Left arrow to J.
  const int row = keyPageRow("Rotation on the left");
  ASSERT_GE(row, 0);
  clickPageRow(row);
  key(LetterJ, 0, false);
  EXPECT_NE(app_->uiState().page, nullptr);  // the page stays for more changes
  EXPECT_NE(keysFile(root_ / "config").find("3=key 13"), std::string::npos)
      << keysFile(root_ / "config");
  app_->run(2);
  EXPECT_NE(app_->uiState().pageRows[row].text.find("J"), std::string::npos)
      << app_->uiState().pageRows[row].text;

  // F2's action is fixed: choosing it changes nothing.
  const int fixed = pageRow("Screen configuration");
  ASSERT_GE(fixed, 0);
  clickPageRow(fixed);
  key(LetterJ, 0, true);
  EXPECT_NE(app_->uiState().pageRows[fixed].text.find("F2"), std::string::npos);

  // Leave the page; J now turns the board and the arrow does not.
  key(Escape);
  ASSERT_EQ(app_->uiState().page, nullptr);
  key(LeftArrow, 0, false);
  app_->run(5);
  key(LeftArrow, 0, true);
  EXPECT_FLOAT_EQ(app_->camera().yaw, 0.0f);
  key(LetterJ, 0, false);
  app_->run(5);
  EXPECT_GT(app_->camera().yaw, 0.0f);
  key(LetterJ, 0, true);

  // A new start reads the bindings back; "Defaults" restores the table.
  app_->shutdown();
  start();
  key(F3);
  app_->run(2);
  EXPECT_NE(app_->uiState().pageRows[row].text.find("J"), std::string::npos);
  // "Defaults" is the last row: page through to the screenful that holds it.
  const ui::PageLayout layout = ui::pageLayout(app_->backBufferWidth(), app_->backBufferHeight());
  const int defaults = pageRow("Defaults");
  ASSERT_GE(defaults, 0);
  while (defaults >= (app_->uiState().pageScreens.shown + 1) * layout.rowsPerScreen) {
    ASSERT_TRUE(app_->uiState().pageScreens.more);
    clickAt(int(layout.nextPageX) + 5, layout.buttonsY + 5);
  }
  const int slot = defaults - app_->uiState().pageScreens.shown * layout.rowsPerScreen;
  clickAt(200, layout.firstRowY + layout.rowStep * slot + 10);
  EXPECT_NE(keysFile(root_ / "config").find("3=key 80"), std::string::npos);
}

TEST_F(AppTest, TheDisplayPageListsTheDisplaysAndEscapeLeavesItUnchanged) {
  start();
  key(F2);
  ASSERT_NE(app_->uiState().page, nullptr);
  app_->run(2);
  EXPECT_FALSE(app_->uiState().pageRows.empty());
  const int w = app_->backBufferWidth(), h = app_->backBufferHeight();
  key(Escape);
  EXPECT_EQ(app_->uiState().page, nullptr);
  EXPECT_EQ(app_->backBufferWidth(), w);
  EXPECT_EQ(app_->backBufferHeight(), h);
  EXPECT_TRUE(app_->windowed());
}

// The computer thinking for a long time.
class PagesWhileThinking : public AppTest {
  std::string settingsText() const override {
    return "Reflexion=30000\nWidth=" + std::to_string(Width) +
           "\nHeight=" + std::to_string(Height) + "\nModele=2\n";
  }
};

// A page opened while the computer searches answers Escape and clicks at once, as it does
// otherwise; the search goes on.
TEST_F(PagesWhileThinking, APageOpenedWhileTheComputerThinksStillAnswers) {
  start();
  leaveDemo();
  ASSERT_TRUE(runUntil([&] { return quiet(); }));
  playByClicks("e2e4");
  ASSERT_TRUE(runUntil([&] { return !app_->game().view().inputAllowed; }));
  key(F2);
  ASSERT_NE(app_->uiState().page, nullptr);
  key(Escape);
  EXPECT_EQ(app_->uiState().page, nullptr);
  key(F3);
  ASSERT_NE(app_->uiState().page, nullptr);
  app_->run(2);
  const int row = pageRow("Rotation on the left");
  ASSERT_GE(row, 0);
  clickPageRow(row);  // the row waits for a key
  key(Escape);        // and Escape leaves it unchanged
  key(Escape);
  EXPECT_EQ(app_->uiState().page, nullptr);
  EXPECT_FALSE(app_->game().view().inputAllowed);
}

TEST_F(AppTest, TheRightClickMenuOfAWindowSendsItsCommands) {
  start();
  ASSERT_TRUE(app_->windowed());
  app_->run(2);
  // Right click: the menu opens at the pointer; its second row opens the key page.
  send(EventKind::MouseMove, 300, 200);
  send(EventKind::MouseButtonDown, 300, 200, 3);
  send(EventKind::MouseButtonUp, 300, 200, 3);
  app_->run(2);
  clickAt(310, 200 + PopupMenu::RowHeight + 5);
  EXPECT_NE(app_->uiState().page, nullptr);
  key(Escape);

  // Its last row, "Quitter", ends the program.
  send(EventKind::MouseButtonDown, 300, 200, 3);
  send(EventKind::MouseButtonUp, 300, 200, 3);
  app_->run(2);
  clickAt(310, 200 + 3 * PopupMenu::RowHeight + 5);
  app_->run(3);
  EXPECT_FALSE(app_->created());
}

TEST(PopupMenu, RowsKeepTheirFrenchTextsAndCommands) {
  EXPECT_EQ(PopupMenu::label(PopupRows[0].text), "Configuration de l'affichage...");
  EXPECT_EQ(PopupMenu::keyText(PopupRows[0].text), "F2");
  EXPECT_EQ(PopupMenu::label(PopupRows[1].text), "Configuration des touches...");
  EXPECT_EQ(PopupMenu::label(PopupRows[3].text), "Quitter");
  EXPECT_EQ(PopupRows[0].command, 40002);
  EXPECT_EQ(PopupRows[1].command, 40011);
  EXPECT_EQ(PopupRows[2].command, 0);
  EXPECT_EQ(PopupRows[3].command, 40006);
  PopupMenu menu;
  menu.openAt(790, 490, 800, 500);  // kept inside the window
  EXPECT_FALSE(menu.commandAt(800 - PopupMenu::Width - 1, 495).has_value());
  EXPECT_EQ(menu.commandAt(799, 499), 40006);
  EXPECT_EQ(menu.commandAt(800 - PopupMenu::Width + 5, 500 - 4 * PopupMenu::RowHeight + 2), 40002);
}

// Up and Down light the rows, passing the separator and wrapping round; Enter's command is the
// lit row's until the pointer moves, and a new opening starts with none lit.
TEST(PopupMenu, TheKeysLightItsRowsAndThePointerTakesThemBack) {
  PopupMenu menu;
  menu.openAt(10, 10, 800, 500);
  EXPECT_FALSE(menu.keyCommand(0, 0).has_value());
  const struct {
    int step;
    int command;
  } steps[] = {{1, 40002}, {1, 40011}, {1, 40006}, {1, 40002}, {-1, 40006}, {-1, 40011}};
  for (const auto& s : steps) {
    menu.stepKeyRow(s.step, 0, 0);
    EXPECT_EQ(menu.keyCommand(0, 0), s.command) << s.step;
  }
  EXPECT_FALSE(menu.keyCommand(1, 0).has_value());
  menu.openAt(10, 10, 800, 500);
  EXPECT_FALSE(menu.keyCommand(0, 0).has_value());
  menu.stepKeyRow(-1, 0, 0);
  EXPECT_EQ(menu.keyCommand(0, 0), 40006);
  menu.close();
  EXPECT_FALSE(menu.keyCommand(0, 0).has_value());
}

// A right click opens the pop-up menu; Down twice and Enter open the key page without a
// further pointer event.
TEST_F(AppTest, ThePopupMenuByTheKeys) {
  start();
  send(EventKind::MouseMove, 300, 200);
  app_->run(2);
  send(EventKind::MouseButtonDown, 300, 200, 3);
  send(EventKind::MouseButtonUp, 300, 200, 3);
  app_->run(2);
  key(81);  // Down
  key(81);
  key(40);  // Enter
  app_->run(3);
  EXPECT_NE(app_->uiState().page, nullptr);
  EXPECT_EQ(app_->uiState().page->title(*app_), "Keyboard configuration");
}

}  // namespace
}  // namespace korvelan::app::testing
