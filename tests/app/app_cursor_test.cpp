// The board's keyboard cursor in the real program, driven by key events alone: F4 shows it, the
// arrow keys move it the way they point on the screen, Space and Enter pick and place a move,
// and hidden again the arrows turn the camera. A picture shows the cursor drawn on the board.
#include <algorithm>
#include <cstdlib>
#include <numbers>

#include "app_support.h"

namespace korvelan::app::testing {
namespace {

constexpr int KeyEnter = 40, KeySpace = 44, KeyF4 = 61;
constexpr int KeyRight = 79, KeyLeft = 80, KeyDown = 81, KeyUp = 82;

std::string name(FileRank s) {
  return {char('a' + s.file - 1), char('0' + s.rank)};
}

class AppCursor : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    start();
  }
  std::string cursorAt() const { return name(app_->boardCursor().square); }
  // A key held down for `frames` frames, then let go.
  void hold(int scancode, int frames) {
    key(scancode, 0, false);
    app_->run(frames);
    platform::AppEvent release;
    release.kind = platform::EventKind::KeyUp;
    release.scancode = scancode;
    app_->sendMessage(release);
    app_->run(2);
  }
};

TEST_F(AppCursor, ArrowsMoveItAndSpaceAndEnterPlayAMove) {
  Game& game = app_->game();
  app_->run(5);
  // Not in the title demo.
  key(KeyF4);
  EXPECT_FALSE(app_->boardCursor().shown);
  leaveDemo();
  ASSERT_TRUE(runUntil([&] { return quiet(); }));

  // Shown on the king's pawn; Space picks it up, as a click on e2 does, and again puts it down.
  key(KeyF4);
  ASSERT_TRUE(app_->boardCursor().shown);
  EXPECT_EQ(cursorAt(), "e2");
  key(KeySpace);
  EXPECT_TRUE(game.view().pickHighlight);
  EXPECT_EQ(name(game.view().pickFrom), "e2");
  key(KeySpace);
  EXPECT_FALSE(game.view().pickHighlight);
  EXPECT_TRUE(game.view().awaitingFirstPick);

  // Right, Left, Down at the edge, then Up twice: the arrows move the cursor and leave the
  // camera where it was.
  const board::Camera camera = app_->camera();
  key(KeyRight);
  EXPECT_EQ(cursorAt(), "f2");
  key(KeyLeft);
  EXPECT_EQ(cursorAt(), "e2");
  key(KeyDown);
  key(KeyDown);
  EXPECT_EQ(cursorAt(), "e1");
  key(KeySpace);
  EXPECT_EQ(name(game.view().pickFrom), "e1");
  key(KeySpace);
  EXPECT_TRUE(game.view().awaitingFirstPick);
  key(KeyUp);
  EXPECT_EQ(cursorAt(), "e2");
  key(KeySpace);
  ASSERT_EQ(name(game.view().pickFrom), "e2");
  key(KeyUp);
  key(KeyUp);
  EXPECT_EQ(cursorAt(), "e4");
  EXPECT_EQ(app_->camera().yaw, camera.yaw);
  EXPECT_EQ(app_->camera().pitch, camera.pitch);

  // Enter places it: the move is played and the computer answers.
  key(KeyEnter);
  ASSERT_TRUE(runUntil([&] { return game.view().plyCount == 2 && quiet(); }))
      << game.view().statusLine << " / " << game.view().resultLine;
  EXPECT_EQ(moveToText(game.view().moves[0].move), "e2e4");

  // Shown again, it starts where the human's last move went.
  key(KeyF4);
  ASSERT_FALSE(app_->boardCursor().shown);
  key(KeyF4);
  EXPECT_EQ(cursorAt(), "e4");

  // With the board turned a quarter (the camera's yaw is half the board's turn), Up goes along
  // the rank that now points away from the player: towards the a-file.
  board::Camera turned = app_->camera();
  turned.yaw = std::numbers::pi_v<float> / 4;
  app_->setCamera(turned);
  key(KeyUp);
  EXPECT_EQ(cursorAt(), "d4");
  key(KeyRight);
  EXPECT_EQ(cursorAt(), "d5");

  // Held while the cursor shows, an arrow turns nothing; hidden, it turns and tilts again.
  hold(KeyLeft, 10);
  EXPECT_EQ(app_->camera().yaw, turned.yaw);
  key(KeyF4);
  hold(KeyLeft, 10);
  EXPECT_GT(app_->camera().yaw, turned.yaw);
  const float pitch = app_->camera().pitch;
  hold(KeyDown, 10);
  EXPECT_LT(app_->camera().pitch, pitch);
  // And Enter is the menus' again: nothing is picked.
  key(KeyEnter);
  EXPECT_TRUE(game.view().awaitingFirstPick);
  EXPECT_EQ(game.view().plyCount, 2);
}

