// The frame's input: handleInput reads every device's buffered events and turns each, by its
// action number, into a camera input, a command of the application or a typed character, then
// works out the camera's turning rates from what every device holds.
#pragma once

#include <cstdint>

#include "input/input_manager.h"
#include "ui/typed_text.h"

namespace korvelan::input {

// Rebuilt every frame; the two requests stay set until the application acts on them.
struct InputState {
  float pitchRate = 0, yawRate = 0;
  bool configureInputRequested = false, configureDisplayRequested = false;
};

// What the keys and buttons do, carried out by the application.
class InputCommands {
 public:
  virtual ~InputCommands() = default;
  virtual bool demoMode() const = 0;
  virtual bool textEntry() const = 0;
  virtual bool inputAllowed() const = 0;
  virtual bool computerSearching() const = 0;  // N is refused then
  virtual bool menuVisible() const = 0;
  virtual void setMenuVisible(bool visible) = 0;
  virtual void click() = 0;        // mouse button 0 pressed while inputAllowed (menus, then board)
  virtual void escape() = 0;       // Escape pressed while inputAllowed
  virtual void enter() = 0;        // Enter or keypad Enter pressed
  virtual void toggleStats() = 0;  // F12
  virtual void wheelZoom(uint32_t movement) = 0;
  virtual void openHelp() = 0;            // F1
  virtual void toggleDisplayMoves() = 0;  // L outside an entry
  virtual void newGame() = 0;             // N outside an entry, unless demo mode or a search runs
  virtual void replayLastMove() = 0;      // R outside an entry
  virtual void previousMove() = 0;        // 4 / keypad 4 outside an entry
  virtual void nextMove() = 0;            // 6 / keypad 6 outside an entry
  virtual void cancelMove() = 0;          // Backspace outside an entry
};

// Reads up to 10 events of every device and carries them out, then sets the two rates: +1
// while Left or Up is held, −1 for Right or Down, otherwise the largest axis. Does nothing
// without a manager.
void handleInput(InputDeviceManager* manager, InputState& state, InputCommands& commands,
                 ui::TypedText& typed, bool& zoomPlusHeld, bool& zoomMinusHeld);

}  // namespace korvelan::input
