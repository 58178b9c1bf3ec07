/*
 * Exercises the application framework through TestApp, which logs the name of each hook it runs in
 * `calls` and lets a test supply hook results through callbacks such as `onRender`. The usual path
 * is to set members and callbacks, call create(), fix the time step, feed events, run a number of
 * frames, then look at the log, the error text or the window state. Settings that shape the window
 * or device are put in place before create(). Pacing and error texts are checked directly through
 * the free functions paceAfter and errorMessage, with no application at all.
 */
#include "platform/application.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "tests/platform/test_app.h"

namespace korvelan::platform {
namespace {

using testing::TestApp;

// Gives 0 for a hook that never ran, so it also serves to prove absence.
long countOf(const std::vector<std::string>& calls, const std::string& name) {
  return std::count(calls.begin(), calls.end(), name);
}

TEST(Application, HooksRunInLifecycleOrder) {
  TestApp app;
  ASSERT_EQ(app.create(), AppResult::Ok);
  EXPECT_TRUE(app.ready());
  EXPECT_EQ(app.backBufferWidth(), 320);
  EXPECT_EQ(app.backBufferHeight(), 240);
  app.setFixedElapsedTime(0.01f);
  app.run(2);
  app.shutdown();
  const std::vector<std::string> expected = {"oneTimeInit",
                                             "initDeviceObjects",
                                             "restoreDeviceObjects",
                                             "frameMove",
                                             "render",
                                             "frameMove",
                                             "render",
                                             "invalidateDeviceObjects",
                                             "deleteDeviceObjects",
                                             "finalCleanup"};
  // Comparing the whole log catches a hook that runs twice or out of turn as well as a missing
  // one. The two frames give two frameMove and render pairs, and teardown mirrors setup:
  // invalidate undoes restore, delete undoes init.
  EXPECT_EQ(app.calls, expected);
  EXPECT_FALSE(app.created());
}

// Refreshes 100 ticks apart: a frame drawn within its refresh waits for the next, and after a
// frame that took longer the next starts at once, the refreshes counted again from it.
TEST(Application, FramesArePacedAtTheRefreshWithoutWaitingAfterALongFrame) {
  // `due` is when the previous frame was due. `next` is when the coming one starts, and `wait` is
  // how long to hold back from `now`.
  const struct {
    const char* what;
    std::uint64_t now, due;
    FramePace expected;
  } cases[] = {
      {"the first frame", 5000, 0, {5000, 0}},
      {"an early frame", 1030, 1000, {1100, 70}},
      {"a frame ending at its refresh", 1100, 1000, {1100, 0}},
      {"a frame that took longer than a refresh", 1150, 1000, {1150, 0}},
      {"one that took more than two", 1290, 1000, {1290, 0}},
  };
  for (const auto& c : cases) {
    // With a previous frame due at 1000, the next refresh is 1100. At 1030 that is still ahead, so
    // the wait is 70; at 1150 it has passed, so the frame starts at 1150 with no wait.
    const FramePace pace = paceAfter(c.now, c.due, 100);
    EXPECT_EQ(pace.next, c.expected.next) << c.what;
    EXPECT_EQ(pace.wait, c.expected.wait) << c.what;
  }
  // The frame after a long one keeps the refresh from where that one ended.
  const FramePace after = paceAfter(1160, paceAfter(1150, 1000, 100).next, 100);
  // The inner call gives 1150, so the next refresh is 1250 and the wait from 1160 is 90. Had the
  // refreshes still been counted from 1000, the result would be 1200 and 40.
  EXPECT_EQ(after.next, 1250u);
  EXPECT_EQ(after.wait, 90u);
}

// A failing hook ends create() with that hook's own result, and the message stays readable
// although no application was created.
TEST(Application, MissingMediaEndsCreateWithItsMessage) {
  TestApp app;
  app.onInitDeviceObjects = [] { return AppResult::MediaNotFound; };
  EXPECT_EQ(app.create(), AppResult::MediaNotFound);
  EXPECT_EQ(app.lastErrorText(), "Could not load required media.\n\nKorvelan 2 will now exit.");
  EXPECT_FALSE(app.created());
  // The device objects loaded so far are released; the program's own clean-up is its own.
  EXPECT_EQ(countOf(app.calls, "deleteDeviceObjects"), 1);
  // The failure comes in initDeviceObjects, which precedes restoring, so the restore hook is never
  // reached.
  EXPECT_EQ(countOf(app.calls, "restoreDeviceObjects"), 0);
  EXPECT_EQ(app.run(), 0);  // nothing to run
}

// The second argument says whether the program is about to end: true adds the closing line about
// exiting to an error, false leaves it out. Results that are not errors give an empty text either
// way.
TEST(Application, ErrorTextsAreTheProgramsOwn) {
  EXPECT_EQ(errorMessage(AppResult::Ok, true), "");
  EXPECT_EQ(errorMessage(AppResult::ExitRequested, true), "");
  EXPECT_EQ(errorMessage(AppResult::NoGraphics, false),
            "Could not create an OpenGL 3.3 context. You may\nwant to check that the graphics "
            "driver is\ncorrectly installed on your system and that\na display is available.");
  EXPECT_EQ(errorMessage(AppResult::NoCompatibleDevice, false),
            "Could not find a graphics device that\noffers OpenGL 3.3. You may want to update\n"
            "the graphics driver.");
  EXPECT_EQ(errorMessage(AppResult::ResetFailed, true),
            "Could not reset the OpenGL device.\n\nKorvelan 2 will now exit.");
  EXPECT_EQ(errorMessage(AppResult::Failed, false),
            "Generic application error. Start the game\nfrom a terminal for detailed information.");
  // No text names the platform the game does not run on.
  for (AppResult r : {AppResult::NoGraphics, AppResult::NoCompatibleDevice,
                      AppResult::MediaNotFound, AppResult::ResetFailed, AppResult::Failed}) {
    const std::string text = errorMessage(r, true);
    // This is a case-sensitive substring search, so a longer word such as Directory would fail it
    // too.
    EXPECT_EQ(text.find("Direct"), std::string::npos) << text;
    EXPECT_EQ(text.find("sample"), std::string::npos) << text;
  }
}

TEST(Application, ExitClosesAfterDrawingThatFrame) {
  TestApp app;
  int frames = 0;
  app.onRender = [&] { return ++frames == 3 ? AppResult::ExitRequested : AppResult::Ok; };
  ASSERT_EQ(app.create(), AppResult::Ok);
  app.setFixedElapsedTime(0.01f);
  // Without a count, run() goes on until the application closes. It has then already cleaned up,
  // which is why no shutdown() follows.
  EXPECT_EQ(app.run(), 0);
  EXPECT_EQ(frames, 3);
  EXPECT_FALSE(app.created());
  EXPECT_EQ(app.calls.back(), "finalCleanup");
  EXPECT_EQ(app.lastErrorText(), "");  // an exit, not an error
}

TEST(Application, FailingFrameIsReportedBeforeTheWindowCloses) {
  TestApp app;
  int frames = 0;
  app.onRender = [&] { return ++frames == 2 ? AppResult::Failed : AppResult::Ok; };
  ASSERT_EQ(app.create(), AppResult::Ok);
  app.setFixedElapsedTime(0.01f);
  // The return value is 0 even after a failed frame; the failure shows only in lastErrorText().
  EXPECT_EQ(app.run(), 0);
  EXPECT_EQ(frames, 2);
  EXPECT_FALSE(app.created());
  EXPECT_EQ(app.lastErrorText(),
            "Generic application error. Start the game\nfrom a terminal for detailed "
            "information.\n\nKorvelan 2 will now exit.");
}

TEST(Application, FrameStatisticsOncePerSecond) {
  TestApp app;
  ASSERT_EQ(app.create(), AppResult::Ok);
  app.setFixedElapsedTime(0.01f);
  app.run(50);
  EXPECT_EQ(app.frameStats(), "");  // not a second yet
  // The first 50 frames of 0.01 s make half a second, and these 60 bring the total to 1.1 s. The
  // ten frames to spare matter because 0.01f is not exact, so the sum may miss one second at the
  // hundredth frame.
  app.run(60);
  EXPECT_EQ(app.frameStats(), "100.00 fps (320x240x32) (D24X8)");
  EXPECT_NEAR(app.framesPerSecond(), 100.0f, 0.01f);
  EXPECT_NEAR(app.elapsedTime(), 0.01f, 1e-6f);
  EXPECT_FALSE(app.deviceStats().empty());
  EXPECT_LE(app.deviceStats().size(), 90u);
  // rfind with position 0 tests for a prefix. Either one is accepted, since the result depends on
  // the machine running the test.
  EXPECT_TRUE(app.deviceStats().rfind("HAL (hw vp): ", 0) == 0 ||
              app.deviceStats().rfind("SW (sw vp): ", 0) == 0)
      << app.deviceStats();
  app.shutdown();
}

TEST(Application, DepthBufferFormatFollowsTheMinimumBits) {
  struct DepthApp : TestApp {
    DepthApp(int depth, int stencil) {
      minDepthBits_ = depth;
      minStencilBits_ = stencil;
    }
  };
  const struct {
    int depth, stencil;
    const char* suffix;
  } cases[] = {{16, 0, " (D24X8)"}, {24, 8, " (D24S8)"}, {32, 0, " (D32)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.suffix);
    DepthApp app(c.depth, c.stencil);
    ASSERT_EQ(app.create(), AppResult::Ok);
    // Five steps of 0.25 s make 1.25 s, enough for the statistics text to be filled in.
    app.setFixedElapsedTime(0.25f);
    app.run(5);
    const std::string& stats = app.frameStats();
    // Guards the subtraction below: with a shorter text the unsigned difference would wrap and
    // substr would throw.
    ASSERT_GE(stats.size(), std::string(c.suffix).size());
    EXPECT_EQ(stats.substr(stats.size() - std::string(c.suffix).size()), c.suffix) << stats;
    app.shutdown();
  }
}

TEST(Application, PauseNestsAndStopsFrames) {
  TestApp app;
  ASSERT_EQ(app.create(), AppResult::Ok);
  app.setFixedElapsedTime(0.01f);
  // The count goes 1, 2, 1 here, so a single resume does not yet let frames through.
  app.pause(true);
  app.pause(true);
  app.pause(false);
  EXPECT_FALSE(app.ready());
  app.run(5);
  EXPECT_EQ(countOf(app.calls, "render"), 0);
  app.pause(false);
  EXPECT_TRUE(app.ready());
  // An unmatched resume must not leave the count below zero (the next pause must hold).
  app.pause(false);
  // At -1 the next pause would only bring the count back to 0, and the application would keep
  // running.
  EXPECT_EQ(app.pauseCount(), 0);
  app.pause(true);
  EXPECT_FALSE(app.ready());
  app.pause(false);
  app.run(2);
  EXPECT_EQ(countOf(app.calls, "render"), 2);
  app.shutdown();
}

TEST(Application, PausedTimeDoesNotCountAsElapsed) {
  TestApp app;
  ASSERT_EQ(app.create(), AppResult::Ok);
  // No fixed step is set, because this test needs the real clock. This first frame gives the next
  // one an earlier time to be measured from.
  app.run(1);
  app.pause(true);
  // Longer than the 1.0 s limit checked below, so counting the pause would fail the test.
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  app.pause(false);
  app.run(1);
  // The frame itself takes far less than the second spent paused, even under sanitizers.
  EXPECT_LT(app.elapsedTime(), 1.0f);
  app.shutdown();
}

TEST(Application, ExitCommandAndAcceleratorsClose) {
  struct Case {
    const char* name;
    AppEvent event;
    bool closes;
  };
  AppEvent exitCommand;
  exitCommand.kind = EventKind::Command;
  exitCommand.command = kCommandExit;
  AppEvent altX;
  altX.kind = EventKind::KeyDown;
  altX.scancode = 27;  // X
  altX.modifiers = kModAlt;
  AppEvent plainX = altX;
  plainX.modifiers = 0;
  AppEvent shiftEscape;
  shiftEscape.kind = EventKind::KeyDown;
  shiftEscape.scancode = 41;  // Escape
  shiftEscape.modifiers = kModShift;
  AppEvent plainEscape = shiftEscape;
  plainEscape.modifiers = 0;
  AppEvent close;
  close.kind = EventKind::Close;
  const Case cases[] = {{"Exit command", exitCommand, true},  {"Alt+X", altX, true},
                        {"plain X", plainX, false},           {"Shift+Escape", shiftEscape, true},
                        {"plain Escape", plainEscape, false}, {"window close", close, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestApp app;
    // Each entry is a scancode, the modifiers it needs and the command it sends. The plain X and
    // plain Escape cases show that the scancode alone is not enough.
    app.accelerators_ = {{27, kModAlt, kCommandExit}, {41, kModShift, kCommandExit}};
    ASSERT_EQ(app.create(), AppResult::Ok);
    app.setFixedElapsedTime(0.01f);
    app.sendMessage(c.event);
    app.run(3);
    EXPECT_EQ(app.created(), !c.closes);
    // The event is sent before the first frame, so a closing one leaves nothing drawn, while the
    // others let all three frames through.
    EXPECT_EQ(countOf(app.calls, "render"), c.closes ? 0 : 3);
    app.shutdown();
  }
}

// The player's exit waits for the frames that carry out the input taken before it; with no
// frames to come (minimised) it closes at once.
TEST(Application, ExitWaitsForTheInputTakenBeforeIt) {
  AppEvent exitCommand;
  exitCommand.kind = EventKind::Command;
  exitCommand.command = kCommandExit;
  AppEvent minimized;
  minimized.kind = EventKind::Minimized;
  for (const bool minimise : {false, true}) {
    SCOPED_TRACE(minimise ? "minimised" : "shown");
    TestApp app;
    int frames = 0;
    app.onRender = [&] { return ++frames, AppResult::Ok; };
    // Input is pending while `frames` is 0, 1 or 2, so the exit takes effect after the third
    // frame. The run(10) below is only an upper limit that must not be reached.
    app.onInputPending = [&] { return frames < 3; };  // three frames' worth of input
    ASSERT_EQ(app.create(), AppResult::Ok);
    app.setFixedElapsedTime(0.01f);
    app.sendMessage(exitCommand);
    if (minimise) app.sendMessage(minimized);
    app.run(10);
    EXPECT_FALSE(app.created());
    EXPECT_EQ(frames, minimise ? 0 : 3);
  }
}

TEST(Application, ResizeRestoresDeviceObjectsAtTheNewSize) {
  TestApp app;
  ASSERT_EQ(app.create(), AppResult::Ok);
  EXPECT_EQ(app.resize3DEnvironment(), AppResult::Ok);
  EXPECT_EQ(countOf(app.calls, "invalidateDeviceObjects"), 1);
  // One restore comes from create() and one from the resize. Both counts are read before
  // shutdown(), which invalidates once more.
  EXPECT_EQ(countOf(app.calls, "restoreDeviceObjects"), 2);
  app.shutdown();
}

TEST(Application, FullScreenToggleAndBack) {
  TestApp app;
  ASSERT_EQ(app.create(), AppResult::Ok);
  ASSERT_EQ(app.toggleFullScreen(), AppResult::Ok);
  EXPECT_FALSE(app.windowed());
  // A pause left over from the switch would stop every later frame.
  EXPECT_EQ(app.pauseCount(), 0);
  ASSERT_EQ(app.toggleFullScreen(), AppResult::Ok);
  EXPECT_TRUE(app.windowed());
  app.run(1);
  app.shutdown();
  // One from create() and one from each of the two switches.
  EXPECT_EQ(countOf(app.calls, "restoreDeviceObjects"), 3);
}

TEST(Application, DisplayModesAndTheDeviceChoice) {
  TestApp app;
  ASSERT_EQ(app.create(), AppResult::Ok);
  ASSERT_GE(app.displayCount(), 1);
  const int display = app.currentDisplay();
  const std::vector<DisplayMode> modes = app.displayModes(display);
  ASSERT_FALSE(modes.empty());
  EXPECT_GT(modes.front().width, 0);
  ASSERT_EQ(app.selectNewDevice(display, modes.front()), AppResult::Ok);
  EXPECT_FALSE(app.windowed());
  EXPECT_EQ(app.pauseCount(), 0);
  // Displays are numbered from 0, so displayCount() is one past the last. The refused choice must
  // leave the device usable, as the switch and the frame after it show.
  EXPECT_EQ(app.selectNewDevice(app.displayCount(), modes.front()), AppResult::ResetFailed);
  ASSERT_EQ(app.toggleFullScreen(), AppResult::Ok);  // back to the window
  EXPECT_TRUE(app.windowed());
  app.run(1);
  // Returning from full screen brings back the window's original size, not that of the display
  // mode.
  EXPECT_EQ(app.backBufferWidth(), 320);
  EXPECT_EQ(app.backBufferHeight(), 240);
  app.shutdown();
}

TEST(Application, VisibleStartWithSplashAndFullScreen) {
  struct ShownApp : TestApp {
    // Set in the constructor so that create() already finds them.
    ShownApp() {
      hiddenWindow_ = false;
      startFullScreen_ = true;
      splashImagePath_ = std::string(KORVELAN_PLATFORM_FIXTURES) + "/two_tone.bmp";
    }
  };
  ShownApp app;
  ASSERT_EQ(app.create(), AppResult::Ok);
  EXPECT_FALSE(app.windowed());
  app.setFixedElapsedTime(0.01f);
  app.run(2);
  EXPECT_EQ(countOf(app.calls, "render"), 2);
  // Having started in full screen, the first toggle leads to the window, the reverse of the
  // earlier tests.
  ASSERT_EQ(app.toggleFullScreen(), AppResult::Ok);
  EXPECT_TRUE(app.windowed());
  app.shutdown();
}

}  // namespace
}  // namespace korvelan::platform
