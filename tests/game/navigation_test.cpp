// Browsing the game, the cut-back from a browsed position, replaying the last move and the
// title demo's playback.
#include <cstring>

#include "tests/game/game_seam.h"
#include "tests/game/record_harness.h"

namespace korvelan::testing {
namespace {

using NavigationTest = GameHarness;

// Both snapshot tables, whole.
std::vector<int8_t> snapshotBytes(const Game& game) {
  const GameRecord& record = GameTestSeam::record(game);
  std::vector<int8_t> bytes(2 * sizeof record.snapshotPiece);
  std::memcpy(bytes.data(), record.snapshotPiece, sizeof record.snapshotPiece);
  std::memcpy(bytes.data() + sizeof record.snapshotPiece, record.snapshotColour,
              sizeof record.snapshotColour);
  return bytes;
}

void expectAnimation(const Game& game, const char* from, const char* to) {
  EXPECT_TRUE(game.view().animation.active);
  EXPECT_EQ(game.view().animation.from.file, at(from).file);
  EXPECT_EQ(game.view().animation.from.rank, at(from).rank);
  EXPECT_EQ(game.view().animation.to.file, at(to).file);
  EXPECT_EQ(game.view().animation.to.rank, at(to).rank);
}

// At either end there is nothing to step over, yet the step still begins as a browsing step:
// the last move's marked square goes out and the move list marks by the step's direction.
TEST_F(NavigationTest, SteppingPastEitherEndStartsNoAnimationButIsStillAStep) {
  script({"e2e4", "e7e5"});
  const struct {
    const char* what;
    int viewed;  // where the step is pressed
    void (Game::*step)();
    bool steppedBack;
  } cases[] = {
      {"Previous move at the start", 0, &Game::previousMove, true},
      {"Next move at the end", 2, &Game::nextMove, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GameTestSeam::setViewedPly(*game, c.viewed);
    GameTestSeam::restoreSnapshot(*game, c.viewed);
    GameTestSeam::commitDisplay(*game);
    // What the last arrival and an earlier step in the other direction leave behind.
    const GameView before = game->view();
    GameTestSeam::select(*game, before.pickFrom, before.pickTo, true, before.awaitingFirstPick);
    GameTestSeam::setSteppedBack(*game, !c.steppedBack);
    GameTestSeam::animate(*game, {}, {}, true, false);
    GameTestSeam::stopAnimation(*game);

    (game.get()->*c.step)();

    EXPECT_EQ(game->view().viewedPly, c.viewed);
    EXPECT_FALSE(game->view().animation.active);
    EXPECT_FALSE(game->view().pickHighlight);
    EXPECT_EQ(game->view().steppedBack, c.steppedBack);
    EXPECT_FALSE(game->view().animation.handOver);
    EXPECT_TRUE(game->view().animation.navigationStep);
    EXPECT_TRUE(sameBoard(game->view().board, GameTestSeam::snapshot(*game, c.viewed)));
    EXPECT_EQ(game->view().plyCount, 2);
  }
}

// "Previous move" at the start leaves handOver false; the computer's opening move that
// "Play with Blacks" then starts must still catch the view up when it arrives.
TEST_F(NavigationTest, AComputerMoveAfterAStepAtTheStartStillHandsOver) {
  game->previousMove();
  ASSERT_FALSE(game->view().animation.handOver);
  game->switchSides();
  ASSERT_TRUE(game->view().animation.active);
  EXPECT_TRUE(game->view().animation.handOver);
  game->arrive();
  EXPECT_EQ(game->view().viewedPly, 1);
  EXPECT_TRUE(sameBoard(GameTestSeam::snapshot(*game, 1), engineImage(engine)));
}

TEST_F(NavigationTest, StepsBackAndForwardThroughTheSnapshotsWithoutWritingThem) {
  script({"e2e4", "e7e5", "g1f3"});
  const std::vector<int8_t> snapshots = snapshotBytes(*game);
  const BoardImage last = GameTestSeam::snapshot(*game, 3);

  // Back over g1f3: the knight travels f3 -> g1; the display changes only on arrival.
  game->previousMove();
  EXPECT_EQ(game->view().viewedPly, 2);
  expectAnimation(*game, "f3", "g1");
  EXPECT_FALSE(game->view().animation.handOver);
  EXPECT_TRUE(game->view().animation.navigationStep);
  EXPECT_TRUE(game->view().steppedBack);
  EXPECT_FALSE(game->view().pickHighlight);
  EXPECT_EQ(game->view().pickFrom, at("f3"));
  EXPECT_EQ(game->view().pickTo, at("g1"));
  EXPECT_TRUE(sameBoard(engineImage(engine), GameTestSeam::snapshot(*game, 2)));
  EXPECT_TRUE(sameBoard(game->view().board, last));

  // While it moves, the browsing commands wait for it.
  game->previousMove();
  EXPECT_EQ(game->view().viewedPly, 2);

  game->arrive();
  EXPECT_EQ(game->view().viewedPly, 2) << "a browsing step does not catch up with the game";
  EXPECT_TRUE(sameBoard(game->view().board, GameTestSeam::snapshot(*game, 2)));

  game->previousMove();
  game->arrive();
  game->previousMove();
  game->arrive();
  EXPECT_EQ(game->view().viewedPly, 0);
  EXPECT_TRUE(sameBoard(game->view().board, GameTestSeam::snapshot(*game, 0)));

  game->nextMove();
  expectAnimation(*game, "e2", "e4");
  EXPECT_FALSE(game->view().steppedBack);
  game->arrive();
  EXPECT_EQ(game->view().viewedPly, 1);
  EXPECT_TRUE(sameBoard(game->view().board, GameTestSeam::snapshot(*game, 1)));

  EXPECT_EQ(snapshotBytes(*game), snapshots);
  EXPECT_EQ(game->view().plyCount, 3);
  EXPECT_EQ(engine.undoCount, 3) << "browsing leaves the game's moves alone";
}

TEST_F(NavigationTest, RefusedInDemoAndWhileTheComputerThinks) {
  script({"e2e4", "e7e5"});
  GameTestSeam::setInputAllowed(*game, false);
  game->previousMove();
  game->replayLastMove();
  GameTestSeam::setInputAllowed(*game, true);
  GameTestSeam::setDemoMode(*game, true);
  game->previousMove();
  game->replayLastMove();
  GameTestSeam::setDemoMode(*game, false);
  EXPECT_EQ(game->view().viewedPly, 2);
  EXPECT_FALSE(game->view().animation.active);
  EXPECT_FALSE(game->view().replayRequested);
}

TEST_F(NavigationTest, ListWindowFollowsTheViewedPly) {
  std::vector<const char*> moves;
  for (int i = 0; i < 3; ++i) moves.insert(moves.end(), {"g1f3", "g8f6", "f3g1", "f6g8"});
  script(moves);
  ASSERT_EQ(game->view().listTop, 2);

  const int expectedTop[] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 0, 0};  // viewed ply 11 down to 0
  for (int viewed = 11; viewed >= 0; --viewed) {
    game->previousMove();
    game->arrive();
    EXPECT_EQ(game->view().listTop, expectedTop[11 - viewed]) << "viewed " << viewed;
  }
  for (int viewed = 1; viewed <= 12; ++viewed) {
    game->nextMove();
    game->arrive();
  }
  EXPECT_EQ(game->view().listTop, 2);
}

TEST_F(NavigationTest, PickingWhileBrowsingCutsTheGameBack) {
  script({"e2e4", "e7e5", "g1f3", "b8c6", "f1c4"});
  for (int i = 0; i < 3; ++i) {
    game->previousMove();
    game->arrive();
  }
  ASSERT_EQ(game->view().viewedPly, 2);

  GameTestSeam::resumeFromViewedPly(*game);
  EXPECT_EQ(game->view().plyCount, 2);
  EXPECT_EQ(engine.undoCount, 2);
  EXPECT_EQ(engine.sideToMove, Side::White);
  EXPECT_TRUE(game->view().animation.handOver);
  EXPECT_TRUE(sameBoard(engineImage(engine), GameTestSeam::snapshot(*game, 2)));
  EXPECT_TRUE(sameBoard(game->view().board, GameTestSeam::snapshot(*game, 2)));

  // Play goes on from there with another move, and the computer answers it.
  play("d2d4");
  EXPECT_EQ(game->view().plyCount, 4);
  EXPECT_EQ(moveToText(game->view().moves[2].move), "d2d4");

  // At the last position nothing is cut.
  GameTestSeam::resumeFromViewedPly(*game);
  EXPECT_EQ(game->view().plyCount, 4);
}

TEST_F(NavigationTest, ReplayShowsTheLastMoveAgain) {
  game->replayLastMove();
  EXPECT_FALSE(game->view().replayRequested) << "no move to replay yet";

  script({"e2e4", "e7e5", "g1f3"});
  game->replayLastMove();
  EXPECT_TRUE(game->view().replayRequested);
  EXPECT_TRUE(game->view().pickHighlight);
  EXPECT_TRUE(sameBoard(game->view().board, GameTestSeam::snapshot(*game, 2)));
  EXPECT_FALSE(game->view().animation.active) << "the animation starts in the next frame";

  game->stepPlayback();
  EXPECT_FALSE(game->view().replayRequested);
  expectAnimation(*game, "g1", "f3");
  EXPECT_FALSE(game->view().animation.handOver);
  EXPECT_EQ(game->view().viewedPly, 3);

  game->arrive();
  EXPECT_TRUE(sameBoard(game->view().board, GameTestSeam::snapshot(*game, 3)));
  EXPECT_EQ(game->view().plyCount, 3);
}

TEST_F(NavigationTest, ReplayRequestLeftWithoutAMoveIsDropped) {
  // "Replay" then "Cancel move" in the same frame's input: nothing is left to replay.
  script({"e2e4", "e7e5"});
  game->replayLastMove();
  game->cancelMove();
  game->stepPlayback();
  EXPECT_FALSE(game->view().replayRequested);
  EXPECT_FALSE(game->view().animation.active);
  EXPECT_TRUE(sameBoard(game->view().board, GameTestSeam::snapshot(*game, 0)));
}

// A short game with both castlings, shown as the title demo.
class DemoPlayback : public GameHarness {
 protected:
  void SetUp() override {
    GameHarness::SetUp();
    script(demoMoves);
    // What the loader leaves behind in demo mode: the game played, the start on screen.
    GameTestSeam::setDemoMode(*game, true);
    GameTestSeam::setViewedPly(*game, 0);
    GameTestSeam::restoreSnapshot(*game, 0);
    GameTestSeam::show(*game, GameTestSeam::snapshot(*game, 0));
    GameTestSeam::setDemoFrameCount(*game, 0);
  }

