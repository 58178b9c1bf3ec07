// PGN files in the saved-game browser: one entry per game, the loading of a game from its entry
// with the messages of a game that cannot be taken, and saving as PGN.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>

#include "game/pgn.h"
#include "game/saved_game.h"
#include "ui/file_browser.h"
#include "ui_test_support.h"

namespace korvelan::ui::testing {
namespace {

// Each game tests something different. The first has both player names and ends in mate. The
// second has no player tags, so its entry is only the file name and "#2", and it mixes a comment,
// a variation and a "$1" mark into four real plies. The third breaks at 2... Qxd1, where Black's
// own pawn on d7 blocks the queen, yet it is still listed, since that move is only refused on
// loading.
constexpr const char* ThreeGames =
    "[Event \"One\"]\n[White \"Ann\"]\n[Black \"Bob\"]\n[Result \"1-0\"]\n\n"
    "1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0\n\n"
    "[Event \"Two\"]\n[Result \"*\"]\n\n1. d4 {a comment} d5 (1... Nf6 2. c4) 2. c4 $1 e6 *\n\n"
    "[Event \"Three\"]\n[White \"Cy\"]\n[Black \"Di\"]\n\n1. e4 e5 2. Nf3 Qxd1 *\n";

// The helpers go to the saves folder directly, past the browser's own reading and writing, so a
// test can set up any bytes and check exactly what was written.
class BrowserPgnTest : public UiTest {
 protected:
  // The folder is made first because an ofstream does not create one. The temporary stream closes
  // at the end of the statement, so the text is on disk before the next call lists or loads it.
  void writeText(const std::string& name, const std::string& text) {
    std::filesystem::create_directories(saves);
    std::ofstream(saves / name, std::ios::binary) << text;
  }
  // A file that cannot be opened reads as an empty string, the same as an empty file.
  std::string readText(const std::string& name) {
    std::ifstream in(saves / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Files written in quick succession have no dependable order by time, so tests that only ask
  // which entries exist compare them sorted by name.
  std::vector<std::string> listed() {
    std::vector<std::string> names = listSavedGames(saves);
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(BrowserPgnTest, AFileOfThreeGamesIsListedAsThreeEntriesBesideTheGamesOwn) {
  writeSavedGame("own.ech", {"e2e4"});
  writeText("three.pgn", ThreeGames);
  // A file without any game still gets an entry, under its bare name with no number.
  writeText("empty.pgn", "");
  writeText("notes.txt", "1. e4 *");
  EXPECT_EQ(listed(), (std::vector<std::string>{"empty.pgn", "own.ech", "three.pgn #1 Ann - Bob",
                                                "three.pgn #2", "three.pgn #3 Cy - Di"}));
}

// Newest first as every listed file, the games of one .pgn file together in their order.
TEST_F(BrowserPgnTest, TheGamesOfAFileAreListedTogetherInTheirOrderByTheFilesTime) {
  writeSavedGame("older.ech", {"e2e4"});
  writeText("three.pgn", ThreeGames);
  writeSavedGame("newer.ech", {"e2e4"});
  // The times are set by hand after all the writing, because a later write would change them
  // again. The hour between files keeps the order clear, and the three games share one file time,
  // so their own order must come from the file.
  const auto now = std::filesystem::file_time_type::clock::now();
  std::filesystem::last_write_time(saves / "older.ech", now - std::chrono::hours(2));
  std::filesystem::last_write_time(saves / "three.pgn", now - std::chrono::hours(1));
  std::filesystem::last_write_time(saves / "newer.ech", now);
  EXPECT_EQ(listSavedGames(saves),
            (std::vector<std::string>{"newer.ech", "three.pgn #1 Ann - Bob", "three.pgn #2",
                                      "three.pgn #3 Cy - Di", "older.ech"}));
}

TEST_F(BrowserPgnTest, TheSecondGameOpensFromItsEntry) {
  writeText("three.pgn", ThreeGames);
  startPlay();
  ui.menuPage = 3;
  clickGameRow(1);
  ASSERT_TRUE(ui.entry == Entry::Load);
  // Cells are 150 pixels wide from x 100 and 30 high from y 340, so 255, 345 falls in column 1,
  // row 0. The frame sets the hovered file that the click then loads.
  frame(255, 345);  // the second cell of the first row
  EXPECT_EQ(ui.hoveredFile, "saves/three.pgn #2");
  click(host, ui);
  const GameView v = game->view();
  EXPECT_EQ(v.resultLine, "three.pgn #2 has been loaded !");
  // The plies are d4, d5, c4 and e6; the moves inside the parentheses are not counted.
  EXPECT_EQ(v.plyCount, 4);
  EXPECT_EQ(v.moveText(3), "e7e6");
  EXPECT_EQ(ui.entry, Entry::None);
}

TEST_F(BrowserPgnTest, AGameThatCannotBeTakenSaysWhyAndTheGameStays) {
  std::string tooLong;
  // Four plies a round make 400, one more than fits. The knights go out and back, so every move
  // stays legal and only the length can be at fault.
  for (int k = 0; k < 100; ++k) tooLong += "Nf3 Nf6 Ng1 Ng8 ";
  writeText("three.pgn", ThreeGames);
  writeText("long.pgn", tooLong + "*\n");
  // One byte over the limit. Such a file is listed by its bare name, without game numbers.
  writeText("big.pgn", std::string(MaxPgnFileSize + 1, ' '));
  writeText("fen.pgn", "[SetUp \"1\"]\n[FEN \"8/8/8/8/8/8/8/4K3 w - - 0 1\"]\n\n*\n");
  startPlay();
  playMoves({"d2d4", "d7d5"});
  const GameView before = game->view();
  EXPECT_EQ(listed(), (std::vector<std::string>{"big.pgn", "fen.pgn #1", "long.pgn #1",
                                                "three.pgn #1 Ann - Bob", "three.pgn #2",
                                                "three.pgn #3 Cy - Di"}));
  const struct {
    const char* entry;
    const char* message;
  } cases[] = {
      {"saves/three.pgn #3 Cy - Di", "Illegal move 2... Qxd1 in game 3"},
      {"saves/long.pgn #1", "Game 1 is longer than the 399 plies a game can hold"},
      {"saves/big.pgn", "big.pgn cannot be loaded: the file is larger than 4 MB"},
      {"saves/fen.pgn #1", "Bad FEN in game 1: Black has no king"},
      {"saves/three.pgn #4", "three.pgn has no game 4"},
      {"saves/gone.pgn #1", "gone.pgn cannot be loaded: the file cannot be opened"},
  };
  // The cases share one game, so the two plies must survive every refusal. Game 3 has three legal
  // plies before its bad move, and none of them may remain. The board is compared too, since
  // another game of two plies would pass the count alone.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    loadListedFile(*game, c.entry, saves);
    const GameView after = game->view();
    EXPECT_EQ(after.resultLine, c.message);
    EXPECT_EQ(after.plyCount, 2);
    EXPECT_EQ(after.board.piece, before.board.piece);
    EXPECT_EQ(after.board.colour, before.board.colour);
  }
}

TEST_F(BrowserPgnTest, ANameEndingInPgnSavesPgnThatReadsBackToTheSameGame) {
  startPlay();
  playMoves({"e2e4", "e7e5", "g1f3"});
  saveUnderTypedName(*game, "mine.pgn", saves);
  EXPECT_EQ(game->view().resultLine, "mine.pgn has been saved !");
  const std::string pgn = readText("mine.pgn");
  EXPECT_NE(pgn.find("[White \"Player\"]\n[Black \"Korvelan 2\"]\n[Result \"*\"]\n"
                     "[PlyCount \"3\"]\n\n1. e4 e5 2. Nf3 *\n"),
            std::string::npos)
      << pgn;
  EXPECT_EQ(pgn.find("[Date \"????"), std::string::npos) << "the date played is written";
  loadTypedName(*game, "mine.pgn", saves);
  EXPECT_EQ(game->view().resultLine, "mine.pgn has been loaded !");
  // The human plays White again, and the computer's answer to 2. Nf3 follows the three plies.
  EXPECT_FALSE(game->view().humanPlaysBlack);
  // After three plies it is Black's turn, so the computer may already have added a move; the count
  // is only a lower bound.
  ASSERT_GE(game->view().plyCount, 3);
  EXPECT_EQ(game->view().moveText(2), "g1f3");
  // The typed ending is kept as it is, with no second one added.
  EXPECT_FALSE(std::filesystem::exists(saves / "mine.pgn.ech"));
}

TEST_F(BrowserPgnTest, AGameFromASetUpPositionIsSavedAsPgnAndTheEntrySaysSo) {
  writeSavedGame("own.ech", {"e2e4"});
  // The bytes are taken before any saving, to compare with the file at the end.
  const std::vector<uint8_t> own = [&] {
    std::ifstream in(saves / "own.ech", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }();
  startPlay();
  // The spaces before and the newline after the FEN are dropped, as the start position below
  // shows.
  pasteGame(*game, "  4k3/4p3/8/8/8/8/4P3/4K3 w - - 0 12\n");
  EXPECT_EQ(game->view().resultLine, "The pasted position has been loaded !");
  EXPECT_EQ(game->view().startFen, "4k3/4p3/8/8/8/8/4P3/4K3 w - - 0 12");
  playMoves({"e2e4"});
  ASSERT_TRUE(game->beginNameEntry(NameEntry::Save));
  EXPECT_EQ(game->view().statusLine, korvelan::messages::EnterNamePgn);
  // A name without an ending gets .pgn here, because the game began from a pasted position.
  saveUnderTypedName(*game, "pos", saves);
  EXPECT_EQ(game->view().resultLine, "pos.pgn has been saved !");
  EXPECT_FALSE(std::filesystem::exists(saves / "pos.ech"));
  // The message names the file written, whatever the name typed.
  saveUnderTypedName(*game, "odd.ech", saves);
  EXPECT_EQ(game->view().resultLine, "odd.ech.pgn has been saved !");
  EXPECT_TRUE(std::filesystem::exists(saves / "odd.ech.pgn"));
  // Saving onto the listed .ech writes NAME.pgn beside it; the .ech is left as it was.
  saveOntoListedFile(*game, "saves/own.ech", saves);
  EXPECT_EQ(game->view().resultLine, "own.pgn has been saved !");
  std::ifstream in(saves / "own.ech", std::ios::binary);
  EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}), own);
  EXPECT_NE(readText("pos.pgn").find("[SetUp \"1\"]\n[FEN \"4k3/4p3/8/8/8/8/4P3/4K3 w - - 0 12\"]"),
            std::string::npos);

  loadTypedName(*game, "pos.pgn", saves);
  ASSERT_GE(game->view().plyCount, 1);  // and the computer's answer
  EXPECT_EQ(game->view().moveText(0), "e2e4");
  EXPECT_EQ(game->view().startFen, "4k3/4p3/8/8/8/8/4P3/4K3 w - - 0 12");
}

TEST_F(BrowserPgnTest, AFileOfSeveralGamesIsNotSavedOver) {
  writeText("three.pgn", ThreeGames);
  startPlay();
  playMoves({"e2e4"});
  // The entry names one game, but the file holds all three, so writing there would lose the
  // others.
  saveOntoListedFile(*game, "saves/three.pgn #2", saves);
  EXPECT_EQ(game->view().resultLine, "three.pgn holds 3 games: save under a new name");
  EXPECT_EQ(readText("three.pgn"), ThreeGames);
}

TEST_F(BrowserPgnTest, PastingRefusesWhatItCannotTake) {
  startPlay();
  playMoves({"e2e4"});
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"", "Nothing pasted: the clipboard holds no position or game"},
      {"4k3/8/8/8/8/8/8/4K3 w KQ - 0 1",
       "Nothing pasted: White may castle short but its rook is not at home"},
      {"8/8/8/8/8/8/8/8 w - - 0 1", "Nothing pasted: White has no king"},
      {"1. e4 e5 2. Ke3 *", "Nothing pasted: Illegal move 2. Ke3 in game 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    pasteGame(*game, c.text);
    EXPECT_EQ(game->view().resultLine, c.message);
    // The one ply played before the loop is still there after each refusal.
    EXPECT_EQ(game->view().plyCount, 1);
  }
  pasteGame(*game, "[White \"A\"]\n[Black \"B\"]\n\n1. d4 d5 *");
  EXPECT_EQ(game->view().resultLine, "The pasted game has been loaded !");
  EXPECT_EQ(game->view().plyCount, 2);
  const std::string copied = copyGame(*game);
  // The pasted text had no Result or PlyCount tag; the copy adds both and keeps the players'
  // names.
  EXPECT_NE(copied.find("[White \"A\"]\n[Black \"B\"]\n[Result \"*\"]\n[PlyCount \"2\"]\n\n"
                        "1. d4 d5 *\n"),
            std::string::npos)
      << copied;
  // The en passant square d6 is given after d7d5 although no white pawn can capture there, and the
  // move number is 2 because Black has moved.
  EXPECT_EQ(game->view().statusLine,
            "FEN: rnbqkbnr/ppp1pppp/8/3p4/3P4/8/PPP1PPPP/RNBQKBNR w KQkq d6 0 2");
}

}  // namespace
}  // namespace korvelan::ui::testing
