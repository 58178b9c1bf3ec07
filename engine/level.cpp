// The levels below the full search: every root move searched within the level's budget, then a
// choice among the best.
#include "engine/level.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/tables.h"

namespace korvelan {

namespace {

// Level 1 to 7. A search runs to the depth, or to the budget, whichever comes first; the scores
// of the last depth that every root move completed decide.
constexpr LevelLimits Limits[FullLevel - 1] = {
    {3000, 1, 150, 45, 0, false},  // 1
    {5000, 1, 120, 36, 0, false},  // 2
    {1500, 0, 0, 40, 0, true},     // 3
    {4000, 0, 0, 24, 0, true},     // 4
    {12000, 0, 0, 12, 0, true},    // 5
    {50000, 0, 0, 4, 0, true},     // 6
    {80000, 0, 0, 0, 0, true},     // 7
};

// Measured with tools/match/ladder.py (the README's table of levels says how): ratings fitted to
// games between the levels, two reference players and Stockfish at fixed UCI_Elo, rounded to 10.
constexpr int Ratings[FullLevel] = {-150, 70, 430, 800, 1120, 1430, 1690, 1870};

struct RootMove {
  Move move;
  int score = 0;
  Move line[MaxSearchPly];
  int lineLength = 0;
};

// The position after a root move, as a search's root: ply 0, its own root list.
void enterChild(Engine& e, Move move) {
  e.playMove(move);
  e.searchPly = 0;
  e.generateMoves();
}

void leaveChild(Engine& e) {
  e.undoMove();
  e.searchPly = 0;
  e.generateMoves();
}

// A child's score from the root: one ply further from a mate.
int scoreFromChild(int childScore) {
  const int score = -childScore;
  if (score > tables::MateThreshold) return score - 1;
  if (score < -tables::MateThreshold) return score + 1;
  return score;
}

bool givesMate(Engine& e, Move move) {
  if (!e.playMove(move)) return false;
  bool mate = e.isInCheck(e.sideToMove);
  if (mate) {
    e.generateMoves();
    for (int i = e.listBegin(); i < e.listEnd() && mate; ++i) {
      if (e.playMove(e.moveStack[i].move)) {
        mate = false;
        e.undoMove();
      }
    }
  }
  e.undoMove();
  return mate;
}

}  // namespace

const LevelLimits& levelLimits(int level) {
  return Limits[std::clamp(level, LowestLevel, FullLevel - 1) - 1];
}

int levelRating(int level) {
  return Ratings[std::clamp(level, LowestLevel, FullLevel) - 1];
}

int levelForRating(int elo) {
  int best = LowestLevel;
  for (int level = LowestLevel; level <= FullLevel; ++level) {
    if (std::abs(levelRating(level) - elo) < std::abs(levelRating(best) - elo)) best = level;
  }
  return best;
}

std::string levelText(int level) {
  return "Level " + std::to_string(level) + " (about " + std::to_string(levelRating(level)) + ")";
}

uint64_t LevelRandom::next() {
  // splitmix64
  uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

LevelChoice chooseLevelMove(Engine& e, int level, LevelRandom& random, bool reportProgress,
                            bool showThinking) {
  const LevelLimits& limits = levelLimits(level);
  LevelChoice choice;

  // The legal root moves, in the order generation gives them.
  e.searchPly = 0;
  e.generateMoves();
  std::vector<RootMove> roots;
  for (int i = e.listBegin(); i < e.listEnd(); ++i) {
    const Move move = e.moveStack[i].move;
    if (e.playMove(move)) {
      e.undoMove();
      RootMove root;
      root.move = move;
      roots.push_back(root);
    }
  }
  if (roots.empty()) return choice;

  // A mate in one is played at once where the level takes it.
  if (limits.takesMateInOne) {
    for (const RootMove& root : roots) {
      if (givesMate(e, root.move)) {
        e.generateMoves();
        choice.move = root.move;
        choice.depth = 1;
        choice.score = tables::MateScore - 1;
        if (reportProgress && e.report)
          e.report(
              progressText(showThinking, 1, int32_t(roots.size()), choice.score, &choice.move, 1));
        return choice;
      }
    }
    e.generateMoves();
  }

  const IterationObserver savedObserver = e.onIteration;
  const int32_t savedTime = e.timeLimitMs;
  const int32_t savedDepth = e.depthLimit;
  const uint64_t savedNodeLimit = e.nodeLimit;
  int childScore = 0;
  e.onIteration = [&](const IterationInfo& info) { childScore = info.score; };
  e.timeLimitMs = 24 * 3600 * 1000;  // the budget and a stop request end it, not the clock

  // Without a depth of its own, the level is the full search within its node budget; its worse
  // move is one of the others, scored one ply deep.
  Move searched;
  int maxDepth = limits.depth;
  if (limits.depth == 0) {
    int searchedScore = 0;
    int searchedDepth = 0;
    e.onIteration = [&](const IterationInfo& info) {
      searchedScore = info.score;
      searchedDepth = info.depth;
    };
    e.depthLimit = 10;
    e.nodeLimit = limits.nodes;
    e.runSearch(reportProgress, showThinking);
    e.onIteration = [&](const IterationInfo& info) { childScore = info.score; };
    choice.nodes = uint32_t(e.nodeCount);
    searched = e.principalVariation[0][0];
    e.searchPly = 0;
    e.generateMoves();
    choice.move = searched;
    choice.depth = searchedDepth;
    choice.score = searchedScore;
    maxDepth = random.below(100) < limits.worseMovePercent ? 1 : 0;
    if (maxDepth == 0 || searched.isNone()) {
      e.onIteration = savedObserver;
      e.timeLimitMs = savedTime;
      e.depthLimit = savedDepth;
      e.nodeLimit = savedNodeLimit;
      return choice;
    }
  }

  // Every root move searched, one depth after another, while the budget lasts.

  std::vector<RootMove> scored;
  bool stopped = false;
  for (int depth = 1; depth <= maxDepth && !stopped; ++depth) {
    std::vector<RootMove> atDepth = roots;
    bool complete = true;
    for (RootMove& root : atDepth) {
      // The first depth always completes: a move needs a score.
      const uint64_t left = choice.nodes < limits.nodes ? limits.nodes - choice.nodes : 0;
      if (depth > 1 && left == 0) {
        complete = false;
        break;
      }
      enterChild(e, root.move);
      root.line[0] = root.move;
      root.lineLength = 1;
      // A position seen before is a draw, as the search scores it below the root.
      if (e.reversibleCount > 3 && e.repetitionCount() > 0) {
        root.score = 0;
        leaveChild(e);
        continue;
      }
      e.depthLimit = depth;
      e.nodeLimit = depth > 1 ? left : 0;
      childScore = 0;
      e.runSearch(false);
      choice.nodes += uint32_t(e.nodeCount);
      const bool aborted = e.searchAborted;
      root.score = scoreFromChild(childScore);
      for (int j = 0; j < e.bestLineEnd[0] && j + 1 < MaxSearchPly; ++j)
        root.line[root.lineLength++] = e.principalVariation[0][j];
      leaveChild(e);
      if (e.stopRequested.load(std::memory_order_relaxed)) stopped = true;
      if (aborted) {
        complete = false;
        break;
      }
    }
    if (!complete) break;
    scored = std::move(atDepth);
    if (!searched.isNone()) break;
    choice.depth = depth + 1;
    if (reportProgress && e.report) {
      const auto best =
          std::max_element(scored.begin(), scored.end(),
                           [](const RootMove& a, const RootMove& b) { return a.score < b.score; });
      e.report(progressText(showThinking, choice.depth, int32_t(uint32_t(choice.nodes)),
                            best->score, best->line, best->lineLength));
    }
  }

  e.onIteration = savedObserver;
  e.timeLimitMs = savedTime;
  e.depthLimit = savedDepth;
  e.nodeLimit = savedNodeLimit;
  if (scored.empty()) return choice;

  // The searched move's worse move: any other within the margin.
  if (!searched.isNone()) {
    int bestScore = scored.front().score;
    for (const RootMove& root : scored) bestScore = std::max(bestScore, root.score);
    std::vector<const RootMove*> others;
    for (const RootMove& root : scored) {
      if (root.move != searched &&
          (limits.worseMoveMargin == 0 || bestScore - root.score <= limits.worseMoveMargin))
        others.push_back(&root);
    }
    if (!others.empty()) {
      const RootMove& chosen = *others[size_t(random.below(int(others.size())))];
      choice.move = chosen.move;
      choice.score = chosen.score;
    }
    return choice;
  }

  // The moves within the margin of the best are the level's choice; now and then it plays a
  // worse one.
  int bestScore = scored.front().score;
  for (const RootMove& root : scored) bestScore = std::max(bestScore, root.score);
  std::vector<const RootMove*> good, worse;
  for (const RootMove& root : scored) {
    const int behind = bestScore - root.score;
    if (behind <= limits.margin) {
      good.push_back(&root);
    } else if (limits.worseMoveMargin == 0 || behind <= limits.worseMoveMargin) {
      worse.push_back(&root);
    }
  }
  const bool playWorse = random.below(100) < limits.worseMovePercent && !worse.empty();
  const std::vector<const RootMove*>& pool = playWorse ? worse : good;
  const RootMove& chosen = *pool[size_t(random.below(int(pool.size())))];
  choice.move = chosen.move;
  choice.score = chosen.score;
  return choice;
}

}  // namespace korvelan
