// The literal engine: every rule carried out as written, for the oracle tests.
#include "tests/engine/reference_engine.h"

#include <algorithm>
#include <utility>

#include "engine/tables.h"

namespace korvelan::reference {

namespace {

// The detour over the bordered board makes a step across an edge give -1. Adding directly to a
// 0-63 square would wrap to the other side of the board.
int step(int sq, int direction) {
  return borderedBoard[squareToBordered[sq] + direction];
}

}  // namespace

// ---- Position -------------------------------------------------------------------------------

ReferenceEngine::ReferenceEngine() {
  // The history scores are cleared only here; resetPosition leaves them as they are.
  for (auto& row : historyScore)
    for (auto& h : row) h = 0;
  for (auto& p : plyListStart) p = 0;
  // Row 0 is rank 8 and row 7 is rank 1, where no pawn can stand, so 0 for White and 7 for Black
  // mean "no pawn on this file". They also lose every comparison in evaluate's search for the
  // rearmost pawn.
  for (auto& r : backPawnRow[0]) r = 0;
  for (auto& r : backPawnRow[1]) r = 7;
  pieceMaterial[0] = pieceMaterial[1] = 0;
  pawnMaterial[0] = pawnMaterial[1] = 0;
  resetPosition();
}

void ReferenceEngine::resetPosition() {
  for (int sq = 0; sq < 64; ++sq) {
    boardPiece[sq] = initialPiece[sq];
    boardColour[sq] = initialColour[sq];
  }
  sideToMove = Side::White;
  otherSide = Side::Black;
  // All four rights: 1 and 2 are White's king side and queen side, 4 and 8 are Black's.
  castleRights = 15;
  enPassantSquare = -1;
  reversibleCount = 0;
  searchPly = 0;
  undoCount = 0;
  plyListStart[0] = 0;
  plyListStart[1] = 0;  // no root list until generateMoves()
}

// Only the squares change. Side, rights, en passant square and undo records still belong to the
// real game, so its board must be loaded again before a move is taken back.
void ReferenceEngine::loadBoard(const PieceKind piece[64], const Side colour[64]) {
  for (int sq = 0; sq < 64; ++sq) {
    boardPiece[sq] = piece[sq];
    boardColour[sq] = colour[sq];
  }
}

// ---- Generation -----------------------------------------------------------------------------

void ReferenceEngine::appendMove(Move move, int32_t score) {
  // The end of this ply's list is also the start of the next ply's. Counting it up through the
  // reference therefore moves both, and the lists of all plies lie one after another in moveStack.
  int32_t& end = plyListStart[searchPly + 1];
  if (end >= MoveStackSize) return;  // cannot happen with 16 pieces a side; never write past it
  moveStack[end].move = move;
  moveStack[end].score = score;
  ++end;
}

void ReferenceEngine::pushMove(int from, int to, int flags) {
  // A pawn reaching the last row gives four entries, knight to queen. The score grows with the
  // kind, so the queen is rated highest.
  if ((flags & PawnMove) && (sideToMove == Side::White ? to <= 7 : to >= 56)) {
    for (int kind = int(PieceKind::Knight); kind <= int(PieceKind::Queen); ++kind)
      appendMove(Move(from, to, kind, flags | Promotion), tables::CaptureBase + 10 * kind);
    return;
  }
  // The victim's kind counts ten times and the capturer's once, so a more valuable victim comes
  // first and, for the same victim, the lower capturer. An en passant target is empty, so that
  // capture gets the history score.
  const int32_t score = boardColour[to] != Side::Empty
                            ? tables::CaptureBase + 10 * int(boardPiece[to]) - int(boardPiece[from])
                            : historyScore[from][to];
  appendMove(Move(from, to, 0, flags), score);
}

// Moves are listed without asking whether they leave the king attacked; playMove finds that out.
// The order of squares and directions is part of the result, because the oracle test compares the
// lists entry by entry.
void ReferenceEngine::generateMoves() {
  if (searchPly < 0 || searchPly >= MaxSearchPly) return;
  // The list starts empty where the list of the ply before it ended, so a second call at the same
  // ply replaces the first one's moves.
  plyListStart[searchPly + 1] = plyListStart[searchPly];
  const Side us = sideToMove, them = otherSide;
  for (int sq = 0; sq < 64; ++sq) {
    if (boardColour[sq] != us) continue;
    const PieceKind kind = boardPiece[sq];
    const int f = sq & 7;
    if (kind == PieceKind::Pawn) {
      if (us == Side::White) {
        // The file tests stop captures from wrapping round the edge: from a2, square 48, sq - 9
        // would be 39, which is h4.
        if (f != 0 && boardColour[sq - 9] == Side::Black) pushMove(sq, sq - 9, 17);
        if (f != 7 && boardColour[sq - 7] == Side::Black) pushMove(sq, sq - 7, 17);
        if (boardColour[sq - 8] == Side::Empty) {
          pushMove(sq, sq - 8, 16);
          // Row 6 is White's second rank. Being inside the test of the first square, a double step
          // needs both empty: e2 is 52, passes 44 and lands on 36, e4.
          if (sq >= 48 && boardColour[sq - 16] == Side::Empty) pushMove(sq, sq - 16, 24);
        }
      } else {
        if (f != 0 && boardColour[sq + 7] == Side::White) pushMove(sq, sq + 7, 17);
        if (f != 7 && boardColour[sq + 9] == Side::White) pushMove(sq, sq + 9, 17);
        if (boardColour[sq + 8] == Side::Empty) {
          pushMove(sq, sq + 8, 16);
          if (sq <= 15 && boardColour[sq + 16] == Side::Empty) pushMove(sq, sq + 16, 24);
        }
      }
      continue;
    }
    const int k = int(kind);
    for (int d = 0; d < tables::directionCount[k]; ++d) {
      for (int n = step(sq, tables::directions[k][d]); n != -1;
           n = step(n, tables::directions[k][d])) {
        if (boardColour[n] != Side::Empty) {
          if (boardColour[n] == them) pushMove(sq, n, Capture);
          break;
        }
        pushMove(sq, n, 0);
        // Knights and kings stop after one step in each direction; sliders go on until a piece or
        // the border.
        if (!tables::isSlider[k]) break;
      }
    }
  }
  // Castling needs its right and the squares between king and rook empty; the attacks are
  // tested when the move is made.
  auto clear = [&](int a, int b, int c) {
    return boardColour[a] == Side::Empty && boardColour[b] == Side::Empty &&
           (c < 0 || boardColour[c] == Side::Empty);
  };
  if (us == Side::White) {
    // King and rook are not looked for here: the right itself has to guarantee that both are on
    // their home squares.
    if ((castleRights & 1) && clear(61, 62, -1)) pushMove(60, 62, Castle);
    if ((castleRights & 2) && clear(57, 58, 59)) pushMove(60, 58, Castle);
  } else {
    if ((castleRights & 4) && clear(5, 6, -1)) pushMove(4, 6, Castle);
    if ((castleRights & 8) && clear(1, 2, 3)) pushMove(4, 2, Castle);
  }
  // The capturing pawn stands beside the pawn that moved two squares. For White and target f6,
  // square 21, that is 28 (e5) or 30 (g5); for Black and target e3, 44, it is 35 (d4) or 37 (f4).
  // The file tests again prevent wrapping.
  const int e = enPassantSquare;
  if (e != -1) {
    const int left = us == Side::White ? e + 7 : e - 9;
    const int right = us == Side::White ? e + 9 : e - 7;
    const int flags = Capture | EnPassant | PawnMove;
    if ((e & 7) != 0 && boardPiece[left] == PieceKind::Pawn && boardColour[left] == us)
      pushMove(left, e, flags);
    if ((e & 7) != 7 && boardPiece[right] == PieceKind::Pawn && boardColour[right] == us)
      pushMove(right, e, flags);
  }
}

// Keeps the order of generateMoves but leaves out quiet moves, except pawn steps to the last row,
// which promote. It writes to the same ply's list and so replaces what generateMoves put there.
void ReferenceEngine::generateCaptures() {
  if (searchPly < 0 || searchPly >= MaxSearchPly) return;
  plyListStart[searchPly + 1] = plyListStart[searchPly];
  const Side us = sideToMove, them = otherSide;
  for (int sq = 0; sq < 64; ++sq) {
    if (boardColour[sq] != us) continue;
    const PieceKind kind = boardPiece[sq];
    const int f = sq & 7;
    if (kind == PieceKind::Pawn) {
      if (us == Side::White) {
        if (f != 0 && boardColour[sq - 9] == Side::Black) pushMove(sq, sq - 9, 17);
        if (f != 7 && boardColour[sq - 7] == Side::Black) pushMove(sq, sq - 7, 17);
        // From row 1 a step forward reaches row 0, so pushMove turns it into the four promotions.
        if (sq <= 15 && boardColour[sq - 8] == Side::Empty) pushMove(sq, sq - 8, 16);
      } else {
        if (f != 0 && boardColour[sq + 7] == Side::White) pushMove(sq, sq + 7, 17);
        if (f != 7 && boardColour[sq + 9] == Side::White) pushMove(sq, sq + 9, 17);
        if (sq >= 48 && boardColour[sq + 8] == Side::Empty) pushMove(sq, sq + 8, 16);
      }
      continue;
    }
    const int k = int(kind);
    for (int d = 0; d < tables::directionCount[k]; ++d) {
      for (int n = step(sq, tables::directions[k][d]); n != -1;
           n = step(n, tables::directions[k][d])) {
        if (boardColour[n] != Side::Empty) {
          if (boardColour[n] == them) pushMove(sq, n, Capture);
          break;
        }
        if (!tables::isSlider[k]) break;
      }
    }
  }
  const int e = enPassantSquare;
  if (e != -1) {
    const int left = us == Side::White ? e + 7 : e - 9;
    const int right = us == Side::White ? e + 9 : e - 7;
    const int flags = Capture | EnPassant | PawnMove;
    if ((e & 7) != 0 && boardPiece[left] == PieceKind::Pawn && boardColour[left] == us)
      pushMove(left, e, flags);
    if ((e & 7) != 7 && boardPiece[right] == PieceKind::Pawn && boardColour[right] == us)
      pushMove(right, e, flags);
  }
}

// ---- Attack test ----------------------------------------------------------------------------

bool ReferenceEngine::isAttacked(int square, Side side) const {
  // Walks outward from every piece of the side instead of looking back from the square. What
  // stands on the square does not matter, so a piece's own defenders count as attackers too.
  for (int i = 0; i < 64; ++i) {
    if (boardColour[i] != side) continue;
    const PieceKind kind = boardPiece[i];
    if (kind == PieceKind::Pawn) {
      const int f = i & 7;
      if (side == Side::White) {
        // Pawns attack their diagonals even when these are empty, which castling needs for the
        // squares the king crosses.
        if ((f != 0 && i - 9 == square) || (f != 7 && i - 7 == square)) return true;
      } else {
        if ((f != 0 && i + 7 == square) || (f != 7 && i + 9 == square)) return true;
      }
      continue;
    }
    const int k = int(kind);
    for (int d = 0; d < tables::directionCount[k]; ++d) {
      for (int n = step(i, tables::directions[k][d]); n != -1;
           n = step(n, tables::directions[k][d])) {
        // The square is compared before the blocker is tested, so an occupied square is still
        // reached.
        if (n == square) return true;
        if (boardColour[n] != Side::Empty || !tables::isSlider[k]) break;
      }
    }
  }
  return false;
}

bool ReferenceEngine::isInCheck(Side side) const {
  for (int sq = 0; sq < 64; ++sq)
    if (boardPiece[sq] == PieceKind::King && boardColour[sq] == side)
      return isAttacked(sq, opposite(side));
  // A side without a king counts as in check, so playMove refuses all its moves.
  return true;
}

// ---- Make and take back ---------------------------------------------------------------------

bool ReferenceEngine::playMove(Move move) {
  if (undoCount < 0 || undoCount >= UndoStackSize) return false;
  const int from = move.from(), to = move.to(), flags = move.flags();
  // Every castling condition is tested before the board changes, so a refusal here needs nothing
  // taken back. Only the rook is moved in this block; the king goes through the common code below.
  if (flags & Castle) {
    const tables::CastleRule* rule = tables::castleRuleFor(to);
    if (rule == nullptr || isInCheck(sideToMove)) return false;
    for (int i = 0; i < rule->emptyCount; ++i)
      if (boardColour[rule->mustBeEmpty[i]] != Side::Empty) return false;
    for (int sq : rule->mustBeSafe)
      if (isAttacked(sq, otherSide)) return false;
    boardColour[rule->rookTo] = boardColour[rule->rookFrom];
    boardPiece[rule->rookTo] = boardPiece[rule->rookFrom];
    boardColour[rule->rookFrom] = Side::Empty;
    boardPiece[rule->rookFrom] = PieceKind::Empty;
  }
  UndoRecord& r = undoStack[undoCount];
  r.move = move;
  // Must be read before the target is overwritten. For en passant it is Empty, and undoMove
  // restores the pawn by the flag instead.
  r.captured = boardPiece[to];
  r.castleRights = castleRights;
  r.enPassantSquare = enPassantSquare;
  r.reversibleCount = reversibleCount;
  ++searchPly;
  ++undoCount;
  // Both ends are masked, so a right can go when a rook leaves its corner and also when it is
  // captured there. The AND never brings a right back.
  castleRights = castleRights & tables::castleKeepMask[from] & tables::castleKeepMask[to];
  // The square passed over is kept whether or not an enemy pawn can use it: e2e4 ends on 36 and
  // gives 44, e3.
  if (flags & DoublePush)
    enPassantSquare = sideToMove == Side::White ? to + 8 : to - 8;
  else
    enPassantSquare = -1;
  reversibleCount = (flags & (Capture | PawnMove)) ? 0 : reversibleCount + 1;
  boardColour[to] = sideToMove;
  boardPiece[to] = (flags & Promotion) ? PieceKind(move.promotion()) : boardPiece[from];
  boardColour[from] = Side::Empty;
  boardPiece[from] = PieceKind::Empty;
  // The captured pawn is not on the target but one row behind it: a White capture on f6, square
  // 21, removes the pawn on 29, f5.
  if (flags & EnPassant) {
    const int victim = sideToMove == Side::White ? to + 8 : to - 8;
    boardColour[victim] = Side::Empty;
    boardPiece[victim] = PieceKind::Empty;
  }
  std::swap(sideToMove, otherSide);
  // After the swap otherSide is the side that moved. The undo record is complete by now, so
  // undoMove can restore everything, the counters included, if its king is attacked.
  if (isInCheck(otherSide)) {
    undoMove();
    return false;
  }
  return true;
}

void ReferenceEngine::undoMove() {
  if (undoCount <= 0) return;
  // Swapped first, so that below sideToMove is again the side that made the move and otherSide
  // owns whatever was captured.
  std::swap(sideToMove, otherSide);
  --searchPly;
  --undoCount;
  const UndoRecord& r = undoStack[undoCount];
  castleRights = r.castleRights;
  enPassantSquare = r.enPassantSquare;
  reversibleCount = r.reversibleCount;
  const int from = r.move.from(), to = r.move.to(), flags = r.move.flags();
  boardColour[from] = sideToMove;
  // The moved piece is read from its target before that square is emptied or given back to the
  // captured piece. A promoted piece turns back into a pawn.
  boardPiece[from] = (flags & Promotion) ? PieceKind::Pawn : boardPiece[to];
  if (r.captured == PieceKind::Empty) {
    boardColour[to] = Side::Empty;
    boardPiece[to] = PieceKind::Empty;
  } else {
    boardColour[to] = otherSide;
    boardPiece[to] = r.captured;
  }
  if (flags & Castle) {
    if (const tables::CastleRule* rule = tables::castleRuleFor(to)) {
      boardColour[rule->rookFrom] = sideToMove;
      boardPiece[rule->rookFrom] = PieceKind::Rook;
      boardColour[rule->rookTo] = Side::Empty;
      boardPiece[rule->rookTo] = PieceKind::Empty;
    }
  }
  if (flags & EnPassant) {
    const int victim = sideToMove == Side::White ? to + 8 : to - 8;
    boardColour[victim] = otherSide;
    boardPiece[victim] = PieceKind::Pawn;
  }
}

// Walks back through the moves and notes for each square whether its contents differ from now.
// When no square differs, the position has occurred before. After g1f3 g8f6 f3g1 f6g8, differing
// runs 2, 4, 2, 0, so the count is 1; a result of 3 means the fourth occurrence.
int ReferenceEngine::repetitionCount() const {
  // Each side needs at least two half-moves to leave a square and come back, so fewer than four
  // cannot repeat.
  if (reversibleCount <= 3) return 0;
  int tally[64] = {};
  int differing = 0, count = 0;
  const int last = undoCount - 1;
  // The reversible count can be larger than the number of stored moves, as when a FEN starts with
  // 90, so the start is held at 0.
  const int first = std::max(0, undoCount - (reversibleCount + 1));
  for (int i = last; i >= first; --i) {
    const Move m = undoStack[i].move;
    differing += ++tally[m.from()] == 0 ? -1 : 1;
    differing += --tally[m.to()] == 0 ? -1 : 1;
    if (differing == 0) ++count;
  }
  return count;
}

namespace {
constexpr int W = int(Side::White), B = int(Side::Black);
}

// The shelter of a king from the rearmost pawns of both sides on a file slot, by the ranks
// counted from the king's own side: its own pawn on its second rank 0, on its third rank -10,
// none -25, further up -20; no enemy pawn on the file -15, one on its third rank -10, on its
// fourth rank -5.
int ReferenceEngine::kingShield(Side side, int slot) const {
  const bool white = side == Side::White;
  const int second = white ? 6 : 1, third = white ? 5 : 2, fourth = white ? 4 : 3;
  const int ownNone = white ? 0 : 7, enemyNone = white ? 7 : 0;
  // Reads the rows that evaluate last filled in, so the result is valid only after evaluate has
  // run on this board. With neither side's pawn on the file the term is -25 - 15 = -40.
  const int own = backPawnRow[int(side)][slot], enemy = backPawnRow[1 - int(side)][slot];
  int term = 0;
  if (own == third)
    term -= 10;
  else if (own == ownNone)
    term -= 25;
  else if (own != second)
    term -= 20;
  if (enemy == enemyNone)
    term -= 15;
  else if (enemy == third)
    term -= 10;
  else if (enemy == fourth)
    term -= 5;
  return term;
}

int ReferenceEngine::pawnTerm(int sq, Side side) const {
  // Files take slots 1 to 8. Slots 0 and 9 always hold the "no pawn" value, so f - 1 and f + 1
  // need no edge test.
  const int r = sq >> 3, f = (sq & 7) + 1;
  const int32_t* own = backPawnRow[int(side)];
  const int32_t* enemy = backPawnRow[1 - int(side)];
  if (side == Side::White) {
    int term = tables::pawnSquareBonus[sq];
    // Applies when another own pawn stands further back on the file, so of two doubled pawns only
    // the front one loses 10.
    if (own[f] > r) term -= 10;
    // No own pawn on either neighbouring file costs 20. If there is one but all of them are
    // further up the board, the pawn has no support from behind and loses 8.
    if (own[f - 1] == 0 && own[f + 1] == 0)
      term -= 20;
    else if (own[f - 1] < r && own[f + 1] < r)
      term -= 8;
    // True when no Black pawn is ahead on this file or its neighbours, a missing pawn counting as
    // 7. The bonus grows with the advance: on e5, row 3, it is (7 - 3) * 20 = 80.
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

int ReferenceEngine::rookTerm(int sq, Side side) const {
  const int r = sq >> 3, f = (sq & 7) + 1;
  int term = 0;
  if (side == Side::White) {
    // A file without own pawns earns 10, or 15 if the enemy has none there either. Together with
    // the seventh rank, row 1, a White rook can reach 35.
    if (backPawnRow[W][f] == 0) term += backPawnRow[B][f] == 7 ? 15 : 10;
    if (r == 1) term += 20;
  } else {
    if (backPawnRow[B][f] == 7) term += backPawnRow[W][f] == 0 ? 15 : 10;
    if (r == 6) term += 20;
  }
  return term;
}

int ReferenceEngine::kingTerm(int sq, Side side) const {
  const Side enemy = opposite(side);
  const bool white = side == Side::White;
  const int tableSquare = white ? sq : tables::mirrorSquare(sq);
  // With few enemy pieces left, pawns not counted, the king is rated by the endgame table alone
  // and its shelter no longer matters.
  if (pieceMaterial[int(enemy)] <= tables::kingSafetyThreshold)
    return tables::kingEndSquareBonus[tableSquare];
  int term = tables::kingMiddleSquareBonus[tableSquare];
  const int c = sq & 7;
  auto shield = [&](int slot) { return kingShield(side, slot); };
  if (c < 3) {
    // The third file from the edge counts half. The division drops the fraction towards zero, so
    // -25 becomes -12, and the fast engine has to round the same way.
    term += shield(1) + shield(2) + shield(3) / 2;
  } else if (c > 4) {
    term += shield(8) + shield(7) + shield(6) / 2;
  } else {
    // A king on the d or e file gets no shelter term, but loses 10 for each open file among its
    // own and the two beside it. Slots are files plus one, so c to c + 2 are those three.
    for (int slot = c; slot <= c + 2; ++slot)
      if (backPawnRow[W][slot] == 0 && backPawnRow[B][slot] == 7) term -= 10;
  }
  // Danger shrinks with the enemy's pieces. Multiplying before dividing keeps the precision that
  // integer division would lose.
  return term * pieceMaterial[int(enemy)] / tables::kingSafetyScale;
}

// Needs two passes: the terms of the second read the pawn rows and piece material of both sides,
// which are complete only after the first. Everything is counted anew from the board on each call.
int ReferenceEngine::evaluate() {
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
        // The rearmost White pawn has the largest row: with pawns on e2 and e4 the file keeps 6,
        // not 4. For Black it is the smallest.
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
      case PieceKind::Pawn:
        total[int(side)] += pawnTerm(sq, side);
        break;
      case PieceKind::Knight:
        total[int(side)] += tables::knightSquareBonus[tableSquare];
        break;
      case PieceKind::Bishop:
        total[int(side)] += tables::bishopSquareBonus[tableSquare];
        break;
      case PieceKind::Rook:
        total[int(side)] += rookTerm(sq, side);
        break;
      case PieceKind::King:
        total[int(side)] += kingTerm(sq, side);
        break;
      // Queens end up here: they count with their material only.
      default:
        break;
    }
  }
  // Seen from the side to move, so the same board changes sign with the side.
  return sideToMove == Side::White ? total[W] - total[B] : total[B] - total[W];
}

void ReferenceEngine::copyPosition(const Engine& from) {
  for (int sq = 0; sq < 64; ++sq) {
    boardPiece[sq] = from.boardPiece[sq];
    boardColour[sq] = from.boardColour[sq];
  }
  sideToMove = from.sideToMove;
  otherSide = from.otherSide;
  castleRights = from.castleRights;
  enPassantSquare = from.enPassantSquare;
  reversibleCount = from.reversibleCount;
  undoCount = from.undoCount;
  // Only the records in use are copied. They are needed for taking moves back and for counting
  // repetitions.
  for (int i = 0; i < undoCount; ++i) undoStack[i] = from.undoStack[i];
  searchPly = from.searchPly;
  // No move list is copied, so generateMoves has to run before the list is read. The history
  // scores also stay as they were.
  plyListStart[0] = 0;
}

}  // namespace korvelan::reference
