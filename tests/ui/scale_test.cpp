// The overlays at a text size: the scale each size and window height gives, and one table of
// hit tests run at 100 %, 150 % and 300 %, in which the pointer is put on a text where it was
// drawn and must find the row, cell, arrow or button that text belongs to.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "app/popup_menu.h"
#include "ui/display_page.h"
#include "ui/menu_table.h"
#include "ui/overlay_layout.h"
#include "ui_test_support.h"

namespace korvelan::ui::testing {
namespace {

TEST(OverlayScale, FixedSizesAndAutoFromTheHeight) {
  const struct {
    int32_t textSize;
    int height;
    float scale;
  } cases[] = {
      {0, 375, 1},     {0, 800, 1},      {0, 801, 1},       {0, 839, 1},
      {0, 840, 1.05f}, {0, 1080, 1.35f}, {0, 1200, 1.5f},   {0, 1600, 2},
      {0, 2160, 2.7f}, {0, 4320, 5.4f},  {100, 2160, 1},    {150, 480, 1.5f},
      {200, 800, 2},   {300, 375, 3},    {120, 2160, 2.7f}, {-5, 600, 1},
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(overlayScale(c.textSize, c.height), c.scale) << c.textSize << " " << c.height;
  }
}

// At 3840 × 2160 with Auto every block takes the share of the screen it takes at 1280 × 800,
// to the nearest whole pixel.
TEST(OverlayScale, AutoAt2160KeepsTheShareOf800) {
  const OverlayLayout small = overlayLayout(false, 1280, 800, overlayScale(0, 800));
  const OverlayLayout large = overlayLayout(false, 3840, 2160, overlayScale(0, 2160));
  const auto expectShare = [](int large, int small, const char* what) {
    EXPECT_NEAR(large, small * 2160 / 800.0, 0.5) << what;
  };
  expectShare(large.menu.rowStep, small.menu.rowStep, "menu rows");
  expectShare(large.menu.hoverRight, small.menu.hoverRight, "hover band");
  expectShare(2160 - large.moveList.firstRowY, 800 - small.moveList.firstRowY, "move list");
  expectShare(large.browser.rowStep, small.browser.rowStep, "browser rows");
  expectShare(large.browser.columnStep, small.browser.columnStep, "browser columns");
  expectShare(large.page.rowStep, small.page.rowStep, "page rows");
  EXPECT_EQ(large.browser.rows, small.browser.rows);
  // The wider screen has room for more columns.
  EXPECT_GE(large.browser.columns, small.browser.columns);
  EXPECT_EQ(large.page.rowsPerScreen, small.page.rowsPerScreen);
}

constexpr int Width = 1920;
constexpr int Height = 1200;

// A game at a text size, with the pop-up menu drawn over the overlays when it is open.
struct ScaledWorld : UiWorld {
  explicit ScaledWorld(int textSize) {
    host.settings().textSize = textSize;
    sink.scale = float(textSize) / 100;
    host.displayList = {{"Main screen", {}, -1}};
    for (int m = 0; m < 200; ++m) host.displayList[0].modes.push_back({640 + m, 480, 60});
  }
  void show(int x, int y, int width = Width, int height = Height) {
    frame(x, y, width, height);
    if (popup.isOpen()) popup.draw(sink, x, y);
  }
  // Written at one time, so that they are listed by name in every world alike.
  void savedGames(int count) {
    std::filesystem::create_directories(saves);
    const auto written = std::filesystem::file_time_type::clock::now();
    for (int i = 0; i < count; ++i) {
      const std::filesystem::path file = saves / ("game" + std::to_string(i) + ".ech");
      std::ofstream(file) << "";
      std::filesystem::last_write_time(file, written);
    }
  }

