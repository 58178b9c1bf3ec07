#include "scene/renderer.h"

#include <algorithm>
#include <glm/glm.hpp>
#include <utility>
#include <vector>

#include "board/camera.h"

namespace korvelan::scene {

using namespace platform;

void useLighting(Device& device, bool playLighting) {
  device.enableLight(1, !playLighting);
  device.enableLight(0, playLighting);
  device.setLighting(true);
}

void restoreSceneState(Device& device, const board::Camera& camera, bool playLighting) {
  // Material, texture stage 0 and the render states.
  device.setMaterial(initMaterial(1, 0, 0, 1));
  device.setColorOp(ColorOp::Modulate);
  device.setTextureFilter(TextureFilter::Linear);
  device.setDepthTest(true);
  device.setDepthWrite(true);
  device.setAmbient(AmbientColour);

  // Transforms.
  device.setTransform(TransformKind::World, identity());
  device.setTransform(TransformKind::View, camera.view());
  device.setTransform(TransformKind::Projection, camera.projection);

  // The point light of the title demo and the directional light of a game in play.
  Light point = initLight(LightType::Point, 5, 12, -5);
  point.attenuation0 = 0.9f;
  point.attenuation1 = 0.01f;
  point.attenuation2 = 0.0f;
  device.setLight(1, point);
  const Vec3 dir = glm::normalize(Vec3(-3, -3, 2));
  device.setLight(0, initLight(LightType::Directional, dir.x, dir.y, dir.z));
  useLighting(device, playLighting);
}

namespace {

// The items of each pass in the order that lets the depth test spare the most shading: the
// pieces nearest the eye first, then the squares, mesh by mesh as planned. Everything is opaque
// and depth-tested; what is drawn later than it was planned is drawn where it is strictly
// nearer (see drawScene), so that the picture is that of the planned order, even where a piece
// touches its square; a later pass still covers an earlier one.
void nearestFirst(std::vector<const DrawItem*>& order, const Matrix& view) {
  std::vector<std::pair<float, const DrawItem*>> keyed;
  keyed.reserve(order.size());
  for (const DrawItem* item : order) {
    const float depth = item->kind == DrawItem::Kind::Piece
                            ? transformCoord({0, 0, 0}, multiply(item->world, view)).z
                            : 0.0f;
    keyed.emplace_back(depth, item);
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    if (a.second->pass != b.second->pass) return a.second->pass < b.second->pass;
    const bool pieceA = a.second->kind == DrawItem::Kind::Piece;
    const bool pieceB = b.second->kind == DrawItem::Kind::Piece;
    if (pieceA != pieceB) return pieceA;
    return pieceA && a.first < b.first;
  });
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = keyed[i].second;
}

// The keyboard cursor's colour, lit or not the same: a bright magenta, apart from the pick's
// gold, the hint's blue and the pieces' wood and red, that reads on the grey and the green
// squares alike.
const Material& cursorMaterial() {
  static const Material m = [] {
    Material c;
    c.emissive = {0.95f, 0.15f, 0.85f, 1.0f};
    c.diffuse = {0, 0, 0, 1.0f};
    return c;
  }();
  return m;
}

}  // namespace

