// korvelan2-speech-bench: what speaking costs the interface thread. The words of a game's last
// move and of the position on request are made by replaying the game from its start, so their
// time grows with the game: they are timed after 40, 200 and 398 plies of a game of legal moves
// (the same game every run). Then Speaker::say, which starts a speech program and returns, with
// a stand-in program that ends at once. Each figure is the median of its runs, in microseconds.
//
//   korvelan2-speech-bench [runs]     (default 51)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include "game/spoken.h"
#include "platform/speech.h"

namespace {

using namespace korvelan;

double medianMicros(int runs, const std::function<void()>& work) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    times.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// A game of `plies` legal moves: at each ply a move drawn by a fixed sequence among the legal
// moves that take nothing (any legal move when all take), so that the game goes on long; fewer
// plies when it ends first.
GameView longGame(int plies) {
  GameView view;
  auto engine = std::make_unique<Engine>();
  engine->resetPosition();
  engine->generateMoves();
  uint32_t seed = 12345;
  for (int ply = 0; ply < plies; ++ply) {
    std::vector<Move> legal, captures;
    for (int i = engine->listBegin(); i < engine->listEnd(); ++i) {
      const Move move = engine->moveStack[i].move;
      if (engine->playMove(move)) {
        engine->undoMove();
        (move.has(Capture) ? captures : legal).push_back(move);
      }
    }
    if (legal.empty()) legal = captures;
    if (legal.empty()) break;
    seed = seed * 1103515245u + 12345u;
    // From the drawn move on, the first that does not end the game.
    bool played = false;
    for (size_t k = 0; k < legal.size() && !played; ++k) {
      const Move move = legal[((seed >> 16) + k) % legal.size()];
      const PieceKind mover = engine->boardPiece[move.from()];
      playGameMove(*engine, move);
      if (noMoveLeft(engine->classifyPosition())) {
        takeBackGameMoves(*engine, 1);
        continue;
      }
      view.moves.push_back({move, mover});
      played = true;
    }
    if (!played) break;
  }
  view.plyCount = view.viewedPly = int(view.moves.size());
  return view;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 51;
  if (runs < 1) {
    std::fprintf(stderr, "usage: korvelan2-speech-bench [runs]\n");
    return 2;
  }
  for (const int plies : {40, 200, 398}) {
    const GameView view = longGame(plies);
    size_t length = 0;
    const double move =
        medianMicros(runs, [&] { length += spokenPly(view, view.plyCount - 1).size(); });
    const double position = medianMicros(runs, [&] { length += spokenPosition(view).size(); });
    const double pieces =
        medianMicros(runs, [&] { length += spokenPieces(view.board, Side::White).size(); });
    std::printf(
        "%3d plies: last move %7.1f us, position %7.1f us, pieces %5.1f us (%zu characters made in "
        "all)\n",
        view.plyCount, move, position, pieces, length);
  }

  // A stand-in speech program that ends at once, in a folder of its own.
  std::string folder = (std::filesystem::temp_directory_path() / "korvelan-bench-XXXXXX").string();
  if (!::mkdtemp(folder.data())) return 1;
  const std::filesystem::path program = std::filesystem::path(folder) / "espeak-ng";
  std::ofstream(program) << "#!/bin/sh\nexit 0\n";
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  {
    platform::Speaker speaker({folder, {}});
    if (speaker.waitForProgram() != platform::SpeechProgram::EspeakNg) return 1;
    const double say = medianMicros(runs, [&] { speaker.say("Knight takes f6, check"); });
    const double reap = medianMicros(runs, [&] { speaker.reap(); });
    std::printf("say %.1f us, reap %.1f us (%d children not yet reaped)\n", say, reap,
                speaker.running());
  }
  std::filesystem::remove_all(folder);
  return 0;
}
