/*
 * Checks the FEN reader from three sides: which strings are refused and with what message, what
 * loading does to an engine, and what the move number and side to move read as. A table drives the
 * first check through fenFault alone, with no engine involved. The second runs setPositionFromFen
 * on one engine, first with a refused string and then with a good one, so the order of its steps
 * matters.
 */
#include "game/fen.h"

#include <gtest/gtest.h>

#include <memory>

namespace korvelan {
namespace {

// One row of the table. The message is compared whole, so rewording a fault means changing its row
// too.
struct FenCase {
  const char* fen;
  const char* fault;  // "" when the position is taken
};

// Four fields or six are taken, three or five refused. Most refused rows sit one step outside a
// rule: nine pawns, seventeen pieces, a half-move count of 151 where 150 is the limit. For en
// passant on d6 with White to move, a black pawn must stand on d5, d7 must be empty and the
// half-move count must be 0. The side that has just moved may not be in check.
const FenCase fenCases[] = {
    {StartingFen, ""},
    {"4k3/8/8/8/8/8/8/4K3 b - -", ""},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", ""},
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 30", ""},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq", "a FEN has six fields, this one has 3"},
    {"4k3/8/8/8/8/8/8/4K3 w - - 0", "a FEN has six fields, this one has 5"},
    {"4k3/8/8/8/8/8/4K3 w - - 0 1", "the position does not have eight ranks"},
    {"4k3/8/8/8/8/8/8/8/4K3 w - - 0 1", "the position has more than eight ranks"},
    {"4k3/9/8/8/8/8/8/4K3 w - - 0 1", "'9' names no piece"},
    {"4k3/7/8/8/8/8/8/4K3 w - - 0 1", "rank 7 does not hold eight squares"},
    {"4k3/8/8/8/8/8/8/4K4 w - - 0 1", "rank 1 holds more than eight squares"},
    {"4k3/8/8/8/8/8/8/4X3 w - - 0 1", "'X' names no piece"},
    {"8/8/8/8/8/8/8/4K3 w - - 0 1", "Black has no king"},
    {"4k3/8/8/8/8/8/8/8 w - - 0 1", "White has no king"},
    {"4k3/8/8/8/8/8/8/3KK3 w - - 0 1", "White has more than one king"},
    {"4k3/pppppppp/p7/8/8/8/8/4K3 w - - 0 1", "Black has more than eight pawns"},
    {"4k3/8/8/8/8/QQQQQQQQ/QQQQQQQQ/4K3 w - - 0 1", "White has more than sixteen pieces"},
    {"P3k3/8/8/8/8/8/8/4K3 w - - 0 1", "a pawn stands on rank 8"},
    {"4k3/8/8/8/8/8/8/p3K3 w - - 0 1", "a pawn stands on rank 1"},
    {"4k3/8/8/8/8/8/8/4K3 x - - 0 1", "the side to move is \"x\", not w or b"},
    {"4k3/8/8/8/8/8/8/4K2R w X - 0 1", "the castling rights hold 'X'"},
    {"4k3/8/8/8/8/8/8/4K2R w KK - 0 1", "castling right K twice"},
    {"4k3/8/8/8/8/8/8/5K1R w K - 0 1", "White may castle short but its king is not at home"},
    {"4k3/8/8/8/8/8/8/4K1R1 w K - 0 1", "White may castle short but its rook is not at home"},
    {"4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", ""},
    {"1r2k3/8/8/8/8/8/8/4K3 w q - 0 1", "Black may castle long but its rook is not at home"},
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d3 0 1",
     "the en-passant square d3 is not on rank 6 with White to move"},
    {"4k3/8/8/3pP3/8/8/8/4K3 w - z6 0 1", "the en-passant square \"z6\" is no square"},
    {"4k3/8/8/4P3/8/8/8/4K3 w - d6 0 1", "no pawn has just passed over the en-passant square d6"},
    {"4k3/3p4/8/3pP3/8/8/8/4K3 w - d6 0 1",
     "the pawn cannot have passed over the en-passant square d6"},
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 3 1",
     "a pawn has just moved two squares, yet the half-move count is not 0"},
    {"4k3/8/8/8/8/8/8/4K3 w - - 151 1", "the half-move count \"151\" is not from 0 to 150"},
    {"4k3/8/8/8/8/8/8/4K3 w - - -1 1", "the half-move count \"-1\" is not from 0 to 150"},
    {"4k3/8/8/8/8/8/8/4K3 w - - 0 0", "the move number \"0\" is not from 1 to 9999"},
    {"4k3/8/8/8/8/8/8/4K3 w - - 0 10000", "the move number \"10000\" is not from 1 to 9999"},
    {"4k3/8/8/8/8/8/8/4K2R b - - 0 1", ""},
    {"4k2R/8/8/8/8/8/8/4K3 w - - 0 1", "Black is in check with White to move"},
    {"4k3/8/8/8/8/8/8/r3K3 b - - 0 1", "White is in check with Black to move"},
};

TEST(Fen, PositionsAreTakenOrRefusedWithTheRuleTheyBreak) {
  for (const FenCase& c : fenCases) {
    SCOPED_TRACE(c.fen);
    EXPECT_EQ(fenFault(c.fen), c.fault);
  }
  // 200 characters without a space are also a single field, so the length has to be tested before
  // the fields are counted.
  EXPECT_EQ(fenFault(std::string(200, '8')), "the position is too long to be a FEN");
}

TEST(Fen, ARefusedPositionLeavesTheEngineAsItWas) {
  const auto engine = std::make_unique<Engine>();
  engine->resetPosition();
  engine->generateMoves();
  std::string fault;
  // White's K is in order here; Black's k fails because h8 is empty. One bad right refuses the
  // whole string.
  EXPECT_FALSE(setPositionFromFen(*engine, "4k3/8/8/8/8/8/8/4K2R w Kk - 0 1", fault));
  EXPECT_EQ(fault, "Black may castle short but its rook is not at home");
  EXPECT_EQ(engine->toFen(), StartingFen);

  ASSERT_TRUE(setPositionFromFen(*engine, "4k3/8/8/8/8/8/8/4K2R b K - 7 42", fault));
  // The same string still held the refusal above, so success has to clear it.
  EXPECT_EQ(fault, "");
  EXPECT_EQ(engine->toFen(), "4k3/8/8/8/8/8/8/4K2R b K - 7 42");
  EXPECT_GT(engine->listEnd(), engine->listBegin());
}

TEST(Fen, MoveNumberAndSideToMove) {
  EXPECT_EQ(fenMoveNumber("4k3/8/8/8/8/8/8/4K3 b - - 0 12").moveNumber, 12);
  EXPECT_TRUE(fenMoveNumber("4k3/8/8/8/8/8/8/4K3 b - - 0 12").blackToMove);
  // With the two counters left out, the move number falls back to 1.
  EXPECT_EQ(fenMoveNumber("4k3/8/8/8/8/8/8/4K3 w - -").moveNumber, 1);
  EXPECT_FALSE(fenMoveNumber("4k3/8/8/8/8/8/8/4K3 w - -").blackToMove);
}

}  // namespace
}  // namespace korvelan
