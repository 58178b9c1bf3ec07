// Every text over the scene reads against what lies behind it. Frames of the title demo and of a
// game at 1280 × 800 are drawn from a table of camera positions, first the scene alone, then the
// overlays over it; for each text, the contrast ratio of relative luminances (as the web's
// accessibility guidelines define it) between its glyph pixels and the pixels around them
// reaches 4.5 : 1, the threshold for body text.
//
// A text's glyph pixels are the ones its font covers (nearly) fully when it is drawn alone in
// white on black; the pixels around it are those within two pixels of its glyphs that no text and
// no shadow covers (its panel lies there, or the scene). The glyphs take their median luminance,
// the pixels around the brightest tenth's: a pale patch behind a few letters is enough to fail.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>

#include "app_support.h"
#include "game/saved_game.h"
#include "game/saved_game_file.h"
#include "scene/renderer.h"
#include "ui/menus.h"

namespace korvelan::app::testing {
namespace {

using ui::FontId;

constexpr double MinimumContrast = 4.5;

struct NotedText {
  FontId font;
  float x, y;
  uint32_t argb;
  std::string text;
  bool operator==(const NotedText&) const = default;
};

// Draws through the program's fonts and device, and notes every text drawn.
class NotingSink final : public ui::TextSink {
 public:
  NotingSink(platform::Device& device, const scene::SceneAssets& assets) : real_(device, assets) {}
  void drawText(FontId font, float x, float y, uint32_t argb, const std::string& text) override {
    real_.drawText(font, x, y, argb, text);
    noted.push_back({font, x, y, argb, text});
  }
  void fillRectangle(float left, float top, float right, float bottom, uint32_t argb) override {
    real_.fillRectangle(left, top, right, bottom, argb);
  }
  float textWidth(FontId font, const std::string& text) const override {
    return real_.textWidth(font, text);
  }
  float lineHeight(FontId font) const override { return real_.lineHeight(font); }

  std::vector<NotedText> noted;

 private:
  scene::FontTextSink real_;
};

double channel(int c) {
  const double v = c / 255.0;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
double luminance(uint32_t rgb) {
  return 0.2126 * channel(int(rgb >> 16) & 0xFF) + 0.7152 * channel(int(rgb >> 8) & 0xFF) +
         0.0722 * channel(int(rgb) & 0xFF);
}
double contrast(double a, double b) {
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// A text's pixels: where its glyphs are, and around them.
struct TextPixels {
  NotedText text;
  std::vector<int> glyph;   // indices y * width + x
  std::vector<int> around;  // within two pixels of the glyphs, covered by no text
};

struct Measured {
  std::string text;
  double withOverlays;  // the contrast as the player sees it
  double sceneAlone;    // the glyphs' luminance against the same pixels of the bare scene
  double sceneAround;   // the luminance around the text in the bare scene
};

double percentile(std::vector<double> values, double share) {
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, std::size_t(share * double(values.size())))];
}

struct Camera {
  float yaw, pitch, distance;
};

// The demo's own view at several turns, tilted both ways, from far (mostly sky) and near (the
// white pieces filling the screen).
constexpr Camera Cameras[] = {{0.0f, 0.5f, 23.5f},   {0.8f, 0.5f, 23.5f},  {2.4f, 0.5f, 23.5f},
                              {0.0f, -0.78f, 23.5f}, {0.0f, 0.78f, 23.5f}, {1.6f, 0.0f, 50.0f},
                              {0.0f, 0.3f, 8.0f},    {3.1f, 0.5f, 12.0f}};

class Contrast : public AppTest {
 protected:
  std::string settingsText() const override {
    return "Reflexion=1000\nStatistiques=1\nAfficherMouv=1\nDetails=1\nWidth=1280\nHeight=800\n"
           "Modele=1\n";
  }

