// The state of the in-view menus and screens: which page is shown, which text entry is open,
// and what lies under the pointer. The frame's layout step (ui::layOutOverlays) writes the hover
// fields and what the browser and an open page show, every frame from the pointer; the overlay
// pass draws them without changing them, and the click, Escape and Enter handling of
// ui/menus.h read them. Interface thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvelan::ui {

class InViewPage;

// A browser cell: column and row of the saved-game list, -1 and -1 = none. Each is kept as
// the low byte of its computed value.
struct BrowserCell {
  int8_t column = -1;
  int8_t row = -1;
  friend bool operator==(BrowserCell, BrowserCell) = default;
};

// A file the browser shows: its name, where it is drawn, and whether it is drawn hot (under the
// pointer, or lit by the keys).
struct ListedFile {
  std::string name;
  int x = 0;
  int y = 0;
  bool hot = false;
};

// One drawn row of an in-view page (ui/in_view_page.h): the text, and what choosing it does.
struct PageRow {
  std::string text;
  int choice = -1;      // handed to InViewPage::choose; -1: a heading that cannot be chosen
  bool marked = false;  // the choice in use (drawn as such)
};

// The text entry open: the thinking time, or a saved game's name to load or to save.
enum class Entry : uint8_t { None, Time, Load, Save };

// Paging through more than one page (or screenful) holds: the one shown, whether more lies
// beyond it, and whether the pointer is over "Next page" or "Last page".
struct Pager {
  int32_t shown = 0;  // from 0
  bool more = false;
  bool nextHovered = false;
  bool lastHovered = false;

  bool hasLast() const { return shown > 0; }
  // A click on "Next page" while more lies beyond, or on "Last page" past the first: turns the
  // page and says so.
  bool turn() {
    if (nextHovered && more) {
      ++shown;
      return true;
    }
    if (lastHovered && hasLast()) {
      --shown;
      return true;
    }
    return false;
  }
  void forgetHover() { more = nextHovered = lastHovered = false; }
};

struct UiState {
  // ---- The menus
  bool menuVisible = true;  // Ctrl shows and hides it; leaving the demo hides it
  // 1 main, 2 configuration; in play 3 load/save and 4 piece models, in the demo 3 piece models.
  uint8_t menuPage = 1;
  uint8_t hoveredItem = 0;  // menu row under the pointer, 1..n; 0 = none
  bool aboutShown = false;  // the About screen replaces the demo menu

  // ---- The text entry (the typed line itself is the host's TypedText)
  Entry entry = Entry::None;
  bool textEntry() const { return entry != Entry::None; }
  bool nameEntry() const { return entry == Entry::Load || entry == Entry::Save; }

  // ---- The saved-game browser of the load and save entries
  Pager browserPages;  // the page shown is kept across entries; more: the page shown is full
  std::vector<ListedFile> shownFiles;  // the files of the page shown, in drawing order
  std::string
      hoveredFile;  // "saves/NAME" of the listed file under the pointer, with its real bytes
  BrowserCell hoveredCell;
  // The saved games listed, newest first (ui::listSavedGames): read when a load or save entry
  // opens (a save ends its entry, so the next one lists it); each page drawn is a slice of it.
  std::vector<std::string> browserFiles;

  // ---- The move list
  uint8_t hoveredArrow = 0;  // 0 none, 1 the "<" button, 2 the ">" button

  // ---- An in-view page (the display page, the key page) shown over everything else
  InViewPage* page = nullptr;     // not owned; none when null
  Pager pageScreens;              // the screenful of the page's rows shown; more: rows beyond it
  std::vector<PageRow> pageRows;  // the rows drawn in this frame, which a click chooses from
  int32_t hoveredPageRow = -1;    // index into pageRows of the choosable row under the pointer

  // ---- What the keys lit: Up and Down step through the rows of the menu, the open page or the
  // browser (ui::stepKeys), Left and Right turn the page or the browser's page (ui::turnKeyPage),
  // Enter chooses the lit row as a click on it does. Drawn as the pointer's hover is, in its
  // place; the pointer moving forgets them (the layout step), so the mouse takes over at once.
  uint8_t keyItem = 0;       // menu row, 1..n; 0 = none
  int32_t keyPageRow = -1;   // index into pageRows of a choosable row; -1 = none
  int32_t keyFile = -1;      // index into browserFiles; -1 = none
  std::string keyFileTyped;  // the typed line when the file was lit: typing forgets the file
  int keyPointerX = 0, keyPointerY = 0;  // where the pointer was when the keys lit a row
  // The pointer of the last layout step, and how many rows or files the last layout showed at
  // once on a screen of the open page and on a page of the browser.
  int pointerX = 0, pointerY = 0;
  int32_t pageRowsPerScreen = 1;
  int32_t browserPageSize = 1;

  // ---- The scale the last layout step laid the overlays out at (ui/overlay_layout.h): the
  // overlays are drawn, and the fonts made, at this one.
  float overlayScale = 1;
};

}  // namespace korvelan::ui
