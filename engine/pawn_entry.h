// One entry of the evaluation's pawn cache: what a pawn structure contributes, whatever the
// pieces. Internal to engine/.
#pragma once

#include <cstdint>

#include "engine/bitboards.h"
#include "engine/engine.h"

namespace korvelan {

// What one pawn structure contributes, whatever the pieces.
struct Engine::PawnEntry {
  bitboards::Bitboard whitePawns =
      ~bitboards::Bitboard(0);  // an impossible pair marks an unused entry
  bitboards::Bitboard blackPawns = ~bitboards::Bitboard(0);
  int32_t pawnTerms = 0;             // White's pawn terms minus Black's
  int8_t rookBonus[2][8] = {};       // open or half-open file bonus of a rook per side and file
  int16_t queenSideShelter[2] = {};  // shield(1) + shield(2) + shield(3) / 2
  int16_t kingSideShelter[2] = {};   // shield(8) + shield(7) + shield(6) / 2
  int16_t centreOpenFiles[2] = {};   // -10 per file without pawns around a king on file d / e
};

}  // namespace korvelan
