#include "input/handle_input.h"

#include <cmath>
#include <string_view>

namespace korvelan::input {

namespace {

struct Frame {
  InputState& state;
  InputCommands& commands;
  ui::TypedText& typed;
  bool& zoomPlusHeld;
  bool& zoomMinusHeld;
};

// The digit of a digit or keypad-digit action.
char digitOf(int id) {
  return char('0' + (id >= Keypad0 ? id - Keypad0 : id - Digit0));
}

void dispatch(const InputEvent& event, DeviceInputState& s, Frame& f) {
  const bool pressed = event.data == PressedData;
  const float value = float(int32_t(event.data)) / 100.0f;
  const InputContext c = f.commands.context();
  const auto command = [&f](InputCommand::Kind kind, uint32_t movement = 0) {
    f.commands.apply({kind, movement});
  };
  using Kind = InputCommand::Kind;
  const int id = event.action;

  // The move line. Closed, it opens on a key that starts a move: a file letter a-g, K, Q, O
  // (castling) or 0 (0-0), any letter with Shift (Nf3, Rd1, H4), or Tab; L, N, R, H and the
  // digits keep their actions. Open, it takes every letter, digit and sign typed until Enter
  // plays it or Escape closes it.
  const bool lineOpen = c.moveLineOpen && !c.textEntry;
  const bool shifted = (event.data & ShiftedData) != 0;
  if (id == TypedCharacter) {
    if (lineOpen) command(Kind::MoveLineKey, event.data);
    return;
  }
  if (id >= LetterA && id <= LetterZ) {
    if ((event.data & PressedData) == 0) return;  // a release
    const char letter = char('a' + (id - LetterA));
    if (!c.textEntry) {
      const bool startsMove = std::string_view("abcdefgkqo").find(letter) != std::string_view::npos;
      if (lineOpen || (c.moveLineMayOpen && (shifted || startsMove))) {
        return command(Kind::MoveLineKey, uint32_t(shifted ? letter - 'a' + 'A' : letter));
      }
      if (id == LetterL) return command(Kind::ToggleDisplayMoves);
      if (id == LetterN) {
        if (!c.demoMode && !c.computerSearching) command(Kind::NewGame);
        return;
      }
      if (id == LetterR) return command(Kind::ReplayLastMove);
      if (id == LetterH) return command(Kind::Hint);
    }
    f.typed.type(letter);
    return;
  }
  if (id >= Digit0 && id <= Keypad9) {
    if ((event.data & PressedData) == 0) return;  // a release
    const char digit = digitOf(id);
    if (c.textEntry) return f.typed.type(digit);
    // A digit with Shift is the sign its key makes, which comes as a typed character.
    if (lineOpen) {
      if (!shifted) command(Kind::MoveLineKey, uint32_t(digit));
      return;
    }
    if (digit == '0' && c.moveLineMayOpen && !shifted) return command(Kind::MoveLineKey, '0');
    if (digit == '4') return command(Kind::PreviousMove);
    if (digit == '6') return command(Kind::NextMove);
    if (digit != '0' && digit != '1') f.typed.type(digit);
    return;
  }

  // Rows and pages the keys are on take the arrows' presses; a release still lets the camera go.
  const bool rowArrow = (id == RotateUp || id == RotateDown) && c.menuKeys;
  const bool pageArrow = (id == RotateLeft || id == RotateRight) && c.pageKeys;
  if (rowArrow || pageArrow) {
    if (pressed) {
      command(id == RotateUp     ? Kind::MenuUp
              : id == RotateDown ? Kind::MenuDown
              : id == RotateLeft ? Kind::MenuLeft
                                 : Kind::MenuRight);
    } else {
      (id == RotateUp     ? s.upHeld
       : id == RotateDown ? s.downHeld
       : id == RotateLeft ? s.leftHeld
                          : s.rightHeld) = false;
    }
    return;
  }

  switch (id) {
    case LateralAxis:
      s.lateralAxis = -value;
      break;
    case VerticalAxis:
      s.verticalAxis = -value;
      break;
    case RotateLeft:
      if (pressed && c.cursorShown) return command(Kind::MoveCursor, uint32_t(CursorKey::Left));
      if (!c.demoMode) s.leftHeld = pressed;
      break;
    case RotateRight:
      if (pressed && c.cursorShown) return command(Kind::MoveCursor, uint32_t(CursorKey::Right));
      if (!c.demoMode) s.rightHeld = pressed;
      break;
    case RotateUp:
      if (pressed && c.cursorShown) return command(Kind::MoveCursor, uint32_t(CursorKey::Up));
      if (!c.demoMode) s.upHeld = pressed;
      break;
    case RotateDown:
      if (pressed && c.cursorShown) return command(Kind::MoveCursor, uint32_t(CursorKey::Down));
      if (!c.demoMode) s.downHeld = pressed;
      break;
    case KeyConfiguration:
      if (pressed) f.state.configureInputRequested = true;
      break;
    case DisplayConfiguration:
      if (pressed) f.state.configureDisplayRequested = true;
      break;
    case ZoomPlus:
      f.zoomPlusHeld = pressed && !c.demoMode;
      break;
    case ZoomMinus:
      f.zoomMinusHeld = pressed && !c.demoMode;
      break;
    case Selection:
      if (pressed && c.inputAllowed) {
        f.commands.apply({Kind::Click, 0, event.pointer});
      }
      break;
    case Stats:
      if (pressed) command(Kind::ToggleStats);
      break;
    case WheelZoom:
      command(Kind::WheelZoom, event.data);
      break;
    case MenuLeftCtrl:
    case MenuRightCtrl:
      // In demo mode Ctrl can only show the menu.
      if (pressed) command(c.demoMode || !c.menuVisible ? Kind::ShowMenu : Kind::HideMenu);
      break;
    case Escape:
      // An open move line closes even while the computer thinks.
      if (pressed && (c.inputAllowed || lineOpen)) command(Kind::Escape);
      break;
    case Help:
      if (pressed) command(Kind::OpenHelp);
      break;
    case Backspace:
      if (!pressed) break;
      if (c.textEntry) {
        f.typed.backspace();
      } else if (lineOpen) {
        command(Kind::MoveLineKey, '\b');
      } else {
        command(Kind::CancelMove);
      }
      break;
    case Enter:
    case KeypadEnter:
      if (pressed) command(Kind::Enter);
      break;
    case TypeMove:
      if (pressed && !c.textEntry && !c.demoMode) command(Kind::TypeMove);
      break;
    case BoardCursor:
      if (pressed) command(Kind::ToggleCursor);
      break;
    case CursorSelect:
      if (pressed && c.inputAllowed) command(Kind::CursorSelect);
      break;
    case SpeakPosition:
      if (pressed) command(Kind::SpeakPosition);
      break;
    case SpeakPieces:
      if (pressed) command(Kind::SpeakPieces);
      break;
    default:
      break;  // outside 1 … 71
  }
}

}  // namespace

void handleInput(InputDeviceManager* manager, InputState& state, InputCommands& commands,
                 ui::TypedText& typed, bool& zoomPlusHeld, bool& zoomMinusHeld) {
  // No devices, nothing to read.
  if (!manager) return;
  Frame frame{state, commands, typed, zoomPlusHeld, zoomMinusHeld};

  // Each device's events, at most ten a frame, in order.
  for (InputDevice& device : manager->devices()) {
    InputEvent events[EventsReadPerFrame];
    const int n = device.read(events);
    for (int i = 0; i < n; ++i) dispatch(events[i], device.state(), frame);
  }

  // The rates. Within a device a held key overrides its axis; a later device's held key
  // overrides the earlier ones, a later axis only a smaller rate.
  state.yawRate = 0;
  state.pitchRate = 0;
  for (const InputDevice& device : manager->devices()) {
    const DeviceInputState& s = device.state();
    if (std::fabs(s.lateralAxis) > std::fabs(state.yawRate)) state.yawRate = s.lateralAxis;
    if (std::fabs(s.verticalAxis) > std::fabs(state.pitchRate)) state.pitchRate = s.verticalAxis;
    if (s.leftHeld) {
      state.yawRate = 1;
    } else if (s.rightHeld) {
      state.yawRate = -1;
    }
    if (s.upHeld) {
      state.pitchRate = 1;
    } else if (s.downHeld) {
      state.pitchRate = -1;
    }
  }
}

}  // namespace korvelan::input
