// korvelan2-scene-bench [--media DIR] [--model 1|2] [--loads N] [--frames N]
//
// Times loading the whole media set (19 meshes with their textures, 6 fonts) and drawing one
// full play scene per frame (sky, board frame, 64 squares, the 32 pieces of the starting
// position) at 1280 × 800, and prints milliseconds per load and frames per second.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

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

class SceneBench : public gallery::MediaApp {
 public:
  explicit SceneBench(int model)
      : MediaApp("Korvelan2 scene bench", 1280, 800, model, gallery::startingPosition()) {}

  // Loads and restores the whole set `loads` times; false when a mesh is missing.
  bool timeLoads(int loads, double& msPerLoad) {
    const auto start = Clock::now();
    for (int i = 0; i < loads; ++i) {
      gallery::MediaSet set;
      std::string failed;
      if (!set.load(device(), model(), failed)) {
        std::fprintf(stderr, "korvelan2-scene-bench: cannot load %s\n", failed.c_str());
        return false;
      }
      set.restore();
      set.destroy();
    }
    msPerLoad = msSince(start) / loads;
    return true;
  }
};

int usage() {
  std::fprintf(stderr,
               "usage: korvelan2-scene-bench [--media DIR] [--model 1|2] [--loads N] "
               "[--frames N]\n");
  return 2;
}

int main(int argc, char** argv) {
  int model = 1, loads = 5, frames = 200;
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
      model = int(n);
    } else if (arg == "--loads" && number) {
      loads = int(n);
    } else if (arg == "--frames" && number) {
      frames = int(n);
    } else {
      return usage();
    }
  }

  SceneBench bench(model);
  if (bench.create() != AppResult::Ok) {
    // The error itself is already on the standard error stream.
    if (!bench.failedMesh().empty()) {
      std::fprintf(stderr, "korvelan2-scene-bench: cannot load %s\n", bench.failedMesh().c_str());
    }
    return 1;
  }
  std::printf("device: %s\n", bench.deviceStats().c_str());

  double msPerLoad = 0.0;
  if (!bench.timeLoads(loads, msPerLoad)) return 1;
  std::printf("load media set (model %d, 19 meshes, 6 fonts): %.1f ms per load (%d loads)\n", model,
              msPerLoad, loads);

  bench.run(3);  // shaders and caches warm up
  (void)bench.device().readPixels();
  const auto start = Clock::now();
  bench.run(frames);
  (void)bench.device().readPixels();  // waits until the last frame is drawn
  const double ms = msSince(start);
  std::printf(
      "draw scene at %dx%d (sky, board, 64 squares, 32 pieces): %.2f ms per frame, "
      "%.1f frames per second (%d frames)\n",
      bench.backBufferWidth(), bench.backBufferHeight(), ms / frames, 1000.0 * frames / ms, frames);
  bench.shutdown();
  return 0;
}

}  // namespace
}  // namespace korvelan::bench

int main(int argc, char** argv) {
  return korvelan::bench::main(argc, argv);
}
