#include "platform/application.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_syswm.h>
#include <SDL_ttf.h>
#include <epoxy/gl.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>

#include "platform/device_gl.h"
#include "platform/event_translation.h"
#include "platform/media.h"
#include "platform/text_font.h"

namespace korvelan::platform {

namespace {

// The frame timer: seconds of application time, which stops while the application is paused.
class FrameTimer {
 public:
  void reset() {
    base_ = SDL_GetPerformanceCounter();
    stopped_ = false;
  }
  void stop() {
    if (!stopped_) stopAt_ = SDL_GetPerformanceCounter(), stopped_ = true;
  }
  void start() {
    if (stopped_) base_ += SDL_GetPerformanceCounter() - stopAt_, stopped_ = false;
  }
  double now() const {
    const Uint64 ticks = stopped_ ? stopAt_ : SDL_GetPerformanceCounter();
    return double(ticks - base_) / double(SDL_GetPerformanceFrequency());
  }

 private:
  Uint64 base_ = 0;
  Uint64 stopAt_ = 0;
  bool stopped_ = false;
};

// Whether a window manager runs that can take a window to full screen. Without one (a bare X
// server) a full-screen request is never answered, and the window covers the display itself.
bool windowManagerRunning(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
    Display* display = info.info.x11.display;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                          XA_WINDOW, &type, &format, &count, &after, &data);
    if (data) XFree(data);
    return status == Success && count > 0;
  }
#else
  (void)window;
#endif
  return true;
}

// Lets the keyboard focus follow the pointer, as it does on an X server left to itself. Without
// a window manager SDL gives the game's window the focus for good when it shows it, and no key
// would reach another window (a message box) opened over it. False when nothing was changed.
bool focusFollowsPointer(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
    XSetInputFocus(info.info.x11.display, PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(info.info.x11.display, False);
    return true;
  }
#else
  (void)window;
#endif
  return false;
}

// Whether SDL's video driver `driver` shows nothing on any screen while nobody asked for it.
bool drawsNowhere(const char* driver) {
  if (!driver) return true;
  const std::string name = driver;
  if (name != "offscreen" && name != "dummy" && name != "evdev") return false;
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  return !asked || std::string(asked).find(name) == std::string::npos;
}

// Set by SIGHUP (the terminal closed, the session ended); the frame loop turns it into a close.
volatile sig_atomic_t hangupPending = 0;

void onHangup(int) {
  hangupPending = 1;
}

// A window never opens larger than the usable area of the display it stands on, whatever size
// the settings ask for.
void fitToDisplay(int display, int& width, int& height) {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(std::max(display, 0), &usable) != 0) return;
  if (usable.w > 0) width = std::min(width, usable.w);
  if (usable.h > 0) height = std::min(height, usable.h);
}

