// A game out of the title demo with the human as White and every worker run in-line, so that a
// click or a frame that starts a computer turn has finished it when it returns.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

#include "engine/engine.h"
#include "game/game.h"
#include "tests/game/game_seam.h"

namespace korvelan::testing {

// "e2" -> file 5, rank 2.
inline FileRank sq(const char* name) {
  return {int8_t(name[0] - 'a' + 1), int8_t(name[1] - '0')};
}

class PlayFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    game = std::make_unique<Game>(engine, settings);
    GameTestSeam::setAnswerPause(*game, 0);
    GameTestSeam::setInlineWorker(*game, true);
    game->leaveDemo();
  }

  // Moves of both sides, each validated and played as a human move and arrived at once; no
  // computer turn starts in between. Afterwards the human (White) is to move when the count of
  // moves is even.
  void script(std::initializer_list<const char*> moves) {
    for (const char* move : moves) {
      const int before = game->view().plyCount;
      GameTestSeam::submit(*game, sq(move), sq(move + 2));
      ASSERT_TRUE(game->view().animation.active) << move << ": " << game->view().statusLine;
      ASSERT_EQ(game->view().plyCount, before + 1) << move;
      GameTestSeam::setComputerSide(
          *game, opposite(engine.sideToMove));  // keeps the arrival from searching
      GameTestSeam::finish(*game, true);
    }
    GameTestSeam::setComputerSide(*game, Side::Black);
  }

  Engine engine;
  Settings settings{.thinkingTimeMs = 40};  // what the game's computer turns read
  std::unique_ptr<Game> game;
};

}  // namespace korvelan::testing
