// The overlay pass: each block's texts, fonts, colours, positions and shadows, which blocks
// appear in which situation, and the move sound.
#include <gtest/gtest.h>

#include "tests/game/game_seam.h"
#include "ui/file_browser.h"
#include "ui/menu_table.h"
#include "ui_test_support.h"

namespace korvelan::ui::testing {
namespace {

using scene::HintColour;
using scene::HotColour;
using scene::ShadowColour;
using scene::TextColour;
using scene::TextShadowStep;

using OverlayTest = UiTest;

// x of a text centred on the 640-pixel back buffer, at the sink's 7 pixels a byte.
float centredX(const std::string& text) {
  // Half of 7 pixels is 3.5, so each byte moves the start left by that much: "New game" has 8
  // bytes and starts at 320 - 28 = 292. It is bytes that count, not letters.
  return 320 - 3.5f * float(text.size());
}

// The four checks are EXPECTs, so a misplaced text reports each property that is wrong. The text
// is added to each message because a failure is reported at these lines, not at the caller's.
void expectAt(const Drawn& d, FontId font, float x, float y, uint32_t colour) {
  EXPECT_EQ(d.font, font) << d.text;
  EXPECT_FLOAT_EQ(d.x, x) << d.text;
  EXPECT_FLOAT_EQ(d.y, y) << d.text;
  EXPECT_EQ(d.argb, colour) << d.text;
}

// ---- The title demo -------------------------------------------------------------------------

TEST_F(OverlayTest, DemoMenuIsCentredWithTheHoveredRowInTheLargerFont) {
  // Title rows are 40 pixels apart with row 1 at 160, so y 165 is 5 pixels inside row 1, and
  // "Exit", row 5, is at 160 + 4 * 40 = 320.
  frame(320, 165);  // row 1
  expectAt(sink.front("New game"), FontId::Heading, centredX("New game"), 160, HotColour);
  expectAt(sink.shadow("New game"), FontId::Heading, centredX("New game") + 3, 163, ShadowColour);
  expectAt(sink.front("Load a game"), FontId::Centre, centredX("Load a game"), 200, TextColour);
  expectAt(sink.front("Exit"), FontId::Centre, centredX("Exit"), 320, TextColour);
  const std::string caption = "Korvelan 2 - Revision 2.023 - 11/14/2002";
  expectAt(sink.front(caption), FontId::List, centredX(caption), 430, TextColour);
  expectAt(sink.shadow(caption), FontId::List, centredX(caption) + 3, 433, ShadowColour);

  // Page 3 has "Previous menu" as its third row, at 160 + 2 * 40 = 240. The pointer moves to 245
  // to make that row the hot one.
  ui.menuPage = 3;
  frame(320, 245);  // row 3
  expectAt(sink.front("Previous menu"), FontId::Heading, centredX("Previous menu"), 240, HotColour);
  EXPECT_FALSE(sink.has("New game"));

  ui.menuPage = 4;  // no such page in the demo
  frame(320, 165);
  EXPECT_EQ(sink.drawn.size(), 2u);  // the caption and its shadow

  // The pointer goes back to where row 1 would be. A hidden menu must give hoveredItem 0, or a
  // click there would still choose an invisible row.
  ui.menuVisible = false;
  ui.menuPage = 1;
  frame(320, 165);
  EXPECT_FALSE(sink.has("New game"));
  EXPECT_TRUE(sink.has(caption));
  EXPECT_EQ(ui.hoveredItem, 0);
}

TEST_F(OverlayTest, AboutScreenReplacesTheMenuAndTheCaptionAndAClickOnlyClosesIt) {
  ui.aboutShown = true;
  frame(320, 165);
  const struct {
    const char* text;
    float y;
  } lines[] = {{"Korvelan 2", 160},
               {"Revision 2.023", 200},
               {"Programming :", 260},
               {"The Korvelan 2 developers", 300},
               {"November 2002", 360}};
  for (const auto& line : lines) {
    expectAt(sink.front(line.text), FontId::Centre, centredX(line.text), line.y, TextColour);
    expectAt(sink.shadow(line.text), FontId::Centre, centredX(line.text) + 3, line.y + 3,
             ShadowColour);
  }
  // Five lines with a shadow each make 10 texts, so this count also proves that neither the menu
  // nor the caption was drawn.
  EXPECT_EQ(sink.drawn.size(), 10u);
  EXPECT_EQ(ui.hoveredItem, 0);

  // No position is passed: the click acts on what the last frame, at (320, 165), left in the
  // state.
  click(host, ui);  // over where "New game" would be
  EXPECT_FALSE(ui.aboutShown);
  EXPECT_TRUE(game->view().demoMode);
  // No row: only the board's pick, which does nothing in the demo.
  EXPECT_EQ(host.calls, std::vector<std::string>{"boardClick"});
  // The sink holds the texts of one frame, so a new frame is needed before the menu can be seen to
  // be back.
  frame(320, 165);
  EXPECT_TRUE(sink.has("New game"));
}

// ---- Play -----------------------------------------------------------------------------------

TEST_F(OverlayTest, GameMenuRowsSitInTheCornerWithTheirShadows) {
  startPlay();
  // Rows of the game menu are 20 pixels apart and row n is at 20 * n: row 3 at 60, "Exit", row 10,
  // at 200. The pointer at y 65 is 5 pixels inside row 3.
  frame(10, 65);  // row 3
  // The hot row changes font as well as colour, Body in place of List. Shadows here are 2 pixels
  // away, not the 3 of the title menu.
  expectAt(sink.front("Cancel move"), FontId::Body, 2, 60, HotColour);
  expectAt(sink.shadow("Cancel move"), FontId::Body, 4, 62, ShadowColour);
  expectAt(sink.front("New game"), FontId::List, 2, 20, TextColour);
  expectAt(sink.shadow("New game"), FontId::List, 4, 22, ShadowColour);
  expectAt(sink.front("Exit"), FontId::List, 2, 200, TextColour);

  ui.menuPage = 2;
  // At x 400 the pointer is right of the menu's hover band, so no row is hot and all of them keep
  // the List font.
  frame(400, 65);
  // This shadow is 3 pixels below its row at 120, while those of the four rows checked after it
  // are 2 below theirs, as in 142 = 140 + 2. The step to the right is 2 for all five.
  expectAt(sink.shadow("Pieces model (1)"), FontId::List, 4, 123, ShadowColour);
  expectAt(sink.shadow("Text size (Auto)"), FontId::List, 4, 142, ShadowColour);
  expectAt(sink.shadow("Level 8 (about 1870)"), FontId::List, 4, 162, ShadowColour);
  expectAt(sink.shadow("Speak moves (NO)"), FontId::List, 4, 182, ShadowColour);
  expectAt(sink.shadow("Previous menu"), FontId::List, 4, 202, ShadowColour);

  ui.menuPage = 4;
  frame(400, 65);
  // On this page all three shadows are 3 pixels down: rows at 20, 40 and 60 give 23, 43 and 63.
  expectAt(sink.shadow("Model 1"), FontId::List, 4, 23, ShadowColour);
  expectAt(sink.shadow("Model 2"), FontId::List, 4, 43, ShadowColour);
  expectAt(sink.shadow("Previous menu"), FontId::List, 4, 63, ShadowColour);

  ui.menuVisible = false;
  // The pointer is where row 3 was, yet the corner text is drawn plain: it is a hint and not a
  // row.
  frame(10, 65);
  EXPECT_FALSE(sink.has("Model 1"));
  expectAt(sink.front("Press CTRL for menu"), FontId::Corner, 2, 10, TextColour);
  expectAt(sink.shadow("Press CTRL for menu"), FontId::Corner, 4, 12, ShadowColour);
}

TEST_F(OverlayTest, StatisticsAndClockLine) {
  startPlay();
  // 3725.4 seconds are 3600 + 2 * 60 + 5 and a fraction, shown as 01:02:05 with the fraction
  // dropped. The computer's 61 seconds give 00:01:01.
  GameTestSeam::setHumanSeconds(*game, 3725.4);
  GameTestSeam::setComputerSeconds(*game, 61);
  // The running turn is made to start now, so that it adds next to nothing to the human's time.
  // From 3725.4 there is 0.6 of a second left before the text would turn to 01:02:06.
  GameTestSeam::setHumanTurnStart(*game, double(readClockMs()));
  frame(400, 300);
  EXPECT_FALSE(sink.has("60.00 fps (640x480x32) (D24S8)"));
  const std::string clock = "Whites   01:02:05        Blacks    00:01:01";
  expectAt(sink.front(clock), FontId::Body, centredX(clock), 10, TextColour);
  // The clock's shadow is straight below its text, with the same x, unlike the shadows of the
  // statistics, which step both right and down.
  expectAt(sink.shadow(clock), FontId::Body, centredX(clock), 12, ShadowColour);

  host.settings().showStats = true;
  frame(400, 300);
  expectAt(sink.front("60.00 fps (640x480x32) (D24S8)"), FontId::Corner, 430, 10, TextColour);
  expectAt(sink.front("HAL (hw vp): test device"), FontId::Corner, 430, 30, TextColour);
  expectAt(sink.shadow("HAL (hw vp): test device"), FontId::Corner, 430 + TextShadowStep,
           30 + TextShadowStep, ShadowColour);

  // With the human playing Black the computer's time is White's.
  GameTestSeam::setHumanPlaysBlack(*game, true);
  frame(400, 300);
  EXPECT_TRUE(sink.has("Whites   00:01:01        Blacks    01:02:05"));

  // Neither in the demo.
  GameTestSeam::setDemoMode(*game, true);
  // showStats is still on here, so it is the demo mode alone that hides the statistics.
  frame(400, 300);
  EXPECT_FALSE(sink.has("60.00 fps (640x480x32) (D24S8)"));
  EXPECT_FALSE(sink.has("Whites   00:01:01        Blacks    01:02:05"));
}

TEST_F(OverlayTest, StatusLineOfTwoLinesIsDrawnFifteenPixelsHigher) {
  startPlay();
  // The table holds the shadow's y, and the text itself is 2 pixels above it at the same x. One
  // line puts the shadow at H - 30; the second line lifts both by 15, to H - 45.
  const struct {
    const char* text;
    float shadowY;
  } cases[] = {{"Illegal move...", H - 30}, {"Depth 3\nNodes 1200", H - 45}};
  for (const auto& c : cases) {
    game->showStatus(c.text);
    frame(400, 300);
    expectAt(sink.shadow(c.text), FontId::Status, 4, c.shadowY, ShadowColour);
    expectAt(sink.front(c.text), FontId::Status, 4, c.shadowY - 2, TextColour);
  }
}

TEST_F(OverlayTest, ResultLineHasItsShadowUpAndToTheLeft) {
  // A little above the middle; in the title demo above its centred menu, which stands there.
  const struct {
    bool demo;
    bool menu;
    // In the demo the first menu row is at H/2 - 120 + 40 = H/2 - 80, so a line at H/2 - 109
    // starts 29 pixels above it. In play the menu is in the corner, and hiding it does not move
    // the line.
    float y;
  } cases[] = {{true, true, H / 2 - 109}, {false, false, H / 2 - 47}, {false, true, H / 2 - 47}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.demo ? "demo" : "play") + (c.menu ? " with the menu" : ""));
    GameTestSeam::setDemoMode(*game, c.demo);
    ui.menuVisible = c.menu;
    game->showResult("1/2-1/2 Draw.");
    frame(400, 300);
    const float x = centredX("1/2-1/2 Draw.");
    expectAt(sink.front("1/2-1/2 Draw."), FontId::Centre, x, c.y, TextColour);
    // Both steps are negative here. The 13 bytes start at 320 - 45.5 = 274.5 and the shadow at
    // 271.5.
    expectAt(sink.shadow("1/2-1/2 Draw."), FontId::Centre, x - 3, c.y - 3, ShadowColour);
  }
}

