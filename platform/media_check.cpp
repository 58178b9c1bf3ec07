#include "platform/media_check.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace korvelan::platform {

namespace {

std::uint32_t le16(const unsigned char* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8;
}
std::uint32_t le32(const unsigned char* p) {
  return le16(p) | le16(p + 2) << 16;
}
std::uint32_t be32(const unsigned char* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}
const unsigned char* bytesOf(std::string_view s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

// ---- X files -------------------------------------------------------------------------------
// The mesh importer reserves room for a mesh's vertices, faces, normals and skin weights as soon
// as it has read their counts, before it reads them; in a binary file it even goes on reading
// past the end of the file, as zeros, until a count is reached. So every such count is checked
// here against what follows it in the file, read the way the importer reads it.

constexpr std::size_t kXHeader = 16;      // "xof 0303txt 0032"
constexpr std::size_t kZipBlock = 32786;  // the importer's room for one expanded MSZIP block
constexpr std::uint32_t kZipMagic = 0x4B43;

enum class TokenKind { End, Word, Open, Close, Other };
struct Token {
  TokenKind kind = TokenKind::End;
  std::string_view text;
};
enum class NumberRead { Number, NotNumber, End };

bool isXSpace(char c) {
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}
bool isDelimiter(char c) {
  return c == ';' || c == ',' || c == '{' || c == '}';
}

// Whether a token of a text file reads as a number (sign, digits or a point and digits, or one
// of the spellings of infinity and not-a-number).
bool numeric(std::string_view t) {
  std::size_t i = !t.empty() && (t[0] == '-' || t[0] == '+') ? 1 : 0;
  if (i >= t.size()) return false;
  const auto digit = [&](std::size_t k) {
    return k < t.size() && std::isdigit(static_cast<unsigned char>(t[k]));
  };
  if (digit(i) || (t[i] == '.' && digit(i + 1))) return true;
  const auto word = [&](const char* w) {
    const std::size_t n = std::strlen(w);
    if (t.size() - i < n) return false;
    for (std::size_t k = 0; k < n; ++k) {
      if (std::tolower(static_cast<unsigned char>(t[i + k])) != w[k]) return false;
    }
    return true;
  };
  return word("nan") || word("inf");
}

// The data of an X file after its header, token by token and number by number as the mesh
// importer reads it. Copies read on from where the original stood.
class XReader {
 public:
  XReader(std::string_view data, bool binary, unsigned floatBytes)
      : data_(data), binary_(binary), floatBytes_(floatBytes) {}

  // The next token; numbers of a text file are Other, the number lists of a binary one are
  // passed over whole.
  Token token() { return binary_ ? binaryToken() : textToken(); }

  // The next number. `value` is what the importer takes for a count there: the whole number,
  // wrapped to 32 bits as it wraps it; `whole` is false when the text is not a whole number (the
  // importer then refuses the file before reserving anything for the count).
  NumberRead number(bool asFloat, std::uint32_t& value, bool& whole) {
    return binary_ ? binaryNumber(asFloat, value, whole) : textNumber(value, whole);
  }

  // Skips the quoted name that opens a skin weights object; false when there is none.
  bool skipName() {
    if (binary_) return token().kind != TokenKind::End;
    skipSpace();
    if (at_ >= data_.size() || data_[at_] != '"') return false;
    const std::size_t close = data_.find('"', at_ + 1);
    if (close == std::string_view::npos) return false;
    at_ = close + 1;
    if (at_ < data_.size() && data_[at_] == ';') ++at_;
    return true;
  }

  // Passes over the rest of the header line.
  void skipLine() {
    while (at_ < data_.size()) {
      const char c = data_[at_++];
      if (c == '\n' || c == '\r') return;
    }
  }

 private:
  std::size_t left() const { return data_.size() - at_; }
  const unsigned char* here() const { return bytesOf(data_) + at_; }

  // ---- Text: tokens end at white space and at ; , { }, each of which is a token of its own;
  // "//" and "#" begin a comment up to the end of the line.
  void skipSpace() {
    for (;;) {
      while (at_ < data_.size() && isXSpace(data_[at_])) ++at_;
      if (at_ < data_.size() &&
          (data_[at_] == '#' ||
           (data_[at_] == '/' && at_ + 1 < data_.size() && data_[at_ + 1] == '/'))) {
        skipLine();
      } else {
        return;
      }
    }
  }
  std::string_view nextText() {
    skipSpace();
    const std::size_t start = at_;
    if (at_ < data_.size() && isDelimiter(data_[at_])) {
      ++at_;
    } else {
      while (at_ < data_.size() && !isXSpace(data_[at_]) && !isDelimiter(data_[at_])) ++at_;
    }
    return data_.substr(start, at_ - start);
  }
  Token textToken() {
    const std::string_view t = nextText();
    if (t.empty()) return {};
    if (t == "{") return {TokenKind::Open, t};
    if (t == "}") return {TokenKind::Close, t};
    if (t == ";" || t == "," || numeric(t)) return {TokenKind::Other, t};
    return {TokenKind::Word, t};
  }
  NumberRead textNumber(std::uint32_t& value, bool& whole) {
    for (;;) {
      const std::size_t before = at_;
      const std::string_view t = nextText();
      if (t.empty()) return NumberRead::End;
      if (t == ";" || t == ",") continue;
      if (!numeric(t)) {
        at_ = before;
        return NumberRead::NotNumber;
      }
      const bool negative = t[0] == '-';
      std::size_t i = negative ? 1 : 0;
      whole = i < t.size();
      value = 0;
      for (; i < t.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(t[i]))) {
          whole = false;
          break;
        }
        value = value * 10 + std::uint32_t(t[i] - '0');
      }
      if (negative) value = 0u - value;
      return NumberRead::Number;
    }
  }

