// The chess pieces of both model sets. Every piece stands on y = 0 with its axis on the origin;
// the knight looks towards +z (towards Black's side of the board).
#pragma once

#include "mesh.h"

namespace mediagen {

enum class Piece { King, Queen, Rook, Knight, Bishop, Pawn };

// How finely set 1 is built: the pictures the generator draws once (splash, icon) take fine
// surfaces; the game's meshes, which a frame draws 32 times, are lighter.
enum class Detail { Picture, Game };

// Set 1: classic turned tournament pieces.
Mesh classicPiece(Piece piece, Detail detail);
// Set 2: modern faceted pieces.
Mesh modernPiece(Piece piece);

}  // namespace mediagen
