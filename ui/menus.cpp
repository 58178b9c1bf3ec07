#include "ui/menus.h"

#include <algorithm>
#include <string>
#include <vector>

#include "game/saved_game.h"
#include "ui/file_browser.h"
#include "ui/in_view_page.h"
#include "ui/menu_table.h"
#include "ui/overlay_layout.h"

namespace korvelan::ui {

namespace {

// The browser's list goes with its entry.
void forgetBrowserFiles(UiState& ui) {
  std::vector<std::string>().swap(ui.browserFiles);
}

// A load or save entry opens with the saved games the folder holds now.
void openNameEntry(UiHost& host, UiState& ui, Entry entry) {
  ui.browserFiles = listSavedGames(host.savesFolder());
  ui.entry = entry;
}

// A load or save entry is over: by a click on a listed file or by Enter.
void endNameEntry(UiHost& host, UiState& ui) {
  ui.entry = Entry::None;
  forgetBrowserFiles(ui);
  host.typed().clear();
}

// The demo's "New game" goes on with the game's "New game".
void chooseMenuRow(UiHost& host, UiState& ui, uint8_t item) {
  Game& game = host.game();
  const bool demo = game.view().demoMode;
  if (const MenuRow* row = menuRow(demo, ui.menuPage, item)) {
    row->action(host, ui);
    if (demo && !game.view().demoMode) {
      if (const MenuRow* gameRow = menuRow(false, ui.menuPage, item)) gameRow->action(host, ui);
    }
  }
}

}  // namespace

// ---- Hover --------------------------------------------------------------------------------

bool menuDrawn(const UiState& ui, bool demoMode) {
  return ui.menuVisible && !ui.textEntry() && !pageOpen(ui) && !(demoMode && ui.aboutShown);
}

bool clickTaken(const UiState& ui, const GameView& view) {
  return pageOpen(ui) || view.inputAllowed;
}

uint8_t hoveredMenuItem(const UiState& ui, bool demoMode, int x, int y, int height, float scale) {
  if (!menuDrawn(ui, demoMode)) return 0;
  return menuRowAt(menuLayout(demoMode, height, scale, int(menuRows(demoMode, ui.menuPage).size())),
                   x, y);
}

void updateHover(UiState& ui, bool demoMode, bool clicksTaken, int x, int y, int width, int height,
                 float scale) {
  const OverlayLayout layout =
      overlayLayout(demoMode, width, height, scale, int(menuRows(demoMode, ui.menuPage).size()));
  ui.hoveredItem = 0;
  ui.hoveredCell = {};
  ui.browserPages.nextHovered = ui.browserPages.lastHovered = false;
  ui.hoveredArrow = 0;
  if (!clicksTaken) return;
  ui.hoveredItem = menuDrawn(ui, demoMode) ? menuRowAt(layout.menu, x, y) : 0;
  ui.hoveredCell = browserCellAt(layout.browser, x, y);
  hoverBrowserButtons(layout.browser, x, y, ui.browserPages);
  ui.hoveredArrow = moveListArrowAt(layout.moveList, x, y);
}

void layOutOverlays(UiHost& host, UiState& ui, const GameView& view, int x, int y, int width,
                    int height) {
  const float scale = overlayScale(host.settings().textSize, height);
  ui.overlayScale = scale;
  // The pointer moving hands the light back to the mouse; typing a name forgets the file lit.
  // Nothing stays lit that a click would not take.
  if (x != ui.keyPointerX || y != ui.keyPointerY || !clickTaken(ui, view)) forgetKeys(ui);
  if (ui.keyFile >= 0 && host.typed().str() != ui.keyFileTyped) ui.keyFile = -1;
  if (ui.keyItem > menuRows(view.demoMode, ui.menuPage).size()) ui.keyItem = 0;
  ui.pointerX = x;
  ui.pointerY = y;
  updateHover(ui, view.demoMode, clickTaken(ui, view), x, y, width, height, scale);
  ui.hoveredFile.clear();
  ui.browserPages.more = false;
  ui.shownFiles.clear();
  // The page covers the menus, the entry and the browser.
  if (pageOpen(ui)) {
    layOutPage(host, ui, x, y, width, height, scale);
  } else if (ui.nameEntry()) {
    layOutBrowser(ui, width, height, scale);
  }
}

// ---- Click, Escape, Enter -------------------------------------------------------------------

void click(UiHost& host, UiState& ui) {
  if (pageOpen(ui)) {
    pageClick(host, ui);
    return;
  }
  Game& game = host.game();
  if (!clickTaken(ui, game.view())) return;

  // A click clears the messages; the prompt of an entry stays while the entry is open.
  if (ui.textEntry()) {
    game.showResult({});
  } else {
    game.clearMessages();
  }

  // The browser's page buttons.
  if (ui.nameEntry() && ui.browserPages.turn()) return;

  // A listed file completes the entry.
  const bool fileHovered = isListedGame(ui.hoveredFile);
  if (ui.entry == Entry::Load && fileHovered) {
    loadListedFile(game, ui.hoveredFile, host.savesFolder());
    endNameEntry(host, ui);
    return;
  }
  if (ui.entry == Entry::Save && fileHovered) {
    saveOntoListedFile(game, ui.hoveredFile, host.savesFolder());
    endNameEntry(host, ui);
    return;
  }

  // A move on its way already hands over as it should; a step through the game must
  // not, or its arrival would store the browsed board as the last position. The About screen
  // closes.
  game.handOverNextArrival();
  ui.aboutShown = false;

  // The move list's buttons; the click goes on.
  if (ui.hoveredArrow == 2) game.moveListForward();
  if (ui.hoveredArrow == 1) game.moveListBack();

  // The hovered row.
  if (ui.hoveredItem != 0) {
    chooseMenuRow(host, ui, ui.hoveredItem);
    return;
  }

  // Anything else is a click on the board.
  host.boardClick();
}

void escape(UiHost& host, UiState& ui) {
  if (pageOpen(ui)) {
    ui.page->escape(host, ui);
    return;
  }
  Game& game = host.game();
  if (!game.view().inputAllowed) return;

  // The entry is abandoned: nothing is loaded, saved or changed.
  if (ui.textEntry()) {
    ui.entry = Entry::None;
    forgetBrowserFiles(ui);
    game.clearMessages();
    host.typed().clear();
    return;
  }
  // The About screen closes.
  if (ui.aboutShown) {
    ui.aboutShown = false;
    return;
  }
  // Otherwise the messages go.
  game.clearMessages();
}

bool enter(UiHost& host, UiState& ui) {
  Game& game = host.game();
  // A lit page row is chosen as its click chooses it.
  if (pageOpen(ui)) {
    const int lit = ui.keyPageRow;
    if (lit >= 0 && lit < int(ui.pageRows.size()) && ui.pageRows[lit].choice >= 0) {
      ui.page->choose(host, ui, ui.pageRows[lit].choice);
    }
    return true;
  }

  // While the computer searches the engine is the worker's: a load or save waits for the
  // player to press Enter again after the move.
  if (ui.nameEntry() && !game.view().inputAllowed) {
    game.showResult(messages::WaitForComputer);
    return true;
  }

  // A lit file of the browser, as its click.
  if (ui.nameEntry() && ui.keyFile >= 0 && ui.keyFile < int(ui.browserFiles.size())) {
    const std::string file = std::string(SavesFolderName) + "/" + ui.browserFiles[ui.keyFile];
    game.showResult({});
    if (ui.entry == Entry::Load) {
      loadListedFile(game, file, host.savesFolder());
    } else {
      saveOntoListedFile(game, file, host.savesFolder());
    }
    endNameEntry(host, ui);
    return true;
  }

  if (ui.entry == Entry::Save) {
    saveUnderTypedName(game, host.typed().str(), host.savesFolder());
    endNameEntry(host, ui);
  } else if (ui.entry == Entry::Load) {
    loadTypedName(game, host.typed().str(), host.savesFolder());
    endNameEntry(host, ui);
  } else if (ui.entry == Entry::Time) {
    Settings& settings = host.settings();
    game.clearStatus();
    settings.thinkingTimeMs = thinkingTimeFromEntry(host.typed().str());
    game.showResult(thinkingTimeConfirmation(settings.thinkingTimeMs, game.view().demoMode));
    ui.entry = Entry::None;
    host.typed().clear();
  } else if (ui.keyItem != 0 && menuDrawn(ui, game.view().demoMode) &&
             clickTaken(ui, game.view())) {
    // The lit menu row, as its click: the messages go, a move on its way hands over. The row
    // stays lit while its page stays drawn, so that Enter again toggles a setting back; a page
    // turned to, an entry or a page opened starts with none lit.
    const int page = ui.menuPage;
    const bool demo = game.view().demoMode;
    game.clearMessages();
    game.handOverNextArrival();
    chooseMenuRow(host, ui, ui.keyItem);
    const bool stays = ui.menuPage == page && game.view().demoMode == demo &&
                       menuDrawn(ui, game.view().demoMode) && !ui.aboutShown;
    if (!stays) ui.keyItem = 0;
  } else if (ui.aboutShown && game.view().inputAllowed) {
    ui.aboutShown = false;  // as a click does
  } else {
    return false;
  }
  return true;
}

// ---- The keys over the menu, an open page and the browser ---------------------------------

namespace {

// The index `step` on from `from` among `count`, wrapping round; from -1 the first or the last.
int wrapped(int from, int step, int count) {
  if (from < 0) return step > 0 ? 0 : count - 1;
  return ((from + step) % count + count) % count;
}

void stepPageRow(UiState& ui, int step) {
  const std::vector<PageRow>& rows = ui.pageRows;
  const int count = int(rows.size());
  const int perScreen = std::max(1, int(ui.pageRowsPerScreen));
  int at = ui.keyPageRow;
  if (at < 0 || at >= count) {
    // From none lit: the screen shown, Down from just above it, Up from just below it.
    const int first = ui.pageScreens.shown * perScreen;
    at = step > 0 ? first - 1 : std::min(first + perScreen, count);
  }
  for (int k = 0; k < count; ++k) {
    at = ((at + step) % count + count) % count;
    if (rows[at].choice >= 0) {
      ui.keyPageRow = at;
      ui.pageScreens.shown = at / perScreen;
      return;
    }
  }
}

void stepFile(UiState& ui, const std::string& typed, int step) {
  const int count = int(ui.browserFiles.size());
  if (count == 0) return;
  const int pageSize = std::max(1, int(ui.browserPageSize));
  int from = ui.keyFile;
  if (from < 0 || from >= count) {
    const int first = std::min(ui.browserPages.shown * pageSize, count - 1);
    from = step > 0 ? first - 1 : std::min(first + pageSize, count);
    if (from < 0) from = count - 1;
  }
  ui.keyFile = ((from + step) % count + count) % count;
  ui.keyFileTyped = typed;
  ui.browserPages.shown = ui.keyFile / pageSize;
}

void litByKeys(UiState& ui) {
  ui.keyPointerX = ui.pointerX;
  ui.keyPointerY = ui.pointerY;
}

}  // namespace

bool keysOnRows(const UiState& ui, const GameView& view) {
  return pageOpen(ui) || (ui.nameEntry() && !ui.browserFiles.empty()) ||
         menuDrawn(ui, view.demoMode);
}

bool keysOnPages(const UiState& ui) {
  return pageOpen(ui) || ui.nameEntry();
}

void stepKeys(UiHost& host, UiState& ui, int step) {
  const GameView view = host.game().view();
  if (!keysOnRows(ui, view) || !clickTaken(ui, view)) return;
  litByKeys(ui);
  if (pageOpen(ui)) {
    stepPageRow(ui, step);
  } else if (ui.nameEntry()) {
    stepFile(ui, host.typed().str(), step);
  } else {
    const int count = int(menuRows(view.demoMode, ui.menuPage).size());
    if (count > 0) ui.keyItem = uint8_t(wrapped(ui.keyItem - 1, step, count) + 1);
  }
}

void turnKeyPage(UiHost& host, UiState& ui, int step) {
  if (!keysOnPages(ui) || !clickTaken(ui, host.game().view())) return;
  Pager& pager = pageOpen(ui) ? ui.pageScreens : ui.browserPages;
  if (step > 0 ? !pager.more : !pager.hasLast()) return;
  pager.shown += step > 0 ? 1 : -1;
  if (pageOpen(ui)) {
    if (ui.keyPageRow < 0) return;
    // The first choosable row of the screen turned to, if it has one.
    const int perScreen = std::max(1, int(ui.pageRowsPerScreen));
    ui.keyPageRow = -1;
    for (int i = pager.shown * perScreen;
         i < std::min(int(ui.pageRows.size()), (pager.shown + 1) * perScreen); ++i) {
      if (ui.pageRows[i].choice >= 0) {
        ui.keyPageRow = i;
        break;
      }
    }
  } else if (ui.keyFile >= 0) {
    const int first = pager.shown * std::max(1, int(ui.browserPageSize));
    ui.keyFile = first < int(ui.browserFiles.size()) ? first : -1;
  }
}

void forgetKeys(UiState& ui) {
  ui.keyItem = 0;
  ui.keyPageRow = -1;
  ui.keyFile = -1;
}

uint8_t litMenuRow(const UiState& ui) {
  return ui.keyItem != 0 ? ui.keyItem : ui.hoveredItem;
}

int litPageRow(const UiState& ui) {
  return ui.keyPageRow >= 0 ? ui.keyPageRow : ui.hoveredPageRow;
}

void toggleMenu(UiState& ui, const Game& game) {
  ui.menuVisible = game.view().demoMode || !ui.menuVisible;
}

// ---- Row actions ----------------------------------------------------------------------------

void beginTimeEntry(UiHost& host, UiState& ui) {
  Game& game = host.game();
  if (!game.view().inputAllowed) return;
  ui.entry = Entry::Time;
  game.showStatus(TimeEntryPrompt);
}

namespace {

void beginNameEntry(UiHost& host, UiState& ui, NameEntry entry) {
  if (!host.game().beginNameEntry(entry)) return;
  openNameEntry(host, ui, entry == NameEntry::Load ? Entry::Load : Entry::Save);
}

}  // namespace

void beginLoadEntry(UiHost& host, UiState& ui) {
  beginNameEntry(host, ui, NameEntry::Load);
}

void beginSaveEntry(UiHost& host, UiState& ui) {
  beginNameEntry(host, ui, NameEntry::Save);
}

void switchModel(UiHost& host, UiState& ui, int set) {
  host.switchModel(set);
  ui.menuPage = 2;
}

}  // namespace korvelan::ui