bool isSoftwareRenderer(const std::string& renderer) {
  for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software"}) {
    if (renderer.find(name) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

struct Backend {
  bool sdlStarted = false;
  SDL_Window* window = nullptr;
  SDL_Window* splash = nullptr;
  SDL_GLContext context = nullptr;
  std::unique_ptr<Device> device;
  std::map<SDL_JoystickID, SDL_GameController*> controllers;
  FrameTimer timer;
  double lastFrameTime = 0.0;
  double lastStatsTime = 0.0;
  int framesSinceStats = 0;
  bool closeRequested = false;
  bool closeInTurn = false;          // closes once the input before the exit is carried out
  int windowedX = 0, windowedY = 0;  // where the window stands when it is not full screen
  Uint64 nextPresent = 0;            // performance-counter time the next frame is due
  bool coversDisplay = false;        // full screen without a window manager: a borderless window
  int pointerX = 0, pointerY = 0;    // where the last pointer event put the pointer
  bool pointerKnown = false;
  bool hangupHandled = false;  // SIGHUP is ours until the backend goes
  struct sigaction previousHangup {};

  static std::unique_ptr<Device> makeDevice(std::unique_ptr<Device::Impl> impl) {
    return std::unique_ptr<Device>(new Device(std::move(impl)));
  }

  WindowScale windowScale() const {
    WindowScale scale;
    SDL_GetWindowSize(window, &scale.windowWidth, &scale.windowHeight);
    SDL_GL_GetDrawableSize(window, &scale.drawableWidth, &scale.drawableHeight);
    return scale;
  }

  // The instance id of the controller at `deviceIndex`, opened and kept until it is removed.
  bool openController(int deviceIndex, int& instance) {
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) return false;
    instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    if (auto it = controllers.find(instance); it != controllers.end()) {
      SDL_GameControllerClose(c);  // already open: give back the second reference
      return true;
    }
    controllers[instance] = c;
    return true;
  }
  void closeController(int instance) {
    if (auto it = controllers.find(instance); it != controllers.end()) {
      SDL_GameControllerClose(it->second);
      controllers.erase(it);
    }
  }

  // SDL turns SIGINT and SIGTERM into a quit event; a hangup ends the game the same way, its
  // settings written. Under nohup it stays ignored.
  void handleHangup() {
    struct sigaction current {};
    if (sigaction(SIGHUP, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) return;
    struct sigaction ours {};
    ours.sa_handler = onHangup;
    sigemptyset(&ours.sa_mask);
    ours.sa_flags = SA_RESTART;
    hangupPending = 0;
    hangupHandled = sigaction(SIGHUP, &ours, &previousHangup) == 0;
  }

  ~Backend() {
    if (hangupHandled) sigaction(SIGHUP, &previousHangup, nullptr);
    for (auto& [id, controller] : controllers) SDL_GameControllerClose(controller);
    if (device) device->impl().destroy();
    device.reset();
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    if (splash) SDL_DestroyWindow(splash);
    // The video system stays up until the process ends. Closing its display connection would
    // unload the OpenGL driver, after which the driver's own allocations show as leaks from
    // nameless modules; and a later application in the same process (a test) reuses it.
    if (sdlStarted) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
};

std::string errorMessage(AppResult error, bool mustExit) {
  std::string text;
  switch (error) {
    case AppResult::Ok:
    case AppResult::ExitRequested:
      return text;
    case AppResult::NoGraphics:
      text =
          "Could not create an OpenGL 3.3 context. You may\nwant to check that the graphics "
          "driver is\ncorrectly installed on your system and that\na display is available.";
      break;
    case AppResult::NoCompatibleDevice:
      text =
          "Could not find a graphics device that\noffers OpenGL 3.3. You may want to update\n"
          "the graphics driver.";
      break;
    case AppResult::MediaNotFound:
      text = "Could not load required media.";
      break;
    case AppResult::ResetFailed:
      text = "Could not reset the OpenGL device.";
      break;
    case AppResult::Failed:
      text = "Generic application error. Start the game\nfrom a terminal for detailed information.";
      break;
  }
  if (mustExit) text += "\n\nKorvelan 2 will now exit.";
  return text;
}

ApplicationBase::ApplicationBase() = default;
ApplicationBase::~ApplicationBase() = default;

Device& ApplicationBase::device() {
  return *backend_->device;
}
bool ApplicationBase::created() const {
  return backend_ != nullptr;
}
int ApplicationBase::backBufferWidth() const {
  return backend_ ? backend_->device->backBufferWidth() : 0;
}
int ApplicationBase::backBufferHeight() const {
  return backend_ ? backend_->device->backBufferHeight() : 0;
}

AppResult ApplicationBase::create() {
  if (backend_) return AppResult::Ok;
  auto b = std::make_unique<Backend>();

  // The video system.
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "%s: SDL could not start: %s\n", windowTitle_.c_str(), SDL_GetError());
    showError(AppResult::NoGraphics, true);
    return AppResult::NoGraphics;
  }
  b->sdlStarted = true;
  b->handleHangup();
  // When no display answers (none set, or the X server is busy resetting as its last client
  // leaves), SDL falls back on a driver that draws in memory only. A window meant for the
  // player would then run unseen, so that counts as having no display, unless that driver was
  // asked for by name.
  if (!hiddenWindow_ && drawsNowhere(SDL_GetCurrentVideoDriver())) {
    const char* display = std::getenv("DISPLAY");
    std::fprintf(stderr, "%s: no display to show the game on (DISPLAY=%s)\n", windowTitle_.c_str(),
                 display ? display : "");
    showError(AppResult::NoGraphics, true);
    return AppResult::NoGraphics;
  }
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);  // no controllers is not an error

  // The splash picture while loading. Its window is drawn by plain copies: a window
  // surface drawn through a renderer of SDL's own would bring a second OpenGL context, which
  // would take the place of the game's as the current one.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (!splashImagePath_.empty() && !hiddenWindow_) {
    if (SDL_Surface* image = IMG_Load(findMediaFile(splashImagePath_).c_str())) {
      b->splash = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, image->w,
                                   image->h, SDL_WINDOW_BORDERLESS);
      if (b->splash) {
        if (SDL_Surface* target = SDL_GetWindowSurface(b->splash)) {
          SDL_BlitSurface(image, nullptr, target, nullptr);
          SDL_UpdateWindowSurface(b->splash);
        }
      }
      SDL_FreeSurface(image);
    }
  }

  // The window and its OpenGL 3.3 core context. The scene is drawn into a back buffer
  // of our own, copied to the window at present.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // A shown window is drawn into directly and carries the depth buffer; a hidden one gets a
  // back buffer of the device's own (see Device::Impl::drawsToWindow).
  const bool drawsToWindow = !hiddenWindow_;
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, drawsToWindow ? std::max(minDepthBits_, 24) : 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, drawsToWindow ? minStencilBits_ : 0);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (hiddenWindow_ || startFullScreen_) flags |= SDL_WINDOW_HIDDEN;
  int width = std::max(creationWidth_, 1), height = std::max(creationHeight_, 1);
  fitToDisplay(0, width, height);  // a centred window opens on the first display
  b->window = SDL_CreateWindow(windowTitle_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               width, height, flags);
  if (!b->window) {
    std::fprintf(stderr, "%s: no window: %s\n", windowTitle_.c_str(), SDL_GetError());
    backend_ = std::move(b);
    showError(AppResult::NoGraphics, true);
    backend_.reset();
    return AppResult::NoGraphics;
  }
  SDL_SetWindowMinimumSize(b->window, 100, 100);
  SDL_GetWindowPosition(b->window, &b->windowedX, &b->windowedY);
  b->context = SDL_GL_CreateContext(b->window);
  const char* rendererName =
      b->context ? reinterpret_cast<const char*>(glGetString(GL_RENDERER)) : nullptr;
  const std::string renderer = rendererName ? rendererName : "";
  if (!b->context || !confirmDevice(renderer)) {
    std::fprintf(stderr, "%s: no OpenGL 3.3 core context: %s\n", windowTitle_.c_str(),
                 b->context ? renderer.c_str() : SDL_GetError());
    backend_ = std::move(b);
    showError(AppResult::NoCompatibleDevice, true);
    backend_.reset();
    return AppResult::NoCompatibleDevice;
  }
  SDL_GL_SetSwapInterval(vsync_ ? 1 : 0);

  // The device and its statistics text.
  DepthFormat depth = DepthFormat::D24X8;
  if (minStencilBits_ > 0) {
    depth = DepthFormat::D24S8;
  } else if (minDepthBits_ > 24) {
    depth = DepthFormat::D32;
  }
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(b->window, &w, &h);
  auto impl = std::make_unique<Device::Impl>();
  impl->drawsToWindow = drawsToWindow;
  std::string error;
  if (!impl->create(w, h, depth, error)) {
    std::fprintf(stderr, "%s: %s\n", windowTitle_.c_str(), error.c_str());
    impl->destroy();
    backend_ = std::move(b);
    showError(AppResult::NoCompatibleDevice, true);
    backend_.reset();
    return AppResult::NoCompatibleDevice;
  }
  b->device = Backend::makeDevice(std::move(impl));
  softwareRenderer_ = isSoftwareRenderer(renderer);
  deviceStats_ = (softwareRenderer_ ? "SW (sw vp): " : "HAL (hw vp): ") + renderer;
  if (deviceStats_.size() > 90) deviceStats_.resize(90);
  windowed_ = true;
  b->timer.reset();
  backend_ = std::move(b);

  // The program's own objects, then its device objects.
  const auto fail = [this](AppResult r, bool objectsLoaded) {
    if (objectsLoaded) {
      invalidateDeviceObjects();
      deleteDeviceObjects();
    }
    showError(r, true);
    backend_.reset();
    return r;
  };
  if (const AppResult r = oneTimeInit(); r != AppResult::Ok) return fail(r, false);
  if (const AppResult r = initDeviceObjects(); r != AppResult::Ok) return fail(r, true);
  if (const AppResult r = restoreDeviceObjects(); r != AppResult::Ok) return fail(r, true);

  // Splash away, window up, ready.
  if (backend_->splash) SDL_HideWindow(backend_->splash);
  if (startFullScreen_) {
    toggleFullScreen();
  } else if (!hiddenWindow_) {
    SDL_ShowWindow(backend_->window);
  }
  backend_->lastFrameTime = backend_->timer.now();
  backend_->lastStatsTime = backend_->lastFrameTime;
  time_ = float(backend_->lastFrameTime);
  active_ = true;
  ready_ = pauseCount_ == 0;
  return AppResult::Ok;
}