  // ---- Binary: a 16-bit token kind, then what that kind carries.
  void skip(std::uint64_t n) { at_ = n >= left() ? data_.size() : at_ + std::size_t(n); }
  Token binaryToken() {
    if (left() < 2) return {};
    const std::uint32_t kind = le16(here());
    at_ += 2;
    switch (kind) {
      case 1:    // name
      case 2: {  // string
        if (left() < 4) return {};
        const std::uint32_t n = le32(here());
        at_ += 4;
        if (n > left()) return {};
        const Token t{TokenKind::Word, data_.substr(at_, n)};
        skip(std::uint64_t(n) + (kind == 2 ? 2 : 0));
        return t;
      }
      case 3:  // integer
        skip(4);
        return {TokenKind::Other, {}};
      case 5:  // GUID
        skip(16);
        return {TokenKind::Other, {}};
      case 6:    // integer list
      case 7: {  // float list
        if (left() < 4) return {};
        const std::uint32_t n = le32(here());
        at_ += 4;
        skip(std::uint64_t(n) * (kind == 6 ? 4 : floatBytes_));
        return {TokenKind::Other, {}};
      }
      case 0x0a:
        return {TokenKind::Open, {}};
      case 0x0b:
        return {TokenKind::Close, {}};
      case 0x1f:
        return {TokenKind::Word, "template"};
      default:
        if (kind >= 0x0c && kind <= 0x14) return {TokenKind::Other, {}};  // punctuation
        if (kind >= 0x28 && kind <= 0x34) return {TokenKind::Word, {}};   // type keywords
        return {};  // the importer stops reading at a token it does not know
    }
  }
  // As the importer reads numbers: from the list in progress; else a list of the kind asked for
  // begins, or whatever token stands there is taken for a single number. At the end of the
  // file the importer would read zeros: the numbers have ended.
  NumberRead binaryNumber(bool asFloat, std::uint32_t& value, bool& whole) {
    if (listLeft_ == 0 && left() >= 2) {
      const std::uint32_t kind = le16(here());
      at_ += 2;
      if (kind == (asFloat ? 7u : 6u) && left() >= 4) {
        listLeft_ = le32(here());
        at_ += 4;
      } else {
        listLeft_ = 1;
      }
    }
    --listLeft_;
    const std::size_t size = asFloat ? floatBytes_ : 4;
    if (left() < size) {
      at_ = data_.size();
      return NumberRead::End;
    }
    value = asFloat ? 0 : le32(here());
    whole = true;
    at_ += size;
    return NumberRead::Number;
  }

  std::string_view data_;
  std::size_t at_ = 0;
  bool binary_;
  unsigned floatBytes_;
  std::uint32_t listLeft_ = 0;
};

// The counts of one data object, read on from its opening brace. Each reading is false when the
// object does not go on as counted; `why` then says so, unless the importer refuses the file
// there anyway before reserving anything.
class Counts {
 public:
  Counts(XReader reader, std::string object, std::string holds)
      : r_(reader), object_(std::move(object)), holds_(std::move(holds)) {}

