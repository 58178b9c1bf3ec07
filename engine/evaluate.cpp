// The static evaluation: material, piece-square tables, pawn structure, rook files, king safety.
//
// Everything that depends on the pawns alone (the pawn terms, the rook-file bonuses, the king
// shelter sums) is worked out once per pawn structure and kept in a small cache keyed by the two
// pawn bitboards; the pieces are then visited through their bitboards, not by a board scan.
#include <cstring>

#include "engine/bitboards.h"
#include "engine/engine.h"
#include "engine/pawn_entry.h"
#include "engine/tables.h"

namespace korvelan {

namespace {

using bitboards::Bitboard;
using bitboards::geometry;
constexpr int W = int(Side::White), B = int(Side::Black);
constexpr int PawnCacheBits = 14;

// The rows of the rearmost pawn of each side on each file slot (slots 0 and 9 are sentinels):
// for White the highest row, 0 if none; for Black the lowest row, 7 if none.
void backPawnRows(Bitboard whitePawns, Bitboard blackPawns, int32_t rows[2][10]) {
  rows[W][0] = rows[W][9] = 0;
  rows[B][0] = rows[B][9] = 7;
  for (int f = 0; f < 8; ++f) {
    const Bitboard w = whitePawns & geometry.fileMask[f], b = blackPawns & geometry.fileMask[f];
    rows[W][f + 1] = w ? bitboards::highest(w) >> 3 : 0;
    rows[B][f + 1] = b ? bitboards::lowest(b) >> 3 : 7;
  }
}

// The shelter the pawns of a file slot give a side's king, from the rearmost pawn of each side
// there. The rows are read from the side's own end of the board (Black's mirrored), so that 6 is
// its second rank, and 0 for its own pawns and 7 for the enemy's mean none on the file.
int shield(const int32_t rows[2][10], int side, int slot) {
  const auto seen = [side](int row) { return side == W ? row : 7 - row; };
  int own;
  switch (seen(rows[side][slot])) {
    case 6:
      own = 0;
      break;
    case 5:
      own = -10;
      break;
    case 0:
      own = -25;
      break;
    default:
      own = -20;
      break;
  }
  int enemy;
  switch (seen(rows[1 - side][slot])) {
    case 7:
      enemy = -15;
      break;
    case 5:
      enemy = -10;
      break;
    case 4:
      enemy = -5;
      break;
    default:
      enemy = 0;
      break;
  }
  return own + enemy;
}

int whitePawnTerm(const int32_t rows[2][10], int sq) {
  const int r = sq >> 3, f = (sq & 7) + 1;
  const int32_t* own = rows[W];
  const int32_t* enemy = rows[B];
  int term = tables::pawnSquareBonus[sq];
  if (own[f] > r) term -= 10;
  if (own[f - 1] == 0 && own[f + 1] == 0)
    term -= 20;
  else if (own[f - 1] < r && own[f + 1] < r)
    term -= 8;
  if (enemy[f - 1] >= r && enemy[f] >= r && enemy[f + 1] >= r) term += (7 - r) * 20;
  return term;
}

int blackPawnTerm(const int32_t rows[2][10], int sq) {
  const int r = sq >> 3, f = (sq & 7) + 1;
  const int32_t* own = rows[B];
  const int32_t* enemy = rows[W];
  int term = tables::pawnSquareBonus[tables::mirrorSquare(sq)];
  if (own[f] < r) term -= 10;
  if (own[f - 1] == 7 && own[f + 1] == 7)
    term -= 20;
  else if (own[f - 1] > r && own[f + 1] > r)
    term -= 8;
  if (enemy[f - 1] <= r && enemy[f] <= r && enemy[f + 1] <= r) term += r * 20;
  return term;
}

}  // namespace

Engine::~Engine() = default;

int Engine::kingShield(Side side, int slot) const {
  return shield(backPawnRow, int(side), slot);
}

const Engine::PawnEntry& Engine::pawnStructure() {
  if (!pawnCache_) pawnCache_ = std::make_unique<PawnEntry[]>(size_t(1) << PawnCacheBits);
  const Bitboard wp = pieces_[W][int(PieceKind::Pawn)], bp = pieces_[B][int(PieceKind::Pawn)];
  const uint64_t key = (wp * 0x9E3779B97F4A7C15ull) ^ (bp * 0xC2B2AE3D27D4EB4Full);
  PawnEntry& entry = pawnCache_[key >> (64 - PawnCacheBits)];
  if (entry.whitePawns == wp && entry.blackPawns == bp) return entry;

  int32_t rows[2][10];
  backPawnRows(wp, bp, rows);
  entry.whitePawns = wp;
  entry.blackPawns = bp;
  int terms = 0;
  for (Bitboard b = wp; b; b &= b - 1) terms += whitePawnTerm(rows, bitboards::lowest(b));
  for (Bitboard b = bp; b; b &= b - 1) terms -= blackPawnTerm(rows, bitboards::lowest(b));
  entry.pawnTerms = terms;
  for (int f = 1; f <= 8; ++f) {
    entry.rookBonus[W][f - 1] = int8_t(rows[W][f] == 0 ? (rows[B][f] == 7 ? 15 : 10) : 0);
    entry.rookBonus[B][f - 1] = int8_t(rows[B][f] == 7 ? (rows[W][f] == 0 ? 15 : 10) : 0);
  }
  for (int s = 0; s < 2; ++s) {
    entry.queenSideShelter[s] =
        int16_t(shield(rows, s, 1) + shield(rows, s, 2) + shield(rows, s, 3) / 2);
    entry.kingSideShelter[s] =
        int16_t(shield(rows, s, 8) + shield(rows, s, 7) + shield(rows, s, 6) / 2);
  }
  for (int c = 3; c <= 4; ++c) {
    int penalty = 0;
    for (int slot = c; slot <= c + 2; ++slot)
      if (rows[W][slot] == 0 && rows[B][slot] == 7) penalty -= 10;
    entry.centreOpenFiles[c - 3] = int16_t(penalty);
  }
  return entry;
}

int Engine::staticScore() {
  const PawnEntry& pawns = pawnStructure();
  const Bitboard* white = pieces_[W];
  const Bitboard* black = pieces_[B];
  const int32_t material[2] = {int32_t(placed_[W] >> 32), int32_t(placed_[B] >> 32)};
  int score = int32_t(uint32_t(placed_[W])) - int32_t(uint32_t(placed_[B])) + pawns.pawnTerms;
  for (Bitboard b = white[int(PieceKind::Rook)]; b; b &= b - 1) {
    const int sq = bitboards::lowest(b);
    score += pawns.rookBonus[W][sq & 7] + ((sq >> 3) == 1 ? 20 : 0);
  }
  for (Bitboard b = black[int(PieceKind::Rook)]; b; b &= b - 1) {
    const int sq = bitboards::lowest(b);
    score -= pawns.rookBonus[B][sq & 7] + ((sq >> 3) == 6 ? 20 : 0);
  }
  // Kings: the shelter term, scaled by the opponent's piece material, while that is above the
  // threshold; the end-game table after.
  for (int s = 0; s < 2; ++s) {
    const int32_t enemyMaterial = material[1 - s];
    int kings = 0;
    for (Bitboard b = pieces_[s][int(PieceKind::King)]; b; b &= b - 1) {
      const int sq = bitboards::lowest(b);
      const int tableSquare = s == W ? sq : tables::mirrorSquare(sq);
      if (enemyMaterial <= tables::kingSafetyThreshold) {
        kings += tables::kingEndSquareBonus[tableSquare];
        continue;
      }
      int term = tables::kingMiddleSquareBonus[tableSquare];
      const int c = sq & 7;
      if (c < 3)
        term += pawns.queenSideShelter[s];
      else if (c > 4)
        term += pawns.kingSideShelter[s];
      else
        term += pawns.centreOpenFiles[c - 3];
      kings += term * enemyMaterial / tables::kingSafetyScale;
    }
    score += s == W ? kings : -kings;
  }
  return sideToMove == Side::White ? score : -score;
}

void Engine::fillWorkingTables() {
  backPawnRows(pieces_[W][int(PieceKind::Pawn)], pieces_[B][int(PieceKind::Pawn)], backPawnRow);
  for (int s = 0; s < 2; ++s) {
    pawnMaterial[s] = bitboards::count(pieces_[s][int(PieceKind::Pawn)]) * tables::materialValue[0];
    pieceMaterial[s] = int32_t(placed_[s] >> 32);
  }
}

int Engine::evaluate() {
  fillWorkingTables();
  return staticScore();
}

}  // namespace korvelan
