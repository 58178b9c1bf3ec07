// The game's own frames, measured in-process at 1280 × 800: the title demo, then a game in
// play, then a game in which the computer thinks for a long time (its worker takes a core), to
// find the longest frame a player sees meanwhile. With --saves, between play and thinking, the
// Load browser is opened over a saves folder of each number of files in turn (the folder grows
// from one to the next), the pointer over its first file, for --browser-seconds each;
// --search-seconds 0 leaves out the computer's turn. Not a test: run by hand under a display
// (tools/display.sh); the figures are printed.
//
// By default the frames are the player's: drawn into the shown window and paced at the
// display's rate (60 Hz where the display does not say), so the figures are the processor time
// a frame takes at that rate, over every thread of the process, and the frames that missed
// their refresh (came more than half a refresh late). With --unpaced every frame is drawn as
// fast as it can be, into a hidden window's back buffer, as the tests draw.
//
//   korvelan2-frame-bench [--model 1|2] [--demo-seconds S] [--play-seconds S]
//                         [--search-seconds S] [--saves N,N,...] [--browser-seconds S]
//                         [--unpaced]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/chess_app.h"
#include "board/camera.h"

namespace {

using namespace korvelan;
using Clock = std::chrono::steady_clock;

// Processor time of the whole process (every thread) so far, in milliseconds.
double processCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The resident memory of the process, in MiB.
double residentMiB() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The display's refresh period, in milliseconds.
double refreshMs = 1000.0 / 60.0;

struct Figures {
  std::vector<double> ms;  // from the end of one frame to the end of the next
  double cpuMs = 0;        // processor time of the process over these frames
  void print(const char* what) {
    if (ms.empty()) return;
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    double total = 0;
    int missed = 0;
    for (double v : ms) {
      total += v;
      if (v > 1.5 * refreshMs) ++missed;
    }
    // The processor time a frame takes, and the cores that would keep busy at 60 frames a second.
    const double cpuPerFrame = cpuMs / double(ms.size());
    std::printf(
        "%-22s %5zu frames  median %6.2f ms  p99 %6.2f ms  longest %6.2f ms (%.1f refreshes)  "
        "%.1f fps  missed %d  cpu %6.2f ms/frame (%.2f cores at 60 fps)\n",
        what, ms.size(), sorted[sorted.size() / 2], sorted[sorted.size() * 99 / 100], sorted.back(),
        sorted.back() / refreshMs, 1000.0 * double(ms.size()) / total, missed, cpuPerFrame,
        cpuPerFrame * 60 / 1000);
  }
};

// Frames for `seconds` of real time, or until `stop` holds.
template <typename Stop>
Figures frames(app::ChessApp& game, double seconds, Stop stop) {
  Figures f;
  const double cpuStart = processCpuMs();
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  auto t = Clock::now();
  while (t < end && !stop()) {
    game.run(1);
    const auto drawn = Clock::now();
    f.ms.push_back(std::chrono::duration<double, std::milli>(drawn - t).count());
    t = drawn;
  }
  f.cpuMs = processCpuMs() - cpuStart;
  return f;
}

// The pointer moved to (x, y), then a press and release of the left button; the time of the two
// frames that take the press, in milliseconds.
double click(app::ChessApp& game, int x, int y) {
  platform::AppEvent e;
  e.kind = platform::EventKind::MouseMove;
  e.x = x;
  e.y = y;
  game.sendMessage(e);
  game.run(2);
  e.kind = platform::EventKind::MouseButtonDown;
  e.button = 1;
  game.sendMessage(e);
  e.kind = platform::EventKind::MouseButtonUp;
  game.sendMessage(e);
  const auto t = Clock::now();
  game.run(2);
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

void clickSquare(app::ChessApp& game, int file, int rank) {
  const board::Camera& c = game.camera();
  const platform::Matrix world = board::squareWorld(file, rank, board::boardWorld(c.yaw, c.pitch));
  const platform::Matrix all =
      platform::multiply(platform::multiply(world, c.view()), c.projection);
  const platform::Vec3 p = platform::transformCoord({0, 0, 0}, all);
  click(game, int((p.x + 1) * 0.5f * float(game.backBufferWidth())),
        int((1 - p.y) * 0.5f * float(game.backBufferHeight())));
}

// Empty saved games game000000.ech, game000001.ech, ... until `folder` holds `count` of them.
void fillSaves(const std::filesystem::path& folder, long count) {
  std::filesystem::create_directories(folder);
  for (long i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "game%06ld.ech", i);
    const std::filesystem::path path = folder / name;
    if (!std::filesystem::exists(path)) std::ofstream{path};
  }
}

// In play: the menu shown, "Load/save a game", then "Load a game"; the pointer over the first
// file of the browser. The time of the two frames that take the click opening it, in
// milliseconds; a negative number when it did not open.
double openLoadBrowser(app::ChessApp& game) {
  game.apply({input::InputCommand::Kind::ShowMenu});
  click(game, 10, 20 * 7 + 5);
  const double opening = click(game, 10, 20 * 1 + 5);
  platform::AppEvent e;
  e.kind = platform::EventKind::MouseMove;
  e.x = 120;
  e.y = game.backBufferHeight() / 2 + 105;
  game.sendMessage(e);
  game.run(1);
  return game.uiState().entry == ui::Entry::Load ? opening : -1;
}

std::vector<long> numberList(const char* text) {
  std::vector<long> numbers;
  for (char* end = nullptr;; text = end + 1) {
    numbers.push_back(std::strtol(text, &end, 10));
    if (*end != ',') break;
  }
  return numbers;
}

}  // namespace

