// SDL events as the program receives them: pointer positions in back-buffer pixels, the wheel
// away from the user whatever the desktop's setting, controller axes in −1 … 1.
#include "platform/event_translation.h"

#include <gtest/gtest.h>

#include <cstring>

namespace korvelan::platform {
namespace {

// Zeroes the whole union, so a field that a test leaves out reads as 0 and not as leftover stack
// bytes. The type goes in after the memset, which would wipe it.
SDL_Event event(Uint32 type) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = type;
  return e;
}

// The window's size comes first and the back buffer's second: plain maps one to one, hiDpi gives
// two pixels to a point.
const WindowScale plain{640, 400, 640, 400};
const WindowScale hiDpi{640, 400, 1280, 800};

// Positions scale by back buffer over window. At 960 over 640 the point (101, 51) comes to (151.5,
// 76.5) and is cut to (151, 76). A window of size 0 leaves nothing to divide by, so its positions
// pass through.
TEST(EventTranslation, PointerPositionsAreBackBufferPixels) {
  const struct {
    WindowScale scale;
    int x, y;
    int wantX, wantY;
  } cases[] = {
      {plain, 100, 50, 100, 50},
      {hiDpi, 100, 50, 200, 100},
      {hiDpi, 639, 399, 1278, 798},
      {{640, 400, 960, 600}, 101, 51, 151, 76},  // 1.5: rounded down
      {{0, 0, 0, 0}, 30, 40, 30, 40},            // minimised: unchanged
  };
  for (const auto& c : cases) {
    SDL_Event motion = event(SDL_MOUSEMOTION);
    motion.motion.x = c.x, motion.motion.y = c.y;
    AppEvent out;
    ASSERT_TRUE(translateEvent(motion, c.scale, out));
    EXPECT_EQ(out.kind, EventKind::MouseMove);
    EXPECT_EQ(out.x, c.wantX);
    EXPECT_EQ(out.y, c.wantY);

    SDL_Event click = event(SDL_MOUSEBUTTONDOWN);
    click.button.button = SDL_BUTTON_LEFT;
    click.button.x = c.x, click.button.y = c.y;
    ASSERT_TRUE(translateEvent(click, c.scale, out));
    EXPECT_EQ(out.kind, EventKind::MouseButtonDown);
    EXPECT_EQ(out.button, 1);
    EXPECT_EQ(out.x, c.wantX);
    EXPECT_EQ(out.y, c.wantY);
  }
}

// SDL reverses the sign of y when it marks the wheel as flipped, so the translation has to negate
// it again: a flipped -2 means 2 notches away from the user. A count of 0 still arrives as a wheel
// event.
TEST(EventTranslation, TheWheelCountsAwayFromTheUser) {
  const struct {
    Uint32 direction;
    Sint32 y;
    int notches;
  } cases[] = {{SDL_MOUSEWHEEL_NORMAL, 1, 1},
               {SDL_MOUSEWHEEL_NORMAL, -3, -3},
               {SDL_MOUSEWHEEL_FLIPPED, 1, -1},
               {SDL_MOUSEWHEEL_FLIPPED, -2, 2},
               {SDL_MOUSEWHEEL_NORMAL, 0, 0}};
  for (const auto& c : cases) {
    SDL_Event e = event(SDL_MOUSEWHEEL);
    e.wheel.direction = c.direction;
    e.wheel.y = c.y;
    AppEvent out;
    ASSERT_TRUE(translateEvent(e, plain, out));
    EXPECT_EQ(out.kind, EventKind::MouseWheel);
    EXPECT_EQ(out.wheel, c.notches) << c.direction << " " << c.y;
  }
}

TEST(EventTranslation, ControllerAxesReadMinusOneToOne) {
  const struct {
    Sint16 raw;
    float value;
  } cases[] = {{0, 0.0f}, {32767, 1.0f}, {-32767, -1.0f}, {-32768, -1.0f}, {16384, 0.50002f}};
  for (const auto& c : cases) {
    SDL_Event e = event(SDL_CONTROLLERAXISMOTION);
    e.caxis.which = 3;
    e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
    e.caxis.value = c.raw;
    AppEvent out;
    ASSERT_TRUE(translateEvent(e, plain, out));
    EXPECT_EQ(out.kind, EventKind::ControllerAxis);
    EXPECT_EQ(out.device, 3);
    EXPECT_EQ(out.axis, 1);
    EXPECT_NEAR(out.value, c.value, 1e-4f) << c.raw;
    // A Sint16 reaches one step further below zero than above it. -32768 / 32767 is -1.00003,
    // which the 1e-4 tolerance would let by, so the bounds are checked separately.
    EXPECT_GE(out.value, -1.0f);
    EXPECT_LE(out.value, 1.0f);
  }
}

TEST(EventTranslation, KeysWithTheirModifiersAndRepeats) {
  SDL_Event e = event(SDL_KEYDOWN);
  e.key.keysym.scancode = SDL_SCANCODE_X;
  // Left and right keys fold into one flag. Num Lock has none, so the right Ctrl with KMOD_NUM
  // further down must give kModCtrl alone.
  e.key.keysym.mod = KMOD_LALT | KMOD_RSHIFT;
  e.key.repeat = 1;
  AppEvent out;
  ASSERT_TRUE(translateEvent(e, plain, out));
  EXPECT_EQ(out.kind, EventKind::KeyDown);
  EXPECT_EQ(out.scancode, 27);
  EXPECT_EQ(out.modifiers, kModAlt | kModShift);
  EXPECT_TRUE(out.repeat);

  e = event(SDL_KEYUP);
  e.key.keysym.scancode = SDL_SCANCODE_KP_ENTER;
  e.key.keysym.mod = KMOD_RCTRL | KMOD_NUM;
  ASSERT_TRUE(translateEvent(e, plain, out));
  EXPECT_EQ(out.kind, EventKind::KeyUp);
  // Scancodes keep SDL's numbers, in which the keypad's Enter (88) differs from the main one (40).
  EXPECT_EQ(out.scancode, 88);
  EXPECT_EQ(out.modifiers, kModCtrl);
  // out still holds true from the key-down above, so this also shows that the translation writes
  // repeat when it is 0.
  EXPECT_FALSE(out.repeat);
}

TEST(EventTranslation, WindowControllerAndOtherEvents) {
  AppEvent out;
  SDL_Event e = event(SDL_WINDOWEVENT);
  e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  e.window.data1 = 640, e.window.data2 = 400;
  // The scale must be hiDpi here: with plain, the size in the event and that of the back buffer
  // would be the same and could not be told apart.
  ASSERT_TRUE(translateEvent(e, hiDpi, out));
  EXPECT_EQ(out.kind, EventKind::Resized);
  EXPECT_EQ(out.width, 1280);  // the drawable's pixels, not the window's points
  EXPECT_EQ(out.height, 800);

  const struct {
    Uint8 window;
    EventKind kind;
  } windowCases[] = {{SDL_WINDOWEVENT_CLOSE, EventKind::Close},
                     {SDL_WINDOWEVENT_MINIMIZED, EventKind::Minimized},
                     {SDL_WINDOWEVENT_RESTORED, EventKind::Restored},
                     {SDL_WINDOWEVENT_MAXIMIZED, EventKind::Restored},
                     {SDL_WINDOWEVENT_EXPOSED, EventKind::Paint}};
  for (const auto& c : windowCases) {
    e.window.event = c.window;
    ASSERT_TRUE(translateEvent(e, plain, out)) << int(c.window);
    EXPECT_EQ(out.kind, c.kind) << int(c.window);
  }
  e.window.event = SDL_WINDOWEVENT_MOVED;
  EXPECT_FALSE(translateEvent(e, plain, out));

  // Quitting gives the same kind as closing the window, so the program has one case to handle.
  ASSERT_TRUE(translateEvent(event(SDL_QUIT), plain, out));
  EXPECT_EQ(out.kind, EventKind::Close);

  e = event(SDL_CONTROLLERDEVICEREMOVED);
  e.cdevice.which = 12;
  ASSERT_TRUE(translateEvent(e, plain, out));
  EXPECT_EQ(out.kind, EventKind::ControllerRemoved);
  EXPECT_EQ(out.device, 12);

  e = event(SDL_CONTROLLERBUTTONUP);
  e.cbutton.which = 4;
  e.cbutton.button = SDL_CONTROLLER_BUTTON_DPAD_LEFT;
  ASSERT_TRUE(translateEvent(e, plain, out));
  EXPECT_EQ(out.kind, EventKind::ControllerButtonUp);
  EXPECT_EQ(out.device, 4);
  EXPECT_EQ(out.button, 13);

  e = event(SDL_TEXTINPUT);
  std::strcpy(e.text.text, "é");
  ASSERT_TRUE(translateEvent(e, plain, out));
  EXPECT_EQ(out.kind, EventKind::TextInput);
  EXPECT_EQ(out.text, "é");

  // SDL can report a game controller's stick as raw joystick motion too; taking both would deliver
  // one move twice.
  EXPECT_FALSE(translateEvent(event(SDL_FINGERDOWN), plain, out));
  EXPECT_FALSE(translateEvent(event(SDL_JOYAXISMOTION), plain, out));
}

// A dropped file's name comes over whole; SDL's copy is freed by the translation (the sanitizer
// build would tell a leak or a double free).
TEST(EventTranslation, ADroppedFileCarriesItsPath) {
  const std::string path = "/games/two words \xC3\xA9.pgn";
  SDL_Event e = event(SDL_DROPFILE);
  // The translation frees this name, so it must come from SDL's allocator and the test must not
  // free it. The extra byte holds the closing zero.
  e.drop.file = static_cast<char*>(SDL_malloc(path.size() + 1));
  std::memcpy(e.drop.file, path.c_str(), path.size() + 1);
  AppEvent out;
  ASSERT_TRUE(translateEvent(e, plain, out));
  EXPECT_EQ(out.kind, EventKind::FileDropped);
  EXPECT_EQ(out.text, path);

  SDL_Event none = event(SDL_DROPFILE);
  none.drop.file = nullptr;
  EXPECT_FALSE(translateEvent(none, plain, out));
}

}  // namespace
}  // namespace korvelan::platform
