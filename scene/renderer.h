// The drawing half of a frame: the device state a restore sets, and the pass that issues the
// draw calls for the sky, the board frame, the title object and the squares and pieces planned
// for the frame. What to draw is decided before (scene/frame_plan.h); nothing here reads the
// game.
#pragma once

#include <vector>

#include "board/camera.h"
#include "platform/device.h"
#include "platform/math3d.h"
#include "scene/frame_plan.h"
#include "scene/scene_assets.h"
#include "ui/text_sink.h"

namespace korvelan::scene {

// The clear colour behind everything (pure blue, seen only where the sky does not reach).
inline constexpr uint32_t BackgroundColour = 0x000000FF;
inline constexpr uint32_t AmbientColour = 0x000F0F0F;

// Material, texture stage, depth test, ambient, world, the camera's view and projection, and
// both lights with the lighting of the title demo (a point light) or of a game in play (a
// directional one).
void restoreSceneState(platform::Device& device, const board::Camera& camera, bool playLighting);
// Switches between the two lightings.
void useLighting(platform::Device& device, bool playLighting);

// A frame of the scene: the board's transform and the camera's view and projection, which the
// pass sets on the device (nothing is read back from it).
struct SceneFrame {
  platform::Matrix boardWorld;
  platform::Matrix view;
  platform::Matrix projection;
  bool title = false;  // the floating title object of the demo
  const std::vector<DrawItem>* items = nullptr;
};

// Sky (centred on the eye, unlit, behind everything), board frame, title object, then the
// planned squares and pieces in their order. The back buffer needs no clearing before: the sky
// covers every pixel at the far depth, which leaves it as clean as clearing would (clearing the
// colour and depth of 1280 × 800 in software costs about half a core at 60 frames a second).
// Without a sky on the device, the pass clears it first.
void drawScene(platform::Device& device, const SceneAssets& assets, const SceneFrame& frame);

// The overlays' text drawn with the six fonts of the assets, its panels with the device.
class FontTextSink final : public ui::TextSink {
 public:
  FontTextSink(platform::Device& device, const SceneAssets& assets)
      : device_(device), assets_(assets) {}
  void drawText(ui::FontId font, float x, float y, uint32_t argb, const std::string& text) override;
  void fillRectangle(float left, float top, float right, float bottom, uint32_t argb) override;
  float textWidth(ui::FontId font, const std::string& text) const override;
  float lineHeight(ui::FontId font) const override;

 private:
  platform::Device& device_;
  const SceneAssets& assets_;
};

}  // namespace korvelan::scene
