// The position: tables, reset, generation, the attack test, make and take back, perft.
//
// The board arrays are the position everyone reads; bitboards by side and kind follow every
// change so that the attack test, the check test and the capture generation need no square
// scans. Lists come out in the order of a scan of squares 0 to 63 with the directions in table
// order, which fixes the order of equally scored moves in the search.
#include <algorithm>
#include <chrono>
#include <utility>

#include "engine/bitboards.h"
#include "engine/engine.h"
#include "engine/pawn_entry.h"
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

constexpr PieceKind P = PieceKind::Pawn, N = PieceKind::Knight, B = PieceKind::Bishop,
                    R = PieceKind::Rook, Q = PieceKind::Queen, K = PieceKind::King,
                    E = PieceKind::Empty;

constexpr std::array<Side, 64> makeInitialColour() {
  std::array<Side, 64> c{};
  for (int sq = 0; sq < 64; ++sq)
    c[sq] = sq < 16 ? Side::Black : sq >= 48 ? Side::White : Side::Empty;
  return c;
}

}  // namespace

const std::array<int32_t, 120> borderedBoard = makeBorderedBoard();
const std::array<int32_t, 64> squareToBordered = makeSquareToBordered();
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

namespace {

using bitboards::bit;
using bitboards::Bitboard;
using bitboards::geometry;
constexpr int Pawn = int(PieceKind::Pawn), Knight = int(PieceKind::Knight),
              Bishop = int(PieceKind::Bishop), Rook = int(PieceKind::Rook),
              Queen = int(PieceKind::Queen), King = int(PieceKind::King);

bool validSquare(int sq) {
  return sq >= 0 && sq < 64;
}

}  // namespace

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
  evaluate();  // the working tables of the start position; sets up the pawn cache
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
  rebuildFromBoard();
}

void Engine::loadBoard(const PieceKind piece[64], const Side colour[64]) {
  for (int sq = 0; sq < 64; ++sq) {
    // A square is a piece only with a real kind and side; a pawn never stands on the first or
    // last rank. Anything else is taken as an empty square.
    const bool real = int(piece[sq]) >= Pawn && int(piece[sq]) <= King &&
                      (colour[sq] == Side::White || colour[sq] == Side::Black) &&
                      !(piece[sq] == PieceKind::Pawn && (sq < 8 || sq >= 56));
    boardPiece[sq] = real ? piece[sq] : PieceKind::Empty;
    boardColour[sq] = real ? colour[sq] : Side::Empty;
  }
  rebuildFromBoard();
}

void Engine::rebuildFromBoard() {
  for (auto& side : pieces_)
    for (auto& b : side) b = 0;
  occupied_[0] = occupied_[1] = 0;
  placed_[0] = placed_[1] = 0;
  for (int sq = 0; sq < 64; ++sq)
    if (boardColour[sq] != Side::Empty) addBits(sq, int(boardColour[sq]), int(boardPiece[sq]));
  for (auto& c : checkCache_) c = -1;
  restoreFrom_ = undoCount;
}

inline void Engine::addBits(int sq, int side, int kind) {
  pieces_[side][kind] |= bit(sq);
  occupied_[side] |= bit(sq);
  placed_[side] += tables::pieceSquareValues.packed[side][kind][sq];
}

inline void Engine::removeBits(int sq, int side, int kind) {
  pieces_[side][kind] &= ~bit(sq);
  occupied_[side] &= ~bit(sq);
  placed_[side] -= tables::pieceSquareValues.packed[side][kind][sq];
}

// One piece of a side leaving a square for another, possibly changing its kind on the way.
inline void Engine::movePieceBits(int from, int to, int side, int kind, int newKind) {
  const Bitboard both = bit(from) | bit(to);
  occupied_[side] ^= both;
  const uint64_t* values = tables::pieceSquareValues.packed[side][kind];
  if (kind == newKind) {
    pieces_[side][kind] ^= both;
    placed_[side] += values[to] - values[from];
  } else {
    pieces_[side][kind] &= ~bit(from);
    pieces_[side][newKind] |= bit(to);
    placed_[side] += tables::pieceSquareValues.packed[side][newKind][to] - values[from];
  }
}

inline void Engine::clearSquare(int sq) {
  const Side c = boardColour[sq];
  if (c != Side::Empty) {
    removeBits(sq, int(c), int(boardPiece[sq]));
    boardColour[sq] = Side::Empty;
    boardPiece[sq] = PieceKind::Empty;
  }
}

