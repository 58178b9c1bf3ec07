// How the program ends: Alt+X, Shift+Escape and the window's close button are taken in their
// turn with the rest of the input, so whatever was typed before them is done first.
#include "app_support.h"

namespace korvelan::app::testing {
namespace {

using platform::AppEvent;
using platform::EventKind;

constexpr int LeftCtrl = 224;
constexpr int Return = 40;
constexpr int Escape = 41;
constexpr int XKey = 27;

// The scancode of a lower-case letter.
int letter(char c) {
  return 4 + (c - 'a');
}

class AppExit : public AppTest {
 protected:
  void pressAndRelease(int scancode, unsigned modifiers = 0) {
    AppEvent e;
    e.kind = EventKind::KeyDown;
    e.scancode = scancode;
    e.modifiers = modifiers;
    app_->sendMessage(e);
    e.kind = EventKind::KeyUp;
    app_->sendMessage(e);
  }

  // In play with the save entry open and nothing typed yet.
  void openSaveEntry() {
    leaveDemo();
    ASSERT_TRUE(runUntil([&] { return quiet(); }));
    key(LeftCtrl);
    ASSERT_TRUE(app_->uiState().menuVisible);
    clickMenuRow(7);  // "Load/save a game"
    ASSERT_EQ(app_->uiState().menuPage, 3);
    clickMenuRow(2);  // "Save a game"
    ASSERT_TRUE(app_->uiState().entry == ui::Entry::Save);
    ASSERT_EQ(app_->typed().str(), "");
  }
};

// A name and Enter, then the exit, all before the next frame: the game is saved under that
// name before the window closes, for each way of ending the program. (A device buffers 16
// events: each name is short enough for all its presses and releases to fit.)
TEST_F(AppExit, ANameAndEnterTypedJustBeforeTheExitAreSavedFirst) {
  AppEvent close;
  close.kind = EventKind::Close;
  const struct {
    const char* name;
    int scancode;  // 0: the window's close button
    unsigned modifiers;
  } exits[] = {
      {"altx", XKey, platform::kModAlt}, {"shift", Escape, platform::kModShift}, {"close", 0, 0}};
  for (const auto& exit : exits) {
    SCOPED_TRACE(exit.name);
    start();
    ASSERT_NO_FATAL_FAILURE(openSaveEntry());
    for (const char* c = exit.name; *c; ++c) pressAndRelease(letter(*c));
    pressAndRelease(Return);
    if (exit.scancode) {
      pressAndRelease(exit.scancode, exit.modifiers);
    } else {
      app_->sendMessage(close);
    }
    app_->run();  // returns once the window has closed
    EXPECT_FALSE(app_->created());
    const fs::path saved = root_ / "saves" / (std::string(exit.name) + ".ech");
    EXPECT_TRUE(fs::is_regular_file(saved)) << saved;
    EXPECT_TRUE(fs::exists(root_ / "config" / "settings.ini"));
    app_.reset();
  }
}

}  // namespace
}  // namespace korvelan::app::testing
