// The board's picks: what a click on a square means for the selection and the game.
#include <algorithm>
#include <memory>

#include "game/game.h"
#include "game/typed_move.h"

namespace korvelan {

void Game::pick(std::optional<FileRank> target) {
  if (demoMode || !inputAllowed || animation.isActive()) return;

  // A new pick clears the messages and the mark.
  statusLine.clear();
  resultLine.clear();
  clearFile(pickTo);

  // The square under the pointer.
  if (!target) return;
  const FileRank t = *target;
  pickTo = t;

  // Playing on from an earlier position cuts the game back to it. If the computer is to move
  // there, it moves now; the pick is not the human's.
  const Side human = record.humanPlaysBlack ? Side::Black : Side::White;
  if (record.viewedPly != record.plyCount) {
    resumeFromViewedPly();
    if (engine.sideToMove != human) {
      pickTo = FileRank{};
      pickHighlight = false;
      awaitingFirstPick = true;
      computerSide = engine.sideToMove;
      startComputerTurn();
      return;
    }
  }

  // What the pick means, from the selection and what stands on the square.
  const FileRank from = pickFrom;
  bool highlighted = pickHighlight;
  const bool firstPick = awaitingFirstPick;
  const int sq = squareOf(t);
  const Side colour = engine.boardColour[sq];
  const PieceKind piece = engine.boardPiece[sq];

  // a. The chosen piece is clicked again: it is put down.
  if (highlighted && t == from) {
    awaitingFirstPick = true;
    pickHighlight = false;
    return;
  }
  // b. A highlight left over (from the last move) is dropped before a first pick.
  if (highlighted && firstPick) {
    pickHighlight = false;
    highlighted = false;
  }
  if (!highlighted) {
    // c. Not one of the human's pieces: nothing chosen.
    if (colour != human) {
      pickTo = FileRank{};
      pickHighlight = false;
      awaitingFirstPick = true;
      return;
    }
    // d. The first pick: the piece is chosen and its square highlighted.
    if (piece != PieceKind::Empty && firstPick) {
      pickFrom = t;
      pickHighlight = true;
      awaitingFirstPick = false;
      statusLine.clear();
      resultLine.clear();
      return;
    }
    // e. Any other pick with nothing chosen.
    pickHighlight = false;
    clearFile(pickTo);
    return;
  }
  // f. The chosen square has been emptied meanwhile (or none is chosen).
  if (!onBoard(from) || engine.boardPiece[squareOf(from)] == PieceKind::Empty) {
    pickHighlight = false;
    clearFile(pickTo);
    return;
  }
  // g. The second pick: the worker validates pickFrom -> pickTo. The destination stays
  //    highlighted while it runs.
  submitHumanMove();
}

std::string Game::playTypedMove(std::string_view text) {
  if (demoMode) return messages::NotYourTurn;
  if (!inputAllowed || animation.isActive()) return messages::NotYourTurn;

  // The text is read in the position on the screen, on an engine of its own: nothing of the
  // game changes unless it names a legal move.
  const GameView v = view();
  const auto scratch = positionBefore(v, std::min(v.viewedPly, int(v.moves.size())));
  if (!scratch) return messages::IllegalMove;
  const Side human = record.humanPlaysBlack ? Side::Black : Side::White;
  if (scratch->sideToMove != human) return messages::NotYourTurn;
  if (noMoveLeft(scratch->classifyPosition())) return messages::NoMoveGameOver;
  const TypedMove typed = readTypedMove(*scratch, text);
  if (typed.reading != TypedReading::Found) return typed.message;

  // As the two picks: the messages go, playing on from an earlier position cuts the game back
  // to it, and the worker validates the move with its destination highlighted.
  statusLine.clear();
  resultLine.clear();
  resumeFromViewedPly();
  pickFrom = fileRankOf(typed.move.from());
  pickTo = fileRankOf(typed.move.to());
  pickHighlight = true;
  pickPromotion_ = typed.move.has(Promotion) ? PieceKind(typed.move.promotion()) : PieceKind::Empty;
  submitHumanMove();
  return "";
}

}  // namespace korvelan