inline void Engine::putPiece(int sq, Side side, PieceKind kind) {
  clearSquare(sq);
  boardColour[sq] = side;
  boardPiece[sq] = kind;
  addBits(sq, int(side), int(kind));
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
    for (int kind = Knight; kind <= Queen; ++kind)
      appendMove(Move(from, to, kind, flags | Promotion), tables::CaptureBase + 10 * kind);
    return;
  }
  const int32_t score = boardColour[to] != Side::Empty
                            ? tables::CaptureBase + 10 * int(boardPiece[to]) - int(boardPiece[from])
                            : historyScore[from][to];
  appendMove(Move(from, to, 0, flags), score);
}

namespace {

// Appends moves to one ply's list, refusing to write past the end of the move stack.
class ListWriter {
 public:
  ListWriter(GenMove* stack, int begin, const PieceKind* piece, const int32_t (*history)[64])
      : stack_(stack), n_(begin), piece_(piece), history_(history) {}
  int end() const { return n_; }

  void quiet(int from, int to, int flags) { add(Move(from, to, 0, flags), history_[from][to]); }
  void capture(int from, int to, int flags) {
    add(Move(from, to, 0, flags), tables::CaptureBase + 10 * int(piece_[to]) - int(piece_[from]));
  }
  void promotions(int from, int to, int flags) {
    for (int kind = Knight; kind <= Queen; ++kind)
      add(Move(from, to, kind, flags | Promotion), tables::CaptureBase + 10 * kind);
  }
  // A pawn's two diagonal captures, the one towards file a first.
  void pawnCaptures(int sq, bool white, Bitboard enemy, bool promoting) {
    const int f = sq & 7;
    const int left = white ? sq - 9 : sq + 7, right = white ? sq - 7 : sq + 9;
    if (f != 0 && (enemy & bit(left))) pawnCapture(sq, left, promoting);
    if (f != 7 && (enemy & bit(right))) pawnCapture(sq, right, promoting);
  }

 private:
  void add(Move move, int32_t score) {
    if (n_ >= MoveStackSize) return;
    stack_[n_].move = move;
    stack_[n_].score = score;
    ++n_;
  }
  void pawnCapture(int from, int to, bool promoting) {
    if (promoting)
      promotions(from, to, Capture | PawnMove);
    else
      capture(from, to, Capture | PawnMove);
  }
  GenMove* stack_;
  int n_;
  const PieceKind* piece_;
  const int32_t (*history_)[64];
};

}  // namespace

void Engine::pushEnPassant() {
  const int e = enPassantSquare;
  if (e == -1) return;
  const bool white = sideToMove == Side::White;
  const int left = white ? e + 7 : e - 9;
  const int right = white ? e + 9 : e - 7;
  const int flags = Capture | EnPassant | PawnMove;
  const Bitboard pawns = pieces_[int(sideToMove)][Pawn];
  if ((e & 7) != 0 && validSquare(left) && (pawns & bit(left))) pushMove(left, e, flags);
  if ((e & 7) != 7 && validSquare(right) && (pawns & bit(right))) pushMove(right, e, flags);
}

