// Whole games, every move going through the worker thread as in the program: the test picks
// the human's squares, plays the renderer, and the computer answers with its own search.
// Openings that must reach a given end are played for both sides by picks; the decisive move
// is then made by the human or found by the computer.
#include "tests/game/game_seam.h"
#include "tests/game/record_harness.h"

namespace korvelan::testing {
namespace {

using WholeGame = ThreadedGame;
using ScriptedGame = GameHarness;

TEST_F(WholeGame, TheComputerAnswersEveryMove) {
  for (int turn = 1; turn <= 3; ++turn) {
    const std::string move = firstLegalMove(engine);
    ASSERT_FALSE(move.empty());
    play(move.c_str());
    ASSERT_EQ(game->view().plyCount, 2 * turn) << game->view().statusLine;
    EXPECT_EQ(moveToText(game->view().moves[2 * turn - 2].move), move);
  }
  EXPECT_EQ(engine.undoCount, 6);
  EXPECT_EQ(game->view().viewedPly, 6);
  EXPECT_EQ(engine.sideToMove, Side::White);
  EXPECT_TRUE(game->view().inputAllowed);
  EXPECT_EQ(game->view().computerSide, Side::Black);

  const std::string last = moveToText(game->view().moves[5].move);
  EXPECT_EQ(game->view().statusLine, "Computer's answer : " + last.substr(0, 4));
  EXPECT_EQ(game->view().pickTo, fileRankOf(game->view().moves[5].move.to()));
  EXPECT_TRUE(game->view().pickHighlight);
  for (int ply = 0; ply <= 6; ++ply) {
    // Each snapshot is the position after that many plies: replay them on a second engine.
    Engine replay;
    replay.resetPosition();
    for (int k = 0; k < ply; ++k) ASSERT_TRUE(replay.playMove(game->view().moves[k].move));
    EXPECT_TRUE(sameBoard(GameTestSeam::snapshot(*game, ply), engineImage(replay))) << ply;
  }
  EXPECT_TRUE(sameBoard(game->view().board, engineImage(engine)));
  EXPECT_FALSE(GameTestSeam::computerClockRunning(*game));
  EXPECT_GT(game->view().computerSeconds, 0.0);
}

TEST_F(WholeGame, TheHumanMatesWithWhite) {
  script({"e2e4", "e7e5", "f1c4", "b8c6", "d1h5", "g8f6"});
  submit("h5f7");
  waitForInput();
  EXPECT_EQ(game->view().resultLine, "1-0 Checkmate ! Whites win.");
  EXPECT_EQ(game->view().statusLine, "");

  settle();  // the computer's turn finds nothing
  EXPECT_EQ(game->view().statusLine, "No solution !");
  EXPECT_EQ(game->view().computerSide, Side::Empty);
  EXPECT_EQ(game->view().pickTo.file, 0);
  EXPECT_FALSE(game->view().pickHighlight);
  EXPECT_TRUE(game->view().awaitingFirstPick);
  EXPECT_EQ(game->view().plyCount, 7);

  play("a2a3");
  EXPECT_EQ(game->view().statusLine, "Illegal move...");
  EXPECT_EQ(game->view().plyCount, 7);
}

TEST_F(WholeGame, TheComputerMatesTheHuman) {
  script({"f2f3", "e7e5"});
  play("g2g4");
  ASSERT_EQ(game->view().plyCount, 4);
  EXPECT_EQ(moveToText(game->view().moves[3].move), "d8h4");
  EXPECT_EQ(game->view().resultLine, "0-1 Checkmate ! Blacks win.");
  EXPECT_EQ(game->view().statusLine, "");

  play("e1f2");
  EXPECT_EQ(game->view().statusLine, "Illegal move...");
  EXPECT_EQ(game->view().plyCount, 4);
}

TEST_F(WholeGame, TheHumanMatesWithBlack) {
  script({"f2f3", "e7e5", "g2g4"});
  GameTestSeam::setHumanPlaysBlack(*game, true);  // as a game saved this way loads
  play("d8h4");
  EXPECT_EQ(game->view().resultLine, "0-1 Checkmate ! Blacks win.");
  EXPECT_EQ(game->view().statusLine, "No solution !");
  EXPECT_EQ(game->view().plyCount, 4);
}

TEST_F(WholeGame, StalemateEndsInADraw) {
  // The shortest known stalemate, the human making its last move.
  script({"e2e3", "a7a5", "d1h5", "a8a6", "h5a5", "h7h5", "h2h4", "a6h6", "a5c7", "f7f6", "c7d7",
          "e8f7", "d7b7", "d8d3", "b7b8", "d3h7", "b8c8", "f7g6"});
  submit("c8e6");
  waitForInput();
  EXPECT_EQ(game->view().resultLine, "1/2-1/2 Draw.");
  EXPECT_EQ(game->view().statusLine, "");
  settle();
  EXPECT_EQ(game->view().statusLine, "No solution !");
  EXPECT_EQ(game->view().plyCount, 19);
}

TEST_F(WholeGame, TheFourthOccurrenceIsADrawAndPlayGoesOn) {
  const std::vector<const char*> shuffle = {"g1f3", "g8f6", "f3g1", "f6g8"};
  std::vector<const char*> moves;
  for (int i = 0; i < 3; ++i) moves.insert(moves.end(), shuffle.begin(), shuffle.end());
  moves.pop_back();
  script(moves);
  EXPECT_EQ(game->view().resultLine, "") << "third occurrences are not a draw";

  submit("f6g8");  // the starting position for the fourth time
  waitForInput();
  EXPECT_EQ(game->view().resultLine, "1/2-1/2 Draw - repetitions.");
  EXPECT_EQ(game->view().statusLine, "");
  settle();
  EXPECT_EQ(game->view().plyCount, 13) << "the computer plays on";
  EXPECT_EQ(engine.sideToMove, Side::Black);
}

// 100 plies without a capture or a pawn move, every position new, found by a depth-first walk
// over the quiet piece moves of a second engine.
bool quietWalk(Engine& engine, std::vector<std::string>& line, int plies) {
  if (int(line.size()) == plies) return true;
  engine.searchPly = 0;
  engine.generateMoves();
  std::vector<Move> quiet;
  for (int i = engine.listBegin(); i < engine.listEnd(); ++i) {
    if (engine.moveStack[i].move.flags() == 0) quiet.push_back(engine.moveStack[i].move);
  }
  for (const Move move : quiet) {
    if (!engine.playMove(move)) continue;
    engine.searchPly = 0;
    if (engine.repetitionCount() == 0) {
      line.push_back(moveToText(move));
      if (quietWalk(engine, line, plies)) return true;
      line.pop_back();
    }
    engine.searchPly = 1;
    engine.undoMove();
  }
  return false;
}

TEST_F(ScriptedGame, TheHundredthReversiblePlyIsAFiftyMoveDraw) {
  Engine walker;
  walker.resetPosition();
  std::vector<std::string> line;
  ASSERT_TRUE(quietWalk(walker, line, 100));

  std::vector<const char*> moves;
  for (const std::string& m : line) moves.push_back(m.c_str());
  moves.pop_back();
  script(moves);
  EXPECT_EQ(engine.reversibleCount, 99);
  EXPECT_EQ(game->view().resultLine, "");

  submit(line.back().c_str());
  EXPECT_EQ(game->view().resultLine, "1/2-1/2 Draw - 50 moves.");
  EXPECT_EQ(game->view().statusLine, "");
  settle();
  EXPECT_EQ(game->view().plyCount, 101) << "the computer plays on after the draw";
}

}  // namespace
}  // namespace korvelan::testing