int ApplicationBase::run(int maxFrames) {
  int frames = 0;
  while (backend_ && !backend_->closeRequested) {
    const bool running = active_ && ready_;
    // The player's exit waits for the frames that carry out what was typed before it. Paused
    // or minimised, no frame comes, and nothing buffered is kept then anyway.
    if (backend_->closeInTurn && (!running || !inputPending())) {
      requestClose();
      continue;
    }
    if (hangupPending) {
      hangupPending = 0;
      AppEvent close;
      close.kind = EventKind::Close;
      dispatch(close);
      continue;
    }
    SDL_Event e;
    if (running ? SDL_PollEvent(&e) : SDL_WaitEventTimeout(&e, 50)) {
      AppEvent ev;
      if (!translateEvent(e, backend_->windowScale(), ev)) continue;
      if (ev.kind == EventKind::ControllerAdded &&
          !backend_->openController(ev.device, ev.device)) {
        continue;
      }
      if (ev.kind == EventKind::ControllerRemoved) backend_->closeController(ev.device);
      dispatch(ev);
      continue;
    }
    if (!running) {
      if (maxFrames > 0) return 0;  // a paused or minimised test run would never finish
      continue;
    }
    if (frameStep()) ++frames;
    if (maxFrames > 0 && frames >= maxFrames) return 0;
  }
  shutdown();
  return 0;
}