void Engine::generateMoves() {
  if (searchPly < 0 || searchPly >= MaxSearchPly) return;
  ListWriter list(moveStack, plyListStart[searchPly], boardPiece, historyScore);
  const Side us = sideToMove, them = otherSide;
  const bool white = us == Side::White;
  const Bitboard enemy = occupied_[int(them)];
  const Bitboard ours = occupied_[int(us)];
  for (Bitboard own = ours; own; own &= own - 1) {
    const int sq = bitboards::lowest(own);
    const int kind = int(boardPiece[sq]);
    if (kind == Pawn) {
      const int push = white ? sq - 8 : sq + 8;
      const bool promoting = white ? push <= 7 : push >= 56;
      list.pawnCaptures(sq, white, enemy, promoting);
      if (boardColour[push] == Side::Empty) {
        if (promoting) {
          list.promotions(sq, push, PawnMove);
        } else {
          list.quiet(sq, push, PawnMove);
          const int jump = white ? sq - 16 : sq + 16;
          if ((white ? sq >= 48 : sq <= 15) && boardColour[jump] == Side::Empty)
            list.quiet(sq, jump, DoublePush | PawnMove);
        }
      }
    } else if (kind == Knight || kind == King) {
      // A leaper whose every target holds one of its own pieces has no move.
      if (!((kind == Knight ? geometry.knightMask : geometry.kingMask)[sq] & ~ours)) continue;
      const int8_t* targets =
          (kind == Knight ? geometry.knightSteps : geometry.kingSteps)[sq].squares;
      for (; *targets >= 0; ++targets) {
        const int n = *targets;
        if (boardColour[n] == Side::Empty)
          list.quiet(sq, n, 0);
        else if (boardColour[n] == them)
          list.capture(sq, n, Capture);
      }
    } else {
      // A slider hemmed in by its own pieces on every first step has nothing to walk.
      const Bitboard lines = (kind == Rook ? 0 : geometry.bishopLines[sq]) |
                             (kind == Bishop ? 0 : geometry.rookLines[sq]);
      if (!(geometry.kingMask[sq] & lines & ~ours)) continue;
      const bitboards::DirectionSet dirs = bitboards::slidingDirections(kind);
      for (int i = 0; i < dirs.count; ++i) {
        for (const int8_t* ray = geometry.raySquares[dirs.directions[i]][sq]; *ray >= 0; ++ray) {
          const int n = *ray;
          if (boardColour[n] != Side::Empty) {
            if (boardColour[n] == them) list.capture(sq, n, Capture);
            break;
          }
          list.quiet(sq, n, 0);
        }
      }
    }
  }
  plyListStart[searchPly + 1] = list.end();

  // Castling needs its right and the squares between king and rook empty; the attacks are
  // tested when the move is made.
  const Bitboard occupied = occupied_[0] | occupied_[1];
  if (white) {
    if ((castleRights & 1) && !(occupied & (bit(61) | bit(62)))) pushMove(60, 62, Castle);
    if ((castleRights & 2) && !(occupied & (bit(57) | bit(58) | bit(59)))) pushMove(60, 58, Castle);
  } else {
    if ((castleRights & 4) && !(occupied & (bit(5) | bit(6)))) pushMove(4, 6, Castle);
    if ((castleRights & 8) && !(occupied & (bit(1) | bit(2) | bit(3)))) pushMove(4, 2, Castle);
  }
  pushEnPassant();
}

void Engine::generateCaptures() {
  if (searchPly < 0 || searchPly >= MaxSearchPly) return;
  ListWriter list(moveStack, plyListStart[searchPly], boardPiece, historyScore);
  const Side us = sideToMove, them = otherSide;
  const bool white = us == Side::White;
  const Bitboard enemy = occupied_[int(them)];
  const Bitboard occupied = occupied_[0] | occupied_[1];
  for (Bitboard own = occupied_[int(us)]; own; own &= own - 1) {
    const int sq = bitboards::lowest(own);
    const int kind = int(boardPiece[sq]);
    if (kind == Pawn) {
      const int push = white ? sq - 8 : sq + 8;
      const bool promoting = white ? push <= 7 : push >= 56;
      list.pawnCaptures(sq, white, enemy, promoting);
      if (promoting && !(occupied & bit(push))) list.promotions(sq, push, PawnMove);
    } else if (kind == Knight || kind == King) {
      if (!((kind == Knight ? geometry.knightMask : geometry.kingMask)[sq] & enemy)) continue;
      const int8_t* targets =
          (kind == Knight ? geometry.knightSteps : geometry.kingSteps)[sq].squares;
      for (; *targets >= 0; ++targets)
        if (enemy & bit(*targets)) list.capture(sq, *targets, Capture);
    } else {
      const Bitboard lines = (kind == Rook ? 0 : geometry.bishopLines[sq]) |
                             (kind == Bishop ? 0 : geometry.rookLines[sq]);
      if (!(lines & enemy)) continue;
      const bitboards::DirectionSet dirs = bitboards::slidingDirections(kind);
      for (int i = 0; i < dirs.count; ++i) {
        const int n = bitboards::nearestBlocker(dirs.directions[i], sq, occupied);
        if (n >= 0 && (enemy & bit(n))) list.capture(sq, n, Capture);
      }
    }
  }
  plyListStart[searchPly + 1] = list.end();

  pushEnPassant();
}

// ---- Attack test ----------------------------------------------------------------------------

