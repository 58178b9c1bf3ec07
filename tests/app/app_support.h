// The real program in-process for tests: a hidden window under the test's X display, folders
// of its own, a fixed frame time, and events sent through the window's own event path.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/chess_app.h"
#include "board/camera.h"
#include "platform/media.h"
#include "tests/support/temporary_folder.h"

namespace korvelan::app::testing {

namespace fs = std::filesystem;

class AppTest : public ::testing::Test {
 protected:
  static constexpr int Width = 800;
  static constexpr int Height = 500;

  // The settings file the program starts with (thinking time 1 s, piece set 2, 800 × 500).
  virtual std::string settingsText() const {
    return "Reflexion=1000\nStatistiques=0\nAfficherMouv=1\nDetails=0\nWidth=" +
           std::to_string(Width) + "\nHeight=" + std::to_string(Height) + "\nModele=2\n";
  }

  void SetUp() override {
    platform::setMediaFolder(KORVELAN_MEDIA_DIR);
    fs::create_directories(root_ / "config");
    std::ofstream(root_ / "config" / "settings.ini") << settingsText();
  }

  void start() {
    AppOptions options;
    options.settingsFolder = root_ / "config";
    options.savesFolder = root_ / "saves";
    options.pdfFolder = root_ / "documents";
    options.startFullScreen = false;
    options.hiddenWindow = true;
    options.vsync = false;
    options.quietErrors = true;
    options.openFile = openFile_;
    options.speechPlaces = speechPlaces_;
    app_ = std::make_unique<ChessApp>(options);
    ASSERT_EQ(app_->create(), platform::AppResult::Ok);
    app_->setFixedElapsedTime(1.0f / 60.0f);
  }

  void TearDown() override {
    if (app_) app_->shutdown();
    app_.reset();
    platform::setMediaFolder("");
  }

  void send(platform::EventKind kind, int x = 0, int y = 0, int button = 1) {
    platform::AppEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    e.button = button;
    app_->sendMessage(e);
  }

  void key(int scancode, unsigned modifiers = 0, bool release = true) {
    platform::AppEvent e;
    e.kind = platform::EventKind::KeyDown;
    e.scancode = scancode;
    e.modifiers = modifiers;
    app_->sendMessage(e);
    if (release) {
      e.kind = platform::EventKind::KeyUp;
      app_->sendMessage(e);
    }
    app_->run(2);
  }

  // The pointer goes there, one frame lets the overlay see it, then the button goes down and up.
  void clickAt(int x, int y) {
    send(platform::EventKind::MouseMove, x, y);
    app_->run(2);
    send(platform::EventKind::MouseButtonDown, x, y);
    send(platform::EventKind::MouseButtonUp, x, y);
    app_->run(2);
  }

  void clickMenuRow(int row) { clickAt(20, 20 * row + 10); }
  // The screen row of the open page whose text starts with `start`; -1 when not drawn.
  int pageRow(const std::string& start) const {
    const auto& rows = app_->uiState().pageRows;
    for (size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].text.rfind(start, 0) == 0) return int(i);
    }
    return -1;
  }
  // Opens the key page (F3) and gives the screen row of the action whose text starts with
  // `action`; -1 when the page did not open or does not show it.
  int keyPageRow(const std::string& action) {
    key(60);  // F3
    if (!app_->uiState().page) return -1;
    app_->run(2);
    return pageRow(action);
  }
  // Rows of a page are 22 pixels each from y = 100.
  void clickPageRow(int row) { clickAt(200, 100 + 22 * row + 10); }
  // "New game", the demo menu's first row, centred 80 pixels above the middle.
  void leaveDemo() { clickAt(app_->backBufferWidth() / 2, app_->backBufferHeight() / 2 - 75); }

  // Frames until `done` holds, at most `seconds` of real time.
  bool runUntil(const std::function<bool()>& done, double seconds = 60) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      app_->run(1);
    }
    return true;
  }

  bool quiet() {
    Game& g = app_->game();
    return g.view().inputAllowed && !g.view().animation.active;
  }

  // The pixel of a square's centre with the camera the frame was drawn with.
  void squarePixel(const char* square, int& x, int& y) {
    const board::Camera& c = app_->camera();
    const platform::Matrix world =
        board::squareWorld(square[0] - 'a' + 1, square[1] - '0', board::boardWorld(c.yaw, c.pitch));
    const platform::Matrix all =
        platform::multiply(platform::multiply(world, c.view()), c.projection);
    const platform::Vec3 p = platform::transformCoord({0, 0, 0}, all);
    x = int((p.x + 1) * 0.5f * float(app_->backBufferWidth()));
    y = int((1 - p.y) * 0.5f * float(app_->backBufferHeight()));
  }

  // Picks the two squares of a move text ("e2e4").
  void playByClicks(const std::string& move) {
    int x, y;
    squarePixel(move.substr(0, 2).c_str(), x, y);
    clickAt(x, y);
    squarePixel(move.substr(2, 2).c_str(), x, y);
    clickAt(x, y);
  }

  TemporaryFolder temporary_{"app"};
  fs::path root_ = temporary_.path();
  std::unique_ptr<ChessApp> app_;
  fs::path openFile_;  // the file named on the command line, if any
  // Where the program looks for its speech programs; none: an empty PATH, nothing speaks.
  std::optional<platform::SpeechPlaces> speechPlaces_ = platform::SpeechPlaces{};
};

}  // namespace korvelan::app::testing
