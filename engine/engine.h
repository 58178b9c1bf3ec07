// The chess engine: one board position, pseudo-legal move generation with legality decided
// when a move is made, an iterative-deepening alpha-beta search with a capture search, the
// static evaluation, move texts and the game-end test.
//
// The program keeps exactly one `Engine`; tests may make their own. The engine depends on
// nothing above it: the search's progress line leaves through `SearchReport`, and whether it
// carries the thinking details is the search's argument.
//
// Threading: one thread at a time owns an engine (the game's worker while it searches, the
// interface thread otherwise). The only member another thread may touch is `requestStop()`,
// which is atomic.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace korvelan {

// ---- Codes stored on the board ------------------------------------------------------------

enum class PieceKind : int32_t {
  Pawn = 0,
  Knight = 1,
  Bishop = 2,
  Rook = 3,
  Queen = 4,
  King = 5,
  Empty = 6
};
enum class Side : int32_t { White = 0, Black = 1, Empty = 6 };

constexpr Side opposite(Side s) {
  return s == Side::White ? Side::Black : Side::White;
}

// Squares 0 (a8) to 63 (h1), row by row from Black's side: file index sq & 7, row sq >> 3.
constexpr int fileOf(int sq) {
  return sq & 7;
}
constexpr int rowOf(int sq) {
  return sq >> 3;
}
// The file letter 'a'-'h' and the rank digit '1'-'8' of a square, as move texts write them.
constexpr char fileLetter(int sq) {
  return char('a' + fileOf(sq));
}
constexpr char rankDigit(int sq) {
  return char('0' + (8 - rowOf(sq)));
}

// ---- Move -----------------------------------------------------------------------------------

enum MoveFlag : int32_t {
  Capture = 1,     // every capture, en passant included
  Castle = 2,      // the two-square king move of castling
  EnPassant = 4,   // the en passant capture
  DoublePush = 8,  // a pawn's two-square first move
  PawnMove = 16,   // every pawn move
  Promotion = 32,  // a pawn reaching the last rank; promotion() holds the new piece
};

// A move packed in 32 bits, four signed bytes from the lowest up:
//   byte 0  from       origin square 0-63
//   byte 1  to         destination square 0-63
//   byte 2  promotion  new PieceKind (Knight 1 .. Queen 4) for a promotion, else 0
//   byte 3  flags      MoveFlag bits
// Two moves are the same move exactly when their values are equal; 0 means "no move".
class Move {
 public:
  constexpr Move() = default;
  constexpr explicit Move(uint32_t value) : value_(value) {}
  constexpr Move(int from, int to, int promotion, int flags)
      : value_(uint32_t(uint8_t(from)) | uint32_t(uint8_t(to)) << 8 |
               uint32_t(uint8_t(promotion)) << 16 | uint32_t(uint8_t(flags)) << 24) {}

  constexpr int from() const { return int8_t(value_ & 0xff); }
  constexpr int to() const { return int8_t((value_ >> 8) & 0xff); }
  constexpr int promotion() const { return int8_t((value_ >> 16) & 0xff); }
  constexpr int flags() const { return int8_t(value_ >> 24); }
  constexpr bool has(MoveFlag f) const { return (flags() & f) != 0; }
  constexpr uint32_t value() const { return value_; }
  constexpr bool isNone() const { return value_ == 0; }

  friend constexpr bool operator==(Move a, Move b) = default;

 private:
  uint32_t value_ = 0;
};

struct GenMove {
  Move move;
  int32_t score =
      0;  // ordering score: captures and promotions from 1000000, quiet moves by history
};

// One made move with what taking it back needs (the values before the move).
struct UndoRecord {
  Move move;
  PieceKind captured = PieceKind::Empty;  // what stood on the destination; Empty for en passant
  int32_t castleRights = 0;
  int32_t enPassantSquare = -1;
  int32_t reversibleCount = 0;
};

enum class PositionState {
  InPlay,
  WhiteMated,
  BlackMated,
  Stalemate,
  RepetitionDraw,
  FiftyMoveDraw
};

// ---- Bounds ---------------------------------------------------------------------------------

constexpr int MaxSearchPly = 32;
constexpr int UndoStackSize = 400;
// The most moves generation can produce in one position with at most 16 pieces a side: fifteen
// pieces with a queen's 27 moves at most, the king's 8, two castlings and two en passant captures.
constexpr int MaxGeneratedMoves = 15 * 27 + 8 + 2 + 2;
// Room for a full list at every ply, so the lists of a search can never run out of space; an
// append past the end would be refused all the same.
constexpr int MoveStackSize = MaxSearchPly * MaxGeneratedMoves;