bool Engine::attackedBy(int square, Side side) const {
  const Bitboard* p = pieces_[int(side)];
  if (geometry.pawnAttackers[int(side)][square] & p[Pawn]) return true;
  if (geometry.knightMask[square] & p[Knight]) return true;
  if (geometry.kingMask[square] & p[King]) return true;
  const Bitboard occupied = occupied_[0] | occupied_[1];
  const Bitboard straight = p[Rook] | p[Queen];
  if (geometry.rookLines[square] & straight) {
    for (int d : bitboards::rookDirections) {
      if (!(geometry.ray[d][square] & straight)) continue;
      const int n = bitboards::nearestBlocker(d, square, occupied);
      if (straight & bit(n)) return true;
    }
  }
  const Bitboard diagonal = p[Bishop] | p[Queen];
  if (geometry.bishopLines[square] & diagonal) {
    for (int d : bitboards::bishopDirections) {
      if (!(geometry.ray[d][square] & diagonal)) continue;
      const int n = bitboards::nearestBlocker(d, square, occupied);
      if (diagonal & bit(n)) return true;
    }
  }
  return false;
}

bool Engine::isAttacked(int square, Side side) const {
  if (!validSquare(square) || (side != Side::White && side != Side::Black)) return false;
  return attackedBy(square, side);
}

__attribute__((noinline)) bool Engine::isInCheck(Side side) const {
  if (side != Side::White && side != Side::Black) return true;
  const Bitboard kings = pieces_[int(side)][King];
  if (kings == 0) return true;
  return attackedBy(bitboards::lowest(kings), opposite(side));
}

bool Engine::sideToMoveInCheck() {
  int8_t& known = checkCache_[undoCount];
  if (known < 0) known = isInCheck(sideToMove) ? 1 : 0;
  return known != 0;
}

// ---- Make and take back ---------------------------------------------------------------------

// The undo record, and the state fields a move changes: the castling rights, the en passant
// square, the fifty-move counter and the plies.
inline void Engine::recordMove(Move move, PieceKind captured) {
  const uint32_t v = move.value();  // squares 0-63, tested by the caller
  const unsigned from = v & 0xff, to = (v >> 8) & 0xff, flags = v >> 24;
  UndoRecord& r = undoStack[undoCount];
  r.move = move;
  r.captured = captured;
  r.castleRights = castleRights;
  r.enPassantSquare = enPassantSquare;
  r.reversibleCount = reversibleCount;
  ++searchPly;
  ++undoCount;
  castleRights &= tables::castleKeepMask[from] & tables::castleKeepMask[to];
  enPassantSquare =
      (flags & DoublePush) ? (sideToMove == Side::White ? int(to) + 8 : int(to) - 8) : -1;
  reversibleCount = (flags & (Capture | PawnMove)) ? 0 : reversibleCount + 1;
}

// Whether the nearest piece beyond the king in a direction is a slider of the given side that
// moves that way.
inline bool Engine::exposedAlong(int direction, int king, unsigned side) const {
  const int n = bitboards::nearestBlocker(direction, king, occupied_[0] | occupied_[1]);
  if (n < 0) return false;
  const Bitboard* enemy = pieces_[side];
  const Bitboard sliders =
      enemy[Queen] | (bitboards::isDiagonal(direction) ? enemy[Bishop] : enemy[Rook]);
  return (sliders & bit(n)) != 0;
}

