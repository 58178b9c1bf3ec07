// Reading the generated files in the media tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace korvelan::mediatest {

// Finds the media and resource folders through paths fixed at build time and reads their files as
// plain bytes or as little- and big-endian numbers.
inline const std::filesystem::path mediaDir{KORVELAN_MEDIA_DIR};
inline const std::filesystem::path resourcesDir{KORVELAN_RESOURCES_DIR};

// A file that cannot be opened gives an empty vector, not an error.
inline std::vector<uint8_t> readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// at() throws std::out_of_range past the end instead of reading beyond it.
inline uint32_t le16(const std::vector<uint8_t>& b, std::size_t at) {
  return uint32_t(b.at(at)) | uint32_t(b.at(at + 1)) << 8;
}
inline uint32_t le32(const std::vector<uint8_t>& b, std::size_t at) {
  return le16(b, at) | le16(b, at + 2) << 16;
}
inline uint32_t be32(const std::vector<uint8_t>& b, std::size_t at) {
  return uint32_t(b.at(at)) << 24 | uint32_t(b.at(at + 1)) << 16 | uint32_t(b.at(at + 2)) << 8 |
         uint32_t(b.at(at + 3));
}

}  // namespace korvelan::mediatest
