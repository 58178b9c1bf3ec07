// The real program in-process, in a hidden window under the test's X display: the title demo
// left through its menu, then a short game played through the program's own event path (the
// pointer moved and the button pressed as events, exactly as the window delivers them), with
// the board's pixels read back after every move.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/chess_app.h"
#include "board/camera.h"
#include "platform/media.h"

namespace korvelan::app {
namespace {

namespace fs = std::filesystem;
using platform::AppEvent;
using platform::EventKind;

constexpr int Width = 800;
constexpr int Height = 500;

class AppGame : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::setMediaFolder(KORVELAN_MEDIA_DIR);
    root_ = fs::temp_directory_path() /
            ("korvelan-app-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "config");
    std::ofstream(root_ / "config" / "settings.ini")
        << "Reflexion=1000\nStatistiques=0\nAfficherMouv=1\nDetails=0\nWidth=" << Width
        << "\nHeight=" << Height << "\nModele=2\n";
    AppOptions options;
    options.settingsFolder = root_ / "config";
    options.savesFolder = root_ / "saves";
    options.pdfFolder = root_ / "documents";
    options.startFullScreen = false;
    options.hiddenWindow = true;
    options.vsync = false;
    options.quietErrors = true;
    app_ = std::make_unique<ChessApp>(options);
    ASSERT_EQ(app_->create(), platform::AppResult::Ok);
    app_->setFixedElapsedTime(1.0f / 60.0f);
  }

  void TearDown() override {
    if (app_) app_->shutdown();
    app_.reset();
    fs::remove_all(root_);
  }

  void key(int scancode) {
    AppEvent e;
    e.kind = EventKind::KeyDown;
    e.scancode = scancode;
    app_->sendMessage(e);
    e.kind = EventKind::KeyUp;
    app_->sendMessage(e);
    app_->run(2);
  }

  // The game-mode menu's row under the pointer at (20, 20 × row + 10).
  void clickMenuRow(int row) { clickAt(20, 20 * row + 10); }

  void send(EventKind kind, int x, int y, int button = 1) {
    AppEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    e.button = button;
    app_->sendMessage(e);
  }

  // The pointer goes there, one frame lets the overlay see it, then the button goes down and up.
  void clickAt(int x, int y) {
    send(EventKind::MouseMove, x, y);
    app_->run(2);
    send(EventKind::MouseButtonDown, x, y);
    send(EventKind::MouseButtonUp, x, y);
    app_->run(2);
  }

  // Frames until `done` holds, at most `seconds` of real time.
  bool runUntil(const std::function<bool()>& done, double seconds = 60) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      app_->run(1);
    }
    return true;
  }

  // The pixel of a square's centre with the camera the frame was drawn with.
  void squarePixel(const char* square, int& x, int& y) {
    const board::Camera& c = app_->camera();
    const platform::Matrix world = board::squareWorld(square[0] - 'a' + 1, square[1] - '0',
                                                      board::boardWorld(c.yaw, c.pitch));
    const platform::Device& d = app_->device();
    const platform::Matrix all = platform::multiply(
        platform::multiply(world, d.getTransform(platform::TransformKind::View)),
        d.getTransform(platform::TransformKind::Projection));
    const platform::Vec3 p = platform::transformCoord({0, 0, 0}, all);
    x = int((p.x + 1) * 0.5f * float(Width));
    y = int((1 - p.y) * 0.5f * float(Height));
  }

  bool quiet() {
    Game& g = app_->game();
    return g.inputAllowed && !g.animation.isActive();
  }

  fs::path root_;
  std::unique_ptr<ChessApp> app_;
};

// Pixels of the 9 × 9 box around (x, y) whose colour differs between the two pictures.
int changedAround(const platform::RgbaImage& a, const platform::RgbaImage& b, int x, int y) {
  int changed = 0;
  for (int dy = -4; dy <= 4; ++dy) {
    for (int dx = -4; dx <= 4; ++dx) changed += a.rgb(x + dx, y + dy) != b.rgb(x + dx, y + dy);
  }
  return changed;
}

// A legal move of the side to move for the human, from a list of wishes.
std::string firstLegal(Engine& engine, std::initializer_list<const char*> wishes) {
  for (const char* text : wishes) {
    const std::optional<int> index = engine.findMove(text);
    if (!index) continue;
    const Move move = engine.moveStack[*index].move;
    if (engine.playMove(move)) {
      engine.undoMove();
      return text;
    }
  }
  return "";
}

