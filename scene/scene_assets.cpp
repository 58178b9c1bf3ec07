/*
 * Holds the meshes and fonts the scene draws with and takes them through the device's life. One
 * ordered list of mesh, file and texture drives the loading, and the calls that restore,
 * invalidate or empty meshes walk the same list, so a mesh added there is covered by all of them.
 * Files can be read ahead for one model set, and loading then takes over that read. Piece sets and
 * rescaled fonts are built beside those in use and swapped in only once every one of them has
 * loaded.
 */
#include "scene/scene_assets.h"

#include <algorithm>
#include <cmath>

namespace korvelan::scene {

using platform::SceneMesh;

namespace {

// Piece files by kind (the board arrays' codes), and the order the twelve pieces load in.
constexpr const char* PieceFiles[6] = {"pion.x", "cavalier.x", "fou.x",
                                       "tour.x", "reine.x",    "roi.x"};
constexpr PieceKind PieceLoadOrder[6] = {PieceKind::King,   PieceKind::Queen,  PieceKind::Rook,
                                         PieceKind::Knight, PieceKind::Bishop, PieceKind::Pawn};

}  // namespace

// The mesh objects must exist before sources() is called, since it hands out their raw pointers.
// Nothing here needs a device.
SceneAssets::SceneAssets() {
  for (auto& colour : pieces_) {
    for (auto& mesh : colour) mesh = std::make_unique<SceneMesh>();
  }
  for (int i = 0; i < ui::FontCount; ++i) {
    fonts_[i] = std::make_unique<platform::TextFont>("Arial", FontPoints[i], true);
  }
}

SceneAssets::~SceneAssets() = default;

// Takes the set as a parameter so that the same list can fill either the pieces in use or a set
// still being loaded. The wood depends on both model and colour: model 2 with colour 1 (Black)
// takes wood[1][1], bois4.bmp.
std::vector<SceneAssets::Source> SceneAssets::pieceSources(PieceSet& set, int model) {
  std::vector<Source> list;
  if (model != 1 && model != 2) return list;
  const std::string folder = model == 1 ? "modele1/" : "modele2/";
  const char* wood[2][2] = {{"textures/bois1.bmp", "textures/bois2.bmp"},
                            {"textures/bois3.bmp", "textures/bois4.bmp"}};
  for (int colour = 0; colour < 2; ++colour) {
    for (PieceKind kind : PieceLoadOrder) {
      list.push_back(
          {set[colour][int(kind)].get(), folder + PieceFiles[int(kind)], wood[model - 1][colour]});
    }
  }
  return list;
}

std::vector<SceneAssets::Source> SceneAssets::sources(int model) {
  std::vector<Source> list = pieceSources(pieces_, model);
  const char* squareTextures[SquareMeshCount] = {"textures/mat1.bmp", "textures/mat2.bmp",
                                                 "textures/mat3.bmp", "textures/mat4.bmp",
                                                 "textures/mat5.bmp", "textures/mat6.bmp"};
  // The squares share one mesh file and differ only by texture. The position in the table is the
  // look passed to square(): look 2 is mat3.bmp.
  for (int i = 0; i < SquareMeshCount; ++i) {
    list.push_back({&squares_[i], "modele1/caseb.x", squareTextures[i]});
  }
  list.push_back({&sky_, "modele1/ciel.x", ""});
  list.push_back({&board_, "modele1/plateau.x", "textures/mat1.bmp"});
  list.push_back({&title_, "modele1/korvelan.x", "textures/marbre.bmp"});
  return list;
}

// Models 1 and 2 give the same mesh pointers and differ only in file names, so 1 serves whichever
// set is loaded. A value outside the two would leave the pieces out.
std::vector<SceneMesh*> SceneAssets::allMeshes() {
  std::vector<SceneMesh*> all;
  for (const Source& s : sources(1)) all.push_back(s.mesh);
  return all;
}

// The files of `list`, read before its meshes load; the loads keep their order and their stop
// at the first mesh that fails.
std::unique_ptr<platform::MeshFilePrefetch> SceneAssets::prefetch(const std::vector<Source>& list) {
  std::vector<std::string> files;
  for (const Source& s : list) files.push_back(s.file);
  return std::make_unique<platform::MeshFilePrefetch>(files);
}

void SceneAssets::readAhead(int model) {
  ahead_ = prefetch(sources(model));
  aheadModel_ = model;
}

bool SceneAssets::loadDeviceAssets(platform::Device& device, int model, std::string& failed) {
  const std::vector<Source> list = sources(model);
  // A read begun for another model is no use here: the files are read afresh, and the reset below
  // drops the unused read.
  std::unique_ptr<platform::MeshFilePrefetch> read =
      ahead_ && aheadModel_ == model ? std::move(ahead_) : prefetch(list);
  ahead_.reset();
  read->wait();
  for (const Source& s : list) {
    if (!s.mesh->loadSceneMesh(device, s.file, s.texture)) {
      failed = s.mesh->errorText();
      return false;
    }
  }
  // Without its fonts the game would show menus without a word on them.
  for (auto& font : fonts_) {
    if (!font->initDeviceObjects(device)) {
      failed = font->errorText();
      return false;
    }
  }
  return true;
}

void SceneAssets::restore() {
  for (SceneMesh* mesh : allMeshes()) mesh->restore();
  for (auto& font : fonts_) font->restoreDeviceObjects();
}

void SceneAssets::invalidate() {
  for (SceneMesh* mesh : allMeshes()) mesh->invalidate();
  for (auto& font : fonts_) font->invalidateDeviceObjects();
}

void SceneAssets::deleteDeviceObjects() {
  for (SceneMesh* mesh : allMeshes()) mesh->destroy();
  for (auto& font : fonts_) font->deleteDeviceObjects();
}

bool SceneAssets::replacePieces(platform::Device& device, int model, std::string& failed) {
  PieceSet incoming;
  for (auto& colour : incoming) {
    for (auto& mesh : colour) mesh = std::make_unique<SceneMesh>();
  }
  // These sources point into the local set, so a failed load leaves pieces_ alone.
  const std::vector<Source> list = pieceSources(incoming, model);
  const std::unique_ptr<platform::MeshFilePrefetch> read = prefetch(list);
  read->wait();
  for (const Source& s : list) {
    if (!s.mesh->loadSceneMesh(device, s.file, s.texture)) {
      failed = s.mesh->errorText();
      return false;  // the incoming set goes; the one on screen was never touched
    }
  }
  // Another model gives an empty list, which the loop passes without a failure; stopping here
  // keeps unloaded meshes from replacing the pieces.
  if (model != 1 && model != 2) return false;
  for (auto& colour : pieces_) {
    for (auto& mesh : colour) mesh->destroy();
  }
  // The old mesh objects are now in the local set and end with it, so a reference taken from
  // piece() earlier must not be used after this.
  pieces_.swap(incoming);
  return true;
}

int scaledFontPoints(ui::FontId id, float scale) {
  // Halves round away from zero: 15 points at scale 1.5 is 22.5, made at 23. A scale small enough
  // to round to 0 gives 1.
  return std::max(1, int(std::lround(double(FontPoints[int(id)]) * double(scale))));
}

void SceneAssets::setFontScaleForLoad(float scale) {
  if (scale == fontScale_) return;
  fontScale_ = scale;
  // These fonts have no device objects until loadDeviceAssets initialises them, so this belongs
  // before that call.
  for (int i = 0; i < ui::FontCount; ++i) {
    fonts_[i] =
        std::make_unique<platform::TextFont>("Arial", scaledFontPoints(ui::FontId(i), scale), true);
  }
}

bool SceneAssets::scaleFonts(platform::Device& device, float scale, std::string& failed) {
  if (scale == fontScale_) return true;
  // Noted before the fonts are made, so a scale that fails is not tried again at the next call
  // with the same value.
  fontScale_ = scale;
  std::array<std::unique_ptr<platform::TextFont>, ui::FontCount> made;
  for (int i = 0; i < ui::FontCount; ++i) {
    made[i] =
        std::make_unique<platform::TextFont>("Arial", scaledFontPoints(ui::FontId(i), scale), true);
    if (!made[i]->initDeviceObjects(device)) {
      failed = made[i]->errorText();
      return false;
    }
    // The device is already running, so each font is restored here instead of waiting for
    // restore().
    made[i]->restoreDeviceObjects();
  }
  fonts_.swap(made);
  return true;
}

}  // namespace korvelan::scene
