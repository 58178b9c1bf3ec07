// Window events as the application receives them, and a record of the commands that
// handleInput carries out.
#pragma once

#include <string>
#include <vector>

#include "input/handle_input.h"
#include "platform/application.h"

namespace korvelan::input::testing {

using platform::AppEvent;
using platform::EventKind;

// Scancodes of the keys the tests press.
inline constexpr int KeyA = 4, KeyB = 5, KeyH = 11, KeyL = 15, KeyN = 17, KeyR = 21, KeyX = 27,
                     KeyY = 28, KeyTab = 43, KeyMinus = 45, KeyEquals = 46, Key3 = 32;
// The digit row runs from 1 to 9 with 0 last, so the tests reach a key by offset: Key1 + 6 is 36,
// the 7. Key0 is 39, not 29, so 0 cannot be reached by counting down from Key1.
inline constexpr int Key1 = 30, Key2 = 31, Key4 = 33, Key5 = 34, Key6 = 35, Key0 = 39;
inline constexpr int KeyEnter = 40, KeyEscape = 41, KeyBackspace = 42;
inline constexpr int KeyF1 = 58, KeyF2 = 59, KeyF3 = 60, KeyF12 = 69;
inline constexpr int KeyRight = 79, KeyLeft = 80, KeyDown = 81, KeyUp = 82;
inline constexpr int KpMinus = 86, KpPlus = 87, KpEnter = 88;
inline constexpr int Kp1 = 89, Kp4 = 92, Kp5 = 93, Kp6 = 94, Kp0 = 98;
inline constexpr int KeyLCtrl = 224, KeyRCtrl = 228;

// The modifiers travel on the event itself. Feeding a Ctrl or Shift key first does not set them,
// so a test passes the mask with each press that needs it.
inline AppEvent key(int scancode, bool down = true, unsigned modifiers = 0, bool repeat = false) {
  AppEvent e;
  e.kind = down ? EventKind::KeyDown : EventKind::KeyUp;
  e.scancode = scancode;
  e.modifiers = modifiers;
  e.repeat = repeat;
  return e;
}
// A key event made by key() carries no text. A test that types a sign feeds both events, the key's
// press first and then its text.
inline AppEvent textInput(const char* text) {
  AppEvent e;
  e.kind = EventKind::TextInput;
  e.text = text;
  return e;
}
inline AppEvent mouseButton(int button, bool down = true) {
  AppEvent e;
  e.kind = down ? EventKind::MouseButtonDown : EventKind::MouseButtonUp;
  e.button = button;
  return e;
}
// One event carries the whole signed turn: wheel(2) is a single event, which the tests expect to
// come out as two movements of 120.
inline AppEvent wheel(int notches) {
  AppEvent e;
  e.kind = EventKind::MouseWheel;
  e.wheel = notches;
  return e;
}
// The number given here is the one that later axis, button and removal events must carry to reach
// this controller.
inline AppEvent controllerAdded(int device) {
  AppEvent e;
  e.kind = EventKind::ControllerAdded;
  e.device = device;
  return e;
}
inline AppEvent controllerRemoved(int device) {
  AppEvent e;
  e.kind = EventKind::ControllerRemoved;
  e.device = device;
  return e;
}
// The value is the stick's position from −1 to 1. The tests expect the opposite sign in the rate:
// −0.43 on axis 0 gives a yaw rate of 0.4, and 0.43 on axis 1 a pitch rate of −0.4.
inline AppEvent controllerAxis(int device, int axis, float value) {
  AppEvent e;
  e.kind = EventKind::ControllerAxis;
  e.device = device;
  e.axis = axis;
  e.value = value;
  return e;
}
inline AppEvent controllerButton(int device, int button, bool down = true) {
  AppEvent e;
  e.kind = down ? EventKind::ControllerButtonDown : EventKind::ControllerButtonUp;
  e.device = device;
  e.button = button;
  return e;
}

// The application's side, with its flags as plain fields; every command is written to `calls`
// by name, and the menu commands change `menu` as the application's would.
class RecordingCommands : public InputCommands {
 public:
  // Of the flags here, apply() writes only menu and lineOpen. The others keep what a test sets
  // until the test changes them.
  bool demo = false, entry = false, allowed = true, searching = false, menu = false;
  // The move line: open, and whether a move's key may open it (in play, outside an entry).
  bool lineOpen = false, lineMayOpen = true;
  bool menuKeys = false, pageKeys = false;
  bool cursor = false;
  std::vector<std::string> calls;

