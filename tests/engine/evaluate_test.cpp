// The static evaluation against scores worked out by hand from the evaluation rules.
#include <gtest/gtest.h>

#include "tests/engine/engine_test_util.h"

namespace korvelan {
namespace {

struct EvalCase {
  const char* what;
  const char* fen;
  int score;
};

// Each figure is the side to move's total minus the other side's, worked out term by term.
const EvalCase evalCases[] = {
    {"start position, White to move", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
     0},
    {"start position, Black to move", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1",
     0},
    // 330 + king 40 * 1320 / 3100 = 17 against 1320 + 330 + end-table king 30.
    {"lone queen keeps the shelter term", "3qk3/5ppp/8/8/8/8/5PPP/6K1 w - - 0 1", -1333},
    {"lone queen, other side to move", "3qk3/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", 1333},
    // Rook and knight make 1118: the White king reads the end table (10).
    {"rook and knight switch to the end table", "1n1rk3/5ppp/8/8/8/8/5PPP/6K1 w - - 0 1", -1123},
    // c3: 3 - 10 doubled - 20 isolated + 40 passed; c2: 0 - 20 + 20.
    {"doubled isolated passed pawns", "4k3/8/8/8/8/2P5/2P5/4K3 w - - 0 1", 233},
    {"passed pawn on rank 7", "4k3/P7/8/8/8/8/8/4K3 w - - 0 1", 215},
    {"passed Black pawn on rank 2", "4k3/8/8/8/8/8/p7/4K3 b - - 0 1", 215},
    // d3: -10 - 8 backward + 40; c4 and e4: table + 60.
    {"backward pawn", "4k3/8/8/8/2P1P3/3P4/8/4K3 w - - 0 1", 486},
    // King g1: (40 - 15 - 15 - 35 / 2) * 1320 / 3100 = -2.
    {"broken king-side shelter", "3qk3/8/8/8/8/5p2/6PP/6K1 w - - 0 1", -1214},
    // Black king e8 on three files without pawns: -30 * 1320 / 3100 = -12.
    {"king on open central files", "4k3/8/8/8/8/8/8/3QK3 b - - 0 1", -1362},
    {"rook on an open file and rank 7", "4k3/R6p/8/8/8/8/8/4K3 w - - 0 1", 610},
    {"rook on a half-open file", "4k3/7p/8/8/8/8/8/4K2R w - - 0 1", 585},
    {"Black rook on an open file and rank 2", "4k3/8/8/8/8/8/r7/4K3 b - - 0 1", 720},
};

TEST(Evaluate, HandWorkedScores) {
  for (const EvalCase& c : evalCases) {
    auto e = testing::engineAt(c.fen);
    EXPECT_EQ(e->evaluate(), c.score) << c.what;
  }
}

TEST(Evaluate, WorkingTablesOfTheStartPosition) {
  auto e = std::make_unique<Engine>();
  e->evaluate();
  for (int s = 0; s < 2; ++s) {
    EXPECT_EQ(e->pieceMaterial[s], 2 * 433 + 2 * 427 + 2 * 685 + 1320);
    EXPECT_EQ(e->pawnMaterial[s], 8 * 110);
  }
  EXPECT_EQ(e->backPawnRow[0][0], 0);
  EXPECT_EQ(e->backPawnRow[0][9], 0);
  EXPECT_EQ(e->backPawnRow[1][0], 7);
  EXPECT_EQ(e->backPawnRow[1][9], 7);
  for (int slot = 1; slot <= 8; ++slot) {
    EXPECT_EQ(e->backPawnRow[0][slot], 6);
    EXPECT_EQ(e->backPawnRow[1][slot], 1);
    EXPECT_EQ(e->kingShield(Side::White, slot), 0);
    EXPECT_EQ(e->kingShield(Side::Black, slot), 0);
  }
}

struct ShieldCase {
  const char* fen;
  int slot;
  int white;
  int black;
};

TEST(Evaluate, KingShieldParts) {
  const ShieldCase cases[] = {
      {"3qk3/5ppp/8/8/8/8/5P1P/6K1 w - - 0 1", 7, -25, 0 - 15},           // no White g-pawn
      {"3qk3/5p1p/8/8/8/6p1/5P1P/6K1 w - - 0 1", 7, -25 - 10, -20 - 15},  // Black g-pawn on g3
      {"4k3/8/8/8/6p1/8/6P1/6K1 w - - 0 1", 7, 0 - 5, -20 + 0},           // Black g-pawn on g4
      {"4k3/6p1/6P1/8/8/8/8/6K1 w - - 0 1", 7, -20 + 0, 0 - 10},          // White pawn on g6
      {"4k3/8/6p1/6P1/8/8/8/6K1 w - - 0 1", 7, -20, -10 - 5},             // pawns on g5 and g6
      {"4k3/8/8/8/8/6P1/8/6K1 w - - 0 1", 7, -10 - 15, -25 + 0},          // White pawn on g3
  };
  for (const ShieldCase& c : cases) {
    auto e = testing::engineAt(c.fen);
    e->evaluate();
    EXPECT_EQ(e->kingShield(Side::White, c.slot), c.white) << c.fen;
    EXPECT_EQ(e->kingShield(Side::Black, c.slot), c.black) << c.fen;
  }
}

}  // namespace
}  // namespace korvelan
