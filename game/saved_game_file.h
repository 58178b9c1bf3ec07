// The saved game file (".ech" files and "demo.dat"): its byte layout, its validation, and the
// whole-file replacement that saving uses so that a failed write never damages the old file.
//
// Layout, every number little-endian, written and read byte by byte:
//   offset 0   4 bytes  plyCount         signed 32-bit, number of move records
//   offset 4   1 byte   humanPlaysBlack  1 when the human played Black, 0 for White
//   offset 5   3 bytes  reserved         written as 0, ignored when read
//   offset 8   8 bytes  humanSeconds     IEEE 754 double, the human's thinking time
//   offset 16  8 bytes  computerSeconds  IEEE 754 double, the computer's thinking time
//   offset 24  6 bytes per ply           the move's coordinate text (e2e4, a2a1n), zero-padded
// Bytes after the last record are ignored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace korvelan {

constexpr int SavedGameHeaderSize = 24;
constexpr int SavedMoveRecordSize = 6;
// The engine's undo stack holds the game's moves, and the game-end test after the last one
// makes one more move on it, so a game that can be loaded keeps one entry free.
constexpr int MaxSavedPlies = UndoStackSize - 1;
constexpr std::size_t MaxSavedGameSize =
    SavedGameHeaderSize + std::size_t(SavedMoveRecordSize) * MaxSavedPlies;

struct SavedGameFile {
  bool humanPlaysBlack = false;
  double humanSeconds = 0;
  double computerSeconds = 0;
  std::vector<std::string> moves;  // one coordinate text per ply, at most 6 characters each
};

enum class SavedGameError {
  None,
  ShortHeader,   // fewer than 24 bytes
  BadPlyCount,   // negative, or more plies than a game can hold
  ShortRecords,  // the file ends inside the move records
  BadClock,      // a thinking time that is negative or not a finite number
};

struct DecodedSavedGame {
  SavedGameError error = SavedGameError::None;
  SavedGameFile file;  // meaningful only when error is None
};

std::vector<uint8_t> encodeSavedGame(const SavedGameFile& file);
DecodedSavedGame decodeSavedGame(std::span<const uint8_t> bytes);
const char* describeSavedGameError(SavedGameError error);

// Reads at most MaxSavedGameSize + 1 bytes of the file at `path` (enough to decode any valid
// file; the rest would be ignored anyway). False when it cannot be opened or read.
bool readSavedGameBytes(const std::filesystem::path& path, std::vector<uint8_t>& bytes);

// ---- Replacing a file whole -----------------------------------------------------------------

// Writes like std::fwrite; a test passes one that stops early to show a short write.
using ChunkWriter = std::size_t (*)(const void* data, std::size_t size, std::size_t count,
                                    std::FILE* stream);

// Writes `bytes` to a temporary file of this write's own beside `target` (created anew, never
// through a link) and renames it over `target` once every byte is written, on the disk and the
// file closed: two writes of one name at once leave one of them whole. A `target` that is a
// symbolic link stays one: the file it leads to is replaced (created when it does not exist
// and its folder does). On any failure the temporary file is removed, `target` is left as it
// was, and the result is false.
bool replaceFileContents(const std::filesystem::path& target, std::span<const uint8_t> bytes,
                         ChunkWriter write = &std::fwrite);

}  // namespace korvelan
