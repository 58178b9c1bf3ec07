// In-view pages: the display page drawn and chosen from one list of rows, its screens, Escape,
// and the menus it covers.
#include <gtest/gtest.h>

#include "tests/game/game_seam.h"
#include "ui/display_page.h"
#include "ui_test_support.h"

namespace korvelan::ui::testing {
namespace {

class PageTest : public UiTest {
 protected:
  PageTest() {
    host.displayList = {
        {"Main screen", {{1920, 1080, 60}, {1280, 800, 60}, {640, 480, 0}}, 1},
        {"Side screen", {{1024, 768, 75}}, -1},
    };
  }
  void clickOn(const std::string& text) {
    frame(0, 0);
    const Drawn d = sink.front(text);
    clickAt(int(d.x) + 5, int(d.y) + 5);
  }

  DisplayPage displayPage;
};

TEST_F(PageTest, DisplayPageListsEveryDisplayWithItsModesAndMarksTheOneInUse) {
  startPlay();
  openPage(ui, displayPage);
  frame(0, 0);
  const std::vector<std::string> expected = {"Display 1 : Main screen",      "1920 x 1080  60 Hz",
                                             "1280 x 800  60 Hz  (current)", "640 x 480",
                                             "Display 2 : Side screen",      "1024 x 768  75 Hz"};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const Drawn d = sink.front(expected[i]);
    EXPECT_EQ(d.y, 100 + 22 * int(i)) << expected[i];
    EXPECT_EQ(d.font, FontId::Body);
  }
  EXPECT_EQ(sink.front("Display 1 : Main screen").argb, scene::HintColour);
  EXPECT_EQ(sink.front("DISPLAY").font, FontId::Heading);
  EXPECT_TRUE(sink.has("(Press ESC for cancel)"));
  // The page covers the menu and the move list; the clock stays.
  EXPECT_FALSE(sink.has("New game") || sink.has("Press CTRL for menu") || sink.has("<"));
  EXPECT_TRUE(sink.has(game->view().clockLine));
}

TEST_F(PageTest, ChoosingAModeRebuildsTheDeviceAndClosesThePage) {
  startPlay();
  openPage(ui, displayPage);
  clickOn("1024 x 768  75 Hz");
  EXPECT_EQ(host.calls, std::vector<std::string>{"chooseDisplay 1 0"});
  EXPECT_FALSE(pageOpen(ui));

  // The hovered row is drawn hot, and what is drawn hot is what is chosen.
  openPage(ui, displayPage);
  frame(0, 0);
  const Drawn mode = sink.front("640 x 480");
  frame(300, int(mode.y) + 5);
  EXPECT_EQ(sink.front("640 x 480").argb, scene::HotColour);
  click(host, ui);
  EXPECT_EQ(host.calls.back(), "chooseDisplay 0 2");
}

TEST_F(PageTest, TheModeInUseAHeadingAndEscapeChangeNothing) {
  startPlay();
  openPage(ui, displayPage);
  clickOn("Display 1 : Main screen");
  EXPECT_TRUE(pageOpen(ui));
  clickOn("1280 x 800  60 Hz  (current)");
  EXPECT_FALSE(pageOpen(ui));

  openPage(ui, displayPage);
  frame(0, 0);
  escape(host, ui);
  EXPECT_FALSE(pageOpen(ui));
  enter(host, ui);
  EXPECT_TRUE(host.calls.empty());
}

TEST_F(PageTest, NothingBeneathThePageCanBeClicked) {
  startPlay();
  playMoves({"e2e4", "e7e5"});
  openPage(ui, displayPage);
  frame(0, 0);
  host.calls.clear();  // the sound of the last move
  clickAt(10, 65);     // "Cancel move" of the menu underneath
  clickAt(W - 80, H - 45);
  clickAt(400, 400);
  EXPECT_EQ(game->view().plyCount, 2);
  EXPECT_TRUE(host.calls.empty());
  EXPECT_TRUE(pageOpen(ui));

  // While the computer thinks the page still answers.
  GameTestSeam::setInputAllowed(*game, false);
  escape(host, ui);
  EXPECT_FALSE(pageOpen(ui));
  GameTestSeam::setInputAllowed(*game, true);
}

TEST_F(PageTest, ALongListIsShownAScreenfulAtATime) {
  std::vector<ScreenMode> modes;
  for (int i = 0; i < 40; ++i) modes.push_back({800 + 10 * i, 600, 60});
  host.displayList = {{"Big", modes, 0}};
  startPlay();
  openPage(ui, displayPage);
  frame(0, 0);
  // 480 high: rows from y = 100 to the buttons at 440, 15 a screen.
  EXPECT_TRUE(sink.has("930 x 600  60 Hz"));   // row 15
  EXPECT_FALSE(sink.has("940 x 600  60 Hz"));  // row 16
  EXPECT_FALSE(sink.has("Last page"));
  const Drawn next = sink.front("Next page");
  clickAt(int(next.x) + 5, int(next.y) + 5);
  frame(0, 0);
  EXPECT_EQ(sink.front("940 x 600  60 Hz").y, 100);
  clickOn("950 x 600  60 Hz");
  EXPECT_EQ(host.calls.back(), "chooseDisplay 0 15");
}

TEST_F(PageTest, NoDisplaysListedGivesAPageWithNothingToChoose) {
  host.displayList.clear();
  openPage(ui, displayPage);
  clickOn("No display found");
  EXPECT_TRUE(pageOpen(ui));
  EXPECT_TRUE(host.calls.empty());
}

// A page of the program's own: rows, a choice and an Escape of its own.
class CountingPage : public InViewPage {
 public:
  std::string title(UiHost&) override { return "COUNT"; }
  std::vector<PageRow> rows(UiHost&) override { return {{"Add one", 1}, {"Add two", 2}}; }
  void choose(UiHost&, UiState&, int choice) override { total += choice; }
  void escape(UiHost&, UiState& ui) override {
    if (++escapes == 2) closePage(ui);
  }
  int total = 0;
  int escapes = 0;
};

TEST_F(PageTest, AnotherPageIsAddedTheSameWay) {
  CountingPage page;
  openPage(ui, page);
  clickOn("Add two");
  clickOn("Add one");
  EXPECT_EQ(page.total, 3);
  escape(host, ui);
  EXPECT_TRUE(pageOpen(ui));
  escape(host, ui);
  EXPECT_FALSE(pageOpen(ui));
  // The demo menu is back.
  frame(320, 165);
  EXPECT_TRUE(sink.has("New game"));
}

}  // namespace
}  // namespace korvelan::ui::testing
