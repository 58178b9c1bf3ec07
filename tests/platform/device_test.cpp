#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "tests/platform/draw_fixture.h"
#include "tests/support/temporary_folder.h"

namespace korvelan::platform {
namespace {

using testing::blue;
using testing::DrawTest;
using testing::green;
using testing::red;

using DeviceDraw = DrawTest;

TEST_F(DeviceDraw, ClearAndReadBack) {
  device().clear(0xFF0000FF, 1.0f);
  const RgbaImage image = device().readPixels();
  ASSERT_EQ(image.width, 320);
  ASSERT_EQ(image.height, 240);
  EXPECT_EQ(image.rgb(0, 0), 0x0000FFu);
  EXPECT_EQ(image.rgb(319, 239), 0x0000FFu);
}

// The grey square of missing_texture.x (diffuse 0.5, untextured) under each light.
TEST_F(DeviceDraw, FixedFunctionLightingByHand) {
  SceneMesh grey;
  ASSERT_TRUE(load(grey, "missing_texture.x"));
  struct Case {
    const char* name;
    Light light;
    bool lightOn;
    bool lighting;
    std::uint32_t ambient;
    int expected;  // 0 … 255 in every channel
  };
  Light down = initLight(LightType::Directional, 0, -1, 0);
  Light slanted = initLight(LightType::Directional, 0, -1, -1);  // 45°: cos = 0.7071
  Light point = initLight(LightType::Point, 0, 4, 0);
  point.attenuation0 = 0.9f;
  point.attenuation1 = 0.01f;
  Light shortPoint = point;
  shortPoint.range = 3.0f;  // the corners are 4.528 away
  const Case cases[] = {
      // 0.5 × 1 = 0.5.
      {"directional from above", down, true, true, 0, 128},
      // 0.5 × 0.7071 = 0.354.
      {"directional at 45 degrees", slanted, true, true, 0, 90},
      // Per vertex: d = √20.5 = 4.528, N·L = 4 / 4.528 = 0.883, attenuation
      // 1 / (0.9 + 0.01 × 4.528) = 1.058: 0.5 × 0.883 × 1.058 = 0.467.
      {"point with attenuation", point, true, true, 0, 119},
      // Scene ambient 0x40 = 0.251 times material ambient 0.5 adds 0.125.
      {"point plus ambient", point, true, true, 0x00404040, 151},
      {"point out of range", shortPoint, true, true, 0, 0},
      {"light disabled", down, false, true, 0, 0},
      {"lighting off: white", down, false, false, 0, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    device().clear(0xFF0000FF, 1.0f);
    device().setLight(0, c.light);
    device().enableLight(0, c.lightOn);
    device().setLighting(c.lighting);
    device().setAmbient(c.ambient);
    grey.draw(device());
    const std::uint32_t centre = at(device().readPixels(), 0, 0);
    EXPECT_NEAR(red(centre), c.expected, 3);
    EXPECT_NEAR(green(centre), c.expected, 3);
    EXPECT_NEAR(blue(centre), c.expected, 3);
  }
}

TEST_F(DeviceDraw, TwoLightSlotsAddUp) {
  SceneMesh grey;
  ASSERT_TRUE(load(grey, "missing_texture.x"));
  device().setLight(0, initLight(LightType::Directional, 0, -1, -1));
  device().setLight(1, initLight(LightType::Directional, 0, -1, 1));
  device().enableLight(0, true);
  device().enableLight(1, true);
  device().setLighting(true);
  grey.draw(device());
  // 0.5 × (0.7071 + 0.7071) = 0.707.
  EXPECT_NEAR(red(at(device().readPixels(), 0, 0)), 180, 3);
  EXPECT_TRUE(device().lightEnabled(1));
  EXPECT_FALSE(device().lightEnabled(2));
  EXPECT_FALSE(device().lightEnabled(Device::kMaxLights));  // out of range: ignored
}

TEST_F(DeviceDraw, PointAndDirectionalLightsInScatteredSlotsAddUp) {
  SceneMesh grey;
  ASSERT_TRUE(load(grey, "missing_texture.x"));
  Light point = initLight(LightType::Point, 0, 4, 0);
  point.attenuation0 = 0.9f;
  point.attenuation1 = 0.01f;
  device().setLight(0, point);
  device().setLight(3, initLight(LightType::Directional, 0, -1, -1));
  device().enableLight(0, true);
  device().enableLight(3, true);
  device().setLighting(true);
  grey.draw(device());
  // 0.467 from the point light plus 0.354 from the slanted one (see above): 0.821.
  EXPECT_NEAR(red(at(device().readPixels(), 0, 0)), 209, 3);
}

// Every draw uses the state in force when it is made, however often the same kind of draw came
// before it and whatever was drawn in between.
TEST_F(DeviceDraw, EachDrawUsesTheStateOfItsTime) {
  SceneMesh corner;
  ASSERT_TRUE(load(corner, "corner.x"));  // no materials: drawn with the device's material
  device().setLighting(true);
  device().setAmbient(0x00FFFFFF);  // no light: the lit colour is the material's ambient
  struct Step {
    const char* name;
    Material material;
    bool lighting;
    float shiftX;                     // world translation along x
    std::uint32_t atCorner, atRight;  // at (0.1, 0.4) and at (2.1, 0.4)
  };
  const Step steps[] = {
      {"red", initMaterial(1, 0, 0, 1), true, 0, 0xFF0000u, 0x000000u},
      {"green", initMaterial(0, 1, 0, 1), true, 0, 0x00FF00u, 0x000000u},
      {"moved right", initMaterial(0, 1, 0, 1), true, 2, 0x000000u, 0x00FF00u},
      {"lighting off", initMaterial(0, 1, 0, 1), false, 2, 0x000000u, 0xFFFFFFu},
      {"lit again, blue, back", initMaterial(0, 0, 1, 1), true, 0, 0x0000FFu, 0x000000u},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    device().clear(0xFF000000, 1.0f);
    device().setMaterial(s.material);
    device().setLighting(s.lighting);
    device().setTransform(TransformKind::World, translation(s.shiftX, 0, 0));
    corner.draw(device());
    const RgbaImage image = device().readPixels();
    EXPECT_EQ(at(image, 0.1f, 0.4f), s.atCorner);
    EXPECT_EQ(at(image, 2.1f, 0.4f), s.atRight);
  }
}

TEST_F(DeviceDraw, TextureMappingKeepsTheFilesOrientation) {
  SceneMesh square;
  ASSERT_TRUE(load(square, "square.x"));
  lightFromAbove();
  square.draw(device(), true, false);
  const RgbaImage image = device().readPixels();
  // v = 0 is the top of the bitmap (red), at the far edge z = +1.5; v = 1 (blue) at z = −1.5.
  EXPECT_EQ(at(image, -1.0f, 1.0f), 0xFF0000u);
  EXPECT_EQ(at(image, -1.2f, -0.5f), 0x0000FFu);
  // The second triangle is the transparent subset: not drawn in the opaque pass.
  EXPECT_EQ(at(image, 1.0f, -1.0f), 0x000000u);
  // Outside the square.
  EXPECT_EQ(at(image, 2.0f, 0.0f), 0x000000u);
}

TEST_F(DeviceDraw, ColourOperations) {
  SceneMesh square;
  ASSERT_TRUE(load(square, "square.x"));
  device().setLighting(true);  // and no light: lit colour is black
  square.draw(device(), true, false);
  EXPECT_EQ(at(device().readPixels(), -1.0f, 1.0f), 0x000000u);
  device().setColorOp(ColorOp::SelectTexture);
  square.draw(device(), true, false);
  EXPECT_EQ(at(device().readPixels(), -1.0f, 1.0f), 0xFF0000u);
}

TEST_F(DeviceDraw, WrapAndMirrorAddressing) {
  SceneMesh tiled;
  ASSERT_TRUE(load(tiled, "tiled.x"));
  device().setColorOp(ColorOp::SelectTexture);
  // v = 2 (1.5 − z) / 3. At z = −0.375, v = 1.25: wrapped it reads v = 0.25 (red), mirrored
  // v = 0.75 (blue). At z = 0.375, v = 0.75 is blue either way.
  const struct {
    TextureAddress mode;
    std::uint32_t at125, at075;
  } cases[] = {{TextureAddress::Wrap, 0xFF0000u, 0x0000FFu},
               {TextureAddress::Mirror, 0x0000FFu, 0x0000FFu}};
  for (const auto& c : cases) {
    device().setTextureAddress(c.mode);
    tiled.draw(device());
    const RgbaImage image = device().readPixels();
    EXPECT_EQ(at(image, -1.2f, -0.375f), c.at125);
    EXPECT_EQ(at(image, -1.2f, 0.375f), c.at075);
  }
}

TEST_F(DeviceDraw, OpaqueAndTransparentPasses) {
  SceneMesh square;
  ASSERT_TRUE(load(square, "square.x"));
  lightFromAbove();
  square.draw(device(), false, true);
  RgbaImage image = device().readPixels();
  EXPECT_EQ(at(image, 1.0f, -1.0f), 0x00FF00u);  // the glass half, blending off
  EXPECT_EQ(at(image, -1.0f, 1.0f), 0x000000u);  // the opaque half is not in this pass
  device().clear(0xFF000000, 1.0f);
  device().setAlphaBlend(true);
  square.draw(device());
  image = device().readPixels();
  EXPECT_NEAR(green(at(image, 1.0f, -1.0f)), 128, 2);  // half of green over black
  EXPECT_EQ(at(image, -1.0f, 1.0f), 0xFF0000u);        // opaque stays opaque
}

TEST_F(DeviceDraw, MeshesAreWoundClockwiseFromTheirFront) {
  SceneMesh square;
  ASSERT_TRUE(load(square, "square.x"));
  lightFromAbove();
  device().setTransform(TransformKind::View, lookAtLH({0, -10, 0}, {0, 0, 0}, {0, 0, 1}));
  square.draw(device(), true, false);
  EXPECT_EQ(at(device().readPixels(), 1.0f, 1.0f), 0x000000u) << "back face drawn";
  device().setCullMode(CullMode::None);
  square.draw(device(), true, false);
  // Seen from below x runs to the left: the red corner (-1, 1) is on the right.
  EXPECT_EQ(at(device().readPixels(), 1.0f, 1.0f), 0xFF0000u);
}

TEST_F(DeviceDraw, DepthTestAndWrites) {
  SceneMesh grey, square;
  ASSERT_TRUE(load(grey, "missing_texture.x"));
  ASSERT_TRUE(load(square, "square.x"));
  lightFromAbove();
  struct Case {
    const char* name;
    bool depthTest, depthWrite;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {"depth on: the nearer grey square hides the later one", true, true, 0x808080u},
      {"depth test off: the later square covers", false, true, 0xFF0000u},
      {"depth writes off: nothing recorded to hide behind", true, false, 0xFF0000u}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    device().clear(0xFF000000, 1.0f);
    device().setDepthTest(c.depthTest);
    device().setDepthWrite(c.depthWrite);
    device().setTransform(TransformKind::World, translation(0, 1, 0));  // closer to the eye
    grey.draw(device());
    device().setDepthWrite(true);
    device().setTransform(TransformKind::World, identity());
    square.draw(device(), true, false);
    const std::uint32_t p = at(device().readPixels(), -1.0f, 1.0f);
    EXPECT_NEAR(red(p), red(c.expected), 2);
    EXPECT_NEAR(green(p), green(c.expected), 2);
  }
}

TEST_F(DeviceDraw, TextureFreedWhileSetDrawsUntextured) {
  SceneMesh corner;
  ASSERT_TRUE(load(corner, "corner.x"));  // no materials: the device's texture stays in use
  std::unique_ptr<Texture> red =
      device().createTextureFromFile(testing::kFixtures + "/two_tone.bmp");
  ASSERT_NE(red, nullptr);
  device().setLighting(false);
  device().setTexture(red.get());
  corner.draw(device());
  EXPECT_EQ(at(device().readPixels(), 0.1f, 0.4f), 0xFF0000u);  // v = 0.2: the red half
  red.reset();
  device().clear(0xFF000000, 1.0f);
  corner.draw(device());
  EXPECT_EQ(at(device().readPixels(), 0.1f, 0.4f), 0xFFFFFFu);
}

TEST_F(DeviceDraw, ASharedTextureIsLoadedOnceWhileHeld) {
  const std::string path = testing::kFixtures + "/two_tone.bmp";
  std::shared_ptr<Texture> first = device().sharedTextureFromFile(path);
  std::shared_ptr<Texture> second = device().sharedTextureFromFile(path);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first.get(), second.get());
  const std::shared_ptr<Texture> other =
      device().sharedTextureFromFile(testing::kFixtures + "/green.bmp");
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other.get(), first.get());
  EXPECT_EQ(device().sharedTextureFromFile(testing::kFixtures + "/none.bmp"), nullptr);

