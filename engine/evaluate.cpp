// The static evaluation: material, piece-square tables, pawn structure, rook files, king safety.
#include "engine/engine.h"
#include "engine/tables.h"

namespace korvelan {

namespace {
constexpr int W = int(Side::White), B = int(Side::Black);
}

int Engine::whiteKingShield(int slot) const {
  int own;
  switch (backPawnRow[W][slot]) {
    case 6: own = 0; break;
    case 5: own = -10; break;
    case 0: own = -25; break;
    default: own = -20; break;
  }
  int enemy;
  switch (backPawnRow[B][slot]) {
    case 7: enemy = -15; break;
    case 5: enemy = -10; break;
    case 4: enemy = -5; break;
    default: enemy = 0; break;
  }
  return own + enemy;
}

int Engine::blackKingShield(int slot) const {
  int own;
  switch (backPawnRow[B][slot]) {
    case 1: own = 0; break;
    case 2: own = -10; break;
    case 7: own = -25; break;
    default: own = -20; break;
  }
  int enemy;
  switch (backPawnRow[W][slot]) {
    case 0: enemy = -15; break;
    case 2: enemy = -10; break;
    case 3: enemy = -5; break;
    default: enemy = 0; break;
  }
  return own + enemy;
}

int Engine::pawnTerm(int sq, Side side) const {
  const int r = sq >> 3, f = (sq & 7) + 1;
  const int32_t* own = backPawnRow[int(side)];
  const int32_t* enemy = backPawnRow[1 - int(side)];
  if (side == Side::White) {
    int term = tables::pawnSquareBonus[sq];
    if (own[f] > r) term -= 10;
    if (own[f - 1] == 0 && own[f + 1] == 0)
      term -= 20;
    else if (own[f - 1] < r && own[f + 1] < r)
      term -= 8;
    if (enemy[f - 1] >= r && enemy[f] >= r && enemy[f + 1] >= r) term += (7 - r) * 20;
    return term;
  }
  int term = tables::pawnSquareBonus[tables::mirrorSquare(sq)];
  if (own[f] < r) term -= 10;
  if (own[f - 1] == 7 && own[f + 1] == 7)
    term -= 20;
  else if (own[f - 1] > r && own[f + 1] > r)
    term -= 8;
  if (enemy[f - 1] <= r && enemy[f] <= r && enemy[f + 1] <= r) term += r * 20;
  return term;
}

int Engine::rookTerm(int sq, Side side) const {
  const int r = sq >> 3, f = (sq & 7) + 1;
  int term = 0;
  if (side == Side::White) {
    if (backPawnRow[W][f] == 0) term += backPawnRow[B][f] == 7 ? 15 : 10;
    if (r == 1) term += 20;
  } else {
    if (backPawnRow[B][f] == 7) term += backPawnRow[W][f] == 0 ? 15 : 10;
    if (r == 6) term += 20;
  }
  return term;
}

int Engine::kingTerm(int sq, Side side) const {
  const Side enemy = opposite(side);
  const bool white = side == Side::White;
  const int tableSquare = white ? sq : tables::mirrorSquare(sq);
  if (pieceMaterial[int(enemy)] <= tables::kingSafetyThreshold)
    return tables::kingEndSquareBonus[tableSquare];
  int term = tables::kingMiddleSquareBonus[tableSquare];
  const int c = sq & 7;
  auto shield = [&](int slot) { return white ? whiteKingShield(slot) : blackKingShield(slot); };
  if (c < 3) {
    term += shield(1) + shield(2) + shield(3) / 2;
  } else if (c > 4) {
    term += shield(8) + shield(7) + shield(6) / 2;
  } else {
    for (int slot = c; slot <= c + 2; ++slot)
      if (backPawnRow[W][slot] == 0 && backPawnRow[B][slot] == 7) term -= 10;
  }
  return term * pieceMaterial[int(enemy)] / tables::kingSafetyScale;
}

int Engine::evaluate() {
  for (int i = 0; i < 10; ++i) {
    backPawnRow[W][i] = 0;
    backPawnRow[B][i] = 7;
  }
  pieceMaterial[W] = pieceMaterial[B] = 0;
  pawnMaterial[W] = pawnMaterial[B] = 0;
  for (int sq = 0; sq < 64; ++sq) {
    const Side side = boardColour[sq];
    if (side == Side::Empty) continue;
    const PieceKind kind = boardPiece[sq];
    if (kind == PieceKind::Pawn) {
      pawnMaterial[int(side)] += tables::materialValue[0];
      const int f = (sq & 7) + 1, row = sq >> 3;
      if (side == Side::White) {
        if (row > backPawnRow[W][f]) backPawnRow[W][f] = row;
      } else {
        if (row < backPawnRow[B][f]) backPawnRow[B][f] = row;
      }
    } else {
      pieceMaterial[int(side)] += tables::materialValue[int(kind)];
    }
  }
  int total[2] = {pieceMaterial[W] + pawnMaterial[W], pieceMaterial[B] + pawnMaterial[B]};
  for (int sq = 0; sq < 64; ++sq) {
    const Side side = boardColour[sq];
    if (side == Side::Empty) continue;
    const int tableSquare = side == Side::White ? sq : tables::mirrorSquare(sq);
    switch (boardPiece[sq]) {
      case PieceKind::Pawn: total[int(side)] += pawnTerm(sq, side); break;
      case PieceKind::Knight: total[int(side)] += tables::knightSquareBonus[tableSquare]; break;
      case PieceKind::Bishop: total[int(side)] += tables::bishopSquareBonus[tableSquare]; break;
      case PieceKind::Rook: total[int(side)] += rookTerm(sq, side); break;
      case PieceKind::King: total[int(side)] += kingTerm(sq, side); break;
      default: break;
    }
  }
  return sideToMove == Side::White ? total[W] - total[B] : total[B] - total[W];
}

}  // namespace korvelan
