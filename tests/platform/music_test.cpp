/*
 * Sound loading is tested on a short WAV file written into a temporary folder. An initialized
 * manager turns a file name into a segment that can be played, and gives null for a missing file
 * or when it was never initialized.
 */
#include "platform/music.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "tests/support/temporary_folder.h"

namespace korvelan::platform {
namespace {

// A 0.1 s mono 8-bit WAV file of silence.
void writeWav(const std::filesystem::path& path) {
  // At 22050 samples a second, 2205 last 0.1 s; at one byte each, this is also the data size.
  const std::uint32_t samples = 2205;
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 36 + 2205 = 2241.
  u32(36 + samples);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(22050);
  u32(22050);
  u16(1);
  u16(8);
  out.write("data", 4);
  u32(samples);
  // Unsigned 8-bit samples rest at 0x80, not 0.
  for (std::uint32_t i = 0; i < samples; ++i) out.put(char(0x80));
}

TEST(Music, SegmentsLoadAndPlayWithoutBlocking) {
  const TemporaryFolder folder("music");
  const std::filesystem::path& dir = folder.path();
  std::filesystem::create_directories(dir / "textures");
  writeWav(dir / "textures/bruit1.wav");

  MusicManager manager;
  // The tests run with the dummy audio driver, which always opens.
  ASSERT_TRUE(manager.initialize(128));
  manager.setSearchDirectory(dir.string());
  // A backslash path must find the file too.
  auto sound = manager.createSegmentFromFile("textures\\bruit1.wav");
  ASSERT_NE(sound, nullptr);
  sound->setRepeats(1);
  EXPECT_EQ(sound->repeats(), 1);
  EXPECT_TRUE(sound->play());
  sound->setRepeats(-3);
  // Negative repeat counts become 0.
  EXPECT_EQ(sound->repeats(), 0);
  EXPECT_EQ(manager.createSegmentFromFile("textures/missing.wav"), nullptr);
  sound.reset();
}

TEST(Music, NoDeviceMeansSilenceNotFailure) {
  MusicManager manager;  // never initialised
  EXPECT_FALSE(manager.initialized());
  EXPECT_EQ(manager.createSegmentFromFile("textures/bruit1.wav"), nullptr);
}

}  // namespace
}  // namespace korvelan::platform
