// The commands through which the menus, the board, the frame and the application change the
// game, and the view they read it through: each command from one position, with the view after
// it; the arrival of a castling; the move sound; the title demo's game; and a view taken while
// the worker publishes a move.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

#include "tests/game/game_seam.h"
#include "tests/game/play_fixture.h"
#include "tests/game/record_harness.h"
#include "tests/game/saved_game_test_support.h"

namespace korvelan {
namespace {

using testing::at;
using testing::sq;

// What a command may change, as the view shows it afterwards.
struct ViewAfter {
  std::string status = "status";
  std::string result = "result";
  int listTop = 2;
  int viewedPly = 12;
  bool animating = false;
  bool handOver = true;
  bool moveSound = false;
};

struct CommandCase {
  const char* what;
  std::function<void(Game&)> command;
  ViewAfter after;
};

void PrintTo(const CommandCase& c, std::ostream* os) {
  *os << c.what;
}

class Commands : public testing::PlayFixture, public ::testing::WithParamInterface<CommandCase> {
 protected:
  // Twelve plies played and arrived (the move list window at plies 2-11), both message lines
  // set, the move sound of the last arrival taken.
  void SetUp() override {
    PlayFixture::SetUp();
    script({"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "f8c5", "d2d3", "d7d6", "b1c3", "g8f6", "c1g5",
            "h7h6"});
    game->showStatus("status");
    game->showResult("result");
    game->takeMoveSound();
  }
};

TEST_P(Commands, TheViewAfterTheCommand) {
  const CommandCase& c = GetParam();
  const GameView before = game->view();
  ASSERT_EQ(before.plyCount, 12);
  ASSERT_EQ(before.listTop, 2);
  ASSERT_FALSE(before.moveSoundRequested);

  c.command(*game);

  const GameView v = game->view();
  EXPECT_EQ(v.statusLine, c.after.status);
  EXPECT_EQ(v.resultLine, c.after.result);
  EXPECT_EQ(v.listTop, c.after.listTop);
  EXPECT_EQ(v.viewedPly, c.after.viewedPly);
  EXPECT_EQ(v.plyCount, 12) << "no command here plays or takes back a move";
  EXPECT_EQ(v.animation.active, c.after.animating);
  EXPECT_EQ(v.animation.handOver, c.after.handOver);
  EXPECT_EQ(v.moveSoundRequested, c.after.moveSound);
}

// The fields a case changes, from the fixture's view.
ViewAfter with(std::function<void(ViewAfter&)> change) {
  ViewAfter after;
  change(after);
  return after;
}

INSTANTIATE_TEST_SUITE_P(
    Door, Commands,
    ::testing::Values(
        // The message lines (the menus, the pages and the application write no line of their own).
        CommandCase{"show_status", [](Game& g) { g.showStatus("Thinking"); },
                    with([](ViewAfter& a) { a.status = "Thinking"; })},
        CommandCase{"show_result", [](Game& g) { g.showResult("Done"); },
                    with([](ViewAfter& a) { a.result = "Done"; })},
        CommandCase{"clear_status", [](Game& g) { g.clearStatus(); },
                    with([](ViewAfter& a) { a.status = ""; })},
        CommandCase{"clear_messages", [](Game& g) { g.clearMessages(); },
                    with([](ViewAfter& a) { a.status = a.result = ""; })},
        // The move list's buttons, within the game: back to 0, on to lastListTop(12) = 2.
        CommandCase{"list_back", [](Game& g) { g.moveListBack(); },
                    with([](ViewAfter& a) { a.listTop = 0; })},
        CommandCase{"list_back_at_the_start",
                    [](Game& g) {
                      g.moveListBack();
                      g.moveListBack();
                    },
                    with([](ViewAfter& a) { a.listTop = 0; })},
        CommandCase{"list_forward_at_the_end", [](Game& g) { g.moveListForward(); }, {}},
        CommandCase{"list_back_and_forward",
                    [](Game& g) {
                      g.moveListBack();
                      g.moveListForward();
                    },
                    {}},
        // A step back through the game, then its arrival (the frame's): the board catches up,
        // the sound is asked for; the step hands nothing over, and a click in play then makes
        // the next arrival hand over.
        CommandCase{"step_back", [](Game& g) { g.previousMove(); }, with([](ViewAfter& a) {
                      a.viewedPly = 11;
                      a.animating = true;
                      a.handOver = false;
                    })},
        CommandCase{"step_back_then_a_click",
                    [](Game& g) {
                      g.previousMove();
                      g.handOverNextArrival();  // refused: a piece travels
                    },
                    with([](ViewAfter& a) {
                      a.viewedPly = 11;
                      a.animating = true;
                      a.handOver = false;
                    })},
        CommandCase{"step_back_arrived",
                    [](Game& g) {
                      g.previousMove();
                      g.arrive();
                    },
                    with([](ViewAfter& a) {
                      a.viewedPly = 11;
                      a.handOver = false;
                      a.moveSound = true;
                    })},
        CommandCase{"step_back_arrived_then_a_click",
                    [](Game& g) {
                      g.previousMove();
                      g.arrive();
                      g.handOverNextArrival();
                    },
                    with([](ViewAfter& a) {
                      a.viewedPly = 11;
                      a.moveSound = true;
                    })},
        // An arrival with nothing travelling changes nothing.
        CommandCase{"arrival_without_a_move", [](Game& g) { g.arrive(); }, {}}),
    [](const auto& info) { return std::string(info.param.what); });

using Arrival = testing::PlayFixture;

// The arrival of the king of the human's castling: the rook goes back to its corner and makes its
// own move; the computer's turn starts on the rook's arrival.
TEST_F(Arrival, ACastlingKingHandsOverToItsRook) {
  script({"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6"});
  game->pick(sq("e1"));
  game->pick(sq("g1"));
  ASSERT_TRUE(game->view().animation.active);

  game->arrive();
  GameView v = game->view();
  ASSERT_TRUE(v.animation.active);
  EXPECT_EQ(v.animation.from, sq("h1"));
  EXPECT_EQ(v.animation.to, sq("f1"));
  EXPECT_TRUE(v.animation.handOver);
  EXPECT_FALSE(v.animation.navigationStep);
  EXPECT_EQ(v.computerSide, Side::Empty) << "the computer waits for the rook";
  EXPECT_EQ(v.viewedPly, 6);
  EXPECT_EQ(v.plyCount, 7);
  EXPECT_EQ(v.board.piece[squareOf(sq("g1"))], PieceKind::King);
  EXPECT_EQ(v.board.piece[squareOf(sq("h1"))], PieceKind::Rook);
  EXPECT_EQ(v.board.piece[squareOf(sq("f1"))], PieceKind::Empty);

  game->arrive();
  v = game->view();
  EXPECT_EQ(v.viewedPly, 7);
  EXPECT_EQ(v.plyCount, 8) << "the in-line worker has answered";
  EXPECT_EQ(v.computerSide, Side::Black);
  EXPECT_EQ(v.board.piece[squareOf(sq("f1"))], PieceKind::Rook);
  EXPECT_EQ(v.board.piece[squareOf(sq("h1"))], PieceKind::Empty);
}

using MoveSound = testing::PlayFixture;

TEST_F(MoveSound, OnceForALandedMoveAndNeverInTheDemo) {
  GameTestSeam::setDemoMode(*game, true);
  GameTestSeam::requestMoveSound(*game);
  EXPECT_FALSE(game->takeMoveSound());
  EXPECT_TRUE(game->view().moveSoundRequested) << "the demo's request stays";

  GameTestSeam::setDemoMode(*game, false);
  game->newGame();  // the new game forgets the demo's move
  EXPECT_FALSE(game->takeMoveSound());

  game->pick(sq("e2"));
  game->pick(sq("e4"));
  EXPECT_FALSE(game->takeMoveSound()) << "not before the arrival";
  GameTestSeam::setComputerSide(*game, Side::Black);  // the arrival starts no search
  game->arrive();
  EXPECT_TRUE(game->takeMoveSound());
  EXPECT_FALSE(game->takeMoveSound());
}

TEST(DemoGame, LoadedBehindTheMenuAndShownFromItsStart) {
  Engine engine;
  Game game(engine);
  game.newGame();
  game.playDemoGame(fixtureFolder() / "e4_e5.ech");
  GameView v = game.view();
  EXPECT_TRUE(v.demoMode);
  EXPECT_EQ(v.plyCount, 2);
  EXPECT_EQ(v.viewedPly, 0);
  EXPECT_EQ(v.statusLine, "");
  EXPECT_EQ(v.resultLine, "");
  EXPECT_EQ(v.board.piece[squareOf(sq("e2"))], PieceKind::Pawn);

  // Outside the title demo there is no demo game to load.
  game.leaveDemo();
  game.playDemoGame(fixtureFolder() / "e4_e5.ech");
  v = game.view();
  EXPECT_EQ(v.plyCount, 0);
  EXPECT_EQ(v.statusLine, messages::NewGame);
}

// ---- One view, never half of a worker's result ----------------------------------------------

using WholeView = testing::ThreadedGame;

// The worker stops halfway through publishing the human's move (the record has it, the animation
// is not requested yet) and waits for a view to be taken meanwhile; the view, asked for while it
// waits, comes only once the whole move is published.
TEST_F(WholeView, AViewTakenWhileTheWorkerPublishesHasAllOfItsMove) {
  std::mutex mutex;
  std::condition_variable changed;
  bool publishing = false;
  bool viewTaken = false;
  GameTestSeam::whilePublishing(*game, [&] {
    std::unique_lock lock(mutex);
    publishing = true;
    changed.notify_all();
    // A view that could be taken now would end this wait; the lock it takes makes it wait
    // for the rest of the move instead.
    changed.wait_for(lock, std::chrono::milliseconds(300), [&] { return viewTaken; });
  });

  game->pick(at("e2"));
  game->pick(at("e4"));
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] { return publishing; }))
        << "the worker never published";
  }
  const GameView v = game->view();
  {
    std::lock_guard lock(mutex);
    viewTaken = true;
    changed.notify_all();
  }
  EXPECT_EQ(v.plyCount, 1);
  EXPECT_EQ(v.moves.size(), 1u);
  EXPECT_TRUE(v.animation.active) << "the record has the move but the animation is not asked for";
  EXPECT_EQ(v.animation.from, at("e2"));
  EXPECT_TRUE(v.inputAllowed);
  EXPECT_EQ(v.runningClock, RunningClock::Computer);
  GameTestSeam::whilePublishing(*game, nullptr);
}

}  // namespace
}  // namespace korvelan
