#include "scene/overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "ui/file_browser.h"
#include "ui/in_view_page.h"
#include "ui/menu_table.h"
#include "ui/menus.h"
#include "ui/overlay_layout.h"

namespace korvelan::scene {

using ui::FontId;

namespace {

// The rectangle a text takes on the back buffer, its shadow included.
struct TextBox {
  float left, top, right, bottom;
  bool meets(const TextBox& o) const {
    return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
  }
};

// A text held back until the panels of every block are drawn.
struct HeldText {
  FontId font;
  float x, y;
  uint32_t colour;
  std::string s;
};

// Everything one pass reads and draws with.
struct Pass {
  ui::UiHost& host;
  const ui::UiState& ui;
  ui::TextSink& text;
  const OverlayFrame& frame;
  const GameView& game;
  int w;
  int h;
  ui::OverlayLayout layout;        // where the blocks lie, as the hover found them
  std::vector<TextBox> menuBoxes;  // the menu rows drawn so far, kept clear by the result line
  // The block being drawn: its texts, and the extent they take.
  int blockDepth = 0;
  std::vector<HeldText> held;
  TextBox extent{};
  float margin = 0;
  // The blocks ended: their panels and their texts, drawn once the pass has laid them all out.
  std::vector<TextBox> panels;
  std::vector<HeldText> texts;

  // Every text lies on a translucent panel, one for each block of text (a menu, a page, the
  // move list, ...) that takes all its texts, their shadows and a third of their tallest line
  // around them. A text drawn outside a block is a block of its own. Every panel is drawn before
  // every text, so that no panel dims the text of another block it overlaps.
  void beginBlock() {
    if (blockDepth++ == 0) held.clear();
  }
  void endBlock() {
    if (--blockDepth > 0 || held.empty()) return;
    panels.push_back({std::floor(extent.left - margin), std::floor(extent.top - margin),
                      std::ceil(extent.right + margin), std::ceil(extent.bottom + margin)});
    texts.insert(texts.end(), held.begin(), held.end());
    held.clear();
  }
  void drawBlocks() {
    for (const TextBox& b : panels) {
      text.fillRectangle(b.left, b.top, b.right, b.bottom, PanelColour);
    }
    for (const HeldText& t : texts) text.drawText(t.font, t.x, t.y, t.colour, t.s);
  }
  void put(FontId font, float x, float y, uint32_t colour, const std::string& s) {
    if (s.empty()) return;
    const float height = text.lineHeight(font);
    float width = 0, lines = 1;
    for (std::size_t start = 0, end;; start = end + 1, ++lines) {
      end = s.find('\n', start);
      width = std::max(width, text.textWidth(font, s.substr(start, end - start)));
      if (end == std::string::npos) break;
    }
    const TextBox box{x, y, x + width, y + height * lines};
    if (held.empty()) {
      extent = box;
      margin = 0;
    }
    extent = {std::min(extent.left, box.left), std::min(extent.top, box.top),
              std::max(extent.right, box.right), std::max(extent.bottom, box.bottom)};
    margin = std::max(margin, std::ceil(height / 3));
    held.push_back({font, x, y, colour, s});
  }

