// The worker: validating the human's move, the computer's answer, the game's length limit,
// the clocks, the progress line and ending the program while the computer thinks.
#include <chrono>
#include <new>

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
      {"leaves the king in check", "a7a6"},
      {"no piece can go there", "e7e4"},
      {"empty origin square", "e6e5"},
      {"the other side's piece", "h5h7"},
      {"onto an own piece", "e8d8"},
  };
  script({"e2e4", "f7f5", "d1h5"});
  const BoardImage before = engineImage(engine);
  const double humanSeconds = game->record.humanSeconds;
  const bool clockRunning = game->record.computerClockRunning;

  for (const auto& c : cases) {
    game->statusLine.clear();
    game->record.display.write(game->snapshotImage(0));  // a stale display is shown again right
    submit(c.move);
    EXPECT_EQ(game->statusLine.get(), "Illegal move...") << c.why;
    EXPECT_FALSE(game->animation.isActive()) << c.why;
    EXPECT_EQ(game->record.plyCount, 3) << c.why;
    EXPECT_EQ(engine.undoCount, 3) << c.why;
    EXPECT_TRUE(sameBoard(engineImage(engine), before)) << c.why;
    EXPECT_TRUE(sameBoard(game->record.display.read(), before)) << c.why;
    EXPECT_EQ(game->record.humanSeconds, humanSeconds) << c.why;
    EXPECT_EQ(game->record.computerClockRunning, clockRunning) << c.why;
    EXPECT_EQ(game->pickFrom.load().file, 0) << c.why;
    EXPECT_EQ(game->pickTo.load().file, 0) << c.why;
    EXPECT_TRUE(game->awaitingFirstPick) << c.why;
    EXPECT_FALSE(game->pickHighlight) << c.why;
    EXPECT_TRUE(game->inputAllowed) << c.why;
    EXPECT_EQ(game->computerSide, Side::Empty) << c.why << ": the next move is validated again";
  }
  // A legal move after all that is accepted.
  script({"g7g6"});
  EXPECT_EQ(game->record.plyCount, 4);
}

TEST_F(TurnTest, PicksOffTheBoardAreRefused) {
  game->pickFrom = FileRank{0, 2};
  game->pickTo = at("e4");
  game->submitHumanMove();
  EXPECT_EQ(game->statusLine.get(), "Illegal move...");
  game->pickFrom = at("e2");
  game->pickTo = FileRank{9, 4};
  game->submitHumanMove();
  EXPECT_EQ(game->statusLine.get(), "Illegal move...");
  EXPECT_EQ(engine.undoCount, 0);
}

TEST_F(TurnTest, AHumanMoveIsMadeAnimatedAndBooked) {
  game->record.humanTurnStartMs = readClockMs() - 4000;  // four seconds of thought
  submit("g1f3");
  EXPECT_EQ(game->record.plyCount, 1);
  EXPECT_EQ(engine.sideToMove, Side::Black);
  EXPECT_TRUE(game->animation.isActive());
  EXPECT_EQ(game->animation.fromFile, 7);
  EXPECT_EQ(game->animation.fromRank, 1);
  EXPECT_EQ(game->animation.toFile, 6);
  EXPECT_EQ(game->animation.toRank, 3);
  EXPECT_FALSE(game->animation.navigationStep);
  EXPECT_TRUE(game->record.computerClockRunning);
  EXPECT_GE(game->record.humanSeconds, 4.0);
  EXPECT_LT(game->record.humanSeconds, 60.0);
  EXPECT_EQ(game->record.viewedPly, 0) << "the view catches up when the piece arrives";
  EXPECT_TRUE(sameBoard(game->record.display.read(), game->snapshotImage(0)));

  // Arrival: the display, the snapshot, then the computer's answer.
  game->finishMoveAnimation(game->animation.handOver);
  EXPECT_EQ(game->record.plyCount, 2);
  EXPECT_FALSE(game->record.computerClockRunning);
  EXPECT_EQ(engine.sideToMove, Side::White);
  EXPECT_TRUE(sameBoard(game->snapshotImage(1), game->record.display.read()));
}

TEST_F(TurnTest, APawnReachingTheLastRankBecomesAQueen) {
  script({"a2a4", "b7b5", "a4b5", "a7a6", "b5a6", "c8b7", "a6b7", "b8c6", "b7a8"});
  EXPECT_EQ(engine.boardPiece[0], PieceKind::Queen);
  EXPECT_EQ(engine.boardColour[0], Side::White);
  EXPECT_EQ(moveToText(game->moveAt(8)), "b7a8q");
}