// The body of playMove, inlined into perft and playMove.
__attribute__((always_inline)) inline bool Engine::makeMove(Move move) {
  // The bytes read unsigned: a square outside 0-63, negative or not, fails the one test.
  const uint32_t v = move.value();
  const unsigned from = v & 0xff, to = (v >> 8) & 0xff, flags = v >> 24;
  if (unsigned(undoCount) >= unsigned(UndoStackSize) || (from | to) > 63u) return false;
  const Side us = sideToMove, them = otherSide;
  // Only a move of one's own piece that does not land on one's own piece can be made.
  if (boardColour[from] != us || boardColour[to] == us) return false;
  if (flags & (Castle | EnPassant)) [[unlikely]]
    return playSpecialMove(move);
  const PieceKind moving = boardPiece[from];
  const PieceKind captured = boardPiece[to];
  PieceKind placed = moving;
  if (flags & Promotion) [[unlikely]] {
    const unsigned promotion = (v >> 16) & 0xff;
    if (promotion - unsigned(Knight) > unsigned(Queen - Knight)) return false;
    placed = PieceKind(promotion);
  }
  const unsigned u = unsigned(us), t = unsigned(them);

  // Without check, a move of another piece than the king can expose the king only along the
  // line through its origin.
  const Bitboard kings = pieces_[u][King];
  const bool fullTest =
      moving == PieceKind::King || !bitboards::exactlyOne(kings) || sideToMoveInCheck();

  // The undo record with the totals beside it, and the state fields.
  placedBefore_[undoCount][0] = placed_[0];
  placedBefore_[undoCount][1] = placed_[1];
  recordMove(move, captured);
  const int made = undoCount;

  // The board: a captured piece leaves the destination, the moving one (or what it promotes to)
  // goes there from its origin.
  const Bitboard fromBit = bit(from), toBit = bit(to);
  const uint64_t(*values)[64] = tables::pieceSquareValues.packed[u];
  if (captured != PieceKind::Empty) {
    pieces_[t][int(captured)] ^= toBit;
    occupied_[t] ^= toBit;
    placed_[t] -= tables::pieceSquareValues.packed[t][int(captured)][to];
  }
  occupied_[u] ^= fromBit | toBit;
  pieces_[u][int(moving)] ^= fromBit;
  pieces_[u][int(placed)] ^= toBit;
  placed_[u] += values[int(placed)][to] - values[int(moving)][from];
  boardPiece[to] = placed;
  boardColour[to] = us;
  boardPiece[from] = PieceKind::Empty;
  boardColour[from] = Side::Empty;

  // The other side to move; whether it is in check is not known yet.
  sideToMove = them;
  otherSide = us;
  checkCache_[made] = -1;

  // The mover's king must not be attacked.
  bool illegal;
  if (fullTest) {
    illegal = isInCheck(us);
  } else {
    const int d = geometry.lineDirection[bitboards::lowest(kings)][from];
    illegal = d >= 0 && exposedAlong(d, bitboards::lowest(kings), t);
  }
  if (illegal) [[unlikely]] {
    undoMove();
    return false;
  }
  return true;
}

bool Engine::playMove(Move move) {
  return makeMove(move);
}

// Castling and en passant, square by square.
__attribute__((noinline)) bool Engine::playSpecialMove(Move move) {
  const int from = move.from(), to = move.to(), flags = move.flags();
  const Side us = sideToMove;
  // Castling: not out of check, not through or into an attacked square; the rook moves first.
  if (flags & Castle) {
    const tables::CastleRule* rule = tables::castleRuleFor(to);
    if (rule == nullptr || sideToMoveInCheck()) return false;
    for (int i = 0; i < rule->emptyCount; ++i)
      if (boardColour[rule->mustBeEmpty[i]] != Side::Empty) return false;
    for (int sq : rule->mustBeSafe)
      if (attackedBy(sq, otherSide)) return false;
    const Side rookSide = boardColour[rule->rookFrom];
    const PieceKind rookKind = boardPiece[rule->rookFrom];
    if (rookSide == Side::Empty)
      clearSquare(rule->rookTo);
    else
      putPiece(rule->rookTo, rookSide, rookKind);
    clearSquare(rule->rookFrom);
  }
  // The undo record and the state fields.
  const PieceKind moving = boardPiece[from];
  recordMove(move, boardPiece[to]);
  // The board; en passant takes the pawn beside the destination.
  const PieceKind placed = (flags & Promotion) ? PieceKind(move.promotion()) : moving;
  if (placed == PieceKind::Empty || int(placed) > King)
    clearSquare(to);
  else
    putPiece(to, us, placed);
  clearSquare(from);
  if (flags & EnPassant) {
    const int victim = us == Side::White ? to + 8 : to - 8;
    if (validSquare(victim)) clearSquare(victim);
  }
  // The other side to move; the mover's king must not be attacked.
  std::swap(sideToMove, otherSide);
  checkCache_[undoCount] = -1;
  if (isInCheck(us)) {
    undoMove();
    return false;
  }
  return true;
}

