// The computer's levels, from a beginner's opponent (1) to the full search (8).
//
// The full level is the search itself (Engine::runSearch), left exactly as it is; the caller runs
// it. The levels below it are made weaker around that search, never inside it. The lowest ones
// search every root move within a node budget and a depth and choose among the moves scored
// within a margin of the best one; the others run the search itself within a node budget. With a
// chance that falls as the level rises, a level plays a worse move instead (any other move, or
// one scored within a second margin). From level 3 up a mate in one is always taken. Budgets are
// counted in nodes, so a level plays the same on a fast and a slow machine, and every choice is
// drawn from a generator the caller seeds, so a game can be played again move for move.
#pragma once

#include <cstdint>
#include <string>

#include "engine/engine.h"

namespace korvelan {

constexpr int LowestLevel = 1;
constexpr int FullLevel = 8;

constexpr bool isLevel(int level) {
  return level >= LowestLevel && level <= FullLevel;
}

// What a level below the full one may search and how it chooses.
struct LevelLimits {
  uint64_t nodes;        // the budget of one move, over every search of it
  int depth;             // plies searched below each root move; 0: the search itself instead
  int margin;            // moves scored within this of the best are equally good (pawn 110)
  int worseMovePercent;  // the chance of playing a worse move
  int worseMoveMargin;   // ... one scored within this of the best; 0: any legal move
  bool takesMateInOne;   // a mate in one is always played
};

// Levels 1 to FullLevel - 1.
const LevelLimits& levelLimits(int level);

// The estimated rating of each level, from games against reference players and rated engines.
int levelRating(int level);
// The level whose rating is nearest to `elo`.
int levelForRating(int elo);
// "Level 3 (about 1200)".
std::string levelText(int level);

// A small generator of the level's choices: the same seed gives the same choices everywhere.
class LevelRandom {
 public:
  explicit LevelRandom(uint64_t seed = 0) { reseed(seed); }
  void reseed(uint64_t seed) {
    seed_ = seed;
    state_ = seed;
  }
  uint64_t seed() const { return seed_; }
  uint64_t next();
  // 0 .. n - 1 (n > 0).
  int below(int n) { return int(next() % uint64_t(n)); }

 private:
  uint64_t seed_ = 0;
  uint64_t state_ = 0;
};

struct LevelChoice {
  Move move;           // none: no legal move, or stopped before any move was scored
  int depth = 0;       // plies searched from the root (the root move included)
  uint64_t nodes = 0;  // nodes of every search of the move
  int score = 0;       // the chosen move's score, from the side to move
};

// Chooses the move of the side to move at `level` (below FullLevel). With `reportProgress` the
// engine's report receives the progress line after every completed depth, as a search's, with
// the details when `showThinking`. The engine's position is as before afterwards, its root list
// generated; a stop request (Engine::requestStop) ends the search early.
LevelChoice chooseLevelMove(Engine& engine, int level, LevelRandom& random, bool reportProgress,
                            bool showThinking);

}  // namespace korvelan
