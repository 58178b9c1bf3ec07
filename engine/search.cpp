// The search: iterative deepening over a full-width alpha-beta search with a capture search.
#include <utility>

#include "engine/engine.h"
#include "engine/tables.h"

namespace korvelan {

namespace {

// Thrown by the clock check when time is up or a stop was requested, and caught in runSearch,
// which takes the moves back itself. Nothing the abandoned nodes would still have done happens,
// and the nodes pay nothing for it (a flag tested after every child measured slower).
struct SearchAbort {};

// Whether the clock has reached the deadline, also across the wrap of the 32-bit clock.
bool clockReached(int32_t now, int32_t deadline) {
  return int32_t(uint32_t(now) - uint32_t(deadline)) >= 0;
}

}  // namespace

void Engine::checkClock() {
  if (clockReached(readClockMs(), searchDeadlineMs) ||
      stopRequested.load(std::memory_order_relaxed) ||
      (nodeLimit != 0 && searchNodes_ >= nodeLimit)) {
    searchAborted = true;
    throw SearchAbort{};
  }
}

void Engine::countNode() {
  ++searchNodes_;
  nodeCount = int32_t(uint32_t(nodeCount) + 1u);
  if ((nodeCount & 1023) == 0) checkClock();
}

void Engine::recordLine(Move move) {
  const int p = searchPly;
  principalVariation[p][p] = move;
  for (int j = p + 1; j < bestLineEnd[p + 1]; ++j)
    principalVariation[p][j] = principalVariation[p + 1][j];
  bestLineEnd[p] = bestLineEnd[p + 1];
}

void Engine::raiseBestLineMove() {
  onBestLine = false;
  const Move wanted = principalVariation[0][searchPly];
  for (int i = listBegin(); i < listEnd(); ++i) {
    if (moveStack[i].move == wanted) {
      moveStack[i].score += tables::BestLineBonus;
      onBestLine = true;
      return;
    }
  }
}

void Engine::pickNext(int i) {
  int32_t best = -1;
  int bestIndex = i;
  for (int j = i; j < listEnd(); ++j) {
    if (moveStack[j].score > best) {
      best = moveStack[j].score;
      bestIndex = j;
    }
  }
  std::swap(moveStack[i], moveStack[bestIndex]);
}

void Engine::runSearch(bool reportProgress, bool showThinking) {
  // Nothing is aborted yet; the abort point is the catch below.
  searchAborted = false;
  try {
    // The deadline, the time limit from now.
    searchStartMs_ = readClockMs();
    searchDeadlineMs = int32_t(uint32_t(searchStartMs_) + uint32_t(timeLimitMs));
    // Fresh tables: no best line, no nodes counted, no history.
    searchPly = 0;
    for (auto& row : principalVariation)
      for (auto& m : row) m = Move();
    nodeCount = 0;
    searchNodes_ = 0;
    for (auto& row : historyScore)
      for (auto& h : row) h = 0;
    // Deepen one ply at a time, until the depth limit or a mate score.
    for (int depth = 1; depth <= depthLimit; ++depth) {
      onBestLine = true;
      const int score = searchNode(-tables::MateScore, tables::MateScore, depth);
      if (reportProgress && report)
        report(progressText(showThinking, depth, nodeCount, score, principalVariation[0],
                            bestLineEnd[0]));
      if (onIteration) {
        IterationInfo info;
        info.depth = depth;
        info.score = score;
        info.nodes = searchNodes_;
        info.elapsedMs = int32_t(uint32_t(readClockMs()) - uint32_t(searchStartMs_));
        info.bestLine = principalVariation[0];
        info.bestLineLength = bestLineEnd[0];
        onIteration(info);
      }
      if (score > tables::MateThreshold || score < -tables::MateThreshold) break;
    }
  } catch (const SearchAbort&) {
    // Stopped: take back what the abandoned nodes left on the board.
    while (searchPly > 0) undoMove();
  }
}

int Engine::searchNode(int alpha, int beta, int depth) {
  // The nominal depth is reached: settle the captures.
  if (depth <= 0) return searchCaptures(alpha, beta);
  // Count the node; look at the clock every 1024 nodes.
  countNode();
  // The line from here starts empty.
  bestLineEnd[searchPly] = searchPly;
  // A repeated position is a draw (never at the root).
  if (searchPly > 0 && reversibleCount > 3 && isRepeated()) return 0;
  // At the end of the stacks, the static score.
  if (searchPly >= MaxSearchPly - 1 || undoCount >= UndoStackSize - 1) return staticScore();
  // Check extension: in check, one ply more.
  const bool inCheck = sideToMoveInCheck();
  if (inCheck) ++depth;
  // The moves, the best line's move first.
  generateMoves();
  if (onBestLine) raiseBestLineMove();
  // Try them, best score first: a move that raises alpha earns history, one that reaches beta
  // ends the node.
  bool anyLegal = false;
  for (int i = plyListStart[searchPly]; i < plyListStart[searchPly + 1]; ++i) {
    pickNext(i);
    const Move move = moveStack[i].move;
    if (!playMove(move)) continue;
    anyLegal = true;
    const int x = -searchNode(-beta, -alpha, depth - 1);
    undoMove();
    if (x > alpha) {
      historyScore[move.from()][move.to()] += depth;
      if (x >= beta) return beta;
      alpha = x;
      recordLine(move);
    }
  }
  // No legal move: checkmate, scored by its distance from the root, or stalemate.
  if (!anyLegal) return inCheck ? -tables::MateScore + searchPly : 0;
  // The fifty-move rule, once neither mate nor stalemate ended the game.
  if (reversibleCount >= 100) return 0;
  // The best score found; alpha as it came when no move raised it.
  return alpha;
}

int Engine::searchCaptures(int alpha, int beta) {
  // Count the node.
  countNode();
  // The line from here starts empty.
  bestLineEnd[searchPly] = searchPly;
  // At the end of the stacks, the static score.
  if (searchPly >= MaxSearchPly - 1 || undoCount >= UndoStackSize - 1) return staticScore();
  // Standing pat: the side to move may decline every capture.
  const int standPat = staticScore();
  if (standPat >= beta) return beta;
  if (standPat > alpha) alpha = standPat;
  // The captures, the best line's move first.
  generateCaptures();
  if (onBestLine) raiseBestLineMove();
  // Try them, best score first: one that reaches beta ends the node.
  for (int i = plyListStart[searchPly]; i < plyListStart[searchPly + 1]; ++i) {
    pickNext(i);
    const Move move = moveStack[i].move;
    if (!playMove(move)) continue;
    const int x = -searchCaptures(-beta, -alpha);
    undoMove();
    if (x > alpha) {
      if (x >= beta) return beta;
      alpha = x;
      recordLine(move);
    }
  }
  // The best of alpha as it came, standing pat and the captures.
  return alpha;
}

}  // namespace korvelan
