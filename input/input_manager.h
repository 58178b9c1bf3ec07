// The input devices: the keyboard, the mouse and every game controller, each with its own
// buffer of action events and its own state of held keys and axes. The application feeds it
// every window event; handleInput (handle_input.h) reads the buffers once a frame.
//
// An event is an action number with 32-bit data: 0x80 for a press and 0 for a release of a key
// or button (a letter or digit key pressed with Shift: 0x180), ±120 for one notch of the wheel
// (positive away from the user), −100 … 100 for an axis outside its 5 % dead zone. A device buffers
// at most 128 events (a whole name typed during one slow frame) and a frame reads at most 10 of
// them; the rest wait. Beyond 128 events are dropped, with two exceptions that keep a flood of
// events from leaving the camera turning: an axis event replaces the axis's unread event when there
// is one, and a release or an axis value that found the buffer full is buffered as soon as there is
// room again.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "input/actions.h"
#include "input/key_map.h"
#include "platform/application.h"

namespace korvelan::input {

// What a device holds between events: its last axis values and its held arrow keys.
struct DeviceInputState {
  float lateralAxis = 0.0f;
  bool leftHeld = false;
  bool rightHeld = false;
  float verticalAxis = 0.0f;
  bool upHeld = false;
  bool downHeld = false;
};

// Where the pointer was, in back-buffer pixels.
struct PointerAt {
  int x = 0, y = 0;
};

// A character the move line takes that no action types ('-', '=', '+', '#'), as the window's
// text input gave it: an event of the keyboard with the character as its data, buffered in
// order with the keys around it. No key binding gives it.
inline constexpr ActionId TypedCharacter = ActionId(ActionCount + 1);
// Added to a letter or digit key's press while Shift is held.
inline constexpr uint32_t ShiftedData = 0x100;

struct InputEvent {
  InputEvent() = default;
  InputEvent(ActionId a, uint32_t d, std::optional<PointerAt> at = std::nullopt)
      : action(a), data(d), pointer(at) {}

  ActionId action = NoAction;
  uint32_t data = 0;
  // A mouse button's event: where the pointer was when it came. Events are told apart by their
  // action and data alone.
  std::optional<PointerAt> pointer;
  friend bool operator==(const InputEvent& a, const InputEvent& b) {
    return a.action == b.action && a.data == b.data;
  }
};

class InputDevice {
 public:
  enum class Source : uint8_t { Keyboard, Mouse, Controller };

  InputDevice(Source source, int instance) : source_(source), instance_(instance) {}

  Source source() const { return source_; }
  int instance() const { return instance_; }  // the controller's instance id; 0 otherwise

  DeviceInputState& state() { return state_; }
  const DeviceInputState& state() const { return state_; }

  // Events waiting to be read.
  int buffered() const { return count_; }
  // Takes up to out.size() events, oldest first, and returns how many it took.
  int read(std::span<InputEvent> out);

 private:
  friend class InputDeviceManager;

  // A key or button of `action` went down or up; a mouse button's with the pointer there. A
  // `shifted` press carries ShiftedData.
  void button(ActionId action, bool down, std::optional<PointerAt> pointer = std::nullopt,
              bool shifted = false);
  // An axis of `action` now reads `value` (−100 … 100).
  void axis(ActionId action, int value);
  // One wheel notch: +1 away from the user, −1 towards.
  void notch(ActionId action, int direction);
  // Empties the buffer and forgets what is held, as a device found anew.
  void reset();

  bool push(ActionId action, uint32_t data, std::optional<PointerAt> pointer = std::nullopt);
  // Buffers the releases and axis values that found the buffer full, while there is room.
  void settle();

  Source source_;
  int instance_;
  DeviceInputState state_;

  std::array<InputEvent, DeviceBufferSize> events_{};
  int head_ = 0;   // the oldest event
  int count_ = 0;  // events in the buffer

  // What the device's inputs are doing now, and what the buffer will have said once read.
  std::array<bool, ActionCount + 1> down_{};
  std::array<bool, ActionCount + 1> bufferedDown_{};
  std::array<int, ActionCount + 1> axis_{};
  std::array<int, ActionCount + 1> bufferedAxis_{};
  bool unsettled_ = false;  // something was held back by a full buffer
};

class InputDeviceManager {
 public:
  // The keyboard and the mouse, with the bindings of `keyMap`.
  explicit InputDeviceManager(KeyMap keyMap = KeyMap());

  // Maps a window event through the key map and buffers it on its device. Key repeats, keys
  // that make an accelerator, unbound inputs and events of unknown controllers are ignored.
  // A text input of one of the move line's signs is buffered as a TypedCharacter event; any
  // other text input is ignored (letters and digits come as their keys' actions).
  // ControllerAdded and ControllerRemoved add and remove a controller device.
  void feed(const platform::AppEvent& event);

  // Every device's state back to zero: no key held, axes at rest (the application's pause).
  void zeroAllStates();
  // Every device as newly found: states zero, buffers empty, nothing held (after the bindings
  // have been changed).
  void resetDevices();

  KeyMap& keyMap() { return keyMap_; }
  const KeyMap& keyMap() const { return keyMap_; }

  // The keyboard, the mouse, then the controllers in the order they were plugged in.
  std::span<InputDevice> devices() { return devices_; }
  std::span<const InputDevice> devices() const { return devices_; }
  // The controller with this instance id, or nullptr.
  InputDevice* controller(int instance);

 private:
  InputDevice& keyboard() { return devices_[0]; }
  InputDevice& mouse() { return devices_[1]; }

  KeyMap keyMap_;
  std::vector<InputDevice> devices_;
};

// The input an event names for rebinding on the key page: a key or button going down, a wheel
// turn, a controller axis pushed past half way. Kind::None for anything else (releases, key
// repeats, accelerator keys, small axis movements, pointer moves).
Binding bindingOfEvent(const platform::AppEvent& event);

// A controller axis (−1 … 1) as the −100 … 100 of an axis event: 0 within 5 % of the centre,
// the travel beyond spread over the whole range.
int axisValue(float position);

}  // namespace korvelan::input
