/*
 * Translates one SDL event at a time into an AppEvent, switching on the event's type and, for
 * window events, again on the window's own event code. Each case fills just the fields that belong
 * to its kind, and the rest stay at their defaults. Mouse positions all pass through one scaling
 * from window points to back-buffer pixels, for which the caller supplies the current sizes. No
 * state is kept between calls.
 */
#include "platform/event_translation.h"

#include <algorithm>

namespace korvelan::platform {

namespace {

// The SDL masks for shift, control and alt each cover the left and the right key, so either one
// sets the bit. Other modifiers, such as caps lock, are dropped.
unsigned modifierBits(Uint16 mod) {
  unsigned bits = 0;
  if (mod & KMOD_SHIFT) bits |= kModShift;
  if (mod & KMOD_CTRL) bits |= kModCtrl;
  if (mod & KMOD_ALT) bits |= kModAlt;
  return bits;
}

bool translateWindowEvent(const SDL_WindowEvent& w, const WindowScale& scale, AppEvent& out) {
  switch (w.event) {
    case SDL_WINDOWEVENT_CLOSE:
      out.kind = EventKind::Close;
      return true;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      out.kind = EventKind::Resized;
      // The sizes inside the SDL event are not read, so the caller must have refreshed `scale`
      // before translating a resize.
      out.width = scale.drawableWidth;
      out.height = scale.drawableHeight;
      return true;
    case SDL_WINDOWEVENT_MINIMIZED:
      out.kind = EventKind::Minimized;
      return true;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      out.kind = EventKind::Restored;
      return true;
    case SDL_WINDOWEVENT_EXPOSED:
      out.kind = EventKind::Paint;
      return true;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      out.kind = EventKind::FocusLost;
      return true;
    default:
      return false;
  }
}

}  // namespace

void windowToBackBuffer(const WindowScale& scale, int& x, int& y) {
  if (scale.windowWidth <= 0 || scale.windowHeight <= 0) return;
  // Multiplying before dividing keeps the integer arithmetic from losing the ratio: with 1000
  // points over 1500 pixels, x = 333 gives 499500 / 1000 = 499, while 1500 / 1000 taken first
  // would be 1.
  x = x * scale.drawableWidth / scale.windowWidth;
  y = y * scale.drawableHeight / scale.windowHeight;
}

float controllerAxisValue(Sint16 value) {
  // The negative side reaches one step farther: −32768 / 32767 is slightly below −1, and the clamp
  // brings it back.
  return std::clamp(float(value) / 32767.0f, -1.0f, 1.0f);
}

bool translateEvent(const SDL_Event& e, const WindowScale& scale, AppEvent& out) {
  // Clearing first keeps a reused `out` from carrying fields of the previous event; after a false
  // return it is left cleared.
  out = AppEvent{};
  switch (e.type) {
    case SDL_QUIT:
      out.kind = EventKind::Close;
      return true;
    case SDL_WINDOWEVENT:
      return translateWindowEvent(e.window, scale, out);
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      out.kind = e.type == SDL_KEYDOWN ? EventKind::KeyDown : EventKind::KeyUp;
      out.scancode = int(e.key.keysym.scancode);
      out.modifiers = modifierBits(e.key.keysym.mod);
      out.repeat = e.key.repeat != 0;
      return true;
    case SDL_TEXTINPUT:
      out.kind = EventKind::TextInput;
      out.text = e.text.text;
      return true;
    case SDL_MOUSEMOTION:
      out.kind = EventKind::MouseMove;
      out.x = e.motion.x, out.y = e.motion.y;
      windowToBackBuffer(scale, out.x, out.y);
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      out.kind =
          e.type == SDL_MOUSEBUTTONDOWN ? EventKind::MouseButtonDown : EventKind::MouseButtonUp;
      out.button = e.button.button;
      out.x = e.button.x, out.y = e.button.y;
      windowToBackBuffer(scale, out.x, out.y);
      return true;
    case SDL_MOUSEWHEEL:
      // Positive away from the user, whatever the desktop's scrolling direction.
      out.kind = EventKind::MouseWheel;
      out.wheel = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      return true;
    case SDL_CONTROLLERDEVICEADDED:
      out.kind = EventKind::ControllerAdded;
      out.device = e.cdevice.which;  // a device index until the controller is opened
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      out.kind = EventKind::ControllerRemoved;
      out.device = e.cdevice.which;
      return true;
    case SDL_CONTROLLERAXISMOTION:
      out.kind = EventKind::ControllerAxis;
      out.device = e.caxis.which;
      out.axis = e.caxis.axis;
      out.value = controllerAxisValue(e.caxis.value);
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      out.kind = e.type == SDL_CONTROLLERBUTTONDOWN ? EventKind::ControllerButtonDown
                                                    : EventKind::ControllerButtonUp;
      out.device = e.cbutton.which;
      out.button = e.cbutton.button;
      return true;
    case SDL_DROPFILE:
      if (!e.drop.file) return false;
      out.kind = EventKind::FileDropped;
      // The name has to be taken before the free; afterwards the event still holds the old
      // pointer.
      out.text = e.drop.file;
      SDL_free(e.drop.file);
      return true;
    default:
      return false;
  }
}

}  // namespace korvelan::platform
