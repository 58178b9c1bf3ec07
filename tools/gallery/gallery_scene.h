// A position drawn with the game's own scene (its assets, device state and draw pass) in a
// hidden window: what the gallery shows, the scene bench times and the media tests check.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "board/camera.h"
#include "platform/application.h"
#include "platform/device.h"
#include "scene/scene_assets.h"

namespace korvelan::gallery {

// Piece kinds and colours with the codes of the board arrays.
enum PieceKind { Pawn = 0, Knight = 1, Bishop = 2, Rook = 3, Queen = 4, King = 5, NoPiece = 6 };
enum PieceColour { White = 0, Black = 1 };

struct Square {
  int kind = NoPiece;
  int colour = White;
};

struct SceneView {
  std::array<Square, 64> squares{};         // index (file − 1) + 8 × (8 − rank)
  std::vector<std::pair<int, int>> marked;  // (file, rank) drawn with the marked textures
  bool title = false;
  float cameraDistance = 23.5f;
  float yaw = 0.0f, pitch = 0.0f;
  bool playLighting = true;  // directional light; false: the point light of the title demo
};

// The starting position of a game.
SceneView startingPosition();

// The game's device state of a restore for this view: its camera distance and lighting.
void setSceneState(platform::Device& device, const SceneView& view);
// The game's draw pass over this view: sky, board frame, title object, then the 64 squares with
// their pieces, as the game draws a position with nothing on its way.
void drawScene(platform::Device& device, const scene::SceneAssets& assets, const SceneView& view);
// The game's camera for this view on this device: its distance, turn and tilt, and the
// projection of the device's back buffer.
board::Camera sceneCamera(const platform::Device& device, const SceneView& view);
// Where a world point lands in back-buffer pixels with the view's camera.
void projectToPixel(const platform::Device& device, const SceneView& view,
                    const platform::Vec3& world, int& x, int& y);

// A hidden, fixed-size application that keeps the media set through the device lifecycle and
// draws `view_` every frame; the gallery and the scene bench build on it.
class MediaApp : public platform::ApplicationBase {
 public:
  MediaApp(const char* title, int width, int height, int model, SceneView view);
  // The mesh or font that stopped initDeviceObjects, and why; empty when none did.
  const std::string& failedMesh() const { return failed_; }
  int model() const { return model_; }

 protected:
  platform::AppResult initDeviceObjects() override;
  platform::AppResult restoreDeviceObjects() override;
  platform::AppResult render() override;
  platform::AppResult invalidateDeviceObjects() override;
  platform::AppResult deleteDeviceObjects() override;

  scene::SceneAssets media_;
  SceneView view_;

 private:
  int model_;
  std::string failed_;
};

}  // namespace korvelan::gallery
