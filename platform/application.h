// The application base: one window with its drawing device, the frame cycle and the device
// lifecycle, driven through virtual hooks that the program's application object overrides.
//
// Hooks, in table order: confirmDevice, oneTimeInit, initDeviceObjects, restoreDeviceObjects,
// frameMove, render, invalidateDeviceObjects, deleteDeviceObjects, finalCleanup, handleMessage,
// pause. create builds everything and run drives the frames until the window closes.
//
// Events reach handleMessage as our own AppEvent; an override handles what it wants and then
// forwards to ApplicationBase::handleMessage, which does the window's own handling (full-screen
// switch, exit, close, resize, minimise).
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/device.h"

namespace korvelan::platform {

// ---- Results and errors

enum class AppResult {
  Ok,
  NoGraphics,          // no window or graphics context could be created
  NoCompatibleDevice,  // the graphics device lacks what the program needs
  MediaNotFound,       // a required media file could not be loaded
  ResetFailed,         // full-screen switch or back-buffer rebuild failed
  Failed,              // any other failure
  ExitRequested,       // the player chose to quit: the window closes without a message
};

// The text showError shows for an error; with mustExit, "\n\nKorvelan 2 will now exit." follows.
std::string errorMessage(AppResult error, bool mustExit);

// The pace of frames where the swap does not wait for the display: a frame that ended at `now`,
// having been due at `due` (0 for the first frame), with refreshes `period` apart, all in the
// same clock's ticks. The next frame is due at `next`, `wait` ticks from now.
struct FramePace {
  std::uint64_t next;
  std::uint64_t wait;
};
FramePace paceAfter(std::uint64_t now, std::uint64_t due, std::uint64_t period);

// ---- Events

// Command ids the base acts on (window menu and accelerators).
inline constexpr int kCommandToggleFullScreen = 40003;
inline constexpr int kCommandExit = 40006;

// Modifier bits of key events and accelerators.
inline constexpr unsigned kModShift = 1;
inline constexpr unsigned kModCtrl = 2;
inline constexpr unsigned kModAlt = 4;

enum class EventKind {
  Paint,    // the window needs drawing (also sent by sendMessage)
  Command,  // a menu or accelerator command: `command`
  Close,    // the window is asked to close
  Resized,  // the client area changed to `width` × `height` pixels
  Minimized,
  Restored,
  FocusLost,  // keys and buttons go to another window from now on
  KeyDown,    // `scancode`, `modifiers`, `repeat`
  KeyUp,
  TextInput,        // `text`
  MouseMove,        // `x`, `y`
  MouseButtonDown,  // `button`, `x`, `y`
  MouseButtonUp,
  MouseWheel,            // `wheel`
  ControllerAdded,       // `device`
  ControllerRemoved,     // `device`
  ControllerAxis,        // `device`, `axis`, `value`
  ControllerButtonDown,  // `device`, `button`
  ControllerButtonUp,
  FileDropped,  // a file dropped on the window: its path in `text`
};

struct AppEvent {
  EventKind kind = EventKind::Paint;
  int command = 0;
  int scancode = 0;        // USB HID usage id of the key (4 = A, 41 = Escape, 40 = Enter, ...)
  unsigned modifiers = 0;  // kModShift | kModCtrl | kModAlt
  bool repeat = false;
  int x = 0, y = 0;  // pointer in back-buffer pixels from the top-left corner
  int button = 0;    // mouse: 1 left, 2 middle, 3 right; controller: its button number
  int wheel = 0;     // notches: positive away from the user
  int device = 0;    // controller instance
  int axis = 0;
  float value = 0.0f;  // controller axis, −1 … 1
  int width = 0, height = 0;
  std::string text;  // UTF-8
};

// A key that becomes a command (the accelerator table).
struct Accelerator {
  int scancode;
  unsigned modifiers;
  int command;
};

// A full-screen display mode.
struct DisplayMode {
  int width = 0, height = 0, refreshRate = 0;
};

// ---- The application base

// The window, graphics context, device and frame timer: created by create, freed by shutdown.
struct Backend;

class ApplicationBase {
 public:
  ApplicationBase();
  virtual ~ApplicationBase();
  ApplicationBase(const ApplicationBase&) = delete;
  ApplicationBase& operator=(const ApplicationBase&) = delete;

  // Creates the window and device, runs oneTimeInit, initDeviceObjects and
  // restoreDeviceObjects, and (with startFullScreen_) switches to full screen. A failure is
  // shown with showError and everything created is released again.
  AppResult create();
  // Runs frames until the window closes, then shuts down; returns the exit code 0. With
  // maxFrames > 0 it returns after that many frames (or earlier at close) and the application
  // stays created, so that a test can read the back buffer.
  int run(int maxFrames = 0);
  // Invalidates and deletes device objects, destroys the device, runs finalCleanup and closes
  // the window. Does nothing when not created; run calls it at close.
  void shutdown();