  // A text with the shadow every text has, one step down and right.
  void draw(FontId font, float x, float y, uint32_t colour, const std::string& s) {
    shadowed(font, x, y, colour, s, px(TextShadowStep), px(TextShadowStep));
  }
  // The shadow at (x + dx, y + dy), then the text at (x, y).
  void shadowed(FontId font, float x, float y, uint32_t colour, const std::string& s, float dx,
                float dy) {
    beginBlock();
    put(font, x + dx, y + dy, ShadowColour, s);
    put(font, x, y, colour, s);
    endBlock();
  }
  // `pixels` of the layout at scale 1, at the frame's scale.
  float px(float pixels) const { return layout.px(pixels); }
  float centredX(FontId font, const std::string& s) const {
    return float(w / 2) - text.textWidth(font, s) / 2;
  }
  void centred(FontId font, float y, uint32_t colour, const std::string& s) {
    draw(font, centredX(font, s), y, colour, s);
  }
  void centredShadowed(FontId font, float y, uint32_t colour, const std::string& s) {
    shadowed(font, centredX(font, s), y, colour, s, px(3), px(3));
  }
  TextBox boxOf(FontId font, float x, float y, const std::string& s, float dx, float dy) const {
    const float width = text.textWidth(font, s), height = text.lineHeight(font);
    return {std::min(x, x + dx), std::min(y, y + dy), std::max(x, x + dx) + width,
            std::max(y, y + dy) + height};
  }
  // A row of a menu (or a line of the About screen, which takes the menu's place).
  void menuText(FontId font, float x, float y, uint32_t colour, const std::string& s, float dx,
                float dy) {
    shadowed(font, x, y, colour, s, dx, dy);
    menuBoxes.push_back(boxOf(font, x, y, s, dx, dy));
  }
  void centredMenuText(FontId font, float y, uint32_t colour, const std::string& s) {
    menuText(font, centredX(font, s), y, colour, s, px(3), px(3));
  }
  // "Next page" while more lies beyond the page shown, "Last page" past the first.
  void pagerButtons(const ui::Pager& pager, float nextX, float nextY, float lastX, float lastY) {
    if (pager.more) {
      draw(FontId::Body, nextX, nextY, pager.nextHovered ? HotColour : TextColour, "Next page");
    }
    if (pager.hasLast()) {
      draw(FontId::Body, lastX, lastY, pager.lastHovered ? HotColour : TextColour, "Last page");
    }
  }
};

// The texts drawn while it lives form one block on one panel.
class Block {
 public:
  explicit Block(Pass& p) : p_(p) { p_.beginBlock(); }
  ~Block() { p_.endBlock(); }
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;

