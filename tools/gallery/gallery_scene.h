// The whole media set loaded through the platform classes, and a plain drawing of the play
// scene with it: what the gallery shows, the scene bench times and the media tests check.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/device.h"
#include "platform/scene_mesh.h"
#include "platform/text_font.h"

namespace korvelan::gallery {

// Piece kinds and colours with the codes of the board arrays.
enum PieceKind { Pawn = 0, Knight = 1, Bishop = 2, Rook = 3, Queen = 4, King = 5, NoPiece = 6 };
enum PieceColour { White = 0, Black = 1 };

struct MediaSet {
  // Loads the nineteen meshes in their load order (pieces of `model` 1 or 2, the four squares,
  // sky, board frame, title object), stopping at the first mesh that fails (its path goes to
  // `failed`), then the six fonts (12, 8, 9, 15, 16 and 7 points). Textures that fail leave
  // their material untextured. The mesh files are read ahead side by side.
  bool load(platform::Device& device, int model, std::string& failed);
  void restore();
  void invalidate();
  void destroy();

  platform::SceneMesh pieces[2][6];  // [colour][kind]
  platform::SceneMesh squareLight, squareDark, squareLightMarked, squareDarkMarked;
  platform::SceneMesh sky, board, title;
  std::array<std::unique_ptr<platform::TextFont>, 6> fonts;
};

// Mesh file and texture override of every mesh, in load order.
struct MeshSource {
  platform::SceneMesh* mesh;
  std::string file;
  std::string texture;  // empty: the textures named in the file
};
std::vector<MeshSource> meshSources(MediaSet& set, int model);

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

// Device state of a restore: material, texture stage, depth, ambient, camera, projection and
// both lights, with the play or demo lighting enabled.
void setSceneState(platform::Device& device, const SceneView& view);
// Clear, sky, board frame, title object, then the 64 squares with their pieces.
void drawScene(platform::Device& device, const MediaSet& set, const SceneView& view);
// Where a world point lands in back-buffer pixels with the device's current view and projection.
void projectToPixel(const platform::Device& device, const platform::Vec3& world, int& x, int& y);

// A hidden, fixed-size application that keeps the media set through the device lifecycle and
// draws `view_` every frame; the gallery and the scene bench build on it.
class MediaApp : public platform::ApplicationBase {
 public:
  MediaApp(const char* title, int width, int height, int model, SceneView view);
  // The mesh that stopped initDeviceObjects, as named and as looked up; empty when none did.
  const std::string& failedMesh() const { return failed_; }
  int model() const { return model_; }

 protected:
  platform::AppResult initDeviceObjects() override;
  platform::AppResult restoreDeviceObjects() override;
  platform::AppResult render() override;
  platform::AppResult invalidateDeviceObjects() override;
  platform::AppResult deleteDeviceObjects() override;

  MediaSet media_;
  SceneView view_;

 private:
  int model_;
  std::string failed_;
};

}  // namespace korvelan::gallery
