// The fast engine against the literal one: thousands of positions from random playouts (fixed
// seeds) and fixed-depth searches must give the same lists, legality answers, positions,
// evaluations, game-end answers and search results.
#include <gtest/gtest.h>

#include <random>

#include "tests/engine/engine_test_util.h"
#include "tests/engine/reference_engine.h"

namespace korvelan {
namespace {

using reference::ReferenceEngine;

struct Pair {
  std::unique_ptr<Engine> fast = std::make_unique<Engine>();
  std::unique_ptr<ReferenceEngine> literal = std::make_unique<ReferenceEngine>();

  // FEN is read once, by the fast engine, and its position handed to the literal one.
  bool setFromFen(std::string_view fen) {
    if (!fast->setFromFen(fen)) return false;
    literal->copyPosition(*fast);
    literal->generateMoves();
    return true;
  }

  // Plays coordinate texts in both, looked up in the fast engine's root list.
  void playTexts(const std::vector<std::string>& texts) {
    for (const std::string& text : texts) {
      fast->searchPly = literal->searchPly = 0;
      fast->generateMoves();
      literal->generateMoves();
      const auto index = fast->findMove(text);
      ASSERT_TRUE(index.has_value()) << text;
      ASSERT_TRUE(fast->playMove(fast->moveStack[*index].move)) << text;
      ASSERT_TRUE(literal->playMove(fast->moveStack[*index].move)) << text;
    }
    fast->searchPly = literal->searchPly = 0;
    fast->generateMoves();
    literal->generateMoves();
  }
};

// Everything a caller can see of the position.
::testing::AssertionResult samePosition(const Engine& a, const ReferenceEngine& b) {
  for (int sq = 0; sq < 64; ++sq) {
    if (a.boardPiece[sq] != b.boardPiece[sq] || a.boardColour[sq] != b.boardColour[sq])
      return ::testing::AssertionFailure() << "square " << sq << " differs";
  }
  if (a.sideToMove != b.sideToMove || a.otherSide != b.otherSide) return ::testing::AssertionFailure() << "side";
  if (a.castleRights != b.castleRights) return ::testing::AssertionFailure() << "castleRights";
  if (a.enPassantSquare != b.enPassantSquare) return ::testing::AssertionFailure() << "enPassantSquare";
  if (a.reversibleCount != b.reversibleCount) return ::testing::AssertionFailure() << "reversibleCount";
  if (a.searchPly != b.searchPly) return ::testing::AssertionFailure() << "searchPly";
  if (a.undoCount != b.undoCount) return ::testing::AssertionFailure() << "undoCount";
  for (int i = 0; i < a.undoCount; ++i) {
    const UndoRecord &x = a.undoStack[i], &y = b.undoStack[i];
    if (x.move != y.move || x.captured != y.captured || x.castleRights != y.castleRights ||
        x.enPassantSquare != y.enPassantSquare || x.reversibleCount != y.reversibleCount)
      return ::testing::AssertionFailure() << "undo entry " << i;
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult sameList(const Engine& a, const ReferenceEngine& b) {
  const int p = a.searchPly;
  if (a.plyListStart[p] != b.plyListStart[p] || a.plyListStart[p + 1] != b.plyListStart[p + 1])
    return ::testing::AssertionFailure() << "list bounds " << a.plyListStart[p] << "-" << a.plyListStart[p + 1]
                                         << " against " << b.plyListStart[p] << "-" << b.plyListStart[p + 1];
  for (int i = a.plyListStart[p]; i < a.plyListStart[p + 1]; ++i) {
    if (a.moveStack[i].move != b.moveStack[i].move || a.moveStack[i].score != b.moveStack[i].score)
      return ::testing::AssertionFailure() << "entry " << i << ": " << moveToText(a.moveStack[i].move) << " "
                                           << a.moveStack[i].score << " against "
                                           << moveToText(b.moveStack[i].move) << " " << b.moveStack[i].score;
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult sameEvaluation(Engine& a, ReferenceEngine& b) {
  const int x = a.evaluate(), y = b.evaluate();
  if (x != y) return ::testing::AssertionFailure() << "evaluate " << x << " against " << y;
  for (int s = 0; s < 2; ++s) {
    if (a.pieceMaterial[s] != b.pieceMaterial[s] || a.pawnMaterial[s] != b.pawnMaterial[s])
      return ::testing::AssertionFailure() << "material tables";
    for (int f = 0; f < 10; ++f)
      if (a.backPawnRow[s][f] != b.backPawnRow[s][f]) return ::testing::AssertionFailure() << "backPawnRow";
  }
  for (const Side side : {Side::White, Side::Black})
    for (int slot = 1; slot <= 8; ++slot)
      if (a.kingShield(side, slot) != b.kingShield(side, slot))
        return ::testing::AssertionFailure() << "shield of side " << int(side) << " slot " << slot;
  return ::testing::AssertionSuccess();
}

// Compares every observable answer in the current position, including each move of both lists
// made and taken back.
void compareHere(Pair& e, const std::string& where) {
  Engine& a = *e.fast;
  ReferenceEngine& b = *e.literal;
  ASSERT_TRUE(samePosition(a, b)) << where;
  for (int side = 0; side < 2; ++side) {
    ASSERT_EQ(a.isInCheck(Side(side)), b.isInCheck(Side(side))) << where;
    for (int sq = 0; sq < 64; ++sq)
      ASSERT_EQ(a.isAttacked(sq, Side(side)), b.isAttacked(sq, Side(side))) << where << " square " << sq;
  }
  ASSERT_EQ(a.repetitionCount(), b.repetitionCount()) << where;
  ASSERT_TRUE(sameEvaluation(a, b)) << where;

  a.generateCaptures();
  b.generateCaptures();
  ASSERT_TRUE(sameList(a, b)) << where << " (captures)";
  a.generateMoves();
  b.generateMoves();
  ASSERT_TRUE(sameList(a, b)) << where;
  // On a browsed board the en passant square may be left over from the real position and hold
  // a piece of the side to move: the fast engine refuses to land on it, the literal one does not.
  bool landsOnOwnPiece = false;
  for (int i = a.listBegin(); i < a.listEnd(); ++i) {
    const Move m = a.moveStack[i].move;
    if (a.boardColour[m.to()] == a.sideToMove) {
      landsOnOwnPiece = true;
      ASSERT_FALSE(a.playMove(m)) << where << " " << moveToText(m);
      continue;
    }
    const bool legalA = a.playMove(m);
    const bool legalB = b.playMove(m);
    ASSERT_EQ(legalA, legalB) << where << " " << moveToText(m);
    ASSERT_TRUE(samePosition(a, b)) << where << " after " << moveToText(m);
    if (!legalA) continue;
    ASSERT_EQ(a.isInCheck(a.sideToMove), b.isInCheck(b.sideToMove)) << where << " after " << moveToText(m);
    ASSERT_EQ(a.evaluate(), b.evaluate()) << where << " after " << moveToText(m);
    ASSERT_EQ(a.repetitionCount(), b.repetitionCount()) << where << " after " << moveToText(m);
    a.undoMove();
    b.undoMove();
    ASSERT_TRUE(samePosition(a, b)) << where << " after taking back " << moveToText(m);
  }
  if (!landsOnOwnPiece) {
    ASSERT_EQ(a.classifyPosition(), b.classifyPosition()) << where;
  }
  ASSERT_TRUE(samePosition(a, b)) << where;
}

const char* const playoutStarts[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "4k3/1P4p1/8/3pP3/8/8/6P1/R3K2R w KQ d6 0 1",
    "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 90 60",
};

TEST(Oracle, RandomPlayoutsAgreeEverywhere) {
  int positions = 0;
  for (int game = 0; game < 48; ++game) {
    std::mt19937 random(1000 + game);
    Pair e;
    ASSERT_TRUE(e.setFromFen(playoutStarts[game % std::size(playoutStarts)]));
    // The same history table in both, so quiet-move scores are compared too.
    for (int from = 0; from < 64; ++from)
      for (int to = 0; to < 64; ++to)
        e.fast->historyScore[from][to] = e.literal->historyScore[from][to] = int32_t(random() % 50);
    std::vector<std::pair<std::vector<PieceKind>, std::vector<Side>>> boards;
    for (int ply = 0; ply < 140; ++ply) {
      const std::string where = "game " + std::to_string(game) + " ply " + std::to_string(ply) + " " + e.fast->toFen();
      compareHere(e, where);
      if (::testing::Test::HasFatalFailure()) return;
      ++positions;
      boards.push_back({{e.fast->boardPiece, e.fast->boardPiece + 64}, {e.fast->boardColour, e.fast->boardColour + 64}});

      // Now and then the board is replaced, as browsing the game does, and then put back.
      if (ply % 17 == 16) {
        const auto& old = boards[random() % boards.size()];
        e.fast->loadBoard(old.first.data(), old.second.data());
        e.literal->loadBoard(old.first.data(), old.second.data());
        compareHere(e, where + " (browsed)");
        if (::testing::Test::HasFatalFailure()) return;
        const auto& now = boards.back();
        e.fast->loadBoard(now.first.data(), now.second.data());
        e.literal->loadBoard(now.first.data(), now.second.data());
      }

      // Pick a legal move; quiet knight and king moves are favoured so that repetitions and long
      // reversible runs occur, and sometimes the last move is taken back instead.
      e.fast->searchPly = e.literal->searchPly = 0;
      e.fast->generateMoves();
      e.literal->generateMoves();
      std::vector<Move> legal, shuffles;
      for (int i = e.fast->listBegin(); i < e.fast->listEnd(); ++i) {
        const Move m = e.fast->moveStack[i].move;
        if (!e.fast->playMove(m)) continue;
        e.fast->undoMove();
        legal.push_back(m);
        const PieceKind k = e.fast->boardPiece[m.from()];
        if (m.flags() == 0 && (k == PieceKind::Knight || k == PieceKind::King || k == PieceKind::Rook))
          shuffles.push_back(m);
      }
      if (legal.empty() || e.fast->undoCount >= UndoStackSize - 1) break;
      if (e.fast->undoCount > 0 && random() % 13 == 0) {
        e.fast->undoMove();
        e.literal->undoMove();
        boards.pop_back();
        e.fast->searchPly = e.literal->searchPly = 0;
        continue;
      }
      const bool shuffle = !shuffles.empty() && random() % 3 != 0;
      const Move m = shuffle ? shuffles[random() % shuffles.size()] : legal[random() % legal.size()];
      ASSERT_TRUE(e.fast->playMove(m));
      ASSERT_TRUE(e.literal->playMove(m));
      e.fast->searchPly = e.literal->searchPly = 0;
    }
  }
  EXPECT_GT(positions, 4000);
}

struct SearchCase {
  const char* fen;
  std::vector<std::string> moves;
  int depth;
};

struct IterationRecord {
  int depth, score;
  uint64_t nodes;
  std::vector<Move> line;
  bool operator==(const IterationRecord&) const = default;
};

template <typename E>
std::vector<IterationRecord> runFixedDepth(E& engine, int depth, int stopAfter = 0) {
  std::vector<IterationRecord> records;
  engine.onIteration = [&](const IterationInfo& info) {
    records.push_back({info.depth, info.score, info.nodes, {info.bestLine, info.bestLine + info.bestLineLength}});
    if (info.depth == stopAfter) engine.requestStop();
  };
  engine.depthLimit = depth;
  engine.timeLimitMs = 600000;
  engine.clearStop();
  engine.runSearch(false);
  engine.onIteration = nullptr;
  return records;
}

void expectSameSearchState(const Engine& a, const ReferenceEngine& b) {
  EXPECT_EQ(a.nodeCount, b.nodeCount);
  EXPECT_EQ(a.searchAborted, b.searchAborted);
  for (int p = 0; p < MaxSearchPly; ++p) {
    EXPECT_EQ(a.bestLineEnd[p], b.bestLineEnd[p]) << "row " << p;
    for (int j = 0; j < MaxSearchPly; ++j) EXPECT_EQ(a.principalVariation[p][j], b.principalVariation[p][j]);
  }
  for (int from = 0; from < 64; ++from)
    for (int to = 0; to < 64; ++to) ASSERT_EQ(a.historyScore[from][to], b.historyScore[from][to]);
  EXPECT_TRUE(samePosition(a, b));
}

TEST(Oracle, FixedDepthSearchesAgreeIterationByIteration) {
  const SearchCase cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", {}, 5},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", {}, 4},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", {}, 7},
      {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", {}, 4},
      {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", {}, 4},
      {"r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4", {}, 5},
      {"2rq1rk1/pb1nbppp/1p2pn2/2pp4/2PP4/1P2PN2/PB1NBPPP/R2Q1RK1 w - - 0 11", {}, 5},
      // Knights out and back: repetitions inside the tree.
      {"r1bqkb1r/pppp1ppp/2n2n2/4p3/4P3/2N2N2/PPPP1PPP/R1BQKB1R w KQkq - 4 4",
       {"c3b1", "c6b8", "b1c3", "b8c6"}, 5},
      // Near the fifty-move limit.
      {"8/8/4k3/8/2R5/8/3K4/7r w - - 96 120", {}, 6},
      // Root in check, mate scores.
      {"7k/5Npp/8/8/2B5/8/8/R5K1 b - - 0 1", {}, 4},
      {"k7/8/2K5/8/8/8/8/7R w - - 0 1", {}, 6},
  };
  for (const SearchCase& c : cases) {
    Pair e;
    ASSERT_TRUE(e.setFromFen(c.fen));
    e.playTexts(c.moves);
    const auto a = runFixedDepth(*e.fast, c.depth);
    const auto b = runFixedDepth(*e.literal, c.depth);
    ASSERT_EQ(a.size(), b.size()) << c.fen;
    for (size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i].depth, b[i].depth) << c.fen;
      EXPECT_EQ(a[i].score, b[i].score) << c.fen << " depth " << b[i].depth;
      EXPECT_EQ(a[i].nodes, b[i].nodes) << c.fen << " depth " << b[i].depth;
      EXPECT_EQ(a[i].line, b[i].line) << c.fen << " depth " << b[i].depth;
    }
    expectSameSearchState(*e.fast, *e.literal);
    // The root list after the search, history scores included.
    e.fast->generateMoves();
    e.literal->generateMoves();
    EXPECT_TRUE(sameList(*e.fast, *e.literal)) << c.fen;
  }
}

TEST(Oracle, StoppedSearchesLeaveTheSameLines) {
  // The stop is seen at the same clock check in both, so everything written up to the abort,
  // and nothing after it, must agree.
  const char* fens[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
  };
  for (const char* fen : fens) {
    Pair e;
    ASSERT_TRUE(e.setFromFen(fen));
    const auto a = runFixedDepth(*e.fast, 8, 3);
    const auto b = runFixedDepth(*e.literal, 8, 3);
    EXPECT_EQ(a, b) << fen;
    EXPECT_TRUE(e.fast->searchAborted);
    expectSameSearchState(*e.fast, *e.literal);
  }
}

TEST(Oracle, SearchesFromRandomPlayoutPositionsAgree) {
  for (int game = 0; game < 10; ++game) {
    std::mt19937 random(5000 + game);
    Pair e;
    ASSERT_TRUE(e.setFromFen(playoutStarts[game % std::size(playoutStarts)]));
    const int plies = 4 + int(random() % 40);
    for (int ply = 0; ply < plies; ++ply) {
      e.fast->searchPly = e.literal->searchPly = 0;
      e.fast->generateMoves();
      std::vector<Move> legal;
      for (int i = e.fast->listBegin(); i < e.fast->listEnd(); ++i) {
        const Move m = e.fast->moveStack[i].move;
        if (!e.fast->playMove(m)) continue;
        e.fast->undoMove();
        legal.push_back(m);
      }
      if (legal.empty()) break;
      const Move m = legal[random() % legal.size()];
      ASSERT_TRUE(e.fast->playMove(m));
      ASSERT_TRUE(e.literal->playMove(m));
    }
    e.fast->searchPly = e.literal->searchPly = 0;
    e.fast->generateMoves();
    e.literal->generateMoves();
    const std::string fen = e.fast->toFen();
    EXPECT_EQ(runFixedDepth(*e.fast, 4), runFixedDepth(*e.literal, 4)) << fen;
    expectSameSearchState(*e.fast, *e.literal);
  }
}

}  // namespace
}  // namespace korvelan