  // A count, then that many items of `each` numbers apiece.
  bool items(const char* what, unsigned each, bool asFloat) {
    std::uint32_t n = 0;
    if (!count(n)) return false;
    return present(std::uint64_t(n) * each, asFloat) || overreach(n, what);
  }
  // A count of faces, then each face: a count of indices and the indices.
  bool faces(const char* what) {
    std::uint32_t n = 0;
    if (!count(n)) return false;
    for (std::uint32_t f = 0; f < n; ++f) {
      std::uint32_t indices = 0;
      if (!count(indices)) return overreach(n, what);
      if (!present(indices, false)) {
        return overreach(indices, ("indices in face " + std::to_string(f)).c_str());
      }
    }
    return true;
  }
  // A skin's weights: the frame's name, a count, the vertex indices and the weights.
  bool weights() {
    std::uint32_t n = 0;
    if (!r_.skipName() || !count(n)) return false;
    return (present(n, false) && present(n, true)) || overreach(n, "weights");
  }

  std::string why;

 private:
  bool count(std::uint32_t& n) {
    bool whole = false;
    return r_.number(false, n, whole) == NumberRead::Number && whole;
  }
  bool present(std::uint64_t n, bool asFloat) {
    std::uint32_t value = 0;
    bool whole = false;
    for (std::uint64_t k = 0; k < n; ++k) {
      if (r_.number(asFloat, value, whole) != NumberRead::Number) return false;
    }
    return true;
  }
  bool overreach(std::uint32_t n, const char* what) {
    why = "the " + object_ + " declares " + std::to_string(n) + " " + what + ", more than " +
          holds_ + " hold";
    return false;
  }

  XReader r_;
  std::string object_;
  std::string holds_;
};

// Checks every mesh, normals and skin weights object found in the data. A type name right after
// another word is the name of an object ("Frame Mesh {"), not a type.
std::string checkObjects(XReader scan, const std::string& holds) {
  bool afterWord = false;
  for (Token t = scan.token(); t.kind != TokenKind::End; t = scan.token()) {
    const bool isType = t.text == "Mesh" || t.text == "MeshNormals" || t.text == "SkinWeights";
    if (t.kind == TokenKind::Word && !afterWord && isType) {
      XReader body = scan;
      Token open = body.token();
      std::string object(t.text);
      if (open.kind != TokenKind::Open && open.kind != TokenKind::End) {
        if (!open.text.empty()) object += " \"" + std::string(open.text) + "\"";
        open = body.token();
      }
      if (open.kind == TokenKind::Open) {
        Counts counts(body, object, holds);
        if (t.text == "Mesh") {
          if (counts.items("vertices", 3, true)) counts.faces("faces");
        } else if (t.text == "MeshNormals") {
          if (counts.items("normals", 3, true)) counts.faces("normal faces");
        } else {
          counts.weights();
        }
        if (!counts.why.empty()) return counts.why;
      }
    }
    afterWord = t.kind == TokenKind::Word;
  }
  return {};
}

// The data of a compressed X file, expanded as the importer expands it: MSZIP blocks, each a
// 16-bit size, "CK" and that many bytes of deflated data continuing the blocks before it.
bool expand(std::string_view file, std::string& out, std::string& why) {
  const unsigned char* b = bytesOf(file);
  const std::size_t end = file.size();
  const std::size_t first = kXHeader + 6;  // after a checksum and flags
  // The importer reserves a full block of room for each block before expanding any.
  std::size_t blocks = 0;
  for (std::size_t p = first; p + 3 < end; ++blocks) {
    const std::uint32_t size = le16(b + p);
    if (size >= kZipBlock || le16(b + p + 2) != kZipMagic) {
      why = "its compressed block " + std::to_string(blocks) + " is damaged";
      return false;
    }
    p += 4 + size;
  }
  if (blocks > kMeshFileLimit / kZipBlock) {
    why = "its " + std::to_string(blocks) + " compressed blocks expand to more than " +
          std::to_string(kMeshFileLimit) + " bytes";
    return false;
  }
  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) {
    why = "it cannot be expanded";
    return false;
  }
  std::vector<unsigned char> block(kZipBlock);
  bool ok = true;
  for (std::size_t p = first; ok && p + 3 < end;) {
    const std::uint32_t size = le16(b + p);
    p += 4;
    const auto in = uInt(std::min<std::size_t>(size, end - std::min(p, end)));
    if (in > 0) {
      z.next_in = const_cast<Bytef*>(b + p);
      z.avail_in = in;
      z.next_out = block.data();
      z.avail_out = uInt(block.size());
      const int result = inflate(&z, Z_SYNC_FLUSH);
      const std::size_t produced = block.size() - z.avail_out;
      ok = result == Z_OK || result == Z_STREAM_END;
      out.append(reinterpret_cast<const char*>(block.data()), produced);
      inflateReset(&z);
      inflateSetDictionary(&z, block.data(), uInt(produced));
    }
    p += size;
  }
  inflateEnd(&z);
  if (!ok) why = "its compressed data is damaged";
  return ok;
}

