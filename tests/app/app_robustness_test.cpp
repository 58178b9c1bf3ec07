// What the window, the devices and the files can do to a running game: sizes down to one pixel
// and settings asking for more than the display, minimising, many quick switches to and from
// full screen, controllers that come and go, floods of events, keys held while the window loses
// the focus, a missing or damaged demo game, and the window closed while the computer thinks.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "app_support.h"

namespace korvelan::app::testing {
namespace {

using platform::AppEvent;
using platform::EventKind;

constexpr int RightArrow = 79;
constexpr int LeftArrow = 80;
constexpr int UpArrow = 82;
constexpr int KeypadMinus = 86;
constexpr int KeypadPlus = 87;
constexpr int Return = 40;

TEST_F(AppTest, ResizesMinimiseAndFullScreenSwitchesKeepTheGameAndTheCamera) {
  start();
  leaveDemo();
  ASSERT_TRUE(runUntil([&] { return quiet(); }));
  app_->apply({input::InputCommand::Kind::WheelZoom, 120});  // the camera moves away: 24
  const float distance = app_->camera().cameraDistance;
  ASSERT_FLOAT_EQ(distance, 24.0f);

  for (const auto& [w, h] : {std::pair{1, 1}, {2, 300}, {640, 1}, {Width, Height}}) {
    AppEvent e;
    e.kind = EventKind::Resized;
    e.width = w;
    e.height = h;
    app_->sendMessage(e);
    app_->run(3);
    EXPECT_EQ(app_->backBufferWidth(), w);
    EXPECT_EQ(app_->backBufferHeight(), h);
    EXPECT_FLOAT_EQ(app_->camera().cameraDistance, distance);
  }

  // Minimised, no frame runs; restored, they run again.
  send(EventKind::Minimized);
  EXPECT_FALSE(app_->active());
  send(EventKind::Restored);
  EXPECT_TRUE(app_->active());

  // Alt+Enter twenty times, as fast as the events come.
  for (int i = 0; i < 20; ++i) key(Return, platform::kModAlt, true);
  EXPECT_TRUE(app_->windowed());  // an even number of switches
  EXPECT_TRUE(app_->created());
  EXPECT_FLOAT_EQ(app_->camera().cameraDistance, distance);
  EXPECT_FALSE(app_->game().view().demoMode);

  // The game goes on.
  playByClicks("e2e4");
  EXPECT_TRUE(runUntil([&] { return app_->game().view().plyCount == 2 && quiet(); }));
}

// Settings asking for a window larger than the display: the window opens, and comes back from
// full screen, no larger than the display's usable area.
class HugeWindow : public AppTest {
 protected:
  std::string settingsText() const override { return "Width=16384\nHeight=16384\n"; }
};

TEST_F(HugeWindow, AWindowIsNeverLargerThanTheDisplay) {
  start();
  const int startWidth = app_->backBufferWidth(), startHeight = app_->backBufferHeight();
  key(Return, platform::kModAlt);  // full screen: the display's own size
  ASSERT_FALSE(app_->windowed());
  const int displayWidth = app_->backBufferWidth(), displayHeight = app_->backBufferHeight();
  ASSERT_LT(displayWidth, 16384);
  key(Return, platform::kModAlt);  // and back to the window
  ASSERT_TRUE(app_->windowed());
  const struct {
    const char* when;
    int width, height;
  } windows[] = {{"at the start", startWidth, startHeight},
                 {"back from full screen", app_->backBufferWidth(), app_->backBufferHeight()}};
  for (const auto& w : windows) {
    EXPECT_GT(w.width, 0) << w.when;
    EXPECT_LE(w.width, displayWidth) << w.when;
    EXPECT_LE(w.height, displayHeight) << w.when;
  }
}

TEST_F(AppTest, ControllersThatComeAndGoNeverLeaveTheBoardTurning) {
  start();
  leaveDemo();
  ASSERT_TRUE(runUntil([&] { return quiet(); }));

  // A controller plugged in between two frames, its stick pushed left: the board turns.
  AppEvent added;
  added.kind = EventKind::ControllerAdded;
  added.device = 7;
  app_->sendMessage(added);
  AppEvent axis;
  axis.kind = EventKind::ControllerAxis;
  axis.device = 7;
  axis.axis = 0;
  axis.value = -0.8f;
  app_->sendMessage(axis);
  app_->run(3);
  const float turning = app_->camera().yaw;
  EXPECT_GT(turning, 0.0f);

  // Pulled out while deflected: the turning stops at once.
  AppEvent removed = added;
  removed.kind = EventKind::ControllerRemoved;
  app_->sendMessage(removed);
  app_->run(1);
  const float stopped = app_->camera().yaw;
  app_->run(10);
  EXPECT_FLOAT_EQ(app_->camera().yaw, stopped);

  // A thousand events in one frame, the keyboard's among them: nothing sticks.
  for (int i = 0; i < 500; ++i) {
    AppEvent e;
    e.kind = i % 2 ? EventKind::KeyUp : EventKind::KeyDown;
    e.scancode = LeftArrow;
    app_->sendMessage(e);
    AppEvent m;
    m.kind = EventKind::MouseMove;
    m.x = i % Width;
    m.y = i % Height;
    app_->sendMessage(m);
  }
  app_->run(120);  // every buffered event read, ten a frame
  const float settled = app_->camera().yaw;
  app_->run(10);
  EXPECT_FLOAT_EQ(app_->camera().yaw, settled);
  EXPECT_TRUE(app_->created());
}

// A frame is not cleared first: the sky covers every pixel at the far depth. So whatever the
// last frame left, here magenta at the nearest depth, is gone after one frame, and the board
// is drawn as before: in the demo, and in play zoomed in, zoomed out to the farthest stop
// (where the board's far edge is beyond the sky's radius) and turned and tilted.
TEST_F(AppTest, EachFrameCoversWhateverTheLastOneLeft) {
  start();
  const auto coversTheLastFrame = [&](const char* view) {
    SCOPED_TRACE(view);
    app_->run(1);
    const platform::RgbaImage before = app_->device().readPixels();
    app_->device().clear(0xFFFF00FF, 0.0f);
    app_->run(1);
    const platform::RgbaImage after = app_->device().readPixels();
    int magenta = 0, changed = 0;
    for (int y = 0; y < after.height; ++y) {
      for (int x = 0; x < after.width; ++x) {
        const std::uint32_t a = after.rgb(x, y), b = before.rgb(x, y);
        if (a == 0xFF00FFu) ++magenta;
        int most = 0;
        for (int shift : {0, 8, 16}) {
          most = std::max(most, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
        }
        if (most > 40) ++changed;
      }
    }
    EXPECT_EQ(magenta, 0);
    EXPECT_LT(changed, after.width * after.height / 10);  // a frame's motion, not a lost board
  };
  coversTheLastFrame("title demo");
  leaveDemo();
  ASSERT_TRUE(runUntil([&] { return quiet(); }));
  coversTheLastFrame("game");
  const auto hold = [&](int scancode, int frames) {
    key(scancode, 0, false);
    app_->run(frames);
    platform::AppEvent up;
    up.kind = EventKind::KeyUp;
    up.scancode = scancode;
    app_->sendMessage(up);
    app_->run(2);
  };
  hold(KeypadMinus, 120);
  coversTheLastFrame("zoomed in");
  hold(KeypadPlus, 240);
  ASSERT_GT(app_->camera().cameraDistance, 45.0f);
  coversTheLastFrame("zoomed out");
  hold(LeftArrow, 40);
  hold(UpArrow, 60);
  coversTheLastFrame("turned and tilted");
}

TEST_F(AppTest, KeysHeldWhenTheFocusGoesAreNotHeldAfterwards) {
  start();
  leaveDemo();
  ASSERT_TRUE(runUntil([&] { return quiet(); }));
  for (const EventKind loss : {EventKind::FocusLost, EventKind::Minimized}) {
    key(LeftArrow, 0, false);  // held: the board turns
    key(KeypadPlus, 0, false);
    const float yaw = app_->camera().yaw;
    app_->run(5);
    ASSERT_GT(app_->camera().yaw, yaw);
    send(loss);  // the releases will go to another window
    send(EventKind::Restored);
    app_->run(3);
    const float after = app_->camera().yaw;
    const float distance = app_->camera().cameraDistance;
    app_->run(10);
    EXPECT_FLOAT_EQ(app_->camera().yaw, after);
    EXPECT_FLOAT_EQ(app_->camera().cameraDistance, distance);

    // Pressed in the frame the focus goes: the press, not yet read, is not held either.
    AppEvent press;
    press.kind = EventKind::KeyDown;
    press.scancode = RightArrow;
    app_->sendMessage(press);
    send(loss);
    send(EventKind::Restored);
    app_->run(10);
    EXPECT_FLOAT_EQ(app_->camera().yaw, after);
  }
}

class DemoGameFiles : public AppTest {
 protected:
  // A media folder of the build's meshes and textures, with a demo game of the test's own.
  void useMedia(const char* demoBytes, size_t size) {
    const fs::path media = root_ / "media";
    fs::create_directories(media);
    for (const char* folder : {"modele1", "modele2", "textures"}) {
      fs::create_directory_symlink(fs::path(KORVELAN_MEDIA_DIR) / folder, media / folder);
    }
    if (demoBytes) std::ofstream(media / "demo.dat", std::ios::binary).write(demoBytes, long(size));
    platform::setMediaFolder(media.string() + "/");
  }

  void expectStartingPositionDemo() {
    ASSERT_NO_FATAL_FAILURE(start());
    Game& game = app_->game();
    EXPECT_TRUE(game.view().demoMode);
    EXPECT_EQ(game.view().plyCount, 0);
    app_->run(300);  // five seconds of demo: nothing to replay, nothing breaks
    EXPECT_EQ(game.view().plyCount, 0);
    const BoardImage shown = game.view().board;
    EXPECT_EQ(shown.piece[squareOf({5, 1})], PieceKind::King);
    EXPECT_EQ(shown.piece[squareOf({4, 8})], PieceKind::Queen);
    EXPECT_EQ(game.view().resultLine, "");
  }
};

TEST_F(DemoGameFiles, NoDemoGameShowsTheStartingPosition) {
  useMedia(nullptr, 0);
  expectStartingPositionDemo();
}

TEST_F(DemoGameFiles, ADamagedDemoGameShowsTheStartingPosition) {
  const char damaged[] = "not a saved game at all, just some bytes of text";
  useMedia(damaged, sizeof damaged);
  expectStartingPositionDemo();
}

// A piece set whose files cannot all be read: the set on screen stays, with its fonts, and the
// result line says so.
TEST_F(DemoGameFiles, AModelSwitchThatCannotLoadKeepsTheSetOnScreen) {
  const fs::path media = root_ / "media";
  fs::create_directories(media / "modele2");
  for (const char* folder : {"modele1", "textures"}) {
    fs::create_directory_symlink(fs::path(KORVELAN_MEDIA_DIR) / folder, media / folder);
  }
  for (const auto& entry : fs::directory_iterator(fs::path(KORVELAN_MEDIA_DIR) / "modele2")) {
    if (entry.path().filename() != "cavalier.x") {
      fs::create_symlink(entry.path(), media / "modele2" / entry.path().filename());
    }
  }
  std::ofstream(root_ / "config" / "settings.ini")
      << "Width=" << Width << "\nHeight=" << Height << "\nModele=1\n";
  platform::setMediaFolder(media.string() + "/");
  start();
  leaveDemo();
  ASSERT_TRUE(runUntil([&] { return quiet(); }));
  app_->run(2);
  const platform::RgbaImage before = app_->device().readPixels();

  app_->switchModel(2);
  app_->run(3);
  EXPECT_EQ(app_->game().view().resultLine, "Model 2 could not be loaded !");
  EXPECT_EQ(app_->pieceModelOnScreen(), 1);
  EXPECT_EQ(app_->currentSettings().pieceModel, 1);
  // The same pieces stand where they stood, and the message is drawn: the fonts still work.
  const platform::RgbaImage after = app_->device().readPixels();
  int x = 0, y = 0;
  squarePixel("e1", x, y);
  EXPECT_EQ(before.rgb(x, y - 10), after.rgb(x, y - 10));
  int bright = 0;
  for (int py = Height / 2 - 50; py < Height / 2 - 20; ++py) {
    for (int px = 0; px < Width; ++px) bright += after.rgb(px, py) == 0xF0F0F0;
  }
  EXPECT_GT(bright, 20);

  // The other set loads as before.
  app_->switchModel(1);
  EXPECT_EQ(app_->pieceModelOnScreen(), 1);
}

// F1 with no browser to start: the result line says where the help page is.
TEST_F(AppTest, HelpWithoutABrowserSaysWhereThePageIs) {
  start();
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (root_ / "nothing-here").c_str(), 1);
  constexpr int F1 = 58;
  key(F1);
  setenv("PATH", path.c_str(), 1);
  const std::string line = app_->game().view().resultLine;
  ASSERT_EQ(line.rfind("Help: ", 0), 0u) << line;
  EXPECT_TRUE(fs::is_regular_file(line.substr(6))) << line;
  EXPECT_EQ(fs::path(line.substr(6)).filename(), "Korvelan.html");
}

// Closing the window while the computer searches: the search stops, the program closes, the
// settings are written and no computer turn is left running.
TEST_F(AppTest, ClosingWhileTheComputerThinksEndsAtOnce) {
  std::ofstream(root_ / "config" / "settings.ini")
      << "Reflexion=60000\nWidth=" << Width << "\nHeight=" << Height << "\nModele=2\n";
  start();
  leaveDemo();
  ASSERT_TRUE(runUntil([&] { return quiet(); }));
  playByClicks("e2e4");
  Game& game = app_->game();
  ASSERT_TRUE(
      runUntil([&] { return !game.view().inputAllowed && !game.view().animation.active; }, 30));
  fs::remove(root_ / "config" / "settings.ini");

  const auto closing = std::chrono::steady_clock::now();
  send(EventKind::Close);
  app_->run();  // returns once the window has closed
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - closing).count();
  std::printf("closed during a search in %.1f ms\n", ms);
  EXPECT_FALSE(app_->created());
  EXPECT_TRUE(game.view().inputAllowed);  // the worker's last act: no turn runs any more
  EXPECT_TRUE(fs::exists(root_ / "config" / "settings.ini"));
  EXPECT_LT(ms, 5000.0);  // a deadline for a hang; the figure itself is printed above
}

}  // namespace
}  // namespace korvelan::app::testing
