// The camera and the board's orientation: the turn and tilt that the arrow keys and controller
// axes change, the camera distance of the zoom keys and the mouse wheel, the view and projection
// the renderer draws with and the pick casts its ray through, the board's matrices, and the pick
// of the square under the pointer.
//
// Geometry (board model space, y up): the square of file f and rank r (both 1-8) covers
// x from 3(f-1)-12 to 3(f-1)-9 and z from 3(r-1)-12 to 3(r-1)-9 in the plane y = 0, so the
// board spans -12 .. 12 with files a..h along +x and ranks 1..8 along +z. Matrices read as
// row vectors (p × M; in A × B, A applies first), see platform/math3d.h.
#pragma once

#include <cstdint>
#include <optional>

#include "game/game.h"
#include "platform/math3d.h"

namespace korvelan::board {

// Camera distances the zoom keeps to (tested before each step, so a key may overshoot them).
constexpr float NearestCameraDistance = 1.5f;
constexpr float FarthestCameraDistance = 50.0f;

struct Camera {
  float yaw = 0;                 // radians, unbounded; the board transform applies it twice
  float pitch = 0;               // radians, kept in [-π/4, π/4]
  float cameraDistance = 23.5f;  // the eye stands at (0, d, -d)
  bool zoomPlusHeld = false;     // keypad +: the camera moves away
  bool zoomMinusHeld = false;    // keypad -: the camera moves closer
  // The projection of the back buffer the frames are drawn in (setViewport).
  platform::Matrix projection = platform::identity();

  // The view from the camera's distance (viewMatrix): the renderer sets it on the device and
  // the pick casts through it, so the two never differ.
  platform::Matrix view() const;
};

// The projection for a back buffer of width × height pixels: a vertical field of view of 45
// degrees, depth from 1 to 100. Set whenever the device is restored (a new size).
void setViewport(Camera& c, int width, int height);

// The turn that puts `side`'s pieces nearest the camera: 0 for White (the eye stands beyond
// rank 1), π/2 for Black (the board transform applies the yaw twice: half a turn).
float yawBehind(Side side);

// ---- Per frame

// The camera update of a frame: dt seconds at the given rates (radians per second, a key gives
// ±1, a controller axis its deflection). The pitch is then clamped to [-π/4, π/4].
void updateCamera(Camera& c, float dt, float yawRate, float pitchRate);

// The zoom step, once per rendered frame and not scaled by time: 0.3 per frame for each held
// zoom key. True when a zoom key was held: the view must then be set again.
bool zoomStep(Camera& c);

// One mouse-wheel event with its raw 32-bit data: below 200 is a forward turn (0.5 away), any
// larger number a backward turn (0.5 closer). Nothing changes in the title demo. The caller sets
// the view afterwards in every case.
void wheelZoom(Camera& c, uint32_t movement, bool demoMode);

// ---- Matrices

// The view from (0, d, -d) towards (0, 1.5, -1.5), up (0, 1, 0). At d = 1.5 the eye is on that
// point, and the view keeps the direction it has from farther away.
platform::Matrix viewMatrix(float cameraDistance);
// RotationY(yaw) × RotationY(yaw) × RotationX(pitch): the yaw twice, then the tilt.
platform::Matrix boardWorld(float yaw, float pitch);
// Translation to the centre of the square (3f - 13.5, 0, 3r - 13.5), then the board transform.
platform::Matrix squareWorld(int file, int rank, const platform::Matrix& boardWorld);

// ---- Picking

// The square under the pixel (x, y) of a back buffer width × height pixels, seen through the
// given projection and view with the board turned by (yaw, pitch); none when the ray misses the
// board. Squares are tested file by file (a1, a2, .., a8, b1, ..), each as two triangles, and
// the first hit wins, so a ray through a shared edge picks the square met first.
std::optional<FileRank> pickSquare(const platform::Matrix& projection, const platform::Matrix& view,
                                   int x, int y, int width, int height, float yaw, float pitch);
// The square under the pixel (x, y) as the camera shows the board: its projection, its view and
// its turn and tilt.
std::optional<FileRank> pickSquare(const Camera& c, int x, int y, int width, int height);

}  // namespace korvelan::board
