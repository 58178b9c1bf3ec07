// A game out of the title demo with the human as White and every worker run in-line, so that a
// click or a frame that starts a computer turn has finished it when it returns.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

#include "engine/engine.h"
#include "game/game.h"

namespace korvelan::testing {

// "e2" -> file 5, rank 2.
inline FileRank sq(const char* name) {
  return {int8_t(name[0] - 'a' + 1), int8_t(name[1] - '0')};
}

class PlayFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    game = std::make_unique<Game>(engine);
    game->settings.thinkingTimeMs = 40;
    game->answerPauseMs = 0;
    game->runWorkerInline = true;
    game->leaveDemo();
  }

  // Moves of both sides, each validated and played as a human move and arrived at once; no
  // computer turn starts in between. Afterwards the human (White) is to move when the count of
  // moves is even.
  void script(std::initializer_list<const char*> moves) {
    for (const char* move : moves) {
      const int before = game->record.plyCount;
      game->pickFrom = sq(move);
      game->pickTo = sq(move + 2);
      game->pickHighlight = true;
      game->awaitingFirstPick = false;
      game->submitHumanMove();
      ASSERT_TRUE(game->animation.isActive()) << move << ": " << game->statusLine.get();
      ASSERT_EQ(game->record.plyCount, before + 1) << move;
      game->computerSide = opposite(engine.sideToMove);  // keeps the arrival from searching
      game->finishMoveAnimation(true);
    }
    game->computerSide = Side::Black;
  }

  Engine engine;
  std::unique_ptr<Game> game;
};

}  // namespace korvelan::testing