void ApplicationBase::dispatch(const AppEvent& event) {
  if (backend_ && (event.kind == EventKind::MouseMove || event.kind == EventKind::MouseButtonDown ||
                   event.kind == EventKind::MouseButtonUp)) {
    backend_->pointerX = event.x;
    backend_->pointerY = event.y;
    backend_->pointerKnown = true;
  }
  handleMessage(event);
  if (event.kind != EventKind::KeyDown || event.repeat || !backend_ || closing()) return;
  // The accelerator table turns a few key combinations into commands.
  for (const Accelerator& a : accelerators_) {
    if (a.scancode == event.scancode && a.modifiers == event.modifiers) {
      AppEvent command;
      command.kind = EventKind::Command;
      command.command = a.command;
      handleMessage(command);
      break;
    }
  }
}

bool ApplicationBase::frameStep() {
  Backend& b = *backend_;
  // An OpenGL context is never lost; a new window size arrives as an event.
  // Application time and the elapsed time of this frame.
  float elapsed = 0.0f;
  if (fixedElapsed_ > 0.0f) {
    elapsed = fixedElapsed_;
    time_ += fixedElapsed_;
  } else {
    const double now = b.timer.now();
    elapsed = float(now - b.lastFrameTime);
    b.lastFrameTime = now;
    time_ = float(now);
  }
  if (elapsed <= 0.0f) return false;
  elapsedTime_ = elapsed;

  // The program's frame. Exit closes the window without a message once the
  // frame is drawn; any other failure says what went wrong before the program ends.
  AppResult r = frameMove();
  if (r == AppResult::Ok || r == AppResult::ExitRequested) {
    const AppResult drawn = render();
    if (drawn != AppResult::Ok) r = drawn;
  }
  if (r != AppResult::Ok) {
    if (r == AppResult::ExitRequested) {
      requestClose();
    } else {
      showError(r, true);
    }
    return true;
  }
  // The frame statistics, once a second.
  updateStats();
  // The frame is presented.
  int ww = 0, wh = 0;
  SDL_GL_GetDrawableSize(b.window, &ww, &wh);
  b.device->impl().present(ww, wh);
  SDL_GL_SwapWindow(b.window);
  paceFrame();
  return true;
}

