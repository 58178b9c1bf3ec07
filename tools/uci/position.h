// The game a `position` command describes: its starting FEN and its moves, each checked on an
// engine of its own before the command is accepted, and the set-up of the search engine from it.
//
// The engine's undo stack holds 400 moves and the search makes none once 399 are on it, so a long
// game cannot simply be replayed from its start. The line keeps the FEN of every position it
// passes through; a search starts from the position after the last capture or pawn move (the
// repetition test needs nothing older) or, when that is more than `MaxReplayedPlies` back, from
// the position that many plies back.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"

namespace korvelan::uci {

// The most moves replayed into the search engine; the rest of the undo stack is the search's.
constexpr int MaxReplayedPlies = 300;

// Longest FEN text accepted (a real one is under 100 characters).
constexpr std::size_t MaxFenLength = 128;

struct GameLine {
  std::vector<std::string> fens;  // fens[i]: the position before moves[i]; fens.back(): now
  std::vector<Move> moves;
  std::size_t lastIrreversible = 0;  // index in fens of the position after the last capture or
                                     // pawn move (0 when there was none)

  const std::string& currentFen() const { return fens.back(); }
  // Index in fens of the position a search replays from.
  std::size_t replayStart() const;
};

struct PositionResult {
  bool ok = false;
  GameLine line;      // when ok
  std::string error;  // when not ok: what was wrong, for an `info string`
};

// Parses the words after `position`: `startpos` or `fen <4 to 6 fields>`, then optionally `moves`
// and long-algebraic moves. `scratch` is any engine the caller does not need meanwhile; its
// position is overwritten.
PositionResult parsePosition(std::span<const std::string_view> words, Engine& scratch);

// The line of the starting position with no moves.
GameLine startingLine(Engine& scratch);

// Sets `engine` to the line's current position, with the moves since `replayStart()` on its undo
// stack. False (and an unusable engine position) only if the line no longer replays, which a line
// from parsePosition always does.
bool loadGameLine(const GameLine& line, Engine& engine);

// True when `text` has the shape of a long-algebraic move: a1-h8 twice, then n, b, r or q.
bool isMoveText(std::string_view text);

}  // namespace korvelan::uci