  // Nestable: the frame timer stops at the first pause and restarts when the count returns to
  // zero; while paused no frames run. An unmatched resume is ignored.
  virtual void pause(bool paused);
  // Rebuilds the back buffer at the window's size, or at width × height when both are given
  // (the size a resize event reports).
  AppResult resize3DEnvironment(int width = 0, int height = 0);
  // Full screen at the desktop's own mode, or back to the window's first rectangle.
  AppResult toggleFullScreen();
  // Full screen on `display` in the supported mode closest to `mode` (the choice of the
  // display configuration page).
  AppResult selectNewDevice(int display, const DisplayMode& mode);
  void showError(AppResult error, bool mustExit);
  // A message box captioned with the window title (standard error when none can be shown).
  void showMessage(const std::string& text);
  // Writes one line of text over the lower part of the splash picture while the game loads.
  void showLoadingText(const std::string& text);
  // Delivers an event to handleMessage at once.
  void sendMessage(const AppEvent& event);
  // Asks the window to close; the frame loop shuts down at its next turn.
  void requestClose();
  // The player's exit (the exit command, the window's close button): the window closes once
  // the input taken before it has been carried out (inputPending). Input that comes after it
  // is not taken.
  void requestCloseInTurn();
  bool closing() const;  // an exit waits for the input before it

  // ---- State the program reads
  Device& device();  // only while created
  bool created() const;
  bool windowed() const { return windowed_; }
  bool active() const { return active_; }
  bool ready() const { return ready_; }
  int pauseCount() const { return pauseCount_; }
  int backBufferWidth() const;
  int backBufferHeight() const;
  float time() const { return time_; }                // application seconds, pauses excluded
  float elapsedTime() const { return elapsedTime_; }  // seconds of the current frame
  float framesPerSecond() const { return fps_; }
  const std::string& frameStats() const { return frameStats_; }
  const std::string& deviceStats() const { return deviceStats_; }
  bool softwareRenderer() const { return softwareRenderer_; }  // drawing on the processor
  const std::string& lastErrorText() const { return lastErrorText_; }
  // Pointer position in back-buffer pixels, as the last pointer event left it (before any, as
  // the window system has it).
  void pointerPosition(int& x, int& y) const;
  // ---- Displays and their full-screen modes
  int displayCount() const;
  int currentDisplay() const;
  std::string displayName(int display) const;
  std::vector<DisplayMode> displayModes(int display) const;

  // ---- Pacing
  // Frames come every `refreshes` refreshes of the display (1, the default: every refresh),
  // where the loop is paced (vsync on, the real clock).
  void setRefreshesPerFrame(int refreshes) { refreshesPerFrame_ = std::max(refreshes, 1); }
  int refreshesPerFrame() const { return refreshesPerFrame_; }

  // ---- Test and tool controls
  // Every frame then lasts exactly `seconds` of application time (0: the real clock).
  void setFixedElapsedTime(float seconds) { fixedElapsed_ = seconds; }
  // Errors go to the standard error stream only, never to a message box.
  void setQuietErrors(bool quiet) { quietErrors_ = quiet; }

 protected:
  // ---- Hooks
  virtual bool confirmDevice(const std::string& renderer) { return !renderer.empty(); }
  virtual AppResult oneTimeInit() { return AppResult::Ok; }
  virtual AppResult initDeviceObjects() { return AppResult::Ok; }
  virtual AppResult restoreDeviceObjects() { return AppResult::Ok; }
  virtual AppResult frameMove() { return AppResult::Ok; }
  virtual AppResult render() { return AppResult::Ok; }
  virtual AppResult invalidateDeviceObjects() { return AppResult::Ok; }
  virtual AppResult deleteDeviceObjects() { return AppResult::Ok; }
  virtual AppResult finalCleanup() { return AppResult::Ok; }
  // Returns true when the event was handled.
  virtual bool handleMessage(const AppEvent& event);
  // Whether input already taken still waits for a frame to carry it out; an exit waits for it.
  virtual bool inputPending() const { return false; }

  // ---- Settings of the derived application, read by create
  std::string windowTitle_ = "Application";
  int creationWidth_ = 400;
  int creationHeight_ = 300;
  int minDepthBits_ = 16;  // the back buffer always has a depth buffer of at least this
  int minStencilBits_ = 0;
  bool showCursorWhenFullScreen_ = true;
  bool clipCursorWhenFullScreen_ = false;
  bool startFullScreen_ = false;
  bool hiddenWindow_ = false;    // never show the window (tests, tools)
  bool vsync_ = true;            // present in step with the display's refresh
  std::string splashImagePath_;  // shown in a borderless window while create runs
  std::string frameRateUnit_ = "fps";
  std::vector<Accelerator> accelerators_;

 private:
  bool frameStep();
  void paceFrame();
  AppResult switchWindow(unsigned fullScreenFlags, int display, const DisplayMode* mode);
  void dispatch(const AppEvent& event);
  void updateStats();

  std::unique_ptr<Backend> backend_;
  bool windowed_ = true;
  bool active_ = false;
  bool ready_ = false;
  int pauseCount_ = 0;
  float time_ = 0.0f;
  float elapsedTime_ = 0.0f;
  float fps_ = 0.0f;
  float fixedElapsed_ = 0.0f;
  int refreshesPerFrame_ = 1;
  bool softwareRenderer_ = false;
  bool quietErrors_ = false;
  std::string frameStats_;
  std::string deviceStats_;
  std::string lastErrorText_;
};

}  // namespace korvelan::platform