// Frames never come faster than the display shows them: where the swap does not wait for the
// display (Xvfb, some drivers), the loop sleeps until the next refresh is due. The zoom is
// counted in frames, so an unpaced loop would race through it and keep every core busy.
void ApplicationBase::paceFrame() {
  if (!vsync_ || fixedElapsed_ > 0.0f) return;
  Backend& b = *backend_;
  SDL_DisplayMode mode;
  int hz = 0;
  if (SDL_GetWindowDisplayMode(b.window, &mode) == 0) hz = mode.refresh_rate;
  if (hz <= 0) hz = 60;
  const Uint64 frequency = SDL_GetPerformanceFrequency();
  const Uint64 period = frequency * Uint64(refreshesPerFrame_) / Uint64(hz);
  const FramePace pace = paceAfter(SDL_GetPerformanceCounter(), b.nextPresent, period);
  b.nextPresent = pace.next;
  if (pace.wait > 0) {
    std::this_thread::sleep_for(
        std::chrono::duration<double>(double(pace.wait) / double(frequency)));
  }
}

FramePace paceAfter(std::uint64_t now, std::uint64_t due, std::uint64_t period) {
  // A frame drawn within its refresh waits for the next. After a longer one the next frame
  // starts at once, and the schedule again from it: waiting a whole refresh more, as if that
  // frame had come on time, would make the next one miss a refresh too.
  if (due == 0 || now > due + period) return {now, 0};
  const std::uint64_t next = due + period;
  return {next, next > now ? next - now : 0};
}

void ApplicationBase::updateStats() {
  Backend& b = *backend_;
  ++b.framesSinceStats;
  if (time_ - b.lastStatsTime <= 1.0) return;
  fps_ = float(b.framesSinceStats / (time_ - b.lastStatsTime));
  b.lastStatsTime = time_;
  b.framesSinceStats = 0;
  char text[96];
  std::snprintf(text, sizeof text, "%.02f %s (%dx%dx%d)", double(fps_), frameRateUnit_.c_str(),
                backBufferWidth(), backBufferHeight(), 32);
  frameStats_ = text;
  frameStats_ += depthFormatSuffix(b.device->impl().depthFormat);
  if (frameStats_.size() > 90) frameStats_.resize(90);
}

void ApplicationBase::shutdown() {
  if (!backend_) return;
  active_ = false;
  ready_ = false;
  invalidateDeviceObjects();
  deleteDeviceObjects();
  backend_->device->impl().destroy();
  finalCleanup();
  backend_.reset();
}

void ApplicationBase::pause(bool paused) {
  if (paused) {
    ++pauseCount_;
  } else {
    if (pauseCount_ == 0) return;
    --pauseCount_;
  }
  ready_ = pauseCount_ == 0 && backend_ != nullptr;
  if (!backend_) return;
  if (paused && pauseCount_ == 1) backend_->timer.stop();
  if (pauseCount_ == 0) backend_->timer.start();
}

AppResult ApplicationBase::resize3DEnvironment(int width, int height) {
  if (!backend_) return AppResult::ResetFailed;
  invalidateDeviceObjects();
  int w = width, h = height;
  if (w <= 0 || h <= 0) SDL_GL_GetDrawableSize(backend_->window, &w, &h);
  if (w <= 0 || h <= 0) w = backBufferWidth(), h = backBufferHeight();  // minimised: keep it
  if (!backend_->device->impl().resizeBackBuffer(w, h)) return AppResult::ResetFailed;
  return restoreDeviceObjects();
}

AppResult ApplicationBase::toggleFullScreen() {
  if (!backend_) return AppResult::ResetFailed;
  return switchWindow(windowed_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0, -1, nullptr);
}

AppResult ApplicationBase::selectNewDevice(int display, const DisplayMode& mode) {
  if (!backend_ || display < 0 || display >= SDL_GetNumVideoDisplays()) {
    return AppResult::ResetFailed;
  }
  return switchWindow(SDL_WINDOW_FULLSCREEN, display, &mode);
}