// Playing Black, the cursor starts on e7 and Up goes towards rank 1, as Black sees the board.
TEST_F(AppCursor, PlayingBlackTheBoardIsSeenTurned) {
  Game& game = app_->game();
  leaveDemo();
  ASSERT_TRUE(runUntil([&] { return quiet(); }));
  constexpr int LeftCtrl = 224;
  key(LeftCtrl);
  clickMenuRow(2);  // "Play with Blacks"
  ASSERT_TRUE(game.view().humanPlaysBlack);
  key(LeftCtrl);
  ASSERT_TRUE(runUntil([&] { return game.view().plyCount == 1 && quiet(); }));
  key(KeyF4);
  EXPECT_EQ(cursorAt(), "e7");
  key(KeySpace);
  EXPECT_EQ(name(game.view().pickFrom), "e7");
  key(KeyUp);
  key(KeyUp);
  EXPECT_EQ(cursorAt(), "e5");
  key(KeyRight);
  EXPECT_EQ(cursorAt(), "d5");
  key(KeyLeft);
  key(KeySpace);
  ASSERT_TRUE(runUntil([&] { return game.view().plyCount == 3 && quiet(); }))
      << game.view().statusLine << " / " << game.view().resultLine;
  EXPECT_EQ(moveToText(game.view().moves[1].move), "e7e5");
}

// The cursor is drawn: round its square the picture turns the cursor's magenta, on a light and
// on a dark square, with a piece on it or not, and all of it goes when the cursor hides.
TEST_F(AppCursor, ItIsDrawnRoundItsSquare) {
  leaveDemo();
  ASSERT_TRUE(runUntil([&] { return quiet(); }));
  // A pick and its putting down first, so that the "New game" message their clearing takes
  // away is gone from the picture without the cursor too.
  key(KeyF4);
  key(KeySpace);
  key(KeySpace);
  key(KeyF4);
  app_->run(2);
  const platform::RgbaImage hidden = app_->device().readPixels();
  const auto isCursorColour = [](uint32_t rgb) {
    const int r = int(rgb >> 16 & 0xff), g = int(rgb >> 8 & 0xff), b = int(rgb & 0xff);
    return r > 150 && b > 120 && g + 70 < std::min(r, b);
  };
  // The cursor's pixels on the square and halfway to its neighbours' centres.
  const auto marked = [&](const char* square, const platform::RgbaImage& image) {
    int cx, cy, lx, ly, rx, ry, ux, uy, dx, dy;
    const char file = square[0], rank = square[1];
    squarePixel(square, cx, cy);
    squarePixel(std::string{char(file - 1), rank}.c_str(), lx, ly);
    squarePixel(std::string{char(file + 1), rank}.c_str(), rx, ry);
    squarePixel(std::string{file, char(rank + 1)}.c_str(), ux, uy);
    squarePixel(std::string{file, char(rank - 1)}.c_str(), dx, dy);
    int n = 0;
    for (int y = (cy + uy) / 2 - 4; y <= (cy + dy) / 2 + 4; ++y) {
      for (int x = (cx + lx) / 2 - 4; x <= (cx + rx) / 2 + 4; ++x)
        n += isCursorColour(image.rgb(x, y));
    }
    return n;
  };
  const auto shot = [&](const std::string& name) {
    const platform::RgbaImage image = app_->device().readPixels();
    if (const char* shots = std::getenv("KORVELAN_TEST_SHOTS")) {
      platform::writePng(image, std::string(shots) + "/cursor-" + name + ".png");
    }
    return image;
  };

  // e2 (light, a pawn on it), then e3 (dark, empty), e4 (light, empty), and e2 again with the
  // pawn picked up: the cursor over the pick's mark.
  key(KeyF4);
  const struct {
    const char* square;
    int stepsUp;  // to get there from the one before
    bool pick;
  } rows[] = {{"e2", 0, false}, {"e3", 1, false}, {"e4", 1, false}, {"e2", -2, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.square) + (row.pick ? " picked" : ""));
    for (int n = 0; n < std::abs(row.stepsUp); ++n) key(row.stepsUp > 0 ? KeyUp : KeyDown);
    ASSERT_EQ(cursorAt(), row.square);
    if (row.pick) {
      key(KeySpace);
      ASSERT_TRUE(app_->game().view().pickHighlight);
    }
    app_->run(2);
    const platform::RgbaImage shown = shot(std::string(row.square) + (row.pick ? "-picked" : ""));
    EXPECT_GT(marked(row.square, shown), 60);
    EXPECT_EQ(marked(row.square, hidden), 0);
  }
  key(KeySpace);  // the pawn put down again
  key(KeyF4);
  app_->run(2);
  int differing = 0;
  const platform::RgbaImage after = app_->device().readPixels();
  for (int y = 40; y < after.height; ++y) {  // below the clocks, which run meanwhile
    for (int x = 0; x < after.width; ++x) differing += after.rgb(x, y) != hidden.rgb(x, y);
  }
  EXPECT_EQ(differing, 0) << "the hidden cursor leaves no trace";
}

}  // namespace
}  // namespace korvelan::app::testing
