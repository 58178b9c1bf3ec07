// The game's bitmaps, drawn procedurally: wood for the two piece sets, marble for the squares
// and the title, the marked squares, and the sky.
#pragma once

#include "image.h"

namespace mediagen {

Image lightWood();        // bois1: boxwood, set 1 white pieces
Image darkWood();         // bois2: rosewood, set 1 black pieces
Image modernLightWood();  // bois3: blond oak, set 2 white pieces
Image modernDarkWood();   // bois4: red-stained beech, set 2 black pieces
Image lightSquare();      // mat1: cream marble (also the board frame)
Image darkSquare();       // mat2: green marble
// mat3 / mat4: the square tinted gold inside a bright border.
Image markedSquare(const Image& square);
// mat5 / mat6: the square of a hint's move, tinted blue inside a pale border.
Image hintSquare(const Image& square);
Image titleMarble();  // marbre: white veined marble
Image sky();          // ciel: sky above a sea of clouds, 512 × 256, zenith at the top

}  // namespace mediagen
