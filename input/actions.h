// The input actions: one table of 71 rows, each an action number, the device semantic it was
// declared with, whether the player may remap it, its label on the key page and the input it is
// bound to by default. Beside it, the accelerator keys that the window turns into commands, so
// that every key the program knows sits in this one file.
#pragma once

#include <cstdint>
#include <span>

#include "platform/application.h"

namespace korvelan::input {

// ---- Bindings

// One input on our devices. Key codes are scancodes (USB HID usage ids, as AppEvent carries
// them); mouse buttons count from 1 (left); the wheel has code 0; controller axes and buttons
// are the controller's own numbers.
struct Binding {
  enum class Kind : uint8_t {
    None,
    Key,
    MouseButton,
    MouseWheel,
    ControllerAxis,
    ControllerButton
  };
  Kind kind = Kind::None;
  int code = 0;
  friend bool operator==(const Binding&, const Binding&) = default;
};

// ---- Action numbers

// What an event does is decided by its action number alone (handle_input.cpp).
enum ActionId : int {
  NoAction = 0,
  LateralAxis = 1,
  VerticalAxis = 2,
  RotateLeft = 3,
  RotateRight = 4,
  RotateUp = 5,
  RotateDown = 6,
  KeyConfiguration = 7,      // F3
  DisplayConfiguration = 8,  // F2
  ZoomPlus = 9,
  ZoomMinus = 10,
  Selection = 11,  // mouse button
  Stats = 12,      // F12
  WheelZoom = 13,
  MenuLeftCtrl = 14,
  MenuRightCtrl = 15,
  Escape = 16,
  Help = 17,  // F1
  LetterA = 18,
  LetterH = 25,
  LetterL = 29,
  LetterN = 31,
  LetterR = 35,
  LetterZ = 43,
  Digit0 = 44,  // 0 … 9: 44 … 53
  Digit9 = 53,
  Keypad0 = 54,  // keypad 0 … 9: 54 … 63
  Keypad9 = 63,
  Backspace = 64,
  Enter = 65,
  KeypadEnter = 66,
  TypeMove = 67,       // Tab: opens the move line
  BoardCursor = 68,    // F4: shows or hides the cursor square on the board
  CursorSelect = 69,   // Space: picks or places at the cursor square
  SpeakPosition = 70,  // F5
  SpeakPieces = 71,    // F6
};

inline constexpr int ActionCount = 71;

// ---- The action map

inline constexpr char ActionMapName[] = "Korvelan2";
inline constexpr char ActionMapGuid[] = "{EAF3B746-27AF-43CD-BD35-F346D30CAC74}";
inline constexpr uint32_t ActionGenre = 0x24000000;  // the genre of the two axis semantics
inline constexpr uint32_t ActionFixed = 0x10;        // the player cannot remap the action
inline constexpr int DeviceBufferSize = 128;         // events buffered per device
inline constexpr int EventsReadPerFrame = 10;        // events read per device and frame
inline constexpr int AxisRange = 100;                // axes report −100 … 100
inline constexpr int AxisDeadZonePercent = 5;        // of the axis's travel, around its centre
inline constexpr uint32_t PressedData = 0x80;        // event data of a press; a release is 0
inline constexpr int WheelNotchData = 120;           // event data of one notch away from the user

struct ActionRow {
  int row;  // 1 … 71, the order of the key page
  ActionId id;
  uint32_t semantic;  // the device semantic of the action (keyboard, mouse or genre axis)
  uint32_t flags;     // ActionFixed or 0
  const char* name;   // "" when the action has no label
  Binding defaultBinding;

  bool fixed() const { return (flags & ActionFixed) != 0; }
};

// The 71 rows in their order.
std::span<const ActionRow> actionTable();
// Row 1 … 71; nullptr outside.
const ActionRow* actionRow(int row);
// The row that declares `id`; nullptr for a number outside 1 … 71.
const ActionRow* rowOfAction(int id);

// The input a semantic stands for on our devices: keyboard semantics give the key's scancode,
// the mouse semantics the left button and the wheel, the genre's two axes the first
// controller's left stick (X, then Y). Kind::None for a semantic we have no input for.
Binding bindingForSemantic(uint32_t semantic);

// Whether `binding` can drive the action of `row`: the two axes take controller axes, the zoom
// wheel takes the mouse wheel, every other action takes a key or a button. Kind::None (unbound)
// fits every row.
bool bindingFits(const ActionRow& row, const Binding& binding);

// ---- Accelerators

// The keys the window turns into commands: Shift+Escape and Alt+X close the program, Alt+Enter
// switches between full screen and a window, Ctrl+V pastes a position or game and Ctrl+C copies
// the game. Such a key press is not an action as well.
inline constexpr int CommandPaste = 40020;
inline constexpr int CommandCopy = 40021;
std::span<const platform::Accelerator> accelerators();
bool isAccelerator(const platform::AppEvent& event);

}  // namespace korvelan::input