// Measured as the game's fonts draw (bold Arial at 96 dots an inch): the widths of an average
// byte of each font.
class FontMeasuringSink : public RecordingSink {
 public:
  // Dividing the base width by CharWidth gives back the number of bytes, which is then multiplied
  // by the font's own width: 10 bytes are 70 wide in the base sink and 77 in the font of value 0.
  // The table is indexed by the font's value, so its order must follow FontId and a new font needs
  // an entry.
  float textWidth(FontId font, const std::string& text) const override {
    constexpr float byteWidths[FontCount] = {7.7f, 4.9f, 5.7f, 9.8f, 10.4f, 4.7f};
    return RecordingSink::textWidth(font, text) / CharWidth * byteWidths[int(font)];
  }
  struct Box {
    float left, top, right, bottom;
  };
  // A drawn text's rectangle.
  Box box(const Drawn& d) const {
    // One line height is enough because the texts measured here hold no line break.
    return {d.x, d.y, d.x + textWidth(d.font, d.text), d.y + lineHeight(d.font)};
  }
};

// A failed piece set's message (or any result line) over any page of either menu, at the sizes
// the game is played at, the pointer on the second row: no row is drawn under it.
TEST_F(OverlayTest, ResultLineKeepsClearOfEveryMenuRow) {
  const std::string message = "Model 2 could not be loaded !";
  const struct {
    int width, height;
  } sizes[] = {{500, 375}, {640, 480}, {800, 600}, {1024, 768}, {1280, 800}, {1920, 1080}};
  for (const bool demo : {true, false}) {
    // The demo is tried on pages 1 to 3 and play on pages 1 to 4.
    for (int page = 1; page <= (demo ? 3 : 4); ++page) {
      for (const auto& size : sizes) {
        SCOPED_TRACE(std::string(demo ? "demo" : "play") + " page " + std::to_string(page) +
                     " at " + std::to_string(size.width) + "x" + std::to_string(size.height));
        GameTestSeam::setDemoMode(*game, demo);
        ui.menuVisible = true;
        ui.menuPage = page;
        game->showResult(message);
        // A new sink for each combination keeps the boxes of an earlier size or page out of the
        // comparison.
        FontMeasuringSink measured;
        scene::OverlayFrame f;
        f.width = size.width;
        f.height = size.height;
        f.pointerX = demo ? size.width / 2 : 10;
        // At 100 % with its usual spacing, row 2 of the title menu is at H/2 - 120 + 2 * 40 = H/2
        // - 40, and row 2 of the game menu at 40. Both get 5 pixels more to be inside the row.
        f.pointerY = demo ? size.height / 2 - 40 + 5 : 45;
        const GameView view = game->view();
        // The measuring sink has to be passed in, so the two steps of a frame are run by hand. The
        // layout comes first and gets the same pointer and size as the pass, or the rows would be
        // drawn from an older layout.
        layOutOverlays(host, ui, view, f.pointerX, f.pointerY, f.width, f.height);
        scene::overlayPass(host, ui, view, measured, f);

        std::vector<FontMeasuringSink::Box> rows, result;
        for (const MenuRow& row : menuRows(demo, page)) {
          // The same rowText that names a row finds it in the sink, and all() returns its shadow
          // too, since a shadow under the message would also spoil it.
          for (const Drawn& d : measured.all(rowText(host, view, row))) {
            rows.push_back(measured.box(d));
          }
        }
        for (const Drawn& d : measured.all(message)) result.push_back(measured.box(d));
        ASSERT_EQ(result.size(), 2u);  // the line and its shadow
        // Three rows with their shadows are the least a page gives. Without this check a page
        // whose rows were not found would pass with nothing compared.
        ASSERT_GE(rows.size(), 6u);
        for (const auto& r : result) {
          EXPECT_GE(r.top, 0);
          EXPECT_LE(r.bottom, float(size.height));
          for (const auto& m : rows) {
            // The comparisons are strict, so boxes that merely touch do not meet: a line ending at
            // y 160 is clear of a row starting at 160.
            const bool meets =
                r.left < m.right && m.left < r.right && r.top < m.bottom && m.top < r.bottom;
            EXPECT_FALSE(meets) << "the result line at y " << r.top << " meets a row at y "
                                << m.top;
          }
        }
      }
    }
  }
}

