// Bitboard tables of the engine: bit n stands for square n (0 = a8 ... 63 = h1). Built at compile
// time from row and column steps that match the directions of the bordered board one for one, in
// the same order, so that every move list keeps its order.
#pragma once

#include <array>
#include <cstdint>

namespace korvelan::bitboards {

using Bitboard = uint64_t;

constexpr Bitboard bit(int sq) {
  return Bitboard(1) << sq;
}
inline int lowest(Bitboard b) {
  return __builtin_ctzll(b);
}
inline int highest(Bitboard b) {
  return 63 - __builtin_clzll(b);
}
inline int count(Bitboard b) {
  return __builtin_popcountll(b);
}
// Whether exactly one bit is set: only then do the bits up to the lowest one, b ^ (b - 1),
// exceed b - 1 (for 0 both are all ones).
constexpr bool exactlyOne(Bitboard b) {
  return (b ^ (b - 1)) > b - 1;
}
static_assert(!exactlyOne(0) && exactlyOne(1) && exactlyOne(bit(63)) && exactlyOne(bit(20)) &&
              !exactlyOne(bit(0) | bit(63)) && !exactlyOne(bit(5) | bit(6)) &&
              !exactlyOne(~Bitboard(0)));

// The eight directions of queens and kings in generation order, as (row, column) steps:
// -11 -10 -9 -1 +1 +9 +10 +11 on the bordered board.
constexpr int directionRow[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
constexpr int directionColumn[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
// Directions 0-3 lead to lower square numbers, 4-7 to higher ones.
constexpr bool towardsHigher(int direction) {
  return direction >= 4;
}
// Diagonal: 0, 2, 5 and 7, as bits of a mask (the same as both steps being non-zero).
constexpr bool isDiagonal(int direction) {
  return (0xA5u >> direction) & 1u;
}
static_assert([] {
  for (int d = 0; d < 8; ++d)
    if (isDiagonal(d) != (directionRow[d] != 0 && directionColumn[d] != 0)) return false;
  return true;
}());

// Bishop directions -11 -9 9 11 and rook directions -10 -1 1 10 as indices of the eight.
constexpr int bishopDirections[4] = {0, 2, 5, 7};
constexpr int rookDirections[4] = {1, 3, 4, 6};

constexpr int queenDirections[8] = {0, 1, 2, 3, 4, 5, 6, 7};

// The directions of a sliding piece kind (2 bishop, 3 rook, 4 queen) in generation order.
struct DirectionSet {
  const int* directions;
  int count;
};
constexpr DirectionSet slidingDirections(int kind) {
  return kind == 2   ? DirectionSet{bishopDirections, 4}
         : kind == 3 ? DirectionSet{rookDirections, 4}
                     : DirectionSet{queenDirections, 8};
}

// Knight steps -21 -19 -12 -8 8 12 19 21 as (row, column).
constexpr int knightRow[8] = {-2, -2, -1, -1, 1, 1, 2, 2};
constexpr int knightColumn[8] = {-1, 1, -2, 2, -2, 2, -1, 1};

constexpr int squareAt(int row, int column) {
  return (row < 0 || row > 7 || column < 0 || column > 7) ? -1 : row * 8 + column;
}

// Targets of a leaper in generation order, -1 terminated.
struct StepList {
  int8_t squares[9];
};

struct Tables {
  StepList knightSteps[64]{};
  StepList kingSteps[64]{};
  Bitboard knightMask[64]{};
  Bitboard kingMask[64]{};
  // Squares beyond sq in one direction, up to the edge.
  Bitboard ray[8][64]{};
  // Squares beyond sq in one direction in walking order, -1 terminated.
  int8_t raySquares[8][64][8]{};
  Bitboard rookLines[64]{};
  Bitboard bishopLines[64]{};
  // The direction from one square to another on a queen line, -1 if none.
  int8_t lineDirection[64][64]{};
  // Squares from which a pawn of a side attacks sq.
  Bitboard pawnAttackers[2][64]{};
  Bitboard fileMask[8]{};
};

constexpr Tables makeTables() {
  Tables t{};
  for (int sq = 0; sq < 64; ++sq) {
    const int row = sq >> 3, column = sq & 7;
    int n = 0, k = 0;
    for (int d = 0; d < 8; ++d) {
      const int knight = squareAt(row + knightRow[d], column + knightColumn[d]);
      if (knight >= 0) {
        t.knightSteps[sq].squares[n++] = int8_t(knight);
        t.knightMask[sq] |= bit(knight);
      }
      const int king = squareAt(row + directionRow[d], column + directionColumn[d]);
      if (king >= 0) {
        t.kingSteps[sq].squares[k++] = int8_t(king);
        t.kingMask[sq] |= bit(king);
      }
    }
    for (int i = n; i < 9; ++i) t.knightSteps[sq].squares[i] = -1;
    for (int i = k; i < 9; ++i) t.kingSteps[sq].squares[i] = -1;
    for (int other = 0; other < 64; ++other) t.lineDirection[sq][other] = -1;
    for (int d = 0; d < 8; ++d) {
      int length = 0;
      for (int r = row + directionRow[d], c = column + directionColumn[d]; squareAt(r, c) >= 0;
           r += directionRow[d], c += directionColumn[d]) {
        const int target = squareAt(r, c);
        t.ray[d][sq] |= bit(target);
        t.raySquares[d][sq][length++] = int8_t(target);
        t.lineDirection[sq][target] = int8_t(d);
      }
      for (int i = length; i < 8; ++i) t.raySquares[d][sq][i] = -1;
      (isDiagonal(d) ? t.bishopLines[sq] : t.rookLines[sq]) |= t.ray[d][sq];
    }
    // A White pawn on i attacks i - 9 (not from file a) and i - 7 (not from file h); a Black
    // pawn attacks i + 7 (not from file a) and i + 9 (not from file h).
    if (column != 0 && sq - 9 >= 0) t.pawnAttackers[0][sq - 9] |= bit(sq);
    if (column != 7 && sq - 7 >= 0) t.pawnAttackers[0][sq - 7] |= bit(sq);
    if (column != 0 && sq + 7 < 64) t.pawnAttackers[1][sq + 7] |= bit(sq);
    if (column != 7 && sq + 9 < 64) t.pawnAttackers[1][sq + 9] |= bit(sq);
    t.fileMask[column] |= bit(sq);
  }
  return t;
}

inline constexpr Tables geometry = makeTables();

// The nearest occupied square beyond sq in a direction, -1 if none.
inline int nearestBlocker(int direction, int sq, Bitboard occupied) {
  const Bitboard blockers = geometry.ray[direction][sq] & occupied;
  if (blockers == 0) return -1;
  return towardsHigher(direction) ? lowest(blockers) : highest(blockers);
}

}  // namespace korvelan::bitboards
