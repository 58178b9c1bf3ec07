// Shared set-up of the drawing tests: a 320 × 240 hidden window, a camera 10 units above the
// origin looking straight down (x to the right, z up the screen), and the fixture meshes.
//
// With a vertical field of view of π/4 at distance 10 the screen is 2 · 10 · tan(π/8) = 8.284
// world units high, so a world point (x, 0, z) lands on pixel (160 + 28.97 x, 120 − 28.97 z).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/device.h"
#include "platform/math3d.h"
#include "platform/media.h"
#include "platform/scene_mesh.h"
#include "tests/platform/test_app.h"

namespace korvelan::platform::testing {

inline const std::string kFixtures = KORVELAN_PLATFORM_FIXTURES;
inline constexpr float kPixelsPerUnit = 120.0f / 4.142136f;

struct Pixel {
  int x, y;
};
inline Pixel pixelOf(float x, float z) {
  return Pixel{int(std::lround(160.0f + kPixelsPerUnit * x)),
               int(std::lround(120.0f - kPixelsPerUnit * z))};
}

inline int red(std::uint32_t rgb) {
  return int(rgb >> 16) & 0xFF;
}
inline int green(std::uint32_t rgb) {
  return int(rgb >> 8) & 0xFF;
}
inline int blue(std::uint32_t rgb) {
  return int(rgb) & 0xFF;
}

class DrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Texture names inside the fixture meshes are found through the media folder.
    setMediaFolder(kFixtures);
    ASSERT_EQ(app_.create(), AppResult::Ok) << app_.lastErrorText();
    Device& d = device();
    d.setTransform(TransformKind::World, identity());
    d.setTransform(TransformKind::View, lookAtLH({0, 10, 0}, {0, 0, 0}, {0, 0, 1}));
    d.setTransform(TransformKind::Projection,
                   perspectiveFovLH(0.7853982f, 320.0f / 240.0f, 1.0f, 100.0f));
    d.setAmbient(0);
    d.clear(0xFF000000, 1.0f);
  }
  void TearDown() override {
    app_.shutdown();
    setMediaFolder("");
  }

  Device& device() { return app_.device(); }

  // Directional white light straight down: a surface facing up is lit at full strength.
  void lightFromAbove() {
    Light l = initLight(LightType::Directional, 0, -1, 0);
    device().setLight(0, l);
    device().enableLight(0, true);
    device().setLighting(true);
  }

  bool load(SceneMesh& mesh, const std::string& file, const std::string& override = "") {
    const bool ok = mesh.loadSceneMesh(device(), kFixtures + "/" + file,
                                       override.empty() ? "" : kFixtures + "/" + override);
    mesh.restore();
    return ok;
  }

  std::uint32_t at(const RgbaImage& image, float x, float z) {
    const Pixel p = pixelOf(x, z);
    return image.rgb(p.x, p.y);
  }

  TestApp app_;
};

}  // namespace korvelan::platform::testing
