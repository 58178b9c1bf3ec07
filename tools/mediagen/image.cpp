/*
 * Turns pictures held as floating-point colours into the bytes of BMP and PNG files, and resamples
 * them. Both writers build the whole file in memory and pass every channel through byteOf. The PNG
 * path first gathers the raw rows, wraps them in a zlib stream, and lets chunk frame each part
 * with its length and checksum. Sampling and downsampling stay in floating point, so rounding to
 * bytes happens once, at writing.
 */
#include "image.h"

#include <array>
#include <cmath>

namespace mediagen {
namespace {

// Rounds to the nearest step rather than down: 0.5 becomes 127.5 and is stored as 128.
uint8_t byteOf(double v) {
  return uint8_t(std::lround(clamp01(v) * 255));
}

void put32be(Bytes& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

uint32_t crc32(const uint8_t* data, std::size_t n) {
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      // The bit-reversed form of the CRC-32 polynomial, matching the right shifts: the lowest bit
      // is handled first.
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t c = 0xffffffffu;
  for (std::size_t i = 0; i < n; ++i) c = table[(c ^ data[i]) & 0xff] ^ (c >> 8);
  return c ^ 0xffffffffu;
}

void chunk(Bytes& out, const char* type, const Bytes& body) {
  put32be(out, uint32_t(body.size()));
  // Taken after the length is written, because the checksum covers the type and the body but not
  // the length.
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), body.begin(), body.end());
  put32be(out, crc32(out.data() + start, out.size() - start));
}

}  // namespace

Vec3 Image::sample(double u, double v) const {
  // Pixel centres lie at half units, hence the shift. With width 4, u = 0 gives x = -0.5: columns
  // 3 and 0 are blended half and half, which makes the picture tile without a seam.
  const double x = u * width - 0.5, y = v * height - 0.5;
  const double fx = std::floor(x), fy = std::floor(y);
  // The remainder of a negative number is negative or zero in C++, so n is added before a second
  // remainder: -1 with n = 4 gives 3.
  const auto wrap = [](long i, int n) { return int(((i % n) + n) % n); };
  const int x0 = wrap(long(fx), width), x1 = wrap(long(fx) + 1, width);
  const int y0 = wrap(long(fy), height), y1 = wrap(long(fy) + 1, height);
  const double tx = x - fx, ty = y - fy;
  return lerp(lerp(at(x0, y0), at(x1, y0), tx), lerp(at(x0, y1), at(x1, y1), tx), ty);
}

Bytes bmp24(const Image& image) {
  // Rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16.
  const uint32_t rowBytes = (uint32_t(image.width) * 3 + 3) & ~3u;
  const uint32_t dataBytes = rowBytes * uint32_t(image.height);
  Bytes out;
  out.push_back('B');
  out.push_back('M');
  put32(out, 54 + dataBytes);  // file size
  put32(out, 0);               // reserved
  put32(out, 54);              // offset of the pixels
  put32(out, 40);              // BITMAPINFOHEADER
  put32(out, uint32_t(image.width));
  put32(out, uint32_t(image.height));  // positive: rows stored bottom-up
  put16(out, 1);                       // planes
  put16(out, 24);                      // bits per pixel
  put32(out, 0);                       // no compression
  put32(out, dataBytes);
  put32(out, 2835);  // 72 dots per inch
  put32(out, 2835);
  put32(out, 0);
  put32(out, 0);
  for (int y = image.height - 1; y >= 0; --y) {
    for (int x = 0; x < image.width; ++x) {
      const Vec3 c = image.at(x, y);
      // BMP stores blue first, so the components go out in reverse. The alpha channel is not
      // written.
      out.push_back(byteOf(c.z));
      out.push_back(byteOf(c.y));
      out.push_back(byteOf(c.x));
    }
    for (uint32_t pad = uint32_t(image.width) * 3; pad < rowBytes; ++pad) out.push_back(0);
  }
  return out;
}

Bytes png(const Image& image) {
  const bool hasAlpha = !image.alpha.empty();
  Bytes raw;
  for (int y = 0; y < image.height; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < image.width; ++x) {
      const Vec3 c = image.at(x, y);
      raw.push_back(byteOf(c.x));
      raw.push_back(byteOf(c.y));
      raw.push_back(byteOf(c.z));
      if (hasAlpha) raw.push_back(byteOf(image.alpha[std::size_t(y) * image.width + x]));
    }
  }
  Bytes z = {0x78, 0x01};
  std::size_t pos = 0;
  do {
    // A stored block's length has 16 bits, so 70000 raw bytes become blocks of 65535 and 4465.
    // Testing at the loop's end gives empty data its one final block too.
    const std::size_t n = std::min<std::size_t>(65535, raw.size() - pos);
    z.push_back(pos + n == raw.size() ? 1 : 0);  // the last block carries the final flag
    put16(z, uint32_t(n));
    // Deflate requires the length's complement right after it, both little-endian, unlike the
    // big-endian numbers of PNG itself.
    put16(z, uint32_t(~n & 0xffff));
    z.insert(z.end(), raw.begin() + std::ptrdiff_t(pos), raw.begin() + std::ptrdiff_t(pos + n));
    pos += n;
  } while (pos < raw.size());
  // Adler-32 of the uncompressed bytes, filter bytes included, which closes the zlib stream.
  uint32_t a = 1, b = 0;
  for (uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  put32be(z, (b << 16) | a);

  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  Bytes header;
  put32be(header, uint32_t(image.width));
  put32be(header, uint32_t(image.height));
  header.push_back(8);                 // bits per channel
  header.push_back(hasAlpha ? 6 : 2);  // RGBA or RGB
  header.push_back(0);
  header.push_back(0);
  header.push_back(0);
  chunk(out, "IHDR", header);
  chunk(out, "IDAT", z);
  chunk(out, "IEND", {});
  return out;
}

Image downsample(const Image& image, int factor) {
  // Integer division drops the columns and rows left over when factor does not divide the size.
  Image out(image.width / factor, image.height / factor);
  const bool hasAlpha = !image.alpha.empty();
  if (hasAlpha) out.alpha.assign(out.pixels.size(), 0);
  const double weight = 1.0 / (factor * factor);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      Vec3 sum;
      double a = 0;
      for (int j = 0; j < factor; ++j)
        for (int i = 0; i < factor; ++i) {
          const std::size_t k = std::size_t(y * factor + j) * image.width + (x * factor + i);
          // Colours are weighted by alpha so that transparent pixels do not tint the edges. With
          // factor 2, one opaque red pixel and three fully transparent ones give alpha 0.25 and
          // pure red, not a darkened red.
          const double w = hasAlpha ? image.alpha[k] : 1;
          sum += image.pixels[k] * w;
          a += w;
        }
      if (hasAlpha) {
        out.alpha[std::size_t(y) * out.width + x] = a * weight;
        // Dividing by the summed alpha undoes the weighting; a fully transparent block has nothing
        // to divide by and gets the default colour.
        out.at(x, y) = a > 0 ? sum * (1 / a) : Vec3{};
      } else {
        out.at(x, y) = sum * weight;
      }
    }
  return out;
}

}  // namespace mediagen
