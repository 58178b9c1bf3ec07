// The worker: validating the human's move, the computer's answer, the game's length limit,
// the clocks, the progress line and ending the program while the computer thinks.
#include <chrono>
#include <new>

#include "tests/game/game_seam.h"
#include "tests/game/record_harness.h"

namespace korvelan::testing {
namespace {

using TurnTest = GameHarness;
using ThreadedTurnTest = ThreadedGame;

TEST_F(TurnTest, RefusedMovesChangeNothingButTheSelectionAndTheStatusLine) {
  // After 1.e4 f5 2.Qh5+ Black is in check.
  const struct {
    const char* why;
    const char* move;
  } cases[] = {
      {"leaves the king in check", "a7a6"}, {"no piece can go there", "e7e4"},
      {"empty origin square", "e6e5"},      {"the other side's piece", "h5h7"},
      {"onto an own piece", "e8d8"},
  };
  script({"e2e4", "f7f5", "d1h5"});
  const BoardImage before = engineImage(engine);
  const double humanSeconds = game->view().humanSeconds;
  const bool clockRunning = GameTestSeam::computerClockRunning(*game);

  for (const auto& c : cases) {
    game->clearStatus();
    GameTestSeam::show(*game,
                       GameTestSeam::snapshot(*game, 0));  // a stale display is shown again right
    submit(c.move);
    EXPECT_EQ(game->view().statusLine, "Illegal move...") << c.why;
    EXPECT_FALSE(game->view().animation.active) << c.why;
    EXPECT_EQ(game->view().plyCount, 3) << c.why;
    EXPECT_EQ(engine.undoCount, 3) << c.why;
    EXPECT_TRUE(sameBoard(engineImage(engine), before)) << c.why;
    EXPECT_TRUE(sameBoard(game->view().board, before)) << c.why;
    EXPECT_EQ(game->view().humanSeconds, humanSeconds) << c.why;
    EXPECT_EQ(GameTestSeam::computerClockRunning(*game), clockRunning) << c.why;
    EXPECT_EQ(game->view().pickFrom.file, 0) << c.why;
    EXPECT_EQ(game->view().pickTo.file, 0) << c.why;
    EXPECT_TRUE(game->view().awaitingFirstPick) << c.why;
    EXPECT_FALSE(game->view().pickHighlight) << c.why;
    EXPECT_TRUE(game->view().inputAllowed) << c.why;
    EXPECT_EQ(game->view().computerSide, Side::Empty)
        << c.why << ": the next move is validated again";
  }
  // A legal move after all that is accepted.
  script({"g7g6"});
  EXPECT_EQ(game->view().plyCount, 4);
}

TEST_F(TurnTest, PicksOffTheBoardAreRefused) {
  GameTestSeam::submit(*game, FileRank{0, 2}, at("e4"));
  EXPECT_EQ(game->view().statusLine, "Illegal move...");
  GameTestSeam::submit(*game, at("e2"), FileRank{9, 4});
  EXPECT_EQ(game->view().statusLine, "Illegal move...");
  EXPECT_EQ(engine.undoCount, 0);
}

TEST_F(TurnTest, AHumanMoveIsMadeAnimatedAndBooked) {
  GameTestSeam::setHumanTurnStart(*game, readClockMs() - 4000);  // four seconds of thought
  submit("g1f3");
  EXPECT_EQ(game->view().plyCount, 1);
  EXPECT_EQ(engine.sideToMove, Side::Black);
  EXPECT_TRUE(game->view().animation.active);
  EXPECT_EQ(game->view().animation.from.file, 7);
  EXPECT_EQ(game->view().animation.from.rank, 1);
  EXPECT_EQ(game->view().animation.to.file, 6);
  EXPECT_EQ(game->view().animation.to.rank, 3);
  EXPECT_FALSE(game->view().animation.navigationStep);
  EXPECT_TRUE(GameTestSeam::computerClockRunning(*game));
  EXPECT_GE(game->view().humanSeconds, 4.0);
  EXPECT_LT(game->view().humanSeconds, 60.0);
  EXPECT_EQ(game->view().viewedPly, 0) << "the view catches up when the piece arrives";
  EXPECT_TRUE(sameBoard(game->view().board, GameTestSeam::snapshot(*game, 0)));

  // Arrival: the display, the snapshot, then the computer's answer.
  game->arrive();
  EXPECT_EQ(game->view().plyCount, 2);
  EXPECT_FALSE(GameTestSeam::computerClockRunning(*game));
  EXPECT_EQ(engine.sideToMove, Side::White);
  EXPECT_TRUE(sameBoard(GameTestSeam::snapshot(*game, 1), game->view().board));
}

TEST_F(TurnTest, APawnReachingTheLastRankBecomesAQueen) {
  script({"a2a4", "b7b5", "a4b5", "a7a6", "b5a6", "c8b7", "a6b7", "b8c6", "b7a8"});
  EXPECT_EQ(engine.boardPiece[0], PieceKind::Queen);
  EXPECT_EQ(engine.boardColour[0], Side::White);
  EXPECT_EQ(moveToText(game->view().moves[8].move), "b7a8q");
}

TEST_F(TurnTest, TheComputersPromotionIsAnnouncedInFourCharacters) {
  // White's pawn on b7 can take the rook on a8 or go to b8; the computer plays White.
  script({"a2a4", "b7b5", "a4b5", "a7a6", "b5a6", "c8b7", "a6b7", "b8c6"});
  settings.thinkingTimeMs = 200;
  GameTestSeam::setComputerSide(*game, Side::White);
  GameTestSeam::startComputerTurn(*game);
  ASSERT_EQ(game->view().plyCount, 9);
  const Move move = game->view().moves[8].move;
  ASSERT_TRUE(move.has(Promotion)) << moveToText(move);
  const std::string status = game->view().statusLine;
  EXPECT_EQ(status, "Computer's answer : " + moveToText(move).substr(0, 4));
  EXPECT_EQ(status.size(), std::string("Computer's answer : b7a8").size());
}

TEST_F(TurnTest, APickBeforeTheComputersFirstMoveAsWhiteDoesNothing) {
  GameTestSeam::setHumanPlaysBlack(*game, true);  // as a loaded game leaves it, nobody having moved
  game->showStatus("New game");
  submit("e7e5");
  EXPECT_EQ(game->view().statusLine, "");
  EXPECT_EQ(engine.undoCount, 0);
  EXPECT_EQ(game->view().plyCount, 0);
  EXPECT_FALSE(game->view().animation.active);
  EXPECT_TRUE(game->view().inputAllowed);
}

TEST_F(TurnTest, AComputerTurnWhenItIsNotItsMoveOnlyAllowsInput) {
  GameTestSeam::setComputerSide(*game, Side::Black);  // White is to move
  game->showStatus("stale");
  GameTestSeam::startComputerTurn(*game);
  EXPECT_EQ(game->view().statusLine, "");
  EXPECT_EQ(engine.undoCount, 0);
  EXPECT_TRUE(game->view().inputAllowed);
}

TEST_F(TurnTest, TheComputersAnswerIsMadeHighlightedAnimatedAndBooked) {
  submit("e2e4");
  GameTestSeam::setComputerTurnStart(*game, readClockMs() - 3000);
  game->arrive();

  ASSERT_EQ(game->view().plyCount, 2);
  const Move move = game->view().moves[1].move;
  const std::string text = moveToText(move);
  EXPECT_EQ(game->view().statusLine, "Computer's answer : " + text.substr(0, 4));
  EXPECT_TRUE(game->view().animation.active);
  EXPECT_EQ(game->view().animation.from.file, fileOf(move.from()) + 1);
  EXPECT_EQ(game->view().animation.from.rank, 8 - rowOf(move.from()));
  EXPECT_EQ(game->view().animation.to.file, fileOf(move.to()) + 1);
  EXPECT_EQ(game->view().animation.to.rank, 8 - rowOf(move.to()));
  EXPECT_EQ(game->view().pickTo, fileRankOf(move.to()));
  EXPECT_EQ(game->view().pickFrom.file, 0);
  EXPECT_TRUE(game->view().pickHighlight);
  EXPECT_TRUE(game->view().awaitingFirstPick);
  EXPECT_FALSE(GameTestSeam::computerClockRunning(*game));
  EXPECT_GE(game->view().computerSeconds, 3.0);
  EXPECT_EQ(game->view().computerSide, Side::Black);
  EXPECT_EQ(engine.timeLimitMs, 60);
  EXPECT_EQ(engine.depthLimit, 10);
  EXPECT_EQ(engine.searchPly, 0);

  // Its arrival hands the turn back to the human: no further worker.
  game->arrive();
  EXPECT_EQ(game->view().plyCount, 2);
  EXPECT_EQ(game->view().viewedPly, 2);
  EXPECT_TRUE(game->view().moveSoundRequested);
}

// The count of moves made goes up once for each move the game records as it is played, the
// human's and the computer's, and for nothing else: a refused move, the arrivals, browsing, a
// take-back or a new game leave it as it is.
TEST_F(TurnTest, EveryMoveMadeIsCountedOnce) {
  const uint32_t start = game->view().movesMade;
  submit("e2e5");  // refused
  EXPECT_EQ(game->view().movesMade, start);
  submit("e2e4");
  EXPECT_EQ(game->view().movesMade, start + 1);
  game->arrive();  // the computer answers
  ASSERT_EQ(game->view().plyCount, 2);
  EXPECT_EQ(game->view().movesMade, start + 2);
  game->arrive();
  game->previousMove();
  game->arrive();
  game->nextMove();
  game->arrive();
  game->cancelMove();
  game->newGame();
  EXPECT_EQ(game->view().movesMade, start + 2);
}

// The game reads the player's settings when a turn starts: a change between two turns is what
// the next search uses, its time limit and whether its progress lines carry the details.
TEST_F(TurnTest, TheSettingsAtATurnsStartAreWhatItsSearchUses) {
  std::vector<std::string> progress;
  engine.report = [&](const std::string& text) { progress.push_back(text); };
  const struct {
    int32_t thinkingTimeMs;
    bool details;
    const char* move;
  } cases[] = {{60, true, "e2e4"}, {90, false, "d2d4"}, {70, true, "g1f3"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.move);
    settings.thinkingTimeMs = c.thinkingTimeMs;
    settings.showThinking = c.details;
    progress.clear();
    play(c.move);
    EXPECT_EQ(engine.timeLimitMs, c.thinkingTimeMs);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress[0].find("deep:") != std::string::npos, c.details) << progress[0];
  }
}

// The game's length is bounded by the engine's undo stack: at the limit neither side moves.
TEST_F(TurnTest, AtTheLengthLimitNoMoveIsMade) {
  std::vector<const char*> moves;
  while (int(moves.size()) < MaxGamePlies - 1) {
    for (const char* m : {"g1f3", "g8f6", "f3g1", "f6g8"}) moves.push_back(m);
  }
  moves.resize(MaxGamePlies - 1);
  script(moves);
  ASSERT_EQ(game->view().plyCount, MaxGamePlies - 1);

  // The computer may still make the last move of the game.
  GameTestSeam::setComputerSide(*game, engine.sideToMove);
  GameTestSeam::startComputerTurn(*game);
  ASSERT_EQ(game->view().plyCount, MaxGamePlies);
  game->arrive();

  // The human's move is refused with its own message.
  const Side toMove = engine.sideToMove;
  submit(toMove == Side::White ? "b1c3" : "b8c6");
  EXPECT_EQ(game->view().statusLine, "Maximum game length reached !");
  EXPECT_EQ(game->view().plyCount, MaxGamePlies);
  EXPECT_EQ(engine.undoCount, MaxGamePlies);
  EXPECT_FALSE(game->view().animation.active);
  EXPECT_TRUE(game->view().inputAllowed);

  // And so is a computer turn.
  game->clearStatus();
  GameTestSeam::setComputerSide(*game, toMove);
  GameTestSeam::startComputerTurn(*game);
  EXPECT_EQ(game->view().statusLine, "Maximum game length reached !");
  EXPECT_EQ(engine.undoCount, MaxGamePlies);
  EXPECT_EQ(game->view().computerSide, Side::Empty);
  EXPECT_TRUE(game->view().inputAllowed);
  EXPECT_LT(engine.undoCount, UndoStackSize);
}

TEST_F(ThreadedTurnTest, TheAnswerShowsDuringThePauseBeforeThePieceMoves) {
  GameTestSeam::setAnswerPause(*game, 400);
  submit("e2e4");
  ASSERT_TRUE(waitFor([this] { return game->view().animation.active; }));
  game->arrive();

  // During the pause: the answer is shown and the piece about to move is highlighted.
  ASSERT_TRUE(waitFor([this] {
    const std::string status = game->view().statusLine;
    return status.rfind("Computer's answer : ", 0) == 0 &&
           game->view().pickTo == at(status.c_str() + 20);
  }));
  const std::string answer = game->view().statusLine.substr(20);
  EXPECT_FALSE(game->view().animation.active);
  EXPECT_FALSE(game->view().inputAllowed);
  EXPECT_TRUE(game->view().pickHighlight);
  EXPECT_EQ(game->view().pickTo, at(answer.c_str()));
  EXPECT_EQ(game->view().plyCount, 1) << "the ply is counted when the piece starts moving";

  waitForInput();
  ASSERT_TRUE(game->view().animation.active);
  EXPECT_EQ(game->view().plyCount, 2);
  EXPECT_EQ(game->view().pickTo, at(answer.c_str() + 2));
  EXPECT_GE(game->view().computerSeconds, 0.4) << "the computer's clock runs through the pause";
}

// The computer opening as White: its clock runs while it thinks, the human's does not.
TEST_F(ThreadedTurnTest, WhileTheComputerOpensOnlyItsClockRuns) {
  const struct {
    const char* what;
    void (*start)(Game&);
  } cases[] = {
      {"Play with Blacks", [](Game& g) { g.switchSides(); }},
      {"New game as Black",
       [](Game& g) {
         GameTestSeam::setHumanPlaysBlack(g, true);
         g.newGame();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Settings longThinking{.thinkingTimeMs = 600000};  // it thinks until shut down
    auto thinking = std::make_unique<Game>(engine, longThinking);
    thinking->leaveDemo();
    c.start(*thinking);
    ASSERT_FALSE(thinking->view().inputAllowed);
    EXPECT_EQ(runningClocks(*thinking), ComputersClock);
    thinking.reset();
  }
}

// A failure during the computer's turn (here its progress report finds no memory) gives the
// turn up as a search without an answer does; the program goes on.
TEST_F(ThreadedTurnTest, AFailureDuringTheComputersTurnGivesItUp) {
  submit("e2e4");
  waitForInput();
  ASSERT_TRUE(game->view().animation.active);
  engine.report = [](const std::string&) { throw std::bad_alloc(); };
  GameTestSeam::finish(*game);
  waitForInput();
  EXPECT_EQ(game->view().statusLine, "No solution !");
  EXPECT_FALSE(game->view().animation.active);
  EXPECT_EQ(game->view().plyCount, 1);
  EXPECT_EQ(engine.undoCount, 1);
  EXPECT_EQ(engine.searchPly, 0);
  EXPECT_EQ(engine.sideToMove, Side::Black);
  game->shutdown();  // returns: no turn is left running
}

// Ending the program while the computer thinks stops the search and waits for the worker.
TEST_F(ThreadedTurnTest, ShutdownDuringTheSearchStopsIt) {
  const struct {
    bool details;
    const char* progress;  // start of the status line after an iteration
  } cases[] = {
      {true, " Thinking in progress...   deep:"},
      {false, " Thinking in progress..."},
  };
  for (const auto& c : cases) {
    // Far longer than the test may take.
    const Settings longThinking{.thinkingTimeMs = 600000, .showThinking = c.details};
    auto thinking = std::make_unique<Game>(engine, longThinking);
    thinking->leaveDemo();
    thinking->switchSides();  // the computer opens as White and thinks

    ASSERT_TRUE(waitFor([&] { return thinking->view().statusLine.rfind(c.progress, 0) == 0; }))
        << thinking->view().statusLine;
    if (!c.details) {
      EXPECT_EQ(thinking->view().statusLine, c.progress);
    }
    EXPECT_FALSE(thinking->view().inputAllowed);

    const auto start = std::chrono::steady_clock::now();
    thinking.reset();  // the destructor shuts the game down
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_LT(waited, std::chrono::seconds(5)) << "the search was not stopped";
    EXPECT_EQ(engine.searchPly, 0);
  }
}

TEST_F(ThreadedTurnTest, ShutdownDuringThePauseEndsIt) {
  GameTestSeam::setAnswerPause(*game, 600000);
  game->switchSides();
  ASSERT_TRUE(
      waitFor([this] { return game->view().statusLine.rfind("Computer's answer", 0) == 0; }));
  const auto start = std::chrono::steady_clock::now();
  game->shutdown();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_TRUE(game->view().inputAllowed) << "the worker has ended";

  // No turn starts after the shutdown.
  GameTestSeam::finish(*game, true);
  GameTestSeam::setComputerSide(*game, Side::Empty);
  GameTestSeam::finish(*game, true);
  EXPECT_TRUE(game->view().inputAllowed);
  EXPECT_EQ(game->view().plyCount, 1);
}

}  // namespace
}  // namespace korvelan::testing
