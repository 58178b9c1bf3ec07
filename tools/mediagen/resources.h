// The program's icon and splash bitmap, drawn from the game's own models and bitmaps.
#pragma once

#include "image.h"

namespace mediagen {

// A classic knight before a green marble tile, size × size with an alpha channel.
Image icon(int size);
// 400 × 277: pieces on the board under the sky, with the title "KORVELAN 2".
Image splash();

}  // namespace mediagen
