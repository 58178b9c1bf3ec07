// The board click: the human's two picks of a move. The first pick chooses one of the human's
// pieces and highlights its square; the second hands the pair to the worker, which plays the
// move or answers "Illegal move...". Clicking the chosen piece again puts it down.
#pragma once

#include <optional>

#include "game/game.h"

namespace korvelan::board {

// One click on the board, with the square under the pointer (none: the click missed the board).
// The click handling has already cleared the message lines and set the animation's hand-over.
//
// Refused, with no effect at all, in the title demo, while a computer turn owns the engine and
// while a move is on its way (its animation still running): the record is then ahead of the
// board on the screen, and a pick would cut the arriving move off.
//
// A pick while an earlier position is shown cuts the game back to it first. When the position
// shown is one in which the computer is to move, the computer's turn starts and the pick chooses
// nothing.
void boardClick(Game& game, std::optional<FileRank> target);

}  // namespace korvelan::board
