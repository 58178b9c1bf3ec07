// korvelan2-scene-bench [--media DIR] [--model 1|2] [--loads N] [--frames N]
//
// For model set 1 and set 2 (or only the one given with --model): times loading the whole media
// set (19 meshes with their textures, 6 fonts) and drawing in-game frames at 1280 × 800 (sky,
// board frame, 64 squares, the 32 pieces of the starting position with the play lighting, and
// the overlay texts of a game: status line, clocks, move list, hints), and prints the load time
// and the median, mean and worst frame time. Each frame is timed from one present to the next.
// The first figure is the time from the start of the bench to its first frame presented, with
// the window, the device and the whole set loaded.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/media.h"
#include "tools/gallery/gallery_scene.h"

namespace korvelan::bench {
namespace {

using namespace platform;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

class SceneBench : public gallery::MediaApp {
 public:
  explicit SceneBench(int model)
      : MediaApp("Korvelan2 scene bench", 1280, 800, model, gallery::startingPosition()) {}

  // Loads and restores the whole set `loads` times into `ms`, each time with nothing of it
  // loaded before, as at start-up; false when a mesh is missing.
  bool timeLoads(int loads, std::vector<double>& ms) {
    media_.invalidate();
    media_.deleteDeviceObjects();
    for (int i = 0; i < loads; ++i) {
      const auto start = Clock::now();
      scene::SceneAssets set;
      std::string failed;
      if (!set.loadDeviceAssets(device(), model(), failed)) {
        std::fprintf(stderr, "korvelan2-scene-bench: cannot load %s\n", failed.c_str());
        return false;
      }
      set.restore();
      ms.push_back(msSince(start));
      set.deleteDeviceObjects();
    }
    std::string failed;
    if (!media_.loadDeviceAssets(device(), model(), failed)) return false;
    media_.restore();
    return true;
  }

  std::size_t sceneTriangles() const {
    // The four square meshes are one file.
    std::size_t n = media_.sky().triangleCount() + media_.board().triangleCount() +
                    64 * media_.square(0).triangleCount();
    for (const gallery::Square& s : view_.squares) {
      if (s.kind >= gallery::Pawn && s.kind <= gallery::King) {
        n += media_.piece(s.colour == gallery::Black ? Side::Black : Side::White, PieceKind(s.kind))
                 .triangleCount();
      }
    }
    return n;
  }

 protected:
  AppResult render() override {
    MediaApp::render();
    drawOverlays();
    return AppResult::Ok;
  }

 private:
  // What a game in progress shows over the board, in the fonts the game uses for each.
  void drawOverlays() {
    const TextFont& font12 = media_.font(ui::FontId::Status);
    const TextFont& font8 = media_.font(ui::FontId::List);
    const TextFont& font9 = media_.font(ui::FontId::Body);
    const TextFont& font7 = media_.font(ui::FontId::Corner);
    const float h = float(backBufferHeight());
    font12.drawText(2, h - 20, 0xFFFFFF00, "depth 7  nodes 412345  score +0.35  e2e4 e7e5 g1f3");
    font9.drawText(2, 2, 0xFFFFFFFF, "White 00:01:23   Black 00:00:58");
    font7.drawText(2, 16, 0xFFFFFFFF, "Press CTRL for menu");
    std::string moves;
    const char* list[] = {"e2e4 e7e5", "g1f3 b8c6", "f1b5 a7a6", "b5a4 g8f6",
                          "o-o f8e7",  "f1e1 b7b5", "a4b3 d7d6", "c2c3 o-o"};
    for (int i = 0; i < 8; ++i) moves += std::to_string(i + 1) + ". " + list[i] + "\n";
    font8.drawText(float(backBufferWidth()) - 100, 30, 0xFFFFFFFF, moves);
  }
};

struct Figures {
  double startup = 0;  // from the bench's start to its first frame presented
  double firstLoad = 0, medianLoad = 0;
  double medianFrame = 0, meanFrame = 0, worstFrame = 0;
  std::size_t triangles = 0;
};

// Runs the bench for one model set; false when it cannot start.
bool benchModel(int model, int loads, int frames, Clock::time_point start, Figures& out) {
  SceneBench bench(model);
  if (bench.create() != AppResult::Ok) {
    // The error itself is already on the standard error stream.
    if (!bench.failedMesh().empty()) {
      std::fprintf(stderr, "korvelan2-scene-bench: %s\n", bench.failedMesh().c_str());
    }
    return false;
  }
  bench.run(1);
  (void)bench.device().readPixels();  // waits until the frame is drawn
  out.startup = msSince(start);
  std::printf("device: %s\n", bench.deviceStats().c_str());
  std::vector<double> loadMs;
  if (!bench.timeLoads(loads, loadMs)) return false;
  out.firstLoad = loadMs.front();
  out.medianLoad = median(loadMs);
  out.triangles = bench.sceneTriangles();

  bench.run(5);  // shader variants are built and caches warm up
  (void)bench.device().readPixels();
  std::vector<double> frameMs;
  auto last = Clock::now();
  for (int i = 0; i < frames; ++i) {
    bench.run(1);
    const auto now = Clock::now();
    frameMs.push_back(std::chrono::duration<double, std::milli>(now - last).count());
    last = now;
  }
  out.medianFrame = median(frameMs);
  out.worstFrame = *std::max_element(frameMs.begin(), frameMs.end());
  double sum = 0;
  for (double ms : frameMs) sum += ms;
  out.meanFrame = sum / double(frameMs.size());
  bench.shutdown();
  return true;
}

int usage() {
  std::fprintf(stderr,
               "usage: korvelan2-scene-bench [--media DIR] [--model 1|2] [--loads N] "
               "[--frames N]\n");
  return 2;
}

int main(int argc, char** argv) {
  const auto start = Clock::now();
  std::vector<int> models = {1, 2};
  int loads = 5, frames = 300;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return usage();
    const std::string value = argv[++i];
    char* end = nullptr;
    const long n = std::strtol(value.c_str(), &end, 10);
    const bool number = *end == '\0' && n > 0 && n <= 100000;
    if (arg == "--media") {
      setMediaFolder(value);
    } else if (arg == "--model" && (value == "1" || value == "2")) {
      models = {int(n)};
    } else if (arg == "--loads" && number) {
      loads = int(n);
    } else if (arg == "--frames" && number) {
      frames = int(n);
    } else {
      return usage();
    }
  }

  for (int model : models) {
    Figures f;
    if (!benchModel(model, loads, frames, start, f)) return 1;
    if (model == models.front()) {
      std::printf(
          "model %d: window, device and media set up, first frame presented: %.1f ms from the "
          "start of the bench\n",
          model, f.startup);
    }
    std::printf(
        "model %d: load media set (19 meshes, 6 fonts): first %.1f ms, median %.1f ms (%d loads)\n",
        model, f.firstLoad, f.medianLoad, loads);
    std::printf(
        "model %d: in-game frame at 1280x800 (sky, board, 64 squares, 32 pieces, %zu triangles, "
        "overlay text): median %.2f ms, mean %.2f ms, worst %.2f ms (%d frames)\n",
        model, f.triangles, f.medianFrame, f.meanFrame, f.worstFrame, frames);
  }
  return 0;
}

}  // namespace
}  // namespace korvelan::bench

int main(int argc, char** argv) {
  return korvelan::bench::main(argc, argv);
}