  DisplayPage displayPage;
  app::PopupMenu popup;
};

struct HitCase {
  const char* what;
  std::function<void(ScaledWorld&)> setUp;
  std::string text;  // drawn where the pointer is put
  // Whether the pointer at (x, y) is over what the text belongs to, as the last frame found it.
  std::function<bool(ScaledWorld&, int x, int y)> over;
  bool drawnHot;  // the text is drawn hot while the pointer is over it
  bool rowTop;    // the text stands at the top of its row: a pixel above it is another row's
  // What a click there does, checked after it; none for a text that is only hovered.
  std::function<void(ScaledWorld&)> clicked;
};

std::vector<HitCase> hitCases() {
  const auto playPage = [](int page) {
    return [page](ScaledWorld& t) {
      t.startPlay();
      t.ui.menuPage = uint8_t(page);
    };
  };
  const auto menuRow = [](int row) {
    return [row](ScaledWorld& t, int, int) { return t.ui.hoveredItem == row; };
  };
  const auto onPage = [](int page) {
    return [page](ScaledWorld& t) { EXPECT_EQ(t.ui.menuPage, page); };
  };
  const auto loadEntry = [](int files, int shown) {
    return [files, shown](ScaledWorld& t) {
      t.startPlay();
      t.savedGames(files);
      beginLoadEntry(t.host, t.ui);
      t.ui.browserPages.shown = shown;
    };
  };
  const auto displayPage = [](ScaledWorld& t) {
    t.startPlay();
    openPage(t.ui, t.displayPage);
  };
  return {
      {"play: a row of the main page", playPage(1), "Configuration", menuRow(8), true, true,
       onPage(2)},
      {"play: the first row", playPage(1), "New game", menuRow(1), true, true, nullptr},
      {"play: a row of the configuration page", playPage(2), "Display moves (YES)", menuRow(5),
       true, true, [](ScaledWorld& t) { EXPECT_FALSE(t.host.settings().displayMoves); }},
      {"demo: a row of the title menu", nullptr, "Load a game", menuRow(2), true, true,
       [](ScaledWorld& t) { EXPECT_EQ(t.ui.entry, Entry::Load); }},
      {"demo: the last row", nullptr, "Exit", menuRow(5), true, true, nullptr},
      {"move list: \"<\"", playPage(1), "<",
       [](ScaledWorld& t, int, int) { return t.ui.hoveredArrow == 1; }, true, false, nullptr},
      {"move list: \">\"", playPage(1), ">",
       [](ScaledWorld& t, int, int) { return t.ui.hoveredArrow == 2; }, true, false, nullptr},
      {"browser: a listed file", loadEntry(3, 0), "game1.ech",
       [](ScaledWorld& t, int, int) { return t.ui.hoveredFile == "saves/game1.ech"; }, true, true,
       [](ScaledWorld& t) { EXPECT_EQ(t.ui.entry, Entry::None); }},
      {"browser: \"Next page\"", loadEntry(200, 0), "Next page",
       [](ScaledWorld& t, int, int) { return t.ui.browserPages.nextHovered; }, true, false,
       [](ScaledWorld& t) { EXPECT_EQ(t.ui.browserPages.shown, 1); }},
      {"browser: \"Last page\"", loadEntry(200, 1), "Last page",
       [](ScaledWorld& t, int, int) { return t.ui.browserPages.lastHovered; }, true, false,
       [](ScaledWorld& t) { EXPECT_EQ(t.ui.browserPages.shown, 0); }},
      {"page: a row", displayPage, "643 x 480  60 Hz",
       [](ScaledWorld& t, int, int) { return t.ui.hoveredPageRow == 4; }, true, true,
       [](ScaledWorld& t) { EXPECT_EQ(t.host.calls.back(), "chooseDisplay 0 3"); }},
      {"page: \"Next page\"", displayPage, "Next page",
       [](ScaledWorld& t, int, int) { return t.ui.pageScreens.nextHovered; }, true, false,
       [](ScaledWorld& t) { EXPECT_EQ(t.ui.pageScreens.shown, 1); }},
      {"page: \"Last page\"",
       [displayPage](ScaledWorld& t) {
         displayPage(t);
         t.ui.pageScreens.shown = 1;
       },
       "Last page", [](ScaledWorld& t, int, int) { return t.ui.pageScreens.lastHovered; }, true,
       false, [](ScaledWorld& t) { EXPECT_EQ(t.ui.pageScreens.shown, 0); }},
      {"pop-up menu: a row",
       [](ScaledWorld& t) {
         t.startPlay();
         t.popup.openAt(400, 300, Width, Height, t.ui.overlayScale);
       },
       "Configuration des touches...",
       [](ScaledWorld& t, int x, int y) {
         return t.popup.commandAt(x, y) == app::CommandConfigureKeys;
       },
       true, true, nullptr},
  };
}

TEST(OverlayScale, ThePointerOnADrawnTextFindsWhatItBelongsTo) {
  for (const int textSize : {100, 150, 300}) {
    for (const HitCase& c : hitCases()) {
      SCOPED_TRACE(std::to_string(textSize) + " %: " + c.what);
      ScaledWorld t(textSize);
      // The layout's scale comes from the setting; the pop-up menu opens at the one laid out.
      t.show(-1000, -1000);
      ASSERT_FLOAT_EQ(t.ui.overlayScale, float(textSize) / 100);
      if (c.setUp) c.setUp(t);
      t.show(-1000, -1000);
      const Drawn d = t.sink.front(c.text);
      const float width = t.sink.textWidth(d.font, c.text);
      const float height = t.sink.lineHeight(d.font);
      const int left = int(d.x) + 1, right = int(d.x + width) - 1;
      const int top = int(d.y) + 1, bottom = int(d.y + height) - 1;
      const int midX = int(d.x + width / 2), midY = int(d.y + height / 2);
      const std::pair<int, int> inside[] = {{midX, midY}, {left, midY}, {right, midY}};
      for (const auto& [x, y] : inside) {
        t.show(x, y);
        EXPECT_TRUE(c.over(t, x, y)) << "at " << x << ", " << y;
        if (c.drawnHot) {
          EXPECT_EQ(t.sink.front(c.text).argb, scene::HotColour) << x << ", " << y;
        }
      }
      if (c.rowTop) {
        // The whole height of the text is its row's, and the pixel above is not.
        for (const int y : {top, bottom}) {
          t.show(left, y);
          EXPECT_TRUE(c.over(t, left, y)) << "at " << left << ", " << y;
        }
        t.show(left, int(d.y) - 1);
        EXPECT_FALSE(c.over(t, left, int(d.y) - 1)) << "above, at y " << int(d.y) - 1;
      }
      if (c.clicked) {
        t.show(midX, midY);
        t.click(t.host, t.ui);
        c.clicked(t);
      }
    }
  }
}

// A frame at k00 % on a window k times as wide and high as one at 100 % is that frame k times
// as large: every text in the same font and colour, k times as far from the corner, the shadows
// k times as far from their texts, and the same row, cell or button under a pointer k times as
// far. No block keeps a fixed number of pixels.
TEST(OverlayScale, KTimesTheSizeOnAWindowKTimesAsLargeIsTheSameFrameKTimesAsLarge) {
  constexpr int W = 640, H = 480;
  const struct {
    const char* what;
    std::function<void(ScaledWorld&, int k)> setUp;
    int x, y;  // the pointer at 100 %
  } states[] = {
      {"title menu, row 2 hot", nullptr, W / 2, H / 2 - 40 + 5},
      {"About screen", [](ScaledWorld& t, int) { t.ui.aboutShown = true; }, 0, 0},
      {"play: menu, stats, clock, status, result line and move list",
       [](ScaledWorld& t, int) {
         t.startPlay();
         t.playMoves({"e2e4", "e7e5", "g1f3", "b8c6"});
         t.host.settings().showStats = true;
         t.game->showResult("Impossible to load !");
       },
       10, 65},
      {"play: the menu hidden",
       [](ScaledWorld& t, int) {
         t.startPlay();
         t.ui.menuVisible = false;
       },
       W - 85, H - 45},
      {"load entry with the browser",
       [](ScaledWorld& t, int) {
         t.startPlay();
         t.savedGames(20);
         beginLoadEntry(t.host, t.ui);
       },
       255, H / 2 + 100 + 35},
      {"display page",
       [](ScaledWorld& t, int) {
         t.startPlay();
         openPage(t.ui, t.displayPage);
       },
       W / 2, 100 + 22 * 3 + 5},
      {"pop-up menu",
       [](ScaledWorld& t, int k) {
         t.startPlay();
         t.show(0, 0, W * k, H * k);
         t.popup.openAt(100 * k, 50 * k, W * k, H * k, t.ui.overlayScale);
       },
       130, 50 + 18 + 5},
  };
  for (const int k : {2, 3}) {
    for (const auto& state : states) {
      SCOPED_TRACE(std::to_string(k) + " times: " + state.what);
      ScaledWorld one(100), large(100 * k);
      if (state.setUp) {
        state.setUp(one, 1);
        state.setUp(large, k);
      }
      one.show(state.x, state.y, W, H);
      large.show(state.x * k, state.y * k, W * k, H * k);
      const std::vector<Drawn>& a = one.sink.drawn;
      const std::vector<Drawn>& b = large.sink.drawn;
      ASSERT_EQ(a.size(), b.size());
      ASSERT_GT(a.size(), 1u);
      for (std::size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(a[i].text);
        // The clocks may have turned a second between the two games; their texts keep a length.
        EXPECT_EQ(a[i].text.size(), b[i].text.size());
        EXPECT_EQ(a[i].font, b[i].font);
        EXPECT_EQ(a[i].argb, b[i].argb);
        EXPECT_FLOAT_EQ(a[i].x * float(k), b[i].x);
        EXPECT_FLOAT_EQ(a[i].y * float(k), b[i].y);
      }
    }
  }
}

// The menu's hover band ends 150 pixels from the left at 100 %, and as far times the scale.
// Every row of every title-demo page lies on the screen above the demo's bottom line and is found
// where it is drawn, down to the default window 375 pixels high; a page that fits keeps its rows
// 40 pixels apart from H/2 - 120.
TEST(OverlayScale, EveryRowOfTheTitleMenuIsOnTheScreen) {
  for (const int height : {240, 375, 480, 560, 800, 2160}) {
    const float scale = overlayScale(0, height);
    for (int page = 1; page <= 3; ++page) {
      const int rows = int(menuRows(true, page).size());
      ASSERT_GT(rows, 0);
      const MenuLayout layout = menuLayout(true, height, scale, rows);
      SCOPED_TRACE(std::to_string(height) + " high, page " + std::to_string(page));
      const int bottom = height - scaledPixels(scale, DemoFooterRise);
      EXPECT_GE(layout.top, 0);
      EXPECT_LE(layout.top + layout.rowStep * (rows + 1), bottom);
      for (int row = 1; row <= rows; ++row) {
        const int y = int(layout.rowY(row));
        EXPECT_EQ(menuRowAt(layout, 0, y), row);
        EXPECT_EQ(menuRowAt(layout, 0, y + layout.rowStep - 1), row);
      }
      const MenuLayout unfitted = menuLayout(true, height, scale);
      if (unfitted.top + unfitted.rowStep * (rows + 1) <= bottom) {
        EXPECT_EQ(layout.top, height / 2 - scaledPixels(scale, 120));
        EXPECT_EQ(layout.rowStep, scaledPixels(scale, 40));
      }
    }
  }
}

TEST(OverlayScale, TheHoverBandEndsAtItsScaledEdge) {
  for (const int textSize : {100, 150, 300}) {
    ScaledWorld t(textSize);
    t.startPlay();
    const int edge = scaledPixels(float(textSize) / 100, 150);
    const int rowY = int(t.sink.scale * 20) + 2;  // inside row 1
    t.show(edge - 1, rowY);
    EXPECT_EQ(t.ui.hoveredItem, 1) << textSize;
    t.show(edge, rowY);
    EXPECT_EQ(t.ui.hoveredItem, 0) << textSize;
  }
}

}  // namespace
}  // namespace korvelan::ui::testing
