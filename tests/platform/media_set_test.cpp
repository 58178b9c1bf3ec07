#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/media.h"
#include "tests/platform/test_app.h"
#include "tests/support/temporary_folder.h"
#include "tools/gallery/gallery_scene.h"

namespace korvelan::platform {
namespace {

using scene::SceneAssets;
using gallery::SceneView;
using testing::TestApp;

const std::string kMedia = KORVELAN_MEDIA_DIR;

bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

int difference(std::uint32_t a, std::uint32_t b) {
  int d = 0;
  for (int shift : {0, 8, 16}) d += std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
  return d;
}

// The generated media set, loaded at 640 × 480 with the play scene state.
class MediaSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::is_directory(kMedia + "/modele1")) {
      GTEST_SKIP() << "no generated media in " << kMedia;
    }
    setMediaFolder(kMedia);
    ASSERT_EQ(app_.create(), AppResult::Ok);
  }
  void TearDown() override {
    media_.deleteDeviceObjects();
    if (app_.created()) app_.shutdown();
    setMediaFolder("");
  }

  bool load(int model) {
    std::string failed;
    const bool ok = media_.loadDeviceAssets(app_.device(), model, failed);
    EXPECT_TRUE(ok) << failed;
    media_.restore();
    return ok;
  }

  RgbaImage draw(const SceneView& view) {
    gallery::setSceneState(app_.device(), view);
    gallery::drawScene(app_.device(), media_, view);
    return app_.device().readPixels();
  }

  // Pixel of a point above the centre of square (file, rank).
  std::uint32_t pixelOver(const RgbaImage& image, int file, int rank, float height) {
    int x = 0, y = 0;
    gallery::projectToPixel(app_.device(),
                            {3.0f * float(file) - 13.5f, height, 3.0f * float(rank) - 13.5f}, x, y);
    return image.rgb(x, y);
  }

  TestApp app_{640, 480};
  SceneAssets media_;
};

TEST_F(MediaSetTest, EveryMeshLoadsWithItsTexture) {
  for (int model : {1, 2}) {
    SCOPED_TRACE(model);
    ASSERT_TRUE(load(model));
    const char* white = model == 1 ? "textures/bois1.bmp" : "textures/bois3.bmp";
    const char* black = model == 1 ? "textures/bois2.bmp" : "textures/bois4.bmp";
    for (int colour : {0, 1}) {
      for (int kind = 0; kind < 6; ++kind) {
        const SceneMesh& piece =
            media_.piece(colour == 0 ? Side::White : Side::Black, korvelan::PieceKind(kind));
        ASSERT_FALSE(piece.empty()) << colour << " " << kind;
        ASSERT_EQ(piece.materialCount(), 1u);
        EXPECT_TRUE(piece.textured(0));
        EXPECT_TRUE(endsWith(piece.textureFile(0), colour == 0 ? white : black));
        // Pieces stand on y = 0 at their origin.
        EXPECT_NEAR(piece.boundsMin().y, 0.0f, 0.05f);
        EXPECT_GT(piece.boundsMax().y, 1.0f);
      }
    }
    const std::pair<const SceneMesh*, const char*> textured[] = {
        {&media_.square(0), "mat1.bmp"},  // light, dark, light marked, dark marked
        {&media_.square(1), "mat2.bmp"},
        {&media_.square(2), "mat3.bmp"},
        {&media_.square(3), "mat4.bmp"},
        {&media_.board(), "mat1.bmp"},
        {&media_.title(), "marbre.bmp"}};
    for (const auto& [mesh, texture] : textured) {
      SCOPED_TRACE(texture);
      ASSERT_FALSE(mesh->empty());
      EXPECT_TRUE(mesh->textured(0));
      EXPECT_TRUE(endsWith(mesh->textureFile(0), texture));
    }
    EXPECT_FALSE(media_.sky().empty());
    // The square covers 3 × 3 centred on its origin at y = 0.
    EXPECT_NEAR(media_.square(0).boundsMin().x, -1.5f, 0.01f);
    EXPECT_NEAR(media_.square(0).boundsMax().z, 1.5f, 0.01f);
    EXPECT_NEAR(media_.square(0).boundsMax().y, 0.0f, 0.01f);
    for (int font = 0; font < ui::FontCount; ++font) {
      EXPECT_GT(media_.font(ui::FontId(font)).lineHeight(), 0);
    }
    media_.deleteDeviceObjects();
  }
}

// Whether the mesh importer's library is mapped into this process.
bool importerMapped() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find("libassimp") != std::string::npos) return true;
  }
  return false;
}

TEST_F(MediaSetTest, TheMeshImporterIsOpenOnlyWhileMeshesLoad) {
  ASSERT_FALSE(importerMapped());
  for (int model : {1, 2, 1}) {
    SCOPED_TRACE(model);
    ASSERT_TRUE(load(model));  // opened again for each load
    EXPECT_FALSE(importerMapped());
  }
  // Read ahead, for the model then loaded and for another one.
  for (int ahead : {1, 2}) {
    SCOPED_TRACE(ahead);
    media_.readAhead(ahead);
    ASSERT_TRUE(load(1));
    EXPECT_FALSE(importerMapped());
  }
}

