// The worker of a turn: it validates and plays the human's move, or searches and plays the
// computer's; then the game-end test, the animation request and the clocks.
#include <algorithm>
#include <chrono>
#include <string>
#include <system_error>
#include <thread>

#include "game/game.h"

namespace korvelan {

namespace {

FileRank originOfText(const std::string& text) {
  return {int8_t(text[0] - 'a' + 1), int8_t(text[1] - '0')};
}

FileRank destinationOfText(const std::string& text) {
  return {int8_t(text[2] - 'a' + 1), int8_t(text[3] - '0')};
}

}  // namespace

// ---- Starting and ending a worker -------------------------------------------------------

void Game::submitHumanMove() {
  awaitingFirstPick = true;
  animation.handOver = true;
  computerSide = Side::Empty;
  startComputerTurn();
}

void Game::waitForWorker() {
  std::unique_lock lock(workerMutex_);
  workerChanged_.wait(lock, [this] { return !workerRunning_; });
}

void Game::startComputerTurn(bool hint) {
  // A worker that has handed over its animation may still be finishing its last steps.
  waitForWorker();
  {
    std::lock_guard lock(workerMutex_);
    if (shuttingDown_) return;
    workerRunning_ = true;
  }

  // The worker owns the engine from now until it allows input again.
  inputAllowed.store(false, std::memory_order_release);
  engine.clearStop();
  const WorkerTask task{settings_.thinkingTimeMs, settings_.showThinking, answerPauseMs,
                        isLevel(settings_.level) ? settings_.level : FullLevel, hint};

  // A failure during the turn (the memory running out) gives the turn up; it never ends the
  // program.
  const auto turn = [this, task] {
    try {
      computerTurnWorker(task);
    } catch (...) {
      while (engine.searchPly > 0) engine.undoMove();  // what a search left on the board
      giveUpComputerTurn(messages::NoSolution);
    }
    workerFinished();
  };
  if (!runWorkerInline) {
    try {
      std::thread(turn).detach();
      return;
    } catch (const std::system_error&) {
      // No thread to be had: the turn runs here instead.
    }
  }
  turn();
}

void Game::workerFinished() {
  // The worker's very last action: after it the Game may be destroyed.
  std::lock_guard lock(workerMutex_);
  workerRunning_ = false;
  workerChanged_.notify_all();
}

void Game::shutdown() {
  {
    std::lock_guard lock(workerMutex_);
    shuttingDown_ = true;
    workerChanged_.notify_all();  // ends the pause before an animation at once
  }
  engine.requestStop();
  waitForWorker();
}

void Game::pauseBeforeAnimation(int32_t ms) {
  std::unique_lock lock(workerMutex_);
  workerChanged_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return shuttingDown_; });
}

bool Game::gameFull() const {
  return engine.undoCount >= MaxGamePlies || record.plyCount >= MaxGamePlies;
}

// ---- The worker -----------------------------------------------------------------------------

void Game::computerTurnWorker(const WorkerTask& task) {
  if (task.hint) {
    searchHint(task);
    return;
  }
  // The root list and the search limits.
  engine.generateMoves();
  engine.timeLimitMs = task.thinkingTimeMs;
  engine.depthLimit = computerDepthLimit_;
  animation.navigationStep = false;

  // A submitted human move; before the computer's first move as White there is none.
  const Side side = computerSide;
  const bool computerOpens =
      record.humanPlaysBlack && record.plyCount == 0 && engine.sideToMove == Side::White;
  if (!computerOpens && side == Side::Empty) {
    validateHumanMove();
    return;
  }

  // The computer's move.
  if (engine.sideToMove == side) {
    playComputerMove(task);
    return;
  }

  // Nobody's move to make here.
  std::lock_guard published(viewMutex_);
  statusLine.clear();
  inputAllowed.store(true, std::memory_order_release);
}

void Game::refuseHumanMove(const char* message) {
  std::lock_guard published(viewMutex_);
  statusLine.set(message);
  // The engine board still holds the position before the attempt (as does its snapshot).
  showEngineBoard();
  clearFile(pickTo);
  clearFile(pickFrom);
  awaitingFirstPick = true;
  pickHighlight = false;
  inputAllowed.store(true, std::memory_order_release);
}

void Game::validateHumanMove() {
  const FileRank from = pickFrom;
  const FileRank to = pickTo;

  if (gameFull()) {
    refuseHumanMove(messages::GameFull);
    return;
  }

  // The move between the two squares; a promotion becomes a queen unless a typed move named
  // another piece.
  const PieceKind promotion = pickPromotion_.exchange(PieceKind::Empty);
  if (!playGameMove(engine, from, to, promotion)) {
    refuseHumanMove(messages::IllegalMove);
    return;
  }
  const PositionState reached = engine.classifyPosition();

  // The move is made and published as one: the record, the game-end message, the animation of
  // the human's piece, and the clocks (the human's stops, the computer's runs, none after a
  // mate or a stalemate).
  if (beforePublishing_) beforePublishing_();
  std::lock_guard published(viewMutex_);
  recordMoveMade();
  announce(reached);
  if (whilePublishing_) whilePublishing_();
  clearHint();
  animation.start(from, to);
  runClock(clockOfSideToMove(noMoveLeft(reached)), true);
  inputAllowed.store(true, std::memory_order_release);
}

void Game::giveUpComputerTurn(const char* message) {
  std::lock_guard published(viewMutex_);
  statusLine.set(message);
  computerSide = Side::Empty;
  clearFile(pickTo);
  awaitingFirstPick = true;
  pickHighlight = false;
  inputAllowed.store(true, std::memory_order_release);
}

