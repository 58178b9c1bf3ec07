// The engine exactly as its rules are written, square scans and all: the oracle that the fast
// engine in engine/ is compared with. Same state fields, same operations, same results.
#pragma once

#include "engine/engine.h"

namespace korvelan::reference {

class ReferenceEngine {
 public:
  ReferenceEngine();

  // -- Position
  void resetPosition();
  // Replaces the board arrays (browsing and take-back restore a snapshot this way); the other
  // state fields are kept. Always go through here rather than writing the arrays.
  void loadBoard(const PieceKind piece[64], const Side colour[64]);

  // -- Generation, make and take back
  void generateMoves();
  void generateCaptures();
  bool isAttacked(int square, Side side) const;
  bool isInCheck(Side side) const;
  bool playMove(Move move);  // false: illegal, and nothing changed
  void undoMove();           // requires undoCount > 0
  int repetitionCount() const;

  // The move list of the current ply: moveStack[listBegin() .. listEnd()).
  int listBegin() const { return plyListStart[searchPly]; }
  int listEnd() const { return plyListStart[searchPly + 1]; }

  // -- Search
  void runSearch(bool report);
  int searchNode(int alpha, int beta, int depth);
  int searchCaptures(int alpha, int beta);
  // Any thread: stops a running search through the same abort path as the clock. The flag
  // stays set until clearStop(), which the caller calls before it starts the next search, so a
  // stop that arrives before the search has begun is not lost.
  void requestStop() { stopRequested.store(true, std::memory_order_relaxed); }
  void clearStop() { stopRequested.store(false, std::memory_order_relaxed); }

  // -- Evaluation
  int evaluate();
  int kingShield(Side side, int slot) const;

  // -- The position of a fast engine, board, state fields and undo stack.
  void copyPosition(const Engine& from);

  // -- Lookup and game end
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
  int32_t nodeCount = 0;
  int32_t searchDeadlineMs = 0;
  int32_t timeLimitMs = 3000;
  int32_t depthLimit = 10;
  bool searchAborted = false;

  SearchReport report;                 // receives the progress line when runSearch(true)
  IterationObserver onIteration;       // called after every completed iteration when set
  std::atomic<bool> showThinking{true};  // the thinking-details setting
  std::atomic<bool> stopRequested{false};

  // Evaluation working tables: rearmost pawn row per file slot 0-9 and side.
  int32_t backPawnRow[2][10];
  int32_t pieceMaterial[2];
  int32_t pawnMaterial[2];

 private:
  void pushMove(int from, int to, int flags);
  void appendMove(Move move, int32_t score);
  void raiseBestLineMove();
  void pickNext(int i);
  void checkClock();
  void countNode();
  void recordLine(Move move);
  int pawnTerm(int sq, Side side) const;
  int rookTerm(int sq, Side side) const;
  int kingTerm(int sq, Side side) const;

  uint64_t searchNodes_ = 0;    // nodes of the running search, without wrap-around
  int32_t searchStartMs_ = 0;
};

}  // namespace korvelan::reference