void drawScene(Device& device, const SceneAssets& assets, const SceneFrame& frame) {
  // Nearest first, the sky last: a pixel hidden by what is nearer is not shaded again. The sky
  // covers every pixel the rest leaves, so only the depth buffer needs clearing for it.
  if (assets.sky().drawable()) {
    device.clearDepth(1.0f);
  } else {
    device.clear(BackgroundColour, 1.0f);
  }
  device.setTransform(TransformKind::View, frame.view);
  device.setTransform(TransformKind::Projection, frame.projection);
  device.setDepthTest(true);
  device.setDepthCompare(DepthCompare::LessEqual);
  device.setDepthWrite(true);
  device.setColorOp(ColorOp::Modulate);
  device.setTextureAddress(TextureAddress::Mirror);

  // Squares and pieces, within each pass of the frame's plan.
  if (frame.items) {
    std::vector<const DrawItem*> order;
    drawingOrder(*frame.items, order);
    nearestFirst(order, frame.view);
    for (const DrawItem* drawn : order) {
      const DrawItem& item = *drawn;
      // The squares come after the pieces standing on them.
      device.setDepthCompare(item.kind == DrawItem::Kind::Square ? DepthCompare::Less
                                                                 : DepthCompare::LessEqual);
      device.setTransform(TransformKind::World, item.world);
      if (item.kind == DrawItem::Kind::Square) {
        assets.square(int(item.look)).draw(device, true, false);
      } else if (item.kind == DrawItem::Kind::Cursor) {
        assets.square(0).drawInMaterial(device, cursorMaterial());
      } else if (int(item.piece) >= 0 && int(item.piece) <= int(PieceKind::King)) {
        assets.piece(item.colour, item.piece).draw(device, true, false);
      }
    }
  }

  // Board frame, and the title object 9 units over the board's centre in the demo; the frame
  // comes after the squares and pieces drawn over it.
  device.setTransform(TransformKind::World, frame.boardWorld);
  device.setDepthCompare(DepthCompare::Less);
  assets.board().draw(device, true, false);
  device.setDepthCompare(DepthCompare::LessEqual);
  if (frame.title) {
    device.setTransform(TransformKind::World, multiply(translation(0, 9, 0), frame.boardWorld));
    assets.title().draw(device, true, false);
  }

  // Sky: the view without its translation keeps it centred on the eye; it turns with the board.
  // Being a closed sphere round the eye, well inside the far plane, it covers every pixel; it is
  // put at the far depth, where the depth test keeps it behind everything drawn before. Its
  // texture coordinates stay within 0 … 1, where clamping the edge samples what mirrored
  // repeating does, more cheaply.
  if (!assets.sky().drawable()) return;
  Matrix skyView = frame.view;
  at(skyView, 4, 1) = at(skyView, 4, 2) = at(skyView, 4, 3) = 0.0f;
  Matrix farProjection = frame.projection;  // depth from w: every point at the far plane
  for (int row = 1; row <= 4; ++row) at(farProjection, row, 3) = at(farProjection, row, 4);
  device.setTransform(TransformKind::World, frame.boardWorld);
  device.setTransform(TransformKind::View, skyView);
  device.setTransform(TransformKind::Projection, farProjection);
  device.setDepthWrite(false);
  device.setColorOp(ColorOp::SelectTexture);
  device.setTextureAddress(TextureAddress::Clamp);
  assets.sky().draw(device, true, true);
  device.setTransform(TransformKind::View, frame.view);
  device.setTransform(TransformKind::Projection, frame.projection);
  device.setDepthWrite(true);
  device.setColorOp(ColorOp::Modulate);
  device.setTextureAddress(TextureAddress::Mirror);
}

void KeptScene::draw(Device& device, const SceneAssets& assets, const SceneFrame& frame) {
  const bool same = known_ && sameAsLast(frame);
  if (same && kept_ && device.restorePicture()) return;
  drawScene(device, assets, frame);
  if (same) {
    // Two frames alike: the scene rests, and its picture serves the frames that follow.
    device.keepPicture();
    kept_ = true;
    return;
  }
  if (kept_) device.dropPicture();
  kept_ = false;
  known_ = true;
  boardWorld_ = frame.boardWorld;
  view_ = frame.view;
  projection_ = frame.projection;
  title_ = frame.title;
  items_.clear();
  if (frame.items) items_ = *frame.items;
}

void KeptScene::forget(Device& device) {
  if (kept_) device.dropPicture();
  known_ = kept_ = false;
}

bool KeptScene::sameAsLast(const SceneFrame& frame) const {
  const std::size_t count = frame.items ? frame.items->size() : 0;
  if (frame.boardWorld != boardWorld_ || frame.view != view_ || frame.projection != projection_ ||
      frame.title != title_ || count != items_.size()) {
    return false;
  }
  for (std::size_t i = 0; i < count; ++i) {
    const DrawItem& a = (*frame.items)[i];
    const DrawItem& b = items_[i];
    if (a.kind != b.kind || a.look != b.look || a.colour != b.colour || a.piece != b.piece ||
        a.pass != b.pass || a.world != b.world) {
      return false;
    }
  }
  return true;
}

void FontTextSink::drawText(ui::FontId font, float x, float y, uint32_t argb,
                            const std::string& text) {
  assets_.font(font).drawText(x, y, argb, text);
}

void FontTextSink::fillRectangle(float left, float top, float right, float bottom, uint32_t argb) {
  device_.fillRectangle(left, top, right, bottom, argb);
}

float FontTextSink::textWidth(ui::FontId font, const std::string& text) const {
  return assets_.font(font).textWidth(text);
}

float FontTextSink::lineHeight(ui::FontId font) const {
  return float(assets_.font(font).lineHeight());
}

}  // namespace korvelan::scene
