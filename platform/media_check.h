// What a media file says it holds, weighed against what it can hold, before the file goes to its
// decoder: a damaged or hostile header must not make the mesh importer or the image loader
// reserve gigabytes for data that is not there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korvelan::platform {

// The largest mesh file read, and the most a compressed one may expand to: about a hundred times
// the largest mesh of the media set.
inline constexpr std::size_t kMeshFileLimit = std::size_t(32) << 20;

// Empty when the X file in `bytes` holds every vertex, face, face index, normal and skin weight
// its meshes declare (text or binary, compressed or not); otherwise why it cannot, e.g. "the
// Mesh declares 2000000000 vertices, more than its 159 bytes hold". What the importer refuses
// before reserving anything (a count that is not a whole number, say) is left for it to report.
std::string xFileOverreach(std::string_view bytes);

// The widest and tallest texture taken, whatever the graphics driver allows.
inline constexpr int kTextureSideLimit = 8192;

// Empty when the image file starting with `head` (its first 64 bytes or more, or all of a shorter
// file) and `fileSize` bytes long declares at most `maxSide` pixels a side and, when its pixels
// are stored uncompressed, has room for them; otherwise why not. BMP and PNG headers are read;
// other formats are left to their decoders.
std::string imageOverreach(std::string_view head, std::uintmax_t fileSize, int maxSide);

}  // namespace korvelan::platform
