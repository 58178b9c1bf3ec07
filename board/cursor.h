// The keyboard's cursor square on the board: shown and hidden by its key, moved one square at a
// time by the arrow keys in the direction each points on the screen, and picking or placing at
// its square as a click there does (the application carries the pick out).
#pragma once

#include <cstdint>

#include "board/camera.h"
#include "game/game.h"

namespace korvelan::board {

// The four arrow keys, as they point on the screen.
enum class CursorDirection : uint8_t { Left, Right, Up, Down };

// The cursor as the application keeps it. Hidden, the arrow keys turn and tilt the camera.
struct BoardCursor {
  bool shown = false;
  FileRank square{5, 2};  // e2
};

// The square next to `square` in the direction an arrow key points on the screen, as `camera`
// shows the board (its turn, tilt, view and projection): of the four neighbours across the
// square's sides, the one whose centre is drawn farthest that way from the square's own. Up
// thus goes along the file or rank that points most nearly away from the player, Right along the
// one that points most nearly to the right; at a turn between two quarter turns the nearer one
// counts. At the board's edge the square stays as it is.
FileRank cursorStep(FileRank square, CursorDirection direction, const Camera& camera);

// Where the cursor first shows: the square the human's last move in the position shown went
// to; before the human has moved, e2 for White and e7 for Black.
FileRank cursorStart(const GameView& view);

}  // namespace korvelan::board
