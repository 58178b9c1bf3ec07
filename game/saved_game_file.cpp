#include "game/saved_game_file.h"

#include <bit>
#include <cmath>
#include <fstream>
#include <system_error>

namespace korvelan {

namespace {

void putUint32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

void putUint64(std::vector<uint8_t>& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

uint32_t getUint32(std::span<const uint8_t> in, std::size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= uint32_t(in[at + i]) << (8 * i);
  return v;
}

uint64_t getUint64(std::span<const uint8_t> in, std::size_t at) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= uint64_t(in[at + i]) << (8 * i);
  return v;
}

bool isValidClock(double seconds) {
  return std::isfinite(seconds) && seconds >= 0;
}

}  // namespace

std::vector<uint8_t> encodeSavedGame(const SavedGameFile& file) {
  std::vector<uint8_t> out;
  out.reserve(SavedGameHeaderSize + SavedMoveRecordSize * file.moves.size());
  putUint32(out, uint32_t(int32_t(file.moves.size())));
  out.push_back(file.humanPlaysBlack ? 1 : 0);
  out.insert(out.end(), 3, 0);
  putUint64(out, std::bit_cast<uint64_t>(file.humanSeconds));
  putUint64(out, std::bit_cast<uint64_t>(file.computerSeconds));
  for (const std::string& text : file.moves) {
    // A record always keeps at least one zero byte, so a text has at most 5 characters.
    for (int i = 0; i < SavedMoveRecordSize; ++i) {
      out.push_back(i < SavedMoveRecordSize - 1 && std::size_t(i) < text.size() ? uint8_t(text[i])
                                                                                : 0);
    }
  }
  return out;
}

DecodedSavedGame decodeSavedGame(std::span<const uint8_t> bytes) {
  DecodedSavedGame result;
  if (bytes.size() < std::size_t(SavedGameHeaderSize)) {
    result.error = SavedGameError::ShortHeader;
    return result;
  }
  const int32_t plyCount = int32_t(getUint32(bytes, 0));
  if (plyCount < 0 || plyCount > MaxSavedPlies) {
    result.error = SavedGameError::BadPlyCount;
    return result;
  }
  if (bytes.size() < SavedGameHeaderSize + std::size_t(SavedMoveRecordSize) * plyCount) {
    result.error = SavedGameError::ShortRecords;
    return result;
  }
  SavedGameFile& file = result.file;
  file.humanPlaysBlack = bytes[4] != 0;
  file.humanSeconds = std::bit_cast<double>(getUint64(bytes, 8));
  file.computerSeconds = std::bit_cast<double>(getUint64(bytes, 16));
  if (!isValidClock(file.humanSeconds) || !isValidClock(file.computerSeconds)) {
    result.error = SavedGameError::BadClock;
    return result;
  }
  file.moves.reserve(plyCount);
  for (int32_t k = 0; k < plyCount; ++k) {
    const std::size_t at = SavedGameHeaderSize + std::size_t(SavedMoveRecordSize) * k;
    std::string text;
    for (int i = 0; i < SavedMoveRecordSize && bytes[at + i] != 0; ++i) {
      text.push_back(char(bytes[at + i]));
    }
    file.moves.push_back(std::move(text));
  }
  return result;
}

const char* describeSavedGameError(SavedGameError error) {
  switch (error) {
    case SavedGameError::None:
      return "no error";
    case SavedGameError::ShortHeader:
      return "the file is shorter than its 24-byte header";
    case SavedGameError::BadPlyCount:
      return "the number of plies is negative or too large";
    case SavedGameError::ShortRecords:
      return "the file ends inside its move records";
    case SavedGameError::BadClock:
      return "a thinking time is negative or not a number";
  }
  return "unknown error";
}

bool readSavedGameBytes(const std::filesystem::path& path, std::vector<uint8_t>& bytes) {
  bytes.clear();
  // Only a regular file: a folder cannot be read, and a pipe or device could block or never end.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.resize(MaxSavedGameSize + 1);
  in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
  if (in.bad()) return false;
  bytes.resize(std::size_t(in.gcount()));
  return true;
}

bool replaceFileContents(const std::filesystem::path& target, std::span<const uint8_t> bytes,
                         ChunkWriter write) {
  std::filesystem::path temporary = target;
  temporary += ".tmp";
  std::FILE* stream = std::fopen(temporary.string().c_str(), "wb");
  if (!stream) return false;
  bool written = bytes.empty() || write(bytes.data(), 1, bytes.size(), stream) == bytes.size();
  written = std::fflush(stream) == 0 && written;
  written = std::fclose(stream) == 0 && written;
  std::error_code ec;
  if (written) {
    std::filesystem::rename(temporary, target, ec);
    if (!ec) return true;
  }
  std::filesystem::remove(temporary, ec);
  return false;
}

}  // namespace korvelan
