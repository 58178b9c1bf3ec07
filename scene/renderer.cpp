#include "scene/renderer.h"

#include <glm/glm.hpp>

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

void drawScene(Device& device, const SceneAssets& assets, const SceneFrame& frame) {
  if (!assets.sky().drawable()) device.clear(BackgroundColour, 1.0f);
  device.setTransform(TransformKind::World, frame.boardWorld);

  // Sky: the view without its translation keeps it centred on the eye; it turns with the board.
  // Being a closed sphere round the eye, well inside the far plane, it covers every pixel; it is
  // put at the far depth, passing the depth test always, so that it leaves the back buffer as
  // clean as clearing would, colour and depth, and clearing is not needed.
  Matrix skyView = frame.view;
  at(skyView, 4, 1) = at(skyView, 4, 2) = at(skyView, 4, 3) = 0.0f;
  Matrix farProjection = frame.projection;  // depth from w: every point at the far plane
  for (int row = 1; row <= 4; ++row) at(farProjection, row, 3) = at(farProjection, row, 4);
  device.setTransform(TransformKind::View, skyView);
  device.setTransform(TransformKind::Projection, farProjection);
  device.setDepthTest(true);
  device.setDepthCompare(DepthCompare::Always);
  device.setDepthWrite(true);
  device.setColorOp(ColorOp::SelectTexture);
  device.setTextureAddress(TextureAddress::Mirror);
  assets.sky().draw(device, true, true);
  // Then the camera's own view and projection for everything else.
  device.setTransform(TransformKind::View, frame.view);
  device.setTransform(TransformKind::Projection, frame.projection);
  device.setDepthCompare(DepthCompare::LessEqual);
  device.setColorOp(ColorOp::Modulate);

  // Board frame, and the title object 9 units over the board's centre in the demo.
  assets.board().draw(device, true, false);
  if (frame.title) {
    device.setTransform(TransformKind::World, multiply(translation(0, 9, 0), frame.boardWorld));
    assets.title().draw(device, true, false);
  }

  // Squares and pieces, mesh by mesh within each pass of the frame's plan.
  if (!frame.items) return;
  std::vector<const DrawItem*> order;
  drawingOrder(*frame.items, order);
  for (const DrawItem* drawn : order) {
    const DrawItem& item = *drawn;
    device.setTransform(TransformKind::World, item.world);
    if (item.kind == DrawItem::Kind::Square) {
      assets.square(int(item.look)).draw(device, true, false);
    } else if (int(item.piece) >= 0 && int(item.piece) <= int(PieceKind::King)) {
      assets.piece(item.colour, item.piece).draw(device, true, false);
    }
  }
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
