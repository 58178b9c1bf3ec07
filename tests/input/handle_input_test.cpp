// The frame's input: what each action does, the turning rates from several devices, typing,
// and the limits of a frame.
#include "input/handle_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "input_events.h"

namespace korvelan::input {
namespace {

using namespace korvelan::input::testing;
using Calls = std::vector<std::string>;

TEST(HandleInput, DoesNothingWithoutAManager) {
  RecordingCommands commands;
  InputState state{0.5f, -0.5f, false, false};
  ui::TypedText typed;
  bool plus = true, minus = true;
  handleInput(nullptr, state, commands, typed, plus, minus);
  EXPECT_EQ(state.pitchRate, 0.5f);
  EXPECT_EQ(state.yawRate, -0.5f);
  EXPECT_TRUE(plus && minus);
  EXPECT_TRUE(commands.calls.empty());
}

// One key pressed and released, during play and in a text entry: the commands it gives and the
// text it types.
TEST(HandleInput, KeyCommandsAndTyping) {
  const struct {
    int scancode;
    Calls play;
    std::string playTyped;
    Calls entry;
    std::string entryTyped;
  } cases[] = {
      {KeyA, {"line a"}, "", {}, "a"},
      {KeyB, {"line b"}, "", {}, "b"},
      {KeyX, {}, "x", {}, "x"},
      {KeyL, {"toggleDisplayMoves"}, "", {}, "l"},
      {KeyN, {"newGame"}, "", {}, "n"},
      {KeyR, {"replayLastMove"}, "", {}, "r"},
      {KeyH, {"hint"}, "", {}, "h"},
      {Key0, {"line 0"}, "", {}, "0"},
      {Kp0, {"line 0"}, "", {}, "0"},
      {Key1, {}, "", {}, "1"},
      {Kp1, {}, "", {}, "1"},
      {Key2, {}, "2", {}, "2"},
      {Key4, {"previousMove"}, "", {}, "4"},
      {Kp4, {"previousMove"}, "", {}, "4"},
      {Key5, {}, "5", {}, "5"},
      {Kp5, {}, "5", {}, "5"},
      {Key6, {"nextMove"}, "", {}, "6"},
      {Kp6, {"nextMove"}, "", {}, "6"},
      {KeyBackspace, {"cancelMove"}, "", {}, ""},
      {KeyEnter, {"enter"}, "", {"enter"}, ""},
      {KpEnter, {"enter"}, "", {"enter"}, ""},
      {KeyEscape, {"escape"}, "", {"escape"}, ""},
      {KeyF1, {"openHelp"}, "", {"openHelp"}, ""},
      {KeyF12, {"toggleStats"}, "", {"toggleStats"}, ""},
  };
  for (const auto& c : cases) {
    for (const bool entry : {false, true}) {
      SCOPED_TRACE("scancode " + std::to_string(c.scancode) + (entry ? " in an entry" : ""));
      InputFrame f;
      f.commands.entry = entry;
      f.press(c.scancode);
      EXPECT_EQ(f.commands.calls, entry ? c.entry : c.play);
      EXPECT_EQ(f.typed.str(), entry ? c.entryTyped : c.playTyped);
      EXPECT_FALSE(f.state.configureInputRequested || f.state.configureDisplayRequested);
    }
  }
}

TEST(HandleInput, AcceleratorKeysDoNotActAsKeys) {
  InputFrame f;
  f.feed(key(KeyX, true, platform::kModAlt));
  f.feed(key(KeyEnter, true, platform::kModAlt));
  f.feed(key(KpEnter, true, platform::kModAlt));
  f.feed(key(KeyEscape, true, platform::kModShift));
  f.feed(key(KeyX, false));
  f.feed(key(KeyEnter, false));
  f.feed(key(KpEnter, false));
  f.feed(key(KeyEscape, false));
  f.frame();
  EXPECT_EQ(f.typed.str(), "");           // Alt+X does not type "x"
  EXPECT_TRUE(f.commands.calls.empty());  // nor is Alt+Enter an Enter, Shift+Escape an Escape
  // Another modifier makes them keys again: Ctrl+X types "x" (and Ctrl is a key of its own).
  f.feed(key(KeyX, true, platform::kModCtrl));
  f.frame();
  EXPECT_EQ(f.typed.str(), "x");
}

TEST(HandleInput, CommandsActOnThePressOnly) {
  InputFrame f;
  f.feed(key(KeyN));
  f.frame();
  f.feed(key(KeyN, false));
  f.feed(mouseButton(1, false));
  f.feed(key(KeyA, false));
  f.frame();
  EXPECT_EQ(f.commands.calls, (Calls{"newGame"}));
  EXPECT_EQ(f.typed.str(), "");
}

TEST(HandleInput, TheConfigurationKeysSetTheirRequests) {
  InputFrame f;
  f.press(KeyF3);
  EXPECT_TRUE(f.state.configureInputRequested);
  EXPECT_FALSE(f.state.configureDisplayRequested);
  f.press(KeyF2);
  EXPECT_TRUE(f.state.configureDisplayRequested);
  // They stay set until the application acts on them.
  f.frame();
  EXPECT_TRUE(f.state.configureInputRequested && f.state.configureDisplayRequested);
}

TEST(HandleInput, RefusedCommands) {
  {
    InputFrame f;  // a search runs: no new game, no click, no Escape; Enter still goes through
    f.commands.searching = true;
    f.commands.allowed = false;
    f.press(KeyN);
    f.feed(mouseButton(1));
    f.press(KeyEscape);
    f.press(KeyEnter);
    EXPECT_EQ(f.commands.calls, (Calls{"enter"}));
  }
  {
    InputFrame f;  // demo mode: no new game either
    f.commands.demo = true;
    f.press(KeyN);
    f.feed(mouseButton(1));
    f.frame();
    EXPECT_EQ(f.commands.calls, (Calls{"click"}));
  }
}

TEST(HandleInput, CtrlShowsAndHidesTheMenuButInDemoModeOnlyShowsIt) {
  const struct {
    bool demo, menuBefore;
    Calls calls;
  } cases[] = {{false, false, {"showMenu"}},
               {false, true, {"hideMenu"}},
               {true, false, {"showMenu"}},
               {true, true, {"showMenu"}}};
  for (const auto& c : cases) {
    for (const int ctrl : {KeyLCtrl, KeyRCtrl}) {
      InputFrame f;
      f.commands.demo = c.demo;
      f.commands.menu = c.menuBefore;
      f.press(ctrl);
      EXPECT_EQ(f.commands.calls, c.calls) << c.demo << c.menuBefore << ctrl;
      EXPECT_TRUE(f.commands.menu || !c.demo);
    }
  }
}

TEST(HandleInput, TheWheelGivesItsRawMovementPerNotch) {
  InputFrame f;
  f.feed(wheel(2));
  f.feed(wheel(-1));
  f.frame();
  // A two-notch turn is two forward movements, never one of 240.
  EXPECT_EQ(f.commands.calls, (Calls{"wheelZoom 120", "wheelZoom 120", "wheelZoom -120"}));
}

TEST(HandleInput, ZoomKeysAreHeldUntilReleasedAndDoNothingInDemoMode) {
  InputFrame f;
  f.feed(key(KpPlus));
  f.feed(key(KpMinus));
  f.frame();
  EXPECT_TRUE(f.zoomPlusHeld && f.zoomMinusHeld);
  f.frame();
  EXPECT_TRUE(f.zoomPlusHeld && f.zoomMinusHeld);
  f.feed(key(KpPlus, false));
  f.frame();
  EXPECT_FALSE(f.zoomPlusHeld);
  EXPECT_TRUE(f.zoomMinusHeld);

  InputFrame demo;
  demo.commands.demo = true;
  demo.feed(key(KpPlus));
  demo.feed(key(KpMinus));
  demo.frame();
  EXPECT_FALSE(demo.zoomPlusHeld || demo.zoomMinusHeld);
}

// ---- Typing

TEST(HandleInput, AFifteenthCharacterIsIgnored) {
  InputFrame f;
  f.commands.entry = true;
  for (int i = 0; i < 15; ++i) f.press(KeyA + i);  // a … o
  EXPECT_EQ(f.typed.str(), "abcdefghijklmn");
  EXPECT_EQ(f.typed.typedLength, 14);
}

TEST(HandleInput, BackspaceOnAnEmptyTextDoesNothing) {
  InputFrame f;
  f.commands.entry = true;
  f.press(KeyBackspace);
  EXPECT_EQ(f.typed.typedLength, 0);
  f.press(KeyA);
  f.press(KeyB);
  f.press(KeyBackspace);
  EXPECT_EQ(f.typed.str(), "a");
  EXPECT_TRUE(f.commands.calls.empty());
}

TEST(HandleInput, LettersTypedDuringPlayAreThereWhenAnEntryOpens) {
  InputFrame f;
  f.press(KeyX);
  f.press(KeyY);
  f.commands.entry = true;  // Save a game... opens
  EXPECT_EQ(f.typed.str(), "xy");
  f.press(KeyA);
  EXPECT_EQ(f.typed.str(), "xya");
}

// ---- The move line

constexpr unsigned Shift = platform::kModShift;

// A key pressed and released with `modifiers`, in one frame.
void pressWith(InputFrame& f, int scancode, unsigned modifiers) {
  f.feed(key(scancode, true, modifiers));
  f.feed(key(scancode, false, modifiers));
  f.frame();
}

// With the line closed: which keys open it (and are its first character), which keep their
// actions, and what the title demo and an entry do with them.
TEST(HandleInput, TheKeysThatOpenTheMoveLine) {
  const struct {
    int scancode;
    unsigned modifiers;
    bool demo;
    Calls calls;
    std::string typed;
  } cases[] = {
      {KeyA, 0, false, {"line a"}, ""},
      {KeyA + 6, 0, false, {"line g"}, ""},
      {KeyA + 10, 0, false, {"line k"}, ""},
      {KeyA + 16, 0, false, {"line q"}, ""},
      {KeyA + 14, 0, false, {"line o"}, ""},
      {Key0, 0, false, {"line 0"}, ""},
      {KeyTab, 0, false, {"typeMove"}, ""},
      // Capitals open it, the four action letters among them.
      {KeyN, Shift, false, {"line N"}, ""},
      {KeyR, Shift, false, {"line R"}, ""},
      {KeyH, Shift, false, {"line H"}, ""},
      {KeyL, Shift, false, {"line L"}, ""},
      {KeyB, Shift, false, {"line B"}, ""},
      // The plain action keys act as before; x starts no move.
      {KeyN, 0, false, {"newGame"}, ""},
      {KeyR, 0, false, {"replayLastMove"}, ""},
      {KeyH, 0, false, {"hint"}, ""},
      {KeyL, 0, false, {"toggleDisplayMoves"}, ""},
      {Key4, 0, false, {"previousMove"}, ""},
      {Key6, 0, false, {"nextMove"}, ""},
      {KeyX, 0, false, {}, "x"},
      // No move line in the title demo.
      {KeyA, 0, true, {}, "a"},
      {KeyN, Shift, true, {}, ""},
      {Key0, 0, true, {}, ""},
      {KeyTab, 0, true, {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("scancode " + std::to_string(c.scancode) + (c.modifiers ? " with Shift" : "") +
                 (c.demo ? " in the demo" : ""));
    InputFrame f;
    f.commands.demo = c.demo;
    pressWith(f, c.scancode, c.modifiers);
    EXPECT_EQ(f.commands.calls, c.calls);
    EXPECT_EQ(f.typed.str(), c.typed);
  }
  // In an entry a capital is the entry's letter, as before.
  InputFrame f;
  f.commands.entry = true;
  pressWith(f, KeyN, Shift);
  EXPECT_TRUE(f.commands.calls.empty());
  EXPECT_EQ(f.typed.str(), "n");
}

// Shift marks only the letters and digits: every other key acts with it as without it.
TEST(HandleInput, ShiftLeavesTheOtherKeysAsTheyAre) {
  InputFrame f;
  pressWith(f, KeyF12, Shift);
  pressWith(f, KeyBackspace, Shift);
  pressWith(f, Kp4, Shift);
  EXPECT_EQ(f.commands.calls, (Calls{"toggleStats", "cancelMove", "previousMove"}));
  f.feed(key(KeyLeft, true, Shift));
  f.frame();
  EXPECT_EQ(f.state.yawRate, 1.0f);
  f.feed(key(KeyLeft, false, Shift));
  f.frame();
  EXPECT_EQ(f.state.yawRate, 0.0f);
}

// With the line open, the action letters and digits type, the signs come from the text input,
// and Backspace, Escape and Enter belong to the line.
TEST(HandleInput, WhileTheMoveLineIsOpenItTakesTheKeys) {
  const struct {
    AppEvent event;
    Calls calls;
  } cases[] = {
      {key(KeyN), {"line n"}},
      {key(KeyR), {"line r"}},
      {key(KeyH), {"line h"}},
      {key(KeyL), {"line l"}},
      {key(KeyX), {"line x"}},
      {key(Key4), {"line 4"}},
      {key(Kp6), {"line 6"}},
      {key(Key1), {"line 1"}},
      {key(KeyN, true, Shift), {"line N"}},
      {key(Key3, true, Shift), {}},  // its '#' comes as text
      {textInput("#"), {"line #"}},
      {textInput("-"), {"line -"}},
      {textInput("="), {"line ="}},
      {textInput("+"), {"line +"}},
      {textInput("n"), {}},  // the key gave it already
      {textInput("%"), {}},
      {key(KeyBackspace), {"line erase"}},
      {key(KeyEnter), {"enter"}},
      {key(KeyEscape), {"escape"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.event.kind == EventKind::TextInput
                     ? "text " + c.event.text
                     : "scancode " + std::to_string(c.event.scancode));
    InputFrame f;
    f.commands.lineOpen = true;
    f.commands.allowed = false;  // the computer thinks: the line still takes its keys
    f.feed(c.event);
    f.frame();
    EXPECT_EQ(f.commands.calls, c.calls);
    EXPECT_EQ(f.typed.str(), "");
  }
  // Signs typed while the line is closed go nowhere.
  InputFrame f;
  f.feed(textInput("-"));
  f.frame();
  EXPECT_TRUE(f.commands.calls.empty());
}

TEST(HandleInput, AMoveTypedInOneFrameKeepsItsOrder) {
  // A key's press comes before its text, as the window gives them.
  InputFrame f;
  for (const auto& [scancode, text] : {std::pair{KeyA + 4, "e"},
                                       {Key1 + 6, "7"},
                                       {KeyMinus, "-"},
                                       {KeyA + 4, "e"},
                                       {Key1 + 7, "8"},
                                       {KeyEquals, "="},
                                       {KeyN, "n"}}) {
    f.feed(key(scancode));
    f.feed(textInput(text));
    f.feed(key(scancode, false));
  }
  f.frame();  // 21 events: three frames' reading
  f.frame();
  f.frame();
  EXPECT_EQ(f.commands.calls,
            (Calls{"line e", "line 7", "line -", "line e", "line 8", "line =", "line n"}));
}

// ---- The turning rates

struct Pad {
  bool left = false, right = false, up = false, down = false;
  float x = 0, y = 0;  // the stick, −1 … 1
};

// Two controllers, plugged in one after the other, with their arrow buttons bound to the four
// turning actions (a button binding drives the action on every controller).
TEST(HandleInput, RatesFromHeldKeysAndAxesAcrossTwoDevices) {
  const struct {
    const char* what;
    Pad first, second;
    bool demo;
    float yaw, pitch;
  } cases[] = {
      {"nothing", {}, {}, false, 0, 0},
      {"Left", {.left = true}, {}, false, 1, 0},
      {"Right", {.right = true}, {}, false, -1, 0},
      {"Up", {.up = true}, {}, false, 0, 1},
      {"Down", {.down = true}, {}, false, 0, -1},
      {"Left and Right act as Left", {.left = true, .right = true}, {}, false, 1, 0},
      {"Up and Down act as Up", {.up = true, .down = true}, {}, false, 0, 1},
      {"an axis at -40", {.x = -0.43f}, {}, false, 0.4f, 0},
      {"an axis at 40 downwards", {.y = 0.43f}, {}, false, 0, -0.4f},
      {"a key over its own device's axis", {.left = true, .x = 1.0f}, {}, false, 1, 0},
      {"a later key over an earlier axis", {.x = -0.43f}, {.right = true}, false, -1, 0},
      {"a later key over an earlier key", {.left = true}, {.right = true}, false, -1, 0},
      {"a later Up over an earlier Down", {.down = true}, {.up = true}, false, 0, 1},
      {"a later axis does not replace a key", {.up = true}, {.y = -0.43f}, false, 0, 1},
      {"a later larger axis replaces", {.x = -0.43f}, {.x = 1.0f}, false, -1, 0},
      {"a later smaller axis does not", {.x = 1.0f}, {.x = -0.43f}, false, -1, 0},
      {"in demo mode the arrows do nothing", {.left = true, .up = true}, {}, true, 0, 0},
      {"in demo mode an axis still turns", {.left = true}, {.x = -0.43f}, true, 0.4f, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Controller buttons 11 … 14 are the pad's Up, Down, Left and Right.
    KeyMap map;
    ASSERT_TRUE(map.rebind(3, Binding{Binding::Kind::ControllerButton, 13}));
    ASSERT_TRUE(map.rebind(4, Binding{Binding::Kind::ControllerButton, 14}));
    ASSERT_TRUE(map.rebind(5, Binding{Binding::Kind::ControllerButton, 11}));
    ASSERT_TRUE(map.rebind(6, Binding{Binding::Kind::ControllerButton, 12}));
    InputFrame f(map);
    f.commands.demo = c.demo;
    const Pad* pads[] = {&c.first, &c.second};
    for (int device = 0; device < 2; ++device) {
      const Pad& p = *pads[device];
      f.feed(controllerAdded(device + 10));
      const bool held[] = {p.left, p.right, p.up, p.down};
      const int buttons[] = {13, 14, 11, 12};
      for (int i = 0; i < 4; ++i) {
        if (held[i]) f.feed(controllerButton(device + 10, buttons[i]));
      }
      f.feed(controllerAxis(device + 10, 0, p.x));
      f.feed(controllerAxis(device + 10, 1, p.y));
    }
    f.frame();
    EXPECT_FLOAT_EQ(f.state.yawRate, c.yaw);
    EXPECT_FLOAT_EQ(f.state.pitchRate, c.pitch);
    // Held keys and axes keep the rate frame after frame.
    f.frame();
    EXPECT_FLOAT_EQ(f.state.yawRate, c.yaw);
    EXPECT_FLOAT_EQ(f.state.pitchRate, c.pitch);
  }
}

TEST(HandleInput, TheKeyboardArrowsOverrideAControllerPluggedInBefore) {
  InputFrame f;
  f.feed(controllerAdded(1));
  f.feed(controllerAxis(1, 0, -0.43f));
  f.feed(key(KeyRight));
  f.frame();
  // The keyboard comes first in the list: the controller's axis is smaller than its key.
  EXPECT_FLOAT_EQ(f.state.yawRate, -1.0f);
}

TEST(HandleInput, ALaterDeviceAxisReplacesTheRateOnlyWhenLarger) {
  InputFrame f;
  f.feed(controllerAdded(1));
  f.feed(controllerAdded(2));
  f.feed(controllerAxis(1, 0, -0.81f));  // 80
  f.feed(controllerAxis(2, 0, 0.43f));   // -40
  f.frame();
  EXPECT_FLOAT_EQ(f.state.yawRate, 0.8f);
  f.feed(controllerAxis(2, 0, 1.0f));  // -100
  f.frame();
  EXPECT_FLOAT_EQ(f.state.yawRate, -1.0f);
}

TEST(HandleInput, AReleaseStopsTheTurn) {
  InputFrame f;
  f.feed(key(KeyLeft));
  f.frame();
  EXPECT_EQ(f.state.yawRate, 1.0f);
  f.feed(key(KeyLeft, false));
  f.frame();
  EXPECT_EQ(f.state.yawRate, 0.0f);
}

// While the keys are on a menu's rows, Up and Down step through them and do not tilt the board;
// while they are on a page, Left and Right turn it and do not turn the board. Otherwise the
// arrows turn and tilt as ever.
TEST(HandleInput, ArrowsGoToTheMenuWhileItHasTheKeys) {
  const struct {
    bool menuKeys, pageKeys;
    int scancode;
    Calls calls;
    float yawWhileHeld, pitchWhileHeld;
  } cases[] = {
      {true, false, KeyUp, {"menuUp"}, 0, 0},
      {true, false, KeyDown, {"menuDown"}, 0, 0},
      {true, false, KeyLeft, {}, 1, 0},  // the game's menu: Left and Right still turn the board
      {true, false, KeyRight, {}, -1, 0},
      {true, true, KeyLeft, {"menuLeft"}, 0, 0},
      {true, true, KeyRight, {"menuRight"}, 0, 0},
      {false, true, KeyUp, {}, 0, 1},  // a time entry: the arrows tilt as ever
      {false, false, KeyUp, {}, 0, 1},
      {false, false, KeyDown, {}, 0, -1},
  };
  for (const auto& c : cases) {
    InputFrame f;
    f.commands.menuKeys = c.menuKeys;
    f.commands.pageKeys = c.pageKeys;
    f.feed(key(c.scancode));
    f.frame();
    EXPECT_EQ(f.commands.calls, c.calls) << c.scancode << c.menuKeys << c.pageKeys;
    EXPECT_EQ(f.state.yawRate, c.yawWhileHeld) << c.scancode;
    EXPECT_EQ(f.state.pitchRate, c.pitchWhileHeld) << c.scancode;
    f.feed(key(c.scancode, false));
    f.frame();
    EXPECT_EQ(f.commands.calls, c.calls) << "the release gives nothing more";
    EXPECT_EQ(f.state.yawRate, 0.0f);
    EXPECT_EQ(f.state.pitchRate, 0.0f);
  }
}

// An arrow held when the menu takes the keys lets go of the camera at its release.
TEST(HandleInput, AnArrowHeldBeforeTheMenuTookTheKeysStillLetsGo) {
  InputFrame f;
  f.feed(key(KeyUp));
  f.frame();
  EXPECT_EQ(f.state.pitchRate, 1.0f);
  f.commands.menuKeys = true;
  f.feed(key(KeyUp, false));
  f.frame();
  EXPECT_EQ(f.state.pitchRate, 0.0f);
  EXPECT_TRUE(f.commands.calls.empty());
}

// While the board's cursor shows, each arrow key's press moves it, by the key, and turns
// nothing; hidden again, the same keys turn and tilt the camera.
TEST(HandleInput, TheArrowsMoveTheCursorWhileItShows) {
  const struct {
    int scancode;
    CursorKey key;
    float yaw, pitch;  // the rates while the key is held with the cursor hidden
  } cases[] = {
      {KeyLeft, CursorKey::Left, 1, 0},
      {KeyRight, CursorKey::Right, -1, 0},
      {KeyUp, CursorKey::Up, 0, 1},
      {KeyDown, CursorKey::Down, 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("scancode " + std::to_string(c.scancode));
    InputFrame f;
    f.commands.cursor = true;
    f.feed(key(c.scancode));
    f.frame();
    EXPECT_EQ(f.commands.calls, Calls{"moveCursor " + std::to_string(int(c.key))});
    EXPECT_EQ(f.state.yawRate, 0.0f);
    EXPECT_EQ(f.state.pitchRate, 0.0f);
    // The release moves nothing more.
    f.feed(key(c.scancode, false));
    f.frame();
    EXPECT_EQ(f.commands.calls.size(), 1u);

    // Hidden: the camera turns again while the key is held, and no cursor command comes.
    f.commands.cursor = false;
    f.feed(key(c.scancode));
    f.frame();
    EXPECT_EQ(f.state.yawRate, c.yaw);
    EXPECT_EQ(f.state.pitchRate, c.pitch);
    // A turn under way when the cursor shows stops at the key's release.
    f.commands.cursor = true;
    f.feed(key(c.scancode, false));
    f.frame();
    EXPECT_EQ(f.state.yawRate, 0.0f);
    EXPECT_EQ(f.state.pitchRate, 0.0f);
    EXPECT_EQ(f.commands.calls.size(), 1u);
  }
}

TEST(HandleInput, ZeroAllStatesLetsGoOfHeldKeys) {
  InputFrame f;
  f.feed(controllerAdded(1));
  f.feed(key(KeyLeft));
  f.feed(key(KeyUp));
  f.feed(controllerAxis(1, 0, 1.0f));
  f.frame();
  ASSERT_EQ(f.state.yawRate, 1.0f);
  f.manager.zeroAllStates();  // the application pauses
  f.frame();
  EXPECT_EQ(f.state.yawRate, 0.0f);
  EXPECT_EQ(f.state.pitchRate, 0.0f);
  // The key released during the pause changes nothing afterwards.
  f.feed(key(KeyLeft, false));
  f.frame();
  EXPECT_EQ(f.state.yawRate, 0.0f);
}

// ---- Limits of a frame

TEST(HandleInput, TenEventsOfADeviceAFrameTheRestNextFrame) {
  InputFrame f;
  f.commands.entry = true;
  for (int i = 0; i < 12; ++i) f.feed(key(KeyA + i));
  f.feed(wheel(3));
  f.frame();
  EXPECT_EQ(f.typed.str(), "abcdefghij");
  EXPECT_EQ(f.commands.calls.size(), 3u);  // the mouse is read too
  f.frame();
  EXPECT_EQ(f.typed.str(), "abcdefghijkl");
}

TEST(HandleInput, AControllerPluggedInBetweenFramesIsReadAtTheNext) {
  InputFrame f;
  f.feed(key(KeyX));
  f.feed(controllerAdded(3));
  f.feed(controllerAxis(3, 0, -0.43f));
  f.frame();
  EXPECT_EQ(f.typed.str(), "x");
  EXPECT_FLOAT_EQ(f.state.yawRate, 0.4f);
}

TEST(HandleInput, AControllerRemovedWhileDeflectedTakesItsRateWithIt) {
  InputFrame f;
  f.feed(controllerAdded(3));
  f.feed(controllerAdded(8));
  f.feed(controllerAxis(3, 0, 1.0f));
  f.feed(controllerAxis(3, 1, -1.0f));
  f.feed(controllerAxis(8, 1, 0.43f));
  f.frame();
  ASSERT_FLOAT_EQ(f.state.yawRate, -1.0f);
  ASSERT_FLOAT_EQ(f.state.pitchRate, 1.0f);
  f.feed(controllerRemoved(3));
  f.feed(key(KeyX));
  f.frame();
  EXPECT_EQ(f.state.yawRate, 0.0f);
  EXPECT_FLOAT_EQ(f.state.pitchRate, -0.4f);  // the other controller still counts
  EXPECT_EQ(f.typed.str(), "x");
  // Its events after removal are ignored; plugged in again it starts from rest.
  f.feed(controllerAxis(3, 0, 1.0f));
  f.feed(controllerAdded(3));
  f.frame();
  EXPECT_EQ(f.state.yawRate, 0.0f);
}

TEST(HandleInput, AThousandEventsInOneFrame) {
  InputFrame f;
  f.feed(controllerAdded(1));
  f.feed(key(KeyLeft));
  for (int i = 0; i < 1000; ++i) {
    f.feed(controllerAxis(1, 1, (i % 7) / 7.0f - 0.5f));
    f.feed(key(KeyB, i % 2 == 0));
    f.feed(mouseButton(1, i % 2 == 0));
    f.feed(wheel(1));
  }
  f.feed(controllerAxis(1, 1, -0.81f));  // the stick ends pushed up: 80
  f.feed(key(KeyLeft, false));
  f.feed(key(KeyA));
  f.frame();
  // The mouse was read as well: its first ten events, press, notch, release, notch, ...
  EXPECT_EQ(std::count(f.commands.calls.begin(), f.commands.calls.end(), "click"), 3);
  EXPECT_EQ(std::count(f.commands.calls.begin(), f.commands.calls.end(), "wheelZoom 120"), 5);
  // Once a full buffer has been read every device has settled: no Left held, the stick's last
  // value.
  for (int i = 0; i < DeviceBufferSize / EventsReadPerFrame + 1; ++i) f.frame();
  EXPECT_EQ(f.state.yawRate, 0.0f);
  EXPECT_FLOAT_EQ(f.state.pitchRate, 0.8f);
  for (const InputDevice& d : f.manager.devices()) EXPECT_EQ(d.buffered(), 0);
  // The keyboard reads keys again.
  f.commands.entry = true;
  f.typed.clear();
  f.press(KeyA + 25);
  EXPECT_EQ(f.typed.str(), "z");
}

}  // namespace
}  // namespace korvelan::input