 private:
  Pass& p_;
};

// ---- Demo mode

void drawAbout(Pass& p) {
  const Block block(p);
  const float y0 = float(p.layout.menu.top);
  p.centredMenuText(FontId::Centre, y0 + p.px(40), TextColour, "Korvelan 2");
  p.centredMenuText(FontId::Centre, y0 + p.px(80), TextColour,
                    std::string("Revision ") + RevisionText);
  p.centredMenuText(FontId::Centre, y0 + p.px(140), TextColour, "Programming :");
  p.centredMenuText(FontId::Centre, y0 + p.px(180), TextColour, AboutCredit);
  p.centredMenuText(FontId::Centre, y0 + p.px(240), TextColour, RevisionDate);
}

void drawDemoMenu(Pass& p) {
  const Block block(p);
  for (const ui::MenuRow& row : ui::menuRows(true, p.ui.menuPage)) {
    const bool hot = row.row == ui::litMenuRow(p.ui);
    p.centredMenuText(hot ? FontId::Heading : FontId::Centre, p.layout.menu.rowY(row.row),
                      hot ? HotColour : TextColour, ui::rowText(p.host, p.game, row));
  }
}

void drawDemo(Pass& p) {
  if (p.ui.aboutShown && !p.ui.textEntry()) drawAbout(p);
  if (p.ui.aboutShown || p.ui.textEntry()) return;
  if (p.ui.menuVisible) drawDemoMenu(p);
  p.centredShadowed(FontId::List, float(p.h) - p.px(ui::DemoFooterRise), TextColour,
                    std::string("Korvelan 2 - Revision ") + RevisionText + " - 11/14/2002");
}

// ---- Play

void drawStatsAndClock(Pass& p) {
  if (p.host.settings().showStats) {
    const Block block(p);
    p.draw(FontId::Corner, float(p.w) - p.px(210), p.px(30), TextColour, p.frame.deviceStats);
    p.draw(FontId::Corner, float(p.w) - p.px(210), p.px(10), TextColour, p.frame.frameStats);
  }
  const std::string& clock = p.game.clockLine;
  p.shadowed(FontId::Body, p.centredX(FontId::Body, clock), p.px(10), TextColour, clock, 0,
             p.px(2));
}

void drawGameMenu(Pass& p) {
  if (!ui::menuDrawn(p.ui, false)) {
    p.shadowed(FontId::Corner, p.px(2), p.px(10), TextColour, "Press CTRL for menu", p.px(2),
               p.px(2));
    return;
  }
  const Block block(p);
  for (const ui::MenuRow& row : ui::menuRows(false, p.ui.menuPage)) {
    const bool hot = row.row == ui::litMenuRow(p.ui);
    p.menuText(hot ? FontId::Body : FontId::List, p.layout.menu.left, p.layout.menu.rowY(row.row),
               hot ? HotColour : TextColour, ui::rowText(p.host, p.game, row), p.px(2),
               p.px(row.shadowDy));
  }
}

// ---- The text entry and the browser

void drawBrowser(Pass& p) {
  const ui::UiState& ui = p.ui;
  const ui::BrowserLayout& layout = p.layout.browser;
  const Block block(p);
  for (const ui::ListedFile& file : ui.shownFiles) {
    const std::string shown =
        ui::fitText(p.text, FontId::Body, ui::printableName(file.name), layout.nameWidth);
    p.draw(FontId::Body, float(file.x), float(file.y), file.hot ? HotColour : TextColour, shown);
  }

  p.pagerButtons(ui.browserPages, layout.buttonsX, layout.nextPageY, layout.buttonsX,
                 layout.lastPageY);
}

void drawTextEntry(Pass& p) {
  const float half = float(p.h / 2);
  p.beginBlock();
  p.centred(FontId::Centre, half - p.px(100), HintColour, p.game.statusLine);
  p.centred(FontId::Centre, half - p.px(70), TextColour, p.host.typed().str() + "_");
  if (p.ui.nameEntry()) {
    p.centred(FontId::Heading, half - p.px(140), HotColour,
              p.ui.entry == ui::Entry::Load ? "LOAD A GAME" : "SAVE A GAME");
    p.centred(FontId::Body, half - p.px(10), HintColour, "(Press ESC for cancel)");
    if (!p.ui.browserFiles.empty())
      p.centred(FontId::Body, half + p.px(20), HintColour, ui::BrowserOrderNote);
  }
  // A refused Enter says why between the typed line and the hint.
  const std::string& result = p.game.resultLine;
  if (!result.empty()) {
    const float x = p.centredX(FontId::Centre, result);
    p.shadowed(FontId::Centre, x, half - p.px(50) + p.px(3), TextColour, result, -p.px(3),
               -p.px(3));
  }
  p.endBlock();
  if (p.ui.nameEntry()) drawBrowser(p);
}

// ---- The message lines and the move list

// The result line stands a little above the middle, unless a menu's rows are drawn there (the
// title demo's centred menu always is): then it moves just clear of them, above or below,
// whichever is nearer and on the screen.
float resultLineY(const Pass& p, float x, const std::string& result) {
  const float Gap = p.px(6), shadow = p.px(3);
  const float usual = float(p.h / 2) - p.px(50) + shadow;
  const float height = p.text.lineHeight(FontId::Centre);
  const auto rowHit = [&](float y) -> const TextBox* {
    const TextBox box = p.boxOf(FontId::Centre, x, y, result, -shadow, -shadow);
    for (const TextBox& row : p.menuBoxes) {
      if (box.meets(row)) return &row;
    }
    return nullptr;
  };
  if (!rowHit(usual)) return usual;
  float up = usual, down = usual;
  for (const TextBox* row; up - shadow >= 0 && (row = rowHit(up));) {
    up = row->top - Gap - height;
  }
  for (const TextBox* row; down + height <= float(p.h) && (row = rowHit(down));) {
    down = row->bottom + Gap + shadow;
  }
  const bool upClear = up - shadow >= 0 && !rowHit(up);
  const bool downClear = down + height <= float(p.h) && !rowHit(down);
  if (upClear && (!downClear || usual - up <= down - usual)) return up;
  return downClear ? down : usual;
}

void drawMessageLines(Pass& p) {
  const std::string& status = p.frame.moveLine.empty() ? p.game.statusLine : p.frame.moveLine;
  if (!status.empty()) {
    const float y = float(p.h) - p.px(status.find('\n') != std::string::npos ? 45 : 30);
    p.shadowed(FontId::Status, p.px(4), y - p.px(2), TextColour, status, 0, p.px(2));
  }
  const std::string& result = p.game.resultLine;
  if (!result.empty()) {
    const float x = p.centredX(FontId::Centre, result);
    p.shadowed(FontId::Centre, x, resultLineY(p, x, result), TextColour, result, -p.px(3),
               -p.px(3));
  }
}

void drawMoveList(Pass& p) {
  const GameView& game = p.game;
  const int top = game.listTop;
  const int shown = game.viewedPly - 1 + (game.steppedBack ? 1 : 0);
  const ui::MoveListLayout& layout = p.layout.moveList;
  const Block block(p);
  for (int r = 0; r < layout.rows; ++r) {
    const float y = layout.rowY(r);
    const int cell = top + 2 * r;
    const int ply = cell - game.listOffset;
    char number[16];
    std::snprintf(number, sizeof number, "%-3i-", game.firstMoveNumber + cell / 2);
    p.draw(FontId::List, layout.numberX, y, TextColour, number);
    p.draw(FontId::List, layout.whiteX, y, ply == shown ? HotColour : TextColour,
           game.listCellText(cell));
    p.draw(FontId::List, layout.blackX, y, ply + 1 == shown ? HotColour : TextColour,
           game.listCellText(cell + 1));
  }
  p.draw(FontId::List, layout.backX, layout.arrowsY,
         p.ui.hoveredArrow == 1 ? HotColour : TextColour, "<");
  p.draw(FontId::List, layout.forwardX, layout.arrowsY,
         p.ui.hoveredArrow == 2 ? HotColour : TextColour, ">");
}

// ---- An in-view page

void drawPage(Pass& p) {
  const ui::UiState& ui = p.ui;
  const ui::PageLayout& layout = p.layout.page;
  const int count = int(ui.pageRows.size());
  const int perScreen = layout.rowsPerScreen;
  const int first = ui.pageScreens.shown * perScreen;
  const Block block(p);

  p.centredShadowed(FontId::Heading, layout.titleY, HotColour, ui.page->title(p.host));
  p.centred(FontId::Body, layout.hintY, HintColour, ui.page->hint(p.host));

  for (int s = 0; s < perScreen && first + s < count; ++s) {
    const ui::PageRow& row = ui.pageRows[first + s];
    const uint32_t colour = row.choice < 0                    ? HintColour
                            : first + s == ui::litPageRow(ui) ? HotColour
                                                              : TextColour;
    p.centred(FontId::Body, float(layout.firstRowY + s * layout.rowStep), colour,
              row.marked ? row.text + "  (current)" : row.text);
  }

  p.pagerButtons(ui.pageScreens, layout.nextPageX, float(layout.buttonsY), layout.lastPageX,
                 float(layout.buttonsY));
}

}  // namespace

void overlayPass(ui::UiHost& host, const ui::UiState& ui, const GameView& game, ui::TextSink& text,
                 const OverlayFrame& frame) {
  const ui::OverlayLayout layout =
      ui::overlayLayout(game.demoMode, frame.width, frame.height, ui.overlayScale,
                        int(ui::menuRows(game.demoMode, ui.menuPage).size()));
  Pass p{host, ui, text, frame, game, frame.width, frame.height, layout, {}, 0, {}, {}, 0, {}, {}};
  const bool demo = game.demoMode;

  if (ui::pageOpen(ui)) {
    // The page covers the menus, the entry, the browser, the message lines and the move list.
    if (!demo) drawStatsAndClock(p);
    drawPage(p);
    p.drawBlocks();
    return;
  }
  // The mode's own blocks.
  if (demo) {
    drawDemo(p);
  } else {
    drawStatsAndClock(p);
    drawGameMenu(p);
  }
  // The text entry box and the browser.
  if (ui.textEntry()) drawTextEntry(p);
  // The message lines and the move list, unless a text entry covers them.
  if (!ui.textEntry()) drawMessageLines(p);
  if (!demo && host.settings().displayMoves && !ui.textEntry()) drawMoveList(p);
  p.drawBlocks();
}

}  // namespace korvelan::scene