// ---- The text entry box ---------------------------------------------------------------------

TEST_F(OverlayTest, TextEntryBoxOfEachEntry) {
  startPlay();
  playMoves({"e2e4", "e7e5"});
  // Letters typed before an entry is opened are kept and appear in it, followed by the underscore.
  typeText("ab");
  const struct {
    const char* what;
    int row;  // of page 3, or 0 for the time entry
    const char* title;
  } entries[] = {{"load", 1, "LOAD A GAME"}, {"save", 2, "SAVE A GAME"}, {"time", 0, nullptr}};
  for (const auto& e : entries) {
    SCOPED_TRACE(e.what);
    // Load and save are rows 1 and 2 of page 3; the time entry, marked by row 0 in the table, is
    // row 2 of page 2.
    ui.menuPage = e.row ? 3 : 2;
    clickGameRow(e.row ? e.row : 2);
    ASSERT_TRUE(ui.textEntry());
    frame(400, 300);
    const std::string prompt = e.row ? "Please enter your name :" : "Time per move (seconds)";
    expectAt(sink.front(prompt), FontId::Centre, centredX(prompt), H / 2 - 100, HintColour);
    expectAt(sink.shadow(prompt), FontId::Centre, centredX(prompt) + TextShadowStep,
             H / 2 - 100 + TextShadowStep, ShadowColour);
    expectAt(sink.front("ab_"), FontId::Centre, centredX("ab_"), H / 2 - 70, TextColour);
    // The time entry has neither a title nor the Escape hint, so a null title selects the opposite
    // checks.
    if (e.title) {
      expectAt(sink.front(e.title), FontId::Heading, centredX(e.title), H / 2 - 140, HotColour);
      expectAt(sink.front("(Press ESC for cancel)"), FontId::Body,
               centredX("(Press ESC for cancel)"), H / 2 - 10, HintColour);
    } else {
      EXPECT_FALSE(sink.has("LOAD A GAME") || sink.has("SAVE A GAME"));
      EXPECT_FALSE(sink.has("(Press ESC for cancel)"));
    }
    // In play the corner and the clock stay; the menu, the move list and the status line go.
    EXPECT_TRUE(sink.has("Press CTRL for menu"));
    EXPECT_TRUE(sink.has(game->view().clockLine));
    EXPECT_FALSE(sink.has("New game"));
    EXPECT_FALSE(sink.has("e2e4") || sink.has("<"));
    EXPECT_EQ(sink.front(prompt).y, H / 2 - 100);
    escape(host, ui);
    // Escape dropped the letters, so they are typed again for the next entry. Had they been kept,
    // the next round would show "abab_".
    typeText("ab");
  }
}