  // The texts the overlays draw now, each with its pixels, found from the frame as it stands.
  std::vector<TextPixels> textPixels() {
    platform::Device& device = app_->device();
    NotingSink sink(device, app_->assets());
    app_->drawFrameScene();
    app_->drawFrameOverlays(sink);
    const int w = device.backBufferWidth(), h = device.backBufferHeight();
    std::vector<TextPixels> texts;
    std::vector<uint8_t> covered(std::size_t(w) * std::size_t(h), 0);
    std::vector<std::vector<uint8_t>> coverage;
    for (const NotedText& t : sink.noted) {
      if (t.text.find_first_not_of(" ") == std::string::npos) continue;
      device.clear(0xFF000000, 1.0f);
      app_->assets().font(t.font).drawText(t.x, t.y, 0xFFFFFFFF, t.text);
      const platform::RgbaImage mask = device.readPixels();
      std::vector<uint8_t> c(covered.size());
      for (std::size_t i = 0; i < c.size(); ++i) {
        c[i] = mask.pixels[4 * i];
        covered[i] = std::max(covered[i], c[i]);
      }
      // Shadows and the pop-up menu's dividers, drawn in the shadow colour, are not read; they
      // are not what lies behind a text either.
      if (t.argb == scene::ShadowColour) continue;
      texts.push_back({t, {}, {}});
      coverage.push_back(std::move(c));
    }
    for (std::size_t k = 0; k < texts.size(); ++k) {
      const std::vector<uint8_t>& c = coverage[k];
      // A thin glyph (the underscore) may cover no pixel fully: its most covered ones count.
      const int full = *std::max_element(c.begin(), c.end()) * 7 / 8;
      std::vector<uint8_t> near(c.size(), 0);
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          if (c[std::size_t(y * w + x)] == 0) continue;
          if (c[std::size_t(y * w + x)] >= full) texts[k].glyph.push_back(y * w + x);
          for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
              const int nx = x + dx, ny = y + dy;
              if (nx >= 0 && ny >= 0 && nx < w && ny < h) near[std::size_t(ny * w + nx)] = 1;
            }
          }
        }
      }
      for (std::size_t i = 0; i < near.size(); ++i) {
        if (near[i] && covered[i] == 0) texts[k].around.push_back(int(i));
      }
    }
    return texts;
  }

  // Each text's contrast with the camera at `camera`.
  std::vector<Measured> measure(const std::vector<TextPixels>& texts, const Camera& camera,
                                const std::string& picture) {
    board::Camera c = app_->camera();
    c.yaw = camera.yaw;
    c.pitch = camera.pitch;
    c.cameraDistance = camera.distance;
    app_->setCamera(c);
    app_->drawFrameScene();
    const platform::RgbaImage bare = app_->device().readPixels();
    NotingSink sink(app_->device(), app_->assets());
    app_->drawFrameOverlays(sink);
    const platform::RgbaImage seen = app_->device().readPixels();
    if (!picture.empty()) {
      fs::create_directories(KORVELAN_SCREENSHOTS);
      platform::writePng(seen, std::string(KORVELAN_SCREENSHOTS) + "/" + picture + ".png");
    }
    const auto at = [](const platform::RgbaImage& image, int i) {
      return luminance(image.rgb(i % image.width, i / image.width));
    };
    std::vector<Measured> measured;
    for (const TextPixels& t : texts) {
      std::vector<double> glyph, around, bareAround;
      for (int i : t.glyph) glyph.push_back(at(seen, i));
      for (int i : t.around) {
        around.push_back(at(seen, i));
        bareAround.push_back(at(bare, i));
      }
      if (glyph.empty() || around.empty()) {
        ADD_FAILURE() << "\"" << t.text.text << "\" shows no glyph or nothing around it";
        continue;
      }
      const double g = percentile(glyph, 0.5);
      measured.push_back({t.text.text, contrast(g, percentile(around, 0.9)),
                          contrast(g, percentile(bareAround, 0.9)), percentile(bareAround, 0.9)});
    }
    return measured;
  }

  // Every text of the screen shown reaches the threshold from every camera of the table. Gives
  // the figures for the screen: the texts measured and the lowest contrast without overlays.
  void expectReadable(const std::string& screen) {
    SCOPED_TRACE(screen);
    const std::vector<TextPixels> texts = textPixels();
    ASSERT_FALSE(texts.empty());
    double lowest = 1e9, lowestBare = 1e9, palest = 0;
    for (std::size_t k = 0; k < std::size(Cameras); ++k) {
      const Camera& camera = Cameras[k];
      const std::string picture = k == 0 ? "contrast-" + screen : "";
      for (const Measured& m : measure(texts, camera, picture)) {
        EXPECT_GE(m.withOverlays, MinimumContrast)
            << "\"" << m.text << "\" with the camera at yaw " << camera.yaw << ", pitch "
            << camera.pitch << ", distance " << camera.distance;
        lowest = std::min(lowest, m.withOverlays);
        lowestBare = std::min(lowestBare, m.sceneAlone);
        palest = std::max(palest, m.sceneAround);
      }
    }
    // The table puts the texts over pale things: without a panel some of them could not be read.
    EXPECT_GT(palest, 0.45);
    std::printf("%s: %zu texts, lowest contrast %.2f (over the bare scene %.2f)\n", screen.c_str(),
                texts.size(), lowest, lowestBare);
  }

  void hover(int x, int y) {
    send(platform::EventKind::MouseMove, x, y);
    app_->run(2);
  }
};