  // Freed with its last holder; asking again loads the file again, and draws with it.
  const std::weak_ptr<Texture> watch = first;
  first.reset();
  EXPECT_FALSE(watch.expired());
  second.reset();
  EXPECT_TRUE(watch.expired());
  const std::shared_ptr<Texture> again = device().sharedTextureFromFile(path);
  ASSERT_NE(again, nullptr);
  SceneMesh corner;
  ASSERT_TRUE(load(corner, "corner.x"));
  device().setLighting(false);
  device().setTexture(again.get());
  corner.draw(device());
  EXPECT_EQ(at(device().readPixels(), 0.1f, 0.4f), 0xFF0000u);
}

// A 70-byte bitmap file of 24-bit pixels declaring `width` × `height` of them, with room for
// 2 × 2: two rows of 8 bytes after the 54 of its headers.
void writeBitmap(const std::filesystem::path& file, int width, int height) {
  std::string b = "BM";
  const auto put = [&](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b += char((v >> (8 * i)) & 0xFF);
  };
  put(70, 4), put(0, 4), put(54, 4), put(40, 4), put(std::uint32_t(width), 4);
  put(std::uint32_t(height), 4), put(1, 2), put(24, 2), put(0, 4), put(16, 4);
  b += std::string(16, '\0');
  b += std::string(16, '\x7f');
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(b.data(), std::streamsize(b.size()));
}

TEST_F(DeviceDraw, AFileThatIsNoTextureIsNotReadAgainUntilItChanges) {
  namespace fs = std::filesystem;
  const fs::path file = fs::path(::testing::TempDir()) /
                        ("korvelan-texture-tried-once-" + std::to_string(getpid()) + ".bmp");
  writeBitmap(file, 8193, 1);  // wider than a texture may be, and more than the file holds
  EXPECT_EQ(device().createTextureFromFile(file.string()), nullptr);
  EXPECT_EQ(device().sharedTextureFromFile(file.string()), nullptr);

  // Mended, with the same size and time of change: taken to be the file that failed.
  const fs::file_time_type failedTime = fs::last_write_time(file);
  writeBitmap(file, 2, 2);
  fs::last_write_time(file, failedTime);
  ASSERT_NE(device().createTextureFromFile(file.string()), nullptr);
  EXPECT_EQ(device().sharedTextureFromFile(file.string()), nullptr);

  // Changed since: read again.
  fs::last_write_time(file, failedTime + std::chrono::seconds(2));
  const std::shared_ptr<Texture> mended = device().sharedTextureFromFile(file.string());
  ASSERT_NE(mended, nullptr);
  EXPECT_EQ(mended->width(), 2);
  fs::remove(file);
}

TEST_F(DeviceDraw, PngOfTheBackBuffer) {
  device().clear(0xFF102030, 1.0f);
  const RgbaImage image = device().readPixels();
  const TemporaryFolder folder("backbuffer");
  const std::string path = (folder.path() / "backbuffer.png").string();
  ASSERT_TRUE(writePng(image, path));
  const std::unique_ptr<Texture> back = device().createTextureFromFile(path);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->width(), 320);
  EXPECT_EQ(back->height(), 240);
  EXPECT_FALSE(writePng(RgbaImage{}, path));
  EXPECT_FALSE(writePng(image, (folder.path() / "no/such/folder/x.png").string()));
}

}  // namespace
}  // namespace korvelan::platform