// ---- Tables ---------------------------------------------------------------------------------

extern const std::array<int32_t, 120> borderedBoard;
extern const std::array<int32_t, 64> squareToBordered;
extern const std::array<PieceKind, 64> initialPiece;
extern const std::array<Side, 64> initialColour;

// The millisecond clock shared by the search's time limit and the players' clocks.
int32_t readClockMs();

// ---- Move texts -----------------------------------------------------------------------------

std::string moveToText(Move move);                 // e2e4, e7e8q
std::string shortMoveText(std::string_view text);  // the first four characters
// From file and rank numbers 1-8; "o-o" / "o-o-o" for a king's castling when castleNotation.
std::string squaresToText(int fromFile, int fromRank, int toFile, int toRank, PieceKind movedKind,
                          bool castleNotation);

// The search's progress line for a completed iteration.
std::string progressText(bool showThinking, int depth, int32_t nodes, int score,
                         const Move* bestLine, int bestLineLength);

// ---- The engine -----------------------------------------------------------------------------

// Receives the progress line after every completed search iteration (runSearch(true, ...)).
using SearchReport = std::function<void(const std::string&)>;

// What a completed iteration found, for front ends that format it themselves (UCI).
struct IterationInfo {
  int depth = 0;
  int score = 0;       // engine units (pawn 110), from the side to move; |score| > 9000 is mate
  uint64_t nodes = 0;  // nodes since the search started
  int32_t elapsedMs = 0;
  const Move* bestLine = nullptr;
  int bestLineLength = 0;
};
using IterationObserver = std::function<void(const IterationInfo&)>;

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // -- Position
  void resetPosition();
  // Replaces the board arrays (browsing and take-back restore a snapshot this way); the other
  // state fields are kept. Always go through here rather than writing the arrays: the engine's
  // own bookkeeping is rebuilt from them. A square whose kind and side do not make a piece, or a
  // pawn on the first or last rank, is taken as empty.
  void loadBoard(const PieceKind piece[64], const Side colour[64]);

  // -- Generation, make and take back
  void generateMoves();
  void generateCaptures();
  bool isAttacked(int square, Side side) const;
  bool isInCheck(Side side) const;
  // false: illegal, and nothing changed. Also refused: a move whose origin does not hold a
  // piece of the side to move or whose destination holds one, and any move once the undo stack
  // is full.
  bool playMove(Move move);
  void undoMove();  // does nothing when undoCount is 0
  int repetitionCount() const;

  // The move list of the current ply: moveStack[listBegin() .. listEnd()).
  int listBegin() const { return plyListStart[searchPly]; }
  int listEnd() const { return plyListStart[searchPly + 1]; }

  // -- Search
  // With `report`, the progress line goes to `report` after every completed iteration, with the
  // depth, nodes, score and best line when `showThinking`.
  void runSearch(bool report, bool showThinking = true);
  int searchNode(int alpha, int beta, int depth);
  int searchCaptures(int alpha, int beta);
  // Any thread: stops a running search through the same abort path as the clock. The flag
  // stays set until clearStop(), which the caller calls before it starts the next search, so a
  // stop that arrives before the search has begun is not lost.
  void requestStop() { stopRequested.store(true, std::memory_order_relaxed); }
  void clearStop() { stopRequested.store(false, std::memory_order_relaxed); }

  // -- Evaluation (evaluate() also fills the working tables below for the current position)
  int evaluate();
  // The shelter term of a king of side (White or Black) from the pawns of file slot 1-8.
  int kingShield(Side side, int slot) const;

  // -- Positions from and to FEN (front ends and tests); false leaves the position unchanged.
  // The undo stack starts empty, so the history before the FEN position is not known; the root
  // move list is generated. Accepts four fields (no counters) or six.
  bool setFromFen(std::string_view fen);
  std::string toFen() const;
  // Leaf count of the legal move tree below the current position; every move is made with
  // playMove and taken back. 0 when the depth would run past the ply or undo limits.
  uint64_t perft(int depth);

  // -- Lookup and game end
  // The index into the root list of the move a coordinate text names (e2e4, e7e8n): files
  // 'a'-'h', ranks '1'-'8', and after them nothing, or the letter n, b, r or q in either case
  // (a promotion with no letter is a queen; on another move the letter is ignored). Any other
  // text, or squares of no generated move, give none.
  std::optional<int> findMove(std::string_view text) const;
  PositionState classifyPosition();

  // ---- State (read by the game logic; write only through the operations above,
  //      except searchPly, which the game sets back to 0 after every game-level move) ----
  PieceKind boardPiece[64];
  Side boardColour[64];
  Side sideToMove = Side::White;
  Side otherSide = Side::Black;
  int32_t castleRights = 15;
  int32_t enPassantSquare = -1;
  int32_t reversibleCount = 0;

  GenMove moveStack[MoveStackSize];
  int32_t plyListStart[MaxSearchPly + 1];
  UndoRecord undoStack[UndoStackSize];
  int32_t searchPly = 0;
  int32_t undoCount = 0;

  // Search tables and settings.
  int32_t historyScore[64][64];
  Move principalVariation[MaxSearchPly][MaxSearchPly];
  int32_t bestLineEnd[MaxSearchPly];
  bool onBestLine = false;
  int32_t nodeCount =
      0;  // nodes of the search, both kinds; wraps round past 2^31 (see IterationInfo)
  int32_t searchDeadlineMs = 0;
  int32_t timeLimitMs = 3000;
  int32_t depthLimit = 10;
  // Front ends only: a search stops once it has counted this many nodes (0: no limit), seen at
  // the same checks as the clock. The game never sets it.
  uint64_t nodeLimit = 0;
  bool searchAborted = false;  // the clock or a stop request ended the last search

  SearchReport report;            // receives the progress line when runSearch(true, ...)
  IterationObserver onIteration;  // called after every completed iteration when set
  std::atomic<bool> stopRequested{false};

  // Evaluation working tables of the last evaluate(): rearmost pawn row per file slot 0-9 and
  // side, material per side. The search scores its nodes without writing them.
  int32_t backPawnRow[2][10];
  int32_t pieceMaterial[2];
  int32_t pawnMaterial[2];

 private:
  struct PawnEntry;

  void pushMove(int from, int to, int flags);
  void pushEnPassant();
  void appendMove(Move move, int32_t score);
  void raiseBestLineMove();
  void pickNext(int i);
  void checkClock();
  void countNode();
  void recordLine(Move move);

  // Fast paths. The board arrays stay the truth; the bitboards follow them and are rebuilt
  // whenever the arrays are replaced.
  void recordMove(Move move, PieceKind captured);
  bool playSpecialMove(Move move);
  void undoSpecialMove(const UndoRecord& record);
  bool attackedBy(int square, Side side) const;
  bool exposedAlong(int direction, int king, unsigned side) const;
  bool makeMove(Move move);
  void takeBack();
  bool sideToMoveInCheck();
  void rebuildFromBoard();
  void clearSquare(int sq);
  void putPiece(int sq, Side side, PieceKind kind);
  void addBits(int sq, int side, int kind);
  void removeBits(int sq, int side, int kind);
  void movePieceBits(int from, int to, int side, int kind, int newKind);
  bool isRepeated() const;
  int staticScore();
  const PawnEntry& pawnStructure();
  void fillWorkingTables();

  uint64_t pieces_[2][6] = {};  // by side and kind
  uint64_t occupied_[2] = {};
  // Per side: material plus the knights' and bishops' square bonuses in the low 32 bits, the
  // pieceMaterial (knights, bishops, rooks, queens) in the high 32 bits. Both parts stay positive.
  uint64_t placed_[2] = {};
  // The two totals before each move made by the usual path, per undo entry: taking the move back
  // restores them. Entries below restoreFrom_ were made on a board replaced since (loadBoard),
  // and their moves are taken back by recomputing the totals.
  uint64_t placedBefore_[UndoStackSize][2];
  int32_t restoreFrom_ = 0;
  // Whether the side to move is in check, per undoCount: -1 not known yet.
  int8_t checkCache_[UndoStackSize + 1];
  std::unique_ptr<PawnEntry[]> pawnCache_;

  uint64_t searchNodes_ = 0;  // nodes of the running search, without wrap-around
  int32_t searchStartMs_ = 0;
  int32_t firstMoveNumber_ = 1;  // FEN move number of the position the undo stack starts from
  Side firstSide_ = Side::White;
};

}  // namespace korvelan
