// X files built by the tests: binary ones token by token, and compressed ones from text or
// binary data, in the MSZIP blocks of raw deflated data the mesh importer expands.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace korvelan::platform::testing {

inline void appendLe(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += char((value >> (8 * i)) & 0xFF);
}

class BinaryX {
 public:
  explicit BinaryX(bool doubles = false)
      : bytes_(doubles ? "xof 0303bin 0064" : "xof 0303bin 0032"), doubles_(doubles) {}

  BinaryX& name(std::string_view text) {
    token(1);
    appendLe(bytes_, std::uint32_t(text.size()), 4);
    bytes_ += text;
    return *this;
  }
  BinaryX& open() { return token(0x0a); }
  BinaryX& close() { return token(0x0b); }
  BinaryX& ints(std::initializer_list<std::uint32_t> values) {
    token(6);
    appendLe(bytes_, std::uint32_t(values.size()), 4);
    for (std::uint32_t v : values) appendLe(bytes_, v, 4);
    return *this;
  }
  BinaryX& floats(std::initializer_list<double> values) {
    token(7);
    appendLe(bytes_, std::uint32_t(values.size()), 4);
    for (double v : values) {
      if (doubles_) {
        const char* p = reinterpret_cast<const char*>(&v);
        bytes_.append(p, sizeof v);
      } else {
        const float f = float(v);
        const char* p = reinterpret_cast<const char*>(&f);
        bytes_.append(p, sizeof f);
      }
    }
    return *this;
  }

  const std::string& file() const { return bytes_; }
  std::string data() const { return bytes_.substr(16); }  // after the header

 private:
  BinaryX& token(std::uint32_t kind) {
    appendLe(bytes_, kind, 2);
    return *this;
  }
  std::string bytes_;
  bool doubles_;
};

// One triangle in a binary file: three vertices, one face.
inline BinaryX binaryTriangle(bool doubles = false) {
  BinaryX x(doubles);
  x.name("Mesh").name("Tri").open().ints({3}).floats({0, 0, 0, 0, 0, 2, 1, 0.5, 0});
  x.ints({1, 3, 0, 1, 2}).close();
  return x;
}

// A compressed X file ("tzip": text, "bzip": binary) of `data`, `blockSize` bytes to a block.
inline std::string compressedX(const char* format, std::string_view data,
                               std::size_t blockSize = 16384) {
  std::string out = std::string("xof 0303") + format + "0032";
  out += std::string(6, '\0');  // a checksum and flags, which the importer does not read
  for (std::size_t at = 0; at < data.size(); at += blockSize) {
    const std::string_view chunk = data.substr(at, blockSize);
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string packed(deflateBound(&z, uLong(chunk.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.data()));
    z.avail_in = uInt(chunk.size());
    z.next_out = reinterpret_cast<Bytef*>(packed.data());
    z.avail_out = uInt(packed.size());
    deflate(&z, Z_FINISH);
    packed.resize(z.total_out);
    deflateEnd(&z);
    appendLe(out, std::uint32_t(packed.size()), 2);
    out += "CK";
    out += packed;
  }
  return out;
}

}  // namespace korvelan::platform::testing
