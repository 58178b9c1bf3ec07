// korvelan2-gallery OUT.png [WIDTH HEIGHT] [--model 1|2] [--media DIR] [--yaw DEGREES]
//                   [--pitch DEGREES]
//
// Loads every mesh and font of the media set through the platform classes, draws the twelve
// pieces of one model set in two rows on the board with the play lighting, the sky, the board
// frame, the title object and a line of each font, and writes the back buffer to OUT.png.
// --yaw turns the board about its vertical axis by DEGREES as seen on the screen (180 shows it
// from Black's side), --pitch tilts it as the game's camera keys do (-45 to 45 degrees; 45 looks
// along the board's surface, -45 straight down on it), so that the pieces can be looked at from
// every side.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "platform/application.h"
#include "platform/media.h"
#include "tools/gallery/gallery_scene.h"

namespace korvelan::gallery {
namespace {

using namespace platform;

// White pieces King … Pawn on files b–g of rank 3, black ones on rank 6, two marked squares,
// the title object above the board.
SceneView galleryView() {
  SceneView v;
  const int row[6] = {King, Queen, Rook, Knight, Bishop, Pawn};
  for (int i = 0; i < 6; ++i) {
    v.squares[std::size_t((i + 1) + 8 * (8 - 3))] = {row[i], White};
    v.squares[std::size_t((i + 1) + 8 * (8 - 6))] = {row[i], Black};
  }
  v.marked = {{4, 4}, {5, 4}};
  v.title = true;
  return v;
}

class GalleryApp : public MediaApp {
 public:
  GalleryApp(int width, int height, int model, SceneView view, std::string out)
      : MediaApp("Korvelan2 gallery", width, height, model, std::move(view)),
        out_(std::move(out)) {}
  bool written() const { return written_; }

 protected:
  AppResult render() override {
    MediaApp::render();
    drawFontLines();
    written_ = writePng(device().readPixels(), out_);
    if (!written_) std::fprintf(stderr, "korvelan2-gallery: cannot write %s\n", out_.c_str());
    return AppResult::Ok;
  }

 private:
  void drawFontLines() {
    const char* names[6] = {"font12", "font8", "font9", "font15", "font16", "font7"};
    float y = 8.0f;
    for (int i = 0; i < ui::FontCount; ++i) {
      const TextFont& f = media_.font(ui::FontId(i));
      const std::string line = std::string(names[i]) + ": Korvelan 2 - " +
                               std::to_string(f.points()) + " points, Arial bold";
      f.drawText(11, y + 1, 0xFF505050, line);
      f.drawText(10, y, 0xFFF0F0F0, line);
      y += float(f.lineHeight()) + 4.0f;
    }
    const std::string caption = "Model " + std::to_string(model());
    const TextFont& big = media_.font(ui::FontId::Heading);
    big.drawText(float(device().backBufferWidth()) - big.textWidth(caption) - 10.0f, 8.0f,
                 0xFFFFAAAA, caption);
  }

  std::string out_;
  bool written_ = false;
};

int usage() {
  std::fprintf(stderr,
               "usage: korvelan2-gallery OUT.png [WIDTH HEIGHT] [--model 1|2] [--media DIR]\n"
               "                         [--yaw DEGREES] [--pitch DEGREES]\n");
  return 2;
}

// A number of degrees within [lo, hi], in radians; nothing for anything else.
std::optional<float> angleArgument(const std::string& text, double lo, double hi) {
  char* end = nullptr;
  const double degrees = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || !std::isfinite(degrees) || degrees < lo || degrees > hi) {
    return std::nullopt;
  }
  return float(degrees * 3.14159265358979323846 / 180.0);
}

int main(int argc, char** argv) {
  std::string out;
  int width = 1024, height = 768, model = 1, positional = 0;
  SceneView view = galleryView();
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--yaw" || arg == "--pitch") && i + 1 < argc) {
      const bool yaw = arg == "--yaw";
      const std::optional<float> angle = angleArgument(argv[++i], yaw ? -360 : -45, yaw ? 360 : 45);
      if (!angle) return usage();
      // The scene applies its yaw twice, as the game does: half of it makes the whole turn.
      (yaw ? view.yaw : view.pitch) = yaw ? *angle / 2 : *angle;
    } else if (arg == "--model" && i + 1 < argc) {
      const std::string m = argv[++i];
      if (m != "1" && m != "2") return usage();
      model = m[0] - '0';
    } else if (arg == "--media" && i + 1 < argc) {
      setMediaFolder(argv[++i]);
    } else if (!arg.empty() && arg[0] == '-') {
      return usage();
    } else if (positional == 0) {
      out = arg, ++positional;
    } else if (positional <= 2) {
      char* end = nullptr;
      const long v = std::strtol(arg.c_str(), &end, 10);
      if (*end != '\0' || v < 64 || v > 8192) return usage();
      (positional == 1 ? width : height) = int(v);
      ++positional;
    } else {
      return usage();
    }
  }
  if (out.empty() || positional == 2) return usage();

  GalleryApp app(width, height, model, std::move(view), out);
  if (app.create() != AppResult::Ok) {
    // The error itself is already on the standard error stream.
    if (!app.failedMesh().empty()) {
      std::fprintf(stderr, "korvelan2-gallery: %s\n", app.failedMesh().c_str());
    }
    return 1;
  }
  app.run(1);
  app.shutdown();
  return app.written() ? 0 : 1;
}

}  // namespace
}  // namespace korvelan::gallery

int main(int argc, char** argv) {
  return korvelan::gallery::main(argc, argv);
}
