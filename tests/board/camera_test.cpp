#include "board/camera.h"

#include <gtest/gtest.h>

#include <cmath>

namespace korvelan::board {
namespace {

constexpr float QuarterPi = 0.78539816f;

TEST(CameraUpdate, PitchStaysWithinAQuarterTurnAndYawIsUnbounded) {
  Camera c;
  // Tilting forward at a key's rate for 2 s in 1/60 s frames: the pitch stops at π/4.
  for (int frame = 0; frame < 120; ++frame) {
    updateCamera(c, 1.0f / 60, 1.0f, 1.0f);
    ASSERT_LE(c.pitch, QuarterPi) << "frame " << frame;
  }
  EXPECT_FLOAT_EQ(c.pitch, QuarterPi);
  EXPECT_NEAR(c.yaw, 2.0f, 1e-4f);

  // A controller axis fully back for a long frame: the other limit.
  updateCamera(c, 5.0f, 0, -1.0f);
  EXPECT_FLOAT_EQ(c.pitch, -QuarterPi);
  EXPECT_NEAR(c.yaw, 2.0f, 1e-4f);

  // Within the limits the tilt is just rate × time; the yaw keeps growing.
  updateCamera(c, 0.5f, 30.0f, 0.5f);
  EXPECT_NEAR(c.pitch, -QuarterPi + 0.25f, 1e-6f);
  EXPECT_NEAR(c.yaw, 17.0f, 1e-4f);
}

TEST(CameraUpdate, HoldingLeftForHalfASecondTurnsTheBoardByOneRadian) {
  Camera c;
  updateCamera(c, 0.5f, 1.0f, 0);
  EXPECT_FLOAT_EQ(c.yaw, 0.5f);
  // The board's x axis has turned by 1 radian about y (z towards x).
  const platform::Vec3 x = platform::transformNormal({1, 0, 0}, boardWorld(c.yaw, c.pitch));
  EXPECT_NEAR(x.x, 0.5403023f, 1e-5f);
  EXPECT_NEAR(x.y, 0.0f, 1e-6f);
  EXPECT_NEAR(x.z, -0.8414710f, 1e-5f);
}

TEST(BoardMatrices, TheTiltAppliesAfterTheDoubledTurn) {
  // Turned a quarter (yaw π/4 twice), then tilted by 0.3: file direction +x goes to -z, then
  // the tilt lifts it.
  const platform::Vec3 x = platform::transformNormal({1, 0, 0}, boardWorld(QuarterPi, 0.3f));
  EXPECT_NEAR(x.x, 0.0f, 1e-5f);
  EXPECT_NEAR(x.y, 0.2955202f, 1e-5f);
  EXPECT_NEAR(x.z, -0.9553365f, 1e-5f);

  // Square centres: a1 at (-10.5, 0, -10.5), h8 at (10.5, 0, 10.5), e4 at (1.5, 0, -1.5).
  const platform::Matrix flat = boardWorld(0, 0);
  const struct {
    int file, rank;
    float x, z;
  } centres[] = {
      {1, 1, -10.5f, -10.5f}, {8, 8, 10.5f, 10.5f}, {5, 4, 1.5f, -1.5f}, {8, 1, 10.5f, -10.5f}};
  for (const auto& c : centres) {
    const platform::Vec3 p = platform::transformCoord({0, 0, 0}, squareWorld(c.file, c.rank, flat));
    EXPECT_FLOAT_EQ(p.x, c.x) << c.file << c.rank;
    EXPECT_FLOAT_EQ(p.y, 0.0f);
    EXPECT_FLOAT_EQ(p.z, c.z) << c.file << c.rank;
  }
  // The square follows the board: a1 with the board turned by π lies where h8 was.
  const platform::Vec3 a1 =
      platform::transformCoord({0, 0, 0}, squareWorld(1, 1, boardWorld(QuarterPi * 2, 0)));
  EXPECT_NEAR(a1.x, 10.5f, 1e-4f);
  EXPECT_NEAR(a1.z, 10.5f, 1e-4f);
}

TEST(BoardMatrices, TheViewLooksFromTheCameraDistance) {
  // The eye (0, d, -d) is the view's origin, and the target lies straight ahead on its z axis.
  for (float d : {23.5f, 22.0f, 50.2f, 2.0f}) {
    const platform::Matrix v = viewMatrix(d);
    const platform::Vec3 eye = platform::transformCoord({0, d, -d}, v);
    EXPECT_NEAR(glm::length(eye), 0.0f, 1e-4f) << d;
    const platform::Vec3 target = platform::transformCoord({0, 1.5f, -1.5f}, v);
    EXPECT_NEAR(target.x, 0.0f, 1e-4f);
    EXPECT_NEAR(target.y, 0.0f, 1e-4f);
    EXPECT_NEAR(target.z, (d - 1.5f) * std::sqrt(2.0f), 1e-3f) << d;
  }
}

TEST(BoardMatrices, TheNearestWheelStopStillHasAView) {
  // The wheel stops at exactly 1.5, where the eye stands on the point it looks at. The view
  // there looks the way it does from farther off, instead of being made of NaNs.
  const platform::Matrix nearest = viewMatrix(NearestCameraDistance);
  const platform::Matrix usual = viewMatrix(23.5f);
  for (int row = 1; row <= 4; ++row) {
    for (int col = 1; col <= 4; ++col) {
      ASSERT_TRUE(std::isfinite(platform::at(nearest, row, col))) << row << col;
      if (row < 4) {
        EXPECT_NEAR(platform::at(nearest, row, col), platform::at(usual, row, col), 1e-6f);
      }
    }
  }
  const platform::Vec3 eye = platform::transformCoord({0, 1.5f, -1.5f}, nearest);
  EXPECT_NEAR(glm::length(eye), 0.0f, 1e-5f);
  // The board's centre lies ahead of it, 1.5·√2 away.
  const platform::Vec3 centre = platform::transformCoord({0, 0, 0}, nearest);
  EXPECT_NEAR(centre.z, 2.1213203f, 1e-5f);
  EXPECT_NEAR(centre.y, 0.0f, 1e-5f);
}

// Frames in which the distance changed while a zoom key was held for 200 frames from 23.5.
int framesOfZoom(Camera& c) {
  int moved = 0;
  for (int frame = 0; frame < 200; ++frame) {
    const float before = c.cameraDistance;
    EXPECT_TRUE(zoomStep(c));
    if (c.cameraDistance != before) ++moved;
  }
  return moved;
}

TEST(Zoom, HeldKeysStepOncePerFrameAndStopJustPastTheLimits) {
  Camera away;
  away.zoomPlusHeld = true;
  EXPECT_EQ(framesOfZoom(away), 89);
  EXPECT_NEAR(away.cameraDistance, 50.2f, 1e-3f);

  Camera closer;
  closer.zoomMinusHeld = true;
  EXPECT_EQ(framesOfZoom(closer), 74);
  EXPECT_NEAR(closer.cameraDistance, 1.3f, 1e-3f);

  // No key held: nothing to do, the view stays as it was set.
  Camera idle;
  EXPECT_FALSE(zoomStep(idle));
  EXPECT_EQ(idle.cameraDistance, 23.5f);

  // Both keys held: each takes its step, and the view is set again.
  Camera both;
  both.zoomPlusHeld = both.zoomMinusHeld = true;
  EXPECT_TRUE(zoomStep(both));
  EXPECT_NEAR(both.cameraDistance, 23.5f, 1e-5f);
}

TEST(Zoom, TheWheelStopsExactlyAtTheLimits) {
  Camera c;
  for (int turn = 0; turn < 100; ++turn) wheelZoom(c, 120, false);
  EXPECT_EQ(c.cameraDistance, 50.0f);
  for (int turn = 0; turn < 200; ++turn) wheelZoom(c, 0xFFFFFF88u, false);  // -120 as 32 bits
  EXPECT_EQ(c.cameraDistance, 1.5f);
}

TEST(Zoom, WheelDataBelow200TurnsForwardAndTheDemoIgnoresTheWheel) {
  const struct {
    uint32_t movement;
    bool demo;
    float after;
  } cases[] = {
      {1, false, 24.0f},          {120, false, 24.0f},         {199, false, 24.0f},
      {200, false, 23.0f},        {0xFFFFFF88u, false, 23.0f}, {120, true, 23.5f},
      {0xFFFFFF88u, true, 23.5f},
  };
  for (const auto& k : cases) {
    Camera c;
    wheelZoom(c, k.movement, k.demo);
    EXPECT_EQ(c.cameraDistance, k.after) << k.movement << (k.demo ? " in the demo" : "");
  }
}

}  // namespace
}  // namespace korvelan::board