void Game::playComputerMove(const WorkerTask& task) {
  // Thinking.
  {
    std::lock_guard published(viewMutex_);
    statusLine.set(messages::Thinking);
    inputAllowed.store(false, std::memory_order_release);
  }
  if (gameFull()) {
    giveUpComputerTurn(messages::GameFull);
    return;
  }

  // The search rewrites the status line after every iteration. The full level is the search
  // itself; a level below it chooses within its limits.
  Move best;
  if (task.level >= FullLevel) {
    engine.runSearch(true, task.showThinking);
    best = engine.principalVariation[0][0];
  } else {
    best = searchLevelMove(task);
  }

  // No move: mated, stalemated, or stopped before the first move was scored.
  if (best.isNone()) {
    giveUpComputerTurn(messages::NoSolution);
    return;
  }

  // The answer, then the move.
  const std::string text = moveToText(best);
  if (!playGameMove(engine, best)) {
    giveUpComputerTurn(messages::NoSolution);
    return;
  }
  const PositionState reached = engine.classifyPosition();

  // The answer is said and the piece about to move is highlighted for a moment before it goes.
  const FileRank from = originOfText(text);
  const FileRank to = destinationOfText(text);
  {
    std::lock_guard published(viewMutex_);
    statusLine.set(std::string(messages::ComputersAnswer) + shortMoveText(text));
    announce(reached);
    pickTo = from;
    pickHighlight = true;
  }
  pauseBeforeAnimation(task.answerPauseMs);

  // The move is published as one: the record, its animation and the selection, and the clocks
  // (the computer's stops, the human's runs, none after a mate or a stalemate); input is
  // allowed again last of all.
  if (beforePublishing_) beforePublishing_();
  std::lock_guard published(viewMutex_);
  recordMoveMade();
  if (whilePublishing_) whilePublishing_();
  clearHint();
  // A move played, whatever the last animation was (a browsing step leaves handOver false):
  // its arrival catches the view up with the game.
  animation.handOver = true;
  animation.start(from, to);
  pickHighlight = true;
  pickTo = to;
  awaitingFirstPick = true;
  clearFile(pickFrom);
  runClock(clockOfSideToMove(noMoveLeft(reached)), true);
  inputAllowed.store(true, std::memory_order_release);
}

void Game::recordMoveMade() {
  const int plies = ++record.plyCount;
  followListTop(plies);
  movesMade_.fetch_add(1, std::memory_order_relaxed);
}

// ---- Levels and the hint --------------------------------------------------------------------

Move Game::searchLevelMove(const WorkerTask& task) {
  const int32_t started = readClockMs();
  const LevelChoice choice =
      chooseLevelMove(engine, task.level, levelRandom_, true, task.showThinking);
  // The answer comes after a natural pause, counted from the start of the search. The pause is
  // drawn whether or not it is waited, so the moves are the same either way.
  const int32_t pauseMs =
      std::min(LevelPauseMinMs + levelRandom_.below(LevelPauseMaxMs - LevelPauseMinMs + 1),
               task.thinkingTimeMs);
  const int32_t spentMs = int32_t(uint32_t(readClockMs()) - uint32_t(started));
  if (levelPause_ && !choice.move.isNone() && pauseMs > spentMs)
    pauseBeforeAnimation(pauseMs - spentMs);
  return choice.move;
}

void Game::clearHint() {
  clearFile(hintFrom_);
  clearFile(hintTo_);
}

void Game::requestHint() {
  // A second request takes the hint away.
  if (hintFrom_.load().file != 0) {
    clearHint();
    statusLine.clear();
    return;
  }
  const Side human = record.humanPlaysBlack ? Side::Black : Side::White;
  const char* refusal = nullptr;
  if (demoMode) {
    refusal = messages::NoHintInDemo;
  } else if (!inputAllowed || animation.isActive() || engine.sideToMove != human) {
    refusal = messages::NoHintNow;
  } else if (record.viewedPly < record.plyCount) {
    refusal = messages::NoHintBrowsing;
  } else {
    // No worker runs: the engine is this thread's.
    engine.searchPly = 0;
    engine.generateMoves();
    if (noMoveLeft(engine.classifyPosition())) refusal = messages::NoHintGameOver;
  }
  if (refusal) {
    statusLine.set(refusal);
    return;
  }
  startComputerTurn(true);
}

void Game::searchHint(const WorkerTask& task) {
  engine.timeLimitMs = std::min(task.thinkingTimeMs, HintTimeMs);
  engine.depthLimit = hintDepthLimit_;
  engine.runSearch(false);
  const Move best = engine.principalVariation[0][0];
  engine.searchPly = 0;
  engine.generateMoves();
  std::lock_guard published(viewMutex_);
  if (!best.isNone()) {
    hintFrom_ = fileRankOf(best.from());
    hintTo_ = fileRankOf(best.to());
    statusLine.set(std::string(messages::Hint) + moveToText(best));
  }
  inputAllowed.store(true, std::memory_order_release);
}

// ---- Game end -------------------------------------------------------------------------------

PositionState Game::classifyAndAnnounce() {
  const PositionState state = engine.classifyPosition();
  announce(state);
  return state;
}

void Game::announce(PositionState state) {
  const char* result = nullptr;
  switch (state) {
    case PositionState::InPlay:
      return;
    case PositionState::WhiteMated:
      result = messages::BlacksWin;
      break;
    case PositionState::BlackMated:
      result = messages::WhitesWin;
      break;
    case PositionState::Stalemate:
      result = messages::Draw;
      break;
    case PositionState::RepetitionDraw:
      result = messages::DrawRepetitions;
      break;
    case PositionState::FiftyMoveDraw:
      result = messages::DrawFiftyMoves;
      break;
  }
  statusLine.clear();
  resultLine.set(result);
}

}  // namespace korvelan
