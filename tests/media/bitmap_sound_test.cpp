// The bitmaps (textures, splash, icon) and the move sound: their headers, their sizes, and the
// colours the game relies on to tell things apart.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/media/media_test_support.h"

namespace korvelan::mediatest {
namespace {

// One decoded image with the statistics the tests compare. When readBmp stops early, bgr is empty
// and the means and spread stay 0, though width and height may already be set.
struct Bitmap {
  int width = 0, height = 0;
  std::vector<uint8_t> bgr;  // rows bottom-up, padding removed
  double meanRed = 0, meanGreen = 0, meanBlue = 0, spread = 0;
  // The weights add up to 1, so the result keeps the 0 to 255 scale of the channels. readBmp
  // weighs each pixel the same way for spread.
  double luminance() const { return 0.3 * meanRed + 0.59 * meanGreen + 0.11 * meanBlue; }
};

// Decodes a 24-bit uncompressed BMP, checking every header field on the way.
Bitmap readBmp(const std::filesystem::path& path) {
  const std::vector<uint8_t> b = readBytes(path);
  Bitmap bmp;
  EXPECT_GE(b.size(), 54u) << path;
  // A failed EXPECT does not stop the function, and the header reads below reach byte 33.
  if (b.size() < 54) return bmp;
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  EXPECT_EQ(le32(b, 2), b.size()) << "file size field";
  EXPECT_EQ(le32(b, 10), 54u) << "pixels follow the headers";
  EXPECT_EQ(le32(b, 14), 40u) << "BITMAPINFOHEADER";
  bmp.width = int(le32(b, 18));
  // A positive height means rows stored bottom-up. A top-down file has a negative one, which the
  // check below turns away.
  bmp.height = int(le32(b, 22));
  EXPECT_EQ(le16(b, 26), 1u) << "planes";
  EXPECT_EQ(le16(b, 28), 24u) << "bits per pixel";
  EXPECT_EQ(le32(b, 30), 0u) << "uncompressed";
  // Each row is padded to a multiple of 4 bytes: 5 pixels take 15 bytes, and (15 + 3) & ~3 gives
  // 16.
  const std::size_t row = (std::size_t(bmp.width) * 3 + 3) & ~std::size_t(3);
  EXPECT_EQ(b.size(), 54 + row * bmp.height);
  // Checked again because the EXPECT above lets execution go on: the loops index by width and
  // height and would run past the end of a shorter file.
  if (bmp.width <= 0 || bmp.height <= 0 || b.size() != 54 + row * bmp.height) return bmp;
  double sum[3] = {}, sumL = 0, sumL2 = 0;
  for (int y = 0; y < bmp.height; ++y)
    for (int x = 0; x < bmp.width; ++x) {
      const uint8_t* p = &b[54 + y * row + x * 3];
      bmp.bgr.insert(bmp.bgr.end(), p, p + 3);
      for (int k = 0; k < 3; ++k) sum[k] += p[k];
      const double l = 0.3 * p[2] + 0.59 * p[1] + 0.11 * p[0];
      sumL += l;
      sumL2 += l * l;
    }
  const double n = double(bmp.width) * bmp.height;
  bmp.meanBlue = sum[0] / n;
  bmp.meanGreen = sum[1] / n;
  bmp.meanRed = sum[2] / n;
  // The standard deviation of the luminance: the mean of the squares less the square of the mean.
  // Half the pixels at 100 and half at 200 give 25000 - 22500 = 2500, so a spread of 50. On a flat
  // image rounding can take the difference just below 0, which max keeps from sqrt.
  bmp.spread = std::sqrt(std::max(0.0, sumL2 / n - (sumL / n) * (sumL / n)));
  return bmp;
}

Bitmap texture(const char* name) {
  return readBmp(mediaDir / "textures" / name);
}

bool powerOfTwo(int n) {
  // A power of two has a single bit set, which n - 1 clears: 64 & 63 is 0, but 96 & 95 is 64. Zero
  // would pass the bit test, hence n > 0.
  return n > 0 && (n & (n - 1)) == 0;
}

double colourDistance(const Bitmap& a, const Bitmap& b) {
  // Compares the mean colours only, so two patterns with the same average are at distance 0.
  // Channel differences of 10, 20 and 20 give 30.
  return std::hypot(a.meanRed - b.meanRed, a.meanGreen - b.meanGreen, a.meanBlue - b.meanBlue);
}

TEST(Textures, AreTwentyFourBitPowerOfTwoBitmapsWithDetail) {
  for (const char* name :
       {"bois1.bmp", "bois2.bmp", "bois3.bmp", "bois4.bmp", "mat1.bmp", "mat2.bmp", "mat3.bmp",
        "mat4.bmp", "mat5.bmp", "mat6.bmp", "marbre.bmp", "ciel.bmp"}) {
    SCOPED_TRACE(name);
    const Bitmap t = texture(name);
    EXPECT_TRUE(powerOfTwo(t.width)) << t.width;
    EXPECT_TRUE(powerOfTwo(t.height)) << t.height;
    EXPECT_GE(std::min(t.width, t.height), 64);
    EXPECT_GT(t.spread, 3.0) << "a flat colour, not a drawn material";
  }
}

TEST(Textures, LightAndDarkDifferAsTheirNamesSay) {
  const struct {
    const char *light, *dark;
  } pairs[] = {{"bois1.bmp", "bois2.bmp"}, {"bois3.bmp", "bois4.bmp"}, {"mat1.bmp", "mat2.bmp"}};
  for (const auto& p : pairs) {
    EXPECT_GT(texture(p.light).luminance(), texture(p.dark).luminance() + 60)
        << p.light << " vs " << p.dark;
  }
  EXPECT_GT(colourDistance(texture("bois1.bmp"), texture("bois3.bmp")), 10)
      << "set 2 has woods of its own";
  EXPECT_GT(colourDistance(texture("bois2.bmp"), texture("bois4.bmp")), 10);
}

// A marked square (the pick's, mat3/mat4, or a hint's, mat5/mat6) must stand out from an unmarked
// one of its colour: tinted, with a bright rim.
TEST(Textures, MarkedSquaresStandOutFromUnmarkedOnes) {
  const struct {
    const char *plain, *marked;
  } pairs[] = {{"mat1.bmp", "mat3.bmp"},
               {"mat2.bmp", "mat4.bmp"},
               {"mat1.bmp", "mat5.bmp"},
               {"mat2.bmp", "mat6.bmp"}};
  for (const auto& p : pairs) {
    SCOPED_TRACE(p.marked);
    const Bitmap plain = texture(p.plain), marked = texture(p.marked);
    ASSERT_EQ(marked.width, plain.width);
    ASSERT_EQ(marked.height, plain.height);
    EXPECT_GT(colourDistance(plain, marked), 25);
    // The outermost row is bright in the marked bitmap.
    double rim = 0;
    for (int x = 0; x < marked.width; ++x) {
      // bgr starts with the bottom row and has no padding, so its first width * 3 bytes are that
      // edge of the picture, in blue, green, red order.
      const uint8_t* px = &marked.bgr[std::size_t(x) * 3];
      rim += 0.3 * px[2] + 0.59 * px[1] + 0.11 * px[0];
    }
    EXPECT_GT(rim / marked.width, 200);
  }
  EXPECT_GT(colourDistance(texture("mat3.bmp"), texture("mat4.bmp")), 25)
      << "the two marks stay apart";
  EXPECT_GT(colourDistance(texture("mat3.bmp"), texture("mat5.bmp")), 25)
      << "a hint's mark has a colour of its own";
  EXPECT_GT(colourDistance(texture("mat4.bmp"), texture("mat6.bmp")), 25);
}

TEST(Resources, SplashIsA400By277Bitmap) {
  const Bitmap splash = readBmp(resourcesDir / "splash.bmp");
  EXPECT_EQ(splash.width, 400);
  EXPECT_EQ(splash.height, 277);
  EXPECT_GT(splash.spread, 20) << "a picture, not a blank";
}

TEST(Resources, IconsArePngsOfTheirSizeWithAlpha) {
  for (const auto& [file, size] :
       {std::pair{"korvelan2.png", 256u}, std::pair{"korvelan2-64.png", 64u}}) {
    SCOPED_TRACE(file);
    const std::vector<uint8_t> b = readBytes(resourcesDir / file);
    // The 8-byte signature and the whole IHDR chunk (length, type, 13 bytes of data, checksum)
    // take 33 bytes, so the fixed offsets below are in range. PNG numbers are big-endian, unlike
    // those of BMP and WAV.
    ASSERT_GT(b.size(), 33u);
    const std::vector<uint8_t> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    EXPECT_TRUE(std::equal(signature.begin(), signature.end(), b.begin()));
    EXPECT_EQ(std::string(b.begin() + 12, b.begin() + 16), "IHDR");
    EXPECT_EQ(be32(b, 16), size);
    EXPECT_EQ(be32(b, 20), size);
    EXPECT_EQ(b[24], 8) << "bits per channel";
    EXPECT_EQ(b[25], 6) << "RGBA";
  }
}

TEST(Resources, DesktopEntryStartsTheGameWithItsIcon) {
  const std::vector<uint8_t> b = readBytes(resourcesDir / "korvelan2.desktop");
  const std::string entry(b.begin(), b.end());
  // rfind from position 0 can match only at the very start. The entries below carry a newline at
  // both ends, so each must be a whole line.
  EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u);
  // The file a file manager opens with it (%f) is passed on: a PGN file opens in the game.
  for (const char* line : {"\nType=Application\n", "\nName=Korvelan 2\n", "\nExec=korvelan2 %f\n",
                           "\nIcon=korvelan2\n", "\nCategories=Game;BoardGame;\n",
                           "\nMimeType=application/x-chess-pgn;\n"})
    EXPECT_NE(entry.find(line), std::string::npos) << line;
}

// The move sound: a short knock, 16-bit mono PCM, that dies away to silence.
TEST(MoveSound, IsAShortDecayingMonoKnock) {
  const std::vector<uint8_t> b = readBytes(mediaDir / "textures" / "bruit1.wav");
  ASSERT_GE(b.size(), 44u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  // The RIFF size leaves out its own 8-byte chunk header.
  EXPECT_EQ(le32(b, 4), b.size() - 8);
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(le32(b, 16), 16u);
  EXPECT_EQ(le16(b, 20), 1u) << "PCM";
  EXPECT_EQ(le16(b, 22), 1u) << "mono";
  const uint32_t rate = le32(b, 24);
  EXPECT_GE(rate, 11025u);
  EXPECT_LE(rate, 48000u);
  // Bytes per second: one channel of 2-byte samples.
  EXPECT_EQ(le32(b, 28), rate * 2);
  EXPECT_EQ(le16(b, 32), 2u);
  EXPECT_EQ(le16(b, 34), 16u);
  EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
  const uint32_t bytes = le32(b, 40);
  // The samples fill the rest of the file, which keeps every index below `samples` inside the
  // buffer.
  ASSERT_EQ(bytes, b.size() - 44);
  const std::size_t samples = bytes / 2;
  const double seconds = double(samples) / rate;
  EXPECT_GT(seconds, 0.1);
  EXPECT_LT(seconds, 0.25);

  // The cast restores the sign: 0xFF38 is -200, not 65336.
  const auto sample = [&](std::size_t i) { return double(int16_t(le16(b, 44 + 2 * i))); };
  // The range excludes `to`, which must be greater than `from`, or the mean divides by zero.
  const auto rms = [&](std::size_t from, std::size_t to) {
    double s = 0;
    for (std::size_t i = from; i < to; ++i) s += sample(i) * sample(i);
    return std::sqrt(s / double(to - from));
  };
  double peak = 0;
  for (std::size_t i = 0; i < samples; ++i) peak = std::max(peak, std::abs(sample(i)));
  EXPECT_GT(peak, 10000) << "loud enough to hear";
  EXPECT_LT(peak, 32767) << "not clipped";
  const std::size_t tenth = samples / 10;
  // If the last tenth has an rms of 100, the first must exceed 2000. A silent file fails too, as 0
  // is not greater than 0.
  EXPECT_GT(rms(0, tenth), 20 * rms(samples - tenth, samples)) << "dies away";
  // Checked by itself, since one loud last sample would hardly move the rms of the last tenth.
  EXPECT_LT(std::abs(sample(samples - 1)), 50) << "ends on silence, no click";
}

}  // namespace
}  // namespace korvelan::mediatest
