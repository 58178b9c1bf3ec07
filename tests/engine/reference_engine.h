// The engine exactly as its rules are written, square scans and all: the oracle that the fast
// engine in engine/ is compared with for move generation, legality, making and taking back
// moves, the attack test, the repetition count and the evaluation. Same state fields, same
// operations, same results. The search has no second here to agree with: it is signed by its
// node counts instead (tests/engine/search_signature_test.cpp).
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

  // -- Evaluation
  int evaluate();
  int kingShield(Side side, int slot) const;

  // -- The position of a fast engine, board, state fields and undo stack.
  void copyPosition(const Engine& from);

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

  // The history scores that order the quiet moves of a list.
  int32_t historyScore[64][64];

  // Evaluation working tables: rearmost pawn row per file slot 0-9 and side.
  int32_t backPawnRow[2][10];
  int32_t pieceMaterial[2];
  int32_t pawnMaterial[2];

 private:
  void pushMove(int from, int to, int flags);
  void appendMove(Move move, int32_t score);
  int pawnTerm(int sq, Side side) const;
  int rookTerm(int sq, Side side) const;
  int kingTerm(int sq, Side side) const;
};

}  // namespace korvelan::reference