TEST_F(TurnTest, TheComputersPromotionIsAnnouncedInFourCharacters) {
  // White's pawn on b7 can take the rook on a8 or go to b8; the computer plays White.
  script({"a2a4", "b7b5", "a4b5", "a7a6", "b5a6", "c8b7", "a6b7", "b8c6"});
  game->settings.thinkingTimeMs = 200;
  game->computerSide = Side::White;
  game->startComputerTurn();
  ASSERT_EQ(game->record.plyCount, 9);
  const Move move = game->moveAt(8);
  ASSERT_TRUE(move.has(Promotion)) << moveToText(move);
  const std::string status = game->statusLine.get();
  EXPECT_EQ(status, "Computer's answer : " + moveToText(move).substr(0, 4));
  EXPECT_EQ(status.size(), std::string("Computer's answer : b7a8").size());
}

TEST_F(TurnTest, APickBeforeTheComputersFirstMoveAsWhiteDoesNothing) {
  game->record.humanPlaysBlack = true;  // as a loaded game leaves it, nobody having moved
  game->statusLine.set("New game");
  submit("e7e5");
  EXPECT_EQ(game->statusLine.get(), "");
  EXPECT_EQ(engine.undoCount, 0);
  EXPECT_EQ(game->record.plyCount, 0);
  EXPECT_FALSE(game->animation.isActive());
  EXPECT_TRUE(game->inputAllowed);
}

TEST_F(TurnTest, AComputerTurnWhenItIsNotItsMoveOnlyAllowsInput) {
  game->computerSide = Side::Black;  // White is to move
  game->statusLine.set("stale");
  game->startComputerTurn();
  EXPECT_EQ(game->statusLine.get(), "");
  EXPECT_EQ(engine.undoCount, 0);
  EXPECT_TRUE(game->inputAllowed);
}

TEST_F(TurnTest, TheComputersAnswerIsMadeHighlightedAnimatedAndBooked) {
  submit("e2e4");
  game->record.computerTurnStartMs = readClockMs() - 3000;
  game->finishMoveAnimation(game->animation.handOver);

  ASSERT_EQ(game->record.plyCount, 2);
  const Move move = game->moveAt(1);
  const std::string text = moveToText(move);
  EXPECT_EQ(game->statusLine.get(), "Computer's answer : " + text.substr(0, 4));
  EXPECT_TRUE(game->animation.isActive());
  EXPECT_EQ(game->animation.fromFile, fileOf(move.from()) + 1);
  EXPECT_EQ(game->animation.fromRank, 8 - rowOf(move.from()));
  EXPECT_EQ(game->animation.toFile, fileOf(move.to()) + 1);
  EXPECT_EQ(game->animation.toRank, 8 - rowOf(move.to()));
  EXPECT_EQ(game->pickTo.load(), fileRankOf(move.to()));
  EXPECT_EQ(game->pickFrom.load().file, 0);
  EXPECT_TRUE(game->pickHighlight);
  EXPECT_TRUE(game->awaitingFirstPick);
  EXPECT_FALSE(game->record.computerClockRunning);
  EXPECT_GE(game->record.computerSeconds, 3.0);
  EXPECT_EQ(game->computerSide, Side::Black);
  EXPECT_EQ(engine.timeLimitMs, 60);
  EXPECT_EQ(engine.depthLimit, 10);
  EXPECT_EQ(engine.searchPly, 0);

  // Its arrival hands the turn back to the human: no further worker.
  game->finishMoveAnimation(game->animation.handOver);
  EXPECT_EQ(game->record.plyCount, 2);
  EXPECT_EQ(game->record.viewedPly, 2);
  EXPECT_TRUE(game->moveSoundRequested);
}

