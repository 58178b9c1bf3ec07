/*
 * Checks both directions of the short algebraic notation: moveToSan and gameToSan write it,
 * sanToMove reads it. Two tables of positions drive the main tests, and a last test joins the
 * directions by reading back what was written. Each position is loaded from FEN, searchPly is set
 * to 0 and generateMoves fills the root list, in that order, before a move is looked up. Writing
 * and reading must leave the engine's position unchanged.
 */
#include "game/san.h"

#include <gtest/gtest.h>

#include <memory>

namespace korvelan {
namespace {

// The notation of one move, looked up by its coordinate text in a position given as FEN.
struct SanCase {
  const char* what;
  const char* fen;
  // Coordinates, with a letter behind them for the promotion piece. Without the letter a promotion
  // is expected to be the queen's, as e7e8 giving e8=Q shows.
  const char* move;
  // An empty text is expected when the move is not legal in the position.
  const char* san;
};

// A piece is told apart by its file if that is enough, else by its rank, else by both. The queen
// on a1 shares its file with a3 and its rank with c1, and all of them reach b2, so it needs Qa1b2.
// Only rivals with a legal move count: the knight on g1 is pinned by the rook on h1, so the other
// one is plain Ne2.
const SanCase sanCases[] = {
    {"pawn push", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4", "e4"},
    {"knight", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "g1f3", "Nf3"},
    {"knights told apart by file", "4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "b1d2", "Nbd2"},
    {"rooks told apart by rank", "4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "a1a3", "R1a3"},
    {"queens told apart by both", "6k1/8/8/8/8/Q1Q5/8/Q1Q4K w - - 0 1", "a1b2", "Qa1b2"},
    {"rooks told apart by file", "4k3/8/8/8/8/8/4K3/R6R w - - 0 1", "h1f1", "Rhf1"},
    {"a pinned knight is no rival", "4k3/8/8/8/8/8/8/2N1K1Nr w - - 0 1", "c1e2", "Ne2"},
    {"the pinned knight cannot move", "4k3/8/8/8/8/8/8/2N1K1Nr w - - 0 1", "g1e2", ""},
    {"knight check", "4k3/8/8/3p4/4N3/8/8/4K3 w - - 0 1", "e4d6", "Nd6+"},
    {"knight capture", "4k3/8/8/3p4/8/4N3/8/4K3 w - - 0 1", "e3d5", "Nxd5"},
    {"pawn capture names its file", "4k3/8/8/3p4/2P1P3/8/8/4K3 w - - 0 1", "c4d5", "cxd5"},
    {"en passant", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", "exd6"},
    {"black en passant", "4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1", "e4d3", "exd3"},
    {"promotion", "8/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e7e8", "e8=Q"},
    {"promotion with capture and check", "r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7a8q", "bxa8=Q+"},
    {"under-promotion", "r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7a8n", "bxa8=N"},
    {"black promotion to a knight", "4k3/8/8/8/8/8/1p6/R3K3 b - - 0 1", "b2a1n", "bxa1=N"},
    {"short castling with check", "5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", "O-O+"},
    {"long castling", "r3k3/8/8/8/8/8/8/4K3 b q - 0 1", "e8c8", "O-O-O"},
    {"king", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e1f2", "Kf2"},
    {"mate", "rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq g3 0 2", "d8h4", "Qh4#"},
    {"back-rank mate", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "a1a8", "Ra8#"},
    {"check, not mate", "6k1/5pp1/8/8/8/8/8/R5K1 w - - 0 1", "a1a8", "Ra8+"},
    {"stalemate is no sign", "k7/8/1Q6/8/8/8/8/6K1 w - - 0 1", "b6c7", "Qc7"},
    {"not a move of the list", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e1e3", ""},
};

TEST(San, MovesInKnownPositions) {
  const auto engine = std::make_unique<Engine>();
  for (const SanCase& c : sanCases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(engine->setFromFen(c.fen));
    engine->searchPly = 0;
    engine->generateMoves();
    const std::optional<int> index = engine->findMove(c.move);
    // A text that findMove does not find is replaced by a move from a8 to e6, which is no legal
    // move in those positions either, so moveToSan still has a move to refuse.
    const Move move = index ? engine->moveStack[*index].move : Move(0, 20, 0, 0);
    const std::string before = engine->toFen();
    // The size is taken before the call, because the same list must still be there for the caller
    // when the notation is done.
    const int listSize = engine->listEnd() - engine->listBegin();
    EXPECT_EQ(moveToSan(*engine, move), c.san);
    // The position and its root list are as they were.
    EXPECT_EQ(engine->toFen(), before);
    EXPECT_EQ(engine->listEnd() - engine->listBegin(), listSize);
    EXPECT_EQ(engine->searchPly, 0);
  }
}

TEST(San, GameStopsAtTheFirstIllegalMove) {
  const Move e2e4(52, 36, 0, PawnMove | DoublePush);
  const Move e7e5(12, 28, 0, PawnMove | DoublePush);
  // The third move repeats e7e5, but White is to move and e7 is empty. The texts of the two moves
  // before it are kept, and nothing stands for the bad one.
  const Move moves[] = {e2e4, e7e5, e7e5};
  EXPECT_EQ(gameToSan(moves), (std::vector<std::string>{"e4", "e5"}));
}

// Reading: the coordinate text of the move a notation names in a position, or how it fails.
struct SanReadCase {
  const char* what;
  const char* fen;
  const char* san;
  const char* move;  // the move found; "" when none
  // Unreadable is for text that is no notation, Illegal for notation that no legal move fits, and
  // Ambiguous for notation that fits more than one.
  SanReading reading;
};

constexpr const char* Start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr const char* Knights = "4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1";
constexpr const char* Queens = "6k1/8/8/8/8/Q1Q5/8/Q1Q4K w - - 0 1";
constexpr const char* Castles = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
constexpr const char* Promote = "r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1";

// The reader takes more forms than the writer produces: both squares, zeros for castling, a
// missing x or =, and trailing marks. It does not guess between rivals, though: with queens on a1,
// a3, c1 and c3, Qab2 still fits a1 and a3, and Q1b2 fits a1 and c1. O-O past the rook on f2 is
// well written but Illegal, since the king would cross f1.
const SanReadCase sanReadCases[] = {
    {"pawn push", Start, "e4", "e2e4", SanReading::Found},
    {"knight", Start, "Nf3", "g1f3", SanReading::Found},
    {"long notation", Start, "Ng1-f3", "g1f3", SanReading::Found},
    {"coordinates", Start, "e2e4", "e2e4", SanReading::Found},
    {"by file", Knights, "Nbd2", "b1d2", SanReading::Found},
    {"by the other file", Knights, "Nfd2", "f3d2", SanReading::Found},
    {"needs telling apart", Knights, "Nd2", "", SanReading::Ambiguous},
    {"by rank", "4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "R1a3", "a1a3", SanReading::Found},
    {"by both", Queens, "Qa1b2", "a1b2", SanReading::Found},
    {"by file alone not enough", Queens, "Qab2", "", SanReading::Ambiguous},
    {"by rank alone not enough", Queens, "Q1b2", "", SanReading::Ambiguous},
    {"a pinned rival is none", "4k3/8/8/8/8/8/8/2N1K1Nr w - - 0 1", "Ne2", "c1e2",
     SanReading::Found},
    {"capture with x", "4k3/8/8/3p4/8/4N3/8/4K3 w - - 0 1", "Nxd5", "e3d5", SanReading::Found},
    {"capture without x", "4k3/8/8/3p4/8/4N3/8/4K3 w - - 0 1", "Nd5", "e3d5", SanReading::Found},
    {"pawn capture", "4k3/8/8/3p4/2P1P3/8/8/4K3 w - - 0 1", "cxd5", "c4d5", SanReading::Found},
    {"pawn capture without x", "4k3/8/8/3p4/2P1P3/8/8/4K3 w - - 0 1", "exd5", "e4d5",
     SanReading::Found},
    {"en passant", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "exd6", "e5d6", SanReading::Found},
    {"en passant marked", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "exd6e.p.", "e5d6",
     SanReading::Found},
    {"promotion with =", Promote, "b8=Q", "b7b8q", SanReading::Found},
    {"promotion without =", Promote, "b8Q", "b7b8q", SanReading::Found},
    {"promotion in small letters", Promote, "b8=n", "b7b8n", SanReading::Found},
    {"promotion capture", Promote, "bxa8=R+", "b7a8r", SanReading::Found},
    {"promotion with no piece is a queen", Promote, "b8", "b7b8q", SanReading::Found},
    {"promotion to a king", Promote, "b8=K", "", SanReading::Unreadable},
    {"short castling", Castles, "O-O", "e1g1", SanReading::Found},
    {"long castling", Castles, "O-O-O", "e1c1", SanReading::Found},
    {"castling with zeros", Castles, "0-0", "e1g1", SanReading::Found},
    {"long castling with zeros", Castles, "0-0-0+", "e1c1", SanReading::Found},
    {"check mark", "4k3/8/8/3p4/4N3/8/8/4K3 w - - 0 1", "Nd6+", "e4d6", SanReading::Found},
    {"mate mark", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "Ra8#", "a1a8", SanReading::Found},
    {"comment marks", Start, "e4!?", "e2e4", SanReading::Found},
    {"no such piece there", Start, "Nc4", "", SanReading::Illegal},
    {"into check", "4k3/8/8/8/8/8/4r3/4K3 w - - 0 1", "Kf2", "", SanReading::Illegal},
    {"castling through check", "4k3/8/8/8/8/8/5r2/R3K2R w KQ - 0 1", "O-O", "",
     SanReading::Illegal},
    {"not notation", Start, "Zz9", "", SanReading::Unreadable},
    {"a null move", Start, "--", "", SanReading::Unreadable},
    {"empty", Start, "", "", SanReading::Unreadable},
};

TEST(San, ReadingEveryFormOfTheNotation) {
  const auto engine = std::make_unique<Engine>();
  for (const SanReadCase& c : sanReadCases) {
    SCOPED_TRACE(std::string(c.what) + ": " + c.san);
    ASSERT_TRUE(engine->setFromFen(c.fen));
    engine->searchPly = 0;
    engine->generateMoves();
    const std::string before = engine->toFen();
    const SanMove found = sanToMove(*engine, c.san);
    EXPECT_EQ(found.reading, c.reading);
    // The move is looked at only when one was found; the other rows expect an empty text here.
    EXPECT_EQ(found.reading == SanReading::Found ? moveToText(found.move) : "", c.move);
    EXPECT_EQ(engine->toFen(), before);
  }
}

TEST(San, WhatIsWrittenIsReadBackAsTheSameMove) {
  // Every legal move of a crowded position, written and read again.
  const auto engine = std::make_unique<Engine>();
  // White can castle to both sides, take en passant on d6, promote on b8 or a8, and reach b5 with
  // either of two knights, so many forms of the notation occur in one list.
  ASSERT_TRUE(engine->setFromFen("r3k2r/1P3pp1/2n2q2/3pP3/1Q1N4/2N2N2/5PPP/R3K2R w KQkq d6 0 1"));
  engine->searchPly = 0;
  engine->generateMoves();
  int read = 0;
  for (int i = engine->listBegin(); i < engine->listEnd(); ++i) {
    const Move move = engine->moveStack[i].move;
    const std::string san = moveToSan(*engine, move);
    // The list also holds moves that would leave the king in check, and for those moveToSan gives
    // an empty text. There is nothing to read back then.
    if (san.empty()) continue;  // not legal
    SCOPED_TRACE(san);
    const SanMove found = sanToMove(*engine, san);
    EXPECT_EQ(found.reading, SanReading::Found);
    EXPECT_EQ(found.move, move);
    ++read;
  }
  // Without this bound the test would pass even if moveToSan returned an empty text for every move
  // and the loop skipped them all.
  EXPECT_GT(read, 40);
}

}  // namespace
}  // namespace korvelan
