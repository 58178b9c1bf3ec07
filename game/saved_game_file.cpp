#include "game/saved_game_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <fstream>
#include <random>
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

namespace {

// The file a save replaces: `target`, or the file its symbolic links lead to, so that a linked
// file keeps its link and the link's target gets the new contents. A link to a name that does
// not exist yet leads to that name. False for a loop of links or a link that cannot be read.
bool finalTarget(const std::filesystem::path& target, std::filesystem::path& file) {
  std::filesystem::path path = target;
  // As many links as the system itself follows in one name.
  for (int links = 0; links <= 40; ++links) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0) {
      if (errno != ENOENT) return false;
      file = path;
      return true;
    }
    if (!S_ISLNK(info.st_mode)) {
      file = path;
      return true;
    }
    std::error_code ec;
    const std::filesystem::path link = std::filesystem::read_symlink(path, ec);
    if (ec) return false;
    path = link.is_absolute() ? link : path.parent_path() / link;
  }
  return false;
}

// A new, empty file of its own in `folder` for one save: created only when its name was free
// and never through a link (O_EXCL), with a short name whatever the length of the file it
// replaces. -1 when none can be made; `temporary` is then empty.
int createTemporaryFile(const std::filesystem::path& folder, std::filesystem::path& temporary) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, ".korvelan2-%08x%08x.tmp", unsigned(random()),
                  unsigned(random()));
    temporary = (folder.empty() ? std::filesystem::path(".") : folder) / name;
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST) break;
  }
  temporary.clear();
  return -1;
}

}  // namespace

bool replaceFileContents(const std::filesystem::path& target, std::span<const uint8_t> bytes,
                         ChunkWriter write) {
  std::filesystem::path file;
  if (!finalTarget(target, file)) return false;
  std::filesystem::path temporary;
  const int fd = createTemporaryFile(file.parent_path(), temporary);
  if (fd < 0) return false;
  // The file replaced keeps its permissions: a settings file the player made private stays so.
  struct stat old {};
  if (::stat(file.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 07777);
  std::FILE* stream = ::fdopen(fd, "wb");
  if (!stream) {
    ::close(fd);
    ::unlink(temporary.c_str());
    return false;
  }
  bool written = bytes.empty() || write(bytes.data(), 1, bytes.size(), stream) == bytes.size();
  written = std::fflush(stream) == 0 && written;
  // On the disk before the rename: after a crash the name holds the old file or the new one.
  written = ::fsync(fd) == 0 && written;
  written = std::fclose(stream) == 0 && written;
  // The rename replaces whatever file a save of the same name renamed there meanwhile: the
  // last one to land is whole.
  if (written && ::rename(temporary.c_str(), file.c_str()) == 0) return true;
  ::unlink(temporary.c_str());
  return false;
}

}  // namespace korvelan
