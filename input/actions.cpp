/*
 * Fixed tables, filled in while compiling, tie each action number to a key page row, a device
 * semantic and a default input, and small lookups read them. The default input is worked out from
 * the semantic: four special values stand for axes, mouse button and wheel, and keyboard values go
 * through a scan code table. A second index leads from an action number back to its row, since the
 * two orders differ. Accelerator keys have a table of their own, matched on key and modifiers
 * together. Nothing here changes at run time, so the lookups need no set-up and no order of calls.
 */
#include "input/actions.h"

#include <array>

namespace korvelan::input {

namespace {

using Kind = Binding::Kind;

// Keyboard semantics are 0x81000400 + the key's code in the scan-code set of the PC keyboard;
// the mouse and the axes have semantics of their own.
constexpr uint32_t KeyboardSemantic = 0x81000400;
// The rows of the action table repeat these four values as literals. A value changed in one place
// only would leave its row without a default input, and the static_assert below would stop the
// build.
constexpr uint32_t MouseButton0Semantic = 0x8200040C;
constexpr uint32_t MouseWheelSemantic = 0x82000308;
constexpr uint32_t LateralAxisSemantic = 0x24008201;
constexpr uint32_t VerticalAxisSemantic = 0x24010202;

// PC scan code → USB HID usage id, for the keys the table uses.
struct KeyCode {
  uint8_t pc;
  uint8_t hid;
};
// Scan codes from 0x80 up are the second key of a pair or an arrow: Return is 0x1C and keypad
// Enter 0x9C, left Ctrl 0x1D and right Ctrl 0x9D. The search goes by value, so the order of
// entries is free, but each scan code should appear once because the first match wins.
constexpr KeyCode keyCodes[] = {
    {0x01, 41},                                                   // Escape
    {0x02, 30},  {0x03, 31}, {0x04, 32}, {0x05, 33}, {0x06, 34},  // 1 … 5
    {0x07, 35},  {0x08, 36}, {0x09, 37}, {0x0A, 38}, {0x0B, 39},  // 6 … 9, 0
    {0x0E, 42},                                                   // Backspace
    {0x0F, 43},                                                   // Tab
    {0x10, 20},  {0x11, 26}, {0x12, 8},  {0x13, 21}, {0x14, 23},  // Q W E R T
    {0x15, 28},  {0x16, 24}, {0x17, 12}, {0x18, 18}, {0x19, 19},  // Y U I O P
    {0x1C, 40},                                                   // Return
    {0x1D, 224},                                                  // left Ctrl
    {0x1E, 4},   {0x1F, 22}, {0x20, 7},  {0x21, 9},  {0x22, 10},  // A S D F G
    {0x23, 11},  {0x24, 13}, {0x25, 14}, {0x26, 15},              // H J K L
    {0x2C, 29},  {0x2D, 27}, {0x2E, 6},  {0x2F, 25}, {0x30, 5},   // Z X C V B
    {0x31, 17},  {0x32, 16},                                      // N M
    {0x39, 44},                                                   // Space
    {0x3B, 58},  {0x3C, 59}, {0x3D, 60},                          // F1 F2 F3
    {0x3E, 61},  {0x3F, 62}, {0x40, 63},                          // F4 F5 F6
    {0x47, 95},  {0x48, 96}, {0x49, 97},                          // keypad 7 8 9
    {0x4A, 86},                                                   // keypad −
    {0x4B, 92},  {0x4C, 93}, {0x4D, 94},                          // keypad 4 5 6
    {0x4E, 87},                                                   // keypad +
    {0x4F, 89},  {0x50, 90}, {0x51, 91}, {0x52, 98},              // keypad 1 2 3 0
    {0x58, 69},                                                   // F12
    {0x9C, 88},                                                   // keypad Enter
    {0x9D, 228},                                                  // right Ctrl
    {0xC8, 82},  {0xCB, 80}, {0xCD, 79}, {0xD0, 81},              // Up Left Right Down
};

// For 0x810004CB, no case matches, the upper 24 bits equal KeyboardSemantic, and the low byte 0xCB
// finds usage 80, the Left arrow. It must stay constexpr, because the action table calls it while
// compiling.
constexpr Binding bindingOf(uint32_t semantic) {
  switch (semantic) {
    case LateralAxisSemantic:
      return {Kind::ControllerAxis, 0};
    case VerticalAxisSemantic:
      return {Kind::ControllerAxis, 1};
    case MouseButton0Semantic:
      return {Kind::MouseButton, 1};
    case MouseWheelSemantic:
      return {Kind::MouseWheel, 0};
    default:
      break;
  }
  // The mask drops only the key's code. The mouse button's 0x8200040C becomes 0x82000400 and would
  // not pass as a key.
  if ((semantic & 0xFFFFFF00u) == KeyboardSemantic) {
    for (const KeyCode& k : keyCodes) {
      if (k.pc == (semantic & 0xFFu)) return {Kind::Key, k.hid};
    }
  }
  // An unknown device or a scan code absent from keyCodes ends here with Kind::None, which callers
  // can test for.
  return {};
}

// Fills in the default binding, so a row can't disagree with its own semantic. `number` must be
// the row's position counted from 1: actionRow finds rows by position, while rowsByAction stores
// this number.
constexpr ActionRow row(int number, ActionId id, uint32_t semantic, uint32_t flags,
                        const char* name) {
  return {number, id, semantic, flags, name, bindingOf(semantic)};
}

// The key page shows the actions in this order. The action numbers do not always rise with the
// rows: F2 and F3, Help and the two zoom keys stand apart.
constexpr std::array<ActionRow, ActionCount> actions = {{
    row(1, ActionId(1), 0x24008201, 0, "Rotation left/right"),
    row(2, ActionId(2), 0x24010202, 0, "Rotation up/down"),
    row(3, ActionId(3), 0x810004CB, 0, "Rotation on the left"),
    row(4, ActionId(4), 0x810004CD, 0, "Rotation on the right"),
    row(5, ActionId(5), 0x810004C8, 0, "Rotation up"),
    row(6, ActionId(6), 0x810004D0, 0, "Rotation down"),
    row(7, ActionId(8), 0x8100043C, ActionFixed, "Screen configuration"),
    row(8, ActionId(7), 0x8100043D, ActionFixed, "Keyboard configuration"),
    row(9, ActionId(11), 0x8200040C, 0, "Selection"),
    row(10, ActionId(13), 0x82000308, 0, "Zoom"),
    row(11, ActionId(12), 0x81000458, 0, "Stats"),
    row(12, ActionId(14), 0x8100041D, 0, "Show/hide menu"),
    row(13, ActionId(15), 0x8100049D, 0, "Show/hide menu"),
    row(14, ActionId(16), 0x81000401, 0, "Escape"),
    row(15, ActionId(18), 0x8100041E, 0, ""),
    row(16, ActionId(19), 0x81000430, 0, ""),
    row(17, ActionId(20), 0x8100042E, 0, "Load a game..."),
    row(18, ActionId(21), 0x81000420, 0, ""),
    row(19, ActionId(22), 0x81000412, 0, ""),
    row(20, ActionId(23), 0x81000421, 0, ""),
    row(21, ActionId(24), 0x81000422, 0, ""),
    row(22, ActionId(25), 0x81000423, 0, "Hint"),
    row(23, ActionId(26), 0x81000417, 0, ""),
    row(24, ActionId(27), 0x81000424, 0, ""),
    row(25, ActionId(28), 0x81000425, 0, ""),
    row(26, ActionId(29), 0x81000426, 0, "Show moves"),
    row(27, ActionId(30), 0x81000432, 0, ""),
    row(28, ActionId(31), 0x81000431, 0, ""),
    row(29, ActionId(32), 0x81000418, 0, ""),
    row(30, ActionId(33), 0x81000419, 0, ""),
    row(31, ActionId(34), 0x81000410, 0, ""),
    row(32, ActionId(35), 0x81000413, 0, "Reply the last move..."),
    row(33, ActionId(36), 0x8100041F, 0, "Save a game..."),
    row(34, ActionId(37), 0x81000414, 0, ""),
    row(35, ActionId(38), 0x81000416, 0, ""),
    row(36, ActionId(39), 0x8100042F, 0, ""),
    row(37, ActionId(40), 0x81000411, 0, ""),
    row(38, ActionId(41), 0x8100042D, 0, ""),
    row(39, ActionId(42), 0x81000415, 0, ""),
    row(40, ActionId(43), 0x8100042C, 0, ""),
    row(41, ActionId(44), 0x8100040B, 0, ""),
    row(42, ActionId(45), 0x81000402, 0, ""),
    row(43, ActionId(46), 0x81000403, 0, ""),
    row(44, ActionId(47), 0x81000404, 0, ""),
    row(45, ActionId(48), 0x81000405, 0, ""),
    row(46, ActionId(49), 0x81000406, 0, ""),
    row(47, ActionId(50), 0x81000407, 0, ""),
    row(48, ActionId(51), 0x81000408, 0, ""),
    row(49, ActionId(52), 0x81000409, 0, ""),
    row(50, ActionId(53), 0x8100040A, 0, ""),
    row(51, ActionId(54), 0x81000452, 0, ""),
    row(52, ActionId(55), 0x8100044F, 0, ""),
    row(53, ActionId(56), 0x81000450, 0, ""),
    row(54, ActionId(57), 0x81000451, 0, ""),
    row(55, ActionId(58), 0x8100044B, 0, "Previous move"),
    row(56, ActionId(59), 0x8100044C, 0, "Next move"),
    row(57, ActionId(60), 0x8100044D, 0, ""),
    row(58, ActionId(61), 0x81000447, 0, ""),
    row(59, ActionId(62), 0x81000448, 0, ""),
    row(60, ActionId(63), 0x81000449, 0, ""),
    row(61, ActionId(64), 0x8100040E, 0, "Cancel the last move"),
    row(62, ActionId(65), 0x8100041C, 0, ""),
    row(63, ActionId(66), 0x8100049C, 0, ""),
    row(64, ActionId(17), 0x8100043B, 0, "Help"),
    row(65, ActionId(10), 0x8100044A, 0, "Zoom -"),
    row(66, ActionId(9), 0x8100044E, 0, "Zoom +"),
    row(67, TypeMove, 0x8100040F, 0, "Type a move"),
    row(68, BoardCursor, 0x8100043E, 0, "Board cursor"),
    row(69, CursorSelect, 0x81000439, 0, "Pick/place at the cursor"),
    row(70, SpeakPosition, 0x8100043F, 0, "Speak the position"),
    row(71, SpeakPieces, 0x81000440, 0, "Speak the pieces"),
}};

// Every semantic of the table has an input on our devices.
constexpr bool everyRowBound() {
  // Also catches a table that is too short: elements left without an initializer have Kind::None.
  for (const ActionRow& r : actions) {
    if (r.defaultBinding.kind == Kind::None) return false;
  }
  return true;
}
// A new row whose key is missing from keyCodes fails here, at build time, instead of becoming an
// action that no input triggers.
static_assert(everyRowBound());

// Indexed by action number, hence one element more than there are actions; element 0 stays 0 for
// NoAction. Action 8 is declared in row 7, so rowsByAction[8] is 7. If two rows declared the same
// action, the later would win.
constexpr std::array<int, ActionCount + 1> rowsByAction = [] {
  std::array<int, ActionCount + 1> rows{};
  for (const ActionRow& r : actions) rows[std::size_t(r.id)] = r.row;
  return rows;
}();

// Alt+Enter on the keypad is the same accelerator as on the main block.
constexpr int EscapeKey = 41, ReturnKey = 40, KeypadEnterKey = 88, XKey = 27, VKey = 25, CKey = 6;
// Several of these keys also have plain actions in the table above, such as Escape, Return and V.
// The modifier is what sets the accelerator apart.
constexpr platform::Accelerator acceleratorTable[] = {
    {EscapeKey, platform::kModShift, platform::kCommandExit},
    {ReturnKey, platform::kModAlt, platform::kCommandToggleFullScreen},
    {KeypadEnterKey, platform::kModAlt, platform::kCommandToggleFullScreen},
    {XKey, platform::kModAlt, platform::kCommandExit},
    {VKey, platform::kModCtrl, CommandPaste},
    {CKey, platform::kModCtrl, CommandCopy},
};

}  // namespace

// The span views static storage, so it stays valid for the whole run.
std::span<const ActionRow> actionTable() {
  return actions;
}

// Rows count from 1 and the array from 0: row 71 is element 70.
const ActionRow* actionRow(int row) {
  if (row < 1 || row > ActionCount) return nullptr;
  return &actions[std::size_t(row - 1)];
}

// The range check comes first because `id` indexes rowsByAction directly. An action that no row
// declared would give row 0 there, and so nullptr from actionRow.
const ActionRow* rowOfAction(int id) {
  if (id < 1 || id > ActionCount) return nullptr;
  return actionRow(rowsByAction[std::size_t(id)]);
}

Binding bindingForSemantic(uint32_t semantic) {
  return bindingOf(semantic);
}

// The switch has no default, so a compiler can warn when a new kind of binding is not handled.
bool bindingFits(const ActionRow& row, const Binding& binding) {
  switch (binding.kind) {
    case Kind::None:
      return true;
    case Kind::ControllerAxis:
      return row.id == LateralAxis || row.id == VerticalAxis;
    case Kind::MouseWheel:
      return row.id == WheelZoom;
    case Kind::Key:
    case Kind::MouseButton:
    case Kind::ControllerButton:
      // Keys and buttons are interchangeable here: Selection, a mouse button by default, may also
      // take a key. The axes and the wheel are left out because their events carry an amount, not
      // just a press or release.
      return row.id != LateralAxis && row.id != VerticalAxis && row.id != WheelZoom;
  }
  return false;
}

std::span<const platform::Accelerator> accelerators() {
  return acceleratorTable;
}

// Releases count as well as presses, so both halves of a keystroke can be recognised. Modifiers
// are compared for equality: an event that reports Ctrl and Shift with V does not match Ctrl+V.
bool isAccelerator(const platform::AppEvent& event) {
  if (event.kind != platform::EventKind::KeyDown && event.kind != platform::EventKind::KeyUp) {
    return false;
  }
  for (const platform::Accelerator& a : acceleratorTable) {
    if (a.scancode == event.scancode && a.modifiers == event.modifiers) return true;
  }
  return false;
}

}  // namespace korvelan::input