// The body of undoMove, inlined into perft and undoMove.
__attribute__((always_inline)) inline void Engine::takeBack() {
  if (undoCount <= 0) return;
  const Side us = otherSide, them = sideToMove;
  sideToMove = us;
  otherSide = them;
  --searchPly;
  const int entry = --undoCount;
  const UndoRecord& r = undoStack[entry];
  castleRights = r.castleRights;
  enPassantSquare = r.enPassantSquare;
  reversibleCount = r.reversibleCount;
  const uint32_t v = r.move.value();
  const unsigned from = v & 0xff, to = (v >> 8) & 0xff, flags = v >> 24;
  if ((from | to) > 63u) return;
  // An entry older than the board (loadBoard came after it) is taken back square by square, and
  // the entry made next in its place is a new one. A newer entry finds the board as its move
  // left it, the totals saved beside it included.
  if (entry < restoreFrom_) [[unlikely]] {
    restoreFrom_ = entry;
    undoSpecialMove(r);
    return;
  }
  if (flags & (Castle | EnPassant)) [[unlikely]] {
    undoSpecialMove(r);
    return;
  }
  // The usual case: the moved piece stands on its destination and its origin is free.
  const unsigned u = unsigned(us);
  const PieceKind onTo = boardPiece[to];
  const PieceKind back = (flags & Promotion) ? PieceKind::Pawn : onTo;
  const Bitboard fromBit = bit(from), toBit = bit(to);
  occupied_[u] ^= fromBit | toBit;
  pieces_[u][int(onTo)] ^= toBit;
  pieces_[u][int(back)] ^= fromBit;
  boardPiece[from] = back;
  boardColour[from] = us;
  const PieceKind captured = r.captured;
  if (captured != PieceKind::Empty) {
    const unsigned t = unsigned(them);
    pieces_[t][int(captured)] ^= toBit;
    occupied_[t] ^= toBit;
  }
  boardPiece[to] = captured;
  boardColour[to] = captured == PieceKind::Empty ? Side::Empty : them;
  placed_[0] = placedBefore_[entry][0];
  placed_[1] = placedBefore_[entry][1];
}

void Engine::undoMove() {
  takeBack();
}

// Leaf count of the legal move tree; the moves are made and taken back as playMove and undoMove
// do, with their bodies inlined into the loop.
uint64_t Engine::perft(int depth) {
  if (depth <= 0) return 1;
  if (searchPly + depth > MaxSearchPly || undoCount + depth > UndoStackSize) return 0;
  generateMoves();
  uint64_t leaves = 0;
  const int end = plyListStart[searchPly + 1];
  for (int i = plyListStart[searchPly]; i < end; ++i) {
    if (!makeMove(moveStack[i].move)) continue;
    leaves += depth == 1 ? 1 : perft(depth - 1);
    takeBack();
  }
  return leaves;
}

// Castling, en passant, and any move taken back on a board replaced since it was made: the steps
// square by square, whatever stands on the two squares now.
__attribute__((noinline)) void Engine::undoSpecialMove(const UndoRecord& r) {
  const int from = r.move.from(), to = r.move.to(), flags = r.move.flags();
  const Side us = sideToMove, them = otherSide;
  const PieceKind back = (flags & Promotion) ? PieceKind::Pawn : boardPiece[to];
  if (back == PieceKind::Empty)
    clearSquare(from);
  else
    putPiece(from, us, back);
  if (r.captured == PieceKind::Empty)
    clearSquare(to);
  else
    putPiece(to, them, r.captured);
  if (flags & Castle) {
    if (const tables::CastleRule* rule = tables::castleRuleFor(to)) {
      putPiece(rule->rookFrom, us, PieceKind::Rook);
      clearSquare(rule->rookTo);
    }
  }
  if (flags & EnPassant) {
    const int victim = us == Side::White ? to + 8 : to - 8;
    if (validSquare(victim)) putPiece(victim, them, PieceKind::Pawn);
  }
}

// ---- Repetitions ----------------------------------------------------------------------------

namespace {

// Walks the undo stack back from the newest entry, following which squares the moves vacated
// and filled; calls found() each time the squares differing from the current position come back
// to none. found() returns false to stop the walk.
template <typename Found>
void walkRepetitions(const UndoRecord* undo, int undoCount, int reversibleCount, Found found) {
  if (reversibleCount <= 3) return;
  int16_t tally[64] = {};
  int differing = 0;
  const int first = std::max(0, undoCount - (reversibleCount + 1));
  for (int i = undoCount - 1; i >= first; --i) {
    const Move m = undo[i].move;
    differing += ++tally[m.from() & 63] == 0 ? -1 : 1;
    differing += --tally[m.to() & 63] == 0 ? -1 : 1;
    if (differing == 0 && !found()) return;
  }
}

}  // namespace

int Engine::repetitionCount() const {
  int count = 0;
  walkRepetitions(undoStack, undoCount, reversibleCount, [&] {
    ++count;
    return true;
  });
  return count;
}

bool Engine::isRepeated() const {
  bool repeated = false;
  walkRepetitions(undoStack, undoCount, reversibleCount, [&] {
    repeated = true;
    return false;
  });
  return repeated;
}

}  // namespace korvelan
