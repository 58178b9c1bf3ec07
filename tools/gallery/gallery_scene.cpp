#include "tools/gallery/gallery_scene.h"

#include "platform/math3d.h"
#include "platform/media.h"

namespace korvelan::gallery {

using namespace platform;

namespace {

constexpr const char* kPieceFiles[6] = {"pion.x", "cavalier.x", "fou.x",
                                        "tour.x", "reine.x",    "roi.x"};
constexpr int kLoadOrder[6] = {King, Queen, Rook, Knight, Bishop, Pawn};
constexpr int kFontPoints[6] = {12, 8, 9, 15, 16, 7};

Matrix boardWorld(const SceneView& v) {
  return multiply(multiply(rotationY(v.yaw), rotationY(v.yaw)), rotationX(v.pitch));
}

Matrix squareWorld(int file, int rank, const Matrix& board) {
  return multiply(translation(3.0f * float(file) - 13.5f, 0.0f, 3.0f * float(rank) - 13.5f), board);
}

}  // namespace

std::vector<MeshSource> meshSources(MediaSet& set, int model) {
  std::vector<MeshSource> sources;
  if (model == 1 || model == 2) {
    const std::string folder = model == 1 ? "modele1/" : "modele2/";
    const char* wood[2][2] = {{"textures/bois1.bmp", "textures/bois2.bmp"},
                              {"textures/bois3.bmp", "textures/bois4.bmp"}};
    for (int colour : {White, Black}) {
      for (int kind : kLoadOrder) {
        sources.push_back(
            {&set.pieces[colour][kind], folder + kPieceFiles[kind], wood[model - 1][colour]});
      }
    }
  }
  sources.push_back({&set.squareLight, "modele1/caseb.x", "textures/mat1.bmp"});
  sources.push_back({&set.squareDark, "modele1/caseb.x", "textures/mat2.bmp"});
  sources.push_back({&set.squareLightMarked, "modele1/caseb.x", "textures/mat3.bmp"});
  sources.push_back({&set.squareDarkMarked, "modele1/caseb.x", "textures/mat4.bmp"});
  sources.push_back({&set.sky, "modele1/ciel.x", ""});
  sources.push_back({&set.board, "modele1/plateau.x", "textures/mat1.bmp"});
  sources.push_back({&set.title, "modele1/korvelan.x", "textures/marbre.bmp"});
  return sources;
}

bool MediaSet::load(Device& device, int model, std::string& failed) {
  const std::vector<MeshSource> sources = meshSources(*this, model);
  std::vector<std::string> files;
  for (const MeshSource& s : sources) files.push_back(s.file);
  const MeshFilePrefetch prefetch(files);
  for (const MeshSource& s : sources) {
    if (!s.mesh->loadSceneMesh(device, s.file, s.texture)) {
      failed = s.file;
      return false;
    }
  }
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    fonts[i] = std::make_unique<TextFont>("Arial", kFontPoints[i], true);
    fonts[i]->initDeviceObjects(device);
  }
  return true;
}

void MediaSet::restore() {
  for (const MeshSource& s : meshSources(*this, 1)) s.mesh->restore();
  for (auto& f : fonts) {
    if (f) f->restoreDeviceObjects();
  }
}

void MediaSet::invalidate() {
  for (const MeshSource& s : meshSources(*this, 1)) s.mesh->invalidate();
  for (auto& f : fonts) {
    if (f) f->invalidateDeviceObjects();
  }
}

void MediaSet::destroy() {
  for (const MeshSource& s : meshSources(*this, 1)) s.mesh->destroy();
  for (auto& f : fonts) f.reset();
}

SceneView startingPosition() {
  SceneView v;
  const int back[8] = {Rook, Knight, Bishop, Queen, King, Bishop, Knight, Rook};
  for (int file = 1; file <= 8; ++file) {
    const auto square = [&](int rank) -> Square& { return v.squares[(file - 1) + 8 * (8 - rank)]; };
    square(1) = {back[file - 1], White};
    square(2) = {Pawn, White};
    square(7) = {Pawn, Black};
    square(8) = {back[file - 1], Black};
  }
  return v;
}

