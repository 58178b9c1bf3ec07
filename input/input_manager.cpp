/*
 * Turns window events into a queue of action events for each device. feed looks up an event's
 * action in the key map and hands it to the device it came from, where button, axis and notch put
 * it in a ring buffer that read empties from the oldest end. Beside the buffer each device keeps
 * two records: what its inputs do now, and what the buffered events tell the reader. Where a full
 * buffer lets the two drift apart, settle queues the missing release or axis value after a read.
 */
#include "input/input_manager.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace korvelan::input {

using platform::AppEvent;
using platform::EventKind;
using Kind = Binding::Kind;

// ---- A device

int InputDevice::read(std::span<InputEvent> out) {
  const int n = std::min(count_, int(out.size()));
  for (int i = 0; i < n; ++i) {
    out[std::size_t(i)] = events_[std::size_t(head_)];
    head_ = (head_ + 1) % DeviceBufferSize;
  }
  count_ -= n;
  // Reading makes room, so held-back releases and axis values get in here, behind the events still
  // waiting and outside the returned count.
  if (unsettled_) settle();
  return n;
}

bool InputDevice::push(ActionId action, uint32_t data, std::optional<PointerAt> pointer) {
  if (count_ == DeviceBufferSize) return false;
  // The index wraps: with head_ at 126 and 3 events waiting, the next slot is 129 % 128 = 1.
  events_[std::size_t((head_ + count_) % DeviceBufferSize)] = {action, data, pointer};
  ++count_;
  return true;
}

void InputDevice::button(ActionId action, bool down, std::optional<PointerAt> pointer,
                         bool shifted) {
  const auto a = std::size_t(action);
  if (down) {
    down_[a] = true;
    // bufferedDown_ is set only when the press got in, so that a dropped press is not followed by
    // a lone release.
    if (push(action, PressedData | (shifted ? ShiftedData : 0), pointer)) bufferedDown_[a] = true;
    return;
  }
  if (!down_[a]) return;  // its press was never taken (an accelerator, or before we started)
  down_[a] = false;
  if (!bufferedDown_[a]) return;  // the press was dropped: nothing to release
  if (push(action, 0)) {
    bufferedDown_[a] = false;
  } else {
    // bufferedDown_ stays true, which tells settle that a release is owed; a new press before then
    // sets down_ again and cancels it.
    unsettled_ = true;
  }
}

void InputDevice::axis(ActionId action, int value) {
  const auto a = std::size_t(action);
  axis_[a] = value;
  for (int i = 0; i < count_; ++i) {
    InputEvent& e = events_[std::size_t((head_ + i) % DeviceBufferSize)];
    if (e.action == action) {
      // The unread event is overwritten in its place in the queue, so a stick that moves many
      // times between reads takes one slot.
      e.data = uint32_t(int32_t(value));
      bufferedAxis_[a] = value;
      return;
    }
  }
  if (value == bufferedAxis_[a]) return;
  if (push(action, uint32_t(int32_t(value)))) {
    bufferedAxis_[a] = value;
  } else {
    unsettled_ = true;
  }
}

void InputDevice::notch(ActionId action, int direction) {
  // A notch leaves nothing held, so one that finds the buffer full is dropped without setting
  // unsettled_.
  push(action, uint32_t(int32_t(direction * WheelNotchData)));
}

void InputDevice::settle() {
  // Cleared first and set again by the first push that fails, so the next read carries on with the
  // rest. Events go out by action number, not in the order they happened.
  unsettled_ = false;
  for (std::size_t a = 1; a <= ActionCount; ++a) {
    if (bufferedDown_[a] && !down_[a]) {
      if (!push(ActionId(a), 0)) return void(unsettled_ = true);
      bufferedDown_[a] = false;
    }
    if (bufferedAxis_[a] != axis_[a]) {
      if (!push(ActionId(a), uint32_t(int32_t(axis_[a])))) return void(unsettled_ = true);
      bufferedAxis_[a] = axis_[a];
    }
  }
}

// A key still down is forgotten too: its later release finds down_ false and is ignored.
void InputDevice::reset() {
  state_ = {};
  head_ = count_ = 0;
  down_ = bufferedDown_ = {};
  axis_ = bufferedAxis_ = {};
  unsettled_ = false;
}

// ---- The manager

InputDeviceManager::InputDeviceManager(KeyMap keyMap) : keyMap_(std::move(keyMap)) {
  // keyboard() and mouse() find these two by position, so they must stay first and in this order.
  devices_.emplace_back(InputDevice::Source::Keyboard, 0);
  devices_.emplace_back(InputDevice::Source::Mouse, 0);
}

// The pointer goes into devices_ and does not outlast a controller being added or removed.
InputDevice* InputDeviceManager::controller(int instance) {
  for (InputDevice& d : devices_) {
    if (d.source() == InputDevice::Source::Controller && d.instance() == instance) return &d;
  }
  return nullptr;
}