// ---- Images ------------------------------------------------------------------------------

std::string tooLarge(std::int64_t width, std::int64_t height, int maxSide) {
  return "it declares " + std::to_string(width) + " x " + std::to_string(height) +
         " pixels, more than a texture may have (" + std::to_string(maxSide) + " a side)";
}

}  // namespace

std::string xFileOverreach(std::string_view bytes) {
  if (bytes.size() < kXHeader || bytes.substr(0, 4) != "xof ") {
    return "it is not an X file (it does not begin with \"xof \")";
  }
  const std::string_view format = bytes.substr(8, 4);
  const std::string_view floatBits = bytes.substr(12, 4);
  if (floatBits != "0032" && floatBits != "0064") return "its float size is not 32 or 64 bits";
  const unsigned floatBytes = floatBits == "0064" ? 8 : 4;
  const std::string holds = "its " + std::to_string(bytes.size()) + " bytes";
  if (format == "txt ") {
    XReader text(bytes.substr(kXHeader), false, floatBytes);
    text.skipLine();
    return checkObjects(text, holds);
  }
  if (format == "bin ")
    return checkObjects(XReader(bytes.substr(kXHeader), true, floatBytes), holds);
  if (format == "tzip" || format == "bzip") {
    std::string expanded, why;
    if (!expand(bytes, expanded, why)) return why;
    return checkObjects(XReader(expanded, format == "bzip", floatBytes),
                        "the " + std::to_string(expanded.size()) + " bytes it expands to");
  }
  return "its format \"" + std::string(format) + "\" is none of txt, bin, tzip and bzip";
}

std::string imageOverreach(std::string_view head, std::uintmax_t fileSize, int maxSide) {
  const unsigned char* h = bytesOf(head);
  std::int64_t width = 0, height = 0;
  if (head.size() >= 26 && head[0] == 'B' && head[1] == 'M') {
    // A bitmap: the file header, then an OS/2 core header (16-bit sides) or a Windows one.
    const std::uint32_t headerSize = le32(h + 14);
    std::uint32_t bits = 0, compression = 0;
    if (headerSize == 12) {
      width = le16(h + 18);
      height = le16(h + 20);
      bits = le16(h + 24);
    } else if (headerSize >= 16 && head.size() >= 30) {
      width = std::int32_t(le32(h + 18));
      height = std::int32_t(le32(h + 22));  // negative: rows from the top
      bits = le16(h + 28);
      if (headerSize >= 20 && head.size() >= 34) compression = le32(h + 30);
    } else {
      return {};
    }
    height = std::abs(height);
    if (width <= 0 || height == 0) return {};  // the decoder refuses these itself
    if (width > maxSide || height > maxSide) return tooLarge(width, height, maxSide);
    // Rows stored as they are (no run-length coding) must be in the file, after its headers.
    const bool plain = compression == 0 || compression == 3 || compression == 6;
    if (plain && bits > 0 && bits <= 32) {
      const std::uint64_t pixelBytes =
          (std::uint64_t(width) * bits + 7) / 8 * std::uint64_t(height);
      if (14 + std::uint64_t(headerSize) + pixelBytes > fileSize) {
        return "it declares " + std::to_string(width) + " x " + std::to_string(height) +
               " pixels of " + std::to_string(bits) + " bits, more than its " +
               std::to_string(fileSize) + " bytes hold";
      }
    }
    return {};
  }
  if (head.size() >= 24 && std::memcmp(h, "\x89PNG\r\n\x1a\n", 8) == 0 &&
      std::memcmp(h + 12, "IHDR", 4) == 0) {
    width = be32(h + 16);
    height = be32(h + 20);
    if (width > maxSide || height > maxSide) return tooLarge(width, height, maxSide);
  }
  return {};
}

}  // namespace korvelan::platform
