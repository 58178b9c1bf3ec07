// Saved-game files written byte by byte for the tests, in a folder of their own.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temporary_folder.h"

namespace korvelan::pgntest {

inline std::filesystem::path fixture(const std::string& name) {
  return std::filesystem::path(PGN_FIXTURES) / name;
}

inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// A header as the saver writes it: the ply count, the colour byte, three zero bytes, two clocks.
inline std::string savedHeader(int32_t plyCount, uint8_t colour = 0, double humanSeconds = 12.5,
                               double computerSeconds = 30.25) {
  std::string out;
  for (int i = 0; i < 4; ++i) out += char(uint32_t(plyCount) >> (8 * i));
  out += char(colour);
  out.append(3, '\0');
  for (const double seconds : {humanSeconds, computerSeconds}) {
    uint64_t bits;
    std::memcpy(&bits, &seconds, sizeof bits);
    for (int i = 0; i < 8; ++i) out += char(bits >> (8 * i));
  }
  return out;
}

// One 6-byte record: the bytes given (which may hold zero bytes), padded with zeros.
inline std::string savedRecord(const std::string& bytes) {
  std::string out = bytes.substr(0, 6);
  out.resize(6, '\0');
  return out;
}

// A whole file: the header counting the records, then the records.
inline std::string savedGame(const std::vector<std::string>& records, uint8_t colour = 0) {
  std::string out = savedHeader(int32_t(records.size()), colour);
  for (const std::string& r : records) out += savedRecord(r);
  return out;
}

}  // namespace korvelan::pgntest
