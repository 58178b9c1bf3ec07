#include "ui/menus.h"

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

  // The hovered row; the demo's "New game" goes on with the game's "New game".
  if (ui.hoveredItem != 0) {
    const bool demo = game.view().demoMode;
    if (const MenuRow* row = menuRow(demo, ui.menuPage, ui.hoveredItem)) {
      row->action(host, ui);
      if (demo && !game.view().demoMode) {
        if (const MenuRow* gameRow = menuRow(false, ui.menuPage, ui.hoveredItem)) {
          gameRow->action(host, ui);
        }
      }
    }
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

void enter(UiHost& host, UiState& ui) {
  if (pageOpen(ui)) return;
  Game& game = host.game();

  // While the computer searches the engine is the worker's: a load or save waits for the
  // player to press Enter again after the move.
  if (ui.nameEntry() && !game.view().inputAllowed) {
    game.showResult(messages::WaitForComputer);
    return;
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
  }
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
