// The game's loader on a saved move whose text names no square: the record is skipped like any
// other record that matches no legal move, and the moves around it load as stored.
#include <gtest/gtest.h>

#include <memory>

#include "game/game.h"
#include "pgn_test_support.h"
#include "tests/game/game_seam.h"

namespace korvelan {
namespace {

std::vector<std::string> loadedMoves(const std::filesystem::path& path) {
  const auto engine = std::make_unique<Engine>();
  Game game(*engine);
  GameTestSeam::setDemoMode(game, false);
  game.newGame();
  EXPECT_TRUE(game.loadGame(path)) << path;
  std::vector<std::string> moves;
  for (int ply = 0; ply < game.view().plyCount; ++ply)
    moves.push_back(moveToText(game.view().moves[ply].move));
  return moves;
}

// g1n4 was once read as g1f3: the knight went out, and d2d4, Black's move no longer, was skipped.
TEST(SavedMoveLookup, ARecordNamingNoSquareIsSkipped) {
  EXPECT_EQ(loadedMoves(pgntest::fixture("g1n4.ech")),
            (std::vector<std::string>{"e2e4", "e7e5", "d2d4"}));
}

TEST(SavedMoveLookup, PromotionLettersThatNameNoPieceAreSkipped) {
  // Black's a-pawn takes its way to b2, then promotes on a1 with a letter, or none.
  const std::vector<std::string> start = {"h2h3", "a7a5", "h3h4", "a5a4", "h4h5",
                                          "a4a3", "h5h6", "a3b2", "h6g7"};
  struct Case {
    const char* promotion;
    const char* loaded;  // the last move loaded
  };
  const Case cases[] = {{"b2a1k", "h6g7"}, {"b2a1x", "h6g7"},  {"b2a1p", "h6g7"},
                        {"b2a1", "b2a1q"}, {"b2a1Q", "b2a1q"}, {"b2a1n", "b2a1n"}};
  TemporaryFolder folder;
  for (const Case& c : cases) {
    std::vector<std::string> records = start;
    records.push_back(c.promotion);
    const std::filesystem::path path = folder.path() / "promotion.ech";
    pgntest::writeFile(path, pgntest::savedGame(records));
    const std::vector<std::string> moves = loadedMoves(path);
    ASSERT_FALSE(moves.empty()) << c.promotion;
    EXPECT_EQ(moves.back(), c.loaded) << c.promotion;
  }
}

}  // namespace
}  // namespace korvelan