TEST_F(Contrast, TitleDemoMenuPagesAndCaption) {
  start();
  app_->run(120);  // the demo's first moves
  hover(app_->backBufferWidth() / 2, app_->backBufferHeight() / 2 - 80 + 16);
  ASSERT_EQ(app_->uiState().hoveredItem, 1);
  expectReadable("title-menu");

  key(59);  // F2: the display page
  ASSERT_NE(app_->uiState().page, nullptr);
  expectReadable("title-display-page");
  key(41);  // Escape
  key(60);  // F3: the key page
  ASSERT_NE(app_->uiState().page, nullptr);
  hover(640, 100 + 22 * 3 + 10);
  expectReadable("title-key-page");
}

TEST_F(Contrast, GameMenuMoveListStatusClockStatisticsEntryBrowserAndPopUp) {
  start();
  app_->run(2);
  leaveDemo();
  ASSERT_TRUE(runUntil([&] { return quiet(); }));

  // A game of twenty moves loaded from the browser, whose page is full.
  SavedGameFile file;
  file.moves = {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6", "d2d3", "f8c5", "c2c3", "d7d6",
                "b1d2", "a7a6", "a2a4", "h7h6", "h2h3", "c8e6", "c4e6", "f7e6", "d1b3", "d8c8",
                "b3b7", "c8b7", "e1g1", "e8g8", "d2c4", "b7c8", "c1e3", "c5e3", "c4e3", "c8d7",
                "f1e1", "a8b8", "a1a2", "b8b2", "e3c4", "b2b3", "a2a1", "d7e7", "a4a5", "f8b8"};
  const std::vector<uint8_t> bytes = encodeSavedGame(file);
  fs::create_directories(root_ / "saves");
  for (int n = 0; n < 60; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "game%02d.ech", n);
    std::ofstream(root_ / "saves" / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
  }
  key(224);  // Left Ctrl: the menu
  ASSERT_TRUE(ui::menuDrawn(app_->uiState(), false));
  clickMenuRow(7);  // "Load/save a game"
  clickMenuRow(1);  // "Load a game"
  ASSERT_TRUE(app_->uiState().textEntry());
  app_->run(2);
  ASSERT_FALSE(app_->uiState().shownFiles.empty());
  expectReadable("load-entry");

  key(41);  // Escape
  loadTypedName(app_->game(), "game07", root_ / "saves");
  ASSERT_TRUE(runUntil([&] { return app_->game().view().plyCount == 40 && quiet(); }));

  // The menu in the corner, the move list, the clock, the statistics, the result line.
  hover(40, 20 * 2 + 10);
  expectReadable("game-menu");

  // The computer thinking: the two-line status.
  playByClicks("d3d4");
  ASSERT_TRUE(
      runUntil([&] { return app_->game().view().statusLine.find('\n') != std::string::npos; }, 30));
  expectReadable("thinking");

  // The pop-up menu of a window.
  ASSERT_TRUE(app_->windowed());
  send(platform::EventKind::MouseMove, 400, 300);
  send(platform::EventKind::MouseButtonDown, 400, 300, 3);
  send(platform::EventKind::MouseButtonUp, 400, 300, 3);
  hover(420, 300 + 5);
  expectReadable("popup-menu");
}

}  // namespace
}  // namespace korvelan::app::testing
