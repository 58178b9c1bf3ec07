// The devices and their buffers: what an event becomes, 128 buffered and 10 read a frame, the
// controllers coming and going, and floods of events.
#include "input/input_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input_events.h"

namespace korvelan::input {
namespace {

using namespace korvelan::input::testing;

// Everything a device holds, read out at once.
std::vector<InputEvent> drain(InputDevice& device) {
  std::vector<InputEvent> out(DeviceBufferSize);
  out.resize(std::size_t(device.read(out)));
  return out;
}

InputDevice& keyboardOf(InputDeviceManager& m) {
  return m.devices()[0];
}
InputDevice& mouseOf(InputDeviceManager& m) {
  return m.devices()[1];
}

TEST(InputDevices, KeyboardAndMouseFirstThenControllersInPlugOrder) {
  InputDeviceManager m;
  ASSERT_EQ(m.devices().size(), 2u);
  EXPECT_EQ(m.devices()[0].source(), InputDevice::Source::Keyboard);
  EXPECT_EQ(m.devices()[1].source(), InputDevice::Source::Mouse);
  m.feed(controllerAdded(7));
  m.feed(controllerAdded(3));
  m.feed(controllerAdded(7));  // the same controller again: still one device
  ASSERT_EQ(m.devices().size(), 4u);
  EXPECT_EQ(m.devices()[2].instance(), 7);
  EXPECT_EQ(m.devices()[3].instance(), 3);
  m.feed(controllerRemoved(7));
  ASSERT_EQ(m.devices().size(), 3u);
  EXPECT_EQ(m.devices()[2].instance(), 3);
  for (const InputDevice& d : m.devices()) {
    const DeviceInputState& s = d.state();
    EXPECT_EQ(s.lateralAxis, 0.0f);
    EXPECT_EQ(s.verticalAxis, 0.0f);
    EXPECT_FALSE(s.leftHeld || s.rightHeld || s.upHeld || s.downHeld);
  }
}

TEST(InputDevices, EachInputBecomesItsActionOnItsDevice) {
  InputDeviceManager m;
  m.feed(controllerAdded(5));
  m.feed(key(KeyLeft));
  m.feed(key(KeyLeft, false));
  m.feed(key(KeyA));
  m.feed(mouseButton(1));
  m.feed(mouseButton(1, false));
  m.feed(controllerAxis(5, 0, -0.5f));
  m.feed(controllerAxis(5, 1, 1.0f));

  EXPECT_EQ(drain(keyboardOf(m)),
            (std::vector<InputEvent>{{RotateLeft, 0x80}, {RotateLeft, 0}, {LetterA, 0x80}}));
  EXPECT_EQ(drain(mouseOf(m)), (std::vector<InputEvent>{{Selection, 0x80}, {Selection, 0}}));
  // (0.5 − 0.05) / 0.95 of the range is 47.4.
  EXPECT_EQ(drain(*m.controller(5)),
            (std::vector<InputEvent>{{LateralAxis, uint32_t(-47)}, {VerticalAxis, 100}}));
}

TEST(InputDevices, IgnoresRepeatsUnboundInputsAndUnknownControllers) {
  InputDeviceManager m;
  m.feed(key(KeyA));
  m.feed(key(KeyA, true, 0, true));    // auto-repeat
  m.feed(key(64));                     // F7: no action
  m.feed(mouseButton(3));              // right button: no action
  m.feed(controllerAxis(9, 0, 1.0f));  // no such controller
  m.feed(controllerButton(9, 0));
  EXPECT_EQ(drain(keyboardOf(m)), (std::vector<InputEvent>{{LetterA, 0x80}}));
  EXPECT_EQ(mouseOf(m).buffered(), 0);
  EXPECT_EQ(m.devices().size(), 2u);
}

TEST(InputDevices, AcceleratorKeysAreNotActions) {
  InputDeviceManager m;
  m.feed(key(KeyX, true, platform::kModAlt));
  m.feed(key(KeyX, false, platform::kModAlt));
  m.feed(key(KeyEnter, true, platform::kModAlt));
  m.feed(key(KpEnter, true, platform::kModAlt));
  m.feed(key(KeyEscape, true, platform::kModShift));
  // Alt released first: the key's release comes without it, and has no press to end.
  m.feed(key(KeyEnter, false));
  EXPECT_EQ(keyboardOf(m).buffered(), 0);
  // Without the modifiers they are the keys' actions again.
  m.feed(key(KeyX));
  m.feed(key(KeyEnter));
  m.feed(key(KeyEscape));
  EXPECT_EQ(drain(keyboardOf(m)),
            (std::vector<InputEvent>{{ActionId(41), 0x80}, {Enter, 0x80}, {Escape, 0x80}}));
}

TEST(InputDevices, AxisDeadZoneAndRange) {
  const struct {
    float position;
    int value;
  } cases[] = {{0.0f, 0},    {0.05f, 0},  {-0.05f, 0},   {0.0501f, 0}, {0.1f, 5},    {-0.43f, -40},
               {0.525f, 50}, {1.0f, 100}, {-1.0f, -100}, {1.5f, 100},  {-7.0f, -100}};
  for (const auto& c : cases) EXPECT_EQ(axisValue(c.position), c.value) << c.position;
}

TEST(InputDevices, AWheelTurnOfSeveralNotchesIsOneEventPerNotch) {
  InputDeviceManager m;
  m.feed(wheel(2));
  m.feed(wheel(-1));
  m.feed(wheel(0));
  EXPECT_EQ(
      drain(mouseOf(m)),
      (std::vector<InputEvent>{{WheelZoom, 120}, {WheelZoom, 120}, {WheelZoom, uint32_t(-120)}}));
  m.feed(wheel(1 << 30));  // a huge report fills the buffer and no more
  EXPECT_EQ(mouseOf(m).buffered(), DeviceBufferSize);
  m.feed(wheel(-2147483647 - 1));
  EXPECT_EQ(mouseOf(m).buffered(), DeviceBufferSize);
}

TEST(InputDevices, ABufferFullDropsTheRest) {
  InputDeviceManager m;
  InputDevice& k = keyboardOf(m);
  // Z pressed and released until the buffer holds all but one event, then A … D held.
  for (int i = 0; i < DeviceBufferSize - 1; ++i) m.feed(key(KeyA + 25, i % 2 == 0));
  for (int i = 0; i < 4; ++i) m.feed(key(KeyA + i));
  EXPECT_EQ(k.buffered(), DeviceBufferSize);
  const std::vector<InputEvent> events = drain(k);
  ASSERT_EQ(events.size(), std::size_t(DeviceBufferSize));
  EXPECT_EQ(events.back(), (InputEvent{LetterA, 0x80}));  // B … D lost
  // The lost presses have nothing to release; the kept ones do.
  m.feed(key(KeyA + 3, false));
  m.feed(key(KeyA, false));
  EXPECT_EQ(drain(k), (std::vector<InputEvent>{{LetterA, 0}}));
}

// A name typed while one frame takes long (a slow software renderer, a loaded machine) is
// buffered whole and read ten events a frame: no letter is lost.
TEST(InputDevices, ANameTypedDuringOneSlowFrameArrivesWhole) {
  InputDeviceManager m;
  InputDevice& k = keyboardOf(m);
  const std::string name = "averylongnameforasavedgame";
  for (const char c : name) {
    m.feed(key(KeyA + (c - 'a')));
    m.feed(key(KeyA + (c - 'a'), false));
  }
  m.feed(key(KeyBackspace));
  m.feed(key(KeyBackspace, false));
  std::string typed;
  const std::vector<InputEvent> events = drain(k);
  for (const InputEvent& e : events) {
    if (e.data == 0x80 && e.action >= LetterA && e.action < ActionId(LetterA + 26)) {
      typed += char('a' + (e.action - LetterA));
    }
  }
  EXPECT_EQ(typed, name);
  EXPECT_EQ(events.size(), name.size() * 2 + 2);
}

TEST(InputDevices, ReadTakesAtMostWhatItIsGivenAndKeepsTheRest) {
  InputDeviceManager m;
  for (int i = 0; i < 12; ++i) m.feed(key(KeyA + i));
  InputDevice& k = keyboardOf(m);
  InputEvent ten[EventsReadPerFrame];
  EXPECT_EQ(k.read(ten), 10);
  EXPECT_EQ(ten[9].action, ActionId(LetterA + 9));
  EXPECT_EQ(k.buffered(), 2);
  EXPECT_EQ(drain(k), (std::vector<InputEvent>{{ActionId(LetterA + 10), 0x80},
                                               {ActionId(LetterA + 11), 0x80}}));
}

// A held key whose release finds the buffer full would stay held for good; the release is
// buffered as soon as a read makes room.
TEST(InputDevices, AReleaseThatFindsTheBufferFullFollowsWhenThereIsRoom) {
  InputDeviceManager m;
  InputDevice& k = keyboardOf(m);
  m.feed(key(KeyLeft));
  for (int i = 0; i < 2 * DeviceBufferSize; ++i) m.feed(key(KeyA + i % 10, i % 2 == 0));
  ASSERT_EQ(k.buffered(), DeviceBufferSize);
  m.feed(key(KeyLeft, false));  // no room
  std::vector<InputEvent> first(10);
  first.resize(std::size_t(k.read(first)));
  EXPECT_EQ(first.front(), (InputEvent{RotateLeft, 0x80}));
  const std::vector<InputEvent> rest = drain(k);
  ASSERT_FALSE(rest.empty());
  EXPECT_EQ(rest.back(), (InputEvent{RotateLeft, 0}));
}

TEST(InputDevices, AnAxisKeepsOneUnreadEventWithItsLatestValue) {
  InputDeviceManager m;
  m.feed(controllerAdded(1));
  InputDevice& pad = *m.controller(1);
  for (int i = 0; i < 1000; ++i) m.feed(controllerAxis(1, 0, (i % 200) / 100.0f - 1.0f));
  m.feed(controllerAxis(1, 0, 0.0f));
  m.feed(controllerButton(1, 0));  // an unbound button changes nothing
  // The stick came back to rest: the one event left says so.
  EXPECT_EQ(drain(pad), (std::vector<InputEvent>{{LateralAxis, 0}}));
  // A value that does not change is not buffered again.
  m.feed(controllerAxis(1, 0, 0.01f));
  EXPECT_EQ(pad.buffered(), 0);
}

TEST(InputDevices, AnAxisValueThatFindsTheBufferFullFollowsWhenThereIsRoom) {
  KeyMap map;
  ASSERT_TRUE(map.rebind(3, Binding{Binding::Kind::ControllerButton, 0}));  // Left on a pad
  InputDeviceManager m(map);
  m.feed(controllerAdded(1));
  InputDevice& pad = *m.controller(1);
  for (int i = 0; i < DeviceBufferSize; ++i) m.feed(controllerButton(1, 0, i % 2 == 0));
  ASSERT_EQ(pad.buffered(), DeviceBufferSize);
  m.feed(controllerAxis(1, 1, 0.525f));  // no room
  std::vector<InputEvent> first(10);
  first.resize(std::size_t(pad.read(first)));
  EXPECT_EQ(drain(pad).back(), (InputEvent{VerticalAxis, 50}));
}

TEST(InputDevices, TheInputAnEventNamesForTheKeyPage) {
  using Kind = Binding::Kind;
  const struct {
    AppEvent event;
    Binding binding;
  } cases[] = {
      {key(KeyLeft), {Kind::Key, KeyLeft}},
      {key(KeyLeft, false), {}},
      {key(KeyA, true, 0, true), {}},
      {key(KeyX, true, platform::kModAlt), {}},
      {mouseButton(3), {Kind::MouseButton, 3}},
      {mouseButton(3, false), {}},
      {wheel(-1), {Kind::MouseWheel, 0}},
      {wheel(0), {}},
      {controllerAxis(1, 2, -0.8f), {Kind::ControllerAxis, 2}},
      {controllerAxis(1, 2, 0.3f), {}},
      {controllerButton(1, 6), {Kind::ControllerButton, 6}},
      {controllerButton(1, 6, false), {}},
      {controllerAdded(1), {}},
  };
  for (const auto& c : cases) EXPECT_EQ(bindingOfEvent(c.event), c.binding) << int(c.event.kind);
}

TEST(InputDevices, ZeroAllStatesAndResetDevices) {
  InputDeviceManager m;
  m.feed(controllerAdded(2));
  for (InputDevice& d : m.devices()) {
    d.state() = {0.5f, true, true, -0.25f, true, true};
  }
  m.feed(key(KeyA));
  m.zeroAllStates();
  for (const InputDevice& d : m.devices()) {
    const DeviceInputState& s = d.state();
    EXPECT_EQ(s.lateralAxis, 0.0f);
    EXPECT_EQ(s.verticalAxis, 0.0f);
    EXPECT_FALSE(s.leftHeld || s.rightHeld || s.upHeld || s.downHeld);
  }
  EXPECT_EQ(keyboardOf(m).buffered(), 1);  // events still wait to be read
  m.resetDevices();
  EXPECT_EQ(keyboardOf(m).buffered(), 0);
  m.feed(key(KeyA, false));  // the press was forgotten with it
  EXPECT_EQ(keyboardOf(m).buffered(), 0);
}

}  // namespace
}  // namespace korvelan::input
