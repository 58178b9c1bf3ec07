// The computer's levels in the game and the hint: the full level is the search itself, a seeded
// game at a low level is played again move for move, a lower level answers after a natural
// pause; the hint is the full search's move, changes nothing else, is refused where it does not
// apply and goes with the next move, take-back, new game or load.
#include <chrono>
#include <fstream>
#include <iterator>

#include "tests/game/game_seam.h"
#include "tests/game/record_harness.h"
#include "tests/support/temporary_folder.h"

namespace korvelan::testing {
namespace {

using ThreadedLevelGame = ThreadedGame;

// The game's moves as texts.
std::vector<std::string> playedMoves(const GameView& view) {
  std::vector<std::string> texts;
  for (const PlayedMove& played : view.moves) texts.push_back(moveToText(played.move));
  return texts;
}

// The best move of a fresh engine's full search of the position after `moves`, to `depth`.
std::string searchedMove(const std::vector<std::string>& moves, int depth) {
  auto e = std::make_unique<Engine>();
  e->resetPosition();
  e->generateMoves();
  for (const std::string& m : moves) EXPECT_TRUE(playGameMove(*e, m)) << m;
  e->depthLimit = depth;
  e->timeLimitMs = 600000;
  e->runSearch(false);
  return moveToText(e->principalVariation[0][0]);
}

std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

// The fixture's helpers are protected; these tests reach them through a subclass.
class LevelTest : public GameHarness {
 protected:
  void humanTurns(int turns) {
    for (int turn = 0; turn < turns; ++turn) {
      const std::string move = firstLegalMove(engine);
      ASSERT_FALSE(move.empty());
      play(move.c_str());
    }
  }
};

TEST_F(LevelTest, TheFullLevelPlaysTheSearchItself) {
  // Depth 4 with a clock that does not run out: the search's moves are fixed.
  settings.thinkingTimeMs = 600000;
  ASSERT_EQ(settings.level, FullLevel);
  GameTestSeam::setComputerDepth(*game, 4);
  humanTurns(4);
  const std::vector<std::string> moves = playedMoves(game->view());
  ASSERT_EQ(moves.size(), 8u);
  for (size_t ply = 1; ply < moves.size(); ply += 2) {
    SCOPED_TRACE(ply);
    const std::vector<std::string> before(moves.begin(), moves.begin() + long(ply));
    EXPECT_EQ(moves[ply], searchedMove(before, 4));
  }
}

TEST_F(LevelTest, ASeededGameAtALowLevelIsPlayedAgainMoveForMove) {
  GameTestSeam::setLevelPause(*game, false);
  for (const int level : {1, 3}) {
    SCOPED_TRACE(level);
    settings.level = level;
    GameTestSeam::seedNextGame(*game, 777);
    game->newGame();
    EXPECT_EQ(game->view().levelSeed, 777u);
    humanTurns(8);
    const std::vector<std::string> first = playedMoves(game->view());
    ASSERT_EQ(first.size(), 16u);

    GameTestSeam::seedNextGame(*game, 777);
    game->newGame();
    humanTurns(8);
    EXPECT_EQ(playedMoves(game->view()), first);

    // A new game draws a seed of its own.
    game->newGame();
    const uint64_t fresh = game->view().levelSeed;
    game->newGame();
    EXPECT_NE(game->view().levelSeed, fresh);
  }
}

TEST_F(LevelTest, EveryLevelAnswersWithALegalMove) {
  GameTestSeam::setLevelPause(*game, false);
  for (int level = LowestLevel; level <= FullLevel; ++level) {
    SCOPED_TRACE(level);
    settings.level = level;
    game->newGame();
    script({"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6"});
    humanTurns(3);
    EXPECT_EQ(game->view().plyCount, 12) << game->view().statusLine;
  }
}

TEST_F(ThreadedLevelGame, ALowerLevelAnswersAfterANaturalPauseWithoutHoldingTheView) {
  settings.level = 2;
  settings.thinkingTimeMs = 1000;  // the pause is 1 to 4 s, never past the thinking time
  game->newGame();
  const auto start = std::chrono::steady_clock::now();
  submit("e2e4");
  waitForInput();
  game->arrive();  // the human's move lands; the computer's turn starts
  int viewsTaken = 0;
  ASSERT_TRUE(waitFor([&] {
    ++viewsTaken;  // the view is there to take all through the pause
    return game->view().plyCount == 2 && game->view().inputAllowed;
  }));
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(seconds, 0.95);
  EXPECT_GT(viewsTaken, 10);
}

// ---- The hint

class HintTest : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    GameTestSeam::setHintDepth(*game, 4);
    GameTestSeam::setComputerDepth(*game, 3);
    settings.thinkingTimeMs = 600000;  // the hint searches min(this, 2 s) to depth 4
  }
};

