// Constant tables of the engine that callers outside engine/ do not need: piece movement on the
// bordered board, the castling rules, material values and the piece-square tables of the
// evaluation.
#pragma once

#include <array>
#include <cstdint>

namespace korvelan::tables {

// ---- Movement on the 10 x 12 bordered board ------------------------------------------------

constexpr std::array<bool, 6> isSlider = {false, false, true, true, true, false};
constexpr std::array<int, 6> directionCount = {0, 8, 4, 4, 8, 8};
constexpr int directions[6][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},         {-21, -19, -12, -8, 8, 12, 19, 21},
    {-11, -9, 9, 11, 0, 0, 0, 0},     {-10, -1, 1, 10, 0, 0, 0, 0},
    {-11, -10, -9, -1, 1, 9, 10, 11}, {-11, -10, -9, -1, 1, 9, 10, 11},
};

// ---- Castling -------------------------------------------------------------------------------

// The castling rights are bits: 1 White king side, 2 White queen side, 4 Black king side, 8 Black
// queen side. A move keeps the rights in the masks of its origin and its destination, so a move
// from or to the first square of a king or a rook ends the rights that go with that piece.
constexpr std::array<int32_t, 64> makeCastleKeepMask() {
  std::array<int32_t, 64> m{};
  for (auto& v : m) v = 15;
  m[0] = 7;
  m[4] = 3;
  m[7] = 11;
  m[56] = 13;
  m[60] = 12;
  m[63] = 14;
  return m;
}

inline constexpr std::array<int32_t, 64> castleKeepMask = makeCastleKeepMask();

// One castling, named by the king's destination: the squares between king and rook that must be
// empty, the squares the king passes and lands on that must not be attacked, and the rook's move.
struct CastleRule {
  int kingTo;
  int mustBeEmpty[3];
  int emptyCount;
  int mustBeSafe[2];
  int rookFrom, rookTo;
};

inline constexpr CastleRule castleRules[4] = {
    {62, {61, 62, 0}, 2, {61, 62}, 63, 61},
    {58, {57, 58, 59}, 3, {58, 59}, 56, 59},
    {6, {5, 6, 0}, 2, {5, 6}, 7, 5},
    {2, {1, 2, 3}, 3, {2, 3}, 0, 3},
};

// The rule of the castling whose king lands on kingTo; nullptr for any other square.
constexpr const CastleRule* castleRuleFor(int kingTo) {
  for (const CastleRule& rule : castleRules)
    if (rule.kingTo == kingTo) return &rule;
  return nullptr;
}

// ---- Evaluation -----------------------------------------------------------------------------

constexpr std::array<int32_t, 6> materialValue = {110, 433, 427, 685, 1320, 0};

// Piece-square tables from White's side, rank 8 first; a Black piece on sq reads sq ^ 56.
constexpr int mirrorSquare(int sq) {
  return sq ^ 56;
}

constexpr std::array<int32_t, 64> pawnSquareBonus = {
    0, 0,  0,  0,   0,   0,  0,  0,  //
    5, 10, 15, 20,  20,  15, 10, 5,  //
    4, 8,  12, 16,  16,  12, 8,  4,  //
    3, 6,  9,  12,  12,  9,  6,  3,  //
    2, 4,  6,  8,   8,   6,  4,  2,  //
    1, 2,  3,  -10, -10, 3,  2,  1,  //
    0, 0,  0,  -40, -40, 0,  0,  0,  //
    0, 0,  0,  0,   0,   0,  0,  0,  //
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
