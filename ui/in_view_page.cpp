/*
 * Runs the one in-view page that can be open, from opening it to the click that chooses a row.
 * layOutPage has to run before pageClick: it stores the page's rows and what the pointer is over
 * in UiState, and the click acts on that stored result. closePage drops both again.
 */
#include "ui/in_view_page.h"

#include <algorithm>

#include "ui/overlay_layout.h"

namespace korvelan::ui {

void InViewPage::escape(UiHost&, UiState& ui) {
  closePage(ui);
}

// Keeps only a pointer, so the page object must outlive its time on screen.
void openPage(UiState& ui, InViewPage& page) {
  ui.page = &page;
  ui.pageScreens = {};
  ui.pageRows.clear();
  ui.hoveredPageRow = -1;
  // Nothing hovered beneath the page stays clickable.
  ui.hoveredItem = 0;
  ui.hoveredFile.clear();
  ui.hoveredArrow = 0;
}

void closePage(UiState& ui) {
  ui.page = nullptr;
  ui.pageRows.clear();
  ui.hoveredPageRow = -1;
  ui.pageScreens.forgetHover();
}

PageLayout pageLayout(int width, int height, float scale) {
  const auto px = [scale](float pixels) { return scaledPixels(scale, pixels); };
  PageLayout layout;
  // Each default in PageLayout is its value at scale 1, read here and overwritten once.
  layout.titleY = float(px(layout.titleY));
  layout.hintY = float(px(layout.hintY));
  layout.firstRowY = px(float(layout.firstRowY));
  layout.rowStep = px(float(layout.rowStep));
  layout.buttonWidth = float(px(layout.buttonWidth));
  layout.buttonHeight = float(px(layout.buttonHeight));
  layout.buttonsY = std::max(layout.firstRowY, height - px(40));
  // At scale 1 and height 600 the buttons lie at 560, leaving (560 - 10 - 100) / 22 = 20 rows.
  layout.rowsPerScreen =
      std::max(1, (layout.buttonsY - px(10) - layout.firstRowY) / layout.rowStep);
  layout.lastPageX = float(width / 2 - px(150));
  layout.nextPageX = float(width / 2 + px(70));
  return layout;
}

int pageSlotAt(const PageLayout& layout, int y) {
  // Without this test the division would truncate towards zero and put y = 90 in slot 0.
  if (y < layout.firstRowY) return -1;
  const int slot = (y - layout.firstRowY) / layout.rowStep;
  return slot < layout.rowsPerScreen ? slot : -1;
}

bool overPageButton(const PageLayout& layout, float buttonX, int x, int y) {
  return x >= buttonX && x < buttonX + layout.buttonWidth && y >= layout.buttonsY &&
         y < layout.buttonsY + layout.buttonHeight;
}

void layOutPage(UiHost& host, UiState& ui, int x, int y, int width, int height, float scale) {
  const PageLayout layout = pageLayout(width, height, scale);
  ui.pageRows = ui.page->rows(host);
  const int count = int(ui.pageRows.size());
  const int perScreen = layout.rowsPerScreen;
  Pager& screens = ui.pageScreens;
  // A page whose rows shrank shows its last screenful.
  if (screens.shown > 0 && screens.shown * perScreen >= count) {
    // With 45 rows, 20 per screen and screen 3 shown, 60 >= 45 moves back to screen 44 / 20 = 2.
    screens.shown = count > 0 ? (count - 1) / perScreen : 0;
  }
  const int first = screens.shown * perScreen;
  ui.pageRowsPerScreen = perScreen;
  // A row the keys lit that the page no longer has, or no longer lets choose, goes out.
  if (ui.keyPageRow >= count || (ui.keyPageRow >= 0 && ui.pageRows[ui.keyPageRow].choice < 0)) {
    ui.keyPageRow = -1;
  }

  const int slot = pageSlotAt(layout, y);
  ui.hoveredPageRow = -1;
  if (slot >= 0 && first + slot < count && ui.pageRows[first + slot].choice >= 0) {
    ui.hoveredPageRow = first + slot;
  }
  screens.more = first + perScreen < count;
  screens.nextHovered = overPageButton(layout, layout.nextPageX, x, y);
  screens.lastHovered = overPageButton(layout, layout.lastPageX, x, y);
}

void pageClick(UiHost& host, UiState& ui) {
  if (!ui.page || ui.pageScreens.turn()) return;
  if (ui.hoveredPageRow < 0 || ui.hoveredPageRow >= int(ui.pageRows.size())) return;
  // Copied first, because choose may close the page and so clear pageRows.
  const int choice = ui.pageRows[ui.hoveredPageRow].choice;
  if (choice >= 0) ui.page->choose(host, ui, choice);
}

}  // namespace korvelan::ui
