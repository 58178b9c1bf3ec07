// Games that start from a set-up position, and the game as PGN: the record, take-back, browsing,
// the move list, the clocks and the printed page from ply 0 = that position.
#include <gtest/gtest.h>

#include <memory>

#include "game/fen.h"
#include "game/pgn.h"
#include "game/print.h"
#include "game/saved_game.h"
#include "tests/game/record_harness.h"
#include "tests/game/saved_game_test_support.h"

namespace korvelan::testing {
namespace {

// Black to move at move 40: a king and pawn each, enough room for a few moves.
constexpr const char* SetUpFen = "4k3/4p3/8/8/8/8/4P3/4K3 b - - 0 40";

BoardImage fenImage(const char* fen) {
  const auto engine = std::make_unique<Engine>();
  EXPECT_TRUE(engine->setFromFen(fen));
  return engineImage(*engine);
}

class SetUpGame : public GameHarness {
 protected:
  void given(const char* fen, const std::vector<const char*>& moves, bool humanBlack = false) {
    GivenGame g;
    g.fen = fen;
    g.humanPlaysBlack = humanBlack;
    const auto scratch = std::make_unique<Engine>();
    ASSERT_TRUE(scratch->setFromFen(fen));
    for (const char* text : moves) {
      const std::optional<int> index = scratch->findMove(text);
      ASSERT_TRUE(index) << text;
      const Move move = scratch->moveStack[*index].move;
      ASSERT_TRUE(playGameMove(*scratch, move)) << text;
      g.moves.push_back(move);
    }
    std::string error;
    ASSERT_TRUE(game->replayGivenGame(g, error)) << error;
  }
};

TEST_F(SetUpGame, PlyZeroIsThePositionThroughPlayTakeBackAndBrowsing) {
  given(SetUpFen, {}, true);
  GameView v = game->view();
  EXPECT_EQ(v.startFen, SetUpFen);
  EXPECT_EQ(v.plyCount, 0);
  EXPECT_TRUE(sameBoard(v.board, fenImage(SetUpFen)));
  // The human plays Black, to move first: the human's clock runs.
  EXPECT_EQ(v.runningClock, RunningClock::Human);

  script({"e8d7", "e1d2", "d7e6", "d2e3"});
  v = game->view();
  EXPECT_EQ(v.plyCount, 4);
  EXPECT_EQ(game->viewedFen(), "8/4p3/4k3/8/8/4K3/4P3/8 b - - 4 42");

  // Browsing back to ply 0 shows the set-up position.
  for (int k = 0; k < 4; ++k) {
    game->previousMove();
    game->arrive();
  }
  EXPECT_EQ(game->view().viewedPly, 0);
  EXPECT_TRUE(sameBoard(game->view().board, fenImage(SetUpFen)));
  EXPECT_EQ(game->viewedFen(), SetUpFen);
  for (int k = 0; k < 4; ++k) {
    game->nextMove();
    game->arrive();
  }

  // Two take-backs return to the position itself, castling and counters as they were.
  game->cancelMove();
  game->cancelMove();
  v = game->view();
  EXPECT_EQ(v.plyCount, 0);
  EXPECT_TRUE(sameBoard(v.board, fenImage(SetUpFen)));
  EXPECT_EQ(engine.toFen(), SetUpFen);
  EXPECT_EQ(game->viewedFen(), SetUpFen);
  game->cancelMove();
  EXPECT_EQ(game->view().plyCount, 0);

  // A new game starts from the starting position again.
  game->newGame();
  v = game->view();
  EXPECT_EQ(v.startFen, "");
  EXPECT_EQ(v.listOffset, 0);
  EXPECT_EQ(v.firstMoveNumber, 1);
  // Ply 0 is the starting position (the computer, playing White, has opened from it).
  const GameRecord& record = GameTestSeam::record(*game);
  for (int sq = 0; sq < 64; ++sq) {
    EXPECT_EQ(PieceKind(record.snapshotPiece[0][sq]), initialPiece[std::size_t(sq)]);
    EXPECT_EQ(Side(record.snapshotColour[0][sq]), initialColour[std::size_t(sq)]);
  }
}

TEST_F(SetUpGame, TheMoveListNumbersFromThePositionWithDotsForWhite) {
  given(SetUpFen, {"e8d7", "e1d2", "d7e6"});
  const GameView v = game->view();
  EXPECT_EQ(v.firstMoveNumber, 40);
  EXPECT_EQ(v.listOffset, 1);
  EXPECT_EQ(v.listCellText(0), "...");
  EXPECT_EQ(v.listCellText(1), "e8d7");
  EXPECT_EQ(v.listCellText(2), "e1d2");
  EXPECT_EQ(v.listCellText(3), "d7e6");
  EXPECT_EQ(v.listCellText(4), "------");

  const std::vector<PrintedText> page = layoutPage(capturePrintableGame(*game), 360, 4000);
  ASSERT_EQ(page.size(), 5u);
  EXPECT_EQ(page[1].text, "40 -  ...");
  EXPECT_EQ(page[2].text, "e8d7");
  EXPECT_EQ(page[3].text, "41 -  e1d2");
  EXPECT_EQ(page[4].text, "d7e6");
}

TEST_F(SetUpGame, TheListWindowKeepsTheLastMoveInSight) {
  // Eleven plies from Black's move: twelve cells, the last on the sixth row.
  given(SetUpFen,
        {"e8d7", "e1d2", "d7e6", "d2e3", "e6f5", "e3f3", "f5e5", "f3g4", "e5e4", "g4g5", "e4e5"});
  const GameView v = game->view();
  EXPECT_EQ(v.plyCount, 11);
  EXPECT_EQ(v.listTop, 2);  // rows from cell 2 to cell 11
  game->moveListForward();
  EXPECT_EQ(game->view().listTop, 2);
  game->moveListBack();
  EXPECT_EQ(game->view().listTop, 0);
}

TEST_F(SetUpGame, AGameThatCannotBeTakenLeavesTheGameAsItWas) {
  script({"e2e4", "e7e5"});
  const GameView before = game->view();
  GivenGame bad;
  bad.fen = "4k3/8/8/8/8/8/8/4K2R w Kq - 0 1";
  std::string error;
  EXPECT_FALSE(game->replayGivenGame(bad, error));
  EXPECT_EQ(error, "Black may castle long but its rook is not at home");
  bad.fen = SetUpFen;
  bad.moves = {Move(52, 36, 0, PawnMove | DoublePush)};  // e2e4, but Black is to move
  EXPECT_FALSE(game->replayGivenGame(bad, error));
  EXPECT_EQ(error, "ply 1 is not a legal move");
  const GameView after = game->view();
  EXPECT_EQ(after.plyCount, 2);
  EXPECT_TRUE(sameBoard(after.board, before.board));
  EXPECT_EQ(after.startFen, "");
}

TEST_F(SetUpGame, TheComputerAnswersFromThePosition) {
  // The human plays Black, to move first: the human's move is validated, then the computer
  // (White) answers.
  given(SetUpFen, {}, true);
  game->continueLoadedGame();
  EXPECT_EQ(game->view().plyCount, 0);
  EXPECT_EQ(game->view().runningClock, RunningClock::Human);
  play("e8d7");
  EXPECT_EQ(game->view().plyCount, 2);
  EXPECT_EQ(engine.sideToMove, Side::Black);
}

// With Black to move first, "Play with Blacks" hands the move to the human, and "Play with
// Whites" back to the computer.
TEST_F(SetUpGame, SwitchingSidesGivesTheMoveToWhoeverPlaysTheSideToMove) {
  given(SetUpFen, {});
  game->switchSides();
  EXPECT_TRUE(game->view().humanPlaysBlack);
  EXPECT_EQ(game->view().plyCount, 0);
  EXPECT_EQ(game->view().runningClock, RunningClock::Human);
  game->switchSides();
  EXPECT_FALSE(game->view().humanPlaysBlack);
  settle();
  EXPECT_EQ(game->view().plyCount, 1);  // the computer played Black's move
  EXPECT_EQ(engine.sideToMove, Side::White);
}

TEST_F(SetUpGame, ThePgnOfTheGameReadsBackToTheSameGame) {
  given(SetUpFen, {"e8d7", "e1d2", "d7e6"});
  const std::string pgn = game->gamePgn();
  EXPECT_NE(pgn.find("[White \"Player\"]\n[Black \"Korvelan 2\"]\n[Result \"*\"]\n[SetUp \"1\"]\n"
                     "[FEN \"4k3/4p3/8/8/8/8/4P3/4K3 b - - 0 40\"]\n[PlyCount \"3\"]\n\n"
                     "40... Kd7 41. Kd2 Ke6 *\n"),
            std::string::npos)
      << pgn;
  const PgnFile file = readPgn(pgn);
  ASSERT_EQ(file.games.size(), 1u);
  const ReplayedPgn replayed = replayPgnGame(file.games[0]);
  ASSERT_TRUE(replayed.ok) << replayed.error;
  EXPECT_EQ(replayed.fen, SetUpFen);
  std::vector<Move> played;
  for (const PlayedMove& m : game->view().moves) played.push_back(m.move);
  EXPECT_EQ(replayed.moves, played);
}

// A file another chess program exported (Scid's PGN of its database: move numbers joined to
// the moves and split from them across lines, comments and variations with blanks inside their
// brackets, NAGs, a set-up position with Black to move). Each game opens and plays through to
// the position pgn-extract reaches at its end, and back to its start.
TEST_F(SetUpGame, AGameExportedByAnotherProgramOpensAndPlaysThrough) {
  const struct {
    int number;
    int plies;
    const char* start;
    const char* end;
  } games[] = {
      {1, 33, StartingFen, "1n1Rkb1r/p4ppp/4q3/4p1B1/4P3/8/PPP2PPP/2K5 b k - 1 17"},
      {2, 20, "8/8/4k3/8/4P3/4K3/8/8 b - - 0 50", "4k3/4P3/4K3/8/8/8/8/8 b - - 2 60"},
  };
  for (const auto& g : games) {
    SCOPED_TRACE(g.number);
    std::string error;
    const std::optional<GivenGame> given =
        pgnGameToGive(fixtureFolder() / "exported_by_scid.pgn", g.number, error);
    ASSERT_TRUE(given) << error;
    ASSERT_TRUE(game->replayGivenGame(*given, error)) << error;
    EXPECT_EQ(game->view().plyCount, g.plies);
    EXPECT_EQ(game->viewedFen(), g.end);
    for (int k = 0; k < g.plies; ++k) {
      game->previousMove();
      game->arrive();
    }
    EXPECT_EQ(game->viewedFen(), g.start);
    for (int k = 0; k < g.plies; ++k) {
      game->nextMove();
      game->arrive();
    }
    EXPECT_EQ(game->viewedFen(), g.end);
  }
}

}  // namespace
}  // namespace korvelan::testing
