// The action table as the game declares it, the default input of every semantic, and the
// accelerator keys.
#include "input/actions.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace korvelan::input {
namespace {

using Kind = Binding::Kind;

// One expected line of the table. `row` is the position counted from 1 and `id` the action number,
// and the two can differ: row 7 holds action 8, row 8 holds action 7, and row 64 holds action 17.
struct ExpectedRow {
  int row;
  int id;
  uint32_t semantic;
  // Either 0 or 0x10. Rows 7 and 8 alone carry 0x10, the value the row test ties to fixed().
  uint32_t flags;
  // Empty for many rows and not unique ("Show/hide menu" stands on rows 12 and 13), so a name
  // cannot identify an action.
  const char* name;
  // The text expectedBinding looks up. Rows 1 and 2 share the same one, so the row test has to
  // tell them apart before the lookup.
  const char* constant;
};

// The table of the action format, row by row: row, action number, semantic, flags, name, and
// the semantic's constant.
const ExpectedRow expectedRows[] = {
    {1, 1, 0x24008201, 0, "Rotation left/right", "axis of the genre"},
    {2, 2, 0x24010202, 0, "Rotation up/down", "axis of the genre"},
    {3, 3, 0x810004CB, 0, "Rotation on the left", "DIKEYBOARD_LEFT"},
    {4, 4, 0x810004CD, 0, "Rotation on the right", "DIKEYBOARD_RIGHT"},
    {5, 5, 0x810004C8, 0, "Rotation up", "DIKEYBOARD_UP"},
    {6, 6, 0x810004D0, 0, "Rotation down", "DIKEYBOARD_DOWN"},
    {7, 8, 0x8100043C, 0x10, "Screen configuration", "DIKEYBOARD_F2"},
    {8, 7, 0x8100043D, 0x10, "Keyboard configuration", "DIKEYBOARD_F3"},
    {9, 11, 0x8200040C, 0, "Selection", "DIMOUSE_BUTTON0"},
    {10, 13, 0x82000308, 0, "Zoom", "DIMOUSE_WHEEL"},
    {11, 12, 0x81000458, 0, "Stats", "DIKEYBOARD_F12"},
    {12, 14, 0x8100041D, 0, "Show/hide menu", "DIKEYBOARD_LCONTROL"},
    {13, 15, 0x8100049D, 0, "Show/hide menu", "DIKEYBOARD_RCONTROL"},
    {14, 16, 0x81000401, 0, "Escape", "DIKEYBOARD_ESCAPE"},
    {15, 18, 0x8100041E, 0, "", "DIKEYBOARD_A"},
    {16, 19, 0x81000430, 0, "", "DIKEYBOARD_B"},
    {17, 20, 0x8100042E, 0, "Load a game...", "DIKEYBOARD_C"},
    {18, 21, 0x81000420, 0, "", "DIKEYBOARD_D"},
    {19, 22, 0x81000412, 0, "", "DIKEYBOARD_E"},
    {20, 23, 0x81000421, 0, "", "DIKEYBOARD_F"},
    {21, 24, 0x81000422, 0, "", "DIKEYBOARD_G"},
    {22, 25, 0x81000423, 0, "Hint", "DIKEYBOARD_H"},
    {23, 26, 0x81000417, 0, "", "DIKEYBOARD_I"},
    {24, 27, 0x81000424, 0, "", "DIKEYBOARD_J"},
    {25, 28, 0x81000425, 0, "", "DIKEYBOARD_K"},
    {26, 29, 0x81000426, 0, "Show moves", "DIKEYBOARD_L"},
    {27, 30, 0x81000432, 0, "", "DIKEYBOARD_M"},
    {28, 31, 0x81000431, 0, "", "DIKEYBOARD_N"},
    {29, 32, 0x81000418, 0, "", "DIKEYBOARD_O"},
    {30, 33, 0x81000419, 0, "", "DIKEYBOARD_P"},
    {31, 34, 0x81000410, 0, "", "DIKEYBOARD_Q"},
    {32, 35, 0x81000413, 0, "Reply the last move...", "DIKEYBOARD_R"},
    {33, 36, 0x8100041F, 0, "Save a game...", "DIKEYBOARD_S"},
    {34, 37, 0x81000414, 0, "", "DIKEYBOARD_T"},
    {35, 38, 0x81000416, 0, "", "DIKEYBOARD_U"},
    {36, 39, 0x8100042F, 0, "", "DIKEYBOARD_V"},
    {37, 40, 0x81000411, 0, "", "DIKEYBOARD_W"},
    {38, 41, 0x8100042D, 0, "", "DIKEYBOARD_X"},
    {39, 42, 0x81000415, 0, "", "DIKEYBOARD_Y"},
    {40, 43, 0x8100042C, 0, "", "DIKEYBOARD_Z"},
    {41, 44, 0x8100040B, 0, "", "DIKEYBOARD_0"},
    {42, 45, 0x81000402, 0, "", "DIKEYBOARD_1"},
    {43, 46, 0x81000403, 0, "", "DIKEYBOARD_2"},
    {44, 47, 0x81000404, 0, "", "DIKEYBOARD_3"},
    {45, 48, 0x81000405, 0, "", "DIKEYBOARD_4"},
    {46, 49, 0x81000406, 0, "", "DIKEYBOARD_5"},
    {47, 50, 0x81000407, 0, "", "DIKEYBOARD_6"},
    {48, 51, 0x81000408, 0, "", "DIKEYBOARD_7"},
    {49, 52, 0x81000409, 0, "", "DIKEYBOARD_8"},
    {50, 53, 0x8100040A, 0, "", "DIKEYBOARD_9"},
    {51, 54, 0x81000452, 0, "", "DIKEYBOARD_NUMPAD0"},
    {52, 55, 0x8100044F, 0, "", "DIKEYBOARD_NUMPAD1"},
    {53, 56, 0x81000450, 0, "", "DIKEYBOARD_NUMPAD2"},
    {54, 57, 0x81000451, 0, "", "DIKEYBOARD_NUMPAD3"},
    {55, 58, 0x8100044B, 0, "Previous move", "DIKEYBOARD_NUMPAD4"},
    {56, 59, 0x8100044C, 0, "Next move", "DIKEYBOARD_NUMPAD5"},
    {57, 60, 0x8100044D, 0, "", "DIKEYBOARD_NUMPAD6"},
    {58, 61, 0x81000447, 0, "", "DIKEYBOARD_NUMPAD7"},
    {59, 62, 0x81000448, 0, "", "DIKEYBOARD_NUMPAD8"},
    {60, 63, 0x81000449, 0, "", "DIKEYBOARD_NUMPAD9"},
    {61, 64, 0x8100040E, 0, "Cancel the last move", "DIKEYBOARD_BACK"},
    {62, 65, 0x8100041C, 0, "", "DIKEYBOARD_RETURN"},
    {63, 66, 0x8100049C, 0, "", "DIKEYBOARD_NUMPADENTER"},
    {64, 17, 0x8100043B, 0, "Help", "DIKEYBOARD_F1"},
    {65, 10, 0x8100044A, 0, "Zoom -", "DIKEYBOARD_SUBTRACT"},
    {66, 9, 0x8100044E, 0, "Zoom +", "DIKEYBOARD_ADD"},
    {67, 67, 0x8100040F, 0, "Type a move", "DIKEYBOARD_TAB"},
    {68, 68, 0x8100043E, 0, "Board cursor", "DIKEYBOARD_F4"},
    {69, 69, 0x81000439, 0, "Pick/place at the cursor", "DIKEYBOARD_SPACE"},
    {70, 70, 0x8100043F, 0, "Speak the position", "DIKEYBOARD_F5"},
    {71, 71, 0x81000440, 0, "Speak the pieces", "DIKEYBOARD_F6"},
};

// The key, button or axis each constant stands for on our devices.
Binding expectedBinding(const std::string& constant) {
  // Holds the inputs that the arithmetic further down cannot produce. Zero is among them because
  // its code follows nine instead of preceding one: 39 after 38 on the main keys, 98 after 97 on
  // the keypad. The axis entries end in the row number, which the caller appends.
  static const std::map<std::string, Binding> named = {
      {"axis of the genre/1", {Kind::ControllerAxis, 0}},
      {"axis of the genre/2", {Kind::ControllerAxis, 1}},
      {"DIKEYBOARD_LEFT", {Kind::Key, 80}},
      {"DIKEYBOARD_RIGHT", {Kind::Key, 79}},
      {"DIKEYBOARD_UP", {Kind::Key, 82}},
      {"DIKEYBOARD_DOWN", {Kind::Key, 81}},
      {"DIKEYBOARD_F1", {Kind::Key, 58}},
      {"DIKEYBOARD_F2", {Kind::Key, 59}},
      {"DIKEYBOARD_F3", {Kind::Key, 60}},
      {"DIKEYBOARD_F4", {Kind::Key, 61}},
      {"DIKEYBOARD_F5", {Kind::Key, 62}},
      {"DIKEYBOARD_F6", {Kind::Key, 63}},
      {"DIKEYBOARD_F12", {Kind::Key, 69}},
      {"DIKEYBOARD_TAB", {Kind::Key, 43}},
      {"DIKEYBOARD_SPACE", {Kind::Key, 44}},
      {"DIMOUSE_BUTTON0", {Kind::MouseButton, 1}},
      {"DIMOUSE_WHEEL", {Kind::MouseWheel, 0}},
      {"DIKEYBOARD_LCONTROL", {Kind::Key, 224}},
      {"DIKEYBOARD_RCONTROL", {Kind::Key, 228}},
      {"DIKEYBOARD_ESCAPE", {Kind::Key, 41}},
      {"DIKEYBOARD_BACK", {Kind::Key, 42}},
      {"DIKEYBOARD_RETURN", {Kind::Key, 40}},
      {"DIKEYBOARD_NUMPADENTER", {Kind::Key, 88}},
      {"DIKEYBOARD_SUBTRACT", {Kind::Key, 86}},
      {"DIKEYBOARD_ADD", {Kind::Key, 87}},
      {"DIKEYBOARD_0", {Kind::Key, 39}},
      {"DIKEYBOARD_NUMPAD0", {Kind::Key, 98}},
  };
  // The map has to be asked before the patterns. "DIKEYBOARD_NUMPAD0" also fits the keypad
  // pattern, where '0' - '1' is -1 and the result would be 88, the code of keypad Enter.
  if (auto it = named.find(constant); it != named.end()) return it->second;
  const std::string letter = "DIKEYBOARD_";
  const std::string keypad = "DIKEYBOARD_NUMPAD";
  // Exactly one character may follow the prefix, so DIKEYBOARD_NUMPAD7 gives 89 + 6 = 95. The last
  // character is not checked to be a digit; this relies on the constants in the table.
  if (constant.size() == keypad.size() + 1 && constant.starts_with(keypad)) {
    return {Kind::Key, 89 + (constant.back() - '1')};  // keypad 1 … 9: 89 … 97
  }
  // Keypad names begin with this prefix too, but the length keeps them out: 12 characters here
  // against 18 for a keypad digit.
  if (constant.size() == letter.size() + 1 && constant.starts_with(letter)) {
    const char c = constant.back();
    // X gives 4 + 23 = 27, the same scancode the accelerator tests below use for Alt+X.
    if (c >= 'A' && c <= 'Z') return {Kind::Key, 4 + (c - 'A')};   // A … Z: 4 … 29
    if (c >= '1' && c <= '9') return {Kind::Key, 30 + (c - '1')};  // 1 … 9: 30 … 38
  }
  // A fatal ASSERT cannot be used in a function that returns a value, so an unknown constant
  // records a failure and the caller goes on with an empty binding.
  ADD_FAILURE() << "no input expected for " << constant;
  return {};
}

TEST(ActionTable, MatchesTheDeclaredTableRowByRow) {
  const auto table = actionTable();
  // Must be fatal: the loop runs to the table's size and indexes expectedRows with it, so a longer
  // table would read past the end of the array.
  ASSERT_EQ(table.size(), std::size(expectedRows));
  for (std::size_t i = 0; i < table.size(); ++i) {
    const ExpectedRow& want = expectedRows[i];
    const ActionRow& got = table[i];
    // Adds the row number to each failure raised in this pass, including the one recorded inside
    // expectedBinding.
    SCOPED_TRACE(::testing::Message() << "row " << want.row);
    EXPECT_EQ(got.row, want.row);
    EXPECT_EQ(int(got.id), want.id);
    EXPECT_EQ(got.semantic, want.semantic);
    EXPECT_EQ(got.flags, want.flags);
    EXPECT_EQ(got.fixed(), want.flags == 0x10);
    // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
    EXPECT_STREQ(got.name, want.name);
    std::string constant = want.constant;
    // Gives the two axis rows the distinct keys "axis of the genre/1" and "axis of the genre/2",
    // which map to axes 0 and 1. The parentheses are needed because += groups from the right and
    // would otherwise try to append to the character '/'.
    if (constant == "axis of the genre") (constant += '/') += std::to_string(want.row);
    const Binding b = expectedBinding(constant);
    EXPECT_EQ(got.defaultBinding, b) << constant;
    // The binding is checked twice: as stored in the row, and as worked out from the semantic
    // alone. Changing one without the other fails here.
    EXPECT_EQ(bindingForSemantic(want.semantic), b) << constant;
  }
}

TEST(ActionTable, EveryActionNumberOnceAndFoundByNumberAndRow) {
  // A repeated action number would overwrite its entry and leave fewer than 71. With 71 distinct
  // whole numbers, the lowest 1 and the highest 71, there can be no gap either.
  std::map<int, int> rowsById;
  for (const ExpectedRow& r : expectedRows) rowsById[r.id] = r.row;
  ASSERT_EQ(rowsById.size(), 71u);
  EXPECT_EQ(rowsById.begin()->first, 1);
  EXPECT_EQ(rowsById.rbegin()->first, 71);
  for (const auto& [id, row] : rowsById) {
    // Fatal, since the next line dereferences the result. Both directions are tried for each pair:
    // action 17 must lead to row 64, and row 64 back to action 17.
    ASSERT_NE(rowOfAction(id), nullptr) << id;
    EXPECT_EQ(rowOfAction(id)->row, row) << id;
    ASSERT_NE(actionRow(row), nullptr) << row;
    EXPECT_EQ(int(actionRow(row)->id), id) << row;
  }
  // Takes the neighbours of both ends, 0 and 72, as well as a negative and a far number. Both
  // lookups must answer null for them.
  for (int outside : {0, -1, 72, 1000}) {
    EXPECT_EQ(rowOfAction(outside), nullptr) << outside;
    EXPECT_EQ(actionRow(outside), nullptr) << outside;
  }
}

TEST(ActionTable, NoTwoRowsShareADefaultInput) {
  const auto table = actionTable();
  for (std::size_t i = 0; i < table.size(); ++i) {
    // Starting after i compares each pair once and never a row with itself.
    for (std::size_t j = i + 1; j < table.size(); ++j) {
      EXPECT_FALSE(table[i].defaultBinding == table[j].defaultBinding)
          << "rows " << table[i].row << " and " << table[j].row;
    }
  }
}

TEST(ActionTable, TheAxesTakeAxesTheWheelTheWheelAndTheRestKeysAndButtons) {
  // One sample of each kind of input. Axis 3 and mouse button 3 are nobody's default, and key 4 is
  // the default of row 15 yet must fit other rows, so the answer depends on the kind of input and
  // not on the row's own default or on a clash.
  const Binding axis{Kind::ControllerAxis, 3}, wheel{Kind::MouseWheel, 0}, key{Kind::Key, 4},
      mouse{Kind::MouseButton, 3}, pad{Kind::ControllerButton, 0}, none{};
  // `buttons` covers keys, mouse buttons and controller buttons together: row 3 defaults to a key
  // and row 9 to a mouse button, but each must accept all three.
  struct Case {
    int row;
    bool axis, wheel, buttons;
  } cases[] = {{1, true, false, false}, {2, true, false, false}, {10, false, true, false},
               {3, false, false, true}, {9, false, false, true}, {14, false, false, true},
               {66, false, false, true}};
  for (const Case& c : cases) {
    const ActionRow& r = *actionRow(c.row);
    EXPECT_EQ(bindingFits(r, axis), c.axis) << c.row;
    EXPECT_EQ(bindingFits(r, wheel), c.wheel) << c.row;
    EXPECT_EQ(bindingFits(r, key), c.buttons) << c.row;
    EXPECT_EQ(bindingFits(r, mouse), c.buttons) << c.row;
    EXPECT_EQ(bindingFits(r, pad), c.buttons) << c.row;
    // An empty binding fits every sampled row, so an action may be left without an input.
    EXPECT_TRUE(bindingFits(r, none)) << c.row;
  }
}

TEST(Accelerators, ShiftEscapeAndAltXCloseAltEnterSwitchesTheScreen) {
  // Scancodes 41, 40 and 27 are Escape, Enter and X. Shift+Escape and Alt+X must give the same
  // command, 40006.
  struct Want {
    int scancode;
    unsigned modifiers;
    int command;
  } wanted[] = {{41, platform::kModShift, 40006},
                {40, platform::kModAlt, 40003},
                {27, platform::kModAlt, 40006}};
  for (const Want& w : wanted) {
    bool found = false;
    for (const platform::Accelerator& a : accelerators()) {
      // All three fields must match within a single entry; the right key with another command does
      // not count.
      found = found ||
              (a.scancode == w.scancode && a.modifiers == w.modifiers && a.command == w.command);
    }
    EXPECT_TRUE(found) << w.scancode;
  }
  // Every accelerator is a modified key, so plain Escape, Enter and X stay actions.
  for (const platform::Accelerator& a : accelerators()) EXPECT_NE(a.modifiers, 0u);
}

TEST(Accelerators, RecognisedOnlyWithExactlyTheirModifiers) {
  // The modifiers must match exactly, neither fewer nor more: Ctrl+C is recognised, but
  // Ctrl+Shift+C and a plain V are not. Releasing Alt+X counts like pressing it, while a mouse
  // event carrying the same scancode and modifier does not.
  struct Case {
    platform::EventKind kind;
    int scancode;
    unsigned modifiers;
    bool accelerator;
  } cases[] = {
      {platform::EventKind::KeyDown, 27, platform::kModAlt, true},
      {platform::EventKind::KeyDown, 40, platform::kModAlt, true},
      {platform::EventKind::KeyDown, 88, platform::kModAlt, true},  // keypad Enter
      {platform::EventKind::KeyDown, 41, platform::kModShift, true},
      {platform::EventKind::KeyDown, 25, platform::kModCtrl, true},  // Ctrl+V
      {platform::EventKind::KeyDown, 6, platform::kModCtrl, true},   // Ctrl+C
      {platform::EventKind::KeyDown, 25, 0, false},
      {platform::EventKind::KeyDown, 6, platform::kModCtrl | platform::kModShift, false},
      {platform::EventKind::KeyUp, 27, platform::kModAlt, true},
      {platform::EventKind::KeyDown, 41, 0, false},
      {platform::EventKind::KeyDown, 40, 0, false},
      {platform::EventKind::KeyDown, 27, 0, false},
      {platform::EventKind::KeyDown, 27, platform::kModAlt | platform::kModCtrl, false},
      {platform::EventKind::KeyDown, 41, platform::kModAlt, false},
      {platform::EventKind::MouseButtonDown, 27, platform::kModAlt, false},
  };
  for (const Case& c : cases) {
    // A fresh event for each case, so that nothing carries over from the one before; fields not
    // set here keep their defaults.
    platform::AppEvent e;
    e.kind = c.kind;
    e.scancode = c.scancode;
    e.modifiers = c.modifiers;
    EXPECT_EQ(isAccelerator(e), c.accelerator) << c.scancode << " " << c.modifiers;
  }
}

}  // namespace
}  // namespace korvelan::input
