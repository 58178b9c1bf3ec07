// Where the overlays' blocks lie on a back buffer of a given size: the menu's rows, the move list
// with its two arrows, the saved-game browser (ui/file_browser.h) and an in-view page
// (ui/in_view_page.h). The frame's layout step finds what lies under the pointer from it and the
// overlay pass draws at its places, so each block is positioned here and nowhere else.
//
// Every block is laid out at a scale: at 1 it is the layout of a back buffer up to 800 pixels
// high, and each of its distances is that one times the scale, rounded to whole pixels. The
// fonts are made at their point sizes times the same scale.
#pragma once

#include <cstdint>

#include "ui/file_browser.h"
#include "ui/in_view_page.h"

namespace korvelan::ui {

// The scale of the overlays for a text size (Settings::textSize, in per cent) on a back buffer
// `height` pixels high. Auto (0, or any size not offered) is 1 up to 800 pixels high, and above
// that height / 800 rounded down to a twentieth, so that text takes the share of the screen it
// takes at 800 pixels high (within 5 %) and a window resized by a few pixels keeps its fonts.
float overlayScale(int32_t textSize, int height);

// `pixels` of the layout at scale 1, at `scale`: rounded to the nearest whole pixel.
int scaledPixels(float scale, float pixels);

// The menu's rows: in play down the left edge, in the title demo centred across the window.
struct MenuLayout {
  bool centred = false;  // the title demo's menu
  float left = 2;        // in play, where a row's text starts
  int top = 0;           // y of row 0: row r is drawn at top + rowStep * r
  int rowStep = 20;
  int hoverRight = 150;  // in play, the pointer is over the rows while x < hoverRight
  float scale = 1;
  float rowY(int row) const { return float(top + rowStep * row); }
};

// The title demo's line "Korvelan 2 - Revision ..." is drawn this many pixels (at scale 1) above
// the bottom of the window; the demo's menu stays above it.
inline constexpr int DemoFooterRise = 50;

// At scale 1: in play rows of 20 pixels from the top; in the demo rows of 40 pixels from
// H/2 - 120. A demo page of `rows` rows that would run into the demo's bottom line from there
// moves up until its last row ends above that line, and its rows come closer when even that is
// not enough: every row of the page stays on the screen, clear of the line.
MenuLayout menuLayout(bool demoMode, int height, float scale = 1, int rows = 0);

// The row under pointer (x, y): in play (y - top) / rowStep while x < hoverRight; in the demo
// (y - top) / rowStep on unsigned 32-bit numbers, whatever x. Only the low byte is kept.
uint8_t menuRowAt(const MenuLayout& layout, int x, int y);

// The move list in the bottom right corner: five rows of a move number and two moves, then the
// "<" and ">" buttons that step through the game.
struct MoveListLayout {
  static constexpr int rows = 5;
  int firstRowY = 0;  // row r at firstRowY + rowStep * r
  int rowStep = 20;
  float numberX = 0;  // the move number, White's move, Black's move
  float whiteX = 0;
  float blackX = 0;
  float arrowsY = 0;  // where "<" and ">" are drawn
  float backX = 0;
  float forwardX = 0;
  // An arrow is under the pointer while arrowTop < y < arrowBottom and its left < x < its right.
  int arrowTop = 0, arrowBottom = 0;
  int backLeft = 0, backRight = 0;
  int forwardLeft = 0, forwardRight = 0;
  float rowY(int row) const { return float(firstRowY + rowStep * row); }
};

MoveListLayout moveListLayout(int width, int height, float scale = 1);

// The arrow under (x, y): 0 none, 1 "<", 2 ">".
uint8_t moveListArrowAt(const MoveListLayout& layout, int x, int y);

// Every block for a back buffer of width × height pixels, at one scale.
struct OverlayLayout {
  MenuLayout menu;
  MoveListLayout moveList;
  BrowserLayout browser;
  PageLayout page;
  float scale = 1;
  // `pixels` of the layout at scale 1, at this one.
  float px(float pixels) const { return float(scaledPixels(scale, pixels)); }
};

// `menuRows`: the number of rows of the menu's page shown, as menuLayout.
OverlayLayout overlayLayout(bool demoMode, int width, int height, float scale = 1,
                            int menuRows = 0);

}  // namespace korvelan::ui
