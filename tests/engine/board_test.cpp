// The position: tables, reset, generation order and scores, legality, make and take back,
// castling rights, repetitions and the stack bounds.
#include <gtest/gtest.h>

#include <map>

#include "tests/engine/engine_test_util.h"

namespace korvelan {
namespace {

using testing::engineAt;
using testing::PositionCopy;

struct Listed {
  std::string text;
  int flags;
  int32_t score;
};

std::vector<Listed> rootList(const Engine& e) {
  std::vector<Listed> list;
  for (int i = e.plyListStart[0]; i < e.plyListStart[1]; ++i)
    list.push_back(
        {moveToText(e.moveStack[i].move), e.moveStack[i].move.flags(), e.moveStack[i].score});
  return list;
}

Move rootMove(const Engine& e, std::string_view text) {
  const auto index = e.findMove(text);
  EXPECT_TRUE(index.has_value()) << text;
  return index ? e.moveStack[*index].move : Move();
}

TEST(Tables, ResetPositionAndBorderedBoard) {
  auto e = std::make_unique<Engine>();
  e->resetPosition();
  EXPECT_EQ(e->boardPiece[4], PieceKind::King);
  EXPECT_EQ(e->boardColour[4], Side::Black);
  EXPECT_EQ(e->boardPiece[60], PieceKind::King);
  EXPECT_EQ(e->boardColour[60], Side::White);
  EXPECT_EQ(e->boardPiece[59], PieceKind::Queen);
  EXPECT_EQ(e->boardColour[59], Side::White);
  for (int sq = 16; sq < 48; ++sq) {
    EXPECT_EQ(e->boardPiece[sq], PieceKind::Empty);
    EXPECT_EQ(e->boardColour[sq], Side::Empty);
  }
  EXPECT_EQ(e->toFen(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  for (int sq = 0; sq < 64; ++sq) EXPECT_EQ(borderedBoard[squareToBordered[sq]], sq);
  int realCells = 0;
  for (int b = 0; b < 120; ++b) realCells += borderedBoard[b] != -1;
  EXPECT_EQ(realCells, 64);
  EXPECT_EQ(borderedBoard[squareToBordered[0] - 21], -1);  // knight off a8
  EXPECT_EQ(borderedBoard[squareToBordered[56] - 1], -1);  // king off a1
  EXPECT_EQ(borderedBoard[squareToBordered[56] + 1], 57);
}

TEST(Generation, StartPositionOrder) {
  auto e = std::make_unique<Engine>();
  e->generateMoves();
  const std::vector<std::string> expected = {"a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3",
                                             "d2d4", "e2e3", "e2e4", "f2f3", "f2f4", "g2g3", "g2g4",
                                             "h2h3", "h2h4", "b1a3", "b1c3", "g1f3", "g1h3"};
  EXPECT_EQ(testing::rootTexts(*e), expected);
  for (const Listed& m : rootList(*e)) EXPECT_EQ(m.score, 0) << m.text;
  EXPECT_EQ(rootList(*e)[1].flags, DoublePush | PawnMove);
  EXPECT_EQ(rootList(*e)[0].flags, PawnMove);
}

TEST(Generation, PromotionsCaptureFirstKnightToQueen) {
  auto e = engineAt("2r1k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
  const std::vector<Listed> list = rootList(*e);
  ASSERT_GE(list.size(), 8u);
  const char* texts[8] = {"b7c8n", "b7c8b", "b7c8r", "b7c8q", "b7b8n", "b7b8b", "b7b8r", "b7b8q"};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(list[i].text, texts[i]);
    EXPECT_EQ(list[i].flags, i < 4 ? 49 : 48);
    EXPECT_EQ(list[i].score, 1000010 + 10 * (i % 4));
  }
}

TEST(Generation, CaptureScoresAndHistoryScores) {
  // The pawn d4 and the queen h2 can take the queen on e5, the queen also the pawn on h7; the
  // rook's quiet moves are scored from the history table.
  auto e = engineAt("4k3/7p/8/4q3/3P4/8/7Q/RK6 w - - 0 1");
  e->historyScore[56][48] = 77;
  e->generateMoves();
  std::map<std::string, int32_t> scores;
  for (const Listed& m : rootList(*e)) scores[m.text] = m.score;
  EXPECT_EQ(scores.at("d4e5"), 1000040);  // pawn takes queen
  EXPECT_EQ(scores.at("h2e5"), 1000036);  // queen takes queen
  EXPECT_EQ(scores.at("h2h7"), 999996);   // queen takes pawn
  EXPECT_EQ(scores.at("a1a2"), 77);
  EXPECT_EQ(scores.at("a1a3"), 0);
}

TEST(Generation, CapturesOnlyForTheCaptureSearch) {
  auto e = engineAt("4k3/1P5p/8/4q3/3P4/8/7Q/RK6 w - - 0 1");
  e->generateCaptures();
  std::vector<std::string> texts = testing::rootTexts(*e);
  const std::vector<std::string> expected = {"b7b8n", "b7b8b", "b7b8r", "b7b8q",
                                             "d4e5",  "h2e5",  "h2h7"};
  EXPECT_EQ(texts, expected);
}

TEST(EnPassant, DoublePushSetsSquareAndCaptureRemovesPawn) {
  for (const char* fen :
       {"4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1", "4k3/8/8/8/5p2/8/4P3/4K3 w - - 0 1"}) {
    auto e = engineAt(fen);
    ASSERT_TRUE(testing::playTexts(*e, {"e2e4"}));
    EXPECT_EQ(e->enPassantSquare, 44);
    const PositionCopy before(*e);
    const int pawnFile = e->boardPiece[35] == PieceKind::Pawn ? 3 : 5;
    const std::string text = std::string{char('a' + pawnFile), '4', 'e', '3'};
    const Move ep = rootMove(*e, text);
    EXPECT_EQ(ep.flags(), 21) << text;
    ASSERT_TRUE(e->playMove(ep));
    EXPECT_EQ(e->boardPiece[36], PieceKind::Empty);
    EXPECT_EQ(e->boardColour[36], Side::Empty);
    EXPECT_EQ(e->boardPiece[44], PieceKind::Pawn);
    EXPECT_EQ(e->undoStack[e->undoCount - 1].captured, PieceKind::Empty);
    e->undoMove();
    testing::expectSamePosition(before, PositionCopy(*e));
  }
}

struct CastleCase {
  const char* fen;
  const char* move;
  bool legal;
};

TEST(Castling, AttackAndEmptinessRules) {
  const CastleCase cases[] = {
      {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", true},
      {"4k3/8/8/8/8/7b/8/4K2R w K - 0 1", "e1g1", false},  // f1 attacked by the bishop
      {"4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", true},
      {"4k3/8/8/8/8/4b3/8/R3K3 w Q - 0 1", "e1c1", false},  // c1 attacked by the bishop
      {"1r2k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", true},   // only b1 attacked
      {"4k3/8/8/8/8/8/8/R3K2r w Q - 0 1", "e1c1", false},   // in check
      {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", "e8g8", true},
      {"r3k2r/8/8/8/8/8/8/4KR2 b kq - 0 1", "e8g8", false},  // f8 attacked
      {"r3k2r/8/8/8/8/8/8/3RK3 b kq - 0 1", "e8c8", false},  // d8 attacked
      {"r3k2r/8/8/8/8/8/8/1R2K3 b kq - 0 1", "e8c8", true},  // only b8 attacked
  };
  for (const CastleCase& c : cases) {
    auto e = engineAt(c.fen);
    const PositionCopy before(*e);
    const Move m = rootMove(*e, c.move);
    EXPECT_TRUE(m.has(Castle)) << c.fen;
    EXPECT_EQ(e->playMove(m), c.legal) << c.fen;
    if (!c.legal) {
      testing::expectSamePosition(before, PositionCopy(*e));
      continue;
    }
    const bool white = c.move[1] == '1';
    const bool kingSide = c.move[2] == 'g';
    const int rookTo = (white ? 56 : 0) + (kingSide ? 5 : 3);
    const int rookHome = (white ? 56 : 0) + (kingSide ? 7 : 0);
    EXPECT_EQ(e->boardPiece[rookTo], PieceKind::Rook) << c.fen;
    EXPECT_EQ(e->boardPiece[rookHome], PieceKind::Empty) << c.fen;
    EXPECT_EQ(e->castleRights & (white ? 3 : 12), 0) << c.fen;
    EXPECT_EQ(e->reversibleCount, 1) << c.fen;
    e->undoMove();
    testing::expectSamePosition(before, PositionCopy(*e));
  }
}

TEST(Castling, BlockedCastlingIsNotGeneratedAndRefusedWhenMade) {
  for (const char* fen : {"4k3/8/8/8/8/8/8/4K1NR w K - 0 1", "4k3/8/8/8/8/8/8/RN2K3 w Q - 0 1",
                          "r2qk3/8/8/8/8/8/8/4K3 b q - 0 1"}) {
    auto e = engineAt(fen);
    for (int i = e->listBegin(); i < e->listEnd(); ++i)
      EXPECT_FALSE(e->moveStack[i].move.has(Castle)) << fen;
    const PositionCopy before(*e);
    const bool white = e->sideToMove == Side::White;
    const bool kingSide = e->castleRights & (white ? 1 : 4);
    const Move castle(white ? 60 : 4, (white ? 56 : 0) + (kingSide ? 6 : 2), 0, Castle);
    EXPECT_FALSE(e->playMove(castle)) << fen;
    testing::expectSamePosition(before, PositionCopy(*e));
  }
}

TEST(Castling, RightsLostByKingAndRookMovesAndCaptures) {
  auto e = engineAt("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  ASSERT_TRUE(testing::playTexts(*e, {"e1e2"}));
  EXPECT_EQ(e->castleRights, 4 | 8);
  e = engineAt("rn2k1nr/8/8/8/8/8/8/RN2K1NR w KQkq - 0 1");
  ASSERT_TRUE(testing::playTexts(*e, {"h1h8"}));  // takes the rook at home
  EXPECT_EQ(e->castleRights, 2 | 8);
  ASSERT_TRUE(testing::playTexts(*e, {"a8a1"}));
  EXPECT_EQ(e->castleRights, 0);
  e = engineAt("r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1");
  ASSERT_TRUE(testing::playTexts(*e, {"a8a7"}));
  EXPECT_EQ(e->castleRights, 1 | 2 | 4);
}

TEST(Legality, PinnedPieceIsRefusedAndNothingChanges) {
  auto e = engineAt("4k3/4r3/8/8/8/8/4N3/4K3 w - - 7 30");
  const PositionCopy before(*e);
  EXPECT_FALSE(e->playMove(rootMove(*e, "e2c3")));
  testing::expectSamePosition(before, PositionCopy(*e));
  EXPECT_TRUE(e->playMove(rootMove(*e, "e1d1")));
}

TEST(Legality, SideWithoutKingIsInCheckAndHasNoMove) {
  auto e = std::make_unique<Engine>();
  PieceKind piece[64];
  Side colour[64];
  for (int sq = 0; sq < 64; ++sq) {
    piece[sq] = PieceKind::Empty;
    colour[sq] = Side::Empty;
  }
  piece[4] = PieceKind::King;
  colour[4] = Side::Black;
  piece[52] = PieceKind::Rook;
  colour[52] = Side::White;
  e->loadBoard(piece, colour);
  e->castleRights = 0;
  EXPECT_TRUE(e->isInCheck(Side::White));
  EXPECT_TRUE(e->isInCheck(Side::Black));  // the rook on e2 attacks e8
  e->generateMoves();
  EXPECT_GT(e->listEnd(), e->listBegin());
  for (int i = e->listBegin(); i < e->listEnd(); ++i)
    EXPECT_FALSE(e->playMove(e->moveStack[i].move));
  EXPECT_EQ(e->undoCount, 0);
}

TEST(Legality, MovesNotOfTheSideToMoveAreRefused) {
  auto e = std::make_unique<Engine>();
  const PositionCopy before(*e);
  const Move refused[] = {
      Move(36, 28, 0, PawnMove),              // empty origin
      Move(12, 20, 0, PawnMove),              // Black's pawn with White to move
      Move(57, 51, 0, 0),                     // onto White's own pawn
      Move(52, 44, 7, Promotion | PawnMove),  // no such promotion kind
      Move(-1, 44, 0, 0),                     // no such square
  };
  for (const Move m : refused) {
    EXPECT_FALSE(e->playMove(m)) << moveToText(m);
    testing::expectSamePosition(before, PositionCopy(*e));
  }
  e->undoMove();  // nothing to take back: nothing happens
  testing::expectSamePosition(before, PositionCopy(*e));
}

TEST(LoadBoard, ImpossibleSquaresAreTakenAsEmpty) {
  auto e = std::make_unique<Engine>();
  PieceKind piece[64];
  Side colour[64];
  for (int sq = 0; sq < 64; ++sq) {
    piece[sq] = e->boardPiece[sq];
    colour[sq] = e->boardColour[sq];
  }
  piece[20] = PieceKind::Knight;  // a kind without a side
  colour[21] = Side::White;       // a side without a kind
  piece[3] = PieceKind::Pawn;     // a pawn on the last rank (the Black queen's square)
  piece[30] = PieceKind(9);
  colour[30] = Side::Black;
  e->loadBoard(piece, colour);
  for (int sq : {3, 20, 21, 30}) {
    EXPECT_EQ(e->boardPiece[sq], PieceKind::Empty) << sq;
    EXPECT_EQ(e->boardColour[sq], Side::Empty) << sq;
  }
  EXPECT_EQ(e->toFen(), "rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  e->generateMoves();
  EXPECT_EQ(e->listEnd() - e->listBegin(), 20);
}

TEST(LoadBoard, TakingBackAfterTheBoardIsRestored) {
  // As the game does when the user leaves a browsed position: the last board is loaded again,
  // then moves are taken back; castling, en passant and a promotion among them.
  auto e = engineAt("r3k2r/6P1/8/8/3p4/8/4P3/R3K2R w KQkq - 0 1");
  const PositionCopy start(*e);
  const std::vector<std::string> moves = {"e1g1", "e8c8", "e2e4", "d4e3", "g7h8q", "c8b8"};
  std::vector<std::string> fens = {e->toFen()};
  for (const std::string& m : moves) {
    ASSERT_TRUE(testing::playTexts(*e, {m})) << m;
    fens.push_back(e->toFen());
  }
  PieceKind piece[64];
  Side colour[64];
  for (int sq = 0; sq < 64; ++sq) {
    piece[sq] = e->boardPiece[sq];
    colour[sq] = e->boardColour[sq];
  }
  auto other = engineAt("8/8/8/8/8/8/8/K6k w - - 0 1");
  e->loadBoard(other->boardPiece, other->boardColour);  // browsing elsewhere
  e->loadBoard(piece, colour);
  for (size_t n = moves.size(); n > 0; --n) {
    e->undoMove();
    e->searchPly = 0;
    EXPECT_EQ(e->toFen(), fens[n - 1]);
    e->generateMoves();
    auto fresh = engineAt(fens[n - 1]);
    EXPECT_EQ(testing::rootTexts(*e), testing::rootTexts(*fresh)) << fens[n - 1];
    EXPECT_EQ(e->evaluate(), fresh->evaluate()) << fens[n - 1];
  }
  testing::expectSamePosition(start, PositionCopy(*e));
}

TEST(LoadBoard, TakingBackOnAChangedBoardScoresThatBoard) {
  // Moves taken back after the board was replaced by a different one (pieces away from the
  // moves' squares removed) must leave the totals of the board as it now stands, and so must
  // moves made and taken back after that.
  auto e = engineAt("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  ASSERT_TRUE(testing::playTexts(*e, {"g1f3", "b8c6", "e2e4", "g8f6"}));
  PieceKind piece[64];
  Side colour[64];
  for (int sq = 0; sq < 64; ++sq) {
    piece[sq] = e->boardPiece[sq];
    colour[sq] = e->boardColour[sq];
  }
  for (int sq : {3, 7, 58, 59}) {  // the queens, Black's h8 rook and White's c1 bishop
    piece[sq] = PieceKind::Empty;
    colour[sq] = Side::Empty;
  }
  e->loadBoard(piece, colour);
  const auto expectFreshScore = [&](const char* step) {
    e->searchPly = 0;
    auto fresh = engineAt(e->toFen());
    EXPECT_EQ(e->evaluate(), fresh->evaluate()) << step << " " << e->toFen();
  };
  e->undoMove();
  expectFreshScore("g8f6 taken back");
  ASSERT_TRUE(testing::playTexts(*e, {"a7a6", "d2d4"}));
  expectFreshScore("a7a6 d2d4 made");
  e->undoMove();
  e->undoMove();
  expectFreshScore("a7a6 d2d4 taken back");
  for (const char* step : {"e2e4 taken back", "b8c6 taken back", "g1f3 taken back"}) {
    e->undoMove();
    expectFreshScore(step);
  }
  EXPECT_EQ(e->toFen(), "rnb1kbn1/pppppppp/8/8/8/8/PPPPPPPP/RN2KBNR w KQkq - 0 1");
}

TEST(AttackTest, PiecesAndBlockers) {
  auto e = engineAt("4k3/8/8/3p4/8/1B6/8/R3K2N w - - 0 1");
  EXPECT_TRUE(e->isAttacked(36, Side::Black));   // the d5 pawn takes on e4
  EXPECT_TRUE(e->isAttacked(34, Side::Black));   // and on c4
  EXPECT_FALSE(e->isAttacked(35, Side::Black));  // but not straight ahead on d4
  EXPECT_FALSE(e->isAttacked(44, Side::Black));
  EXPECT_TRUE(e->isAttacked(0, Side::White));    // a1 rook up the a-file to a8
  EXPECT_TRUE(e->isAttacked(27, Side::White));   // b3 bishop to d5
  EXPECT_FALSE(e->isAttacked(20, Side::White));  // e6 behind the d5 pawn
  EXPECT_TRUE(e->isAttacked(53, Side::White));   // h1 knight to f2
  EXPECT_TRUE(e->isAttacked(46, Side::White));   // h1 knight to g3
}

TEST(Counters, ReversibleCountResetsOnPawnMovesAndCaptures) {
  auto e = engineAt("r3k2r/pppppppp/8/8/8/2n5/PPPPPPPP/R3K2R w KQkq - 10 20");
  ASSERT_TRUE(testing::playTexts(*e, {"e1g1"}));
  EXPECT_EQ(e->reversibleCount, 11);
  ASSERT_TRUE(testing::playTexts(*e, {"e8c8"}));
  EXPECT_EQ(e->reversibleCount, 12);
  ASSERT_TRUE(testing::playTexts(*e, {"b2c3"}));
  EXPECT_EQ(e->reversibleCount, 0);
  ASSERT_TRUE(testing::playTexts(*e, {"c8b8"}));
  EXPECT_EQ(e->reversibleCount, 1);
  ASSERT_TRUE(testing::playTexts(*e, {"f1e1"}));
  EXPECT_EQ(e->reversibleCount, 2);
  ASSERT_TRUE(testing::playTexts(*e, {"a7a6"}));
  EXPECT_EQ(e->reversibleCount, 0);
}

TEST(Repetition, KnightsOutAndBack) {
  auto e = std::make_unique<Engine>();
  const std::vector<std::string> cycle = {"g1f3", "g8f6", "f3g1", "f6g8"};
  ASSERT_TRUE(testing::playTexts(*e, {"g1f3", "g8f6", "f3g1"}));
  EXPECT_EQ(e->reversibleCount, 3);
  EXPECT_EQ(e->repetitionCount(), 0);
  ASSERT_TRUE(testing::playTexts(*e, {"f6g8"}));
  EXPECT_EQ(e->repetitionCount(), 1);
  ASSERT_TRUE(testing::playTexts(*e, cycle));
  EXPECT_EQ(e->repetitionCount(), 2);
  ASSERT_TRUE(testing::playTexts(*e, cycle));
  EXPECT_EQ(e->repetitionCount(), 3);
}

TEST(Repetition, WalkStopsAtTheFirstUndoEntry) {
  // The counter says 54 reversible half-moves but only four were made here.
  auto e = engineAt("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 50 30");
  ASSERT_TRUE(testing::playTexts(*e, {"g1f3", "g8f6", "f3g1", "f6g8"}));
  EXPECT_EQ(e->reversibleCount, 54);
  EXPECT_EQ(e->undoCount, 4);
  EXPECT_EQ(e->repetitionCount(), 1);
  // A pawn move starts the count again.
  ASSERT_TRUE(testing::playTexts(*e, {"e2e4", "g8f6", "g1f3", "f6g8", "f3g1"}));
  EXPECT_EQ(e->repetitionCount(), 1);
}

TEST(Bounds, UndoStackFullRefusesTheMove) {
  auto e = std::make_unique<Engine>();
  const std::vector<std::string> cycle = {"g1f3", "g8f6", "f3g1", "f6g8"};
  for (int i = 0; i < UndoStackSize / 4; ++i) ASSERT_TRUE(testing::playTexts(*e, cycle)) << i;
  ASSERT_EQ(e->undoCount, UndoStackSize);
  const PositionCopy before(*e);
  e->generateMoves();
  for (int i = e->listBegin(); i < e->listEnd(); ++i)
    EXPECT_FALSE(e->playMove(e->moveStack[i].move));
  testing::expectSamePosition(before, PositionCopy(*e));
  e->undoMove();
  EXPECT_EQ(e->undoCount, UndoStackSize - 1);
}

TEST(Bounds, MoveListsOfThirtyOnePliesFitTheStack) {
  // Eight queens and seven minor pieces and rooks a side: every ply's list is long, and the lists
  // of 31 plies together need far more than the 1120 entries once thought enough.
  auto e = engineAt("qqqqkqqq/qrrbbnn1/8/8/8/8/QRRBBNN1/QQQQKQQQ w - - 0 1");
  int longest = 0;
  for (int ply = 0; ply < MaxSearchPly - 1; ++ply) {
    ASSERT_EQ(e->searchPly, ply);
    e->generateMoves();
    const int length = e->listEnd() - e->listBegin();
    longest = std::max(longest, length);
    ASSERT_LE(length, MaxGeneratedMoves);
    // The list is complete: the same position generated as a root list gives the same moves.
    auto fresh = engineAt(e->toFen());
    ASSERT_EQ(fresh->listEnd() - fresh->listBegin(), length) << "ply " << ply;
    bool played = false;
    for (int i = e->listBegin(); i < e->listEnd() && !played; ++i) {
      const Move m = e->moveStack[i].move;
      if (m.has(Capture)) continue;  // keep the board full
      played = e->playMove(m);
    }
    ASSERT_TRUE(played) << "ply " << ply;
  }
  EXPECT_GT(e->plyListStart[MaxSearchPly - 1], 1120);
  EXPECT_LE(e->plyListStart[MaxSearchPly - 1], MoveStackSize);
  EXPECT_GT(longest, 50);
}

}  // namespace
}  // namespace korvelan
