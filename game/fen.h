// Positions written as FEN (Forsyth-Edwards Notation), as a pasted text or a PGN's FEN tag gives
// them: checked against the rules of a position that can arise in a game before the engine
// takes it, with the rule a refused one breaks.
#pragma once

#include <string>
#include <string_view>

#include "engine/engine.h"

namespace korvelan {

// The FEN of the starting position.
inline constexpr const char* StartingFen =
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The longest FEN taken; a longer text is refused before it is looked at.
constexpr std::size_t MaxFenLength = 120;

// Why `fen` is not a position to play from, as a sentence ("Black has two kings"); empty when it
// is. Checked: six fields (or four, without the counters), eight ranks of eight squares, one
// king each, at most sixteen pieces and eight pawns a side, no pawn on the first or last rank,
// the side not to move not in check, castling rights whose king and rook stand at home, an
// en-passant square just passed over by a pawn of the side that moved, and counters in range.
std::string fenFault(std::string_view fen);

// The position of `fen` on the engine, its root move list generated; false, with `fault` set
// and the engine unchanged, when fenFault refuses it.
bool setPositionFromFen(Engine& engine, std::string_view fen, std::string& fault);

// The move number and side to move a FEN names (its sixth and second fields); 1 and White when
// they are missing. For a FEN fenFault takes.
struct FenMoveNumber {
  int moveNumber = 1;
  bool blackToMove = false;
};
FenMoveNumber fenMoveNumber(std::string_view fen);

}  // namespace korvelan
