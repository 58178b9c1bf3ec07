// Move texts, move lookup, the game-end test and FEN.
#include <gtest/gtest.h>

#include "tests/engine/engine_test_util.h"

namespace korvelan {
namespace {

using testing::engineAt;

TEST(MoveText, CoordinatesAndPromotionLetters) {
  EXPECT_EQ(moveToText(Move(52, 36, 0, DoublePush | PawnMove)), "e2e4");
  EXPECT_EQ(moveToText(Move(9, 1, 1, Promotion | PawnMove)), "b7b8n");
  EXPECT_EQ(moveToText(Move(9, 1, 2, Promotion | PawnMove)), "b7b8b");
  EXPECT_EQ(moveToText(Move(9, 1, 3, Promotion | PawnMove)), "b7b8r");
  EXPECT_EQ(moveToText(Move(9, 1, 4, Promotion | PawnMove)), "b7b8q");
  EXPECT_EQ(moveToText(Move(53, 61, 0, 0)), "f2f1");
  EXPECT_EQ(moveToText(Move(0, 63, 3, 0)),
            "a8h1");  // a promotion kind without the flag is not shown
  EXPECT_EQ(shortMoveText("b7b8n"), "b7b8");
  EXPECT_EQ(shortMoveText("e2e4"), "e2e4");
  EXPECT_EQ(shortMoveText("e2"), "e2");
}

TEST(MoveText, SquaresToText) {
  EXPECT_EQ(squaresToText(5, 1, 7, 1, PieceKind::King, true), "o-o");
  EXPECT_EQ(squaresToText(5, 8, 3, 8, PieceKind::King, true), "o-o-o");
  EXPECT_EQ(squaresToText(5, 1, 7, 1, PieceKind::King, false), "e1g1");
  EXPECT_EQ(squaresToText(5, 1, 7, 1, PieceKind::Rook, true), "e1g1");
  EXPECT_EQ(squaresToText(4, 1, 3, 1, PieceKind::King, true), "d1c1");
  EXPECT_EQ(squaresToText(1, 7, 1, 8, PieceKind::Pawn, true), "a7a8");
}

struct FindCase {
  const char* text;
  const char* found;  // nullptr: not found
};

TEST(FindMove, PromotionLettersAndMisses) {
  auto e = engineAt("k7/4P3/8/8/8/8/8/4K3 w - - 0 1");
  const FindCase cases[] = {
      {"e7e8", "e7e8q"},
      {"e7e8q", "e7e8q"},
      {"e7e8Q", "e7e8q"},
      {"e7e8n", "e7e8n"},
      {"e7e8N", "e7e8n"},
      {"e7e8b", "e7e8b"},
      {"e7e8R", "e7e8r"},
      {"e1d1", "e1d1"},
      {"e7e6", nullptr},
      {"a1a2", nullptr},
      {"e7", nullptr},
      {"", nullptr},
      {"z9e8", nullptr},
      // A fifth character that names no piece: no move, not a queen.
      {"e7e8x", nullptr},
      {"e7e8k", nullptr},
      {"e7e8p", nullptr},
      {"e7e8K", nullptr},
  };
  for (const FindCase& c : cases) {
    const auto index = e->findMove(c.text);
    if (c.found == nullptr) {
      EXPECT_FALSE(index.has_value()) << c.text;
    } else {
      ASSERT_TRUE(index.has_value()) << c.text;
      EXPECT_GE(*index, e->plyListStart[0]);
      EXPECT_LT(*index, e->plyListStart[1]);
      EXPECT_EQ(moveToText(e->moveStack[*index].move), c.found) << c.text;
    }
  }
  EXPECT_FALSE(e->findMove(std::string_view("e7e8\0", 5)).has_value());
  auto start = std::make_unique<Engine>();
  start->generateMoves();
  EXPECT_FALSE(start->findMove("e2e5").has_value());
  EXPECT_FALSE(start->findMove("e3e4").has_value());
  EXPECT_TRUE(start->findMove("e2e4").has_value());
}

// Characters outside a-h and 1-8 name no square. Read as numbers they used to land on another
// square of the board: g1n4 was taken for g1f3, e2m4 for e2e3, E2E4 for a move from e6.
TEST(FindMove, TextsThatNameNoSquareFindNothing) {
  auto start = std::make_unique<Engine>();
  start->generateMoves();
  const std::string_view misses[] = {
      "g1n4", "e2m4", "i2e4", "`2e4", "e2e9",  "e2e0",  "e0e4",  "e9e4",  "e2e:",
      "E2E4", "E2e4", "e2E4", "G1F3", "g1f3x", "e2e4k", "e2e4 ", "e2e4-",
  };
  for (std::string_view text : misses) EXPECT_FALSE(start->findMove(text).has_value()) << text;
  // What they were taken for is found from its own text, and a letter on a move that does not
  // promote is ignored as before.
  const FindCase hits[] = {
      {"g1f3", "g1f3"}, {"e2e3", "e2e3"}, {"e2e4q", "e2e4"}, {"e2e4N", "e2e4"}};
  for (const FindCase& c : hits) {
    const auto index = start->findMove(c.text);
    ASSERT_TRUE(index.has_value()) << c.text;
    EXPECT_EQ(moveToText(start->moveStack[*index].move), c.found) << c.text;
  }
}

struct ClassifyCase {
  const char* fen;
  std::vector<std::string> moves;
  PositionState state;
};

TEST(ClassifyPosition, GameEnds) {
  const std::vector<std::string> cycle = {"g1f3", "g8f6", "f3g1", "f6g8"};
  const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
  std::vector<std::string> twoCycles = cycle, threeCycles = cycle;
  twoCycles.insert(twoCycles.end(), cycle.begin(), cycle.end());
  threeCycles.insert(threeCycles.end(), twoCycles.begin(), twoCycles.end());
  const ClassifyCase cases[] = {
      {start, {}, PositionState::InPlay},
      {"4k3/8/8/8/8/8/5PPP/r5K1 w - - 0 1", {}, PositionState::WhiteMated},
      {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", {}, PositionState::BlackMated},
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", {}, PositionState::Stalemate},
      // The mating move is the hundredth reversible half-move: mate comes first.
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 99 80", {"a1a8"}, PositionState::BlackMated},
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 99 80", {"a1a2"}, PositionState::FiftyMoveDraw},
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 98 80", {"a1a2"}, PositionState::InPlay},
      {start, cycle, PositionState::InPlay},                // second occurrence
      {start, twoCycles, PositionState::InPlay},            // third occurrence
      {start, threeCycles, PositionState::RepetitionDraw},  // fourth occurrence
  };
  for (const ClassifyCase& c : cases) {
    auto e = engineAt(c.fen);
    ASSERT_TRUE(testing::playTexts(*e, c.moves)) << c.fen;
    const testing::PositionCopy before(*e);
    EXPECT_EQ(e->classifyPosition(), c.state) << c.fen << " after " << c.moves.size() << " moves";
    testing::expectSamePosition(before, testing::PositionCopy(*e));
  }
}

TEST(Fen, RoundTrips) {
  const char* fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
      "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
      "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 3",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 b - - 12 40",
  };
  for (const char* fen : fens) {
    auto e = engineAt(fen);
    EXPECT_EQ(e->toFen(), fen);
  }
  auto e = engineAt("8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -");
  EXPECT_EQ(e->toFen(), "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1");
}

TEST(Fen, MoveNumberAndEnPassantFollowPlay) {
  auto e = std::make_unique<Engine>();
  ASSERT_TRUE(testing::playTexts(*e, {"e2e4"}));
  EXPECT_EQ(e->toFen(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
  ASSERT_TRUE(testing::playTexts(*e, {"e7e5", "g1f3"}));
  EXPECT_EQ(e->toFen(), "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2");
  auto b = engineAt("4k3/8/8/8/8/8/8/4K3 b - - 5 30");
  ASSERT_TRUE(testing::playTexts(*b, {"e8d8"}));
  EXPECT_EQ(b->toFen(), "3k4/8/8/8/8/8/8/4K3 w - - 6 31");
}

TEST(Fen, CastlingRightsWithoutTheirPiecesAreDropped) {
  struct Case {
    const char* fen;
    int32_t rights;
  };
  const Case cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K1R1 w KQkq - 0 1", 2 | 4 | 8},
      {"r3k2r/8/8/8/8/8/8/R4K1R w KQkq - 0 1", 4 | 8},
      {"1r2k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 1 | 2 | 4},
      {"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", 0},
      {"r3k2r/8/8/8/8/8/8/R3K2R w qK - 0 1", 1 | 8},
  };
  for (const Case& c : cases) {
    auto e = engineAt(c.fen);
    EXPECT_EQ(e->castleRights, c.rights) << c.fen;
  }
}

TEST(Fen, MalformedIsRejectedAndChangesNothing) {
  const char* bad[] = {
      "",
      "8/8/8/8/8/8/8/8 w - - 0 1",                                   // no kings
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq",          // three fields
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0",      // five fields
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 x",  // seven fields
      "rnbqkbnr/ppppxppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",    // bad piece letter
      "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",    // rank of nine
      "rnbqkbnr/pppppppp/7/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",    // rank of seven
      "rnbqkbnr/pppppppp/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",      // seven ranks
      "rnbqkbnr/pppppppp/8/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",  // nine ranks
      "4k3/8/8/8/8/8/8/K3K3 w - - 0 1",                              // two White kings
      "4k3/8/8/8/8/8/8/8 w - - 0 1",                                 // no White king
      "P3k3/8/8/8/8/8/8/4K3 w - - 0 1",                              // pawn on rank 8
      "4k3/8/8/8/8/8/8/p3K3 w - - 0 1",                              // pawn on rank 1
      "4k3/8/8/8/8/8/8/4K3 x - - 0 1",                               // side
      "4k3/4R3/8/8/8/8/8/4K3 w - - 0 1",                             // Black, not to move, in check
      "4k3/8/8/8/8/8/8/4K3 w KK - 0 1",                              // repeated right
      "4k3/8/8/8/8/8/8/4K3 w X - 0 1",                               // bad right
      "4k3/8/8/8/4p3/8/8/4K3 w - e4 0 1",                            // en passant on rank 4
      "4k3/8/8/8/4p3/8/8/4K3 w - e6 0 1",                            // no pawn passed e6
      "4k3/8/8/8/4P3/8/8/4K3 w - e3 0 1",                            // rank 3 with White to move
      "4k3/8/8/8/4P3/8/8/4K3 b - e9 0 1",                            // no such square
      "4k3/8/8/8/8/8/8/4K3 w - - -1 1",                              // negative count
      "4k3/8/8/8/8/8/8/4K3 w - - x 1",                               // count not a number
      "4k3/8/8/8/8/8/8/4K3 w - - 0 1x",                              // move number not a number
      "qqqqkqqq/qqqqqqqq/q7/8/8/8/8/4K3 w - - 0 1",                  // 17 Black pieces
      "4k3/pppppppp/p7/8/8/8/8/4K3 w - - 0 1",                       // nine Black pawns
  };
  auto e = std::make_unique<Engine>();
  ASSERT_TRUE(testing::playTexts(*e, {"e2e4", "c7c5"}));
  const testing::PositionCopy before(*e);
  const std::vector<std::string> list = testing::rootTexts(*e);
  for (const char* fen : bad) {
    EXPECT_FALSE(e->setFromFen(fen)) << fen;
    testing::expectSamePosition(before, testing::PositionCopy(*e));
    EXPECT_EQ(testing::rootTexts(*e), list) << fen;
  }
}

TEST(Fen, AcceptedPositionStartsAFreshHistory) {
  auto e = std::make_unique<Engine>();
  ASSERT_TRUE(testing::playTexts(*e, {"e2e4", "e7e5"}));
  ASSERT_TRUE(e->setFromFen("4k3/8/8/8/4P3/8/8/4K3 b - e3 3 9"));
  EXPECT_EQ(e->undoCount, 0);
  EXPECT_EQ(e->searchPly, 0);
  EXPECT_EQ(e->sideToMove, Side::Black);
  EXPECT_EQ(e->otherSide, Side::White);
  EXPECT_EQ(e->enPassantSquare, 44);
  EXPECT_EQ(e->reversibleCount, 3);
  EXPECT_EQ(testing::rootTexts(*e).size(), 5u);  // the root list is ready: five king moves
}

}  // namespace
}  // namespace korvelan
