#include "input/handle_input.h"

#include <cmath>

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

  if (id >= LetterA && id <= LetterZ) {
    if (!pressed) return;
    if (!c.textEntry) {
      if (id == LetterL) return command(Kind::ToggleDisplayMoves);
      if (id == LetterN) {
        if (!c.demoMode && !c.computerSearching) command(Kind::NewGame);
        return;
      }
      if (id == LetterR) return command(Kind::ReplayLastMove);
      if (id == LetterH) return command(Kind::Hint);
    }
    f.typed.type(char('a' + (id - LetterA)));
    return;
  }
  if (id >= Digit0 && id <= Keypad9) {
    if (!pressed) return;
    const char digit = digitOf(id);
    if (c.textEntry) return f.typed.type(digit);
    if (digit == '4') return command(Kind::PreviousMove);
    if (digit == '6') return command(Kind::NextMove);
    if (digit != '0' && digit != '1') f.typed.type(digit);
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
      if (pressed && c.inputAllowed) command(Kind::Escape);
      break;
    case Help:
      if (pressed) command(Kind::OpenHelp);
      break;
    case Backspace:
      if (!pressed) break;
      if (c.textEntry) {
        f.typed.backspace();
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
