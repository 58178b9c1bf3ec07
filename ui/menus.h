// The in-view menus at work: the hover rule, the click, Escape and Enter, the text entries for
// a file name and the thinking time, the model switch and Ctrl's show/hide. The pages and their
// rows are ui/menu_table.h.
//
// click and escape may be called for every press: they refuse the menus themselves while the
// computer thinks (an open in-view page still takes them). enter completes a thinking-time
// entry at any time, a load or save entry only between the computer's turns.
#pragma once

#include "ui/ui_host.h"
#include "ui/ui_state.h"

namespace korvelan::ui {

namespace messages {
// Enter in a load or save entry while the computer searches: the entry stays open.
inline constexpr const char* WaitForComputer = "Please wait for the computer's move !";
}  // namespace messages

// ---- What the pointer is over (the frame's layout step applies it every frame)

// Whether a click is taken now: an open in-view page takes it at any time; the menus, the
// browser, the move list's buttons and the board only between the computer's turns. The click
// and the hover both ask this, so nothing lights up under the pointer that a click would not
// take.
bool clickTaken(const UiState& ui, const GameView& view);

// The menu is drawn: shown, no text entry and no in-view page, and in the demo no About screen.
bool menuDrawn(const UiState& ui, bool demoMode);

// The row under pointer (x, y) of a back buffer `height` pixels high, by the menu's layout
// (ui::menuRowAt): at scale 1 in play y / 20 while x < 150; in the demo (y - H/2 + 120) / 40 on
// unsigned 32-bit numbers. Only the low byte is kept; 0 when the menu is not drawn.
uint8_t hoveredMenuItem(const UiState& ui, bool demoMode, int x, int y, int height,
                        float scale = 1);

// Writes hoveredItem, hoveredCell, nextPageHovered, lastPageHovered and hoveredArrow for the
// pointer at (x, y) of a width × height back buffer laid out at `scale`; none of them while
// `clicksTaken` is false.
void updateHover(UiState& ui, bool demoMode, bool clicksTaken, int x, int y, int width, int height,
                 float scale = 1);

// The frame's layout of the overlays, once a frame before they are drawn and for the clicks of
// the next frame: the scale from the text size setting and the height (ui.overlayScale), then
// updateHover, then what an open in-view page shows (ui::layOutPage) or, in a load or save
// entry, the browser's page (ui::layOutBrowser), with what lies under the pointer. `view` is the
// frame's view of the game: whether it is the demo, and whether a click would be taken.
void layOutOverlays(UiHost& host, UiState& ui, const GameView& view, int x, int y, int width,
                    int height);

// ---- Clicks and keys

// Mouse button 0 pressed.
void click(UiHost& host, UiState& ui);
// Escape pressed.
void escape(UiHost& host, UiState& ui);
// Enter or keypad Enter pressed: the row, file or page row the keys lit is chosen as a click on
// it would choose it; otherwise an open entry is completed. True when the Enter was taken.
bool enter(UiHost& host, UiState& ui);
// Ctrl pressed: in play hides a shown menu, otherwise shows it.
void toggleMenu(UiState& ui, const Game& game);

// ---- The keys over the menu, an open page and the browser
//
// The menu has the keyboard whenever it is drawn: Up and Down then step through its rows and
// do not tilt the board (Left and Right still turn it in play); Ctrl hides the menu and gives
// the arrows back to the camera. An open page (F2, F3) and a load or save entry's browser have
// them too, Left and Right turning their pages. The steps wrap round, from the last row to the
// first and back. Nothing is lit while a click would be refused (the arrows still do not tilt
// the board then).

// Whether Up and Down go to the menu, the open page or the browser now, not to the camera.
bool keysOnRows(const UiState& ui, const GameView& view);
// Whether Left and Right turn pages now: a page is open, or a load or save entry.
bool keysOnPages(const UiState& ui);
// Up (step -1) or Down (+1): the next choosable row of what is shown. From none lit, Down
// lights the first row (of the screen or browser page shown) and Up the last. Refused while a
// click would be.
void stepKeys(UiHost& host, UiState& ui, int step);
// Left (-1) or Right (+1): "Last page" or "Next page" of the open page or the browser, as a
// click on it does; a lit row moves to the first choosable row of the page turned to.
void turnKeyPage(UiHost& host, UiState& ui, int step);
// Nothing stays lit by the keys.
void forgetKeys(UiState& ui);
// The menu row and the page row drawn hot: the keys' while they light one, else the pointer's.
uint8_t litMenuRow(const UiState& ui);
int litPageRow(const UiState& ui);

// ---- Row actions used by the table and the keys

void beginTimeEntry(UiHost& host, UiState& ui);
void beginLoadEntry(UiHost& host, UiState& ui);
void beginSaveEntry(UiHost& host, UiState& ui);
// "Model 1" / "Model 2": the host reloads the set, the configuration page comes back.
void switchModel(UiHost& host, UiState& ui, int set);

}  // namespace korvelan::ui
