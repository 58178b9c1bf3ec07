// Helpers shared by the engine tests: engines set up from FEN, moves played the way the game
// plays them, and a copy of the position for before/after comparisons.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"

namespace korvelan::testing {

// Engines are large (the move stack alone is about 100 KB): keep them off the stack.
inline std::unique_ptr<Engine> engineAt(std::string_view fen) {
  auto engine = std::make_unique<Engine>();
  EXPECT_TRUE(engine->setFromFen(fen)) << fen;
  return engine;
}

// Plays coordinate texts as the game does: root list, lookup, playMove, searchPly back to 0.
inline bool playTexts(Engine& engine, const std::vector<std::string>& texts) {
  for (const std::string& text : texts) {
    engine.searchPly = 0;
    engine.generateMoves();
    const auto index = engine.findMove(text);
    if (!index || !engine.playMove(engine.moveStack[*index].move)) return false;
    engine.searchPly = 0;
  }
  engine.generateMoves();
  return true;
}

// The root list as coordinate texts, in list order.
inline std::vector<std::string> rootTexts(const Engine& engine) {
  std::vector<std::string> texts;
  for (int i = engine.plyListStart[0]; i < engine.plyListStart[1]; ++i)
    texts.push_back(moveToText(engine.moveStack[i].move));
  return texts;
}

// Everything that make, take back and the search must leave as it found it.
struct PositionCopy {
  explicit PositionCopy(const Engine& e)
      : fen(e.toFen()),
        castleRights(e.castleRights),
        enPassantSquare(e.enPassantSquare),
        reversibleCount(e.reversibleCount),
        searchPly(e.searchPly),
        undoCount(e.undoCount),
        undo(e.undoStack, e.undoStack + e.undoCount) {
    for (int sq = 0; sq < 64; ++sq) {
      piece[sq] = e.boardPiece[sq];
      colour[sq] = e.boardColour[sq];
    }
  }
  std::string fen;
  PieceKind piece[64];
  Side colour[64];
  int32_t castleRights, enPassantSquare, reversibleCount, searchPly, undoCount;
  std::vector<UndoRecord> undo;
};

inline void expectSamePosition(const PositionCopy& a, const PositionCopy& b) {
  EXPECT_EQ(a.fen, b.fen);
  for (int sq = 0; sq < 64; ++sq) {
    EXPECT_EQ(a.piece[sq], b.piece[sq]) << "square " << sq;
    EXPECT_EQ(a.colour[sq], b.colour[sq]) << "square " << sq;
  }
  EXPECT_EQ(a.castleRights, b.castleRights);
  EXPECT_EQ(a.enPassantSquare, b.enPassantSquare);
  EXPECT_EQ(a.reversibleCount, b.reversibleCount);
  EXPECT_EQ(a.searchPly, b.searchPly);
  EXPECT_EQ(a.undoCount, b.undoCount);
  ASSERT_EQ(a.undo.size(), b.undo.size());
  for (size_t i = 0; i < a.undo.size(); ++i) {
    EXPECT_EQ(a.undo[i].move, b.undo[i].move) << "undo entry " << i;
    EXPECT_EQ(a.undo[i].captured, b.undo[i].captured) << "undo entry " << i;
  }
}

}  // namespace korvelan::testing
