// The levels below the full search: every level's move is legal and leaves the position as it
// was, a seeded generator gives the same choices again, a mate in one is always taken from
// level 3 up, and the ratings map back to their levels.
#include "engine/level.h"

#include <gtest/gtest.h>

#include <set>

#include "tests/engine/engine_test_util.h"

namespace korvelan {
namespace {

using testing::engineAt;
using testing::expectSamePosition;
using testing::PositionCopy;

// A text gets in only if playMove accepts the move, so moves that leave the own king attacked are
// sorted out. The call sets searchPly to 0 and writes the root list anew, so it must not run in
// the middle of a search.
std::set<std::string> legalTexts(Engine& e) {
  std::set<std::string> legal;
  e.searchPly = 0;
  e.generateMoves();
  for (int i = e.listBegin(); i < e.listEnd(); ++i) {
    // undoMove belongs to accepted moves only: a refused move has already been put back by
    // playMove.
    if (e.playMove(e.moveStack[i].move)) {
      e.undoMove();
      legal.insert(moveToText(e.moveStack[i].move));
    }
  }
  return legal;
}

// Positions with few and many moves, checks, promotions, en passant and castling.
const char* const Positions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "4k3/8/8/8/8/8/4q3/4K3 w - - 0 1",  // in check, one move
    "7k/P7/8/8/8/8/8/K7 w - - 0 1",
};

TEST(Levels, EveryLevelPlaysALegalMoveAndLeavesThePositionAsItWas) {
  for (int level = LowestLevel; level < FullLevel; ++level) {
    for (const char* fen : Positions) {
      SCOPED_TRACE("level " + std::to_string(level) + " " + fen);
      auto e = engineAt(fen);
      const std::set<std::string> legal = legalTexts(*e);
      // The copy is taken after legalTexts, which itself changes searchPly and the list, so that a
      // difference found later comes from chooseLevelMove.
      const PositionCopy before(*e);
      // Each position gets a new generator, so a failure can be repeated without playing through
      // the positions before it.
      LevelRandom random(uint64_t(level) * 7919u);
      const LevelChoice choice = chooseLevelMove(*e, level, random, false, false);
      ASSERT_FALSE(choice.move.isNone());
      EXPECT_TRUE(legal.count(moveToText(choice.move))) << moveToText(choice.move);
      EXPECT_LE(choice.nodes, levelLimits(level).nodes + 2048 + 100000)
          << "the budget, the first depth's searches and one clock check past it";
      expectSamePosition(before, PositionCopy(*e));
      // The sets are sorted, so this compares which moves are legal and not the order in which
      // they were generated.
      EXPECT_EQ(legalTexts(*e), legal) << "the root list is generated again";
    }
  }
}

// The first position is stalemate and the second is mate. Both must give the empty move.
TEST(Levels, NoMoveIsChosenWhereThereIsNone) {
  for (const char* fen : {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "k7/1Q6/1K6/8/8/8/8/8 b - - 0 1"}) {
    auto e = engineAt(fen);
    LevelRandom random(1);
    EXPECT_TRUE(chooseLevelMove(*e, 1, random, false, false).move.isNone()) << fen;
  }
}

// A game played twice from the same seed is the same game; another seed plays another one.
std::vector<std::string> selfPlay(int level, uint64_t seed, int plies) {
  auto e = engineAt("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  // One generator serves the whole game, so each choice also depends on the draws made for the
  // moves before it.
  LevelRandom random(seed);
  std::vector<std::string> moves;
  for (int ply = 0; ply < plies; ++ply) {
    const LevelChoice choice = chooseLevelMove(*e, level, random, false, false);
    // A game that ends early gives fewer than plies moves, which is why the caller checks the
    // length.
    if (choice.move.isNone()) break;
    moves.push_back(moveToText(choice.move));
    EXPECT_TRUE(testing::playTexts(*e, {moves.back()}));
  }
  return moves;
}

TEST(Levels, ASeededGameIsPlayedAgainMoveForMove) {
  for (const int level : {1, 2, 4, 6}) {
    SCOPED_TRACE(level);
    const std::vector<std::string> first = selfPlay(level, 12345, 24);
    // All 24 half-moves must be there, otherwise two games cut short could agree too easily.
    EXPECT_EQ(first.size(), 24u);
    EXPECT_EQ(selfPlay(level, 12345, 24), first);
    EXPECT_NE(selfPlay(level, 54321, 24), first) << "the choices come from the seed";
  }
}

TEST(Levels, FromLevelThreeUpAMateInOneIsAlwaysTaken) {
  // Each position has exactly one mating move, so the text can be compared directly. In the last
  // one Black mates.
  const struct {
    const char* fen;
    const char* mate;
  } cases[] = {
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "a1a8"},
      {"r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5Q2/PPPP1PPP/RNB1K1NR w KQkq - 0 1", "f3f7"},
      {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "d1d8"},
      {"r5k1/8/8/8/8/8/5PPP/6K1 b - - 0 1", "a8a1"},
  };
  for (int level = 3; level < FullLevel; ++level) {
    for (const auto& c : cases) {
      // Every seed: the mate does not depend on the draw.
      for (uint64_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE("level " + std::to_string(level) + " seed " + std::to_string(seed) + " " +
                     c.fen);
        // A new engine for each seed keeps anything an earlier search left behind from helping to
        // find the mate.
        auto e = engineAt(c.fen);
        LevelRandom random(seed);
        EXPECT_EQ(moveToText(chooseLevelMove(*e, level, random, false, false).move), c.mate);
      }
    }
  }
}

TEST(Levels, TheProgressLineTellsWhatWasSearched) {
  auto e = engineAt(Positions[1]);
  std::vector<std::string> lines;
  e->report = [&](const std::string& line) { lines.push_back(line); };
  for (const int level : {2, 5}) {
    // Cleared for each level, so that lines.back() cannot be a line reported for the level before.
    lines.clear();
    LevelRandom random(3);
    const LevelChoice choice = chooseLevelMove(*e, level, random, true, true);
    ASSERT_FALSE(lines.empty()) << level;
    EXPECT_NE(lines.back().find("deep:"), std::string::npos) << lines.back();
    EXPECT_GT(choice.depth, 0);
    EXPECT_GT(choice.nodes, 0u);
  }
}

TEST(Levels, RatingsRiseWithTheLevelAndMapBackToIt) {
  for (int level = LowestLevel; level < FullLevel; ++level)
    EXPECT_LT(levelRating(level), levelRating(level + 1)) << level;
  for (int level = LowestLevel; level <= FullLevel; ++level) {
    EXPECT_EQ(levelForRating(levelRating(level)), level);
    // One point above a level's rating still belongs to that level, so neighbouring ratings must
    // be at least two points apart.
    EXPECT_EQ(levelForRating(levelRating(level) + 1), level);
  }
  // Ratings far outside the scale end at the lowest and the highest level.
  EXPECT_EQ(levelForRating(-5000), LowestLevel);
  EXPECT_EQ(levelForRating(10000), FullLevel);
  EXPECT_EQ(levelText(3), "Level 3 (about " + std::to_string(levelRating(3)) + ")");
}

}  // namespace
}  // namespace korvelan
