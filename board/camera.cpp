#include "board/camera.h"

#include <algorithm>
#include <numbers>

namespace korvelan::board {

namespace {

constexpr float MaxPitch = std::numbers::pi_v<float> / 4;
constexpr float ZoomKeyStep = 0.3f;
constexpr float ZoomWheelStep = 0.5f;
// Wheel data below this is a forward turn; a backward turn arrives as a large unsigned number.
constexpr uint32_t ForwardWheelLimit = 200;

constexpr float FieldOfView = 0.7853982f;  // 45 degrees
constexpr float NearPlane = 1.0f;
constexpr float FarPlane = 100.0f;

constexpr float SquareSize = 3.0f;
constexpr float BoardHalf = 12.0f;

}  // namespace

float yawBehind(Side side) {
  return side == Side::Black ? std::numbers::pi_v<float> / 2 : 0.0f;
}

// ---- Per frame ------------------------------------------------------------------------------

void updateCamera(Camera& c, float dt, float yawRate, float pitchRate) {
  if (yawRate != 0) c.yaw += dt * yawRate;
  if (pitchRate != 0) {
    c.pitch += dt * pitchRate;
    c.pitch = std::clamp(c.pitch, -MaxPitch, MaxPitch);
  }
}

bool zoomStep(Camera& c) {
  if (c.zoomPlusHeld && c.cameraDistance < FarthestCameraDistance) c.cameraDistance += ZoomKeyStep;
  if (c.zoomMinusHeld && c.cameraDistance > NearestCameraDistance) c.cameraDistance -= ZoomKeyStep;
  return c.zoomPlusHeld || c.zoomMinusHeld;
}

void wheelZoom(Camera& c, uint32_t movement, bool demoMode) {
  if (demoMode) return;
  if (movement < ForwardWheelLimit) {
    if (c.cameraDistance < FarthestCameraDistance) c.cameraDistance += ZoomWheelStep;
  } else if (c.cameraDistance > NearestCameraDistance) {
    c.cameraDistance -= ZoomWheelStep;
  }
}

// ---- Matrices -------------------------------------------------------------------------------

platform::Matrix Camera::view() const {
  return viewMatrix(cameraDistance);
}

void setViewport(Camera& c, int width, int height) {
  const float aspect = float(width) / float(std::max(height, 1));
  c.projection = platform::perspectiveFovLH(FieldOfView, aspect, NearPlane, FarPlane);
}

platform::Matrix viewMatrix(float d) {
  const platform::Vec3 eye(0, d, -d);
  const platform::Vec3 target(0, 1.5f, -1.5f);
  // At d = 1.5, where the wheel stops, the eye stands on the target and the look direction is
  // undefined; it keeps the direction of every farther camera, down at 45 degrees.
  if (eye == target) return platform::lookAtLH(eye, eye + platform::Vec3(0, -1, 1), {0, 1, 0});
  return platform::lookAtLH(eye, target, {0, 1, 0});
}

platform::Matrix boardWorld(float yaw, float pitch) {
  const platform::Matrix turn = platform::rotationY(yaw);
  return platform::multiply(platform::multiply(turn, turn), platform::rotationX(pitch));
}

platform::Matrix squareWorld(int file, int rank, const platform::Matrix& board) {
  return platform::multiply(
      platform::translation(SquareSize * file - 13.5f, 0, SquareSize * rank - 13.5f), board);
}

// ---- Picking --------------------------------------------------------------------------------

std::optional<FileRank> pickSquare(const platform::Matrix& projection, const platform::Matrix& view,
                                   int x, int y, int width, int height, float yaw, float pitch) {
  using platform::at;
  using platform::Vec3;

  // A back buffer without pixels has no pointer position to cast through; dividing by its size
  // would give a ray of NaNs, which the triangle test cannot refuse.
  if (width <= 0 || height <= 0) return std::nullopt;

  // The direction through the pointer in view space.
  const Vec3 v((2.0f * x / width - 1.0f) / at(projection, 1, 1),
               -(2.0f * y / height - 1.0f) / at(projection, 2, 2), 1.0f);

  // The ray in world space, through the inverted view.
  platform::Matrix m;
  if (!platform::inverse(view, m)) return std::nullopt;
  const Vec3 origin(at(m, 4, 1), at(m, 4, 2), at(m, 4, 3));
  const Vec3 dir(v.x * at(m, 1, 1) + v.y * at(m, 2, 1) + at(m, 3, 1),
                 v.x * at(m, 1, 2) + v.y * at(m, 2, 2) + at(m, 3, 2),
                 v.x * at(m, 1, 3) + v.y * at(m, 2, 3) + at(m, 3, 3));

  // The board as the frame draws it.
  const platform::Matrix w = boardWorld(yaw, pitch);
  const auto corner = [&w](float cx, float cz) { return platform::transformCoord({cx, 0, cz}, w); };

  // File by file, rank by rank; triangle A, then B; the first hit wins.
  for (int f = 1; f <= 8; ++f) {
    for (int r = 1; r <= 8; ++r) {
      const float x0 = SquareSize * (f - 1) - BoardHalf;
      const float z0 = SquareSize * (r - 1) - BoardHalf;
      const Vec3 nearLeft = corner(x0, z0);
      const Vec3 nearRight = corner(x0 + SquareSize, z0);
      const Vec3 farLeft = corner(x0, z0 + SquareSize);
      const Vec3 farRight = corner(x0 + SquareSize, z0 + SquareSize);
      if (platform::intersectTri(nearLeft, nearRight, farLeft, origin, dir) ||
          platform::intersectTri(farLeft, farRight, nearRight, origin, dir)) {
        return FileRank{int8_t(f), int8_t(r)};
      }
    }
  }

  // The ray missed the board.
  return std::nullopt;
}

std::optional<FileRank> pickSquare(const Camera& c, int x, int y, int width, int height) {
  return pickSquare(c.projection, c.view(), x, y, width, height, c.yaw, c.pitch);
}

}  // namespace korvelan::board
