// A game as Portable Game Notation: the seven standard tag pairs, the moves in standard
// algebraic notation with their numbers, and the result, wrapped at 80 columns.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace korvelan {

constexpr int PgnLineWidth = 80;

struct PgnTags {
  std::string event = "?";
  std::string site = "?";
  std::string date = "????.??.??";
  std::string round = "?";
  std::string white = "?";
  std::string black = "?";
  std::string result = "*";
};

// "1-0", "0-1", "1/2-1/2" for a finished game, "*" while it is in play.
const char* pgnResult(PositionState state);

// The PGN text: tag pairs, a blank line, the numbered moves and the result, every line at most
// PgnLineWidth characters, ending with a newline.
std::string formatPgn(const PgnTags& tags, std::span<const std::string> sanMoves);

// The PGN text of a game played from the starting position, replayed on an engine of its own:
// White and Black are "Player" and "Korvelan 2" as the human's colour says, the result is the
// game-end test of the last position.
std::string gameToPgn(std::span<const Move> moves, bool humanPlaysBlack);

// The PGN text of the saved game at `path`, loaded with the game's own loader (the same checks,
// the same replay). False when the file cannot be loaded, with `error` saying why; `notice`
// tells of records that matched no legal move and were skipped (empty when none were).
struct SavedGamePgn {
  bool ok = false;
  std::string pgn;
  std::string error;
  std::string notice;
};
SavedGamePgn savedGameToPgn(const std::filesystem::path& path);

}  // namespace korvelan
