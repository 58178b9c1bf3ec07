/*
 * Checks that the counts in a mesh file and the sides in an image header are weighed against the
 * bytes really present, before an importer or decoder reserves room for them. xFileOverreach and
 * imageOverreach both answer with an empty string for a file that is taken and with the reason for
 * one that is refused. The tests therefore compare with "" or look for a piece of the message.
 * Their input comes from the fixtures, from small files built in memory and, where the media
 * folder exists, from the program's own meshes and textures.
 */
#include "platform/media_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/platform/x_file_builder.h"

namespace korvelan::platform {
namespace {

namespace fs = std::filesystem;
using testing::binaryTriangle;
using testing::BinaryX;
using testing::compressedX;

const fs::path kFixtures = KORVELAN_PLATFORM_FIXTURES;
const fs::path kMedia = KORVELAN_MEDIA_DIR;

// Binary mode keeps the byte count true where text mode would translate line ends. A file that
// can't be opened gives an empty string, which xFileOverreach refuses, so a missing mesh fixture
// fails its test.
std::string fileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The header is 16 bytes: "xof ", the version, a four-character format word and the float size.
// "txt " needs its space to fill the word, where compressed files have "tzip" or "bzip".
std::string text(const std::string& body) {
  return "xof 0303txt 0032\n" + body;
}

// One triangle, as the fixtures write it.
const std::string kTriangle =
    "Mesh Tri {\n 3;\n 0.0;0.0;0.0;,\n 0.0;0.0;2.0;,\n 1.0;0.5;0.0;;\n 1;\n 3;0,1,2;;\n";

TEST(XFileCheck, FilesHoldingWhatTheyDeclareAreTaken) {
  for (const char* fixture : {"square.x", "corner.x", "tiled.x", "missing_texture.x"}) {
    EXPECT_EQ(xFileOverreach(fileBytes(kFixtures / fixture)), "") << fixture;
  }
  // Without the media folder this part is skipped and the test can still pass.
  if (fs::is_directory(kMedia)) {
    for (const auto& entry : fs::recursive_directory_iterator(kMedia)) {
      if (entry.path().extension() != ".x") continue;
      EXPECT_EQ(xFileOverreach(fileBytes(entry.path())), "") << entry.path();
    }
  }
  // kTriangle stops before the mesh's closing brace, so that a case can put normals or weights
  // inside the mesh; whoever uses it has to add the brace.
  const std::pair<const char*, std::string> cases[] = {
      {"a mesh with normals and a skin",
       text(kTriangle +
            " MeshNormals { 1; 0.0;1.0;0.0;; 1; 3;0,0,0;; }\n"
            " SkinWeights { \"Bone 01\"; 2; 0,1; 0.5,0.5; 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0,"
            " 0.0,0.0,1.0,0.0, 0.0,0.0,0.0,1.0;; }\n}\n")},
      // Counts reach no further than the numbers written, whatever their spelling.
      {"integers, signs and exponents as coordinates",
       text("Mesh { 2; -1;+2;3e1;, .5;-.5;1.#IND00;; 1; 2;0,1;; }\n")},
      // Words that name a type are names after another word; templates declare, they hold
      // nothing; comments are not read.
      {"names, templates and comments",
       text("template Mesh { <3D82AB44-62DA-11cf-AB39-0020AF71E433> DWORD nVertices; }\n"
            "Frame Mesh { FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0,"
            " 0.0,0.0,1.0,0.0, 0.0,0.0,0.0,1.0;; }\n" +
            kTriangle + "} }\n// Mesh { 2000000000; }\n# Mesh { 2000000000; }\n")},
      // The importer refuses a count that is not a whole number before it reserves anything.
      {"a count that is not a whole number", text("Mesh { 2000000000.5; 0.0;0.0;0.0;; }\n")},
      {"binary", binaryTriangle().file()},
      {"binary with 64-bit floats", binaryTriangle(true).file()},
      {"compressed text", compressedX("tzip", "\n" + kTriangle + "}\n")},
      {"compressed text over several blocks",
       compressedX("tzip", "\n" + kTriangle + "}\n" + std::string(40000, ' '), 1000)},
      {"compressed binary", compressedX("bzip", binaryTriangle().data())},
  };
  for (const auto& [what, bytes] : cases) EXPECT_EQ(xFileOverreach(bytes), "") << what;
}

TEST(XFileCheck, CountsBeyondTheFileAreRefusedAndNamed) {
  // Each case overstates one count, going through vertices, faces, a face's indices, normals and
  // weights. -1 read as an unsigned 32-bit number is 4294967295. For compressed text the message
  // counts the expanded body alone: the 36 bytes are that string without its header.
  const std::pair<std::string, std::string> cases[] = {
      {fileBytes(kFixtures / "huge_vertex_count.x"),
       "the Mesh \"Huge\" declares 2000000000 vertices, more than its 217 bytes hold"},
      // The importer takes a negative count for a huge one.
      {text("Mesh { -1; 0.0;0.0;0.0;; 0; }\n"), "declares 4294967295 vertices"},
      {text("Mesh { 3; 0;0;0;, 0;0;2;, 1;1;0;; 2000000000; 3;0,1,2;; }\n"),
       "declares 2000000000 faces"},
      {text("Mesh { 3; 0;0;0;, 0;0;2;, 1;1;0;; 1; 2000000000;0,1,2;; }\n"),
       "declares 2000000000 indices in face 0"},
      // Counted data cut short by the end of the object, or by a word.
      {text("Mesh { 3; 0;0;0;, 0;0;2;; }\n"), "declares 3 vertices"},
      {text("Mesh { 3; 0;0;0;, 0;0;2;, 1;1;0;; 5; 3;0,1,2;; MeshNormals { } }\n"),
       "declares 5 faces"},
      {text(kTriangle + " MeshNormals { 2000000000; 0.0;1.0;0.0;; 1; 3;0,0,0;; }\n}\n"),
       "the MeshNormals declares 2000000000 normals"},
      {text(kTriangle + " SkinWeights { \"Bone\"; 2000000000; 0; 1.0; }\n}\n"),
       "the SkinWeights declares 2000000000 weights"},
      // Binary: the importer reads zeros past the end of the file until a count is reached.
      {BinaryX().name("Mesh").open().ints({2000000000}).floats({0, 0, 0}).close().file(),
       "declares 2000000000 vertices"},
      {BinaryX()
           .name("Mesh")
           .name("Tri")
           .open()
           .ints({3})
           .floats({0, 0, 0, 0, 0, 2, 1, 1, 0})
           .ints({1, 2000000000, 0, 1, 2})
           .file(),
       "the Mesh \"Tri\" declares 2000000000 indices in face 0"},
      {compressedX("tzip", "\nMesh { 2000000000; 0.0;0.0;0.0;; }\n"),
       "declares 2000000000 vertices, more than the 36 bytes it expands to hold"},
      {compressedX("bzip", BinaryX().name("Mesh").open().ints({2000000000}).close().data()),
       "declares 2000000000 vertices"},
  };
  for (const auto& [bytes, expected] : cases) {
    const std::string why = xFileOverreach(bytes);
    // Searches for a part only, so a case need not spell out the byte count or the object's name.
    EXPECT_NE(why.find(expected), std::string::npos) << "\"" << why << "\", not " << expected;
  }
}

TEST(XFileCheck, CompressedFilesExpandingBeyondTheLimitOrDamagedAreRefused) {
  // Compressed files carry 6 more bytes after the 16 of the header, so the first block starts at
  // offset 22, which header.size() gives further down.
  std::string header = "xof 0303tzip0032" + std::string(6, '\0');
  // Empty blocks: the importer reserves a full block of room for each before expanding any.
  std::string emptyBlocks = header;
  // The division rounds down and one more block takes the total past the limit. If the limit were
  // 100000, 3 blocks would make 98358 and the fourth 131144. Each costs only 4 bytes in the file,
  // and the explicit length keeps the leading zeros of the literal.
  for (std::size_t i = 0; i < kMeshFileLimit / 32786 + 1; ++i)
    emptyBlocks += std::string("\0\0CK", 4);
  EXPECT_NE(xFileOverreach(emptyBlocks).find("expand to more than"), std::string::npos);

  std::string badMagic = compressedX("tzip", "\n" + kTriangle + "}\n");
  // Two bytes into the block, after its size, stands the C of the "CK" mark.
  badMagic[header.size() + 2] = 'X';
  EXPECT_NE(xFileOverreach(badMagic).find("damaged"), std::string::npos);

  std::string badData = compressedX("tzip", "\n" + kTriangle + "}\n");
  // Past the size and the mark begins the deflate data. A first byte of 0xff selects the reserved
  // block type, which cannot be expanded. Four bytes replace four, so the block's size still fits.
  badData.replace(header.size() + 4, 4, "\xff\xff\xff\xff");
  EXPECT_NE(xFileOverreach(badData).find("damaged"), std::string::npos);
}

TEST(XFileCheck, OnlyXFilesAreTaken) {
  for (const std::string& bytes :
       {std::string(), std::string("xof 03"),
        std::string("ply\nformat ascii 1.0\nelement vertex 2000000000\n"),
        std::string("xof 0303abc 0032\nMesh {}"), std::string("xof 0303txt 0016\nMesh {}")}) {
    // Any reason will do here. The inputs are an empty file, a cut header, another format, an
    // unknown format word and a float size of 16.
    EXPECT_NE(xFileOverreach(bytes), "") << bytes;
  }
}

// A bitmap's file and info headers (54 bytes) for the given sides, bits and compression, and
// what follows them.
std::string bitmapHeader(int width, int height, int bits, int compression = 0) {
  std::string b = "BM";
  testing::appendLe(b, 0, 4);  // file size: not read
  testing::appendLe(b, 0, 4);
  testing::appendLe(b, 54, 4);
  testing::appendLe(b, 40, 4);
  // The cast keeps the bits of a negative number, so a height of -60000 is written as 4294907296,
  // the way a bitmap marks rows stored from the top.
  testing::appendLe(b, std::uint32_t(width), 4);
  testing::appendLe(b, std::uint32_t(height), 4);
  testing::appendLe(b, 1, 2);
  testing::appendLe(b, std::uint32_t(bits), 2);
  testing::appendLe(b, std::uint32_t(compression), 4);
  // The last five fields of the 40-byte info header stay 0.
  b += std::string(20, '\0');
  return b;
}

std::string pngHeader(std::uint32_t width, std::uint32_t height) {
  std::string p = "\x89PNG\r\n\x1a\n";
  // The length is given because the literal starts with zeros, at which a plain conversion would
  // stop.
  p += std::string("\0\0\0\x0dIHDR", 8);
  for (std::uint32_t v : {width, height}) {
    // PNG stores numbers with the high byte first, unlike the bitmap headers.
    for (int shift : {24, 16, 8, 0}) p += char((v >> shift) & 0xFF);
  }
  p += std::string("\x08\x06\0\0\0", 5);
  return p;
}

TEST(ImageCheck, SidesAndPixelsAreWeighedBeforeDecoding) {
  std::string core = "BM" + std::string(8, '\0');
  // The older header has 12 bytes and 16-bit sides, so the pixels start at 14 + 12 = 26.
  testing::appendLe(core, 26, 4);
  testing::appendLe(core, 12, 4);
  testing::appendLe(core, 60000, 2);
  testing::appendLe(core, 2, 2);
  testing::appendLe(core, 1, 2);
  testing::appendLe(core, 24, 2);
  struct Case {
    const char* what;
    std::string head;
    // Passed apart from the head, so a case can claim a file of 201 million bytes without building
    // one.
    std::uintmax_t fileSize;
    const char* refusal;  // null: taken
  };
  // A row of 8193 pixels takes about 24600 bytes, well inside 1 << 20, so only the side limit can
  // refuse it. The generated texture fits exactly: 54 + 256 · 256 · 3 = 196662.
  const Case cases[] = {
      {"the fixture", fileBytes(kFixtures / "huge_bitmap.bmp"), 70,
       "it declares 60000 x 60000 pixels, more than a texture may have (8192 a side)"},
      {"one side too many", bitmapHeader(8193, 1, 24), 1 << 20, "8193 x 1 pixels"},
      {"rows from the top", bitmapHeader(16, -60000, 24), 1 << 20, "16 x 60000 pixels"},
      {"an OS/2 header", core, 1 << 20, "60000 x 2 pixels"},
      {"the largest texture, whole", bitmapHeader(8192, 8192, 24), 54 + 8192u * 8192 * 3, nullptr},
      {"pixels beyond the file", bitmapHeader(4000, 4000, 24), 70,
       "it declares 4000 x 4000 pixels of 24 bits, more than its 70 bytes hold"},
      {"pixels beyond the file, with colour masks", bitmapHeader(4000, 4000, 32, 3), 70,
       "more than its 70 bytes hold"},
      // Run-length coded rows may be any size: only the sides are weighed.
      {"run-length coded", bitmapHeader(4000, 4000, 8, 1), 70, nullptr},
      {"a generated texture's size", bitmapHeader(256, 256, 24), 196662, nullptr},
      {"a large PNG", pngHeader(60000, 60000), 100, "60000 x 60000 pixels"},
      {"a small PNG", pngHeader(256, 256), 100, nullptr},
      {"another format", "\xff\xd8\xff\xe0" + std::string(60, '\0'), 100, nullptr},
  };
  for (const Case& c : cases) {
    const std::string why = imageOverreach(c.head, c.fileSize, 8192);
    if (c.refusal) {
      EXPECT_NE(why.find(c.refusal), std::string::npos) << c.what << ": " << why;
    } else {
      EXPECT_EQ(why, "") << c.what;
    }
  }
  if (fs::is_directory(kMedia / "textures")) {
    for (const auto& entry : fs::directory_iterator(kMedia / "textures")) {
      if (entry.path().extension() != ".bmp") continue;
      EXPECT_EQ(imageOverreach(fileBytes(entry.path()), entry.file_size(), 8192), "")
          << entry.path();
    }
  }
}

}  // namespace
}  // namespace korvelan::platform
