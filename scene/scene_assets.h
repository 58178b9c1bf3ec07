// What the scene loads from disk: the nineteen meshes (twelve pieces of the chosen model set,
// four squares, sky, board frame, title object) and the six overlay fonts. They follow the
// device lifecycle as one list: created once, loaded when a device is initialised, restored
// after every reset, invalidated and deleted with the device.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "platform/device.h"
#include "platform/scene_mesh.h"
#include "platform/text_font.h"
#include "ui/text_sink.h"

namespace korvelan::scene {

// Square meshes, in the order of their textures: light, dark, light marked, dark marked.
inline constexpr int SquareMeshCount = 6;

// The point sizes of the six fonts, in their order of creation (ui::FontId).
inline constexpr std::array<int, ui::FontCount> FontPoints = {12, 8, 9, 15, 16, 7};

class SceneAssets {
 public:
  SceneAssets();
  ~SceneAssets();

  // The mesh file and texture override of each mesh, in load order: the twelve pieces of set
  // `model` (1 or 2; none for another value), then the squares, sky, board frame and title.
  struct Source {
    platform::SceneMesh* mesh;
    std::string file;
    std::string texture;  // empty: the textures named in the file
  };
  std::vector<Source> sources(int model);

  // Starts reading the mesh files of `model` on a thread of their own, before the device exists:
  // the loadDeviceAssets of the same model that follows waits for them instead of reading.
  void readAhead(int model);
  // Loads the meshes in order and stops at the first that fails (`failed` then names it and says
  // why, the rest stay empty and the fonts are not initialised), then initialises the six fonts,
  // stopping likewise at the first that fails.
  bool loadDeviceAssets(platform::Device& device, int model, std::string& failed);
  void restore();
  void invalidate();
  void deleteDeviceObjects();  // meshes emptied, fonts' device objects freed

  // Replaces the twelve piece meshes by those of set `model`, loaded beside the ones on screen
  // first: when a file of the new set cannot be loaded, the pieces on screen stay as they were
  // and false is returned with `failed` naming the file and why. The new meshes still need
  // restore().
  bool replacePieces(platform::Device& device, int model, std::string& failed);

  const platform::SceneMesh& piece(Side colour, PieceKind kind) const {
    return *pieces_[colour == Side::Black ? 1 : 0][int(kind)];
  }
  const platform::SceneMesh& square(int look) const { return squares_[look]; }
  const platform::SceneMesh& sky() const { return sky_; }
  const platform::SceneMesh& board() const { return board_; }
  const platform::SceneMesh& title() const { return title_; }
  const platform::TextFont& font(ui::FontId id) const { return *fonts_[int(id)]; }

  // Makes the six fonts anew at their point sizes times `scale` (rounded, at least 1 point) and
  // ready to draw, unless they are at that scale already. When one cannot be made the fonts
  // there stay, `failed` says why and false is returned once for that scale. The fonts are
  // made at 1 until the first call.
  bool scaleFonts(platform::Device& device, float scale, std::string& failed);
  float fontScale() const { return fontScale_; }
  // The scale the next loadDeviceAssets makes the fonts at: the one the first frame's overlays
  // will ask scaleFonts for, so that the start does not make every font twice (about 25 ms for
  // a window taller than 800 pixels). The fonts there are given up unless they are at it.
  void setFontScaleForLoad(float scale);

 private:
  using PieceSet = std::array<std::array<std::unique_ptr<platform::SceneMesh>, 6>, 2>;
  static std::vector<Source> pieceSources(PieceSet& set, int model);
  static std::unique_ptr<platform::MeshFilePrefetch> prefetch(const std::vector<Source>& list);
  std::vector<platform::SceneMesh*> allMeshes();

  std::unique_ptr<platform::MeshFilePrefetch> ahead_;  // see readAhead
  int aheadModel_ = 0;
  PieceSet pieces_;  // [colour][kind]
  platform::SceneMesh squares_[SquareMeshCount];
  platform::SceneMesh sky_, board_, title_;
  std::array<std::unique_ptr<platform::TextFont>, ui::FontCount> fonts_;
  float fontScale_ = 1;  // the scale last asked of scaleFonts
};

// The point size font `id` is made at for overlays at `scale`.
int scaledFontPoints(ui::FontId id, float scale);

}  // namespace korvelan::scene