TEST_F(OverlayTest, DemoLoadEntryHidesTheMenuAndTheCaption) {
  // Row 2 of the title menu is "Load a game", which opens the same entry as in play.
  clickDemoRow(2);
  ASSERT_TRUE(ui.entry == Entry::Load);
  frame(400, 300);
  EXPECT_TRUE(sink.has("LOAD A GAME"));
  EXPECT_FALSE(sink.has("New game"));
  EXPECT_FALSE(sink.has("Korvelan 2 - Revision 2.023 - 11/14/2002"));
  EXPECT_FALSE(sink.has("Press CTRL for menu"));
}

// ---- The move list --------------------------------------------------------------------------

TEST_F(OverlayTest, MoveListWindowAndTheShownMove) {
  startPlay();
  playMoves({"e2e4", "e7e5", "g1f3", "b8c6", "f1c4"});
  // Plies count from 0, so top 2 is White's second move and the first line is numbered 2 / 2 + 1 =
  // 2.
  GameTestSeam::setListTop(*game, 2);
  // With ply 3 viewed, the hot move is ply 2, the last one made on the board shown.
  GameTestSeam::setViewedPly(*game, 3);
  frame(400, 300);
  expectAt(sink.front("2  -"), FontId::List, W - 120, H - 150, TextColour);
  expectAt(sink.front("g1f3"), FontId::List, W - 90, H - 150, HotColour);  // ply 2
  expectAt(sink.front("b8c6"), FontId::List, W - 50, H - 150, TextColour);
  expectAt(sink.front("f1c4"), FontId::List, W - 90, H - 130, TextColour);
  // Five lines of two moves show plies 2 to 11. Plies 2, 3 and 4 are played, which leaves 7
  // blanks, or 14 texts with the shadows.
  EXPECT_EQ(sink.all("------").size(), 2 * 7u);  // plies 5 to 11, each with its shadow
  expectAt(sink.front("6  -"), FontId::List, W - 120, H - 70, TextColour);
  EXPECT_FALSE(sink.has("e2e4"));

  // After a step back the hot move is the viewed ply itself, 3, and no longer the one before it.
  GameTestSeam::setSteppedBack(*game, true);  // ply 3 was just stepped over
  frame(400, 300);
  EXPECT_EQ(sink.front("g1f3").argb, TextColour);
  EXPECT_EQ(sink.front("b8c6").argb, HotColour);

  expectAt(sink.front("<"), FontId::List, W - 80, H - 50, TextColour);
  expectAt(sink.front(">"), FontId::List, W - 60, H - 50, TextColour);
  frame(W - 80, H - 45);
  EXPECT_EQ(sink.front("<").argb, HotColour);
  frame(W - 50, H - 45);
  EXPECT_EQ(sink.front(">").argb, HotColour);
  EXPECT_EQ(sink.front("<").argb, TextColour);

  // Switching the list off takes its arrows away as well.
  host.settings().displayMoves = false;
  frame(400, 300);
  EXPECT_FALSE(sink.has("<") || sink.has("g1f3"));
}

