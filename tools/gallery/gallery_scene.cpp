/*
 * Draws a chess position with the game's own scene code in a hidden window. A SceneView holds the
 * position, angles and lighting; sceneCamera turns it into a camera for the device's current back
 * buffer. Device state, draw pass and pixel projection all take their camera from there, so they
 * agree for the same view and device. MediaApp ties this to the device lifecycle: media are loaded
 * first, state is set on restore, and render draws the stored view.
 */
#include "tools/gallery/gallery_scene.h"

#include "board/camera.h"
#include "platform/math3d.h"
#include "platform/media.h"
#include "scene/renderer.h"

namespace korvelan::gallery {

using namespace platform;

SceneView startingPosition() {
  SceneView v;
  const int back[8] = {Rook, Knight, Bishop, Queen, King, Bishop, Knight, Rook};
  for (int file = 1; file <= 8; ++file) {
    // The explicit reference return matters: without it the lambda would return a copy and the
    // assignments below would be lost. a8 lands at index 0, h1 at 7 + 8 * 7 = 63.
    const auto square = [&](int rank) -> Square& { return v.squares[(file - 1) + 8 * (8 - rank)]; };
    square(1) = {back[file - 1], White};
    square(2) = {Pawn, White};
    square(7) = {Pawn, Black};
    square(8) = {back[file - 1], Black};
  }
  return v;
}

board::Camera sceneCamera(const Device& device, const SceneView& view) {
  board::Camera camera;
  camera.cameraDistance = view.cameraDistance;
  camera.yaw = view.yaw;
  camera.pitch = view.pitch;
  board::setViewport(camera, device.backBufferWidth(), device.backBufferHeight());
  return camera;
}

void setSceneState(Device& device, const SceneView& view) {
  scene::restoreSceneState(device, sceneCamera(device, view), view.playLighting);
}

void drawScene(Device& device, const scene::SceneAssets& assets, const SceneView& view) {
  // The yaw goes in here and again through sceneCamera, so a caller wanting a 180 degree turn
  // passes 90 degrees, in radians.
  const Matrix board = board::boardWorld(view.yaw, view.pitch);
  std::vector<scene::DrawItem> items;
  for (int file = 1; file <= 8; ++file) {
    for (int rank = 1; rank <= 8; ++rank) {
      const Matrix world = board::squareWorld(file, rank, board);
      bool marked = false;
      for (const auto& [f, r] : view.marked) marked = marked || (f == file && r == rank);
      const scene::SquareLook look = scene::squareLook(file, rank, marked);
      items.push_back(
          {scene::DrawItem::Kind::Square, look, Side::White, korvelan::PieceKind::Empty, world});
      const Square& s = view.squares[(file - 1) + 8 * (8 - rank)];
      // NoPiece is 6, above King, so an empty square adds only its board item.
      if (s.kind < Pawn || s.kind > King) continue;
      const Side colour = s.colour == Black ? Side::Black : Side::White;
      items.push_back({scene::DrawItem::Kind::Piece, scene::SquareLook::Light, colour,
                       korvelan::PieceKind(s.kind),
                       scene::standingPieceWorld(korvelan::PieceKind(s.kind), colour, world)});
    }
  }
  const board::Camera camera = sceneCamera(device, view);
  scene::drawScene(device, assets, {board, camera.view(), camera.projection, view.title, &items});
}

void projectToPixel(const Device& device, const SceneView& view, const Vec3& world, int& x,
                    int& y) {
  const board::Camera camera = sceneCamera(device, view);
  const Matrix viewProj = multiply(camera.view(), camera.projection);
  const Vec3 ndc = transformCoord(world, viewProj);
  x = int((ndc.x + 1.0f) * 0.5f * float(device.backBufferWidth()));
  // Y is flipped because pixel rows count downwards: at height 768, ndc.y 0.5 gives 0.25 * 768 =
  // 192.
  y = int((1.0f - ndc.y) * 0.5f * float(device.backBufferHeight()));
}

MediaApp::MediaApp(const char* title, int width, int height, int model, SceneView view)
    : view_(std::move(view)), model_(model) {
  windowTitle_ = title;
  creationWidth_ = width;
  creationHeight_ = height;
  hiddenWindow_ = true;
  vsync_ = false;
  setQuietErrors(true);
}

AppResult MediaApp::initDeviceObjects() {
  std::string failed;
  if (media_.loadDeviceAssets(device(), model_, failed)) return AppResult::Ok;
  // Set only on failure, so an empty failedMesh() after a failed create() points to another cause.
  failed_ = failed;
  return AppResult::MediaNotFound;
}

AppResult MediaApp::restoreDeviceObjects() {
  media_.restore();
  setSceneState(device(), view_);
  return AppResult::Ok;
}

AppResult MediaApp::render() {
  drawScene(device(), media_, view_);
  return AppResult::Ok;
}

AppResult MediaApp::invalidateDeviceObjects() {
  media_.invalidate();
  return AppResult::Ok;
}

AppResult MediaApp::deleteDeviceObjects() {
  media_.deleteDeviceObjects();
  return AppResult::Ok;
}

}  // namespace korvelan::gallery
