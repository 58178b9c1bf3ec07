// What the menus and the overlay need from the application beyond the game itself: the
// settings, the typed line, the saves folder, the window, the media, the board pick and the
// display devices. The application implements it; the tests implement it with a fake.
// Every call comes from the interface thread.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/settings.h"
#include "ui/typed_text.h"

namespace korvelan::ui {

// A full-screen mode of a display.
struct ScreenMode {
  int width = 0;
  int height = 0;
  int refreshHz = 0;  // 0 when not known
  friend bool operator==(const ScreenMode&, const ScreenMode&) = default;
};

// A display with its full-screen modes, as the display page lists them.
struct DisplayInfo {
  std::string name;
  std::vector<ScreenMode> modes;
  int currentMode = -1;  // index into modes of the mode the program runs in; -1 if not on it
};

class UiHost {
 public:
  virtual ~UiHost() = default;

  // ---- State the menus change
  virtual Game& game() = 0;
  // The player's settings, the one copy there is: the game reads the thinking time and the
  // thinking display from them when a computer turn starts.
  virtual Settings& settings() = 0;
  virtual TypedText& typed() = 0;
  // The folder the browser lists and the games are saved in ("saves" below the working folder).
  virtual std::filesystem::path savesFolder() const = 0;

  // ---- Requests to the application
  // "Exit": the program ends after the current frame.
  virtual void requestExit() = 0;
  // "Display" (and F2): the display page opens at the next frame (ui::openPage with the
  // application's DisplayPage).
  virtual void requestDisplayPage() = 0;
  // "Help" (and F1): the help file in the desktop's browser; says in resultLine where the file
  // is when no browser can be started.
  virtual void openHelp() = 0;
  // "Model 1" / "Model 2": reloads the piece meshes of `set` and sets pieceModel. When the set
  // cannot be loaded the set on screen stays and resultLine says so.
  virtual void switchModel(int set) = 0;
  // "Print a game": false when printing is refused (demo mode, a computer turn, an animation),
  // and then nothing is said.
  virtual bool printGame() = 0;
  // A click that no menu row, file or button took: the board pick.
  virtual void boardClick() = 0;
  // "Paste a position or game" (and Ctrl+V in play): the clipboard's text, a FEN or a PGN,
  // becomes the game (korvelan::pasteGame); the result line says what came of it.
  virtual void pasteFromClipboard() = 0;
  // "Copy the game" (and Ctrl+C in play): the game's PGN on the clipboard, the FEN of the
  // position shown in the status line (korvelan::copyGame).
  virtual void copyToClipboard() = 0;

  // Neither speech-dispatcher nor espeak-ng can speak: the "Speak moves" row says so and does
  // nothing. False while the programs are still being looked for.
  virtual bool speechUnavailable() = 0;

  // ---- Display devices (the display page)
  virtual std::vector<DisplayInfo> displays() = 0;
  // Rebuilds the device on that display in that mode (selectNewDevice, resize3DEnvironment).
  virtual void chooseDisplay(int display, int mode) = 0;
};

}  // namespace korvelan::ui
