// The application's side of the menus, the in-view pages and the overlays.
#include <algorithm>
#include <cstdio>

#include "app/chess_app.h"
#include "app/printed_page.h"
#include "game/print.h"
#include "scene/overlay.h"
#include "scene/renderer.h"
#include "ui/menus.h"

namespace korvelan::app {

using platform::AppEvent;
using platform::AppResult;
using platform::EventKind;

// ---- The keys' commands that go through the menus -------------------------------------------

// The click goes to what lies under it now. The frame's layout may be older than the menus'
// page: a piece-set switch earlier among this frame's events turns the page, and the clicks read
// after it must hit the rows of the page shown, at the place each button went down.
void ChessApp::click(const input::InputCommand& click) {
  layOutOverlays(game_->view(), &click);
  if (popup_.isOpen()) {
    const std::optional<int> command = popup_.commandAt(pointerX_, pointerY_);
    popup_.close();
    if (command) {
      AppEvent e;
      e.kind = EventKind::Command;
      e.command = *command;
      sendMessage(e);
    }
    return;
  }
  ui::click(*this, ui_);
}

void ChessApp::escape() {
  if (popup_.isOpen()) {
    popup_.close();
    return;
  }
  ui::escape(*this, ui_);
}

// The pop-up menu first, then the menus; true when the Enter was taken. As a click does, Enter
// goes to what the screen shows now: a pointer moved since the keys lit a row has put it out.
bool ChessApp::enter() {
  layOutOverlays(game_->view());
  if (popup_.isOpen()) {
    if (const std::optional<int> command = popup_.keyCommand(pointerX_, pointerY_)) {
      popup_.close();
      AppEvent e;
      e.kind = EventKind::Command;
      e.command = *command;
      sendMessage(e);
    }
    return true;
  }
  return ui::enter(*this, ui_);
}

void ChessApp::menuStep(int step) {
  if (popup_.isOpen()) {
    popup_.stepKeyRow(step, pointerX_, pointerY_);
  } else {
    ui::stepKeys(*this, ui_, step);
  }
}

// Where the click's layout put the pointer, or the cursor's square for its pick.
void ChessApp::boardClick() {
  if (cursorPick_) {
    game_->pick(cursor_.square);
    return;
  }
  game_->pick(
      board::pickSquare(camera_, pointerX_, pointerY_, backBufferWidth(), backBufferHeight()));
}

// ---- The keyboard's cursor on the board ----------------------------------------------------

// The arrow keys' order as a command gives them is the board's order of directions.
static_assert(int(input::CursorKey::Left) == int(board::CursorDirection::Left) &&
              int(input::CursorKey::Right) == int(board::CursorDirection::Right) &&
              int(input::CursorKey::Up) == int(board::CursorDirection::Up) &&
              int(input::CursorKey::Down) == int(board::CursorDirection::Down));

// A page over the board keeps the arrows for itself.
bool ChessApp::cursorActive(const GameView& view) const {
  return cursor_.shown && !view.demoMode && !ui::pageOpen(ui_);
}

// Shown afresh on the square the human's last move went to, or the king's pawn.
void ChessApp::toggleCursor() {
  const GameView view = game_->view();
  if (view.demoMode) return;
  cursor_.shown = !cursor_.shown;
  if (cursor_.shown) cursor_.square = board::cursorStart(view);
}

// The click's own path (ui::click), with nothing under it but the board: no menu row, file,
// page button or move-list arrow is hovered, so the click is the board's, on the cursor's square.
void ChessApp::cursorSelect() {
  if (!cursorActive(game_->view()) || ui_.textEntry() || popup_.isOpen()) return;
  ui_.hoveredItem = 0;
  ui_.hoveredArrow = 0;
  ui_.hoveredCell = {};
  ui_.hoveredFile.clear();
  ui_.browserPages.nextHovered = ui_.browserPages.lastHovered = false;
  cursorPick_ = true;
  ui::click(*this, ui_);
  cursorPick_ = false;
}

bool ChessApp::printGame() {
  if (!printingApplies(*game_) || printer_.busy()) return false;
  printer_.open(printedPage(capturePrintableGame(*game_)));
  ui::openPage(ui_, printPage_);
  return true;
}

// Once a frame: a print job that has ended says how it went.
void ChessApp::pollPrinting() {
  if (ui_.page == &printPage_ && !printer_.isOpen()) ui::closePage(ui_);
  const std::optional<PrintOutcome> outcome = printer_.poll();
  if (!outcome) return;
  if (!outcome->resultLine.empty()) game_->showResult(outcome->resultLine);
  if (!outcome->messageBox.empty()) showMessage(outcome->messageBox);
}

// ---- The in-view pages ---------------------------------------------------------------------

void ChessApp::openKeyPage() {
  if (!inputManager_) return;
  if (!keyPage_) keyPage_ = std::make_unique<KeyPage>(*inputManager_, options_.settingsFolder);
  ui::openPage(ui_, *keyPage_);
}

void ChessApp::openDisplayPage() {
  ui::openPage(ui_, displayPage_);
}

std::vector<ui::DisplayInfo> ChessApp::displays() {
  std::vector<ui::DisplayInfo> list;
  const int current = currentDisplay();
  for (int d = 0; d < displayCount(); ++d) {
    ui::DisplayInfo info;
    info.name = displayName(d);
    for (const platform::DisplayMode& m : displayModes(d)) {
      info.modes.push_back({m.width, m.height, m.refreshRate});
      if (d == current && !windowed() && m.width == backBufferWidth() &&
          m.height == backBufferHeight() && info.currentMode < 0) {
        info.currentMode = int(info.modes.size()) - 1;
      }
    }
    list.push_back(std::move(info));
  }
  return list;
}

void ChessApp::chooseDisplay(int display, int mode) {
  const std::vector<platform::DisplayMode> modes = displayModes(display);
  if (mode < 0 || mode >= int(modes.size())) return;
  pause(true);
  if (selectNewDevice(display, modes[mode]) != AppResult::Ok ||
      resize3DEnvironment() != AppResult::Ok) {
    showError(AppResult::ResetFailed, true);
  }
  pause(false);
}

// A right click in a window opens the pop-up menu; while it is open, clicks belong to it.
bool ChessApp::popupEvent(const AppEvent& event) {
  if (event.kind == EventKind::MouseButtonDown && event.button == 3) {
    if (windowed()) {
      popup_.openAt(event.x, event.y, backBufferWidth(), backBufferHeight(), ui_.overlayScale);
    }
    return true;
  }
  return false;
}

// ---- The overlays --------------------------------------------------------------------------

// Once a frame, after the game's advance: what the pointer is over and what the browser and an
// open page show, for the frame's overlays and the next frame's click.
void ChessApp::layOutOverlays(const GameView& view, const input::InputCommand* click) {
  scene::OverlayFrame& frame = overlayFrame_;
  pointerPosition(pointerX_, pointerY_);
  if (click && click->pointer) pointerX_ = click->pointer->x, pointerY_ = click->pointer->y;
  frame.pointerX = pointerX_;
  frame.pointerY = pointerY_;
  frame.width = backBufferWidth();
  frame.height = backBufferHeight();
  frame.frameStats = frameStats();
  frame.deviceStats = deviceStats();
  frame.moveLine = ui_.textEntry() ? "" : moveLineShown();
  // The pop-up menu lies over everything: nothing beneath it is hovered.
  if (popup_.isOpen()) frame.pointerX = frame.pointerY = -1000;
  ui::layOutOverlays(*this, ui_, view, frame.pointerX, frame.pointerY, frame.width, frame.height);
  // The fonts follow the scale the overlays were laid out at; if they cannot be made, the ones
  // there are kept and the text is drawn at their size.
  std::string failed;
  if (!assets_.scaleFonts(device(), ui_.overlayScale, failed)) {
    std::fprintf(stderr, "Korvelan2: %s\n", failed.c_str());
  }
}

void ChessApp::drawFrameOverlays(ui::TextSink& text) {
  if (motion_.passes.empty()) return;
  scene::overlayPass(*this, ui_, motion_.view(), text, overlayFrame_);
  popup_.draw(text, pointerX_, pointerY_);
}

}  // namespace korvelan::app
