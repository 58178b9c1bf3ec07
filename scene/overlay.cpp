#include "scene/overlay.h"

#include <algorithm>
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

  void draw(FontId font, float x, float y, uint32_t colour, const std::string& s) {
    text.drawText(font, x, y, colour, s);
  }
  // The shadow at (x + dx, y + dy), then the text at (x, y).
  void shadowed(FontId font, float x, float y, uint32_t colour, const std::string& s, float dx,
                float dy) {
    text.drawText(font, x + dx, y + dy, ShadowColour, s);
    text.drawText(font, x, y, colour, s);
  }
  float centredX(FontId font, const std::string& s) const {
    return float(w / 2) - text.textWidth(font, s) / 2;
  }
  void centred(FontId font, float y, uint32_t colour, const std::string& s) {
    draw(font, centredX(font, s), y, colour, s);
  }
  void centredShadowed(FontId font, float y, uint32_t colour, const std::string& s) {
    shadowed(font, centredX(font, s), y, colour, s, 3, 3);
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
    menuText(font, centredX(font, s), y, colour, s, 3, 3);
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

// ---- Demo mode

void drawAbout(Pass& p) {
  const float y0 = float(p.layout.menu.top);
  p.centredMenuText(FontId::Centre, y0 + 40, TextColour, "Korvelan 2");
  p.centredMenuText(FontId::Centre, y0 + 80, TextColour, std::string("Revision ") + RevisionText);
  p.centredMenuText(FontId::Centre, y0 + 140, TextColour, "Programming :");
  p.centredMenuText(FontId::Centre, y0 + 180, TextColour, AboutCredit);
  p.centredMenuText(FontId::Centre, y0 + 240, TextColour, RevisionDate);
}

void drawDemoMenu(Pass& p) {
  for (const ui::MenuRow& row : ui::menuRows(true, p.ui.menuPage)) {
    const bool hot = row.row == p.ui.hoveredItem;
    p.centredMenuText(hot ? FontId::Heading : FontId::Centre, p.layout.menu.rowY(row.row),
                      hot ? HotColour : TextColour, ui::rowText(p.host, p.game, row));
  }
}

void drawDemo(Pass& p) {
  if (p.ui.aboutShown && !p.ui.textEntry()) drawAbout(p);
  if (p.ui.aboutShown || p.ui.textEntry()) return;
  if (p.ui.menuVisible) drawDemoMenu(p);
  p.centredShadowed(FontId::List, float(p.h - 50), TextColour,
                    std::string("Korvelan 2 - Revision ") + RevisionText + " - 11/14/2002");
}

// ---- Play

void drawStatsAndClock(Pass& p) {
  if (p.host.settings().showStats) {
    p.draw(FontId::Corner, float(p.w - 210), 30, TextColour, p.frame.deviceStats);
    p.draw(FontId::Corner, float(p.w - 210), 10, TextColour, p.frame.frameStats);
  }
  const std::string& clock = p.game.clockLine;
  p.shadowed(FontId::Body, p.centredX(FontId::Body, clock), 10, TextColour, clock, 0, 2);
}

void drawGameMenu(Pass& p) {
  if (!ui::menuDrawn(p.ui, false)) {
    p.shadowed(FontId::Corner, 2, 10, TextColour, "Press CTRL for menu", 2, 2);
    return;
  }
  for (const ui::MenuRow& row : ui::menuRows(false, p.ui.menuPage)) {
    const bool hot = row.row == p.ui.hoveredItem;
    p.menuText(hot ? FontId::Body : FontId::List, p.layout.menu.left, p.layout.menu.rowY(row.row),
               hot ? HotColour : TextColour, ui::rowText(p.host, p.game, row), 2, row.shadowDy);
  }
}

// ---- The text entry and the browser

void drawBrowser(Pass& p) {
  const ui::UiState& ui = p.ui;
  const ui::BrowserLayout& layout = p.layout.browser;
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
  p.centred(FontId::Centre, half - 100, HintColour, p.game.statusLine);
  p.centred(FontId::Centre, half - 70, TextColour, p.host.typed().str() + "_");
  if (p.ui.nameEntry()) {
    p.centred(FontId::Heading, half - 140, HotColour,
              p.ui.entry == ui::Entry::Load ? "LOAD A GAME" : "SAVE A GAME");
    p.centred(FontId::Body, half - 10, HintColour, "(Press ESC for cancel)");
  }
  // A refused Enter says why between the typed line and the hint.
  const std::string& result = p.game.resultLine;
  if (!result.empty()) {
    const float x = p.centredX(FontId::Centre, result);
    p.shadowed(FontId::Centre, x, half - 50 + 3, TextColour, result, -3, -3);
  }
  if (p.ui.nameEntry()) drawBrowser(p);
}

// ---- The message lines and the move list

// The result line stands a little above the middle, unless a menu's rows are drawn there (the
// title demo's centred menu always is): then it moves just clear of them, above or below,
// whichever is nearer and on the screen.
float resultLineY(const Pass& p, float x, const std::string& result) {
  constexpr float Gap = 6;
  const float usual = float(p.h / 2 - 50 + 3);
  const float height = p.text.lineHeight(FontId::Centre);
  const auto rowHit = [&](float y) -> const TextBox* {
    const TextBox box = p.boxOf(FontId::Centre, x, y, result, -3, -3);
    for (const TextBox& row : p.menuBoxes) {
      if (box.meets(row)) return &row;
    }
    return nullptr;
  };
  if (!rowHit(usual)) return usual;
  float up = usual, down = usual;
  for (const TextBox* row; up - 3 >= 0 && (row = rowHit(up));) up = row->top - Gap - height;
  for (const TextBox* row; down + height <= float(p.h) && (row = rowHit(down));) {
    down = row->bottom + Gap + 3;
  }
  const bool upClear = up - 3 >= 0 && !rowHit(up);
  const bool downClear = down + height <= float(p.h) && !rowHit(down);
  if (upClear && (!downClear || usual - up <= down - usual)) return up;
  return downClear ? down : usual;
}

void drawMessageLines(Pass& p) {
  const std::string& status = p.game.statusLine;
  if (!status.empty()) {
    const float y = float(status.find('\n') != std::string::npos ? p.h - 45 : p.h - 30);
    p.shadowed(FontId::Status, 4, y - 2, TextColour, status, 0, 2);
  }
  const std::string& result = p.game.resultLine;
  if (!result.empty()) {
    const float x = p.centredX(FontId::Centre, result);
    p.shadowed(FontId::Centre, x, resultLineY(p, x, result), TextColour, result, -3, -3);
  }
}

void drawMoveList(Pass& p) {
  const GameView& game = p.game;
  const int top = game.listTop;
  const int shown = game.viewedPly - 1 + (game.steppedBack ? 1 : 0);
  const ui::MoveListLayout& layout = p.layout.moveList;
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

  p.centredShadowed(FontId::Heading, layout.titleY, HotColour, ui.page->title(p.host));
  p.centred(FontId::Body, layout.hintY, HintColour, ui.page->hint(p.host));

  for (int s = 0; s < perScreen && first + s < count; ++s) {
    const ui::PageRow& row = ui.pageRows[first + s];
    const uint32_t colour = row.choice < 0                   ? HintColour
                            : first + s == ui.hoveredPageRow ? HotColour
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
  const ui::OverlayLayout layout = ui::overlayLayout(game.demoMode, frame.width, frame.height);
  Pass p{host, ui, text, frame, game, frame.width, frame.height, layout, {}};
  const bool demo = game.demoMode;

  if (ui::pageOpen(ui)) {
    // The page covers the menus, the entry, the browser, the message lines and the move list.
    if (!demo) drawStatsAndClock(p);
    drawPage(p);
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
}

}  // namespace korvelan::scene
