// The game record and its commands: new game, take-back, replay, browsing, the colour switch,
// the cut-back from a browsed position, the end of every animated move and the title demo's
// per-frame step; and the view of it all.
#include "game/game.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <utility>

namespace korvelan {

namespace {

// Pauses of the title demo, in frames of a 60 Hz display without an animation, whatever the
// rate the demo is drawn at: a third of a second between moves, 25 seconds on the end.
constexpr double DemoFramesPerSecond = 60.0;
constexpr int DemoMovePauseFrames = 20;
constexpr int DemoEndPauseFrames = 1500;

constexpr float PlayCameraDistance = 23.5f;
constexpr float DemoCameraDistance = 22.0f;

BoardImage startingImage() {
  BoardImage image;
  image.piece = initialPiece;
  image.colour = initialColour;
  return image;
}

}  // namespace

// ---- Shared values ----------------------------------------------------------------------------

std::string MessageLine::get() const {
  std::lock_guard lock(mutex_);
  return text_;
}

void MessageLine::set(std::string text) {
  std::lock_guard lock(mutex_);
  text_ = std::move(text);
}

BoardImage DisplayBoard::read() const {
  std::lock_guard lock(mutex_);
  return image_;
}

void DisplayBoard::write(const BoardImage& image) {
  std::lock_guard lock(mutex_);
  image_ = image;
}

void DisplayBoard::setSquare(int sq, PieceKind piece, Side colour) {
  std::lock_guard lock(mutex_);
  image_.piece[sq] = piece;
  image_.colour[sq] = colour;
}

void MoveAnimation::start(FileRank from, FileRank to) {
  fromFile.store(from.file, std::memory_order_relaxed);
  fromRank.store(from.rank, std::memory_order_relaxed);
  toFile.store(to.file, std::memory_order_relaxed);
  toRank.store(to.rank, std::memory_order_relaxed);
  active.store(true, std::memory_order_release);
}

std::string formatClock(double seconds) {
  const double hours = std::floor(seconds / 3600);
  const double minutes = std::floor(std::fmod(seconds / 60, 60));
  const double secs = std::floor(std::fmod(seconds, 60));
  char text[64];
  std::snprintf(text, sizeof text, "%02.0f:%02.0f:%02.0f", hours, minutes, secs);
  return text;
}

double secondsSince(double clockReadingMs) {
  const uint32_t start = uint32_t(int32_t(clockReadingMs));
  return double(int32_t(uint32_t(readClockMs()) - start)) / 1000;
}

int lastListTop(int plyCount) {
  if (plyCount < 10) return 0;
  return plyCount % 2 == 0 ? plyCount - 10 : plyCount - 9;
}

std::string GameView::moveText(int ply) const {
  if (ply < 0 || ply >= plyCount || ply >= int(moves.size())) return "------";
  const PlayedMove& played = moves[size_t(ply)];
  const FileRank from = fileRankOf(played.move.from());
  const FileRank to = fileRankOf(played.move.to());
  return squaresToText(from.file, from.rank, to.file, to.rank, played.mover, true);
}

std::string GameView::listCellText(int cell) const {
  if (listOffset == 1 && cell == 0) return "...";
  return moveText(cell - listOffset);
}

// ---- Construction ---------------------------------------------------------------------------

Game::Game(Engine& engine_, const Settings& settings) : engine(engine_), settings_(settings) {
  resetGameRecord();
  // The search's progress line after every iteration goes to the status line.
  engine.report = [this](const std::string& text) { statusLine.set(text); };
}

Game::~Game() {
  shutdown();
  engine.report = nullptr;
}

// ---- The view ---------------------------------------------------------------------------------

AnimationRequest Game::animationRequest(const BoardImage& shown) const {
  AnimationRequest a;
  a.active = animation.isActive();  // acquire: the squares below belong to this request
  a.from = {int8_t(animation.fromFile.load()), int8_t(animation.fromRank.load())};
  a.to = {int8_t(animation.toFile.load()), int8_t(animation.toRank.load())};
  a.handOver = animation.handOver;
  a.navigationStep = animation.navigationStep;
  // The king of a castling: the turn passes after its rook.
  if (a.active && !a.navigationStep && onBoard(a.from) && std::abs(a.from.file - a.to.file) == 2 &&
      shown.piece[squareOf(a.from)] == PieceKind::King) {
    a.handOver = false;
  }
  return a;
}

std::unique_ptr<Engine> positionBefore(const GameView& view, int ply) {
  auto engine = std::make_unique<Engine>();
  if (view.startFen.empty()) {
    engine->resetPosition();
  } else if (!engine->setFromFen(view.startFen)) {
    return nullptr;
  }
  engine->searchPly = 0;
  engine->generateMoves();
  for (int i = 0; i < ply; ++i) {
    if (!playGameMove(*engine, view.moves[size_t(i)].move)) return nullptr;
  }
  return engine;
}

GameView Game::view() const {
  GameView v;
  std::lock_guard lock(viewMutex_);
  v.board = record.display.read();
  v.pickFrom = pickFrom;
  v.pickTo = pickTo;
  v.pickHighlight = pickHighlight;
  v.awaitingFirstPick = awaitingFirstPick;
  v.hintFrom = hintFrom_;
  v.hintTo = hintTo_;
  v.levelSeed = levelSeed_;
  v.animation = animationRequest(v.board);

  v.plyCount = record.plyCount;
  v.viewedPly = record.viewedPly;
  v.listTop = record.listTop;
  v.steppedBack = steppedBack;
  v.moves.reserve(size_t(v.plyCount));
  for (int ply = 0; ply < v.plyCount; ++ply) {
    const Move move = moveAt(ply);
    v.moves.push_back({move, PieceKind(record.snapshotPiece[ply][move.from()])});
  }

  v.humanPlaysBlack = record.humanPlaysBlack;
  v.humanSeconds = record.humanSeconds;
  v.computerSeconds = record.computerSeconds;
  v.humanClock = humanClockSeconds();
  v.computerClock = computerClockSeconds();
  v.whiteClock = v.humanPlaysBlack ? v.computerClock : v.humanClock;
  v.blackClock = v.humanPlaysBlack ? v.humanClock : v.computerClock;
  switch (runningClock()) {
    case Clock::None:
      v.runningClock = RunningClock::None;
      break;
    case Clock::Human:
      v.runningClock = RunningClock::Human;
      break;
    case Clock::Computer:
      v.runningClock = RunningClock::Computer;
      break;
  }
  v.clockLine =
      "Whites   " + formatClock(v.whiteClock) + "        Blacks    " + formatClock(v.blackClock);

  v.statusLine = statusLine.get();
  v.resultLine = resultLine.get();

  v.demoMode = demoMode;
  v.inputAllowed = inputAllowed;
  v.computerSide = computerSide;
  v.replayRequested = replayRequested;
  v.moveSoundRequested = moveSoundRequested;
  v.movesMade = movesMade_.load(std::memory_order_relaxed);
  v.animationRestarts = animationRestarts_;
  v.startFen = start_.fen;
  v.firstMoveNumber = start_.moveNumber;
  v.listOffset = listOffset();
  return v;
}

GameChanges Game::takeChanges() {
  return std::exchange(changes_, GameChanges{});
}

void Game::restartAnimation() {
  ++animationRestarts_;
}

// ---- Snapshots and the display ------------------------------------------------------------

void Game::storeSnapshot(int ply) {
  for (int sq = 0; sq < 64; ++sq) {
    record.snapshotPiece[ply][sq] = int8_t(engine.boardPiece[sq]);
    record.snapshotColour[ply][sq] = int8_t(engine.boardColour[sq]);
  }
}

BoardImage Game::snapshotImage(int ply) const {
  BoardImage image;
  for (int sq = 0; sq < 64; ++sq) {
    image.piece[sq] = PieceKind(record.snapshotPiece[ply][sq]);
    image.colour[sq] = Side(record.snapshotColour[ply][sq]);
  }
  return image;
}

void Game::restoreSnapshot(int ply) {
  const BoardImage image = snapshotImage(ply);
  engine.loadBoard(image.piece.data(), image.colour.data());
}

void Game::showEngineBoard() {
  BoardImage image;
  for (int sq = 0; sq < 64; ++sq) {
    image.piece[sq] = engine.boardPiece[sq];
    image.colour[sq] = engine.boardColour[sq];
  }
  record.display.write(image);
}

void Game::commitDisplay() {
  showEngineBoard();
  const int plies = record.plyCount;
  if (record.viewedPly == plies) storeSnapshot(plies);
}

void Game::resetGameRecord() {
  const BoardImage start = startingImage();
  record.display.write(start);
  for (int k = 0; k < SnapshotCount; ++k) {
    for (int sq = 0; sq < 64; ++sq) {
      record.snapshotPiece[k][sq] = int8_t(start.piece[sq]);
      record.snapshotColour[k][sq] = int8_t(start.colour[sq]);
    }
  }
  record.plyCount = 0;
  record.viewedPly = 0;
}

void Game::followListTop(int n) {
  n += listOffset();  // the list's cells
  if (n < 10) return;
  record.listTop = (n % 2 == 0) ? n - 10 : n - 9;
}

void Game::clearFile(std::atomic<FileRank>& square) {
  FileRank s = square.load();
  s.file = 0;
  square.store(s);
}

// ---- Moves at game level --------------------------------------------------------------------

namespace {

void rootListAgain(Engine& engine) {
  engine.searchPly = 0;
  engine.generateMoves();
}

}  // namespace

bool playGameMove(Engine& engine, std::string_view text) {
  const std::optional<int> index = engine.findMove(text);
  return index && playGameMove(engine, engine.moveStack[*index].move);
}

bool playGameMove(Engine& engine, FileRank from, FileRank to, PieceKind promotion) {
  if (!onBoard(from) || !onBoard(to)) return false;
  std::string text = squaresToText(from.file, from.rank, to.file, to.rank, PieceKind::Empty, false);
  switch (promotion) {
    case PieceKind::Knight:
      text += 'n';
      break;
    case PieceKind::Bishop:
      text += 'b';
      break;
    case PieceKind::Rook:
      text += 'r';
      break;
    case PieceKind::Queen:
      text += 'q';
      break;
    default:
      break;
  }
  return playGameMove(engine, text);
}

bool playGameMove(Engine& engine, Move move) {
  if (!engine.playMove(move)) return false;
  rootListAgain(engine);
  return true;
}

void takeBackGameMoves(Engine& engine, int count) {
  for (; count > 0; --count) engine.undoMove();
  rootListAgain(engine);
}

// The game's moves after position `ply` go for good. They are taken back from the position
// they lead to (while browsing, the engine board holds the viewed one); the engine board is then
// snapshot `ply`.
void Game::takeBackTo(int ply) {
  restoreSnapshot(record.plyCount);
  takeBackGameMoves(engine, record.plyCount - ply);
  record.plyCount = ply;
  restoreSnapshot(ply);
}

// ---- Commands -------------------------------------------------------------------------------

void Game::newGame() {
  // A running worker owns the engine; the menus refuse "New game" then, and so does this.
  if (!inputAllowed) return;

  // Nothing moves any more.
  animation.handOver = true;
  restartAnimation();
  animation.active.store(false, std::memory_order_release);
  pickHighlight = false;
  moveSoundRequested = false;
  replayRequested = false;

  // The starting position everywhere.
  start_ = GameStart{};
  playedDate_ = pgnDateToday();
  engine.resetPosition();
  resetGameRecord();
  engine.generateMoves();
  commitDisplay();

  // No square chosen, no hint; the computer's choices from a seed of their own.
  clearFile(pickTo);
  clearFile(pickFrom);
  clearHint();
  levelSeed_ = nextLevelSeed_
                   ? *nextLevelSeed_
                   : (uint64_t(std::random_device{}()) << 32) ^ uint64_t(std::random_device{}());
  nextLevelSeed_.reset();
  levelRandom_.reseed(levelSeed_);

  // The message and the counters.
  statusLine.set(messages::NewGame);
  record.humanSeconds = 0;
  record.computerSeconds = 0;
  record.viewedPly = 0;
  record.plyCount = 0;
  record.listTop = 0;

  // The camera.
  changes_.cameraDistance = demoMode ? DemoCameraDistance : PlayCameraDistance;

  // Both turns start now; the clock of the side to move runs.
  const double now = readClockMs();
  record.humanTurnStartMs = now;
  record.computerTurnStartMs = now;
  runClock(clockOfSideToMove(false), false);

  // With the human playing Black the computer opens the new game.
  if (record.humanPlaysBlack && !demoMode) {
    computerSide = engine.sideToMove;
    startComputerTurn();
  }
}

void Game::leaveDemo() {
  if (!demoMode || !inputAllowed) return;
  demoMode = false;
  changes_.gameLighting = true;
  record.humanPlaysBlack = false;
  changes_.menuClosed = true;
  newGame();
  changes_.cameraAnglesReset = true;
}

void Game::playDemoGame(const std::filesystem::path& path) {
  if (!demoMode) return;
  loadGame(path);
  clearMessages();
  record.viewedPly = 0;
}

void Game::handOverNextArrival() {
  if (!demoMode && !animation.isActive()) animation.handOver = true;
}

void Game::moveListForward() {
  const int top = record.listTop;
  if (top < lastListTop(record.plyCount + listOffset())) record.listTop = top + 2;
}

void Game::moveListBack() {
  const int top = record.listTop;
  if (top > 1) record.listTop = top - 2;
}

void Game::showStatus(std::string text) {
  statusLine.set(std::move(text));
}
void Game::showResult(std::string text) {
  resultLine.set(std::move(text));
}
void Game::clearStatus() {
  statusLine.clear();
}

void Game::clearMessages() {
  statusLine.clear();
  resultLine.clear();
}

void Game::cancelMove() {
  if (demoMode || !inputAllowed || animation.isActive() || record.plyCount < 2) return;

  // One move of each side goes; the board is the snapshot of the position before them.
  const int plies = record.plyCount - 2;
  takeBackTo(plies);
  record.viewedPly = plies;
  animation.handOver = true;

  // The board shown is the position taken back to, unmarked, with its message.
  commitDisplay();
  followListTop(plies);
  pickHighlight = false;
  clearFile(pickTo);
  clearHint();
  statusLine.set(messages::MoveCanceled);
  // The clocks are not rewound; after a game end the side to move's clock runs again.
  runClock(clockOfSideToMove(false), false);

  // After a game the computer could not go on (mated, stalemated, no move found), taking back
  // two plies leaves it to move: it plays again rather than leaving the board to nobody.
  const Side human = record.humanPlaysBlack ? Side::Black : Side::White;
  if (engine.sideToMove != human) {
    computerSide = engine.sideToMove;
    startComputerTurn();
  }
}

void Game::replayLastMove() {
  if (demoMode || !inputAllowed || animation.isActive() || record.plyCount < 1) return;
  record.display.write(snapshotImage(record.plyCount - 1));
  pickHighlight = true;
  replayRequested = true;
}

void Game::browseTo(int ply, FileRank from, FileRank to) {
  restoreSnapshot(ply);
  pickFrom = from;
  pickTo = to;
  animation.start(from, to);
}

void Game::previousMove() {
  if (demoMode || !inputAllowed || animation.isActive()) return;

  // A browsing step: the marked square goes out and the move list marks the move stepped
  // over, also when there is none.
  animation.handOver = false;
  animation.navigationStep = true;
  pickHighlight = false;
  steppedBack = true;
  clearHint();

  // At the starting position there is nothing to step back over.
  if (record.viewedPly <= 0) {
    record.viewedPly = 0;
    return;
  }
  const int viewed = --record.viewedPly;

  // The move is played backwards; the display still shows the later position.
  const Move move = moveAt(viewed);
  browseTo(viewed, fileRankOf(move.to()), fileRankOf(move.from()));

  // Keep the viewed ply inside the move list window.
  if (const int cell = viewed + listOffset(); record.listTop > cell) {
    int top = (cell % 2 == 0) ? cell - 10 : cell - 9;
    record.listTop = top < 0 ? 0 : top;
  }
}

void Game::nextMove() {
  if (demoMode || !inputAllowed || animation.isActive()) return;

  // As for a step back, the end of the game included.
  animation.handOver = false;
  animation.navigationStep = true;
  pickHighlight = false;
  steppedBack = false;

  // At the last position there is nothing to step over.
  if (record.viewedPly >= record.plyCount) {
    record.viewedPly = record.plyCount.load();
    return;
  }
  const int viewed = ++record.viewedPly;

  // The move is played forwards; the display still shows the earlier position.
  const Move move = moveAt(viewed - 1);
  browseTo(viewed, fileRankOf(move.from()), fileRankOf(move.to()));

  // Keep the viewed ply inside the move list window.
  followListTop(viewed);
}

void Game::switchSides() {
  if (!inputAllowed) return;
  if (record.humanPlaysBlack) {
    // Before the human's first move: nothing played yet, or only the computer's opening move
    // (a new game with the human as Black starts with it), which is taken back.
    if (engine.undoCount > 1 || (engine.undoCount == 1 && animation.isActive())) return;
    if (engine.undoCount == 1) takeBackOpeningMove();
    record.humanPlaysBlack = false;
    changes_.cameraBehind = Side::White;
    resultLine.set(messages::PlayWhites);
  } else {
    if (engine.undoCount != 0) return;
    resultLine.set(messages::PlayBlacks);
    record.humanPlaysBlack = true;
    changes_.cameraBehind = Side::Black;
    awaitingFirstPick = true;
  }
  runClock(clockOfSideToMove(false), false);
  // From a set-up position the side to move may be either player's.
  if (clockOfSideToMove(false) == Clock::Computer) {
    computerSide = engine.sideToMove;
    startComputerTurn();
  }
}

void Game::takeBackOpeningMove() {
  clearHint();
  takeBackTo(0);
  record.viewedPly = 0;
  record.listTop = 0;
  commitDisplay();
  pickHighlight = false;
  clearFile(pickTo);
  clearFile(pickFrom);
  awaitingFirstPick = true;
}

void Game::resumeFromViewedPly() {
  const int viewed = record.viewedPly;
  if (viewed == record.plyCount) return;

  // The plies after the viewed position are taken back for good.
  takeBackTo(viewed);
  animation.handOver = true;
  commitDisplay();
  followListTop(viewed);
  // The clocks are not rewound; the clock of the side to move in the viewed position runs.
  runClock(clockOfSideToMove(false), false);
}

bool Game::finishMoveAnimation(bool handOver) {
  // The piece has landed: the board shown is the committed position, its square marked.
  animation.active.store(false, std::memory_order_release);
  restartAnimation();
  if (handOver) record.viewedPly = record.plyCount.load();
  commitDisplay();
  pickHighlight = true;

  // The human's move has arrived: the computer's turn.
  if (handOver && computerSide == Side::Empty) {
    computerSide = engine.sideToMove;
    startComputerTurn();
  }

  // The move sound, once for each move that lands.
  moveSoundRequested = true;
  return true;
}

void Game::arrive() {
  const AnimationRequest arrived = animationRequest(record.display.read());
  if (!arrived.active) return;
  finishMoveAnimation(arrived.handOver);
  startRookPhase(arrived);
}

// The castling rook phase after the king has arrived: the committed board shows king and rook
// moved; the rook goes back to its corner and makes its own move.
void Game::startRookPhase(const AnimationRequest& king) {
  // Browsing steps show no rook; only a king's start square can begin a castling.
  if (king.navigationStep || king.from.file != 5) return;
  const int8_t rank = king.from.rank;
  if (rank != 1 && rank != 8) return;

  // Which castling, if the king stands where it lands.
  const BoardImage shown = record.display.read();
  const auto kingOn = [&](int8_t file) {
    return shown.piece[squareOf({file, rank})] == PieceKind::King;
  };
  FileRank rookFrom, rookTo;
  if (king.to == FileRank{7, rank} && kingOn(7)) {
    rookFrom = {8, rank};
    rookTo = {6, rank};
  } else if (king.to == FileRank{3, rank} && kingOn(3)) {
    rookFrom = {1, rank};
    rookTo = {4, rank};
  } else {
    return;
  }

  // The rook back on its corner.
  const Side side = rank == 1 ? Side::White : Side::Black;
  record.display.setSquare(squareOf(rookFrom), PieceKind::Rook, side);
  record.display.setSquare(squareOf(rookTo), PieceKind::Empty, side);

  // Its move; in play the turn passes when it arrives.
  if (!demoMode) animation.handOver = true;
  animation.start(rookFrom, rookTo);
}

bool Game::takeMoveSound() {
  return !demoMode && moveSoundRequested.exchange(false);
}

void Game::stepPlayback(float elapsedSeconds) {
  // The title demo: one move after every 20 quiet frames, the final position held for 1500,
  // then from the start again.
  if (demoMode && !animation.isActive()) {
    // Only frames without a piece in flight count: the pause begins when the move has landed,
    // so each move is seen to arrive and rest on its square before the next one starts,
    // however many frames its flight takes. A frame counts as the 60 Hz frames its time spans
    // (less a small allowance, so that rounding never ends a run of 1/60 s frames one early).
    demoFrameCount += std::max(double(elapsedSeconds), 0.0) * DemoFramesPerSecond;
    const double quietFrames = demoFrameCount - 1e-3;
    if (quietFrames > DemoMovePauseFrames) {
      if (record.viewedPly < record.plyCount) {
        const int viewed = ++record.viewedPly;
        demoFrameCount = 0;
        animation.handOver = false;
        animation.navigationStep = true;
        const Move move = moveAt(viewed - 1);
        const FileRank from = fileRankOf(move.from());
        const FileRank to = fileRankOf(move.to());
        // Black's short castling shows its rook as in a played castling.
        if (from == FileRank{5, 8} && to == FileRank{7, 8}) animation.navigationStep = false;
        browseTo(viewed, from, to);
      } else if (quietFrames > DemoEndPauseFrames) {
        record.viewedPly = 0;
        demoFrameCount = 0;
        restoreSnapshot(0);
        record.display.write(snapshotImage(0));
      }
    }
  }

  // "Replay the last move", requested by the menu in this frame's input.
  if (replayRequested) {
    replayRequested = false;
    const int plies = record.plyCount;
    // A take-back in the same frame may have left nothing to replay.
    if (plies < 1) {
      commitDisplay();
      return;
    }
    animation.handOver = false;
    const Move move = moveAt(plies - 1);
    browseTo(plies, fileRankOf(move.from()), fileRankOf(move.to()));
    record.viewedPly = plies;
  }
}

// ---- Clocks ---------------------------------------------------------------------------------

// One rule for the clocks, after a new game, a load, a take-back and every move: only the clock
// of the side to move runs, and none once that side has no move left, so no clock ever counts
// a player who is not thinking.

Game::Clock Game::runningClock() const {
  if (record.clocksStopped) return Clock::None;
  return record.computerClockRunning ? Clock::Computer : Clock::Human;
}

Game::Clock Game::clockOfSideToMove(bool gameOver) const {
  if (gameOver) return Clock::None;
  const Side human = record.humanPlaysBlack ? Side::Black : Side::White;
  return engine.sideToMove == human ? Clock::Human : Clock::Computer;
}

void Game::runClock(Clock clock, bool book) {
  const Clock running = runningClock();
  if (clock == running) return;
  // Stopped while the totals and the turn start change, so that a clock is never shown adding a
  // turn twice or running from a stale start.
  record.clocksStopped = true;
  if (book && running == Clock::Human) {
    record.humanSeconds = record.humanSeconds + secondsSince(record.humanTurnStartMs);
  } else if (book && running == Clock::Computer) {
    record.computerSeconds = record.computerSeconds + secondsSince(record.computerTurnStartMs);
  }
  if (clock == Clock::Human) record.humanTurnStartMs = readClockMs();
  if (clock == Clock::Computer) record.computerTurnStartMs = readClockMs();
  record.computerClockRunning = clock == Clock::Computer;
  record.clocksStopped = clock == Clock::None;  // last: the clock runs again from here
}

double Game::humanClockSeconds() const {
  const double total = record.humanSeconds;
  return runningClock() == Clock::Human ? total + secondsSince(record.humanTurnStartMs) : total;
}

double Game::computerClockSeconds() const {
  const double total = record.computerSeconds;
  return runningClock() == Clock::Computer ? total + secondsSince(record.computerTurnStartMs)
                                           : total;
}

}  // namespace korvelan
