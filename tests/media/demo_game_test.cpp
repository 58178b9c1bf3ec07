// "demo.dat": the saved-game layout byte by byte, and every record a legal move of the game it
// claims to be (replayed with the engine, as the demo's loader does).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "tests/media/media_test_support.h"

#if KORVELAN_HAVE_ENGINE
#include "engine/engine.h"
#include "game/saved_game_file.h"
#endif

namespace korvelan::mediatest {
namespace {

// Checks the demo saved game at three levels: raw bytes, a few known moves, and a full replay with
// the engine. demoBytes reads the file afresh on every call and demoTexts cuts it into move texts,
// so the tests share no state. The last two tests are built only where the engine is available.
std::vector<uint8_t> demoBytes() {
  return readBytes(mediaDir / "demo.dat");
}

// Records follow the 24-byte header, 6 bytes apart; a text ends at its first zero byte or after
// six characters. With 33 records the file has 222 bytes and the last record starts at 216. A tail
// shorter than 6 bytes is dropped here, so the size check in the header test has to catch it.
std::vector<std::string> demoTexts() {
  const std::vector<uint8_t> b = demoBytes();
  std::vector<std::string> texts;
  for (std::size_t at = 24; at + 6 <= b.size(); at += 6) {
    std::string t;
    for (std::size_t k = at; k < at + 6 && b[k] != 0; ++k) t += char(b[k]);
    texts.push_back(t);
  }
  return texts;
}

TEST(DemoGame, HeaderAndRecordsFollowTheSavedGameLayout) {
  const std::vector<uint8_t> b = demoBytes();
  ASSERT_GE(b.size(), 24u);
  const int32_t plies = int32_t(le32(b, 0));
  EXPECT_EQ(plies, 33) << "the opera game, mate on White's 17th move";
  EXPECT_EQ(b.size(), 24u + 6u * uint32_t(plies));
  EXPECT_EQ(b[4], 0) << "the human played White";
  EXPECT_EQ(b[5] | b[6] | b[7], 0) << "reserved bytes";
  for (std::size_t at : {8u, 16u}) {
    double seconds;
    std::memcpy(&seconds, &b[at], 8);  // little-endian IEEE 754, as on the machines we build for
    EXPECT_TRUE(std::isfinite(seconds) && seconds >= 0) << "clock at " << at;
  }
  for (std::size_t at = 24; at + 6 <= b.size(); at += 6) {
    SCOPED_TRACE("record at " + std::to_string(at));
    EXPECT_TRUE(b[at] >= 'a' && b[at] <= 'h' && b[at + 1] >= '1' && b[at + 1] <= '8');
    EXPECT_TRUE(b[at + 2] >= 'a' && b[at + 2] <= 'h' && b[at + 3] >= '1' && b[at + 3] <= '8');
    EXPECT_TRUE(b[at + 4] == 0 || std::strchr("nbrq", b[at + 4]))
        << "a promotion letter or padding";
    EXPECT_EQ(b[at + 5], 0) << "every record keeps a zero byte";
  }
}

TEST(DemoGame, IsMorphysOperaGame) {
  const std::vector<std::string> texts = demoTexts();
  ASSERT_EQ(texts.size(), 33u);
  // Plies count from 0, so the even ones are White's: ply 32 is White's move 32 / 2 + 1 = 17, the
  // mate.
  const struct {
    std::size_t ply;
    const char* text;
  } known[] = {{0, "e2e4"}, {1, "e7e5"}, {5, "c8g4"}, {22, "e1c1"}, {30, "b3b8"}, {32, "d1d8"}};
  for (const auto& k : known) EXPECT_EQ(texts[k.ply], k.text) << "ply " << k.ply;
}

#if KORVELAN_HAVE_ENGINE
TEST(DemoGame, EveryRecordReplaysLegallyAndEndsInMate) {
  Engine engine;
  engine.resetPosition();
  engine.generateMoves();
  const std::vector<std::string> texts = demoTexts();
  for (std::size_t ply = 0; ply < texts.size(); ++ply) {
    SCOPED_TRACE("ply " + std::to_string(ply) + " " + texts[ply]);
    ASSERT_EQ(engine.classifyPosition(), PositionState::InPlay);
    const std::optional<int> index = engine.findMove(texts[ply]);
    ASSERT_TRUE(index.has_value()) << "not a move of the position";
    ASSERT_TRUE(engine.playMove(engine.moveStack[*index].move)) << "leaves the king in check";
    // The moves are generated anew after each played move, with searchPly back at 0, so that the
    // index findMove gives in the next round refers to the position just reached.
    engine.searchPly = 0;
    engine.generateMoves();
  }
  EXPECT_EQ(engine.undoCount, 33);
  EXPECT_EQ(engine.classifyPosition(), PositionState::BlackMated);
}

TEST(DemoGame, DecodesWithTheGamesOwnReaderAndEncodesBackToTheSameBytes) {
  const std::vector<uint8_t> bytes = demoBytes();
  const DecodedSavedGame decoded = decodeSavedGame(bytes);
  ASSERT_EQ(decoded.error, SavedGameError::None) << describeSavedGameError(decoded.error);
  EXPECT_EQ(decoded.file.moves, demoTexts());
  EXPECT_FALSE(decoded.file.humanPlaysBlack);
  // Comparing whole files also covers what the other checks leave open, such as the exact clock
  // values.
  EXPECT_EQ(encodeSavedGame(decoded.file), bytes);
}
#endif

}  // namespace
}  // namespace korvelan::mediatest
