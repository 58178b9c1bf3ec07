#include "game/typed_move.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/game/game_seam.h"
#include "tests/game/play_fixture.h"

namespace korvelan {
namespace {

constexpr const char* Start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr const char* OpenE = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2";
constexpr const char* TwoPawnsTake = "4k3/8/8/3p4/2P1P3/8/8/4K3 w - - 0 1";
constexpr const char* KnightsOnFiles = "4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1";
constexpr const char* RooksOnRanks = "4k3/8/8/R7/8/8/8/R3K3 w - - 0 1";
constexpr const char* FourQueens = "6k1/8/8/8/8/Q1Q5/8/Q1Q4K w - - 0 1";
constexpr const char* EnPassant = "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1";
constexpr const char* Promotion = "8/4P3/8/8/8/8/k7/4K3 w - - 0 1";
constexpr const char* TakingPromotion = "r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1";
constexpr const char* BothCastlings = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
constexpr const char* BlackCastles = "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1";
constexpr const char* F1Attacked = "4kr2/8/8/8/8/8/8/R3K2R w KQ - 0 1";
constexpr const char* PawnAndBishopTake = "4k3/8/8/8/8/2n5/1P6/4B1K1 w - - 0 1";
constexpr const char* OnlyBishopTakes = "4k3/8/8/8/8/1Pn5/8/4B1K1 w - - 0 1";
constexpr const char* PinnedKnight = "4k3/8/8/8/8/8/8/2N1K1Nr w - - 0 1";
constexpr const char* RookOnD = "3rk3/8/8/8/8/8/8/4K3 w - - 0 1";

struct TypedCase {
  const char* fen;
  const char* text;
  TypedReading reading;
  const char* move;     // Found: the move as coordinates
  const char* message;  // otherwise: what the move line says
};

using R = TypedReading;

const TypedCase typedCases[] = {
    // Coordinates, with the forms players use.
    {Start, "e2e4", R::Found, "e2e4", ""},
    {Start, "e2-e4", R::Found, "e2e4", ""},
    {Start, "g1f3", R::Found, "g1f3", ""},
    {Start, " E2E4 ", R::Found, "e2e4", ""},
    {Start, "e2e5", R::Illegal, "", "No legal move: e2e5"},
    {TwoPawnsTake, "e4xd5", R::Found, "e4d5", ""},
    // The notation, in the case it is written and the case it is typed.
    {Start, "Nf3", R::Found, "g1f3", ""},
    {Start, "nf3", R::Found, "g1f3", ""},
    {Start, "NF3", R::Found, "g1f3", ""},
    {Start, "Ng1f3", R::Found, "g1f3", ""},
    {Start, "nc3", R::Found, "b1c3", ""},
    {Start, "e4", R::Found, "e2e4", ""},
    {Start, "E4", R::Found, "e2e4", ""},
    {Start, "Nf3+", R::Found, "g1f3", ""},
    {Start, "Nf3!?", R::Found, "g1f3", ""},
    {OpenE, "Qh5", R::Found, "d1h5", ""},
    {OpenE, "qh5", R::Found, "d1h5", ""},
    {OpenE, "ke2", R::Found, "e1e2", ""},
    {OpenE, "Bc4", R::Found, "f1c4", ""},
    {TwoPawnsTake, "exd5", R::Found, "e4d5", ""},
    {TwoPawnsTake, "cxd5", R::Found, "c4d5", ""},
    {TwoPawnsTake, "xd5", R::Ambiguous, "", "Ambiguous: cxd5 or exd5?"},
    // Disambiguation by file, rank and square, and the texts that leave it out.
    {KnightsOnFiles, "Nbd2", R::Found, "b1d2", ""},
    {KnightsOnFiles, "nfd2", R::Found, "f3d2", ""},
    {KnightsOnFiles, "Nd2", R::Ambiguous, "", "Ambiguous: Nbd2 or Nfd2?"},
    {KnightsOnFiles, "nd2", R::Ambiguous, "", "Ambiguous: Nbd2 or Nfd2?"},
    {RooksOnRanks, "R1a3", R::Found, "a1a3", ""},
    {RooksOnRanks, "R5a3", R::Found, "a5a3", ""},
    {RooksOnRanks, "Ra3", R::Ambiguous, "", "Ambiguous: R1a3 or R5a3?"},
    {FourQueens, "Qa1b2", R::Found, "a1b2", ""},
    {FourQueens, "Qb2", R::Ambiguous, "", "Ambiguous: Qa1b2, Qa3b2, Qc1b2 or Qc3b2?"},
    // En passant.
    {EnPassant, "exd6", R::Found, "e5d6", ""},
    {EnPassant, "e5d6", R::Found, "e5d6", ""},
    // Promotion: a queen unless a piece is named, every way of naming it.
    {Promotion, "e8", R::Found, "e7e8q", ""},
    {Promotion, "e8=Q", R::Found, "e7e8q", ""},
    {Promotion, "e8=N", R::Found, "e7e8n", ""},
    {Promotion, "e8N", R::Found, "e7e8n", ""},
    {Promotion, "e8=r+", R::Found, "e7e8r", ""},
    {Promotion, "e7e8", R::Found, "e7e8q", ""},
    {Promotion, "e7e8n", R::Found, "e7e8n", ""},
    {Promotion, "e7-e8=b", R::Found, "e7e8b", ""},
    {Promotion, "E7E8R", R::Found, "e7e8r", ""},
    {Promotion, "e8=K", R::Unreadable, "", "Not a move: e8=K"},
    {Promotion, "e7e8k", R::Unreadable, "", "Not a move: e7e8k"},
    {TakingPromotion, "bxa8=N", R::Found, "b7a8n", ""},
    {TakingPromotion, "bxa8", R::Found, "b7a8q", ""},
    {TakingPromotion, "b7a8r", R::Found, "b7a8r", ""},
    // Castling on both sides, for both colours, and as the king's move.
    {BothCastlings, "O-O", R::Found, "e1g1", ""},
    {BothCastlings, "0-0", R::Found, "e1g1", ""},
    {BothCastlings, "o-o", R::Found, "e1g1", ""},
    {BothCastlings, "O-O-O", R::Found, "e1c1", ""},
    {BothCastlings, "0-0-0+", R::Found, "e1c1", ""},
    {BothCastlings, "e1g1", R::Found, "e1g1", ""},
    {BothCastlings, "e1c1", R::Found, "e1c1", ""},
    {BlackCastles, "O-O-O", R::Found, "e8c8", ""},
    {F1Attacked, "O-O", R::Illegal, "", "No legal move: O-O"},
    {F1Attacked, "O-O-O", R::Found, "e1c1", ""},
    // A lower-case b: the pawn when a pawn move fits, else the bishop.
    {PawnAndBishopTake, "bxc3", R::Found, "b2c3", ""},
    {PawnAndBishopTake, "Bxc3", R::Found, "e1c3", ""},
    {OnlyBishopTakes, "bxc3", R::Found, "e1c3", ""},
    {OnlyBishopTakes, "bd2", R::Found, "e1d2", ""},
    {OnlyBishopTakes, "b4", R::Found, "b3b4", ""},
    {OnlyBishopTakes, "bxc4", R::Illegal, "", "No legal move: bxc4"},
    // Illegal: a pinned piece, the king into check, a piece that cannot get there.
    {PinnedKnight, "Ne2", R::Found, "c1e2", ""},
    {PinnedKnight, "Ng1e2", R::Illegal, "", "No legal move: Ng1e2"},
    {PinnedKnight, "g1e2", R::Illegal, "", "No legal move: g1e2"},
    {RookOnD, "Kd1", R::Illegal, "", "No legal move: Kd1"},
    {RookOnD, "e1d2", R::Illegal, "", "No legal move: e1d2"},
    {RookOnD, "Kf1", R::Found, "e1f1", ""},
    {Start, "Nf5", R::Illegal, "", "No legal move: Nf5"},
    {Start, "e5", R::Illegal, "", "No legal move: e5"},
    // Not moves at all.
    {Start, "zz", R::Unreadable, "", "Not a move: zz"},
    {Start, "e2e4e", R::Unreadable, "", "Not a move: e2e4e"},
    {Start, "Ze4", R::Unreadable, "", "Not a move: Ze4"},
    {Start, "Nf9", R::Unreadable, "", "Not a move: Nf9"},
    {Start, "", R::Unreadable, "", "Type a move first, such as e2e4 or Nf3"},
    {Start, "   ", R::Unreadable, "", "Type a move first, such as e2e4 or Nf3"},
};

TEST(TypedMove, TextsReadInKnownPositions) {
  const auto engine = std::make_unique<Engine>();
  for (const TypedCase& c : typedCases) {
    SCOPED_TRACE(std::string(c.fen) + " | " + c.text);
    ASSERT_TRUE(engine->setFromFen(c.fen));
    engine->searchPly = 0;
    engine->generateMoves();
    const std::string before = engine->toFen();
    const int listSize = engine->listEnd() - engine->listBegin();

    const TypedMove read = readTypedMove(*engine, c.text);
    EXPECT_EQ(read.reading, c.reading);
    if (c.reading == R::Found) {
      const std::optional<int> index = engine->findMove(c.move);
      ASSERT_TRUE(index.has_value());
      EXPECT_EQ(read.move, engine->moveStack[*index].move);
      EXPECT_EQ(read.message, "");
    } else {
      EXPECT_EQ(read.message, c.message);
      EXPECT_EQ(read.move, Move());
    }
    // The position and its root list are as they were.
    EXPECT_EQ(engine->toFen(), before);
    EXPECT_EQ(engine->listEnd() - engine->listBegin(), listSize);
  }
}

// ---- The game's typed move

class TypedInPlay : public testing::PlayFixture {
 protected:
  // The game from `fen`, the human (White) to move.
  void startFrom(const char* fen) {
    GivenGame given;
    given.fen = fen;
    std::string error;
    ASSERT_TRUE(game->replayGivenGame(given, error)) << error;
  }
};

TEST_F(TypedInPlay, PlaysAsTheTwoPicksDoAndTheComputerAnswersOnArrival) {
  game->showStatus("cleared by the move");
  EXPECT_EQ(game->playTypedMove("nf3"), "");
  const GameView v = game->view();
  ASSERT_TRUE(v.animation.active);
  EXPECT_EQ(v.plyCount, 1);
  EXPECT_EQ(v.computerSide, Side::Empty);
  EXPECT_EQ(v.animation.from, testing::sq("g1"));
  EXPECT_EQ(v.animation.to, testing::sq("f3"));
  EXPECT_EQ(v.statusLine, "");
  // The arrival hands the turn over; the in-line worker answers at once.
  game->arrive();
  EXPECT_EQ(game->view().plyCount, 2);
  EXPECT_EQ(engine.sideToMove, Side::White);
}

TEST_F(TypedInPlay, APromotionBecomesThePieceTyped) {
  // The typed piece, and a queen when none is named (as the two picks make).
  for (const auto& [text, piece] :
       {std::pair{"e8=N", PieceKind::Knight}, std::pair{"e7e8r", PieceKind::Rook},
        std::pair{"e8", PieceKind::Queen}}) {
    SCOPED_TRACE(text);
    startFrom(Promotion);
    ASSERT_EQ(game->playTypedMove(text), "");
    ASSERT_EQ(game->view().plyCount, 1);
    EXPECT_EQ(engine.boardPiece[squareOf(testing::sq("e8"))], piece);
    EXPECT_EQ(game->view().moves[0].move.promotion(), int(piece));
  }
  // The picks after a typed underpromotion still make a queen.
  startFrom(Promotion);
  game->pick(testing::sq("e7"));
  game->pick(testing::sq("e8"));
  EXPECT_EQ(engine.boardPiece[squareOf(testing::sq("e8"))], PieceKind::Queen);
}

TEST_F(TypedInPlay, ARefusedTextSaysWhyAndChangesNothing) {
  struct Refusal {
    const char* fen;  // nullptr: the position the case before left
    const char* text;
    const char* message;
  };
  const Refusal refusals[] = {
      {nullptr, "Nf5", "No legal move: Nf5"},
      {nullptr, "zz", "Not a move: zz"},
      {KnightsOnFiles, "Nd2", "Ambiguous: Nbd2 or Nfd2?"},
      {PinnedKnight, "Ng1e2", "No legal move: Ng1e2"},
      {"4k3/8/8/8/8/8/8/4K3 b - - 0 1", "Kd7", messages::NotYourTurn},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.text);
    if (r.fen) startFrom(r.fen);
    game->showStatus("kept");
    const std::string fen = engine.toFen();
    EXPECT_EQ(game->playTypedMove(r.text), r.message);
    const GameView v = game->view();
    EXPECT_EQ(v.plyCount, 0);
    EXPECT_FALSE(v.animation.active);
    EXPECT_EQ(v.statusLine, "kept");
    EXPECT_TRUE(v.inputAllowed);
    EXPECT_EQ(engine.toFen(), fen);
  }
}

TEST_F(TypedInPlay, RefusedInTheDemoWhileAPieceTravelsAndAfterTheEnd) {
  // A move on its way: the record is ahead of the screen.
  ASSERT_EQ(game->playTypedMove("e4"), "");
  ASSERT_TRUE(game->view().animation.active);
  EXPECT_EQ(game->playTypedMove("d4"), messages::NotYourTurn);
  EXPECT_EQ(game->view().plyCount, 1);
  // The title demo.
  GameTestSeam::stopAnimation(*game);
  GameTestSeam::setDemoMode(*game, true);
  EXPECT_EQ(game->playTypedMove("d4"), messages::NotYourTurn);
  GameTestSeam::setDemoMode(*game, false);
  // White is mated: no move at all.
  startFrom("4k3/8/8/8/8/8/5PPP/3r2K1 w - - 0 1");
  EXPECT_EQ(game->playTypedMove("h3"), messages::NoMoveGameOver);
  EXPECT_EQ(game->view().plyCount, 0);
}

TEST_F(TypedInPlay, OnAnEarlierPositionTheGameIsCutBackFirst) {
  script({"e2e4", "e7e5", "g1f3", "b8c6"});
  for (int n = 0; n < 2; ++n) {
    game->previousMove();
    game->arrive();
  }
  ASSERT_EQ(game->view().viewedPly, 2);
  // Nh3 is read in the position shown, where the g1 knight has not moved yet.
  EXPECT_EQ(game->playTypedMove("Nh3"), "");
  EXPECT_EQ(game->view().plyCount, 3);
  EXPECT_EQ(game->view().animation.from, testing::sq("g1"));
}

}  // namespace
}  // namespace korvelan
