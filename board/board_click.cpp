#include "board/board_click.h"

namespace korvelan::board {

namespace {

void clearFile(std::atomic<FileRank>& square) {
  FileRank s = square.load();
  s.file = 0;
  square.store(s);
}

}  // namespace

void boardClick(Game& game, std::optional<FileRank> target) {
  if (game.demoMode || !game.inputAllowed || game.animation.isActive()) return;

  // 1. A new pick clears the messages and the mark.
  game.statusLine.clear();
  game.resultLine.clear();
  clearFile(game.pickTo);

  // 2.-3. The square under the pointer.
  if (!target) return;
  const FileRank t = *target;
  game.pickTo = t;

  // 4. Playing on from an earlier position cuts the game back to it. If the computer is to move
  //    there, it moves now; the pick is not the human's.
  const Side human = game.record.humanPlaysBlack ? Side::Black : Side::White;
  if (game.record.viewedPly != game.record.plyCount) {
    game.resumeFromViewedPly();
    if (game.engine.sideToMove != human) {
      game.pickTo = FileRank{};
      game.pickHighlight = false;
      game.awaitingFirstPick = true;
      game.computerSide = game.engine.sideToMove;
      game.startComputerTurn();
      return;
    }
  }

  // 5. What the pick means, from the selection and the engine board.
  const FileRank from = game.pickFrom;
  bool highlighted = game.pickHighlight;
  const bool firstPick = game.awaitingFirstPick;
  const int sq = squareOf(t);
  const Side colour = game.engine.boardColour[sq];
  const PieceKind piece = game.engine.boardPiece[sq];

  // a. The chosen piece is clicked again: it is put down.
  if (highlighted && t == from) {
    game.awaitingFirstPick = true;
    game.pickHighlight = false;
    return;
  }
  // b. A highlight left over (from the last move) is dropped before a first pick.
  if (highlighted && firstPick) {
    game.pickHighlight = false;
    highlighted = false;
  }
  if (!highlighted) {
    // c. Not one of the human's pieces: nothing chosen.
    if (colour != human) {
      game.pickTo = FileRank{};
      game.pickHighlight = false;
      game.awaitingFirstPick = true;
      return;
    }
    // d. The first pick: the piece is chosen and its square highlighted.
    if (piece != PieceKind::Empty && firstPick) {
      game.pickFrom = t;
      game.pickHighlight = true;
      game.awaitingFirstPick = false;
      game.statusLine.clear();
      game.resultLine.clear();
      return;
    }
    // e. Any other pick with nothing chosen.
    game.pickHighlight = false;
    clearFile(game.pickTo);
    return;
  }
  // f. The chosen square has been emptied meanwhile (or none is chosen).
  if (!onBoard(from) || game.engine.boardPiece[squareOf(from)] == PieceKind::Empty) {
    game.pickHighlight = false;
    clearFile(game.pickTo);
    return;
  }
  // g. The second pick: the worker validates pickFrom -> pickTo. The destination stays
  //    highlighted while it runs.
  game.submitHumanMove();
}

}  // namespace korvelan::board