TEST_F(AppGame, LeavesTheDemoAndPlaysShortGameByClicks) {
  Game& game = app_->game();
  app_->run(5);
  ASSERT_TRUE(game.demoMode);

  // "New game" is the demo menu's first row, centred 80 pixels above the middle.
  clickAt(Width / 2, Height / 2 - 75);
  ASSERT_FALSE(game.demoMode);
  EXPECT_FALSE(game.record.humanPlaysBlack);
  EXPECT_FALSE(app_->uiState().menuVisible);
  ASSERT_TRUE(runUntil([&] { return quiet(); }));

  const std::initializer_list<const char*> wishes = {"e2e4", "d2d4", "g1f3", "b1c3", "f1c4",
                                                     "c2c3", "h2h3", "a2a3", "g2g3", "b2b3"};
  for (int move = 0; move < 4; ++move) {
    const std::string text = firstLegal(game.engine, wishes);
    ASSERT_FALSE(text.empty()) << "no wished move is legal at ply " << game.record.plyCount;
    const int plies = game.record.plyCount;
    const platform::RgbaImage before = app_->device().readPixels();

    int fx, fy, tx, ty;
    squarePixel(text.substr(0, 2).c_str(), fx, fy);
    squarePixel(text.substr(2, 2).c_str(), tx, ty);
    clickAt(fx, fy);
    ASSERT_TRUE(game.pickHighlight) << "first pick of " << text;
    clickAt(tx, ty);
    // The human's move lands, the computer thinks, answers, and its move lands too.
    ASSERT_TRUE(runUntil([&] { return game.record.plyCount == plies + 2 && quiet(); }))
        << "after " << text << ": " << game.statusLine.get() << " / " << game.resultLine.get();
    EXPECT_EQ(moveToText(game.moveAt(plies)), text);
    app_->run(2);

    // Where the two moves landed, a piece now stands over the square: the pixels there
    // changed. (The squares they left may hide behind the taller pieces in front of them.)
    const platform::RgbaImage after = app_->device().readPixels();
    if (const char* shots = std::getenv("KORVELAN_TEST_SHOTS")) {
      platform::writePng(after, std::string(shots) + "/move" + std::to_string(move) + ".png");
    }
    const std::string reply = moveToText(game.moveAt(plies + 1));
    for (const std::string& square : {text.substr(2, 2), reply.substr(2, 2)}) {
      int x, y;
      squarePixel(square.c_str(), x, y);
      EXPECT_GT(changedAround(before, after, x, y - 8), 10) << square << " after " << text << " " << reply;
    }
  }
  EXPECT_EQ(game.record.plyCount, 8);
  EXPECT_EQ(game.record.viewedPly, 8);
}

// "Print a game" opens the printer choice over the view; its "PDF file…" row writes the game,
// as it stood at the click, into the documents folder and says where.
TEST_F(AppGame, PrintsTheGameIntoAPdfFileThroughThePrinterChoice) {
  Game& game = app_->game();
  app_->run(3);
  clickAt(Width / 2, Height / 2 - 75);  // "New game"
  ASSERT_TRUE(runUntil([&] { return quiet(); }));
  constexpr int LeftCtrl = 224;
  key(LeftCtrl);
  ASSERT_TRUE(app_->uiState().menuVisible);
  clickMenuRow(7);  // "Load/save a game"
  ASSERT_EQ(app_->uiState().menuPage, 3);
  clickMenuRow(3);  // "Print a game"
  ASSERT_NE(app_->uiState().page, nullptr);
  EXPECT_EQ(game.resultLine.get(), "Printing in progress...");

  // The rows as drawn: find "PDF file…" and click it.
  int pdfRow = -1;
  ASSERT_TRUE(runUntil(
      [&] {
        const auto& rows = app_->uiState().pageRows;
        for (size_t i = 0; i < rows.size(); ++i) {
          if (rows[i].text == "PDF file\u2026") pdfRow = int(i);
        }
        return pdfRow >= 0;
      },
      20));
  clickAt(200, 100 + 22 * pdfRow + 10);
  EXPECT_EQ(app_->uiState().page, nullptr);
  ASSERT_TRUE(runUntil([&] { return game.resultLine.get().rfind("Printed to ", 0) == 0; }, 30))
      << game.resultLine.get();
  const fs::path pdf = game.resultLine.get().substr(std::string("Printed to ").size());
  EXPECT_EQ(pdf.parent_path(), root_ / "documents");
  EXPECT_GT(fs::file_size(pdf), 500u);
  EXPECT_TRUE(game.demoMode == false && game.record.plyCount == 0);
}

// In the title demo "Print a game" is not offered, and the printer choice never opens.
TEST_F(AppGame, PrintingIsRefusedInTheDemo) {
  app_->run(3);
  EXPECT_FALSE(app_->printGame());
  EXPECT_EQ(app_->uiState().page, nullptr);
}

}  // namespace
}  // namespace korvelan::app
