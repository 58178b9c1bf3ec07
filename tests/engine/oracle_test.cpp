// The fast engine against the literal one: thousands of positions from random playouts (fixed
// seeds) must give the same lists, legality answers, positions, attacks, repetition counts and
// evaluations, and a game-end answer that agrees with what the literal engine says of the
// position.
#include <gtest/gtest.h>

#include <array>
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
  if (a.sideToMove != b.sideToMove || a.otherSide != b.otherSide)
    return ::testing::AssertionFailure() << "side";
  if (a.castleRights != b.castleRights) return ::testing::AssertionFailure() << "castleRights";
  if (a.enPassantSquare != b.enPassantSquare)
    return ::testing::AssertionFailure() << "enPassantSquare";
  if (a.reversibleCount != b.reversibleCount)
    return ::testing::AssertionFailure() << "reversibleCount";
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
    return ::testing::AssertionFailure()
           << "list bounds " << a.plyListStart[p] << "-" << a.plyListStart[p + 1] << " against "
           << b.plyListStart[p] << "-" << b.plyListStart[p + 1];
  for (int i = a.plyListStart[p]; i < a.plyListStart[p + 1]; ++i) {
    if (a.moveStack[i].move != b.moveStack[i].move || a.moveStack[i].score != b.moveStack[i].score)
      return ::testing::AssertionFailure()
             << "entry " << i << ": " << moveToText(a.moveStack[i].move) << " "
             << a.moveStack[i].score << " against " << moveToText(b.moveStack[i].move) << " "
             << b.moveStack[i].score;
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
      if (a.backPawnRow[s][f] != b.backPawnRow[s][f])
        return ::testing::AssertionFailure() << "backPawnRow";
  }
  for (const Side side : {Side::White, Side::Black})
    for (int slot = 1; slot <= 8; ++slot)
      if (a.kingShield(side, slot) != b.kingShield(side, slot))
        return ::testing::AssertionFailure() << "shield of side " << int(side) << " slot " << slot;
  return ::testing::AssertionSuccess();
}

// Compares every observable answer in the current position, including each move of both lists
// made and taken back.
void compareHere(Pair& e, const std::string& where, std::array<int, 6>& gameEnds) {
  Engine& a = *e.fast;
  ReferenceEngine& b = *e.literal;
  ASSERT_TRUE(samePosition(a, b)) << where;
  for (int side = 0; side < 2; ++side) {
    ASSERT_EQ(a.isInCheck(Side(side)), b.isInCheck(Side(side))) << where;
    for (int sq = 0; sq < 64; ++sq)
      ASSERT_EQ(a.isAttacked(sq, Side(side)), b.isAttacked(sq, Side(side)))
          << where << " square " << sq;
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
  bool landsOnOwnPiece = false, anyLegal = false;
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
    anyLegal = true;
    ASSERT_EQ(a.isInCheck(a.sideToMove), b.isInCheck(b.sideToMove))
        << where << " after " << moveToText(m);
    ASSERT_EQ(a.evaluate(), b.evaluate()) << where << " after " << moveToText(m);
    ASSERT_EQ(a.repetitionCount(), b.repetitionCount()) << where << " after " << moveToText(m);
    a.undoMove();
    b.undoMove();
    ASSERT_TRUE(samePosition(a, b)) << where << " after taking back " << moveToText(m);
  }
  // The game end from the literal engine's answers: no legal move is mate in check and stalemate
  // otherwise; then the fourth occurrence of the position, then the hundredth reversible move.
  if (!landsOnOwnPiece) {
    const bool inCheck = b.isInCheck(b.sideToMove);
    const PositionState mated =
        b.sideToMove == Side::White ? PositionState::WhiteMated : PositionState::BlackMated;
    PositionState expected = PositionState::InPlay;
    if (!anyLegal)
      expected = inCheck ? mated : PositionState::Stalemate;
    else if (b.repetitionCount() == 3)
      expected = PositionState::RepetitionDraw;
    else if (b.reversibleCount >= 100)
      expected = PositionState::FiftyMoveDraw;
    ASSERT_EQ(a.classifyPosition(), expected) << where;
    ++gameEnds[int(expected)];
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
  std::array<int, 6> gameEnds{};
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
      const std::string where =
          "game " + std::to_string(game) + " ply " + std::to_string(ply) + " " + e.fast->toFen();
      compareHere(e, where, gameEnds);
      if (::testing::Test::HasFatalFailure()) return;
      ++positions;
      boards.push_back({{e.fast->boardPiece, e.fast->boardPiece + 64},
                        {e.fast->boardColour, e.fast->boardColour + 64}});

      // Now and then the board is replaced, as browsing the game does, and then put back.
      if (ply % 17 == 16) {
        const auto& old = boards[random() % boards.size()];
        e.fast->loadBoard(old.first.data(), old.second.data());
        e.literal->loadBoard(old.first.data(), old.second.data());
        compareHere(e, where + " (browsed)", gameEnds);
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
        if (m.flags() == 0 &&
            (k == PieceKind::Knight || k == PieceKind::King || k == PieceKind::Rook))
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
      const Move m =
          shuffle ? shuffles[random() % shuffles.size()] : legal[random() % legal.size()];
      ASSERT_TRUE(e.fast->playMove(m));
      ASSERT_TRUE(e.literal->playMove(m));
      e.fast->searchPly = e.literal->searchPly = 0;
    }
  }
  EXPECT_GT(positions, 4000);
  // The playouts end in mates and run into the fifty-move rule; stalemates and repetitions come
  // from the positions of the next test.
  EXPECT_GT(gameEnds[int(PositionState::WhiteMated)] + gameEnds[int(PositionState::BlackMated)], 0);
  EXPECT_GT(gameEnds[int(PositionState::FiftyMoveDraw)], 0);
}

TEST(Oracle, EveryGameEndAgrees) {
  const std::vector<std::string> cycle = {"g1f3", "g8f6", "f3g1", "f6g8"};
  std::vector<std::string> threeCycles;
  for (int i = 0; i < 3; ++i) threeCycles.insert(threeCycles.end(), cycle.begin(), cycle.end());
  const struct {
    const char* fen;
    std::vector<std::string> moves;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", threeCycles},
      {"4k3/8/8/8/8/8/5PPP/r5K1 w - - 0 1", {}},
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", {}},
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 99 80", {"a1a8"}},  // mate on the hundredth move
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 99 80", {"a1a2"}},
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 98 80", {"a1a2"}},
  };
  std::array<int, 6> gameEnds{};
  for (const auto& c : cases) {
    Pair e;
    ASSERT_TRUE(e.setFromFen(c.fen));
    e.playTexts(c.moves);
    compareHere(e, c.fen, gameEnds);
    if (::testing::Test::HasFatalFailure()) return;
  }
  for (int state = 0; state < 6; ++state) EXPECT_GT(gameEnds[state], 0) << "state " << state;
}

}  // namespace
}  // namespace korvelan
