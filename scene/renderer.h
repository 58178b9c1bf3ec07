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

// The depth buffer cleared (and the colour too when there is no sky), the planned squares and
// pieces (pass by pass, the pieces nearest the eye first), the board frame, the title object,
// then the sky (centred on the eye, unlit, behind everything) wherever nothing else was drawn.
void drawScene(platform::Device& device, const SceneAssets& assets, const SceneFrame& frame);

// Frames of the scene that keep its picture while nothing in it changes: a game in play between
// moves is drawn once more, kept, then copied for every frame until the camera, the board's
// turn, a square or a piece changes. Every frame shows the picture drawScene would draw.
class KeptScene {
 public:
  void draw(platform::Device& device, const SceneAssets& assets, const SceneFrame& frame);
  // The next frame is drawn afresh: the device was reset, or the assets or the lighting changed.
  void forget(platform::Device& device);

 private:
  bool sameAsLast(const SceneFrame& frame) const;

  bool known_ = false;  // the last frame's scene is the one below
  bool kept_ = false;   // the device keeps its picture
  platform::Matrix boardWorld_{1.0f}, view_{1.0f}, projection_{1.0f};
  bool title_ = false;
  std::vector<DrawItem> items_;
};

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
