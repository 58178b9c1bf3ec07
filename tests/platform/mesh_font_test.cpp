/*
 * Mesh loading and text drawing are tested here against real files and fonts, mostly by reading
 * pixels back from the device. MeshLoad and FontDraw are two names for one fixture, so both groups
 * share its device, its pixel lookup and its lighting helper. The mesh tests load a file, check
 * its counts, materials and bounds, then draw it and test the colour at a known point. The font
 * tests need initDeviceObjects before measuring and restoreDeviceObjects before drawing, and count
 * bright pixels against the rectangle the text should fill.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/text_font.h"
#include "tests/platform/draw_fixture.h"
#include "tests/platform/x_file_builder.h"
#include "tests/support/temporary_folder.h"

namespace korvelan::platform {
namespace {

using testing::DrawTest;
using testing::green;
using testing::kFixtures;
using testing::red;

using MeshLoad = DrawTest;
using FontDraw = DrawTest;

// The size test comes first because the unsigned subtraction would wrap for a string shorter than
// its tail.
bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST_F(MeshLoad, MaterialsAsInTheFile) {
  SceneMesh square;
  ASSERT_TRUE(load(square, "square.x"));
  EXPECT_EQ(square.name(), "CD3DFile_Mesh");
  ASSERT_EQ(square.materialCount(), 2u);
  EXPECT_EQ(square.triangleCount(), 2u);
  // Each material owns one subset, and the subsets add up to the mesh: 1 + 1 = 2 triangles.
  EXPECT_EQ(square.subsetTriangleCount(0), 1u);
  EXPECT_EQ(square.subsetTriangleCount(1), 1u);
  EXPECT_TRUE(square.textured(0));
  EXPECT_TRUE(endsWith(square.textureFile(0), "two_tone.bmp"));
  EXPECT_FALSE(square.textured(1));
  const Material& glass = square.material(1);
  EXPECT_FLOAT_EQ(glass.diffuse.g, 1.0f);
  EXPECT_FLOAT_EQ(glass.diffuse.a, 0.5f);
  // Ambient is the diffuse colour, whatever the file says.
  EXPECT_FLOAT_EQ(glass.ambient.g, 1.0f);
  // Alpha follows the diffuse colour too, so half-transparent glass has 0.5 in both.
  EXPECT_FLOAT_EQ(glass.ambient.a, 0.5f);
  EXPECT_FLOAT_EQ(glass.ambient.r, 0.0f);
}

TEST_F(MeshLoad, OverrideKeepsOnlyTheFirstMaterialAndReplacesItsTexture) {
  SceneMesh square;
  ASSERT_TRUE(load(square, "square.x", "green.bmp"));
  ASSERT_EQ(square.materialCount(), 1u);
  // Dropping the second material also drops its triangle, so the count falls from 2 to 1.
  EXPECT_EQ(square.triangleCount(), 1u);
  EXPECT_TRUE(endsWith(square.textureFile(0), "green.bmp"));
  lightFromAbove();
  square.draw(device());
  const RgbaImage image = device().readPixels();
  EXPECT_EQ(at(image, -1.0f, 1.0f), 0x00FF00u);  // first subset, override texture
  EXPECT_EQ(at(image, 1.0f, -1.0f), 0x000000u);  // second subset dropped
}

TEST_F(MeshLoad, MissingTextureLeavesTheMaterialUntextured) {
  // Both passes must end the same way: the load succeeds and the material has no texture.
  for (const char* override : {"", "no_such_override.bmp"}) {
    SCOPED_TRACE(override);
    SceneMesh grey;
    ASSERT_TRUE(load(grey, "missing_texture.x", override));
    ASSERT_EQ(grey.materialCount(), 1u);
    EXPECT_FALSE(grey.textured(0));
    // The second pass draws on the same target. Without this clear, grey left by the first pass
    // could satisfy the check even if nothing were drawn.
    device().clear(0xFF000000, 1.0f);
    lightFromAbove();
    grey.draw(device());
    // Values from 125 to 131 pass, which leaves room for rounding in the lighting.
    EXPECT_NEAR(red(at(device().readPixels(), 0, 0)), 128, 3);
  }
}

TEST_F(MeshLoad, MissingMeshFailsAndDrawsNothing) {
  SceneMesh mesh;
  EXPECT_FALSE(load(mesh, "no_such_mesh.x"));
  EXPECT_TRUE(mesh.empty());
  EXPECT_NE(mesh.errorText().find("no_such_mesh.x"), std::string::npos);
  // A failed load empties a mesh that held something.
  SceneMesh square;
  // This load has to succeed, or the emptiness check below would prove nothing about a mesh that
  // held data.
  ASSERT_TRUE(load(square, "square.x"));
  EXPECT_FALSE(load(square, "no_such_mesh.x"));
  EXPECT_TRUE(square.empty());
  lightFromAbove();
  // Drawing an empty mesh is allowed and leaves the cleared background as it was.
  mesh.draw(device());
  square.draw(device());
  EXPECT_EQ(at(device().readPixels(), -1.0f, 1.0f), 0x000000u);
}

// Meshes loaded from one file share its reading; each still gets its own materials, textures
// and triangles.
TEST_F(MeshLoad, OneFileForSeveralMeshesWithTheirOwnOverrides) {
  // The local name green hides the colour helper of the same name for the rest of this test.
  SceneMesh green, plain, again;
  ASSERT_TRUE(load(green, "square.x", "green.bmp"));
  ASSERT_TRUE(load(plain, "square.x"));
  ASSERT_TRUE(load(again, "square.x", "green.bmp"));
  EXPECT_EQ(green.materialCount(), 1u);
  EXPECT_EQ(green.triangleCount(), 1u);
  EXPECT_TRUE(endsWith(green.textureFile(0), "green.bmp"));
  EXPECT_EQ(plain.materialCount(), 2u);
  EXPECT_EQ(plain.triangleCount(), 2u);
  EXPECT_TRUE(endsWith(plain.textureFile(0), "two_tone.bmp"));
  // One mesh goes away before another from the same file is drawn, so releasing it must not take
  // shared data along.
  plain.destroy();  // the others keep what they loaded
  lightFromAbove();
  again.draw(device());
  EXPECT_EQ(at(device().readPixels(), -1.0f, 1.0f), 0x00FF00u);
}

TEST_F(MeshLoad, AFileChangedOnDiskIsReadAgain) {
  const TemporaryFolder folder("mesh");
  const std::filesystem::path file = folder.path() / "changing-mesh.x";
  // The later copy goes to this same path. Without overwrite_existing, copy_file throws when the
  // target exists.
  std::filesystem::copy_file(kFixtures + "/corner.x", file,
                             std::filesystem::copy_options::overwrite_existing);
  SceneMesh before, after;
  ASSERT_TRUE(before.loadSceneMesh(device(), file.string(), ""));
  EXPECT_EQ(before.vertexCount(), 3u);
  // Another mesh file in its place while the first mesh still holds what it read.
  std::filesystem::copy_file(kFixtures + "/missing_texture.x", file,
                             std::filesystem::copy_options::overwrite_existing);
  ASSERT_TRUE(after.loadSceneMesh(device(), file.string(), ""));
  EXPECT_EQ(after.vertexCount(), 4u);
  EXPECT_EQ(after.materialCount(), 1u);
  // Reading the new file must not alter the mesh made from the old one: 3 vertices here, 4 in the
  // second.
  EXPECT_EQ(before.vertexCount(), 3u);
}

// Binary and compressed files, read by the check of their counts as the importer reads them:
// those holding what they declare load as the same triangle (binary, with 64-bit floats,
// compressed text over several blocks, compressed binary); the others are refused with the
// count that does not fit.
TEST_F(MeshLoad, BinaryAndCompressedFilesAreCheckedAsTheImporterReadsThem) {
  std::ifstream in(kFixtures + "/corner.x", std::ios::binary);
  const std::string cornerText{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
  // The fixture's own header line is cut off, its newline kept, because compressedX writes a
  // header of its own.
  const std::string afterHeader = cornerText.substr(cornerText.find('\n'));
  // A million vertices declared, three held: few enough for any importer to try.
  const testing::BinaryX overreaching =
      testing::BinaryX().name("Mesh").open().ints({1000000}).floats({0, 0, 0}).close();
  // Small block sizes force several blocks: the binary triangle has 101 bytes after its header,
  // which makes seven blocks of 16, the last holding 5.
  const struct {
    const char* what;
    std::string bytes;
    const char* refusal;  // null: loads
  } files[] = {
      {"binary", testing::binaryTriangle().file(), nullptr},
      {"binary with 64-bit floats", testing::binaryTriangle(true).file(), nullptr},
      {"compressed text", testing::compressedX("tzip", afterHeader, 64), nullptr},
      {"compressed binary", testing::compressedX("bzip", testing::binaryTriangle().data(), 16),
       nullptr},
      {"binary, overreaching", overreaching.file(), "the Mesh declares 1000000 vertices"},
      {"compressed binary, overreaching", testing::compressedX("bzip", overreaching.data()),
       "the Mesh declares 1000000 vertices"},
      {"compressed text, overreaching",
       testing::compressedX("tzip", "\nMesh { 3; 0;0;0;, 0;0;1;, 1;0;0;; 1000000; 3;0,1,2;; }"),
       "the Mesh declares 1000000 faces"},
  };
  // The process id keeps test processes running at once from overwriting each other's file.
  const std::string file =
      ::testing::TempDir() + "korvelan-built-mesh-" + std::to_string(getpid()) + ".x";
  for (const auto& f : files) {
    SCOPED_TRACE(f.what);
    // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
    // before the load. Truncation removes the tail of a longer earlier case.
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(f.bytes.data(), std::streamsize(f.bytes.size()));
    SceneMesh mesh;
    const bool loaded = mesh.loadSceneMesh(device(), file, "");
    if (f.refusal) {
      EXPECT_FALSE(loaded);
      EXPECT_NE(mesh.errorText().find(f.refusal), std::string::npos) << mesh.errorText();
      continue;
    }
    ASSERT_TRUE(loaded) << mesh.errorText();
    EXPECT_EQ(mesh.vertexCount(), 3u);
    EXPECT_EQ(mesh.triangleCount(), 1u);
    EXPECT_EQ(mesh.boundsMin(), Vec3(0, 0, 0));
    // The maximum is taken per axis and is no vertex itself: x and y come from (1, 0.5, 0), z from
    // (0, 0, 2).
    EXPECT_EQ(mesh.boundsMax(), Vec3(1, 0.5f, 2));
  }
  std::filesystem::remove(file);
}

TEST_F(MeshLoad, FilesReadAheadLoadAsWithout) {
  // The list repeats one file and names one that does not exist; neither may disturb the loads
  // below. The object has a name so that it lives through them, where a temporary would be gone at
  // once.
  const MeshFilePrefetch prefetch({kFixtures + "/square.x", kFixtures + "/corner.x",
                                   kFixtures + "/square.x", "no_such_mesh.x"});
  SceneMesh square, corner, missing;
  ASSERT_TRUE(load(square, "square.x", "green.bmp"));
  EXPECT_EQ(square.materialCount(), 1u);
  EXPECT_EQ(square.triangleCount(), 1u);
  ASSERT_TRUE(load(corner, "corner.x"));
  EXPECT_EQ(corner.vertexCount(), 3u);
  EXPECT_FALSE(load(missing, "no_such_mesh.x"));
  EXPECT_NE(missing.errorText().find("no_such_mesh.x"), std::string::npos);
}

TEST_F(MeshLoad, GeometryStaysInFileCoordinates) {
  // corner.x: (0, 0, 0), (0, 0, 2), (1, 0.5, 0). A mirrored axis would show in the bounds.
  SceneMesh corner;
  ASSERT_TRUE(load(corner, "corner.x"));
  EXPECT_EQ(corner.materialCount(), 0u);
  EXPECT_EQ(corner.vertexCount(), 3u);
  EXPECT_EQ(corner.boundsMin(), Vec3(0, 0, 0));
  EXPECT_EQ(corner.boundsMax(), Vec3(1, 0.5f, 2));
  // Without materials it is drawn with the device's material.
  device().setMaterial(initMaterial(0, 1, 0, 1));
  // With lighting off, the pixel is expected white, not the green of the material just set.
  device().setLighting(false);
  corner.draw(device());
  EXPECT_EQ(at(device().readPixels(), 0.2f, 1.0f), 0xFFFFFFu);
}

TEST_F(MeshLoad, DeviceCopyFollowsRestoreAndInvalidate) {
  SceneMesh square;
  // The mesh is loaded directly, not through the fixture's helper, after which other tests can
  // draw at once. This way it starts without its device copy.
  ASSERT_TRUE(square.loadSceneMesh(device(), kFixtures + "/square.x", ""));
  lightFromAbove();
  // Clearing first means a red pixel can only come from the draw in this call, not from an earlier
  // one.
  auto drawn = [&] {
    device().clear(0xFF000000, 1.0f);
    square.draw(device());
    return at(device().readPixels(), -1.0f, 1.0f) == 0xFF0000u;
  };
  EXPECT_FALSE(drawn()) << "drawn before restore";
  square.restore();
  EXPECT_TRUE(drawn());
  square.invalidate();
  EXPECT_FALSE(drawn()) << "drawn after invalidate";
  square.restore();
  square.restore();  // twice in a row is harmless
  EXPECT_TRUE(drawn());
  square.destroy();
  EXPECT_TRUE(square.empty());
  EXPECT_FALSE(drawn()) << "drawn after destroy";
}

TEST(FontSize, PixelHeightIsPointsAt96Dpi) {
  // A point is 1/72 inch, so the height is points * 96 / 72, rounded to nearest: 8 gives 10.67 and
  // so 11, while 7 gives 9.33 and so 9.
  const int cases[][2] = {{12, 16}, {8, 11}, {9, 12}, {15, 20}, {16, 21}, {7, 9}};
  for (const auto& c : cases) {
    EXPECT_EQ(TextFont("Arial", c[0], true).pixelHeight(), c[1]) << c[0] << " points";
  }
}

TEST(FontFace, ArialMetricBoldFace) {
  const std::string file = findFontFile("Arial", true);
  ASSERT_FALSE(file.empty());
  // Metric-compatible families count as Arial, so the test also passes on systems that lack the
  // font itself.
  EXPECT_TRUE(file.find("Liberation") != std::string::npos ||
              file.find("Arial") != std::string::npos || file.find("arial") != std::string::npos ||
              file.find("Arimo") != std::string::npos)
      << file;
  EXPECT_NE(file.find("Bold"), std::string::npos) << file;
}

// Bright pixels of the image inside and outside a rectangle.
struct Ink {
  int inside = 0, outside = 0;
};
// The right and bottom edges are exclusive, so an empty rectangle counts every bright pixel as
// outside. Brightness is judged by red alone, so the text must be drawn in a colour with full red.
Ink inkAround(const RgbaImage& image, int x0, int y0, int x1, int y1) {
  Ink ink;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // Faint edge pixels from smoothing count on neither side.
      if (red(image.rgb(x, y)) < 128) continue;
      (x >= x0 && x < x1 && y >= y0 && y < y1 ? ink.inside : ink.outside)++;
    }
  }
  return ink;
}

TEST_F(FontDraw, TextAppearsWhereDrawn) {
  TextFont font("Arial", 16, true);
  ASSERT_TRUE(font.initDeviceObjects(device()));
  font.restoreDeviceObjects();
  const float width = font.textWidth("Korvelan");
  // The bounds are wide because the installed font may be a substitute.
  EXPECT_GT(width, 40.0f);
  EXPECT_LT(width, 120.0f);
  font.drawText(30, 40, 0xFFFF0000, "Korvelan");
  const RgbaImage image = device().readPixels();
  // int() drops the fraction of the width; the 2 extra columns cover that and a smoothed edge.
  const Ink ink = inkAround(image, 30, 40, 30 + int(width) + 2, 40 + font.lineHeight());
  EXPECT_GT(ink.inside, 50);
  EXPECT_EQ(ink.outside, 0);
  // The colour is the one asked for.
  int reddish = 0;
  for (int y = 40; y < 40 + font.lineHeight(); ++y) {
    for (int x = 30; x < 30 + int(width); ++x) {
      const std::uint32_t p = image.rgb(x, y);
      // One bright pixel with any green costs 1000, so 300 pure red ones and a single tinted one
      // give -700 and fail.
      if (red(p) > 200) reddish += green(p) == 0 ? 1 : -1000;
    }
  }
  EXPECT_GT(reddish, 0);
}

TEST_F(FontDraw, LineBreaksStartANewLineAtX) {
  TextFont font("Arial", 12, true);
  ASSERT_TRUE(font.initDeviceObjects(device()));
  font.restoreDeviceObjects();
  const int line = font.lineHeight();
  EXPECT_GE(line, font.pixelHeight());
  // Only the text after the last line break is measured, so a trailing break gives 0.
  EXPECT_FLOAT_EQ(font.textWidth("a much longer first line\nMW"), font.textWidth("MW"));
  EXPECT_FLOAT_EQ(font.textWidth("trailing\n"), 0.0f);
  EXPECT_GT(font.textWidth("WW"), font.textWidth("W"));
  // The leading break leaves the first line empty, so all ink belongs one line height below y =
  // 100, starting again at x = 10.
  font.drawText(10, 100, 0xFFFFFFFF, "\nMW");
  const RgbaImage image = device().readPixels();
  const Ink secondLine =
      inkAround(image, 10, 100 + line, 10 + int(font.textWidth("MW")) + 2, 100 + 2 * line);
  EXPECT_GT(secondLine.inside, 20);
  EXPECT_EQ(secondLine.outside, 0);
}

TEST_F(FontDraw, NothingWithoutTheDevice) {
  TextFont font("Arial", 12, true);
  EXPECT_FLOAT_EQ(font.textWidth("abc"), 0.0f);
  font.drawText(10, 10, 0xFFFFFFFF, "abc");  // not initialised: nothing, no crash
  ASSERT_TRUE(font.initDeviceObjects(device()));
  font.drawText(10, 10, 0xFFFFFFFF, "abc");  // not restored yet
  font.restoreDeviceObjects();
  font.invalidateDeviceObjects();
  font.drawText(10, 10, 0xFFFFFFFF, "abc");  // invalidated
  // The rectangle is empty, so zero outside means that none of the three calls drew a bright
  // pixel.
  EXPECT_EQ(inkAround(device().readPixels(), 0, 0, 0, 0).outside, 0);
  font.deleteDeviceObjects();
  EXPECT_FLOAT_EQ(font.textWidth("abc"), 0.0f);
}

TEST_F(FontDraw, TextLeavesTheSceneStateAlone) {
  SceneMesh grey, square;
  ASSERT_TRUE(load(grey, "missing_texture.x"));
  ASSERT_TRUE(load(square, "square.x"));
  TextFont font("Arial", 9, true);
  ASSERT_TRUE(font.initDeviceObjects(device()));
  font.restoreDeviceObjects();
  lightFromAbove();
  // Raised by 1, the grey mesh lies in front of the square. It has to be drawn first: if the text
  // then left depth testing off, the square would paint over it and red would read 255.
  device().setTransform(TransformKind::World, translation(0, 1, 0));
  grey.draw(device());
  font.drawText(0, 0, 0xFFFFFFFF, "text over the scene");
  device().setTransform(TransformKind::World, identity());
  square.draw(device(), true, false);
  // Depth testing is still on after the text: the farther square stays hidden.
  EXPECT_NEAR(red(at(device().readPixels(), -1.0f, 1.0f)), 128, 3);
}

TEST_F(FontDraw, CharactersOutsideTheCacheDrawAsQuestionMarks) {
  TextFont font("Arial", 12, true);
  ASSERT_TRUE(font.initDeviceObjects(device()));
  // Three bytes decode to one character, so the width is that of one question mark, not three.
  // Measuring works before restoreDeviceObjects.
  EXPECT_FLOAT_EQ(font.textWidth("\xE2\x82\xAC"), font.textWidth("?"));  // U+20AC
  EXPECT_FLOAT_EQ(font.textWidth("\xE9"), font.textWidth("?"));          // malformed UTF-8
  EXPECT_GT(font.textWidth("\xC3\xA9"), 0.0f);                           // é is cached
  // The ellipsis of the program's own texts is cached too, and drawn with its own glyph.
  EXPECT_TRUE(font.draws(U'\u2026'));
  EXPECT_FALSE(font.draws(U'\u20AC'));
  // A width different from the question mark's shows that the ellipsis was not replaced.
  EXPECT_NE(font.textWidth("\xE2\x80\xA6"), font.textWidth("?"));
}

}  // namespace
}  // namespace korvelan::platform
