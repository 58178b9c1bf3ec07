// Leaf counts of the standard public perft positions against their published figures.
#include <gtest/gtest.h>

#include "tests/engine/engine_test_util.h"

namespace korvelan {
namespace {

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores. The depth counts half-moves.
struct PerftCase {
  const char* name;
  const char* fen;
  int depth;
  uint64_t leaves;
};

constexpr const char* startFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// Some of these texts stop after the en passant field; the two counts may be left out together and
// are then read as 0 and 1.
constexpr const char* kiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";
constexpr const char* position3 = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -";
constexpr const char* position4 = "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -";
// position4 with the board turned over and the colours swapped. It must give the same 9467 leaves
// at depth 3, which checks Black's move rules against White's.
constexpr const char* position4Mirrored =
    "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1";
constexpr const char* position5 = "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8";
constexpr const char* position6 =
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10";

// From the start White has 16 pawn moves and 4 knight moves, 20 in all, and Black has 20 replies
// to each, hence 400 at depth 2.
const PerftCase perftCases[] = {
    {"start1", startFen, 1, 20},          {"start2", startFen, 2, 400},
    {"start3", startFen, 3, 8902},        {"start4", startFen, 4, 197281},
    {"kiwipete1", kiwipete, 1, 48},       {"kiwipete2", kiwipete, 2, 2039},
    {"kiwipete3", kiwipete, 3, 97862},    {"position3_1", position3, 1, 14},
    {"position3_2", position3, 2, 191},   {"position3_3", position3, 3, 2812},
    {"position3_4", position3, 4, 43238}, {"position3_5", position3, 5, 674624},
    {"position4_1", position4, 1, 6},     {"position4_2", position4, 2, 264},
    {"position4_3", position4, 3, 9467},  {"position4m_3", position4Mirrored, 3, 9467},
    {"position5_1", position5, 1, 44},    {"position5_2", position5, 2, 1486},
    {"position5_3", position5, 3, 62379}, {"position6_1", position6, 1, 46},
    {"position6_2", position6, 2, 2079},  {"position6_3", position6, 3, 89890},
};

class Perft : public ::testing::TestWithParam<PerftCase> {};

TEST_P(Perft, MatchesPublishedLeafCount) {
  const PerftCase& c = GetParam();
  auto engine = testing::engineAt(c.fen);
  const testing::PositionCopy before(*engine);
  EXPECT_EQ(engine->perft(c.depth), c.leaves);
  // The count alone would not show a move taken back wrongly at the end, so the position is
  // compared as well.
  testing::expectSamePosition(before, testing::PositionCopy(*engine));
}

INSTANTIATE_TEST_SUITE_P(PublicPositions, Perft, ::testing::ValuesIn(perftCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PerftLimits, DepthZeroIsOneLeafAndTooDeepIsRefused) {
  auto engine = testing::engineAt(startFen);
  EXPECT_EQ(engine->perft(0), 1u);
  // A depth beyond the search stack gives 0, which cannot be mistaken for the single leaf of depth
  // 0. The two checks below show that no move was left played.
  EXPECT_EQ(engine->perft(MaxSearchPly + 1), 0u);
  EXPECT_EQ(engine->searchPly, 0);
  EXPECT_EQ(engine->undoCount, 0);
}

}  // namespace
}  // namespace korvelan