// Takes the window to full screen (`fullScreenFlags`, on `display` in `mode` when given) or
// back to the rectangle it had when created (0), then rebuilds the back buffer.
AppResult ApplicationBase::switchWindow(unsigned fullScreenFlags, int display,
                                        const DisplayMode* mode) {
  pause(true);
  SDL_Window* window = backend_->window;
  bool ok = true;
  if (!windowed_) {
    if (backend_->coversDisplay) {
      SDL_SetWindowBordered(window, SDL_TRUE);
      backend_->coversDisplay = false;
    } else {
      ok = SDL_SetWindowFullscreen(window, 0) == 0;
    }
  }
  if (ok && display >= 0) {
    SDL_SetWindowPosition(window, int(SDL_WINDOWPOS_CENTERED_DISPLAY(display)),
                          int(SDL_WINDOWPOS_CENTERED_DISPLAY(display)));
  }
  if (ok && mode) {
    SDL_DisplayMode wanted{0, mode->width, mode->height, mode->refreshRate, nullptr};
    SDL_DisplayMode closest;
    ok = SDL_GetClosestDisplayMode(display, &wanted, &closest) != nullptr &&
         SDL_SetWindowDisplayMode(window, &closest) == 0;
  }
  if (ok && fullScreenFlags != 0) {
    if (windowManagerRunning(window)) {
      ok = SDL_SetWindowFullscreen(window, fullScreenFlags) == 0;
    } else {
      SDL_Rect bounds;
      const int on = display >= 0 ? display : std::max(SDL_GetWindowDisplayIndex(window), 0);
      ok = SDL_GetDisplayBounds(on, &bounds) == 0;
      if (ok) {
        SDL_SetWindowBordered(window, SDL_FALSE);
        SDL_SetWindowPosition(window, bounds.x, bounds.y);
        SDL_SetWindowSize(window, bounds.w, bounds.h);
        backend_->coversDisplay = true;
      }
    }
  }
  if (!ok) {
    std::fprintf(stderr, "%s: %s\n", windowTitle_.c_str(), SDL_GetError());
    pause(false);
    return AppResult::ResetFailed;
  }
  windowed_ = fullScreenFlags == 0;
  if (windowed_) {
    SDL_ShowCursor(SDL_ENABLE);
    SDL_SetWindowGrab(window, SDL_FALSE);
    int width = std::max(creationWidth_, 1), height = std::max(creationHeight_, 1);
    fitToDisplay(SDL_GetWindowDisplayIndex(window), width, height);
    SDL_SetWindowSize(window, width, height);
    SDL_SetWindowPosition(window, backend_->windowedX, backend_->windowedY);
  } else {
    SDL_ShowCursor(showCursorWhenFullScreen_ ? SDL_ENABLE : SDL_DISABLE);
    SDL_SetWindowGrab(window, clipCursorWhenFullScreen_ ? SDL_TRUE : SDL_FALSE);
  }
  if (!hiddenWindow_) SDL_ShowWindow(window);
  const AppResult r = resize3DEnvironment();
  pause(false);
  return r == AppResult::Ok ? AppResult::Ok : AppResult::ResetFailed;
}

void ApplicationBase::showError(AppResult error, bool mustExit) {
  const std::string text = errorMessage(error, mustExit);
  if (text.empty()) return;
  showMessage(text);
  if (mustExit) requestClose();
}

void ApplicationBase::showLoadingText(const std::string& text) {
  if (!backend_ || !backend_->splash) return;
  SDL_Surface* target = SDL_GetWindowSurface(backend_->splash);
  const std::string face = findFontFile("Arial", true);
  if (!target || face.empty() || TTF_Init() != 0) return;
  if (TTF_Font* font = TTF_OpenFont(face.c_str(), 15 * 96 / 72)) {
    if (SDL_Surface* line = TTF_RenderUTF8_Blended(font, text.c_str(), {240, 240, 240, 255})) {
      SDL_Rect band{0, target->h - line->h - 16, target->w, line->h + 8};
      SDL_FillRect(target, &band, SDL_MapRGB(target->format, 32, 32, 32));
      SDL_Rect where{(target->w - line->w) / 2, band.y + 4, line->w, line->h};
      SDL_BlitSurface(line, nullptr, target, &where);
      SDL_FreeSurface(line);
      SDL_UpdateWindowSurface(backend_->splash);
    }
    TTF_CloseFont(font);
  }
  TTF_Quit();
  if (backend_->context) SDL_GL_MakeCurrent(backend_->window, backend_->context);
}