TEST_F(HintTest, TheHintIsTheFullSearchsMoveAndChangesNothingElse) {
  script({"e2e4", "e7e5", "g1f3", "b8c6"});
  TemporaryFolder folder("hint");
  ASSERT_TRUE(game->saveGame(folder.path() / "before.ech"));
  const GameView before = game->view();

  game->requestHint();
  waitForInput();
  const GameView after = game->view();
  const std::string expected = searchedMove(playedMoves(before), 4);
  EXPECT_EQ(after.statusLine, "Hint : " + expected);
  EXPECT_EQ(after.hintFrom,
            fileRankOf(squareOf({int8_t(expected[0] - 'a' + 1), int8_t(expected[1] - '0')})));
  EXPECT_EQ(after.hintTo, (FileRank{int8_t(expected[2] - 'a' + 1), int8_t(expected[3] - '0')}));

  // Nothing else: the board, the selection, the record, the clocks, the result line, the file.
  EXPECT_TRUE(sameBoard(after.board, before.board));
  EXPECT_EQ(after.pickFrom, before.pickFrom);
  EXPECT_EQ(after.pickTo, before.pickTo);
  EXPECT_EQ(after.pickHighlight, before.pickHighlight);
  EXPECT_EQ(after.plyCount, before.plyCount);
  EXPECT_EQ(after.viewedPly, before.viewedPly);
  EXPECT_EQ(playedMoves(after), playedMoves(before));
  EXPECT_EQ(after.humanSeconds, before.humanSeconds);
  EXPECT_EQ(after.computerSeconds, before.computerSeconds);
  EXPECT_EQ(after.runningClock, RunningClock::Human) << "the human's clock keeps running";
  EXPECT_EQ(after.resultLine, before.resultLine);
  EXPECT_EQ(after.computerSide, before.computerSide);
  EXPECT_TRUE(after.inputAllowed);
  EXPECT_EQ(engine.undoCount, 4);
  ASSERT_TRUE(game->saveGame(folder.path() / "after.ech"));
  EXPECT_EQ(fileBytes(folder.path() / "after.ech"), fileBytes(folder.path() / "before.ech"));

  // The hinted move is the human's to play.
  play(expected.c_str());
  EXPECT_EQ(game->view().plyCount, 6);
}

TEST_F(HintTest, AHintIsRefusedWhereItDoesNotApply) {
  const struct {
    const char* where;
    std::function<void(Game&)> setUp;
    const char* status;
  } cases[] = {
      {"the title demo", [](Game& g) { GameTestSeam::setDemoMode(g, true); },
       "No hint in the demo"},
      {"a worker owns the engine", [](Game& g) { GameTestSeam::setInputAllowed(g, false); },
       "No hint while the computer is to move"},
      {"a piece travels",
       [](Game& g) {
         GameTestSeam::startAnimation(g, FileRank{5, 2}, FileRank{5, 4});
       },
       "No hint while the computer is to move"},
      {"the computer is to move", [](Game& g) { GameTestSeam::setHumanPlaysBlack(g, true); },
       "No hint while the computer is to move"},
      {"an earlier position is shown", [](Game& g) { GameTestSeam::setViewedPly(g, 2); },
       "No hint while browsing the game"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    game = std::make_unique<Game>(engine, settings);
    GameTestSeam::setInlineWorker(*game, true);
    GameTestSeam::setAnswerPause(*game, 0);
    game->leaveDemo();
    script({"e2e4", "e7e5", "g1f3", "b8c6"});
    const bool allowed = game->view().inputAllowed;
    c.setUp(*game);
    const uint32_t nodesBefore = uint32_t(engine.nodeCount);
    game->requestHint();
    EXPECT_EQ(game->view().statusLine, c.status);
    EXPECT_EQ(game->view().hintFrom.file, 0);
    EXPECT_EQ(uint32_t(engine.nodeCount), nodesBefore) << "no search ran";
    GameTestSeam::setInputAllowed(*game, allowed);
    GameTestSeam::stopAnimation(*game);
  }

  // At the game's end: the human is mated.
  game = std::make_unique<Game>(engine, settings);
  GameTestSeam::setInlineWorker(*game, true);
  game->leaveDemo();
  script({"f2f3", "e7e5", "g2g4", "d8h4"});
  game->requestHint();
  EXPECT_EQ(game->view().statusLine, "No hint: the game is over");
  EXPECT_EQ(game->view().hintFrom.file, 0);
}

TEST_F(HintTest, TheHintGoesWithTheNextMoveTakeBackNewGameLoadOrSecondRequest) {
  TemporaryFolder folder("hint");
  const std::filesystem::path saved = folder.path() / "game.ech";
  const struct {
    const char* what;
    std::function<void(Game&)> action;
  } cases[] = {
      {"a move", [this](Game&) { play(firstLegalMove(engine).c_str()); }},
      {"a take-back", [](Game& g) { g.cancelMove(); }},
      {"a new game", [](Game& g) { g.newGame(); }},
      {"a load", [&](Game& g) { EXPECT_TRUE(g.loadGame(saved)); }},
      {"a second request", [](Game& g) { g.requestHint(); }},
      {"a step back", [](Game& g) { g.previousMove(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    game->newGame();
    script({"e2e4", "e7e5"});
    ASSERT_TRUE(game->saveGame(saved));
    game->requestHint();
    waitForInput();
    ASSERT_NE(game->view().hintFrom.file, 0);
    c.action(*game);
    settle();
    EXPECT_EQ(game->view().hintFrom.file, 0);
    EXPECT_EQ(game->view().hintTo.file, 0);
  }
}

}  // namespace korvelan::testing
