// Constant tables of the engine that callers outside engine/ do not need: piece movement on the
// bordered board, material values and the piece-square tables of the evaluation.
#pragma once

#include <array>
#include <cstdint>

namespace korvelan::tables {

// ---- Movement on the 10 x 12 bordered board ------------------------------------------------

constexpr std::array<bool, 6> isSlider = {false, false, true, true, true, false};
constexpr std::array<int, 6> directionCount = {0, 8, 4, 4, 8, 8};
constexpr int directions[6][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {-21, -19, -12, -8, 8, 12, 19, 21},
    {-11, -9, 9, 11, 0, 0, 0, 0},
    {-10, -1, 1, 10, 0, 0, 0, 0},
    {-11, -10, -9, -1, 1, 9, 10, 11},
    {-11, -10, -9, -1, 1, 9, 10, 11},
};

// ---- Evaluation -----------------------------------------------------------------------------

constexpr std::array<int32_t, 6> materialValue = {110, 433, 427, 685, 1320, 0};

// Piece-square tables from White's side, rank 8 first; a Black piece on sq reads sq ^ 56.
constexpr int mirrorSquare(int sq) { return sq ^ 56; }

constexpr std::array<int32_t, 64> pawnSquareBonus = {
    0, 0,  0,  0,   0,   0,  0,  0,   //
    5, 10, 15, 20,  20,  15, 10, 5,   //
    4, 8,  12, 16,  16,  12, 8,  4,   //
    3, 6,  9,  12,  12,  9,  6,  3,   //
    2, 4,  6,  8,   8,   6,  4,  2,   //
    1, 2,  3,  -10, -10, 3,  2,  1,   //
    0, 0,  0,  -40, -40, 0,  0,  0,   //
    0, 0,  0,  0,   0,   0,  0,  0,   //
};

constexpr std::array<int32_t, 64> knightSquareBonus = {
    -10, -10, -10, -10, -10, -10, -10, -10,  //
    -10, 0,   0,   0,   0,   0,   0,   -10,  //
    -10, 0,   5,   5,   5,   5,   0,   -10,  //
    -10, 0,   5,   10,  10,  5,   0,   -10,  //
    -10, 0,   5,   10,  10,  5,   0,   -10,  //
    -10, 0,   5,   5,   5,   5,   0,   -10,  //
    -10, 0,   0,   0,   0,   0,   0,   -10,  //
    -10, -30, -10, -10, -10, -10, -30, -10,  //
};

constexpr std::array<int32_t, 64> bishopSquareBonus = {
    -10, -10, -10, -10, -10, -10, -10, -10,  //
    -10, 0,   0,   0,   0,   0,   0,   -10,  //
    -10, 0,   5,   5,   5,   5,   0,   -10,  //
    -10, 0,   5,   10,  10,  5,   0,   -10,  //
    -10, 0,   5,   10,  10,  5,   0,   -10,  //
    -10, 0,   5,   5,   5,   5,   0,   -10,  //
    -10, 0,   0,   0,   0,   0,   0,   -10,  //
    -10, -10, -20, -10, -10, -20, -10, -10,  //
};

constexpr std::array<int32_t, 64> kingMiddleSquareBonus = {
    -40, -40, -40, -40, -40, -40, -40, -40,  //
    -40, -40, -40, -40, -40, -40, -40, -40,  //
    -40, -40, -40, -40, -40, -40, -40, -40,  //
    -40, -40, -40, -40, -40, -40, -40, -40,  //
    -40, -40, -40, -40, -40, -40, -40, -40,  //
    -40, -40, -40, -40, -40, -40, -40, -40,  //
    -20, -20, -20, -20, -20, -20, -20, -20,  //
    0,   20,  40,  -20, 0,   -20, 40,  20,   //
};

constexpr std::array<int32_t, 64> kingEndSquareBonus = {
    0,  10, 20, 30, 30, 20, 10, 0,   //
    10, 20, 30, 40, 40, 30, 20, 10,  //
    20, 30, 40, 50, 50, 40, 30, 20,  //
    30, 40, 50, 60, 60, 50, 40, 30,  //
    30, 40, 50, 60, 60, 50, 40, 30,  //
    20, 30, 40, 50, 50, 40, 30, 20,  //
    10, 20, 30, 40, 40, 30, 20, 10,  //
    0,  10, 20, 30, 30, 20, 10, 0,   //
};

// What a piece adds to its side's total wherever the pawns stand: its material, and for knights
// and bishops the square bonus (low 32 bits); and its piece material, 0 for pawns and kings
// (high 32 bits). By side (0 White, 1 Black), kind and square.
struct PieceSquareValues {
  uint64_t packed[2][6][64];
};

constexpr PieceSquareValues makePieceSquareValues() {
  PieceSquareValues v{};
  for (int side = 0; side < 2; ++side) {
    for (int kind = 0; kind < 6; ++kind) {
      for (int sq = 0; sq < 64; ++sq) {
        const int t = side == 0 ? sq : mirrorSquare(sq);
        int32_t total = materialValue[kind];
        if (kind == 1) total += knightSquareBonus[t];
        if (kind == 2) total += bishopSquareBonus[t];
        const int32_t pieceMaterial = (kind >= 1 && kind <= 4) ? materialValue[kind] : 0;
        v.packed[side][kind][sq] = uint64_t(uint32_t(pieceMaterial)) << 32 | uint32_t(total);
      }
    }
  }
  return v;
}

inline constexpr PieceSquareValues pieceSquareValues = makePieceSquareValues();

// Above this much piece material of the opponent a king is scored by its shelter.
constexpr int32_t kingSafetyThreshold = 1200;
constexpr int32_t kingSafetyScale = 3100;

// ---- Search ---------------------------------------------------------------------------------

constexpr int MateScore = 10000;
constexpr int MateThreshold = 9000;
constexpr int32_t CaptureBase = 1000000;
constexpr int32_t BestLineBonus = 10000000;

}  // namespace korvelan::tables