TEST_F(TurnTest, TheThinkingSettingReachesTheEngine) {
  for (bool details : {true, false}) {
    game->settings.showThinking = details;
    play(details ? "e2e4" : "d2d4");
    EXPECT_EQ(engine.showThinking, details);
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
  ASSERT_EQ(game->record.plyCount, MaxGamePlies - 1);

  // The computer may still make the last move of the game.
  game->computerSide = engine.sideToMove;
  game->startComputerTurn();
  ASSERT_EQ(game->record.plyCount, MaxGamePlies);
  game->finishMoveAnimation(game->animation.handOver);

  // The human's move is refused with its own message.
  const Side toMove = engine.sideToMove;
  submit(toMove == Side::White ? "b1c3" : "b8c6");
  EXPECT_EQ(game->statusLine.get(), "Maximum game length reached !");
  EXPECT_EQ(game->record.plyCount, MaxGamePlies);
  EXPECT_EQ(engine.undoCount, MaxGamePlies);
  EXPECT_FALSE(game->animation.isActive());
  EXPECT_TRUE(game->inputAllowed);

  // And so is a computer turn.
  game->statusLine.clear();
  game->computerSide = toMove;
  game->startComputerTurn();
  EXPECT_EQ(game->statusLine.get(), "Maximum game length reached !");
  EXPECT_EQ(engine.undoCount, MaxGamePlies);
  EXPECT_EQ(game->computerSide, Side::Empty);
  EXPECT_TRUE(game->inputAllowed);
  EXPECT_LT(engine.undoCount, UndoStackSize);
}

TEST_F(ThreadedTurnTest, TheAnswerShowsDuringThePauseBeforeThePieceMoves) {
  game->answerPauseMs = 400;
  submit("e2e4");
  ASSERT_TRUE(waitFor([this] { return game->animation.isActive(); }));
  game->finishMoveAnimation(game->animation.handOver);

  // During the pause: the answer is shown and the piece about to move is highlighted.
  ASSERT_TRUE(waitFor([this] {
    const std::string status = game->statusLine.get();
    return status.rfind("Computer's answer : ", 0) == 0 &&
           game->pickTo.load() == at(status.c_str() + 20);
  }));
  const std::string answer = game->statusLine.get().substr(20);
  EXPECT_FALSE(game->animation.isActive());
  EXPECT_FALSE(game->inputAllowed);
  EXPECT_TRUE(game->pickHighlight);
  EXPECT_EQ(game->pickTo.load(), at(answer.c_str()));
  EXPECT_EQ(game->record.plyCount, 1) << "the ply is counted when the piece starts moving";

  waitForInput();
  ASSERT_TRUE(game->animation.isActive());
  EXPECT_EQ(game->record.plyCount, 2);
  EXPECT_EQ(game->pickTo.load(), at(answer.c_str() + 2));
  EXPECT_GE(game->record.computerSeconds, 0.4) << "the computer's clock runs through the pause";
}

// The computer opening as White: its clock runs while it thinks, the human's does not.
TEST_F(ThreadedTurnTest, WhileTheComputerOpensOnlyItsClockRuns) {
  const struct {
    const char* what;
    void (*start)(Game&);
  } cases[] = {
      {"Play with Blacks", [](Game& g) { g.switchSides(); }},
      {"New game as Black", [](Game& g) { g.record.humanPlaysBlack = true; g.newGame(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto thinking = std::make_unique<Game>(engine, presentation);
    thinking->leaveDemo();
    thinking->settings.thinkingTimeMs = 600000;  // it thinks until shut down
    c.start(*thinking);
    ASSERT_FALSE(thinking->inputAllowed);
    EXPECT_EQ(runningClocks(*thinking), ComputersClock);
    thinking.reset();
  }
}

// A failure during the computer's turn (here its progress report finds no memory) gives the
// turn up as a search without an answer does; the program goes on.
TEST_F(ThreadedTurnTest, AFailureDuringTheComputersTurnGivesItUp) {
  submit("e2e4");
  waitForInput();
  ASSERT_TRUE(game->animation.isActive());
  engine.report = [](const std::string&) { throw std::bad_alloc(); };
  game->finishMoveAnimation(game->animation.handOver);
  waitForInput();
  EXPECT_EQ(game->statusLine.get(), "No solution !");
  EXPECT_FALSE(game->animation.isActive());
  EXPECT_EQ(game->record.plyCount, 1);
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
    auto thinking = std::make_unique<Game>(engine, presentation);
    thinking->leaveDemo();
    thinking->settings.thinkingTimeMs = 600000;  // far longer than the test may take
    thinking->settings.showThinking = c.details;
    thinking->switchSides();  // the computer opens as White and thinks

    ASSERT_TRUE(waitFor([&] { return thinking->statusLine.get().rfind(c.progress, 0) == 0; }))
        << thinking->statusLine.get();
    if (!c.details) {
      EXPECT_EQ(thinking->statusLine.get(), c.progress);
    }
    EXPECT_FALSE(thinking->inputAllowed);

    const auto start = std::chrono::steady_clock::now();
    thinking.reset();  // the destructor shuts the game down
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_LT(waited, std::chrono::seconds(5)) << "the search was not stopped";
    EXPECT_EQ(engine.searchPly, 0);
  }
}

TEST_F(ThreadedTurnTest, ShutdownDuringThePauseEndsIt) {
  game->answerPauseMs = 600000;
  game->switchSides();
  ASSERT_TRUE(waitFor([this] { return game->statusLine.get().rfind("Computer's answer", 0) == 0; }));
  const auto start = std::chrono::steady_clock::now();
  game->shutdown();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_TRUE(game->inputAllowed) << "the worker has ended";

  // No turn starts after the shutdown.
  game->finishMoveAnimation(true);
  game->computerSide = Side::Empty;
  game->finishMoveAnimation(true);
  EXPECT_TRUE(game->inputAllowed);
  EXPECT_EQ(game->record.plyCount, 1);
}

}  // namespace
}  // namespace korvelan::testing
