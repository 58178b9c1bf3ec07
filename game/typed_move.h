// A move as a player types it on the move line: coordinates ("e2e4", "e7e8n", "e7-e8=n") or
// algebraic notation ("Nf3", "exd5", "O-O", "0-0-0", "e8=N", "e8N"), with or without check,
// mate and comment marks, in the case players type it: "nf3", "qxd5", "kg1" and "o-o" read as
// the piece's move or the castling. A lower-case b is read as a pawn on the b-file when a pawn
// move fits the text ("bxc3" with a pawn on b2), and as a bishop's move otherwise ("bd3").
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"

namespace korvelan {

enum class TypedReading {
  Found,
  Unreadable,  // not written as a move at all
  Illegal,     // written as a move, but no legal move of the position is it
  Ambiguous,   // more than one legal move fits it
};

struct TypedMove {
  TypedReading reading = TypedReading::Unreadable;
  Move move;  // the move, when Found
  // When Ambiguous: the notation of every move the text fits ("Nbd2", "Nfd2"), without check
  // or mate signs.
  std::vector<std::string> candidates;
  // What the move line says of the text: empty when Found, otherwise "Not a move: zz",
  // "No legal move: Nf5" or "Ambiguous: Nbd2 or Nfd2?".
  std::string message;
};

// The legal move of the engine's current position that `text` names. Requires the root move
// list of that position (searchPly 0 and generateMoves(), as after every game-level move); the
// position is the same afterwards, root list included. Spaces around the text are ignored.
TypedMove readTypedMove(Engine& engine, std::string_view text);

}  // namespace korvelan
