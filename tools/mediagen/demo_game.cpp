#include "demo_game.h"

#include <cstring>

namespace mediagen {

const std::vector<std::string_view>& demoMoves() {
  static const std::vector<std::string_view> moves = {
      "e2e4", "e7e5", "g1f3", "d7d6", "d2d4", "c8g4", "d4e5", "g4f3", "d1f3", "d6e5", "f1c4",
      "g8f6", "f3b3", "d8e7", "b1c3", "c7c6", "c1g5", "b7b5", "c3b5", "c6b5", "c4b5", "b8d7",
      "e1c1", "a8d8", "d1d7", "d8d7", "h1d1", "e7e6", "b5d7", "f6d7", "b3b8", "d7b8", "d1d8"};
  return moves;
}

Bytes demoGameFile() {
  const auto& moves = demoMoves();
  Bytes out(24, 0);
  const auto plies = uint32_t(moves.size());
  for (int i = 0; i < 4; ++i) out[i] = uint8_t(plies >> (8 * i));
  // Byte 4: the human played White (0); bytes 5-7 reserved; both clocks at 0.0 seconds, whose
  // IEEE 754 form is all zero bytes.
  for (std::string_view move : moves) {
    uint8_t record[6] = {};
    std::memcpy(record, move.data(), std::min<std::size_t>(move.size(), 5));
    out.insert(out.end(), record, record + 6);
  }
  return out;
}

}  // namespace mediagen
