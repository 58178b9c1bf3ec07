// Standard algebraic notation (Nf3, exd6, O-O-O, e8=Q+, Qh5#) from the engine's own moves: the
// piece and the squares come from the board, the disambiguation from the other legal moves of
// the root list, and the check and mate signs from playing the move on the engine.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"

namespace korvelan {

// The notation of `move` in the engine's current position. Requires the root move list of that
// position (searchPly 0 and generateMoves(), as after every game-level move). Returns "" when
// `move` is not a legal move of that list, or when the undo stack has no room left to try it.
// The position is the same afterwards, root list included.
std::string moveToSan(Engine& engine, Move move);

// Plays `moves` on the engine from its current position in the order of a game-level move
// (playMove, searchPly 0, generateMoves) and returns their notation. Requires the root list, as
// moveToSan; stops at the first move that is not legal, so the result may be shorter.
std::vector<std::string> playMovesWithSan(Engine& engine, std::span<const Move> moves);

// The notation of every move of a game played from the starting position, replayed on an
// engine of its own. Stops at the first move that is not legal there.
std::vector<std::string> gameToSan(std::span<const Move> moves);

// ---- Reading ----------------------------------------------------------------------------------

// What reading a move's notation found.
enum class SanReading {
  Found,
  Unreadable,  // not written as a move at all
  Illegal,     // written as a move, but no legal move of the position is it
  Ambiguous,   // more than one legal move fits it
};

struct SanMove {
  SanReading reading = SanReading::Unreadable;
  Move move;  // the move, when Found
};

// The legal move of the engine's current position that `san` names, as other programs write it:
// a piece letter (none for a pawn), the origin's file, rank, both or neither, an optional 'x' or
// '-', the destination, a promotion as "=Q" or "Q" (either case; none is a queen), castling as
// O-O, O-O-O, 0-0 or 0-0-0, and any check, mate or comment marks (+ # ! ?) after it. Requires
// the root move list, as moveToSan; the position is the same afterwards.
SanMove sanToMove(Engine& engine, std::string_view san);

// Every legal move of the engine's current position that `san` fits, read as sanToMove reads
// it, in the order of the root list; none when the text is not written as a move at all.
std::optional<std::vector<Move>> sanCandidates(Engine& engine, std::string_view san);

}  // namespace korvelan
