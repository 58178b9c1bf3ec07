// A game as Portable Game Notation: the seven standard tag pairs, the moves in standard
// algebraic notation with their numbers, and the result, in lines under 80 characters; and the
// reader of PGN files as other programs write them, one or many games a file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace korvelan {

// Lines stay under 80 characters.
constexpr int PgnLineWidth = 79;

struct PgnTags {
  std::string event = "?";
  std::string site = "?";
  std::string date = "????.??.??";
  std::string round = "?";
  std::string white = "?";
  std::string black = "?";
  std::string result = "*";
  // The position the game starts from (written as [SetUp "1"] and [FEN]); empty for the
  // starting position.
  std::string fen;
};

// "1-0", "0-1", "1/2-1/2" for a finished game, "*" while it is in play.
const char* pgnResult(PositionState state);

// The PGN text: the seven tag pairs, SetUp and FEN when the game starts from a position of its
// own, PlyCount, a blank line, the numbered moves ("12... Nxe4" first when Black moves first)
// and the result, every line at most PgnLineWidth characters, ending with a newline.
std::string formatPgn(const PgnTags& tags, std::span<const std::string> sanMoves);

// The PGN text of a game, replayed on an engine of its own from tags.fen (the starting position
// when empty); stops at the first move that is not legal there. The result tag is the game-end
// test of the last position when that ends the game, else tags.result.
std::string movesToPgn(PgnTags tags, std::span<const Move> moves);

// The PGN text of a game played from the starting position: White and Black are "Player" and
// "Korvelan 2" as the human's colour says, the result is the game-end test of the last position.
std::string gameToPgn(std::span<const Move> moves, bool humanPlaysBlack);

// "YYYY.MM.DD" of the local date today, as the Date tag writes it.
std::string pgnDateToday();

// ---- Reading PGN ----------------------------------------------------------------------------

// A PGN file is outside input: a larger file is refused whole, and so is one with more games.
constexpr std::size_t MaxPgnFileSize = std::size_t(4) << 20;
constexpr int MaxPgnGames = 20000;
// Variations nested deeper than this make a game unreadable.
constexpr int MaxPgnVariationDepth = 100;

struct PgnTag {
  std::string name;
  std::string value;
};

// One game as the file writes it: its tags, its main line's moves as written (the move numbers,
// comments, variations, NAGs and escape lines gone), and its result token.
struct PgnGame {
  int number = 0;  // from 1, in the file's order
  std::vector<PgnTag> tags;
  std::vector<std::string> moves;  // at most MaxGamePlies + 1: one more means too long
  std::string result = "*";
  std::string fault;  // why the text cannot be read as a game; empty when it can

  // The value of the tag `name`; empty when the game has none.
  std::string tag(std::string_view name) const;
};

struct PgnFile {
  std::vector<PgnGame> games;
  std::string fault;  // why the file is refused whole; empty when it is read
};

// Every game of a PGN text: tags, move numbers with "." and "...", comments {...} and ;...,
// variations (...), NAGs $n, "!?"-style marks, % escape lines, result tokens, CRLF line ends and
// a UTF-8 byte-order mark.
PgnFile readPgn(std::string_view text);
// The file at `path`; a file larger than MaxPgnFileSize is refused before it is read.
PgnFile readPgnFile(const std::filesystem::path& path);

// A game's moves as the engine plays them, from its SetUp/FEN position or the starting one.
struct ReplayedPgn {
  bool ok = false;
  // "Illegal move 12... Nxe4 in game 3", "Game 3 is longer than the game record holds", ...
  std::string error;
  std::string fen;  // the position it starts from; empty for the starting position
  std::vector<Move> moves;
};
ReplayedPgn replayPgnGame(const PgnGame& game);

// "White - Black" from the game's tags, "?" for a missing name; empty when both are missing.
std::string pgnPlayers(const PgnGame& game);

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
