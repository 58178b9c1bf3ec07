/*
 * Checks how a game becomes PGN text, from a saved game file through savedGameToPgn and from a
 * plain move list through gameToPgn. The file tests compare with stored texts or write faulty
 * files into a temporary folder, and read the outcome from ok, pgn, error and faults together. The
 * two tests at the end work on moves in memory and need no files.
 */
#include "game/pgn.h"

#include <gtest/gtest.h>

#include <sstream>

#include "game/saved_game_file.h"
#include "saved_game_test_support.h"

namespace korvelan {
namespace {

TEST(Pgn, SavedGamesExportAsTheExpectedTexts) {
  // Castling both ways, promotions (a Black one to a knight), en passant, a knight told apart
  // by its file, checks, a mate by Black with the human playing Black, a game long enough to wrap.
  for (const char* name : {"e4_e5", "black_knight_promotion", "castling", "human_black_mate",
                           "en_passant_knights", "opera_game"}) {
    SCOPED_TRACE(name);
    const SavedGamePgn result = savedGameToPgn(fixtureFolder() / (std::string(name) + ".ech"));
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.pgn, readText(fixtureFolder() / (std::string(name) + ".pgn")));
    EXPECT_TRUE(result.faults.empty());
  }
}

TEST(Pgn, LinesStayWithinEightyColumns) {
  const std::string pgn = savedGameToPgn(fixtureFolder() / "opera_game.ech").pgn;
  std::istringstream lines(pgn);
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) EXPECT_LT(line.size(), 80u) << line;
  EXPECT_EQ(count, 12);  // seven tags, the ply count, a blank line, three lines of moves
}

TEST(Pgn, RefusedFilesSayWhy) {
  TemporaryFolder folder;
  std::vector<uint8_t> bytes = readBytes(fixtureFolder() / "e4_e5.ech");
  bytes.resize(30);
  writeBytes(folder.path() / "short.ech", bytes);

  const SavedGamePgn shortFile = savedGameToPgn(folder.path() / "short.ech");
  EXPECT_FALSE(shortFile.ok);
  EXPECT_EQ(shortFile.error, "damaged: the file ends inside its move records");
  const SavedGamePgn missing = savedGameToPgn(folder.path() / "missing.ech");
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.error, "cannot be opened");
}

TEST(Pgn, SkippedRecordsRefuseTheFileUnlessLenient) {
  TemporaryFolder folder;
  SavedGameFile file;
  file.moves = {"e2e4", "e2e4", "e7e5"};
  writeBytes(folder.path() / "skip.ech", encodeSavedGame(file));
  // Records count from 1. After the first e2e4 it is Black's turn, so the second one matches
  // nothing, while the e7e5 behind it still fits.
  const std::vector<std::string> faults = {"record 2 \"e2e4\": matches no legal move"};

  const SavedGamePgn strict = savedGameToPgn(folder.path() / "skip.ech");
  EXPECT_FALSE(strict.ok);
  EXPECT_EQ(strict.pgn, "");
  // error is for a file that cannot be opened or decoded. This one can, so the reason for the
  // refusal stands in faults alone.
  EXPECT_EQ(strict.error, "");
  EXPECT_EQ(strict.faults, faults);

  const SavedGamePgn lenient = savedGameToPgn(folder.path() / "skip.ech", PgnReading::Lenient);
  ASSERT_TRUE(lenient.ok);
  EXPECT_NE(lenient.pgn.find("\n1. e4 e5 *\n"), std::string::npos);
  EXPECT_EQ(lenient.faults, faults);
}

TEST(Pgn, ResultFollowsTheGameEndTest) {
  EXPECT_STREQ(pgnResult(PositionState::InPlay), "*");
  EXPECT_STREQ(pgnResult(PositionState::WhiteMated), "0-1");
  EXPECT_STREQ(pgnResult(PositionState::BlackMated), "1-0");
  EXPECT_STREQ(pgnResult(PositionState::Stalemate), "1/2-1/2");
  EXPECT_STREQ(pgnResult(PositionState::RepetitionDraw), "1/2-1/2");
  EXPECT_STREQ(pgnResult(PositionState::FiftyMoveDraw), "1/2-1/2");

  // Knights out and back three times: the starting position stands for the fourth time.
  const Move out(62, 45, 0, 0), in(45, 62, 0, 0), outBlack(6, 21, 0, 0), inBlack(21, 6, 0, 0);
  // Squares count from a8 = 0 along the ranks down to h1 = 63: 62 to 45 is g1 to f3, and 6 to 21
  // is g8 to f6.
  std::vector<Move> moves;
  for (int round = 0; round < 3; ++round) moves.insert(moves.end(), {out, outBlack, in, inBlack});
  const std::string drawn = gameToPgn(moves, false);
  EXPECT_NE(drawn.find("[Result \"1/2-1/2\"]"), std::string::npos);
  EXPECT_NE(drawn.find("6. Ng1 Ng8 1/2-1/2\n"), std::string::npos);
  // Eleven plies show the position of plies 3 and 7 for the third time, which does not end the
  // game yet.
  moves.pop_back();
  EXPECT_NE(gameToPgn(moves, false).find("6. Ng1 *\n"), std::string::npos);
}

TEST(Pgn, EmptyGameIsItsResultAlone) {
  // The flag true makes the human Black, so the program's name goes into the White tag.
  const std::string pgn = gameToPgn({}, true);
  EXPECT_EQ(pgn,
            "[Event \"?\"]\n[Site \"?\"]\n[Date \"????.??.??\"]\n[Round \"?\"]\n"
            "[White \"Korvelan 2\"]\n[Black \"Player\"]\n[Result \"*\"]\n[PlyCount \"0\"]\n\n*\n");
}

}  // namespace
}  // namespace korvelan
