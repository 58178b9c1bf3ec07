// The tests' way into a Game: the set-ups no player's command can make (a clock total, a chosen
// pair of squares, a board shown, a turn to nobody), the worker run in-line, and the steps of a
// turn one at a time. Everything the tests read goes through Game::view.
#pragma once

#include <functional>
#include <utility>

#include "game/game.h"

namespace korvelan {

class GameTestSeam {
 public:
  // The worker's body on the calling thread (in-line) or a thread of its own, and the pause
  // between the computer's move and its animation.
  static void setInlineWorker(Game& game, bool inlineWorker) {
    game.runWorkerInline = inlineWorker;
  }
  static void setAnswerPause(Game& game, int ms) { game.answerPauseMs = ms; }
  // The natural pause of the levels below the full one; the seed of the next new game; the
  // depth limits of the hint's and the computer's searches (10 in the program).
  static void setLevelPause(Game& game, bool pause) { game.levelPause_ = pause; }
  static void seedNextGame(Game& game, uint64_t seed) { game.nextLevelSeed_ = seed; }
  static void setHintDepth(Game& game, int depth) { game.hintDepthLimit_ = depth; }
  static void setComputerDepth(Game& game, int depth) { game.computerDepthLimit_ = depth; }

  // ---- The steps of a turn
  // The two picks of a move already made: the worker validates from -> to, for either side.
  static void submit(Game& game, FileRank from, FileRank to) {
    select(game, from, to, true, false);
    game.submitHumanMove();
  }
  static void submitHumanMove(Game& game) { game.submitHumanMove(); }
  static void startComputerTurn(Game& game) { game.startComputerTurn(); }
  // The end of the animation as the frame's arrival makes it, with the hand-over given, or with
  // the request's own (as it was stored, before a castling's king hands over to its rook); no
  // rook phase follows.
  static void finish(Game& game, bool handOver) { game.finishMoveAnimation(handOver); }
  static void finish(Game& game) { game.finishMoveAnimation(game.animation.handOver); }
  static void resumeFromViewedPly(Game& game) { game.resumeFromViewedPly(); }
  static void commitDisplay(Game& game) { game.commitDisplay(); }
  static void followListTop(Game& game, int n) { game.followListTop(n); }

  // ---- Set-ups
  static void setComputerSide(Game& game, Side side) { game.computerSide = side; }
  static void setDemoMode(Game& game, bool demo) { game.demoMode = demo; }
  static void setDemoFrameCount(Game& game, int frames) { game.demoFrameCount = frames; }
  static void setInputAllowed(Game& game, bool allowed) { game.inputAllowed = allowed; }
  static void setHumanPlaysBlack(Game& game, bool black) { game.record.humanPlaysBlack = black; }
  static void select(Game& game, FileRank from, FileRank to, bool highlight,
                     bool awaitingFirstPick) {
    game.pickFrom = from;
    game.pickTo = to;
    game.pickHighlight = highlight;
    game.awaitingFirstPick = awaitingFirstPick;
  }
  static void setPlies(Game& game, int plyCount, int viewedPly) {
    game.record.plyCount = plyCount;
    game.record.viewedPly = viewedPly;
  }
  static void setViewedPly(Game& game, int ply) { game.record.viewedPly = ply; }
  static void setListTop(Game& game, int top) { game.record.listTop = top; }
  static void setSteppedBack(Game& game, bool back) { game.steppedBack = back; }
  static void requestMoveSound(Game& game) { game.moveSoundRequested = true; }
  // An animation request: the squares alone (the flags as they are), or with its flags.
  static void startAnimation(Game& game, FileRank from, FileRank to) {
    game.animation.start(from, to);
  }
  static void animate(Game& game, FileRank from, FileRank to, bool handOver, bool navigationStep) {
    game.animation.handOver = handOver;
    game.animation.navigationStep = navigationStep;
    game.animation.start(from, to);
  }
  static void setHandOver(Game& game, bool handOver) { game.animation.handOver = handOver; }
  // The request's hand-over as stored (the view's says false while a castling's king travels).
  static bool storedHandOver(const Game& game) { return game.animation.handOver; }
  // Ends a request without an arrival.
  static void stopAnimation(Game& game) { game.animation.active = false; }

  // ---- The board
  // The record whole, the snapshot tables included.
  static const GameRecord& record(const Game& game) { return game.record; }
  static Engine& engine(Game& game) { return game.engine; }
  static BoardImage snapshot(const Game& game, int ply) { return game.snapshotImage(ply); }
  static void storeSnapshot(Game& game, int ply) { game.storeSnapshot(ply); }
  static void restoreSnapshot(Game& game, int ply) { game.restoreSnapshot(ply); }
  static void show(Game& game, const BoardImage& image) { game.record.display.write(image); }

  // ---- The clocks
  static void setClockTotals(Game& game, double humanSeconds, double computerSeconds) {
    game.record.humanSeconds = humanSeconds;
    game.record.computerSeconds = computerSeconds;
  }
  static void setHumanSeconds(Game& game, double seconds) { game.record.humanSeconds = seconds; }
  static void setComputerSeconds(Game& game, double seconds) {
    game.record.computerSeconds = seconds;
  }
  static void setHumanTurnStart(Game& game, double ms) { game.record.humanTurnStartMs = ms; }
  static void setComputerTurnStart(Game& game, double ms) { game.record.computerTurnStartMs = ms; }
  static void setComputerClockRunning(Game& game, bool running) {
    game.record.computerClockRunning = running;
  }
  // The computer's clock flag as stored (the view's runningClock is None while both are stopped).
  static bool computerClockRunning(const Game& game) { return game.record.computerClockRunning; }

  // ---- Latches in the worker, on its thread when it publishes a move made (the human's
  // validated or the computer's): just before it takes the view's lock, and halfway through the
  // publication under the lock (the record has the move, the animation is not requested yet).
  static void beforePublishing(Game& game, std::function<void()> hook) {
    game.beforePublishing_ = std::move(hook);
  }
  static void whilePublishing(Game& game, std::function<void()> hook) {
    game.whilePublishing_ = std::move(hook);
  }
};

}  // namespace korvelan
