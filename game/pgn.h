// A game as Portable Game Notation: the seven standard tag pairs, the moves in standard
// algebraic notation with their numbers, and the result, wrapped at 80 columns.
#pragma once

#include <cstdint>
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

// ---- Saved games ----------------------------------------------------------------------------

// What in a saved game's bytes the game's own saver would not have written, one message per
// fault in file order; empty for a file exactly as saved. A record is named by its number from 1
// and its text, as in `record 3 "e7e5qq": ...`. The records are replayed the way the loader
// replays them (a record that matches no legal move is skipped, one found is played), so every
// message is about the position the loader reaches.
std::vector<std::string> savedGameFaults(std::span<const uint8_t> bytes);

// How the printer takes a file with faults: Strict refuses it; Lenient prints what the game's
// loader loads from it and still tells each fault.
enum class PgnReading { Strict, Lenient };

// The PGN text of the saved game at `path`, loaded with the game's own loader. `faults` holds the
// messages of savedGameFaults. ok is false when the file cannot be opened or the loader refuses
// it (`error` says why), and in Strict reading when there is any fault; the PGN is then empty.
struct SavedGamePgn {
  bool ok = false;
  std::string pgn;
  std::string error;
  std::vector<std::string> faults;
};
SavedGamePgn savedGameToPgn(const std::filesystem::path& path,
                            PgnReading reading = PgnReading::Strict);

}  // namespace korvelan
