// The menus: the hover rule, every row of both modes, the click order, Escape and Enter.
#include <gtest/gtest.h>

#include <functional>

#include "tests/game/game_seam.h"
#include "ui/menu_table.h"
#include "ui/overlay_layout.h"
#include "ui_test_support.h"

namespace korvelan::ui::testing {
namespace {

using MenusTest = UiTest;

// ---- The hover rule -------------------------------------------------------------------------

struct HoverCase {
  // Passed to the assertion as its message, so a failing case names itself.
  const char* what;
  bool demo;
  bool menuVisible;
  bool textEntry;
  bool aboutShown;
  // There is no window width here: in play x is compared with a fixed limit of 150 pixels, and in
  // the demo x is ignored. The height matters to the demo, whose rows are placed relative to it.
  int x, y, height;
  // The row number is kept in one byte, with 0 for no row. A pointer outside the window can
  // therefore give a value that is no row at all, such as 255 or 102.
  uint8_t expected;
};

// In play the rows are 20 pixels high and numbered by y / 20, so y 45 gives row 2, y 215 gives row
// 10, and y 19 falls in band 0, which is no row. There is no lower limit on x. For y -25 the
// division truncates to -1, whose low byte is the expected 255.
TEST(HoverRule, RowUnderThePointer) {
  // At a height of 480 the demo's rows are 40 pixels high, with band 0 starting at y 120: y 160
  // gives (160 - 120) / 40 = 1 and y 320 gives 5. The 102 expected at y 119 is what 32-bit
  // unsigned arithmetic yields: -1 becomes 4294967295, divided by 40 is 107374182, and its low
  // byte is 102.
  const HoverCase cases[] = {
      {"play: x 149 is in the menu", false, true, false, false, 149, 45, 480, 2},
      {"play: x 150 is not", false, true, false, false, 150, 45, 480, 0},
      {"play: the band above y 20", false, true, false, false, 10, 19, 480, 0},
      {"play: y 20 starts row 1", false, true, false, false, 10, 20, 480, 1},
      {"play: row 10", false, true, false, false, 0, 215, 480, 10},
      {"play: left of the window", false, true, false, false, -40, 45, 480, 2},
      {"play: above the window keeps the low byte", false, true, false, false, 10, -25, 480, 255},
      {"play: menu hidden", false, false, false, false, 10, 45, 480, 0},
      {"play: name being typed", false, true, true, false, 10, 45, 480, 0},
      {"play: the About flag does not matter", false, true, false, true, 10, 45, 480, 2},
      {"demo: first row", true, true, false, false, 320, 160, 480, 1},
      {"demo: just above the first row", true, true, false, false, 320, 159, 480, 0},
      {"demo: x is not tested", true, true, false, false, 630, 160, 480, 1},
      {"demo: fifth row", true, true, false, false, 5, 320, 480, 5},
      {"demo: one pixel above the band of row 0 wraps", true, true, false, false, 320, 119, 480,
       102},
      {"demo: odd height", true, true, false, false, 320, 161, 481, 1},
      {"demo: About screen", true, true, false, true, 320, 160, 480, 0},
      {"demo: name being typed", true, true, true, false, 320, 160, 480, 0},
      {"demo: menu hidden", true, false, false, false, 320, 160, 480, 0},
  };
  for (const HoverCase& c : cases) {
    // A new state for each case, so that no flag set by an earlier case can decide a later one.
    UiState ui;
    ui.menuVisible = c.menuVisible;
    ui.entry = c.textEntry ? Entry::Load : Entry::None;
    ui.aboutShown = c.aboutShown;
    // Both sides are cast to int because gtest prints a uint8_t as a character, which would make a
    // failure hard to read.
    EXPECT_EQ(int(hoveredMenuItem(ui, c.demo, c.x, c.y, c.height)), int(c.expected)) << c.what;
  }
}

// The two clicks are one pixel apart on either side of the menu's right edge. y 45 lies in row 2,
// which is accepted because no move has been played yet.
TEST_F(MenusTest, InPlayXOf149ActivatesTheRowAnd150GoesToTheBoard) {
  startPlay();
  clickAt(149, 45);
  EXPECT_EQ(game->view().resultLine, "You play now Blacks");
  EXPECT_FALSE(called("boardClick"));

  // Clearing the record lets the next check compare the whole list: the click at x 150 must cause
  // one board click and nothing else.
  host.calls.clear();
  clickAt(150, 45);
  EXPECT_EQ(host.calls, std::vector<std::string>{"boardClick"});
}

TEST_F(MenusTest, HiddenMenuOrTypedNameNeverActivatesARow) {
  startPlay();
  ui.menuVisible = false;
  // The same point would ask to exit if the menu were shown; with the menu hidden the click falls
  // through to the board.
  clickGameRow(10);  // "Exit"
  EXPECT_EQ(host.calls, std::vector<std::string>{"boardClick"});

  ui.menuVisible = true;
  // Row 8 of page 1 leads to page 2, and row 2 there opens the time entry. The entry is reached by
  // clicks, so the menu page is still 2 when the last click lands on "Display".
  clickGameRow(8);  // "Configuration"
  clickGameRow(2);  // the time entry
  ASSERT_TRUE(ui.textEntry());
  host.calls.clear();
  clickGameRow(1);  // "Display" under the entry box
  EXPECT_FALSE(called("requestDisplayPage"));
  EXPECT_TRUE(ui.textEntry());
}

// ---- Every row of every page ----------------------------------------------------------------

struct RowCase {
  bool demo;
  int page;
  int row;
  const char* text;  // with the default settings, the human playing White
  // Run after the click, on the world that was clicked. The text, in contrast, is compared before
  // the click, since toggling a row changes it.
  std::function<void(UiWorld&)> check;
};

// Runs a case in a world of its own: a game of two plies in play, the starting demo otherwise.
void runRowCase(const RowCase& c) {
  // A separate world for each case keeps toggled settings, page changes and recorded host calls
  // from leaking into the next one.
  UiWorld t;
  if (!c.demo) {
    t.startPlay();
    t.playMoves({"e2e4", "e7e5"});
  }
  // The page is set directly instead of being reached through the rows, so a broken navigation row
  // fails in its own case and not in those of the page behind it.
  t.ui.menuPage = uint8_t(c.page);
  const std::span<const MenuRow> rows = menuRows(c.demo, c.page);
  // Rows are numbered from 1 but the span is indexed from 0. A fatal assertion leaves just this
  // function, so a row missing from the table never gets indexed, and the loop in the caller goes
  // on with the next case.
  ASSERT_GE(int(rows.size()), c.row);
  EXPECT_EQ(rowText(t.host, t.game->view(), rows[c.row - 1]), c.text);
  if (c.demo) {
    t.clickDemoRow(c.row);
  } else {
    t.clickGameRow(c.row);
  }
  c.check(t);
}

// The small factories below build the checks that several rows share. They capture their arguments
// by value, because the returned check runs long after the factory has returned.
TEST(MenuRows, EveryRowOfBothModesDoesItsAction) {
  const auto page = [](int p) { return [p](UiWorld& t) { EXPECT_EQ(t.ui.menuPage, p); }; };
  const auto hostCall = [](std::string call) {
    return [call](UiWorld& t) { EXPECT_TRUE(t.called(call)) << call; };
  };

  const auto timeEntryOpened = [](UiWorld& t) {
    EXPECT_EQ(t.ui.entry, Entry::Time);
    EXPECT_EQ(t.game->view().statusLine, "Time per move (seconds)");
  };
  // Takes a pointer to the Settings flag, so one check serves the YES/NO rows. The world started
  // with the defaults, so a flag that differs from a freshly built Settings has been flipped by
  // the click.
  const auto toggled = [](bool Settings::*flag) {
    return [flag](UiWorld& t) { EXPECT_NE(t.host.settings().*flag, Settings{}.*flag); };
  };
  // The row reads "Auto" before the click; one click moves the setting on to 100.
  const auto textSize = [](int size) {
    return [size](UiWorld& t) { EXPECT_EQ(t.host.settings().textSize, size); };
  };
  const auto loadEntryOpened = [](UiWorld& t) {
    EXPECT_EQ(t.ui.entry, Entry::Load);
    EXPECT_EQ(t.game->view().statusLine, "Please enter your name :");
  };
  // Choosing a model does two things: it asks the host for the set, and it leaves the model page
  // for the configuration page, which is page 2 in both modes.
  const auto model = [](int set, int configPage) {
    return [set, configPage](UiWorld& t) {
      EXPECT_TRUE(t.called("switchModel " + std::to_string(set)));
      EXPECT_EQ(t.ui.menuPage, configPage);
    };
  };

  // Rows share labels between the modes but not their places: the model page is page 4 in play and
  // page 3 in the demo, and "Load a game" is on page 3 in play and on page 1 in the demo.
  const RowCase cases[] = {
      // Play, page 1, after 1. e4 e5.
      {false, 1, 1, "New game",
       [](UiWorld& t) {
         EXPECT_EQ(t.game->view().plyCount, 0);
         EXPECT_EQ(t.game->view().statusLine, "New game");
       }},
      {false, 1, 2, "Play with Blacks",
       [](UiWorld& t) {  // the game has moves: refused
         // The refusal is silent: the side stays as it was and no result line appears.
         // PlayWithBlacksBeforeTheFirstMoveLetsTheComputerOpen has the accepted case.
         EXPECT_FALSE(t.game->view().humanPlaysBlack);
         EXPECT_EQ(t.game->view().resultLine, "");
       }},
      {false, 1, 3, "Cancel move",
       [](UiWorld& t) {
         // One cancel takes back both plies, the computer's reply and the human's move, so the
         // count goes from 2 to 0.
         EXPECT_EQ(t.game->view().plyCount, 0);
         EXPECT_EQ(t.game->view().statusLine, "The last move has been canceled");
       }},
      {false, 1, 4, "Replay the last move",
       [](UiWorld& t) { EXPECT_TRUE(t.game->view().replayRequested); }},
      {false, 1, 5, "Previous move",
       [](UiWorld& t) {
         // Stepping back changes the ply being viewed, from 2 to 1, and starts an animation for
         // the step.
         EXPECT_EQ(t.game->view().viewedPly, 1);
         EXPECT_TRUE(t.game->view().animation.active);
       }},
      {false, 1, 6, "Next move",
       [](UiWorld& t) {  // at the last position: nothing to step over
         EXPECT_EQ(t.game->view().viewedPly, 2);
         EXPECT_FALSE(t.game->view().animation.active);
       }},
      {false, 1, 7, "Load/save a game", page(3)},
      {false, 1, 8, "Configuration", page(2)},
      {false, 1, 9, "Help", hostCall("openHelp")},
      {false, 1, 10, "Exit", hostCall("requestExit")},
      // Play, page 2.
      {false, 2, 1, "Display", hostCall("requestDisplayPage")},
      {false, 2, 2, "Maximum time of thinking (3 sec)", timeEntryOpened},
      {false, 2, 3, "Show the thinking process (NO)", toggled(&Settings::showThinking)},
      {false, 2, 4, "Show stats (NO)", toggled(&Settings::showStats)},
      {false, 2, 5, "Display moves (YES)", toggled(&Settings::displayMoves)},
      {false, 2, 6, "Pieces model (1)", page(4)},
      {false, 2, 7, "Text size (Auto)", textSize(100)},
      {false, 2, 9, "Speak moves (NO)", toggled(&Settings::speakMoves)},
      {false, 2, 10, "Previous menu", page(1)},
      // Play, page 3.
      {false, 3, 1, "Load a game", loadEntryOpened},
      {false, 3, 2, "Save a game",
       [](UiWorld& t) {
         EXPECT_EQ(t.ui.entry, Entry::Save);
         EXPECT_EQ(t.game->view().statusLine, "Please enter your name :");
       }},
      {false, 3, 3, "Print a game",
       [](UiWorld& t) {
         EXPECT_TRUE(t.called("printGame"));
         EXPECT_EQ(t.game->view().resultLine, "Printing in progress...");
       }},
      {false, 3, 4, "Paste a position or game", hostCall("pasteFromClipboard")},
      {false, 3, 5, "Copy the game", hostCall("copyToClipboard")},
      {false, 3, 6, "Previous menu",
       [](UiWorld& t) {
         EXPECT_EQ(t.ui.menuPage, 1);
         EXPECT_FALSE(t.ui.textEntry());
       }},
      // Play, page 4.
      {false, 4, 1, "Model 1", model(1, 2)},
      {false, 4, 2, "Model 2", model(2, 2)},
      {false, 4, 3, "Previous menu", page(2)},
      // Title demo, page 1.
      {true, 1, 1, "New game",
       [](UiWorld& t) {
         // The demo's "New game" differs from the one in play: it also ends the demo and hides the
         // menu, and it starts with the human as White.
         EXPECT_FALSE(t.game->view().demoMode);
         EXPECT_FALSE(t.ui.menuVisible);
         EXPECT_FALSE(t.game->view().humanPlaysBlack);
         EXPECT_EQ(t.game->view().plyCount, 0);
         EXPECT_EQ(t.game->view().statusLine, "New game");
         EXPECT_EQ(t.engine.sideToMove, Side::White);
       }},
      {true, 1, 2, "Load a game", loadEntryOpened},
      {true, 1, 3, "Configuration", page(2)},
      {true, 1, 4, "About Korvelan", [](UiWorld& t) { EXPECT_TRUE(t.ui.aboutShown); }},
      {true, 1, 5, "Exit", hostCall("requestExit")},
      // Title demo, page 2.
      {true, 2, 1, "Display", hostCall("requestDisplayPage")},
      {true, 2, 2, "Maximum response time  :   3 sec", timeEntryOpened},
      {true, 2, 3, "Show the thinking process (NO)", toggled(&Settings::showThinking)},
      {true, 2, 4, "Show stats (NO)", toggled(&Settings::showStats)},
      {true, 2, 5, "Display moves (YES)", toggled(&Settings::displayMoves)},
      {true, 2, 6, "Pieces model (1)", page(3)},
      {true, 2, 7, "Text size (Auto)", textSize(100)},
      {true, 2, 9, "Speak moves (NO)", toggled(&Settings::speakMoves)},
      {true, 2, 10, "Previous menu", page(1)},
      // Title demo, page 3.
      {true, 3, 1, "Model 1", model(1, 2)},
      {true, 3, 2, "Model 2", model(2, 2)},
      {true, 3, 3, "Previous menu", page(2)},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(std::string(c.demo ? "demo" : "play") + " page " + std::to_string(c.page) +
                 " row " + std::to_string(c.row));
    runRowCase(c);
  }
}

// Pages past the last one, and page 0, must give an empty list rather than read outside the table.
// Asking for the row after the last must give null; on an empty page that is row 1.
TEST(MenuRows, EveryPageEndsAtItsLastRowAndUnknownPagesAreEmpty) {
  const struct {
    bool demo;
    int page;
    int rows;
  } pages[] = {{false, 1, 11}, {false, 2, 10}, {false, 3, 6}, {false, 4, 3}, {false, 5, 0},
               {true, 1, 5},   {true, 2, 10},  {true, 3, 3},  {true, 4, 0},  {false, 0, 0}};
  for (const auto& p : pages) {
    EXPECT_EQ(int(menuRows(p.demo, p.page).size()), p.rows) << p.demo << " " << p.page;
    EXPECT_EQ(menuRow(p.demo, p.page, p.rows + 1), nullptr);
  }
}

TEST_F(MenusTest, RowTextsFollowTheSettingsAndTheColour) {
  startPlay();
  // 7500 ms lies between two whole seconds on purpose: the play row shows it as 7 and the demo row
  // as 8, so the two texts must not be made to share one conversion.
  host.settings().thinkingTimeMs = 7500;
  host.settings().showThinking = true;
  host.settings().showStats = true;
  host.settings().displayMoves = false;
  host.settings().pieceModel = 2;
  host.settings().textSize = 150;
  // The row offers the change, not the present state: with the human already playing Black it
  // reads "Play with Whites".
  GameTestSeam::setHumanPlaysBlack(*game, true);
  const struct {
    bool demo;
    int page, row;
    const char* text;
  } cases[] = {
      {false, 1, 2, "Play with Whites"},
      {false, 2, 2, "Maximum time of thinking (7 sec)"},
      {true, 2, 2, "Maximum response time  :   8 sec"},
      {false, 2, 3, "Show the thinking process (YES)"},
      {false, 2, 4, "Show stats (YES)"},
      {false, 2, 5, "Display moves (NO)"},
      {false, 2, 6, "Pieces model (2)"},
      {true, 2, 7, "Text size (150 %)"},
  };
  for (const auto& c : cases) {
    // The demo rows are asked for while the game is in play, so the wording must come from the row
    // itself and not from the game's mode. The lookup is dereferenced unchecked, so each case has
    // to name an existing row.
    EXPECT_EQ(rowText(host, game->view(), *menuRow(c.demo, c.page, c.row)), c.text);
  }
}

// With nothing to speak with, the row says so and a click on it changes nothing, whatever the
// setting read from the file.
TEST_F(MenusTest, SpeakMovesRowWithoutSpeech) {
  // Both stored values are tried, since a click that changed the setting could go unnoticed if
  // just one starting value were tested.
  for (const bool on : {false, true}) {
    startPlay();
    host.noSpeech = true;
    host.settings().speakMoves = on;
    ui.menuPage = 2;
    EXPECT_EQ(rowText(host, game->view(), *menuRow(false, 2, 9)), "Speak moves (not available)");
    clickGameRow(9);
    EXPECT_EQ(host.settings().speakMoves, on);
    EXPECT_EQ(ui.menuPage, 2);
    // Once speech is back the row shows the stored value again, which proves that "not available"
    // was a matter of display and had not overwritten the setting.
    host.noSpeech = false;
    EXPECT_EQ(rowText(host, game->view(), *menuRow(false, 2, 9)),
              on ? "Speak moves (YES)" : "Speak moves (NO)");
  }
}

TEST_F(MenusTest, PlayWithBlacksBeforeTheFirstMoveLetsTheComputerOpen) {
  startPlay();
  // With no plies played the change of side is accepted, unlike the case after 1. e4 e5 in the row
  // table. The human now has Black, so it is the computer's turn at once.
  clickGameRow(2);
  EXPECT_TRUE(game->view().humanPlaysBlack);
  EXPECT_EQ(game->view().resultLine, "You play now Blacks");
  EXPECT_TRUE(game->view().animation.active);  // the computer's first move
}

TEST_F(MenusTest, RefusedPrintSaysNothing) {
  startPlay();
  host.printAllowed = false;
  ui.menuPage = 3;
  clickGameRow(3);
  // The host is asked to print even though it will refuse; its answer decides whether "Printing in
  // progress..." is shown.
  EXPECT_TRUE(called("printGame"));
  EXPECT_EQ(game->view().resultLine, "");
}

// After a piece-set switch the configuration page is back, and the next click on one of its
// rows is that row's, in play and in the title demo alike, also after a computer's turn.
TEST_F(MenusTest, AfterAModelSwitchTheNextClickTakesTheRowUnderThePointer) {
  for (const bool demo : {true, false}) {
    SCOPED_TRACE(demo ? "demo" : "play");
    const auto clickRow = [&](int row) { demo ? clickDemoRow(row) : clickGameRow(row); };
    GameTestSeam::setDemoMode(*game, demo);
    ui.menuVisible = true;
    // The model page is page 3 in the demo and page 4 in play; row 2 is "Model 2" on both.
    ui.menuPage = demo ? 3 : 4;
    clickRow(2);
    ASSERT_EQ(ui.menuPage, 2);
    ASSERT_TRUE(called("switchModel 2"));

    // A click while the computer thinks is refused, and then the row takes the next one.
    GameTestSeam::setInputAllowed(*game, false);
    // Besides preparing the check below, this drops the recorded "switchModel 2", so that in the
    // second round the assertion on it can be met by that round's own click alone.
    host.calls.clear();
    clickRow(1);
    EXPECT_TRUE(host.calls.empty());
    GameTestSeam::setInputAllowed(*game, true);
    clickRow(1);  // "Display"
    EXPECT_EQ(host.calls, std::vector<std::string>{"requestDisplayPage"});
    clickRow(10);  // "Previous menu"
    EXPECT_EQ(ui.menuPage, 1);
  }
}

TEST_F(MenusTest, ClicksAndEscapeAreIgnoredWhileTheComputerThinks) {
  startPlay();
  // A status line is set first so that there is something to lose: a click or Escape that got
  // through would clear it.
  game->showStatus("Thinking in progress...");
  GameTestSeam::setInputAllowed(*game, false);
  clickGameRow(10);
  // Right of the menu's 150 pixels, so this tries the board where the click before it tried a row.
  clickAt(300, 300);
  escape(host, ui);
  EXPECT_TRUE(host.calls.empty());
  EXPECT_EQ(game->view().statusLine, "Thinking in progress...");
  GameTestSeam::setInputAllowed(*game, true);
}

// While the computer thinks no row, arrow, file or page button is drawn hot: a click on it
// would not be taken. Between the turns the same pointer lights each of them again.
TEST_F(MenusTest, NothingIsShownHotWhileAClickWouldBeRefused) {
  // The file has to exist before the load entry is opened, as the third case points at it in the
  // list.
  writeSavedGame("one.ech", {"e2e4"});
  startPlay();
  // Twelve plies are two more than the ten the move list shows at once, so there are earlier moves
  // for the "<" button to reach.
  playMoves({"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6", "d2d3", "f8c5", "c2c3", "d7d6", "b1d2",
             "a7a6"});
  // The arrow's position is taken from the layout and its middle is used, so the case follows if
  // the buttons are moved.
  const MoveListLayout list = overlayLayout(false, W, H).moveList;
  const struct {
    const char* what;
    std::function<void(UiWorld&)> open;
    int x, y;
    // Tells whether the state has the case's item under the pointer. It is tested apart from the
    // colours because a state and a drawing that disagree would be a bug of their own.
    std::function<bool(const UiState&)> hot;
  } cases[] = {
      {"a menu row", [](UiWorld&) {}, 10, 45, [](const UiState& u) { return u.hoveredItem == 2; }},
      {"the move list's <", [](UiWorld&) {}, (list.backLeft + list.backRight) / 2,
       (list.arrowTop + list.arrowBottom) / 2,
       [](const UiState& u) { return u.hoveredArrow == 1; }},
      {"a listed file",
       [](UiWorld& t) {
         t.ui.menuPage = 3;
         t.clickGameRow(1);
       },
       120, 345, [](const UiState& u) { return u.hoveredFile == "saves/one.ech"; }},
  };
  // The texts drawn in the hot colour (the last move and the entry's heading are so whatever the
  // pointer does).
  const auto hotTexts = [&] {
    std::vector<std::string> texts;
    for (const Drawn& d : sink.drawn) {
      if (d.argb == scene::HotColour) texts.push_back(d.text);
    }
    return texts;
  };
  // The cases share one world and their changes add up, so the order counts: the file case opens a
  // text entry, under which no menu row can be hovered, and has to stay last.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.open(*this);
    // The pointer is parked in the top right corner to record what is hot without it. The refused
    // frame must match this record exactly, since an empty list would be wrong whenever the last
    // move is highlighted.
    frame(W - 1, 1);
    const std::vector<std::string> pointerAway = hotTexts();
    frame(c.x, c.y);
    EXPECT_TRUE(c.hot(ui));
    EXPECT_NE(hotTexts(), pointerAway);
    GameTestSeam::setInputAllowed(*game, false);
    frame(c.x, c.y);
    EXPECT_FALSE(c.hot(ui));
    EXPECT_FALSE(clickTaken(ui, game->view()));
    EXPECT_EQ(hotTexts(), pointerAway);
    GameTestSeam::setInputAllowed(*game, true);
    frame(c.x, c.y);
    EXPECT_TRUE(c.hot(ui));
  }
}

TEST_F(MenusTest, ClickClearsBothLinesAndHandsOverOnlyInPlay) {
  // The flag is lowered first so that a raised one can be put down to the click. In the demo it
  // must stay low; the same click in play, further down, must raise it.
  GameTestSeam::setHandOver(*game, false);
  game->showResult("old");
  clickAt(320, 10);  // above the demo menu
  EXPECT_FALSE(game->view().animation.handOver);
  EXPECT_EQ(game->view().resultLine, "");

  startPlay();
  GameTestSeam::setHandOver(*game, false);
  game->showStatus("old");
  // x 400 is right of the menu, so no row takes this click.
  clickAt(400, 200);
  EXPECT_TRUE(game->view().animation.handOver);
  EXPECT_EQ(game->view().statusLine, "");
}

TEST_F(MenusTest, CtrlHidesAndShowsTheMenuInPlayAndOnlyShowsItInTheDemo) {
  ui.menuVisible = true;
  // In the demo the menu is already shown and stays so: the key can bring it back there but not
  // hide it. In play the same call switches it both ways.
  toggleMenu(ui, *game);
  EXPECT_TRUE(ui.menuVisible);
  ui.menuVisible = false;
  toggleMenu(ui, *game);
  EXPECT_TRUE(ui.menuVisible);

  startPlay();
  toggleMenu(ui, *game);
  EXPECT_FALSE(ui.menuVisible);
  toggleMenu(ui, *game);
  EXPECT_TRUE(ui.menuVisible);
}

// ---- Escape and Enter -----------------------------------------------------------------------

TEST_F(MenusTest, EscapeAbandonsEveryEntryWithoutChangingAnything) {
  startPlay();
  playMoves({"e2e4", "e7e5"});
  const struct {
    const char* what;
    int page, row;
  } entries[] = {{"time", 2, 2}, {"load", 3, 1}, {"save", 3, 2}};
  for (const auto& e : entries) {
    SCOPED_TRACE(e.what);
    ui.menuPage = uint8_t(e.page);
    clickGameRow(e.row);
    ASSERT_TRUE(ui.textEntry());
    // "9" means something to each kind of entry: nine seconds, or the name of a game. Had Escape
    // completed the entry, the time would be 9000 ms or 9.ech would exist.
    typeText("9");
    game->showResult("something");
    escape(host, ui);
    EXPECT_EQ(ui.entry, Entry::None);
    EXPECT_EQ(host.typed().typedLength, 0);
    EXPECT_EQ(game->view().statusLine, "");
    EXPECT_EQ(game->view().resultLine, "");
    EXPECT_EQ(host.settings().thinkingTimeMs, 3000);
    EXPECT_EQ(game->view().plyCount, 2);
    EXPECT_FALSE(std::filesystem::exists(saves / "9.ech"));
    // A later Enter finds no entry.
    typeText("9");
    enter(host, ui);
    EXPECT_EQ(host.settings().thinkingTimeMs, 3000);
    EXPECT_FALSE(std::filesystem::exists(saves / "9.ech"));
    // Characters typed with no entry open are kept for the next one, so the "9" typed above is
    // dropped here lest the next round begin with it.
    host.typed().clear();
  }
}

// One Escape does one thing: the first closes the About screen and leaves the result line alone,
// and it takes a second to clear the line.
TEST_F(MenusTest, EscapeClosesTheAboutScreenAndOtherwiseClearsTheLines) {
  ui.aboutShown = true;
  game->showResult("kept");
  escape(host, ui);
  EXPECT_FALSE(ui.aboutShown);
  EXPECT_EQ(game->view().resultLine, "kept");
  escape(host, ui);
  EXPECT_EQ(game->view().resultLine, "");
}

// An empty entry and "0" leave the default 3000 ms, and "12ab" counts as 12, its leading digits.
// The cases share one world and the setting carries over, so the first two run while it still has
// its default. In the demo the time changes but no confirmation is shown.
TEST_F(MenusTest, EnterCompletesTheTimeEntry) {
  const struct {
    const char* typed;
    bool demo;
    int32_t ms;
    const char* confirmation;
  } cases[] = {
      {"", false, 3000, "Maximum response time  :   3 sec"},
      {"0", false, 3000, "Maximum response time  :   3 sec"},
      {"7", false, 7000, "Maximum response time  :   7 sec"},
      {"12ab", false, 12000, "Maximum response time  :  12 sec"},
      {"7", true, 7000, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    GameTestSeam::setDemoMode(*game, c.demo);
    ui.menuVisible = true;
    ui.menuPage = 2;
    if (c.demo) {
      clickDemoRow(2);
    } else {
      clickGameRow(2);
    }
    ASSERT_TRUE(ui.entry == Entry::Time);
    typeText(c.typed);
    enter(host, ui);
    EXPECT_EQ(host.settings().thinkingTimeMs, c.ms);
    EXPECT_EQ(game->view().resultLine, c.confirmation);
    EXPECT_EQ(game->view().statusLine, "");
    EXPECT_EQ(ui.entry, Entry::None);
    EXPECT_EQ(host.typed().typedLength, 0);
  }
}

TEST_F(MenusTest, TheTimeEntryOpensOnlyBetweenTurnsButEnterCompletesItDuringOne) {
  startPlay();
  ui.menuPage = 2;
  GameTestSeam::setInputAllowed(*game, false);
  // Called directly instead of by a click, as a click would already be refused at this point and
  // would not show that the function itself refuses.
  beginTimeEntry(host, ui);
  EXPECT_FALSE(ui.textEntry());
  GameTestSeam::setInputAllowed(*game, true);

  clickGameRow(2);
  typeText("5");
  // The turn begins after the entry was opened. Enter still sets the time, unlike in a load or
  // save entry, where it has to wait for the computer's move.
  GameTestSeam::setInputAllowed(*game, false);
  enter(host, ui);
  EXPECT_EQ(host.settings().thinkingTimeMs, 5000);
  EXPECT_FALSE(ui.textEntry());
  GameTestSeam::setInputAllowed(*game, true);
}

TEST_F(MenusTest, CharactersTypedDuringPlayStartTheNextEntry) {
  startPlay();
  // No entry is open yet, but the characters are kept. Opening the save entry does not clear them,
  // and the box draws them followed by its "_" cursor.
  typeText("ab");
  ui.menuPage = 3;
  clickGameRow(2);
  frame(400, 400);
  EXPECT_TRUE(sink.has("ab_"));
}

TEST_F(MenusTest, EnterSavesUnderTheTypedNameAndAnEmptyNameOnlyClosesTheEntry) {
  startPlay();
  playMoves({"e2e4", "e7e5"});
  ui.menuPage = 3;
  clickGameRow(2);
  enter(host, ui);
  EXPECT_EQ(ui.entry, Entry::None);
  EXPECT_EQ(game->view().resultLine, "");
  // Not even the folder is created for an empty name.
  EXPECT_FALSE(std::filesystem::exists(saves));

  // The menu page is still 3 after the entry has closed, so the row can be clicked again straight
  // away.
  clickGameRow(2);
  typeText("mine");
  enter(host, ui);
  EXPECT_EQ(ui.entry, Entry::None);
  EXPECT_EQ(game->view().resultLine, "mine has been saved !");
  // Pins the size of a saved game of two plies at 36 bytes; a change to the saved format has to
  // change this number too.
  EXPECT_EQ(std::filesystem::file_size(saves / "mine.ech"), 36u);
}

TEST_F(MenusTest, EnterLoadsTheTypedNameAndAnEmptyNameFails) {
  writeSavedGame("mine.ech", {"e2e4", "e7e5", "g1f3", "b8c6"});
  GameTestSeam::setDemoMode(*game, true);
  ui.menuVisible = true;
  clickDemoRow(2);
  // Unlike an empty name when saving, an empty name here counts as a failed load and is reported.
  // The attempt also ends the demo, so the second half goes through the play menu's page 3.
  enter(host, ui);
  EXPECT_EQ(game->view().resultLine, "Impossible to load !");
  EXPECT_FALSE(game->view().demoMode);
  EXPECT_EQ(ui.entry, Entry::None);

  ui.menuVisible = true;
  ui.menuPage = 3;
  clickGameRow(1);
  typeText("mine");
  enter(host, ui);
  EXPECT_EQ(game->view().resultLine, "mine has been loaded !");
  EXPECT_EQ(game->view().plyCount, 4);
  EXPECT_EQ(game->view().statusLine, "");
}

// An entry opened during the animation of the human's move can still be open when the search
// starts: Enter then waits for the move, with the entry kept.
TEST_F(MenusTest, EnterInALoadOrSaveEntryIsRefusedWhileTheComputerSearches) {
  writeSavedGame("old.ech", {"d2d4", "d7d5"});
  startPlay();
  playMoves({"e2e4", "e7e5"});
  for (const bool save : {true, false}) {
    SCOPED_TRACE(save ? "save" : "load");
    ui.menuPage = 3;
    clickGameRow(save ? 2 : 1);
    ASSERT_EQ(ui.entry, save ? Entry::Save : Entry::Load);
    typeText(save ? "late" : "old");
    // The turn starts with the entry open and the name typed. The refused Enter must leave both in
    // place, because the second Enter below relies on them without any retyping.
    GameTestSeam::setInputAllowed(*game, false);
    enter(host, ui);
    EXPECT_EQ(game->view().resultLine, messages::WaitForComputer);
    EXPECT_EQ(ui.entry, save ? Entry::Save : Entry::Load);
    EXPECT_EQ(host.typed().str(), save ? "late" : "old");
    if (save) {
      EXPECT_FALSE(std::filesystem::exists(saves / "late.ech"));
    }
    EXPECT_EQ(game->view().plyCount, 2);
    // The entry box shows why.
    frame(400, 400);
    EXPECT_TRUE(sink.has(messages::WaitForComputer));

    GameTestSeam::setInputAllowed(*game, true);
    enter(host, ui);
    EXPECT_FALSE(ui.textEntry());
    if (save) {
      EXPECT_TRUE(std::filesystem::exists(saves / "late.ech"));
    } else {
      EXPECT_EQ(game->view().plyCount, 2);
    }
  }
}

// ---- The move list's buttons ----------------------------------------------------------------

const std::vector<const char*> fortyPlies = {
    "e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6", "b5a4", "g8f6", "e1g1", "f8e7",
    "f1e1", "b7b5", "a4b3", "d7d6", "c2c3", "e8g8", "h2h3", "c6b8", "d2d4", "b8d7",
    "b1d2", "c8b7", "b3c2", "f8e8", "d2f1", "e7f8", "f1g3", "g7g6", "a2a4", "c7c5",
    "d4d5", "c5c4", "c1g5", "h7h6", "g5e3", "d7c5", "d1d2", "h6h5", "e3g5", "f8e7"};

TEST_F(MenusTest, MoveListButtonsAfterFortyPlies) {
  startPlay();
  playMoves(fortyPlies);
  // listTop counts the plies above the list's first row. With 40 plies and ten shown it is 30, so
  // the list starts at ply 31, which is move 30 / 2 + 1 = 16.
  ASSERT_EQ(game->view().listTop, 30);
  const auto clickArrow = [&](int arrow) { clickAt(arrow == 1 ? W - 80 : W - 50, H - 45); };
  // Draws a frame and returns the text at the place of the list's first move number, or "none" if
  // nothing was drawn there. This checks the drawing as well as listTop.
  const auto firstRow = [&] {
    frame(0, 0);
    for (const Drawn& d : sink.drawn) {
      if (d.x == W - 120 && d.y == H - 150) return d.text;
    }
    return std::string("none");
  };
  EXPECT_EQ(firstRow(), "16 -");  // plies 31 ... 40

  // Each click moves the list by one full move, two plies: 30 - 3 * 2 = 24, and 24 / 2 + 1 = 13.
  for (int i = 0; i < 3; ++i) clickArrow(1);
  EXPECT_EQ(game->view().listTop, 24);
  EXPECT_EQ(firstRow(), "13 -");  // from ply 25
  EXPECT_EQ(sink.front("d2f1").x, W - 90);

  // Three clicks bring the list back to 30; the fourth finds it at its end and must change
  // nothing.
  for (int i = 0; i < 4; ++i) clickArrow(2);
  EXPECT_EQ(game->view().listTop, 30);
  EXPECT_EQ(firstRow(), "16 -");

  // Fifteen clicks reach 0 and the other five must leave it there instead of going below.
  for (int i = 0; i < 20; ++i) clickArrow(1);
  EXPECT_EQ(game->view().listTop, 0);
  // The arrow clicks went on to the board.
  EXPECT_TRUE(called("boardClick"));
}

// ---- The browser's paging in the click order ------------------------------------------------

TEST_F(MenusTest, BrowserPagingButtonsComeBeforeEverythingElse) {
  // 640 x 480: 3 columns and 3 rows, nine files a page.
  for (int i = 0; i < 10; ++i) writeSavedGame("game" + std::to_string(i) + ".ech", {"e2e4"});
  startPlay();
  ui.menuPage = 3;
  clickGameRow(1);
  ASSERT_TRUE(ui.entry == Entry::Load);

  clickAt(150, H / 2 + 80);  // "Last page" does nothing on page 1
  EXPECT_EQ(ui.browserPages.shown, 0);

  // The record is cleared so that the check for "boardClick" concerns this click alone: a page
  // button takes the click whole, and neither the board nor the entry may react.
  host.calls.clear();
  clickAt(150, H - 35);  // "Next page"
  EXPECT_EQ(ui.browserPages.shown, 1);
  EXPECT_TRUE(ui.entry == Entry::Load);
  EXPECT_FALSE(called("boardClick"));
  EXPECT_EQ(game->view().resultLine, "");

  // A frame is drawn before the flag is read, so that it describes the second page and not the
  // first.
  frame(0, 0);
  EXPECT_FALSE(ui.browserPages.more);
  clickAt(150, H - 35);  // no "Next page" on the last page
  EXPECT_EQ(ui.browserPages.shown, 1);

  // "Last page" means the page before, not the final one: from page 1 it leads back to 0.
  clickAt(150, H / 2 + 80);  // "Last page"
  EXPECT_EQ(ui.browserPages.shown, 0);
  clickAt(150, H - 35);
  EXPECT_EQ(ui.browserPages.shown, 1);

  // A new entry opens on the page shown last.
  escape(host, ui);
  // Load was open before and Save is opened now, so the page shown is shared by the two entries
  // and outlives Escape.
  clickGameRow(2);
  ASSERT_TRUE(ui.entry == Entry::Save);
  EXPECT_EQ(ui.browserPages.shown, 1);
}

// A click while a step back is still on its way leaves the step a step: the game's last
// position stays what it was, and the board shows the earlier one.
TEST_F(MenusTest, AClickDuringAStepBackKeepsTheGamesLastPosition) {
  startPlay();
  playMoves({"e2e4", "e7e5"});
  // Taken before the step back, as the position after both plies; it is the reference for the
  // comparison at the end.
  const BoardImage last = GameTestSeam::snapshot(*game, 2);
  game->previousMove();
  ASSERT_TRUE(game->view().animation.active);
  // With the menu hidden the click cannot land on a row, so it reaches the game wherever the
  // pointer happens to be.
  ui.menuVisible = false;
  click(host, ui);
  // Ends the animation. The checks come after it because the harm guarded against, a step back
  // stored as if it were the game's newest position, could happen on arrival.
  game->arrive();
  EXPECT_EQ(game->view().viewedPly, 1);
  EXPECT_EQ(game->view().plyCount, 2);
  EXPECT_EQ(GameTestSeam::snapshot(*game, 2).piece, last.piece);
  EXPECT_EQ(GameTestSeam::snapshot(*game, 2).colour, last.colour);
}

}  // namespace
}  // namespace korvelan::ui::testing