int main(int argc, char** argv) {
  int model = 1;
  double demoSeconds = 5, playSeconds = 3, searchSeconds = 20, browserSeconds = 3;
  bool paced = true;
  std::vector<long> saveCounts;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--unpaced")) paced = false;
  }
  for (int i = 1; i + 1 < argc; ++i) {
    if (!std::strcmp(argv[i], "--play-seconds")) playSeconds = std::atof(argv[i + 1]);
    if (!std::strcmp(argv[i], "--model")) model = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--demo-seconds")) demoSeconds = std::atof(argv[i + 1]);
    if (!std::strcmp(argv[i], "--search-seconds")) searchSeconds = std::atof(argv[i + 1]);
    if (!std::strcmp(argv[i], "--browser-seconds")) browserSeconds = std::atof(argv[i + 1]);
    if (!std::strcmp(argv[i], "--saves")) saveCounts = numberList(argv[i + 1]);
  }
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("korvelan-frame-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "settings.ini")
      << "Reflexion=" << int(searchSeconds * 1000)
      << "\nDetails=1\nWidth=1280\nHeight=800\nModele=" << model << "\n";

  app::AppOptions options;
  options.settingsFolder = folder;
  options.savesFolder = folder / "saves";
  options.startFullScreen = false;
  options.hiddenWindow = !paced;
  options.vsync = paced;  // unpaced: every frame as fast as it can be drawn
  options.quietErrors = true;
  app::ChessApp game(options);
  if (game.create() != platform::AppResult::Ok) {
    std::filesystem::remove_all(folder);
    return 1;
  }

  std::printf("piece set %d, %dx%d, %s, %s\n", model, game.backBufferWidth(),
              game.backBufferHeight(), game.deviceStats().c_str(),
              paced ? "paced at 60 Hz in the shown window" : "unpaced, hidden window");
  frames(game, demoSeconds, [] { return false; }).print("title demo");
  std::printf("%-22s %.1f MiB resident after it\n", "", residentMiB());

  click(game, 640, 400 - 75);  // "New game"
  Game& g = game.game();
  frames(game, 2, [&] {
    const GameView v = g.view();
    return v.inputAllowed && !v.animation.active;
  });
  frames(game, playSeconds, [] { return false; }).print("game, human to move");
  for (const long count : saveCounts) {
    fillSaves(options.savesFolder, count);
    const double opening = openLoadBrowser(game);
    if (opening < 0) {
      std::fprintf(stderr, "the Load browser did not open\n");
      std::filesystem::remove_all(folder);
      return 1;
    }
    const std::string what = "browser, " + std::to_string(count) + " saves";
    frames(game, browserSeconds, [] { return false; }).print(what.c_str());
    std::printf("%-22s %.2f ms for the two frames of the click opening it\n", "", opening);
    game.apply({input::InputCommand::Kind::Escape});
    game.run(2);
  }
  if (searchSeconds <= 0) {
    std::filesystem::remove_all(folder);
    return 0;
  }
  clickSquare(game, 5, 2);
  clickSquare(game, 5, 4);
  frames(game, 5, [&] {
    const GameView v = g.view();
    return !v.inputAllowed && !v.animation.active;
  });
  frames(game, searchSeconds, [&] { return g.view().inputAllowed; }).print("computer thinking");
  std::filesystem::remove_all(folder);
  return 0;
}
