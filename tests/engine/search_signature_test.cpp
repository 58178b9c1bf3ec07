// The search's signature: for fixed positions and depths, the nodes the search visits, the score
// of its last completed iteration and the move it leaves as the best. Move order, pruning,
// extensions, the capture search and the evaluation all show in these figures, so a change to
// any of them that was not meant to alter the search fails here. A change that is meant to
// records the new figures (a failing row prints them) and says why they moved.
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>

#include "bench/engine/bench_positions.h"
#include "tests/engine/engine_test_util.h"

namespace korvelan {
namespace {

struct Signature {
  uint64_t nodes;    // the node count when the search returns
  int score;         // of the last completed iteration
  std::string best;  // principalVariation[0][0], the move the game plays; "-" for none
  bool operator==(const Signature&) const = default;
};

void PrintTo(const Signature& s, std::ostream* out) {
  *out << "{" << s.nodes << ", " << s.score << ", \"" << s.best << "\"}";
}

// A fixed-depth search with a clock that never runs out; stopAfter > 0 requests a stop after
// that iteration, which the search sees at its next clock check, always at the same node.
Signature searchSignature(Engine& e, int depth, int stopAfter = 0) {
  int score = 0;
  e.onIteration = [&](const IterationInfo& info) {
    score = info.score;
    if (info.depth == stopAfter) e.requestStop();
  };
  e.depthLimit = depth;
  e.timeLimitMs = 600000;
  e.clearStop();
  e.runSearch(false);
  e.onIteration = nullptr;
  const Move best = e.principalVariation[0][0];
  return {uint64_t(uint32_t(e.nodeCount)), score, best.isNone() ? "-" : moveToText(best)};
}

std::vector<std::string> words(const char* text) {
  std::vector<std::string> list;
  std::istringstream in(text);
  for (std::string word; in >> word;) list.push_back(word);
  return list;
}

struct SignatureCase {
  const char* fen;
  const char* moves;  // coordinate texts played first, as the game plays them
  int depth;
  int stopAfter;
  uint64_t nodes;
  int score;
  const char* best;
};

TEST(SearchSignature, FixedPositionsAndDepths) {
  const SignatureCase cases[] = {
      // Openings, middlegames and the standard test positions.
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "", 5, 0, 33017, 35, "e2e4"},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", "", 4, 0, 60190, 36,
       "d5e6"},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", "", 7, 0, 1040085, 7, "b4c4"},
      {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", "", 4, 0, 49785, -607,
       "c4c5"},
      {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", "", 4, 0, 49347,
       72, "c3d5"},
      {"r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4", "", 5, 0, 181750, 20,
       "e1g1"},
      {"2rq1rk1/pb1nbppp/1p2pn2/2pp4/2PP4/1P2PN2/PB1NBPPP/R2Q1RK1 w - - 0 11", "", 5, 0, 198548, -3,
       "c4d5"},
      // Knights out and back: repetitions inside the tree.
      {"r1bqkb1r/pppp1ppp/2n2n2/4p3/4P3/2N2N2/PPPP1PPP/R1BQKB1R w KQkq - 4 4",
       "c3b1 c6b8 b1c3 b8c6", 5, 0, 156434, 29, "f1b5"},
      // Near the fifty-move limit.
      {"8/8/4k3/8/2R5/8/3K4/7r w - - 96 120", "", 6, 0, 57048, 0, "c4c7"},
      // Root in check; mate scores end the deepening.
      {"7k/5Npp/8/8/2B5/8/8/R5K1 b - - 0 1", "", 4, 0, 409, -9998, "h8g8"},
      {"k7/8/2K5/8/8/8/8/7R w - - 0 1", "", 6, 0, 2978, 9997, "c6c7"},
      // Stopped after the third iteration: what the abandoned fourth left behind counts too.
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", "", 8, 3, 14336, 32,
       "e2a6"},
      {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", "", 8, 3, 5120,
       72, "c3d5"},
      // Positions reached by random legal moves, the history of the game below the root.
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
       "h2h3 b8c6 b2b4 h7h6 d2d3 g7g5 c1a3 g5g4 h1h2 d7d5 e1d2 b7b5 e2e3 c8d7 d1e2 e7e5 d2e1 f7f6 "
       "e2g4 f8d6 f1e2 g8e7 a3c1 h8f8 g4g5 a7a6 e3e4 d6b4 e1d1 h6h5 c1d2 b4c5 g5h5 e7g6 d2a5 c6a5 "
       "d1e1 c5f2 e1d2",
       4, 0, 21122, 477, "f8g8"},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
       "e5g4 c7c6 e1c1 a6c4 f3h3 g7h6 d2f4 a8d8 e2f1 h8g8 f4h6 e7f8 d1e1 c4d3 h6d2 c6c5", 4, 0,
       25920, 1475, "g4f6"},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
       "b4b1 h5f5 b1d1 c7c5 g2g4 c5c4 d1h1 h4g5 a5b6 f5d5 b6b7 d5d4 h1g1 g5h4 b5b6 f4f3 b7c8 d4d1 "
       "g4g5 f3e2 c8b7 h4h5 g1e1 d6d5 b7c7 d1c1 c7d8 c1a1 d8d7",
       4, 0, 2249, 1074, "a1e1"},
      {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
       "d2d4 a3d3 b4c5 b6c5 h6f5 d3d1", 4, 0, 13654, -404, "f5g7"},
      {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
       "c4e6 f2d1 c1f4 d1b2 e1d2 e7c5 h1c1 d8c7 f4g3 h8g8 d7d8r c7d8 d2e1 f8e7 e2f4 d8e8 f4g6 e7d8 "
       "g3c7 d8c7",
       4, 0, 9467, -2481, "g6f4"},
      {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
       "a1b1 c5e3 g5f6 a6a5 c3d5 h7h5 f3h4 e7f6 e2d1 f6f3 d1c1 f3f2 f1f2 g8h7 c1d2 h7g8 c4b3 g4d1 "
       "b1a1 c6b4 c2c3 f8c8 d5b4 a8a7",
       4, 0, 13590, 2336, "b3f7"},
      {"4k3/1P4p1/8/3pP3/8/8/6P1/R3K2R w KQ d6 0 1",
       "g2g3 e8f8 h1h7 f8e8 e1e2 e8d7 h7g7 d7d8 a1d1 d8e8 d1h1 e8d8 h1h5 d8e8", 4, 0, 248, 9999,
       "b7b8q"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 90 60", "h8h7 a1b1 e8d7 h1h2 a8a7 b1d1 d7c8 d1d6 h7c7", 4,
       0, 11612, 0, "d6b6"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "c2c4 h7h5 f2f3 g8f6 c4c5 d7d5",
       4, 0, 9648, -73, "d2d4"},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
       "f3g4 b6c4 d2f4 h3g2 g4e6 b4c3 e6a6 h8h6 e5c6 e7e6 a6b7 e6e4 h1g1 a7a5 b7b4 h6h4 c6e5 e4e5 "
       "g1h1 e5e2 e1e2 f6e4 b4e7 e8e7 b2b3 e4c5 e2e1 e7f6",
       4, 0, 3888, -1189, "h1g1"},
  };
  for (const SignatureCase& c : cases) {
    auto e = testing::engineAt(c.fen);
    ASSERT_TRUE(testing::playTexts(*e, words(c.moves))) << c.fen << " " << c.moves;
    const testing::PositionCopy before(*e);
    EXPECT_EQ(searchSignature(*e, c.depth, c.stopAfter), (Signature{c.nodes, c.score, c.best}))
        << c.fen << " after \"" << c.moves << "\", depth " << c.depth;
    EXPECT_EQ(e->searchAborted, c.stopAfter != 0) << c.fen;
    testing::expectSamePosition(before, testing::PositionCopy(*e));
  }
}

// The total that `korvelan2-bench 1 5` prints on its last line.
TEST(SearchSignature, BenchPositionsTotal) {
  auto e = std::make_unique<Engine>();
  uint64_t total = 0;
  for (const char* fen : bench::searchPositions) {
    ASSERT_TRUE(e->setFromFen(fen)) << fen;
    total += searchSignature(*e, 5).nodes;
  }
  EXPECT_EQ(total, 1273019u);
}

}  // namespace
}  // namespace korvelan