  // Frames until the next step starts an animation; -1 if none within `limit`.
  int framesUntilAnimation(int limit) {
    for (int frame = 1; frame <= limit; ++frame) {
      game->stepPlayback();
      if (game->view().animation.active) return frame;
    }
    return -1;
  }

  const std::vector<const char*> demoMoves = {"g1f3", "g8f6", "g2g3", "g7g6",
                                              "f1g2", "f8g7", "e1g1", "e8g8"};
};

TEST_F(DemoPlayback, ShowsEveryMoveAfterTwentyFramesHoldsTheEndAndStartsOver) {
  for (int round = 0; round < 2; ++round) {
    for (int ply = 0; ply < int(demoMoves.size()); ++ply) {
      ASSERT_EQ(framesUntilAnimation(100), 21) << "round " << round << " ply " << ply;
      const char* move = demoMoves[ply];
      expectAnimation(*game, move, move + 2);
      EXPECT_EQ(game->view().viewedPly, ply + 1);
      EXPECT_FALSE(game->view().animation.handOver);
      // Black's short castling shows its rook like a played castling; the other steps do not.
      EXPECT_EQ(game->view().animation.navigationStep, std::strcmp(move, "e8g8") != 0) << move;
      // Frames drawn while the piece travels do not shorten the pause that follows.
      for (int i = 0; i < 30; ++i) game->stepPlayback();
      GameTestSeam::finish(*game, false);  // the move alone, without the rook of a castling
      EXPECT_TRUE(sameBoard(game->view().board, GameTestSeam::snapshot(*game, ply + 1)));
    }
    // The final position stays for 1500 frames, then the demo starts from the beginning.
    for (int frame = 1; frame <= 1500; ++frame) game->stepPlayback();
    EXPECT_EQ(game->view().viewedPly, 8);
    game->stepPlayback();
    EXPECT_EQ(game->view().viewedPly, 0);
    EXPECT_FALSE(game->view().animation.active);
    EXPECT_TRUE(sameBoard(game->view().board, GameTestSeam::snapshot(*game, 0)));
    EXPECT_TRUE(sameBoard(engineImage(engine), GameTestSeam::snapshot(*game, 0)));
  }
  EXPECT_EQ(game->view().plyCount, 8);
  EXPECT_EQ(engine.undoCount, 8);
}

// The pauses are those of a 60 Hz display whatever the rate the demo is drawn at: a third of a
// second from a landing to the next move, 25 seconds on the final position.
TEST_F(DemoPlayback, PausesLastTheSameTimeAtAnyFrameRate) {
  for (const double hz : {60.0, 30.0, 20.0, 144.0, 45.0}) {
    // One whole round of the demo at each rate, each starting where the last one started over.
    SCOPED_TRACE(::testing::Message() << hz << " frames a second");
    const float dt = float(1.0 / hz);
    // Seconds of frames of `dt` until the step of a frame starts a move or starts the demo over.
    const auto secondsUntil = [&](auto happened) {
      for (int frame = 1; frame <= int(60 * hz); ++frame) {
        game->stepPlayback(dt);
        if (happened()) return frame / hz;
      }
      return -1.0;
    };
    for (int ply = 0; ply < int(demoMoves.size()); ++ply) {
      const double pause = secondsUntil([&] { return game->view().animation.active; });
      // The move comes with the first frame past 20/60 s of quiet.
      EXPECT_GT(pause, 20 / 60.0) << "ply " << ply;
      EXPECT_LE(pause, 20 / 60.0 + 1 / hz + 1e-9) << "ply " << ply;
      // Frames drawn while the piece travels do not count.
      for (int i = 0; i < 30; ++i) game->stepPlayback(dt);
      GameTestSeam::finish(*game, false);
    }
    const double hold = secondsUntil([&] { return game->view().viewedPly == 0; });
    EXPECT_GT(hold, 25.0);
    EXPECT_LE(hold, 25.0 + 1 / hz + 1e-9);
  }
}

// A frame of no time, or a clock gone backwards, moves no pause on.
TEST_F(DemoPlayback, FramesOfNoTimeCountNothing) {
  for (int frame = 0; frame < 100; ++frame) game->stepPlayback(0.0f);
  for (int frame = 0; frame < 100; ++frame) game->stepPlayback(-0.5f);
  EXPECT_FALSE(game->view().animation.active);
  game->stepPlayback(21 / 60.0f);
  EXPECT_TRUE(game->view().animation.active) << "one long frame is as long as its time";
}

TEST_F(DemoPlayback, OutsideTheDemoFramesCountNothing) {
  GameTestSeam::setDemoMode(*game, false);
  for (int frame = 0; frame < 100; ++frame) game->stepPlayback();
  EXPECT_FALSE(game->view().animation.active);
  EXPECT_EQ(game->view().viewedPly, 0);
}

}  // namespace
}  // namespace korvelan::testing