TEST_F(MediaSetTest, PiecesCoverTheirSquaresAndMarksShow) {
  ASSERT_TRUE(load(1));
  SceneView empty;  // squares only
  const RgbaImage bare = draw(empty);
  const SceneView start = gallery::startingPosition();
  const RgbaImage full = draw(start);
  // Each piece covers the centre of its square, 1 unit up; the empty ranks look as before.
  for (int file = 1; file <= 8; ++file) {
    for (int rank : {1, 2, 7, 8}) {
      EXPECT_GT(difference(pixelOver(bare, file, rank, 1.0f), pixelOver(full, file, rank, 1.0f)),
                30)
          << "no piece drawn on " << file << "," << rank;
    }
    EXPECT_EQ(pixelOver(bare, file, 4, 0.0f), pixelOver(full, file, 4, 0.0f));
  }
  // Light and dark squares differ; the marked one of each colour differs from it.
  EXPECT_GT(difference(pixelOver(bare, 4, 4, 0), pixelOver(bare, 5, 4, 0)), 30);
  SceneView marked;
  marked.marked = {{4, 4}, {5, 4}};
  const RgbaImage withMarks = draw(marked);
  EXPECT_GT(difference(pixelOver(bare, 4, 4, 0), pixelOver(withMarks, 4, 4, 0)), 30);
  EXPECT_GT(difference(pixelOver(bare, 5, 4, 0), pixelOver(withMarks, 5, 4, 0)), 30);
  EXPECT_EQ(pixelOver(bare, 3, 4, 0), pixelOver(withMarks, 3, 4, 0));
}

TEST_F(MediaSetTest, SkyFillsTheBackground) {
  ASSERT_TRUE(load(1));
  const RgbaImage image = draw(SceneView{});
  // The clear colour is pure blue; the sky covers the corners above the board.
  EXPECT_NE(image.rgb(5, 5), 0x0000FFu);
  EXPECT_NE(image.rgb(634, 5), 0x0000FFu);
}

TEST_F(MediaSetTest, FontsDrawOverTheScene) {
  ASSERT_TRUE(load(1));
  const RgbaImage before = draw(SceneView{});
  const TextFont& font15 = media_.font(ui::FontId::Font15);
  font15.drawText(20, 200, 0xFFF0F0F0, "Korvelan 2");
  const RgbaImage after = app_.device().readPixels();
  int changed = 0, outside = 0;
  const int width = int(font15.textWidth("Korvelan 2"));
  for (int y = 0; y < after.height; ++y) {
    for (int x = 0; x < after.width; ++x) {
      if (before.rgb(x, y) == after.rgb(x, y)) continue;
      const bool in = x >= 20 && x < 22 + width && y >= 200 && y < 200 + 40;
      (in ? changed : outside)++;
    }
  }
  EXPECT_GT(changed, 100);
  EXPECT_EQ(outside, 0);
}

class MediaSetDeletion : public ::testing::Test {
 protected:
  // The generated media with one file left out: links to every other file in the test's folder.
  std::string mediaWithout(const std::string& left) {
    namespace fs = std::filesystem;
    const fs::path& dir = temporary_.path();
    for (const auto& entry : fs::recursive_directory_iterator(kMedia)) {
      const fs::path relative = fs::relative(entry.path(), kMedia);
      if (entry.is_directory()) {
        fs::create_directories(dir / relative);
      } else if (relative.generic_string() != left) {
        fs::create_symlink(entry.path(), dir / relative);
      }
    }
    return dir.string();
  }
  void SetUp() override {
    if (!std::filesystem::is_directory(kMedia + "/modele1")) {
      GTEST_SKIP() << "no generated media in " << kMedia;
    }
    app_.onInitDeviceObjects = [this] {
      std::string failed;
      return media_.loadDeviceAssets(app_.device(), 1, failed) ? AppResult::Ok
                                                                : AppResult::MediaNotFound;
    };
    app_.onDelete = [this] {
      media_.deleteDeviceObjects();
      return AppResult::Ok;
    };
  }
  void TearDown() override {
    if (app_.created()) app_.shutdown();
    setMediaFolder("");
  }
  TemporaryFolder temporary_{"media-without"};
  TestApp app_;
  SceneAssets media_;
};

TEST_F(MediaSetDeletion, MissingSkyStopsStartUpWithTheMediaError) {
  setMediaFolder(mediaWithout("modele1/ciel.x"));
  EXPECT_EQ(app_.create(), AppResult::MediaNotFound);
  EXPECT_EQ(app_.lastErrorText(), "Could not load required media.\n\nKorvelan 2 will now exit.");
  EXPECT_FALSE(app_.created());
}

TEST_F(MediaSetDeletion, MissingMarbleOnlyLeavesTheTitleUntextured) {
  setMediaFolder(mediaWithout("textures/marbre.bmp"));
  ASSERT_EQ(app_.create(), AppResult::Ok) << app_.lastErrorText();
  ASSERT_FALSE(media_.title().empty());
  EXPECT_FALSE(media_.title().textured(0));
  EXPECT_TRUE(media_.board().textured(0));
  EXPECT_TRUE(media_.piece(Side::White, korvelan::PieceKind::King).textured(0));
}

}  // namespace
}  // namespace korvelan::platform
