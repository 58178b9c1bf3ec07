// korvelan2-bench: perft from the start position and fixed-depth searches of middlegame
// positions, with nodes, time and nodes per second. The search node total is a signature of the
// search: any change to what the search does shows up as a different number. The engine tests
// pin the total of `korvelan2-bench 1 5` (tests/engine/search_signature_test.cpp).
//
//   korvelan2-bench [perft-depth [search-depth]]     (defaults 6 and 7)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "bench/engine/bench_positions.h"
#include "engine/engine.h"

namespace {

using korvelan::Engine;
using korvelan::IterationInfo;

// Published leaf counts of the start position, depths 1 to 8.
constexpr uint64_t startLeaves[9] = {1,       20,        400,           8902,          197281,
                                     4865609, 119060324, 3195901860ull, 84998978956ull};

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int perftDepth = argc > 1 ? std::atoi(argv[1]) : 6;
  const int searchDepth = argc > 2 ? std::atoi(argv[2]) : 7;
  if (perftDepth < 1 || perftDepth > 8 || searchDepth < 1 || searchDepth > 20) {
    std::fprintf(stderr, "usage: korvelan2-bench [perft-depth 1-8 [search-depth 1-20]]\n");
    return 2;
  }
  auto engine = std::make_unique<Engine>();

  // Perft: every move below the root is made with playMove and taken back. The moves made are the
  // nodes of the tree below the root, i.e. the leaf counts of all the shallower depths as well.
  uint64_t shallower = 0;
  for (int d = 1; d < perftDepth; ++d) shallower += engine->perft(d);
  const auto perftStart = std::chrono::steady_clock::now();
  const uint64_t leaves = engine->perft(perftDepth);
  const double perftSeconds = secondsSince(perftStart);
  const uint64_t movesMade = shallower + leaves;
  std::printf("perft %d (start position): %llu leaves, %llu moves made, %.3f s, %.2f M moves/s\n",
              perftDepth, static_cast<unsigned long long>(leaves),
              static_cast<unsigned long long>(movesMade), perftSeconds,
              double(movesMade) / perftSeconds / 1e6);
  if (leaves != startLeaves[perftDepth]) {
    std::fprintf(stderr, "wrong leaf count: expected %llu\n",
                 static_cast<unsigned long long>(startLeaves[perftDepth]));
    return 1;
  }

  // Fixed-depth searches.
  uint64_t totalNodes = 0;
  double totalSeconds = 0;
  for (const char* fen : korvelan::bench::searchPositions) {
    if (!engine->setFromFen(fen)) {
      std::fprintf(stderr, "bad position: %s\n", fen);
      return 1;
    }
    uint64_t nodes = 0;
    int score = 0;
    std::string best;
    engine->onIteration = [&](const IterationInfo& info) {
      nodes = info.nodes;
      score = info.score;
      best = info.bestLineLength > 0 ? korvelan::moveToText(info.bestLine[0]) : "-";
    };
    engine->depthLimit = searchDepth;
    engine->timeLimitMs = 1 << 30;
    engine->clearStop();
    const auto start = std::chrono::steady_clock::now();
    engine->runSearch(false);
    const double seconds = secondsSince(start);
    totalNodes += nodes;
    totalSeconds += seconds;
    std::printf("search depth %d: %12llu nodes %8.3f s %6.2f M nodes/s  score %5d  best %-5s  %s\n",
                searchDepth, static_cast<unsigned long long>(nodes), seconds,
                double(nodes) / seconds / 1e6, score, best.c_str(), fen);
  }
  std::printf("search total: %llu nodes, %.3f s, %.2f M nodes/s\n",
              static_cast<unsigned long long>(totalNodes), totalSeconds,
              double(totalNodes) / totalSeconds / 1e6);
  return 0;
}
