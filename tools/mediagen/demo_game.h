// The title demo's game, "demo.dat", in the saved-game format: a 24-byte little-endian header
// (ply count, human-plays-Black flag, three reserved bytes, two clock totals as doubles) and
// one 6-byte record per ply holding the move's coordinate text padded with zero bytes.
#pragma once

#include <string_view>
#include <vector>

#include "image.h"

namespace mediagen {

// Paul Morphy against the Duke of Brunswick and Count Isouard, Paris opera house, 1858:
// 1.e4 e5 2.Nf3 d6 3.d4 Bg4 4.dxe5 Bxf3 5.Qxf3 dxe5 6.Bc4 Nf6 7.Qb3 Qe7 8.Nc3 c6 9.Bg5 b5
// 10.Nxb5 cxb5 11.Bxb5+ Nbd7 12.O-O-O Rd8 13.Rxd7 Rxd7 14.Rd1 Qe6 15.Bxd7+ Nxd7 16.Qb8+ Nxb8
// 17.Rd8#. Castling is written as the king's move.
const std::vector<std::string_view>& demoMoves();

Bytes demoGameFile();

}  // namespace mediagen