// The box over the game's window takes the clicks and the keys until it is closed: the pointer
// grab of full screen is released meanwhile, and without a window manager (which would give
// the box the focus) the focus follows the pointer, the game's window taking it back after.
void ApplicationBase::showMessage(const std::string& text) {
  lastErrorText_ = text;
  bool shown = false;
  if (!quietErrors_) {
    SDL_Window* parent = backend_ ? backend_->window : nullptr;
    const bool grabbed = parent && SDL_GetWindowGrab(parent);
    if (grabbed) SDL_SetWindowGrab(parent, SDL_FALSE);
    const bool focusMoved = parent && (SDL_GetWindowFlags(parent) & SDL_WINDOW_SHOWN) &&
                            !windowManagerRunning(parent) && focusFollowsPointer(parent);
    shown = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, windowTitle_.c_str(), text.c_str(),
                                     parent) == 0;
    if (focusMoved) SDL_SetWindowInputFocus(parent);
    if (grabbed) SDL_SetWindowGrab(parent, SDL_TRUE);
  }
  if (!shown) std::fprintf(stderr, "%s: %s\n", windowTitle_.c_str(), text.c_str());
}

void ApplicationBase::sendMessage(const AppEvent& event) {
  dispatch(event);
}

void ApplicationBase::requestClose() {
  if (backend_) backend_->closeRequested = true;
}

void ApplicationBase::requestCloseInTurn() {
  if (backend_) backend_->closeInTurn = true;
}

bool ApplicationBase::closing() const {
  return backend_ && backend_->closeInTurn;
}

bool ApplicationBase::handleMessage(const AppEvent& event) {
  switch (event.kind) {
    case EventKind::Command:
      if (event.command == kCommandToggleFullScreen) {
        if (toggleFullScreen() != AppResult::Ok) showError(AppResult::ResetFailed, true);
        return true;
      }
      if (event.command == kCommandExit) {
        requestCloseInTurn();
        return true;
      }
      return false;
    case EventKind::Close:
      requestCloseInTurn();
      return true;
    case EventKind::Resized:
      // Also in full screen: the window reaches its full-screen size some time after the switch.
      if (backend_ && event.width > 0 && event.height > 0 &&
          (event.width != backBufferWidth() || event.height != backBufferHeight())) {
        if (resize3DEnvironment(event.width, event.height) != AppResult::Ok) {
          showError(AppResult::ResetFailed, true);
        }
      }
      return true;
    case EventKind::Minimized:
      active_ = false;
      return true;
    case EventKind::Restored:
      active_ = backend_ != nullptr;
      return true;
    default:
      return false;
  }
}

void ApplicationBase::pointerPosition(int& x, int& y) const {
  x = y = 0;
  if (!backend_) return;
  if (backend_->pointerKnown) {
    x = backend_->pointerX;
    y = backend_->pointerY;
    return;
  }
  SDL_GetMouseState(&x, &y);
  windowToBackBuffer(backend_->windowScale(), x, y);
}

int ApplicationBase::displayCount() const {
  return backend_ ? SDL_GetNumVideoDisplays() : 0;
}

int ApplicationBase::currentDisplay() const {
  return backend_ ? std::max(SDL_GetWindowDisplayIndex(backend_->window), 0) : 0;
}

std::string ApplicationBase::displayName(int display) const {
  const char* name = backend_ ? SDL_GetDisplayName(display) : nullptr;
  return name ? name : "";
}

std::vector<DisplayMode> ApplicationBase::displayModes(int display) const {
  std::vector<DisplayMode> modes;
  if (!backend_) return modes;
  SDL_DisplayMode m;
  for (int i = 0, n = SDL_GetNumDisplayModes(display); i < n; ++i) {
    // Some X servers list a mode without a size; it cannot be chosen.
    if (SDL_GetDisplayMode(display, i, &m) == 0 && m.w > 0 && m.h > 0) {
      modes.push_back({m.w, m.h, m.refresh_rate});
    }
  }
  if (modes.empty() && SDL_GetDesktopDisplayMode(display, &m) == 0) {
    modes.push_back({m.w, m.h, m.refresh_rate});
  }
  return modes;
}

}  // namespace korvelan::platform
