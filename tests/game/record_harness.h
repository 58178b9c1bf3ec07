// A game driven headless: the test plays the board (picks), the frame (it waits for an
// animation request and makes it arrive) and, when scripting, both players.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "game/game.h"
#include "tests/game/clock_probe.h"
#include "tests/game/game_seam.h"

namespace korvelan::testing {

// "e2" -> file 5, rank 2.
inline FileRank at(const char* name) {
  return {int8_t(name[0] - 'a' + 1), int8_t(name[1] - '0')};
}

// The board of the engine as the renderer would draw it.
inline BoardImage engineImage(const Engine& engine) {
  BoardImage image;
  for (int sq = 0; sq < 64; ++sq) {
    image.piece[sq] = engine.boardPiece[sq];
    image.colour[sq] = engine.boardColour[sq];
  }
  return image;
}

inline bool sameBoard(const BoardImage& a, const BoardImage& b) {
  return a.piece == b.piece && a.colour == b.colour;
}

// Polls `done` until it holds or `limit` passes; the worker runs meanwhile.
inline bool waitFor(const std::function<bool()>& done,
                    std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The first legal move of the root list that is not a promotion, as the human would pick it.
inline std::string firstLegalMove(Engine& engine) {
  for (int i = engine.listBegin(); i < engine.listEnd(); ++i) {
    const Move move = engine.moveStack[i].move;
    if (move.has(Promotion) || !engine.playMove(move)) continue;
    engine.undoMove();
    return moveToText(move);
  }
  return {};
}

class GameHarness : public ::testing::Test {
 protected:
  // In-line by default: every worker runs on the test's thread, deterministically.
  explicit GameHarness(bool inlineWorker = true) : inlineWorker_(inlineWorker) {}

  void SetUp() override {
    game = std::make_unique<Game>(engine, settings);
    GameTestSeam::setAnswerPause(*game, 0);
    GameTestSeam::setInlineWorker(*game, inlineWorker_);
    game->leaveDemo();
    game->takeChanges();
  }

  // The board's two picks of a move, then the hand-over to the worker.
  void submit(const char* move) { GameTestSeam::submit(*game, at(move), at(move + 2)); }

  // Waits until no worker owns the engine.
  void waitForInput() {
    ASSERT_TRUE(waitFor([this] { return game->view().inputAllowed; })) << "the worker never ended";
  }

  // The renderer's part: every requested animation arrives, which may start the next worker,
  // until the game waits for the human.
  void settle() {
    for (;;) {
      waitForInput();
      if (!game->view().animation.active) return;
      game->arrive();
    }
  }

  // A human move followed by the computer's answer.
  void play(const char* move) {
    submit(move);
    settle();
  }

  // Moves for both sides, each validated by the worker as a human move; no computer turn
  // starts in between.
  void script(const std::vector<const char*>& moves) {
    for (const char* move : moves) {
      const int before = game->view().plyCount;
      submit(move);
      waitForInput();
      ASSERT_TRUE(game->view().animation.active)
          << move << " was refused: " << game->view().statusLine;
      ASSERT_EQ(game->view().plyCount, before + 1);
      GameTestSeam::setComputerSide(*game, opposite(engine.sideToMove));  // nobody's turn to search
      GameTestSeam::finish(*game);
    }
  }

  Engine engine;
  Settings settings{.thinkingTimeMs = 60};  // what the game's computer turns read
  std::unique_ptr<Game> game;

 private:
  bool inlineWorker_;
};

// The same with every worker on a thread of its own.
class ThreadedGame : public GameHarness {
 protected:
  ThreadedGame() : GameHarness(false) {}
};

}  // namespace korvelan::testing