void setSceneState(Device& device, const SceneView& view) {
  device.setMaterial(initMaterial(1, 0, 0, 1));
  device.setColorOp(ColorOp::Modulate);
  device.setTextureFilter(TextureFilter::Linear);
  device.setDepthTest(true);
  device.setDepthWrite(true);
  device.setAmbient(0x000F0F0F);
  device.setTransform(TransformKind::World, identity());
  const float d = view.cameraDistance;
  device.setTransform(TransformKind::View, lookAtLH({0, d, -d}, {0, 1.5f, -1.5f}, {0, 1, 0}));
  device.setTransform(
      TransformKind::Projection,
      perspectiveFovLH(0.7853982f,
                       float(device.backBufferWidth()) / float(device.backBufferHeight()), 1.0f,
                       100.0f));
  Light point = initLight(LightType::Point, 5, 12, -5);
  point.attenuation0 = 0.9f;
  point.attenuation1 = 0.01f;
  point.attenuation2 = 0.0f;
  device.setLight(1, point);
  const Vec3 dir = glm::normalize(Vec3(-3, -3, 2));
  device.setLight(0, initLight(LightType::Directional, dir.x, dir.y, dir.z));
  device.enableLight(1, !view.playLighting);
  device.enableLight(0, view.playLighting);
  device.setLighting(true);
}

void drawScene(Device& device, const MediaSet& set, const SceneView& view) {
  device.clear(0x000000FF, 1.0f);
  const Matrix board = boardWorld(view);
  device.setTransform(TransformKind::World, board);

  // Sky: centred on the eye, unlit, behind everything.
  const Matrix savedView = device.getTransform(TransformKind::View);
  Matrix skyView = savedView;
  at(skyView, 4, 1) = at(skyView, 4, 2) = at(skyView, 4, 3) = 0.0f;
  device.setTransform(TransformKind::View, skyView);
  device.setDepthTest(false);
  device.setDepthWrite(false);
  device.setColorOp(ColorOp::SelectTexture);
  device.setTextureAddress(TextureAddress::Mirror);
  set.sky.draw(device, true, true);
  device.setTransform(TransformKind::View, savedView);
  device.setDepthTest(true);
  device.setDepthWrite(true);
  device.setColorOp(ColorOp::Modulate);

  set.board.draw(device, true, false);
  if (view.title) {
    device.setTransform(TransformKind::World, multiply(translation(0, 9, 0), board));
    set.title.draw(device, true, false);
  }

  for (int file = 1; file <= 8; ++file) {
    for (int rank = 1; rank <= 8; ++rank) {
      const Matrix world = squareWorld(file, rank, board);
      device.setTransform(TransformKind::World, world);
      bool marked = false;
      for (const auto& [f, r] : view.marked) marked = marked || (f == file && r == rank);
      const bool dark = (file + rank) % 2 == 0;
      const SceneMesh& square = dark ? (marked ? set.squareDarkMarked : set.squareDark)
                                     : (marked ? set.squareLightMarked : set.squareLight);
      square.draw(device, true, false);
      const Square& s = view.squares[(file - 1) + 8 * (8 - rank)];
      if (s.kind < Pawn || s.kind > King) continue;
      const int colour = s.colour == Black ? Black : White;
      if (s.kind == Knight && colour == Black) {
        device.setTransform(TransformKind::World, multiply(rotationY(10.0f), world));
      }
      set.pieces[colour][s.kind].draw(device, true, false);
    }
  }
}

void projectToPixel(const Device& device, const Vec3& world, int& x, int& y) {
  const Matrix viewProj = multiply(device.getTransform(TransformKind::View),
                                   device.getTransform(TransformKind::Projection));
  const Vec3 ndc = transformCoord(world, viewProj);
  x = int((ndc.x + 1.0f) * 0.5f * float(device.backBufferWidth()));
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
  if (media_.load(device(), model_, failed)) return AppResult::Ok;
  failed_ = failed + " (looked up as " + findMediaFile(failed) + ")";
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
  media_.destroy();
  return AppResult::Ok;
}

}  // namespace korvelan::gallery