TEST_F(OverlayTest, MoveListNamesCastlingAndLeavesOutThePromotionLetter) {
  startPlay();
  // The king's move e1g1 is ply 6, White's fourth move. The list still starts at move 1 on H -
  // 150, so move 4 is three lines of 20 lower, at H - 90.
  playMoves({"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "f8c5", "e1g1"});
  frame(400, 300);
  expectAt(sink.front("o-o"), FontId::List, W - 90, H - 90, HotColour);  // ply 6, the last
  expectAt(sink.front("4  -"), FontId::List, W - 120, H - 90, TextColour);
}

TEST_F(OverlayTest, HoverIsWrittenEveryFrame) {
  startPlay();
  // Starting on the second arrow leaves a value of 2 behind, so the first case below fails if a
  // frame over no arrow does not reset it.
  frame(W - 50, H - 45);
  EXPECT_EQ(ui.hoveredArrow, 2);
  // The edges do not count: H - 49 and H - 41 hit while H - 50 and H - 40 miss, and both W - 70
  // and W - 60 miss, so the gap between the arrows belongs to neither.
  const struct {
    int x, y;
    uint8_t arrow;
  } cases[] = {{W - 80, H - 50, 0}, {W - 80, H - 40, 0}, {W - 89, H - 49, 1},
               {W - 70, H - 45, 0}, {W - 41, H - 41, 2}, {W - 60, H - 45, 0}};
  for (const auto& c : cases) {
    frame(c.x, c.y);
    // The casts make a failure print numbers; a uint8_t would be printed as a character.
    EXPECT_EQ(int(ui.hoveredArrow), int(c.arrow)) << c.x << "," << c.y;
  }
}

// ---- One layout for the drawing and the pointer ---------------------------------------------

// A page of more rows than a screenful holds.
class LongPage : public InViewPage {
 public:
  std::string title(UiHost&) override { return "Long page"; }
  std::vector<PageRow> rows(UiHost&) override {
    std::vector<PageRow> rows;
    // The row's number is also its choice value. At 22 pixels a row, 60 rows need 1320 pixels,
    // more than the windows used below have.
    for (int i = 0; i < 60; ++i) rows.push_back({"Row " + std::to_string(i), i, false});
    return rows;
  }
  void choose(UiHost&, UiState&, int) override {}
};

// ---- The panels behind the text --------------------------------------------------------------

class PanelTest : public OverlayTest {
 protected:
  // Every text of the frame lies whole on a panel drawn before it, and no panel is drawn over a
  // text drawn before it (which would dim it).
  void expectEveryTextOnItsPanel(const std::string& screen) {
    SCOPED_TRACE(screen);
    // With nothing drawn the loop would check nothing and pass, so an empty frame stops the test
    // here.
    ASSERT_FALSE(sink.drawn.empty());
    for (std::size_t i = 0; i < sink.drawn.size(); ++i) {
      const Drawn& d = sink.drawn[i];
      // A text may hold line breaks, and its panel must cover all its lines: "Depth 3\nNodes 1200"
      // has one break and counts as two.
      const float lines = float(std::count(d.text.begin(), d.text.end(), '\n') + 1);
      const float right = d.x + sink.textWidth(d.font, d.text);
      const float bottom = d.y + sink.lineHeight(d.font) * lines;
      // One panel has to hold the whole text; two that cover it only together do not count.
      const bool onPanel = std::any_of(sink.panels.begin(), sink.panels.end(), [&](const Panel& p) {
        // textsBefore is the number of texts already drawn when the panel was. A panel with 3
        // there lies behind the texts from index 3 on, and would dim those of index 0 to 2
        // wherever it overlaps them.
        return p.textsBefore <= i && p.left <= d.x && p.top <= d.y && p.right >= right &&
               p.bottom >= bottom;
      });
      EXPECT_TRUE(onPanel) << "\"" << d.text << "\" at " << d.x << ", " << d.y;
      for (const Panel& p : sink.panels) {
        const bool over = p.left < right && d.x < p.right && p.top < bottom && d.y < p.bottom;
        EXPECT_FALSE(p.textsBefore > i && over) << "a later panel over \"" << d.text << "\"";
      }
    }
    for (const Panel& p : sink.panels) EXPECT_EQ(p.argb, scene::PanelColour);
  }
};

TEST_F(PanelTest, EveryTextLiesOnAPanelDrawnBeforeIt) {
  for (const auto& [width, height] : {std::pair{640, 480}, std::pair{1280, 800}}) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    GameTestSeam::setDemoMode(*game, true);
    // This is 5 pixels inside row 1 of the title menu, 165 on a window 480 high. A hot row is
    // drawn in the larger font, so the panel is tested at its widest need.
    frame(width / 2, height / 2 - 120 + 40 + 5, width, height);
    expectEveryTextOnItsPanel("title menu and caption");
    game->showResult("Impossible to load !");
    frame(width / 2, height / 2 - 120 + 40 + 5, width, height);
    expectEveryTextOnItsPanel("title menu and a result line");
  }
  writeSavedGame("game.ech", {"e2e4"});
  for (int i = 0; i < 40; ++i) {
    std::filesystem::copy_file(saves / "game.ech", saves / ("game" + std::to_string(i) + ".ech"));
  }
  startPlay();
  // With the statistics on, all the blocks of play are drawn in one frame and can be checked
  // against each other's panels.
  host.settings().showStats = true;
  playMoves({"e2e4", "e7e5", "g1f3", "b8c6", "f1c4"});
  frame(10, 25);
  expectEveryTextOnItsPanel("game menu, statistics, clock, status and move list");
  ui.menuPage = 3;
  clickGameRow(1);
  ASSERT_EQ(ui.entry, Entry::Load);
  frame(BrowserLeft + 5, H / 2 + 105);
  expectEveryTextOnItsPanel("load entry and browser");
  // The entry is closed first, so that the next frame shows the page alone.
  escape(host, ui);
  LongPage page;
  openPage(ui, page);
  frame(W / 2, 105);
  expectEveryTextOnItsPanel("a page");
}

class OneLayoutTest : public OverlayTest {
 protected:
  // The pointer a few pixels into where `text` is drawn makes it hot: the place the overlay
  // draws a control is the place the hover finds it, at any window size.
  void expectHotWhereDrawn(const std::string& text, int width, int height) {
    // The pointer is first put outside the window, so the text is found where it stands when not
    // hot.
    frame(-100, -100, width, height);
    const Drawn drawn = sink.front(text);
    // The position must be read before this frame, which fills the sink anew. The 3 and 5 pixels
    // take the pointer off the text's edge: "<" at (W - 80, H - 50) is tried at (W - 77, H - 45).
    frame(int(drawn.x) + 3, int(drawn.y) + 5, width, height);
    EXPECT_EQ(sink.front(text).argb, HotColour) << text << " on " << width << "x" << height;
  }
};

TEST_F(OneLayoutTest, EveryControlIsHotUnderThePointerWhereItIsDrawn) {
  // The two low windows test the squeezed title menu: at 200 high its usual top, H/2 - 120, would
  // be -20, above the window.
  const struct { int width, height; } sizes[] = {{640, 480}, {1024, 768}, {800, 300}, {320, 200}};
  for (const auto& s : sizes) {
    for (const MenuRow& row : menuRows(true, 1)) {
      expectHotWhereDrawn(rowText(host, game->view(), row), s.width, s.height);
    }
  }

  writeSavedGame("game.ech", {"e2e4"});
  // With the first file this makes 61, enough for a second browser page at all four sizes.
  for (int i = 0; i < 60; ++i) {
    std::filesystem::copy_file(saves / "game.ech", saves / ("game" + std::to_string(i) + ".ech"));
  }
  startPlay();
  playMoves({"e2e4", "e7e5"});
  for (const auto& s : sizes) {
    for (const MenuRow& row : menuRows(false, 1)) {
      expectHotWhereDrawn(rowText(host, game->view(), row), s.width, s.height);
    }
    expectHotWhereDrawn("<", s.width, s.height);
    expectHotWhereDrawn(">", s.width, s.height);
  }

  ui.menuPage = 3;
  clickGameRow(1);
  ASSERT_EQ(ui.entry, Entry::Load);
  for (const auto& s : sizes) {
    // The round before left the second page shown, and "Next page" is looked for on the first.
    ui.browserPages.shown = 0;
    // This frame lists the files for the new window size; until then shownFiles is that of the
    // previous frame.
    frame(-100, -100, s.width, s.height);
    ASSERT_FALSE(ui.shownFiles.empty());
    expectHotWhereDrawn(ui.shownFiles.back().name, s.width, s.height);
    expectHotWhereDrawn("Next page", s.width, s.height);
    // "Last page" leads back to the page before, so it is looked for with the second page shown.
    ui.browserPages.shown = 1;
    expectHotWhereDrawn("Last page", s.width, s.height);
  }
  escape(host, ui);

  LongPage page;
  openPage(ui, page);
  for (const auto& s : sizes) {
    // As with the browser, the screen is set back to the first for each size, since the round
    // before ended on the second.
    ui.pageScreens.shown = 0;
    expectHotWhereDrawn("Row 0", s.width, s.height);
    expectHotWhereDrawn("Next page", s.width, s.height);
    ui.pageScreens.shown = 1;
    expectHotWhereDrawn("Last page", s.width, s.height);
  }
}

}  // namespace
}  // namespace korvelan::ui::testing
