// The menus by the keys: Up and Down over the rows of the menu, an open page and the browser,
// Enter choosing the lit row as its click does, Left and Right turning pages, and the pointer
// taking the light back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/game_seam.h"
#include "ui/display_page.h"
#include "ui/menu_table.h"
#include "ui_test_support.h"

namespace korvelan::ui::testing {
namespace {

class MenuKeysTest : public UiTest {
 protected:
  // The pointer stays at (Rest, Rest), over no row, as for a player without a mouse.
  static constexpr int Rest = 300;

  void keys(const std::vector<int>& steps) {
    for (const int step : steps) {
      frame(Rest, Rest);
      stepKeys(host, ui, step);
    }
    frame(Rest, Rest);
  }
  void pressEnter() {
    enter(host, ui);
    frame(Rest, Rest);
  }
  // The texts of the menu page shown that are drawn hot.
  std::vector<std::string> hotRows() {
    std::vector<std::string> hot;
    const bool demo = game->view().demoMode;
    for (const MenuRow& row : menuRows(demo, ui.menuPage)) {
      const std::string text = rowText(host, game->view(), row);
      if (sink.has(text) && sink.front(text).argb == scene::HotColour) hot.push_back(text);
    }
    return hot;
  }
};

// From none lit, Down lights the first row and Up the last; the steps wrap round both ways.
TEST_F(MenuKeysTest, UpAndDownLightTheRowsOfEveryPageAndWrapRound) {
  const struct {
    bool demo;
    int page;
    std::vector<int> steps;
    int lit;
  } cases[] = {
      {true, 1, {1}, 1},
      {true, 1, {-1}, 5},
      {true, 1, {1, 1, 1, 1, 1}, 5},
      {true, 1, {1, 1, 1, 1, 1, 1}, 1},
      {true, 1, {1, -1}, 5},
      {true, 2, {-1, -1}, 9},
      {true, 3, {1, 1, 1, 1}, 1},
      {false, 1, {1, 1, 1, 1, 1, 1, 1}, 7},
      {false, 1, {-1}, 11},
      {false, 2, {-1, 1, 1}, 2},
      {false, 3, {1, 1}, 2},
      {false, 4, {-1, -1, -1, -1}, 3},
  };
  for (const auto& c : cases) {
    UiWorld world;
    if (!c.demo) world.startPlay();
    world.ui.menuPage = uint8_t(c.page);
    for (const int step : c.steps) {
      world.frame(Rest, Rest);
      stepKeys(world.host, world.ui, step);
    }
    world.frame(Rest, Rest);
    EXPECT_EQ(int(world.ui.keyItem), c.lit) << c.demo << " page " << c.page;
    // The lit row, and no other, is drawn as a hovered one is.
    const MenuRow* row = menuRow(c.demo, c.page, c.lit);
    ASSERT_NE(row, nullptr);
    const GameView view = world.game->view();
    for (const MenuRow& other : menuRows(c.demo, c.page)) {
      const Drawn d = world.sink.front(rowText(world.host, view, other));
      EXPECT_EQ(d.argb, &other == row ? scene::HotColour : scene::TextColour)
          << rowText(world.host, view, other);
    }
  }
}

// The title demo to a game, then the configuration page, by the keys alone: each Enter does
// what the click on its row does, a new page starts with none lit, and a row that toggles
// stays lit so that Enter again toggles it back.
TEST_F(MenuKeysTest, EnterChoosesTheLitRowAsItsClickDoes) {
  ASSERT_TRUE(game->view().demoMode);
  // "About Korvelan", closed by Enter as by a click.
  keys({-1, -1});
  pressEnter();
  EXPECT_TRUE(ui.aboutShown);
  EXPECT_FALSE(keysOnRows(ui, game->view()));
  pressEnter();
  EXPECT_FALSE(ui.aboutShown);
  EXPECT_EQ(ui.keyItem, 0);

  keys({1});
  EXPECT_EQ(hotRows(), std::vector<std::string>{"New game"});
  pressEnter();
  EXPECT_FALSE(game->view().demoMode);
  EXPECT_EQ(game->view().plyCount, 0);
  EXPECT_FALSE(ui.menuVisible);  // leaving the demo closes the menu, as the click does
  EXPECT_EQ(ui.keyItem, 0);

  // Hidden, the menu takes no keys.
  EXPECT_FALSE(keysOnRows(ui, game->view()));
  ui.menuVisible = true;
  EXPECT_TRUE(keysOnRows(ui, game->view()));
  keys({1, 1, 1, 1, 1, 1, 1, 1});
  EXPECT_EQ(hotRows(), std::vector<std::string>{"Configuration"});
  pressEnter();
  EXPECT_EQ(ui.menuPage, 2);
  EXPECT_TRUE(hotRows().empty());

  const bool stats = host.settings().showStats;
  const auto showStatsTextFor = [](bool on) {
    return std::string("Show stats") + (on ? " (YES)" : " (NO)");
  };
  keys({1, 1, 1, 1});
  EXPECT_EQ(hotRows(), std::vector<std::string>{showStatsTextFor(stats)});
  pressEnter();
  EXPECT_EQ(host.settings().showStats, !stats);
  EXPECT_EQ(hotRows(), std::vector<std::string>{showStatsTextFor(!stats)});
  pressEnter();
  EXPECT_EQ(host.settings().showStats, stats);

  // "Previous menu" by Up from the lit row: 4 → 3 → ... wraps to 9 going up from 1.
  keys({-1, -1, -1, -1});
  EXPECT_EQ(hotRows(), std::vector<std::string>{"Previous menu"});
  pressEnter();
  EXPECT_EQ(ui.menuPage, 1);
}

// The pointer and the keys mixed: the keys' row is the one drawn hot while the pointer stays
// put, a click still takes the row under the pointer, and the pointer moving forgets the keys.
TEST_F(MenuKeysTest, ThePointerKeepsItsClickAndTakesTheLightBackWhenItMoves) {
  startPlay();
  const int overRow2 = 20 * 2 + 5;
  frame(10, overRow2);
  stepKeys(host, ui, -1);
  frame(10, overRow2);
  stepKeys(host, ui, -1);
  frame(10, overRow2);
  EXPECT_EQ(hotRows(), std::vector<std::string>{"Exit"});
  EXPECT_EQ(ui.hoveredItem, 2);

  // Enter takes the keys' row, a click the pointer's.
  enter(host, ui);
  EXPECT_EQ(host.calls, std::vector<std::string>{"requestExit"});
  click(host, ui);
  EXPECT_TRUE(game->view().humanPlaysBlack);  // row 2: "Play with Blacks"

  frame(12, overRow2);
  EXPECT_EQ(ui.keyItem, 0);
  EXPECT_EQ(hotRows(), std::vector<std::string>{"Play with Whites"});
}

// Nothing is lit, and the keys light nothing, while a click would be refused; the shown menu
// keeps the arrows all the same.
TEST_F(MenuKeysTest, TheKeysAreRefusedWhileTheComputerThinks) {
  startPlay();
  keys({1, 1, 1});
  EXPECT_EQ(ui.keyItem, 3);
  GameTestSeam::setInputAllowed(*game, false);
  frame(Rest, Rest);
  EXPECT_EQ(ui.keyItem, 0);
  EXPECT_TRUE(keysOnRows(ui, game->view()));  // the arrows still do not tilt the board
  stepKeys(host, ui, 1);
  frame(Rest, Rest);
  EXPECT_EQ(ui.keyItem, 0);
  EXPECT_TRUE(hotRows().empty());
  EXPECT_FALSE(enter(host, ui));
  GameTestSeam::setInputAllowed(*game, true);
}

// The browser: Down lights the newest game, the steps go through every listed game page by
// page, Left and Right turn the pages, typing forgets the lit game, and Enter loads or saves
// onto the lit game as its click does.
TEST_F(MenuKeysTest, TheBrowsersGamesByTheKeys) {
  startPlay();
  // Ten games: a 640 × 480 browser shows 3 rows of 3.
  for (int i = 0; i < 10; ++i) {
    writeSavedGame("g" + std::to_string(i) + ".ech", {"e2e4", "e7e5"});
    std::filesystem::last_write_time(
        saves / ("g" + std::to_string(i) + ".ech"),
        std::filesystem::file_time_type::clock::now() - std::chrono::hours(10 - i));
  }
  writeSavedGame("long.ech", {"e2e4", "e7e5", "g1f3", "b8c6"});
  std::filesystem::last_write_time(
      saves / "long.ech", std::filesystem::file_time_type::clock::now() - std::chrono::hours(20));
  ASSERT_TRUE(game->view().plyCount == 0);

  beginLoadEntry(host, ui);
  ASSERT_EQ(ui.entry, Entry::Load);
  EXPECT_TRUE(keysOnRows(ui, game->view()) && keysOnPages(ui));
  keys({1});
  const auto hotFiles = [&] {
    std::vector<std::string> hot;
    for (const ListedFile& f : ui.shownFiles) {
      if (f.hot) hot.push_back(f.name);
    }
    return hot;
  };
  EXPECT_EQ(hotFiles(), std::vector<std::string>{"g9.ech"});
  EXPECT_EQ(sink.front("g9.ech").argb, scene::HotColour);
  // Up from the first wraps to the last, on the second page.
  keys({-1});
  EXPECT_EQ(ui.browserPages.shown, 1);
  EXPECT_EQ(hotFiles(), std::vector<std::string>{"long.ech"});
  // Left: the first page, its first game lit; Right: the second again.
  turnKeyPage(host, ui, -1);
  frame(Rest, Rest);
  EXPECT_EQ(ui.browserPages.shown, 0);
  EXPECT_EQ(hotFiles(), std::vector<std::string>{"g9.ech"});
  turnKeyPage(host, ui, -1);  // no page before the first
  frame(Rest, Rest);
  EXPECT_EQ(ui.browserPages.shown, 0);
  turnKeyPage(host, ui, 1);
  frame(Rest, Rest);
  EXPECT_EQ(hotFiles(), std::vector<std::string>{"g0.ech"});
  keys({1, 1});
  EXPECT_EQ(hotFiles(), std::vector<std::string>{"g9.ech"});  // round to the first again
  keys({-1});
  EXPECT_EQ(hotFiles(), std::vector<std::string>{"long.ech"});
  pressEnter();
  EXPECT_EQ(ui.entry, Entry::None);
  EXPECT_EQ(game->view().plyCount, 4);

  // Save: a lit game is saved onto; typing forgets it and Enter saves under the typed name.
  beginSaveEntry(host, ui);
  keys({1});
  EXPECT_EQ(hotFiles(), std::vector<std::string>{"g9.ech"});
  typeText("mine");
  frame(Rest, Rest);
  EXPECT_TRUE(hotFiles().empty());
  pressEnter();
  EXPECT_TRUE(std::filesystem::exists(saves / "mine.ech"));
  EXPECT_EQ(std::filesystem::file_size(saves / "g9.ech"),
            std::filesystem::file_size(saves / "g0.ech"));

  beginSaveEntry(host, ui);
  keys({1});
  EXPECT_EQ(hotFiles(), std::vector<std::string>{"mine.ech"});
  keys({1});
  EXPECT_EQ(hotFiles(), std::vector<std::string>{"g9.ech"});
  pressEnter();
  EXPECT_EQ(ui.entry, Entry::None);
  EXPECT_GT(std::filesystem::file_size(saves / "g9.ech"),
            std::filesystem::file_size(saves / "g0.ech"));
}

// An open page: the headings are passed over, the screens follow the lit row, Left and Right
// turn the screens, and Enter chooses the lit row.
TEST_F(MenuKeysTest, AnOpenPagesRowsByTheKeys) {
  host.displayList = {
      {"Main screen", {{1920, 1080, 60}, {1280, 800, 60}, {640, 480, 0}}, 1},
      {"Side screen", {{1024, 768, 75}}, -1},
  };
  DisplayPage page;
  startPlay();
  openPage(ui, page);
  // 200 pixels high: two rows a screen.
  const auto step = [&](int s) {
    frame(Rest, Rest, W, 200);
    stepKeys(host, ui, s);
    frame(Rest, Rest, W, 200);
  };
  const auto lit = [&] { return ui.pageRows.at(litPageRow(ui)).text; };
  step(1);
  EXPECT_EQ(lit(), "1920 x 1080  60 Hz");
  EXPECT_EQ(sink.front("1920 x 1080  60 Hz").argb, scene::HotColour);
  step(1);
  step(1);
  EXPECT_EQ(lit(), "640 x 480");
  EXPECT_EQ(ui.pageScreens.shown, 1);
  step(1);  // over the heading of the second display
  EXPECT_EQ(lit(), "1024 x 768  75 Hz");
  EXPECT_EQ(ui.pageScreens.shown, 2);
  step(1);
  EXPECT_EQ(lit(), "1920 x 1080  60 Hz");
  EXPECT_EQ(ui.pageScreens.shown, 0);
  turnKeyPage(host, ui, 1);
  frame(Rest, Rest, W, 200);
  EXPECT_EQ(ui.pageScreens.shown, 1);
  EXPECT_EQ(lit(), "1280 x 800  60 Hz");
  turnKeyPage(host, ui, -1);
  frame(Rest, Rest, W, 200);
  EXPECT_EQ(lit(), "1920 x 1080  60 Hz");
  step(-1);
  EXPECT_EQ(lit(), "1024 x 768  75 Hz");
  EXPECT_TRUE(host.calls.empty());
  EXPECT_TRUE(enter(host, ui));
  EXPECT_EQ(host.calls, std::vector<std::string>{"chooseDisplay 1 0"});
  EXPECT_FALSE(pageOpen(ui));
}

}  // namespace
}  // namespace korvelan::ui::testing
