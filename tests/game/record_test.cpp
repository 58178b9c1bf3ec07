// The record's commands: new game, leaving the demo, take-back, colour switch, the move list
// window and the clocks.
#include <cstring>

#include "tests/game/game_seam.h"
#include "tests/game/record_harness.h"

namespace korvelan::testing {
namespace {

using RecordTest = GameHarness;

TEST(FormatClock, KnownTexts) {
  const struct {
    double seconds;
    const char* text;
  } cases[] = {
      {0, "00:00:00"},        {59.99, "00:00:59"},   {60, "00:01:00"},
      {3599.999, "00:59:59"}, {3600, "01:00:00"},    {3725.4, "01:02:05"},
      {86399, "23:59:59"},    {360000, "100:00:00"},  // hours are not wrapped
  };
  // Fractions are cut off, not rounded: 59.99 stays at 59 seconds. 3725.4 is 1 hour (3600), 2
  // minutes (120) and 5.4 seconds, so 01:02:05.
  for (const auto& c : cases) EXPECT_EQ(formatClock(c.seconds), c.text) << c.seconds;
}

TEST_F(RecordTest, ClockLineShowsWhiteThenBlackAndRunsOnlyTheActiveClock) {
  // All turn starts are set relative to this one reading. The human's time is 3725.4 + 2 = 3727.4
  // s, shown as 01:02:07, which leaves about 0.6 s for the test to reach the checks before the
  // text would change to 08.
  const double now = readClockMs();
  GameTestSeam::setHumanSeconds(*game, 3725.4);
  GameTestSeam::setComputerSeconds(*game, 30);
  GameTestSeam::setComputerClockRunning(*game, false);
  GameTestSeam::setHumanTurnStart(*game, now - 2000);  // the human has thought 2 s in this turn
  // Added by mistake, these 9000 s would put two and a half hours on the computer's time, so an
  // error could not go unnoticed.
  GameTestSeam::setComputerTurnStart(*game, now - 9000000);  // not running: ignored

  EXPECT_EQ(game->view().clockLine, "Whites   01:02:07        Blacks    00:00:30");
  // Changing the colour swaps only the places of the two times in the line. Which clock runs is
  // set separately, so the human's still does.
  GameTestSeam::setHumanPlaysBlack(*game, true);
  EXPECT_EQ(game->view().clockLine, "Whites   00:00:30        Blacks    01:02:07");

  // Now the computer's time is 30 + 5 = 35 s, and the human's falls back to the stored 3725.4 s:
  // the 2 s since the human's turn start no longer count.
  GameTestSeam::setComputerClockRunning(*game, true);
  GameTestSeam::setComputerTurnStart(*game, now - 5000);
  EXPECT_EQ(game->view().clockLine, "Whites   00:00:35        Blacks    01:02:05");
}

// ---- Only the clock of the side to move runs, and none once the game is over ----------------

// 1.e4 e5 2.Bc4 Nc6 3.Qh5 Nf6, then the human's 4.Qxf7#.
const std::vector<const char*> scholarsMateSetUp = {"e2e4", "e7e5", "f1c4", "b8c6", "d1h5", "g8f6"};

TEST_F(RecordTest, AMateStopsBothClocks) {
  const struct {
    const char* what;
    std::vector<const char*> setUp;
    const char* lastHumanMove;
    const char* result;
  } cases[] = {
      {"the human mates", scholarsMateSetUp, "h5f7", messages::WhitesWin},
      // 1.f3 e5 2.g4, and the computer finds Qh4#.
      {"the computer mates", {"f2f3", "e7e5"}, "g2g4", messages::BlacksWin},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Both cases share the fixture's one game, so the second must start from a cleared record and
    // not from the mate before it.
    game->newGame();
    // script leaves the computer on the side that is not to move. After an even number of plies
    // that is Black, so the human's move played next is followed by a computer turn.
    script(c.setUp);
    play(c.lastHumanMove);
    ASSERT_EQ(game->view().resultLine, c.result);
    // The totals are read before the clocks are probed and compared exactly afterwards: once the
    // game is over, not even a fraction of a second may be added.
    const double human = game->view().humanSeconds;
    const double computer = game->view().computerSeconds;
    EXPECT_EQ(runningClocks(*game), NoClock);
    EXPECT_EQ(game->view().humanSeconds, human);
    EXPECT_EQ(game->view().computerSeconds, computer);
  }
}

TEST_F(RecordTest, ANewGameAfterAMateRunsTheHumansClockOnly) {
  script(scholarsMateSetUp);
  play("h5f7");
  ASSERT_EQ(game->view().statusLine, "No solution !");
  game->newGame();
  EXPECT_EQ(runningClocks(*game), HumansClock);
  // The human's clock is running here, yet its total must read exactly 0: humanSeconds does not
  // include the turn in progress, which appears in the clock line instead.
  EXPECT_EQ(game->view().humanSeconds, 0);
  EXPECT_EQ(game->view().computerSeconds, 0);
}

TEST_F(RecordTest, TakingBackAfterTheHumansMateStartsTheComputersClockFromNow) {
  script(scholarsMateSetUp);
  play("h5f7");
  // The player looks at the mate for a long while before taking it back.
  runningClocks(*game);
  const double computer = game->view().computerSeconds;
  game->cancelMove();  // Black, the computer, is to move and plays again
  settle();
  // The mate was ply 7. Taking back two plies leaves 5 with Black to move, and the computer's new
  // move makes it 6.
  ASSERT_EQ(game->view().plyCount, 6);
  // The bound leaves ample room for the computer's own new turn, whose thinking time the fixture
  // sets to 60 ms.
  EXPECT_LT(game->view().computerSeconds, computer + 50)
      << "the time spent looking at the mate went to the computer";
  EXPECT_EQ(runningClocks(*game), HumansClock);
}

TEST_F(RecordTest, CuttingBackToTheComputersMoveRunsItsClockAndKeepsTheTotals) {
  script({"e2e4", "e7e5", "g1f3", "b8c6"});
  GameTestSeam::setHumanSeconds(*game, 12.5);
  GameTestSeam::setComputerSeconds(*game, 3.25);
  // One step back from ply 4 shows the position after ply 3, where Black is to move. The arrival
  // ends the animation of that step before the game is resumed from there.
  game->previousMove();
  game->arrive();
  GameTestSeam::resumeFromViewedPly(*game);  // the pick that cuts the game back to Black's move
  ASSERT_EQ(engine.sideToMove, Side::Black);
  EXPECT_EQ(runningClocks(*game), ComputersClock);
  // Cutting the game back removes plies but not the time spent on them, so both totals stay as
  // they were set.
  EXPECT_EQ(game->view().humanSeconds, 12.5);
  EXPECT_EQ(game->view().computerSeconds, 3.25);
}

TEST_F(RecordTest, PlayWithWhitesAfterTheComputersOpeningRunsTheHumansClock) {
  game->switchSides();
  settle();
  const double computer = game->view().computerSeconds;
  game->switchSides();
  // The human has not moved yet, so the second switch takes the computer's opening back and White,
  // now the human, is to move.
  ASSERT_EQ(engine.undoCount, 0);
  EXPECT_EQ(runningClocks(*game), HumansClock);
  // The opening is gone from the board, but the time the computer spent on it stays in its total.
  EXPECT_EQ(game->view().computerSeconds, computer);
}

TEST_F(RecordTest, ListWindowStartsOnAWhitePlyAndHoldsTheLastOne) {
  const struct {
    int plies, top;
  } cases[] = {{10, 0}, {11, 2}, {12, 2}, {13, 4}, {25, 16}, {399, 390}};
  // From ten plies on, the top is the number of plies less 10, rounded up to an even index,
  // because White's plies have the even ones. With 13 plies, 3 becomes 4; with 25, 15 becomes 16.
  for (const auto& c : cases) {
    GameTestSeam::followListTop(*game, c.plies);
    EXPECT_EQ(game->view().listTop, c.top) << c.plies;
  }
  GameTestSeam::setListTop(*game, 6);
  for (int n : {0, 5, 9}) GameTestSeam::followListTop(*game, n);
  EXPECT_EQ(game->view().listTop, 6) << "below ten plies the window stays where it is";
}

TEST_F(RecordTest, ListWindowFollowsPlay) {
  // Four knight moves that restore the position, so they can be repeated to make a game of any
  // length needed. Three rounds give the twelve plies.
  const std::vector<const char*> shuffle = {"g1f3", "g8f6", "f3g1", "f6g8"};
  std::vector<const char*> moves;
  for (int i = 0; i < 3; ++i) moves.insert(moves.end(), shuffle.begin(), shuffle.end());
  for (int ply = 0; ply < 12; ++ply) {
    // One move at a time, so that the window can be checked after each ply and not only at the
    // end. Up to nine plies nothing is checked, since the window does not move there.
    script({moves[ply]});
    const int plies = ply + 1;
    if (plies >= 10) {
      EXPECT_EQ(game->view().listTop, plies == 10 ? 0 : 2) << plies;
    }
  }
}

TEST_F(RecordTest, NewGameStartsOverAndKeepsColourAndResult) {
  script({"e2e4", "e7e5", "g1f3"});
  game->showResult("kept");
  GameTestSeam::setHumanSeconds(*game, 12);
  GameTestSeam::setComputerSeconds(*game, 34);
  // Drops what is still pending from before, so that the check at the end sees only the changes
  // made by newGame. The restart counter is never reset by this and is therefore compared by its
  // difference.
  game->takeChanges();
  const uint32_t restarts = game->view().animationRestarts;

  game->newGame();

  EXPECT_EQ(game->view().plyCount, 0);
  EXPECT_EQ(game->view().viewedPly, 0);
  EXPECT_EQ(game->view().listTop, 0);
  EXPECT_EQ(engine.undoCount, 0);
  EXPECT_EQ(engine.sideToMove, Side::White);
  EXPECT_EQ(game->view().statusLine, "New game");
  EXPECT_EQ(game->view().resultLine, "kept");
  EXPECT_EQ(game->view().humanSeconds, 0);
  EXPECT_EQ(game->view().computerSeconds, 0);
  EXPECT_FALSE(game->view().animation.active);
  EXPECT_TRUE(game->view().animation.handOver);
  EXPECT_FALSE(game->view().pickHighlight);
  EXPECT_FALSE(game->view().moveSoundRequested);
  // Files count from 1, so file 0 means that no square is picked.
  EXPECT_EQ(game->view().pickFrom.file, 0);
  EXPECT_EQ(game->view().pickTo.file, 0);
  EXPECT_FALSE(game->view().humanPlaysBlack);

  // Every snapshot and the display hold the starting position.
  const BoardImage start = GameTestSeam::snapshot(*game, 0);
  EXPECT_TRUE(sameBoard(start, engineImage(engine)));
  EXPECT_TRUE(sameBoard(game->view().board, start));
  // Entries 1 to 3 held the positions of the scripted moves. A stale one would show the old game
  // as soon as the new one is browsed.
  for (int k : {1, 2, 3, 499}) EXPECT_TRUE(sameBoard(GameTestSeam::snapshot(*game, k), start)) << k;

  // The pieces go back to their squares, and the camera to the distance of play.
  EXPECT_EQ(game->view().animationRestarts, restarts + 1);
  EXPECT_EQ(game->takeChanges(), (GameChanges{23.5f, false, false, false, std::nullopt}));
}

TEST(NewGameInDemo, UsesTheDemoCameraAndLeavingTheDemoSetsUpPlay) {
  // Built without the fixture, whose SetUp leaves the demo at once; this test needs the game as it
  // is before that.
  Engine engine;
  Game game(engine);
  ASSERT_TRUE(game.view().demoMode);
  ASSERT_EQ(game.view().animationRestarts, 0u);

  game.newGame();
  EXPECT_EQ(game.takeChanges(), (GameChanges{22.0f, false, false, false, std::nullopt}));
  EXPECT_EQ(game.view().animationRestarts, 1u);

  // Set against the expected result on purpose: leaveDemo has to put the human back on White. Had
  // the flag survived, the computer would be the one to open.
  GameTestSeam::setHumanPlaysBlack(game, true);
  game.leaveDemo();
  EXPECT_FALSE(game.view().demoMode);
  EXPECT_FALSE(game.view().humanPlaysBlack);
  EXPECT_EQ(engine.undoCount, 0) << "the human plays White: nobody has moved";
  // The lighting of play, the menu closed, the camera of play with its angles back to 0.
  EXPECT_EQ(game.takeChanges(), (GameChanges{23.5f, true, true, true, std::nullopt}));
  EXPECT_EQ(game.view().animationRestarts, 2u);
  EXPECT_EQ(game.takeChanges(), GameChanges{}) << "the changes are handed over once";

  game.leaveDemo();
  EXPECT_EQ(game.takeChanges(), GameChanges{}) << "outside the demo leaveDemo does nothing";
  EXPECT_EQ(game.view().animationRestarts, 2u);
}

TEST(GameWhoseChangesNobodyTakes, PlaysAsWell) {
  Engine engine;
  const Settings settings{.thinkingTimeMs = 60};
  Game game(engine, settings);
  GameTestSeam::setInlineWorker(game, true);
  GameTestSeam::setAnswerPause(game, 0);
  // leaveDemo leaves changes pending, and takeChanges is not called in this test. The human's move
  // and the computer's answer must not depend on somebody collecting them.
  game.leaveDemo();
  GameTestSeam::submit(game, at("e2"), at("e4"));
  ASSERT_TRUE(game.view().animation.active);
  GameTestSeam::finish(game, true);
  EXPECT_EQ(game.view().plyCount, 2) << "the computer has answered";
}

TEST_F(RecordTest, CommitDisplayStoresTheSnapshotOnlyAtTheLastPly) {
  script({"e2e4", "e7e5"});
  const BoardImage afterTwo = engineImage(engine);
  EXPECT_TRUE(sameBoard(GameTestSeam::snapshot(*game, 2), afterTwo));

  // While an earlier position is viewed, the display follows the engine board but the
  // snapshots stay.
  GameTestSeam::setViewedPly(*game, 1);
  // Puts the engine's board back to the position after 1.e4. If commitDisplay stored it under the
  // last ply all the same, snapshot 2 would lose the move e7e5.
  GameTestSeam::restoreSnapshot(*game, 1);
  GameTestSeam::commitDisplay(*game);
  EXPECT_TRUE(sameBoard(game->view().board, GameTestSeam::snapshot(*game, 1)));
  EXPECT_TRUE(sameBoard(GameTestSeam::snapshot(*game, 2), afterTwo));
}

TEST_F(RecordTest, CancelMoveIsRefusedUntilBothSidesHaveMoved) {
  // The status is emptied first so that a refusal that wrote a message would show up. Taking back
  // needs one ply of each side, and here there are none and then one.
  game->clearStatus();
  game->cancelMove();
  script({"e2e4"});
  game->cancelMove();
  EXPECT_EQ(game->view().plyCount, 1);
  EXPECT_EQ(engine.undoCount, 1);
  EXPECT_EQ(game->view().statusLine, "");
}

TEST_F(RecordTest, CancelMoveIsRefusedInDemoDuringAnAnimationAndWhileTheComputerThinks) {
  script({"e2e4", "e7e5"});
  struct Block {
    const char* what;
    std::function<void(Game&)> set, undo;
  } blocks[] = {
      {"demo", [](Game& g) { GameTestSeam::setDemoMode(g, true); },
       [](Game& g) { GameTestSeam::setDemoMode(g, false); }},
      {"animation", [](Game& g) { GameTestSeam::startAnimation(g, at("e2"), at("e4")); },
       [](Game& g) { GameTestSeam::stopAnimation(g); }},
      {"thinking", [](Game& g) { GameTestSeam::setInputAllowed(g, false); },
       [](Game& g) { GameTestSeam::setInputAllowed(g, true); }},
  };
  for (const auto& b : blocks) {
    // Two plies are on record, enough for a take-back, so the state set here is the only reason
    // for a refusal. It is undone before the next case, so that each state is tested by itself.
    b.set(*game);
    game->cancelMove();
    b.undo(*game);
    EXPECT_EQ(game->view().plyCount, 2) << b.what;
    EXPECT_EQ(engine.undoCount, 2) << b.what;
  }
}

TEST_F(RecordTest, CancelMoveTakesBackOneMoveOfEachSide) {
  script({"e2e4", "e7e5"});
  const BoardImage start = GameTestSeam::snapshot(*game, 0);
  // Two plies less, and it is again the human's turn as White, so no computer turn follows and the
  // position can be checked at once.
  game->cancelMove();
  EXPECT_EQ(game->view().plyCount, 0);
  EXPECT_EQ(game->view().viewedPly, 0);
  EXPECT_EQ(engine.undoCount, 0);
  EXPECT_EQ(engine.sideToMove, Side::White);
  EXPECT_TRUE(sameBoard(engineImage(engine), start));
  EXPECT_TRUE(sameBoard(game->view().board, start));
  EXPECT_EQ(game->view().statusLine, "The last move has been canceled");
  EXPECT_FALSE(game->view().pickHighlight);
  EXPECT_EQ(game->view().pickTo.file, 0);
  EXPECT_TRUE(game->view().animation.handOver);
  // The root list is that of the starting position again: the human can play on.
  play("d2d4");
  EXPECT_EQ(game->view().plyCount, 2);
}

TEST_F(RecordTest, CancelMoveFromABrowsedPositionReturnsToPlay) {
  script({"e2e4", "e7e5", "g1f3", "b8c6"});
  game->previousMove();
  game->arrive();
  game->previousMove();
  game->arrive();
  ASSERT_EQ(game->view().viewedPly, 2);
  game->cancelMove();
  // The plies come off the end of the game, not off the viewed position: 4 - 2 = 2, where counting
  // from the viewed ply 2 would give 0.
  EXPECT_EQ(game->view().plyCount, 2);
  EXPECT_EQ(game->view().viewedPly, 2);
  EXPECT_TRUE(sameBoard(engineImage(engine), GameTestSeam::snapshot(*game, 2)));
}

TEST_F(RecordTest, CancelMoveAfterTheComputerHadNoMoveLetsItPlayAgain) {
  // The human mates; the computer's turn finds nothing. Taking back two plies leaves Black,
  // the computer, to move: it plays at once instead of leaving the game stuck.
  script({"e2e4", "e7e5", "f1c4", "b8c6", "d1h5", "g8f6"});
  play("h5f7");
  ASSERT_EQ(game->view().statusLine, "No solution !");
  ASSERT_EQ(game->view().plyCount, 7);

  game->cancelMove();
  settle();
  EXPECT_EQ(game->view().plyCount, 6);
  EXPECT_EQ(engine.sideToMove, Side::White);
  // The engine's undo stack and the game's record must agree: both went from 7 to 5 and up to 6
  // with the new move.
  EXPECT_EQ(engine.undoCount, 6);
}

TEST_F(RecordTest, PlayWithBlacksMakesTheComputerOpenAndIsRefusedAfterAMove) {
  game->takeChanges();
  game->switchSides();
  EXPECT_EQ(game->takeChanges().cameraBehind, Side::Black) << "Black's pieces come nearest";
  EXPECT_EQ(game->view().resultLine, "You play now Blacks");
  EXPECT_TRUE(game->view().humanPlaysBlack);
  EXPECT_TRUE(game->view().awaitingFirstPick);
  EXPECT_EQ(game->view().computerSide, Side::White);
  // The worker runs in-line, so the search is over when switchSides returns. The move is already
  // made in the engine while its animation still waits for settle.
  EXPECT_EQ(engine.undoCount, 1) << "the computer has played White's first move";
  EXPECT_EQ(game->view().plyCount, 1);
  EXPECT_TRUE(game->view().animation.active);
  settle();
  EXPECT_EQ(engine.sideToMove, Side::Black);

  // A move of the human's: the colour is fixed for this game.
  play("e7e5");
  ASSERT_EQ(game->view().plyCount, 3);
  // Clears the text left by the accepted switch; otherwise a refusal that wrote nothing could not
  // be told from one that wrote it again.
  game->showResult("");
  game->switchSides();
  EXPECT_TRUE(game->view().humanPlaysBlack);
  EXPECT_EQ(game->view().resultLine, "");
  EXPECT_EQ(game->takeChanges().cameraBehind, std::nullopt) << "a refused switch turns nothing";
}

TEST_F(RecordTest, PlayWithWhitesBeforeTheHumansFirstMoveTakesBackTheComputersOpening) {
  game->switchSides();
  settle();
  ASSERT_EQ(game->view().plyCount, 1);

  game->takeChanges();
  game->switchSides();
  EXPECT_FALSE(game->view().humanPlaysBlack);
  EXPECT_EQ(game->takeChanges().cameraBehind, Side::White);
  EXPECT_EQ(game->view().resultLine, "You play new Whites");
  EXPECT_EQ(game->view().plyCount, 0);
  EXPECT_EQ(engine.undoCount, 0);
  EXPECT_EQ(engine.sideToMove, Side::White);
  EXPECT_TRUE(sameBoard(game->view().board, GameTestSeam::snapshot(*game, 0)));
  EXPECT_TRUE(sameBoard(engineImage(engine), GameTestSeam::snapshot(*game, 0)));
  play("e2e4");
  EXPECT_EQ(game->view().plyCount, 2) << "the human as White moves first; the computer answers";
}

TEST_F(RecordTest, NewGameWithTheHumanAsBlackStartsTheComputersFirstMove) {
  game->switchSides();
  settle();
  play("e7e5");
  ASSERT_EQ(game->view().plyCount, 3);

  // A new game keeps the human's colour, so with the human as Black it does not stop at 0 plies:
  // the computer opens within the call.
  game->newGame();
  EXPECT_TRUE(game->view().humanPlaysBlack);
  EXPECT_EQ(game->view().computerSide, Side::White);
  EXPECT_EQ(game->view().plyCount, 1);
  EXPECT_EQ(engine.sideToMove, Side::Black);
  EXPECT_TRUE(game->view().animation.active);
  settle();
  EXPECT_TRUE(game->view().inputAllowed);
}

// Game-level moves on a bare engine: found by squares or text, made, and the root list of the
// new position ready; a refusal changes nothing.
TEST(GameMoves, PlayByTextOrSquaresAndTakeBack) {
  Engine engine;
  engine.resetPosition();
  engine.generateMoves();
  // Walks White's a-pawn to b7 by captures on b5, a6 and b7. Black's bishop has left c8 and the
  // knight b8, so the pawn can push to b8 or take the rook on a8, but cannot go to the empty c8.
  for (const char* text : {"a2a4", "b7b5", "a4b5", "a7a6", "b5a6", "c8b7", "a6b7", "b8c6"}) {
    ASSERT_TRUE(playGameMove(engine, text)) << text;
  }
  const std::string fen = engine.toFen();
  const struct {
    const char* what;
    FileRank from, to;
  } refused[] = {
      {"no piece can go there", at("b7"), at("c8")},
      {"the other side's piece", at("c6"), at("d4")},
      {"off the board", FileRank{0, 7}, at("a8")},
      {"onto an own piece", at("a1"), at("b1")},
  };
  for (const auto& r : refused) {
    EXPECT_FALSE(playGameMove(engine, r.from, r.to)) << r.what;
    // The text of the position and the undo count together show that a refused move was neither
    // made nor left half undone.
    EXPECT_EQ(engine.toFen(), fen) << r.what;
    EXPECT_EQ(engine.undoCount, 8) << r.what;
  }

  // b7 takes a8 or goes to b8: the piece named, a queen when none is.
  const struct {
    const char* to;
    PieceKind promotion, becomes;
  } promotions[] = {
      {"a8", PieceKind::Knight, PieceKind::Knight},
      {"b8", PieceKind::Rook, PieceKind::Rook},
      {"a8", PieceKind::Bishop, PieceKind::Bishop},
      {"b8", PieceKind::Empty, PieceKind::Queen},
  };
  for (const auto& p : promotions) {
    ASSERT_TRUE(playGameMove(engine, at("b7"), at(p.to), p.promotion)) << p.to;
    EXPECT_EQ(engine.boardPiece[squareOf(at(p.to))], p.becomes) << p.to;
    EXPECT_EQ(engine.searchPly, 0);
    EXPECT_TRUE(engine.findMove("c6d4").has_value()) << "Black's root list is ready";
    // Besides the board, the take-back has to restore White's root list, because the next round
    // looks up its promotion there.
    takeBackGameMoves(engine, 1);
    EXPECT_EQ(engine.toFen(), fen);
    EXPECT_TRUE(engine.findMove("b7b8q").has_value()) << "White's root list is back";
  }
  takeBackGameMoves(engine, 8);
  EXPECT_EQ(engine.undoCount, 0);
  // The move is found only if the list of the starting position was made again after all eight
  // plies came off.
  EXPECT_TRUE(playGameMove(engine, "e2e4"));
}

TEST_F(RecordTest, NewGameIsRefusedWhileTheComputerThinks) {
  script({"e2e4"});
  // Input is closed while a worker owns the engine, and a new game would reset the position under
  // its search. Had it gone through, the count would be 0.
  GameTestSeam::setInputAllowed(*game, false);
  game->newGame();
  GameTestSeam::setInputAllowed(*game, true);
  EXPECT_EQ(game->view().plyCount, 1);
}

}  // namespace
}  // namespace korvelan::testing
