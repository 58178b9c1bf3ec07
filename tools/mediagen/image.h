// Pictures in memory and the two file formats the generator writes them in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vec.h"

namespace mediagen {

using Bytes = std::vector<uint8_t>;

// Little-endian writers for the binary formats.
inline void put16(Bytes& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
inline void put32(Bytes& out, uint32_t v) {
  put16(out, v & 0xffff);
  put16(out, v >> 16);
}

// Colours as (r, g, b) in 0..1; rows from the top.
struct Image {
  int width = 0, height = 0;
  std::vector<Vec3> pixels;
  std::vector<double> alpha;  // empty for an opaque picture

  Image() = default;
  Image(int w, int h, Vec3 fill = {}) : width(w), height(h), pixels(std::size_t(w) * h, fill) {}
  Vec3& at(int x, int y) { return pixels[std::size_t(y) * width + x]; }
  const Vec3& at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
  // Bilinear sample with wrap-around; (u, v) in texture units, v down.
  Vec3 sample(double u, double v) const;
};

Bytes bmp24(const Image& image);
// RGBA when the picture has an alpha channel, else RGB; stored (uncompressed) deflate blocks.
Bytes png(const Image& image);

// Box-filters the picture down by an integer factor.
Image downsample(const Image& image, int factor);

}  // namespace mediagen
