// The meshes shared by both model sets: the square, the board frame, the sky and the title.
#pragma once

#include "mesh.h"

namespace mediagen {

// A 3 × 3 tile centred on its origin, top face at y = 0, edges bevelled; the bitmap covers the
// top once.
Mesh squareTile();
// The frame round the 24 × 24 playing area and the slab under the squares, top of the squares
// at y = 0.
Mesh boardFrame();
// A sphere of radius 60 seen from inside; u round the horizon, v from the zenith down.
Mesh skyDome();
// "KORVELAN" in extruded block letters, centred on its origin, facing -z (the players).
Mesh titleLetters();

}  // namespace mediagen
