// The position: tables, reset, generation, the attack test, make and take back.
#include <algorithm>
#include <chrono>
#include <utility>

#include "engine/engine.h"
#include "engine/tables.h"

namespace korvelan {

namespace {

constexpr std::array<int32_t, 120> makeBorderedBoard() {
  std::array<int32_t, 120> b{};
  for (int i = 0; i < 120; ++i) {
    const int row = i / 10, column = i % 10;
    b[i] = (row >= 2 && row <= 9 && column >= 1 && column <= 8) ? (row - 2) * 8 + (column - 1) : -1;
  }
  return b;
}

constexpr std::array<int32_t, 64> makeSquareToBordered() {
  std::array<int32_t, 64> b{};
  for (int sq = 0; sq < 64; ++sq) b[sq] = 21 + 10 * (sq >> 3) + (sq & 7);
  return b;
}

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

constexpr PieceKind P = PieceKind::Pawn, N = PieceKind::Knight, B = PieceKind::Bishop,
                    R = PieceKind::Rook, Q = PieceKind::Queen, K = PieceKind::King,
                    E = PieceKind::Empty;

constexpr std::array<Side, 64> makeInitialColour() {
  std::array<Side, 64> c{};
  for (int sq = 0; sq < 64; ++sq) c[sq] = sq < 16 ? Side::Black : sq >= 48 ? Side::White : Side::Empty;
  return c;
}

int step(int sq, int direction) { return borderedBoard[squareToBordered[sq] + direction]; }

}  // namespace

const std::array<int32_t, 120> borderedBoard = makeBorderedBoard();
const std::array<int32_t, 64> squareToBordered = makeSquareToBordered();
const std::array<int32_t, 64> castleKeepMask = makeCastleKeepMask();
const std::array<PieceKind, 64> initialPiece = {
    R, N, B, Q, K, B, N, R,  //
    P, P, P, P, P, P, P, P,  //
    E, E, E, E, E, E, E, E,  //
    E, E, E, E, E, E, E, E,  //
    E, E, E, E, E, E, E, E,  //
    E, E, E, E, E, E, E, E,  //
    P, P, P, P, P, P, P, P,  //
    R, N, B, Q, K, B, N, R,  //
};
const std::array<Side, 64> initialColour = makeInitialColour();

int32_t readClockMs() {
  using namespace std::chrono;
  static const steady_clock::time_point start = steady_clock::now();
  const auto ms = duration_cast<milliseconds>(steady_clock::now() - start).count();
  return int32_t(uint32_t(uint64_t(ms)));
}

// ---- Position -------------------------------------------------------------------------------

Engine::Engine() {
  for (auto& row : historyScore)
    for (auto& h : row) h = 0;
  for (auto& row : principalVariation)
    for (auto& m : row) m = Move();
  for (auto& e : bestLineEnd) e = 0;
  for (auto& p : plyListStart) p = 0;
  for (auto& r : backPawnRow[0]) r = 0;
  for (auto& r : backPawnRow[1]) r = 7;
  pieceMaterial[0] = pieceMaterial[1] = 0;
  pawnMaterial[0] = pawnMaterial[1] = 0;
  resetPosition();
}

void Engine::resetPosition() {
  for (int sq = 0; sq < 64; ++sq) {
    boardPiece[sq] = initialPiece[sq];
    boardColour[sq] = initialColour[sq];
  }
  sideToMove = Side::White;
  otherSide = Side::Black;
  castleRights = 15;
  enPassantSquare = -1;
  reversibleCount = 0;
  searchPly = 0;
  undoCount = 0;
  plyListStart[0] = 0;
  plyListStart[1] = 0;  // no root list until generateMoves()
  firstMoveNumber_ = 1;
  firstSide_ = Side::White;
}

void Engine::loadBoard(const PieceKind piece[64], const Side colour[64]) {
  for (int sq = 0; sq < 64; ++sq) {
    boardPiece[sq] = piece[sq];
    boardColour[sq] = colour[sq];
  }
}

// ---- Generation -----------------------------------------------------------------------------

void Engine::appendMove(Move move, int32_t score) {
  int32_t& end = plyListStart[searchPly + 1];
  if (end >= MoveStackSize) return;  // cannot happen with 16 pieces a side; never write past it
  moveStack[end].move = move;
  moveStack[end].score = score;
  ++end;
}

void Engine::pushMove(int from, int to, int flags) {
  if ((flags & PawnMove) && (sideToMove == Side::White ? to <= 7 : to >= 56)) {
    for (int kind = int(PieceKind::Knight); kind <= int(PieceKind::Queen); ++kind)
      appendMove(Move(from, to, kind, flags | Promotion), tables::CaptureBase + 10 * kind);
    return;
  }
  const int32_t score = boardColour[to] != Side::Empty
                            ? tables::CaptureBase + 10 * int(boardPiece[to]) - int(boardPiece[from])
                            : historyScore[from][to];
  appendMove(Move(from, to, 0, flags), score);
}

void Engine::generateMoves() {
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
        if (boardColour[sq - 8] == Side::Empty) {
          pushMove(sq, sq - 8, 16);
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
      for (int n = step(sq, tables::directions[k][d]); n != -1; n = step(n, tables::directions[k][d])) {
        if (boardColour[n] != Side::Empty) {
          if (boardColour[n] == them) pushMove(sq, n, Capture);
          break;
        }
        pushMove(sq, n, 0);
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
    if ((castleRights & 1) && clear(61, 62, -1)) pushMove(60, 62, Castle);
    if ((castleRights & 2) && clear(57, 58, 59)) pushMove(60, 58, Castle);
  } else {
    if ((castleRights & 4) && clear(5, 6, -1)) pushMove(4, 6, Castle);
    if ((castleRights & 8) && clear(1, 2, 3)) pushMove(4, 2, Castle);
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

void Engine::generateCaptures() {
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
      for (int n = step(sq, tables::directions[k][d]); n != -1; n = step(n, tables::directions[k][d])) {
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

bool Engine::isAttacked(int square, Side side) const {
  for (int i = 0; i < 64; ++i) {
    if (boardColour[i] != side) continue;
    const PieceKind kind = boardPiece[i];
    if (kind == PieceKind::Pawn) {
      const int f = i & 7;
      if (side == Side::White) {
        if ((f != 0 && i - 9 == square) || (f != 7 && i - 7 == square)) return true;
      } else {
        if ((f != 0 && i + 7 == square) || (f != 7 && i + 9 == square)) return true;
      }
      continue;
    }
    const int k = int(kind);
    for (int d = 0; d < tables::directionCount[k]; ++d) {
      for (int n = step(i, tables::directions[k][d]); n != -1; n = step(n, tables::directions[k][d])) {
        if (n == square) return true;
        if (boardColour[n] != Side::Empty || !tables::isSlider[k]) break;
      }
    }
  }
  return false;
}

bool Engine::isInCheck(Side side) const {
  for (int sq = 0; sq < 64; ++sq)
    if (boardPiece[sq] == PieceKind::King && boardColour[sq] == side)
      return isAttacked(sq, opposite(side));
  return true;
}

// ---- Make and take back ---------------------------------------------------------------------

namespace {

struct CastleRule {
  int kingTo;
  int mustBeEmpty[3];
  int emptyCount;
  int mustBeSafe[2];
  int rookFrom, rookTo;
};

constexpr CastleRule castleRules[4] = {
    {62, {61, 62, 0}, 2, {61, 62}, 63, 61},
    {58, {57, 58, 59}, 3, {58, 59}, 56, 59},
    {6, {5, 6, 0}, 2, {5, 6}, 7, 5},
    {2, {1, 2, 3}, 3, {2, 3}, 0, 3},
};

const CastleRule* castleRuleFor(int kingTo) {
  for (const CastleRule& rule : castleRules)
    if (rule.kingTo == kingTo) return &rule;
  return nullptr;
}

}  // namespace

bool Engine::playMove(Move move) {
  if (undoCount < 0 || undoCount >= UndoStackSize) return false;
  const int from = move.from(), to = move.to(), flags = move.flags();
  if (flags & Castle) {
    const CastleRule* rule = castleRuleFor(to);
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
  r.captured = boardPiece[to];
  r.castleRights = castleRights;
  r.enPassantSquare = enPassantSquare;
  r.reversibleCount = reversibleCount;
  ++searchPly;
  ++undoCount;
  castleRights = castleRights & castleKeepMask[from] & castleKeepMask[to];
  if (flags & DoublePush)
    enPassantSquare = sideToMove == Side::White ? to + 8 : to - 8;
  else
    enPassantSquare = -1;
  reversibleCount = (flags & (Capture | PawnMove)) ? 0 : reversibleCount + 1;
  boardColour[to] = sideToMove;
  boardPiece[to] = (flags & Promotion) ? PieceKind(move.promotion()) : boardPiece[from];
  boardColour[from] = Side::Empty;
  boardPiece[from] = PieceKind::Empty;
  if (flags & EnPassant) {
    const int victim = sideToMove == Side::White ? to + 8 : to - 8;
    boardColour[victim] = Side::Empty;
    boardPiece[victim] = PieceKind::Empty;
  }
  std::swap(sideToMove, otherSide);
  if (isInCheck(otherSide)) {
    undoMove();
    return false;
  }
  return true;
}

void Engine::undoMove() {
  if (undoCount <= 0) return;
  std::swap(sideToMove, otherSide);
  --searchPly;
  --undoCount;
  const UndoRecord& r = undoStack[undoCount];
  castleRights = r.castleRights;
  enPassantSquare = r.enPassantSquare;
  reversibleCount = r.reversibleCount;
  const int from = r.move.from(), to = r.move.to(), flags = r.move.flags();
  boardColour[from] = sideToMove;
  boardPiece[from] = (flags & Promotion) ? PieceKind::Pawn : boardPiece[to];
  if (r.captured == PieceKind::Empty) {
    boardColour[to] = Side::Empty;
    boardPiece[to] = PieceKind::Empty;
  } else {
    boardColour[to] = otherSide;
    boardPiece[to] = r.captured;
  }
  if (flags & Castle) {
    if (const CastleRule* rule = castleRuleFor(to)) {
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

int Engine::repetitionCount() const {
  if (reversibleCount <= 3) return 0;
  int tally[64] = {};
  int differing = 0, count = 0;
  const int last = undoCount - 1;
  const int first = std::max(0, undoCount - (reversibleCount + 1));
  for (int i = last; i >= first; --i) {
    const Move m = undoStack[i].move;
    differing += ++tally[m.from()] == 0 ? -1 : 1;
    differing += --tally[m.to()] == 0 ? -1 : 1;
    if (differing == 0) ++count;
  }
  return count;
}

}  // namespace korvelan
