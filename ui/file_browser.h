// The saved-game browser of the load and save entries: where its cells and page buttons lie on
// a back buffer of a given size, which cell is under the pointer, the files it lists and how a
// file name is shown in a cell. The frame's layout step places the files, the overlay draws
// them, and the click handling acts on what the layout found under the pointer.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "ui/text_sink.h"
#include "ui/ui_state.h"

namespace korvelan::ui {

// At scale 1 (ui/overlay_layout.h); each is that times the scale in a scaled layout.
constexpr int BrowserLeft = 100;         // x of the first column and of the page buttons
constexpr int BrowserColumnStep = 150;   // cell width
constexpr int BrowserRowStep = 30;       // cell height
constexpr float BrowserNameWidth = 140;  // widest name shown in a cell, pixels

struct BrowserLayout {
  int left = BrowserLeft;              // x of the first column
  int columnStep = BrowserColumnStep;  // cell width
  int rowStep = BrowserRowStep;        // cell height
  int columns = 1;                     // cells per row, at x = left, left + columnStep, ...
  int rows = 1;                        // rows per page, at y = firstY, firstY + rowStep, ... lastY
  int firstY = 0;
  int lastY = 0;
  float nameWidth = BrowserNameWidth;  // a name is cut to this width
  // The page buttons are drawn at x = buttonsX and hovered while buttonsLeft < x < buttonsRight.
  float buttonsX = BrowserLeft;
  int buttonsLeft = BrowserLeft, buttonsRight = BrowserLeft + 100;
  // "Next page" at (buttonsX, nextPageY); hovered while buttonsLeft < x < buttonsRight and
  // nextTop < y < nextBottom.
  float nextPageY = 0;
  float nextTop = 0, nextBottom = 0;
  // "Last page" at (buttonsX, lastPageY); hovered while buttonsLeft < x < buttonsRight and
  // lastTop < y < lastBottom.
  float lastPageY = 0;
  float lastTop = 0, lastBottom = 0;
};

// The layout for a back buffer of width × height pixels. At scale 1: from 340 pixels high up,
// the rows fill the lower half below y = H/2 + 100; lower back buffers get one row, kept inside
// the window with the page buttons above and below it. Narrow ones keep one column.
BrowserLayout browserLayout(int width, int height, float scale = 1);

// The cell under the pointer: column (x - left) / columnStep and row (y - firstY) / rowStep (the
// row as an unsigned division, so a pointer above the list gives a row no page has); -1, -1
// outside the columns. Each is kept as its low byte.
BrowserCell browserCellAt(const BrowserLayout& layout, int x, int y);

// Whether the pointer at (x, y) is over "Next page" or "Last page", into pages.
void hoverBrowserButtons(const BrowserLayout& layout, int x, int y, Pager& pages);

// The names of the saved games in `folder` (the regular files ending in ".ech", and an entry
// for each game of those ending in ".pgn", as listedPgnGames), the most recently written file
// first, files written at the same time by name, the games of one file in their order; none
// when the folder is missing or unreadable.
std::vector<std::string> listSavedGames(const std::filesystem::path& folder);
// What the browser says of the order of its files.
inline constexpr const char* BrowserOrderNote = "Newest first";

// The browser's page as the frame shows it, from the files the entry listed (ui.browserFiles):
// ui.shownFiles, ui.hoveredFile ("saves/NAME" of the file in ui.hoveredCell) and
// ui.browserPages.more (the page is full), for a back buffer of width × height pixels. Cells fill
// the rows from the left; a page ends with the file that passes its last row.
void layOutBrowser(UiState& ui, int width, int height, float scale = 1);

// A file name as it can be drawn: bytes that are not valid UTF-8 and control characters
// become '?'.
std::string printableName(std::string_view name);

// `text` cut at a character boundary so that it is at most `maxWidth` wide in `font`, ending
// with "..." when cut.
std::string fitText(const TextSink& sink, FontId font, const std::string& text, float maxWidth);

}  // namespace korvelan::ui