  // The values are matched to InputContext's fields by position. All are bools, so two swapped
  // ones would still compile and the tests would check the wrong flag. A demo or an entry keeps
  // the line from opening even while lineMayOpen is true.
  InputContext context() const override {
    return {demo,     entry,    allowed, searching, menu, lineOpen, lineMayOpen && !demo && !entry,
            menuKeys, pageKeys, cursor};
  }
  void apply(const InputCommand& command) override {
    using Kind = InputCommand::Kind;
    // By the order of InputCommand::Kind.
    static constexpr const char* names[] = {"click",
                                            "escape",
                                            "enter",
                                            "toggleStats",
                                            "wheelZoom",
                                            "openHelp",
                                            "toggleDisplayMoves",
                                            "newGame",
                                            "replayLastMove",
                                            "previousMove",
                                            "nextMove",
                                            "cancelMove",
                                            "showMenu",
                                            "hideMenu",
                                            "hint",
                                            "typeMove",
                                            "toggleCursor",
                                            "cursorSelect",
                                            "speakPosition",
                                            "speakPieces",
                                            "line",
                                            "menuUp",
                                            "menuDown",
                                            "menuLeft",
                                            "menuRight",
                                            "moveCursor"};
    // The kind is used directly as an index, so a kind added to or moved in the enum needs its
    // name at the same place in the table.
    std::string call = names[int(command.kind)];
    if (command.kind == Kind::WheelZoom || command.kind == Kind::MoveCursor) {
      // The cast to a signed type makes a backward notch read "wheelZoom -120" rather than a huge
      // positive number. For the cursor the number is that of the CursorKey.
      call += " " + std::to_string(int32_t(command.movement));
    }
    // The move line opens on its first key, as the application's does, and Escape closes it.
    if (command.kind == Kind::MoveLineKey) {
      // Backspace has no printable form, so it is recorded as "line erase". Other characters stand
      // as they are, with their case: 'N' gives "line N".
      call += command.movement == '\b' ? std::string(" erase")
                                       : " " + std::string(1, char(command.movement));
      // The flag changes during the command, so a context taken later in the same frame already
      // shows the line open. A move typed within one frame depends on this for its signs, which
      // are dropped while the line is closed.
      lineOpen = true;
    }
    if (command.kind == Kind::TypeMove) lineOpen = true;
    // Enter has no such effect here: lineOpen stays as it was after it.
    if (command.kind == Kind::Escape) lineOpen = false;
    if (command.kind == Kind::ShowMenu || command.kind == Kind::HideMenu) {
      menu = command.kind == Kind::ShowMenu;
    }
    // The list grows over all frames and is not cleared here, so a test compares everything since
    // the fixture was made, or clears it itself.
    calls.push_back(call);
  }
};

// A manager with the frame's state around it: feed events, run frames, read what came out.
struct InputFrame {
  // Declared because the constructor below would otherwise take away the default one.
  InputFrame() = default;
  explicit InputFrame(const KeyMap& map) : manager(map) {}

  InputDeviceManager manager;
  RecordingCommands commands;
  InputState state;
  ui::TypedText typed;
  // These outlive a frame: handleInput gets them by reference, and a zoom key held in one frame
  // must still count in the next.
  bool zoomPlusHeld = false, zoomMinusHeld = false;

  // This only hands the event to the manager. Commands, text and rates change when frame() runs.
  void feed(const AppEvent& e) { manager.feed(e); }
  // One call reads at most ten events of each device, so a longer queue needs more calls: 21
  // keyboard events take three.
  void frame() { handleInput(&manager, state, commands, typed, zoomPlusHeld, zoomMinusHeld); }
  // Both events go in before the frame, so the key is no longer held when it ends. To test a held
  // key, feed the press alone and then call frame().
  void press(int scancode) {
    feed(key(scancode, true));
    feed(key(scancode, false));
    frame();
  }
};

}  // namespace korvelan::input::testing
