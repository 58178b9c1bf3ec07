// SDL events as the program's own AppEvent: the one place where an SDL event is read. Internal
// to platform/; the rest of the program sees only AppEvent.
#pragma once

#include <SDL.h>

#include "platform/application.h"

namespace korvelan::platform {

// The window's size in points and its drawable size in pixels, which differ on a HiDPI screen.
struct WindowScale {
  int windowWidth = 0, windowHeight = 0;
  int drawableWidth = 0, drawableHeight = 0;
};

// A pointer position in window points as back-buffer pixels. Unchanged while the window has no
// size (minimised).
void windowToBackBuffer(const WindowScale& scale, int& x, int& y);

// Fills `out` from `e` and returns true, or returns false for an event the program does not use.
// A dropped file's name is copied and SDL's copy freed, so each drop event is translated once.
// A resize carries the drawable size of `scale`; a controller that was plugged in carries its
// device index, which the caller replaces by the instance id once it has opened it.
bool translateEvent(const SDL_Event& e, const WindowScale& scale, AppEvent& out);

// A controller axis (−32768 … 32767) as −1 … 1.
float controllerAxisValue(Sint16 value);

}  // namespace korvelan::platform
