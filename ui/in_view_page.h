// In-view pages: a titled list of rows drawn over the scene in place of the menus (the display
// page, the key page). A page makes its rows; the frame's layout keeps them in UiState::pageRows,
// the overlay draws them a screenful at a time, and a click chooses among exactly those rows.
// While a page is open it takes every click and Escape; nothing beneath it can be clicked.
//
// A new page derives from InViewPage and is shown with openPage.
#pragma once

#include <string>
#include <vector>

#include "ui/ui_host.h"
#include "ui/ui_state.h"

namespace korvelan::ui {

class InViewPage {
 public:
  virtual ~InViewPage() = default;
  virtual std::string title(UiHost& host) = 0;
  virtual std::string hint(UiHost& /*host*/) { return "(Press ESC for cancel)"; }
  // The rows as they stand now.
  virtual std::vector<PageRow> rows(UiHost& host) = 0;
  // A click on the row carrying `choice`. The page stays open unless choose closes it.
  virtual void choose(UiHost& host, UiState& ui, int choice) = 0;
  // Escape: closes the page unless overridden.
  virtual void escape(UiHost& host, UiState& ui);
};

void openPage(UiState& ui, InViewPage& page);
void closePage(UiState& ui);
inline bool pageOpen(const UiState& ui) {
  return ui.page != nullptr;
}

// Where a page's texts lie on a back buffer of width × height pixels (at scale 1 the numbers
// below; a scaled layout has each times the scale).
struct PageLayout {
  float titleY = 30;
  float hintY = 60;
  int firstRowY = 100;
  int rowStep = 22;
  int rowsPerScreen = 1;  // at least one
  int buttonsY = 0;       // "Last page" and "Next page"
  float lastPageX = 0;
  float nextPageX = 0;
  float buttonWidth = 80;
  float buttonHeight = 20;
};

PageLayout pageLayout(int width, int height, float scale = 1);
// The slot (0 .. rowsPerScreen - 1) of the screen row under pointer height y, or -1.
int pageSlotAt(const PageLayout& layout, int y);
bool overPageButton(const PageLayout& layout, float buttonX, int x, int y);

// The open page as the frame shows it with the pointer at (x, y) of a width × height back buffer:
// its rows (ui.pageRows), the screenful shown (a page whose rows shrank shows its last one), the
// row and the buttons under the pointer, and whether rows lie beyond the screenful.
void layOutPage(UiHost& host, UiState& ui, int x, int y, int width, int height, float scale = 1);

// The click on an open page: the page buttons, else the hovered row.
void pageClick(UiHost& host, UiState& ui);

}  // namespace korvelan::ui