void InputDeviceManager::feed(const AppEvent& event) {
  const auto action = [this](Kind kind, int code) {
    return ActionId(keyMap_.actionFor(Binding{kind, code}));
  };
  switch (event.kind) {
    case EventKind::KeyDown:
    case EventKind::KeyUp: {
      if (event.repeat || isAccelerator(event)) return;
      const ActionId a = action(Kind::Key, event.scancode);
      // Shift tells a capital letter (Nf3) from the letter's own action, and a digit from the
      // sign Shift makes of its key (#).
      const bool shifted = (event.modifiers & platform::kModShift) != 0 && a >= LetterA &&
                           a <= Digit9 && event.kind == EventKind::KeyDown;
      if (a != NoAction) keyboard().button(a, event.kind == EventKind::KeyDown, {}, shifted);
      return;
    }
    case EventKind::TextInput:
      if (event.text.size() == 1 &&
          std::string_view("-=+#").find(event.text[0]) != std::string_view::npos) {
        // TypedCharacter lies one past the last index of down_ and bufferedDown_, so it must go
        // straight to push, not through button.
        keyboard().push(TypedCharacter, uint32_t(static_cast<unsigned char>(event.text[0])));
      }
      return;
    case EventKind::MouseButtonDown:
    case EventKind::MouseButtonUp: {
      const ActionId a = action(Kind::MouseButton, event.button);
      if (a != NoAction) {
        mouse().button(a, event.kind == EventKind::MouseButtonDown, PointerAt{event.x, event.y});
      }
      return;
    }
    case EventKind::MouseWheel: {
      // One event per notch: the zoom reads each event as a single notch.
      const ActionId a = action(Kind::MouseWheel, 0);
      if (a == NoAction || event.wheel == 0) return;
      const int direction = event.wheel > 0 ? 1 : -1;
      // Widened before std::abs because the lowest int has no positive counterpart; capped because
      // the buffer holds no more.
      const int64_t notches = std::min<int64_t>(std::abs(int64_t(event.wheel)), DeviceBufferSize);
      for (int64_t i = 0; i < notches; ++i) mouse().notch(a, direction);
      return;
    }
    case EventKind::ControllerAdded:
      if (!controller(event.device)) {
        devices_.emplace_back(InputDevice::Source::Controller, event.device);
      }
      return;
    case EventKind::ControllerRemoved:
      std::erase_if(devices_, [&](const InputDevice& d) {
        return d.source() == InputDevice::Source::Controller && d.instance() == event.device;
      });
      return;
    case EventKind::ControllerAxis: {
      InputDevice* d = controller(event.device);
      const ActionId a = action(Kind::ControllerAxis, event.axis);
      if (d && a != NoAction) d->axis(a, axisValue(event.value));
      return;
    }
    case EventKind::ControllerButtonDown:
    case EventKind::ControllerButtonUp: {
      InputDevice* d = controller(event.device);
      const ActionId a = action(Kind::ControllerButton, event.button);
      if (d && a != NoAction) d->button(a, event.kind == EventKind::ControllerButtonDown);
      return;
    }
    default:
      return;
  }
}

// Buffers and the down_ and axis_ records stay, so unread events are still delivered afterwards,
// unlike after resetDevices.
void InputDeviceManager::zeroAllStates() {
  for (InputDevice& d : devices_) d.state() = {};
}

void InputDeviceManager::resetDevices() {
  for (InputDevice& d : devices_) d.reset();
}

Binding bindingOfEvent(const AppEvent& event) {
  switch (event.kind) {
    case EventKind::KeyDown:
      if (event.repeat || isAccelerator(event)) return {};
      return {Kind::Key, event.scancode};
    case EventKind::MouseButtonDown:
      return {Kind::MouseButton, event.button};
    case EventKind::MouseWheel:
      return event.wheel != 0 ? Binding{Kind::MouseWheel, 0} : Binding{};
    case EventKind::ControllerAxis:
      return std::fabs(event.value) >= 0.5f ? Binding{Kind::ControllerAxis, event.axis} : Binding{};
    case EventKind::ControllerButtonDown:
      return {Kind::ControllerButton, event.button};
    default:
      return {};
  }
}

int axisValue(float position) {
  // The argument order matters: std::min returns its first argument when the comparison fails, so
  // a NaN survives to the test below instead of becoming 1.
  const float magnitude = std::min(std::fabs(position), 1.0f);
  constexpr float deadZone = AxisDeadZonePercent / 100.0f;
  if (!(magnitude > deadZone)) return 0;  // also a position that is not a number
  // Example: 0.5 gives (0.5 − 0.05) / 0.95 × 100 = 47.4, so 47, and −0.5 gives −47.
  const int value = int(std::lround((magnitude - deadZone) / (1.0f - deadZone) * AxisRange));
  return position < 0 ? -value : value;
}

}  // namespace korvelan::input
