/*
 * Saves games to files, loads them back and checks what a good, damaged or missing file does to
 * the game on the board. The tests first work on paths through saveGame, loadGame and
 * replaySavedGame, then through the typed-name and listed-file entries with their messages, and
 * last through the data folder taken from the environment. replaySavedGame rebuilds the position
 * alone, while loadGame also lets the computer take its turn if it is to move. Tests built on the
 * fixture class get a new engine, game and temporary folder, with the computer's turns run in-line
 * so that results are there when a call returns.
 */
#include "game/saved_game.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <thread>

#include "clock_probe.h"
#include "game/saved_game_file.h"
#include "saved_game_test_support.h"
#include "tests/game/game_seam.h"

namespace korvelan {
namespace {

// The hand-made files of tests/game/fixtures and the games they hold.
struct FixtureGame {
  const char* file;
  bool humanPlaysBlack;
  double humanSeconds;
  double computerSeconds;
  // Moves are written as from-square and to-square, with a fifth letter for a promotion: "g7h8q"
  // makes a queen and "b2a1n" a knight.
  std::vector<std::string> moves;
};

// The seconds are all multiples of a quarter, which a double holds exactly, so the tests can
// compare clocks with EXPECT_EQ and files byte for byte. An odd number of plies leaves Black to
// move: with the human as White, that is the computer in computer_to_move.ech (3 plies) and
// en_passant_knights.ech (11 plies). In human_black_mate.ech the computer has White and is mated
// after 4 plies.
const FixtureGame fixtureGames[] = {
    {"e4_e5.ech", false, 12.5, 3.25, {"e2e4", "e7e5"}},
    {"black_knight_promotion.ech",
     false,
     61.0,
     20.75,
     {"h2h4", "a7a5", "h4h5", "a5a4", "h5h6", "a4a3", "h6g7", "a3b2", "g7h8q", "b2a1n"}},
    {"castling.ech",
     false,
     100.0,
     36.0,
     {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "d7d6", "e1g1", "c8e6", "d2d3", "d8d7", "b1c3",
      "e8c8"}},
    {"human_black_mate.ech", true, 4.0, 9.5, {"f2f3", "e7e5", "g2g4", "d8h4"}},
    {"en_passant_knights.ech",
     false,
     30.0,
     15.0,
     {"e2e4", "g8f6", "e4e5", "d7d5", "e5d6", "e7d6", "g1f3", "f8e7", "d2d3", "e8g8", "b1d2"}},
    {"computer_to_move.ech", false, 7.5, 2.25, {"e2e4", "e7e5", "g1f3"}},
};

class SavedGameTest : public ::testing::Test {
 protected:
  // The worker and the pause are set before any load, because a load can start a computer's turn
  // straight away. Demo mode is switched off before newGame, so each test begins with an ordinary
  // game, the human playing White.
  SavedGameTest()
      : engine(std::make_unique<Engine>()), game(std::make_unique<Game>(*engine, settings)) {
    // A loaded game in which the computer is to move goes on with its turn: short and in-line.
    GameTestSeam::setInlineWorker(*game, true);
    GameTestSeam::setAnswerPause(*game, 0);
    GameTestSeam::setDemoMode(*game, false);
    game->newGame();
  }

  // A game of two plies on the board, to see whether a failed load keeps it.
  void playE4E5() {
    // A failed ASSERT in a helper leaves only the helper, not the test that called it; the checks
    // after the call still run and report the wrong position.
    ASSERT_TRUE(playGameMoves(*game, {"e2e4", "e7e5"}));
    // A known text on the result line shows afterwards whether a call wrote a message: a plain
    // loadGame that fails must leave "before" standing.
    game->showResult("before");
  }

  // Checks the game's record and the engine's own undo count together, since a load that stopped
  // half way could change one and not the other. It knows the game by its moves alone, so it
  // serves equally after a refused load and after a successful load of the same two moves.
  void expectE4E5Kept() {
    EXPECT_EQ(game->view().plyCount, 2);
    EXPECT_EQ(game->view().viewedPly, 2);
    EXPECT_EQ(engine->undoCount, 2);
    EXPECT_EQ(gameMoveTexts(*game), (std::vector<std::string>{"e2e4", "e7e5"}));
    EXPECT_EQ(engine->sideToMove, Side::White);
  }

  std::filesystem::path writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::filesystem::path path = folder.path() / name;
    writeBytes(path, bytes);
    return path;
  }

  TemporaryFolder folder;
  // Members are built in the order declared and destroyed in reverse. The game is made from
  // *engine and settings, so both must stand above it: moved higher, it would be built from
  // members that do not exist yet. The folder, declared first, outlives them all.
  std::unique_ptr<Engine> engine;
  Settings settings{.thinkingTimeMs = 60};  // what the game's computer turns read
  std::unique_ptr<Game> game;
};

// A file's bytes built by hand: header fields and raw 6-byte records.
std::vector<uint8_t> header(int32_t plyCount, uint8_t humanPlaysBlack = 0, double human = 0,
                            double computer = 0) {
  // The encoder lays out an empty game, then the count and the colour byte are overwritten raw, so
  // a header can claim what the encoder would not write. The count goes in low byte first: 9
  // becomes 09 00 00 00, and -1 becomes four ff bytes. The colour byte is written again because
  // the bool in SavedGameFile would turn a 7 into plain true.
  SavedGameFile file;
  file.humanPlaysBlack = humanPlaysBlack != 0;
  file.humanSeconds = human;
  file.computerSeconds = computer;
  std::vector<uint8_t> bytes = encodeSavedGame(file);
  for (int i = 0; i < 4; ++i) bytes[i] = uint8_t(uint32_t(plyCount) >> (8 * i));
  bytes[4] = humanPlaysBlack;
  return bytes;
}

void addRecord(std::vector<uint8_t>& bytes, const std::string& text) {
  // A shorter text is filled up with zero bytes, so "e2e4" takes six bytes ending in two zeros and
  // an empty text is six zeros. Letters past the record size are dropped, which keeps the records
  // after it in step.
  for (int i = 0; i < SavedMoveRecordSize; ++i) {
    bytes.push_back(std::size_t(i) < text.size() ? uint8_t(text[i]) : 0);
  }
}

TEST_F(SavedGameTest, SavedFilesMatchTheFixturesByteForByte) {
  for (const FixtureGame& fixture : fixtureGames) {
    SCOPED_TRACE(fixture.file);
    GameTestSeam::setHumanPlaysBlack(*game, false);  // a new game would start the computer's move
    game->newGame();
    ASSERT_TRUE(playGameMoves(*game, fixture.moves));
    // Side and clocks are set after the moves, as the last thing before the save, so the file
    // holds exactly the fixture's values and no time that passed while the moves were played.
    GameTestSeam::setHumanPlaysBlack(*game, fixture.humanPlaysBlack);
    GameTestSeam::setHumanSeconds(*game, fixture.humanSeconds);
    GameTestSeam::setComputerSeconds(*game, fixture.computerSeconds);
    const std::filesystem::path path = folder.path() / fixture.file;
    ASSERT_TRUE(game->saveGame(path));
    EXPECT_EQ(readBytes(path), readBytes(fixtureFolder() / fixture.file));
  }
  // 36 bytes are a 24-byte header and two records of 6 bytes each; the cut sizes in the
  // damaged-file test follow from this.
  EXPECT_EQ(readBytes(fixtureFolder() / "e4_e5.ech").size(), 36u);
}

// The replay alone: no computer's turn follows it.
TEST_F(SavedGameTest, FixturesLoadAsTheGamesTheyHold) {
  for (const FixtureGame& fixture : fixtureGames) {
    SCOPED_TRACE(fixture.file);
    // Black is put in before each load, so the White expected for human_black_mate.ech can come
    // only from the load itself.
    GameTestSeam::setComputerSide(*game, Side::Black);
    ASSERT_TRUE(game->replaySavedGame(fixtureFolder() / fixture.file));
    const int plies = int(fixture.moves.size());
    EXPECT_EQ(game->view().plyCount, plies);
    EXPECT_EQ(game->view().viewedPly, plies);
    EXPECT_EQ(engine->undoCount, plies);
    EXPECT_EQ(gameMoveTexts(*game), fixture.moves);
    EXPECT_EQ(game->view().humanPlaysBlack, fixture.humanPlaysBlack);
    EXPECT_EQ(game->view().humanSeconds, fixture.humanSeconds);
    EXPECT_EQ(game->view().computerSeconds, fixture.computerSeconds);
    EXPECT_EQ(game->view().computerSide, fixture.humanPlaysBlack ? Side::White : Side::Black);
    EXPECT_EQ(engine->sideToMove, plies % 2 == 0 ? Side::White : Side::Black);
    // The list shows ten cells and starts on an even one, so that a row begins with White's move.
    // Twelve plies give 12 - 10 = 2 and eleven give 11 - 9 = 2; below ten plies the list starts at
    // 0.
    EXPECT_EQ(game->view().listTop, plies < 10 ? 0 : (plies % 2 == 0 ? plies - 10 : plies - 9));
    // The display and the last snapshot show the position reached.
    const BoardImage shown = game->view().board;
    // The snapshot numbered by the ply count is the position after the last move, snapshot 0 being
    // the start. It is compared with the engine's board as well as the display, because browsing
    // and take-back depend on the record and the engine agreeing.
    const BoardImage last = GameTestSeam::snapshot(*game, plies);
    for (int sq = 0; sq < 64; ++sq) {
      EXPECT_EQ(shown.piece[sq], engine->boardPiece[sq]);
      EXPECT_EQ(last.piece[sq], engine->boardPiece[sq]);
      EXPECT_EQ(last.colour[sq], engine->boardColour[sq]);
    }
    EXPECT_FALSE(game->view().pickHighlight);
    EXPECT_EQ(game->view().pickTo.file, 0);
  }
}

TEST_F(SavedGameTest, LoadedPositionsHoldWhatTheMovesMade) {
  ASSERT_TRUE(game->loadGame(fixtureFolder() / "black_knight_promotion.ech"));
  // Squares count from a8 = 0 along each rank down to h1 = 63, so the number is (8 - rank) * 8 +
  // file with file a = 0: a1 is 7 * 8 + 0 = 56, and d5 is 3 * 8 + 3 = 27.
  EXPECT_EQ(engine->boardPiece[56], PieceKind::Knight);  // a1
  EXPECT_EQ(engine->boardColour[56], Side::Black);
  EXPECT_EQ(engine->boardPiece[7], PieceKind::Queen);  // h8
  EXPECT_EQ(engine->boardColour[7], Side::White);

  ASSERT_TRUE(game->loadGame(fixtureFolder() / "castling.ech"));
  EXPECT_EQ(engine->boardPiece[62], PieceKind::King);  // g1
  EXPECT_EQ(engine->boardPiece[61], PieceKind::Rook);  // f1
  EXPECT_EQ(engine->boardPiece[2], PieceKind::King);   // c8
  EXPECT_EQ(engine->boardPiece[3], PieceKind::Rook);   // d8

  // The computer, to move here, answers at once: the loaded position is snapshot 11.
  ASSERT_TRUE(game->loadGame(fixtureFolder() / "en_passant_knights.ech"));
  EXPECT_EQ(GameTestSeam::snapshot(*game, 11).piece[27], PieceKind::Empty);  // d5: taken en passant
  // Snapshot 5 is the position just after e5d6, the fifth move. The white pawn must stand on d6
  // (19) and the black pawn, which was not on the square moved to, must be gone from d5 (27).
  const BoardImage afterEnPassant = GameTestSeam::snapshot(*game, 5);
  EXPECT_EQ(afterEnPassant.piece[19], PieceKind::Pawn);  // d6
  EXPECT_EQ(afterEnPassant.colour[19], Side::White);
  EXPECT_EQ(afterEnPassant.piece[27], PieceKind::Empty);

  ASSERT_TRUE(game->loadGame(fixtureFolder() / "human_black_mate.ech"));
  EXPECT_EQ(game->view().resultLine, messages::BlacksWin);
}

// The stored totals go on exactly as stored; only the clock of the side to move runs, none when
// the stored game is over.
TEST_F(SavedGameTest, ALoadRunsOnlyTheClockOfTheSideToMove) {
  // The order of the cases matters, since one game object loads them all. The first file comes
  // again at the end, right after the mated game that stops both clocks, to show that the
  // computer's clock starts again from there.
  const struct {
    const char* file;
    double human, computer;
    RunningClocks running;
  } cases[] = {
      {"computer_to_move.ech", 7.5, 2.25, ComputersClock},
      {"e4_e5.ech", 12.5, 3.25, HumansClock},
      {"human_black_mate.ech", 4.0, 9.5, NoClock},  // White, the computer, is mated
      {"computer_to_move.ech", 7.5, 2.25, ComputersClock},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_TRUE(game->replaySavedGame(fixtureFolder() / c.file));
    EXPECT_EQ(runningClocks(*game), c.running);
    EXPECT_EQ(game->view().humanSeconds, c.human);
    EXPECT_EQ(game->view().computerSeconds, c.computer);
  }
}

TEST_F(SavedGameTest, NewGameSavedAtOnceIsAHeaderAlone) {
  const std::filesystem::path path = folder.path() / "new.ech";
  ASSERT_TRUE(game->saveGame(path));
  // The comparison covers the whole file, so it also requires both clocks to be stored as exactly
  // zero and the human as White.
  EXPECT_EQ(readBytes(path), header(0));
  playE4E5();
  ASSERT_TRUE(game->loadGame(path));
  EXPECT_EQ(game->view().plyCount, 0);
  EXPECT_EQ(engine->undoCount, 0);
  EXPECT_EQ(engine->sideToMove, Side::White);
}

TEST_F(SavedGameTest, DemoLoadKeepsTheStartingPositionOnTheDisplay) {
  GameTestSeam::setDemoMode(*game, true);
  ASSERT_TRUE(game->loadGame(fixtureFolder() / "castling.ech"));
  EXPECT_EQ(game->view().plyCount, 12);
  const BoardImage shown = game->view().board;
  // The record holds twelve plies while the display still shows the initial pieces: in the demo a
  // load fills the game without moving the board on the screen.
  for (int sq = 0; sq < 64; ++sq) EXPECT_EQ(shown.piece[sq], initialPiece[sq]);
}

TEST_F(SavedGameTest, DamagedFilesAreRefusedAndTheGameIsKept) {
  std::vector<uint8_t> e4e5 = readBytes(fixtureFolder() / "e4_e5.ech");
  // Keeps the first bytes of the good two-move file. The sizes used fall on either side of its
  // boundaries: 23 is one byte short of the header, 24 has the header but neither promised record,
  // 30 has one of the two, and 35 lacks the last byte. The size must not exceed the file's 36
  // bytes.
  const auto cut = [&](std::size_t size) {
    return std::vector<uint8_t>(e4e5.begin(), e4e5.begin() + size);
  };
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } damaged[] = {
      {"empty", {}},
      {"short header", cut(23)},
      {"header only", cut(24)},
      {"one record short", cut(30)},
      {"last byte missing", cut(35)},
      {"negative plyCount", header(-1)},
      {"plyCount far too large", header(std::numeric_limits<int32_t>::max())},
      {"plyCount one past the limit", header(MaxGamePlies + 1)},
      {"clock not a number", header(0, 0, std::nan(""), 0)},
      {"clock infinite", header(0, 0, 0, std::numeric_limits<double>::infinity())},
      {"clock negative", header(0, 0, -1.0, 0)},
  };
  for (const auto& file : damaged) {
    SCOPED_TRACE(file.name);
    // The game is set up again for each file, so a load that did damage in one case cannot spoil
    // or hide the result of the next.
    game->newGame();
    playE4E5();
    EXPECT_FALSE(game->loadGame(writeFile("damaged.ech", file.bytes)));
    expectE4E5Kept();
    EXPECT_EQ(game->view().resultLine, "before");
  }
  std::filesystem::create_directory(folder.path() / "folder.ech");
  // A pipe nobody writes to would block the loader for ever.
  ASSERT_EQ(mkfifo((folder.path() / "pipe.ech").c_str(), 0600), 0);
  for (const char* name : {"missing.ech", "folder.ech", "pipe.ech"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(game->loadGame(folder.path() / name));
    expectE4E5Kept();
  }
}

TEST_F(SavedGameTest, LongestGameLoadsAndOneMoreIsRefused) {
  // Knights out and back: always legal, whatever the repetitions.
  const std::string shuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  // The four knight moves bring back the starting position every four plies, so the pattern can be
  // repeated to any length and each record is still legal when its turn comes.
  std::vector<uint8_t> longest = header(MaxGamePlies);
  for (int ply = 0; ply < MaxGamePlies; ++ply) addRecord(longest, shuffle[ply % 4]);
  ASSERT_TRUE(game->loadGame(writeFile("longest.ech", longest)));
  EXPECT_EQ(game->view().plyCount, MaxGamePlies);
  EXPECT_EQ(engine->undoCount, MaxGamePlies);

  std::vector<uint8_t> tooLong = header(MaxGamePlies + 1);
  // The loop runs to MaxGamePlies inclusive, which gives one record more than the limit and
  // matches the count in the header. The file is therefore complete, and its length in plies is
  // the one ground for refusing it.
  for (int ply = 0; ply <= MaxGamePlies; ++ply) addRecord(tooLong, shuffle[ply % 4]);
  EXPECT_FALSE(game->loadGame(writeFile("too_long.ech", tooLong)));
  // The count is that of the game loaded before, which shows that the refused file left it in
  // place.
  EXPECT_EQ(game->view().plyCount, MaxGamePlies);
}

TEST_F(SavedGameTest, RecordsThatAreNoLegalMoveAreSkippedAndNotCounted) {
  // The count of 9 covers the bad records too. A skipped record does not pass the turn: after e2e4
  // the next five texts are tried with Black to move, e7e5 is then played, and e1e3 and a1a1 are
  // tried for White. The clocks equal those of e4_e5.ech, so the game saved again below can be
  // compared with that file whole.
  std::vector<uint8_t> bytes = header(9, 0, 12.5, 3.25);
  for (const char* text : {"e2e4", "zzzz", "e2e4", "", "e7", "e1e2x", "e7e5", "e1e3", "a1a1"}) {
    addRecord(bytes, text);
  }
  ASSERT_TRUE(game->loadGame(writeFile("skips.ech", bytes)));
  EXPECT_EQ(game->view().plyCount, 2);
  EXPECT_EQ(game->view().viewedPly, 2);
  EXPECT_EQ(engine->undoCount, 2);
  EXPECT_EQ(gameMoveTexts(*game), (std::vector<std::string>{"e2e4", "e7e5"}));
  // Snapshots stop at the plies made: entry 3 is still the starting position of the reset.
  const BoardImage third = GameTestSeam::snapshot(*game, 3);
  for (int sq = 0; sq < 64; ++sq) EXPECT_EQ(third.piece[sq], initialPiece[sq]);
  // Saved again, the file holds the two moves made and nothing else.
  const std::filesystem::path path = folder.path() / "again.ech";
  ASSERT_TRUE(game->saveGame(path));
  EXPECT_EQ(readBytes(path), readBytes(fixtureFolder() / "e4_e5.ech"));
}

TEST_F(SavedGameTest, BytesAfterTheLastRecordAreIgnored) {
  std::vector<uint8_t> bytes = readBytes(fixtureFolder() / "e4_e5.ech");
  // d2d4 would be a legal third move for White, so its absence from the loaded game shows that
  // reading ends at the header's count of 2 and not at the end of the file. The single byte after
  // it is not even a whole record.
  addRecord(bytes, "d2d4");
  bytes.push_back(0xff);
  ASSERT_TRUE(game->loadGame(writeFile("trailing.ech", bytes)));
  EXPECT_EQ(gameMoveTexts(*game), (std::vector<std::string>{"e2e4", "e7e5"}));
}

TEST_F(SavedGameTest, ReservedBytesAndAnyNonZeroColourByteAreRead) {
  std::vector<uint8_t> bytes = header(0, 7);
  bytes[5] = bytes[6] = bytes[7] = 0xaa;
  ASSERT_TRUE(game->loadGame(writeFile("reserved.ech", bytes)));
  EXPECT_TRUE(game->view().humanPlaysBlack);
  EXPECT_EQ(game->view().computerSide, Side::White);
}

TEST_F(SavedGameTest, BrowsingAndCancelChangeWhatIsSaved) {
  ASSERT_TRUE(playGameMoves(*game, {"e2e4", "e7e5", "g1f3", "b8c6"}));
  // Each step back starts a move on the display and arrive() completes it, so the two calls go in
  // pairs. After two pairs the view stands at ply 2 while the record still has four moves. The
  // save takes the record, so browsing does not shorten the file.
  game->previousMove();
  game->arrive();
  game->previousMove();
  game->arrive();
  ASSERT_EQ(game->view().viewedPly, 2);
  const std::filesystem::path path = folder.path() / "game.ech";
  ASSERT_TRUE(game->saveGame(path));
  EXPECT_EQ(decodeSavedGame(readBytes(path)).file.moves.size(), 4u);
  ASSERT_TRUE(game->loadGame(path));
  EXPECT_EQ(game->view().viewedPly, 4);

  // One take-back removes two plies, a move of each side, so the count goes from 4 to 2. Unlike
  // browsing, this cuts the record itself, and the next save holds two moves.
  game->cancelMove();
  ASSERT_EQ(game->view().plyCount, 2);
  ASSERT_TRUE(game->saveGame(path));
  ASSERT_TRUE(game->loadGame(path));
  EXPECT_EQ(gameMoveTexts(*game), (std::vector<std::string>{"e2e4", "e7e5"}));
}

TEST_F(SavedGameTest, FailedSaveKeepsTheGameAlreadyStored) {
  const std::filesystem::path path = folder.path() / "kept.ech";
  playE4E5();
  ASSERT_TRUE(game->saveGame(path));
  const std::vector<uint8_t> stored = readBytes(path);
  // A third move makes the game on the board differ from the stored one, so a file that still
  // holds the old bytes was really left alone, and the final save can be told by its three moves.
  ASSERT_TRUE(playGameMoves(*game, {"g1f3"}));

  // A write that stops short: nothing of it is left in the folder.
  const auto shortWrite = [](const void* data, std::size_t size, std::size_t count,
                             std::FILE* stream) {
    // Passes on half of the items asked for and returns that smaller count, which is how fwrite
    // reports a failed write, for example on a full disk.
    return std::fwrite(data, size, count / 2, stream);
  };
  EXPECT_FALSE(replaceFileContents(path, std::vector<uint8_t>(60, 1), shortWrite));
  EXPECT_EQ(readBytes(path), stored);
  EXPECT_EQ(folderContents(folder.path()), std::vector<std::string>{"kept.ech"});

  // The folder does not exist, or the name is a folder.
  EXPECT_FALSE(game->saveGame(folder.path() / "missing" / "x.ech"));
  std::filesystem::create_directory(folder.path() / "folder.ech");
  // Replacing a file must not remove a folder that has the same name, so the save has to fail and
  // the folder has to be there afterwards.
  EXPECT_FALSE(game->saveGame(folder.path() / "folder.ech"));
  EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "folder.ech"));

  // The complete write replaces the old game.
  ASSERT_TRUE(game->saveGame(path));
  EXPECT_EQ(decodeSavedGame(readBytes(path)).file.moves.size(), 3u);
}

TEST_F(SavedGameTest, NothingIsSavedOrLoadedWhileTheComputerThinks) {
  const std::filesystem::path path = folder.path() / "busy.ech";
  playE4E5();
  // With input not allowed the game is in the state it has during a computer's turn, without a
  // search having to run. Both calls must refuse before they touch a file or the board.
  GameTestSeam::setInputAllowed(*game, false);
  EXPECT_FALSE(game->saveGame(path));
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(game->loadGame(fixtureFolder() / "castling.ech"));
  GameTestSeam::setInputAllowed(*game, true);
  expectE4E5Kept();
}

// ---- The entries and their messages --------------------------------------------------------

TEST_F(SavedGameTest, TypedNamesSaveAndLoadInTheSavesFolder) {
  const std::filesystem::path saves = folder.path() / "saves";
  playE4E5();
  game->showStatus(messages::EnterName);
  // The saves folder has not been created here; the first save makes it. The typed name gets
  // ".ech" in the folder, but the message shows it as it was typed.
  saveUnderTypedName(*game, "Morphy 1858", saves);
  EXPECT_EQ(game->view().resultLine, "Morphy 1858 has been saved !");
  EXPECT_EQ(game->view().statusLine, "");
  EXPECT_EQ(readBytes(saves / "Morphy 1858.ech").size(), 36u);

  game->newGame();
  // The load starts from the title demo, and a successful one must end it: the flag is off
  // afterwards and the loaded game is on the board.
  GameTestSeam::setDemoMode(*game, true);
  game->showStatus(messages::EnterName);
  loadTypedName(*game, "Morphy 1858", saves);
  EXPECT_EQ(game->view().resultLine, "Morphy 1858 has been loaded !");
  EXPECT_EQ(game->view().statusLine, "");
  EXPECT_FALSE(game->view().demoMode);
  expectE4E5Kept();

  loadTypedName(*game, "nobody", saves);
  EXPECT_EQ(game->view().resultLine, messages::ImpossibleToLoadGameKept);
  expectE4E5Kept();

  // A name with printf conversions must come out on the result line letter for letter, which it
  // would not if the name were used as a format string.
  saveUnderTypedName(*game, "%s %d", saves);
  EXPECT_EQ(game->view().resultLine, "%s %d has been saved !");
}

// A load that fails in play keeps the game on the screen, and the result line says both that the
// load failed and that the game stays; from the title demo a new game stands there instead.
TEST_F(SavedGameTest, AFailedLoadKeepsTheGameOnTheScreenAndSaysSo) {
  const std::filesystem::path saves = folder.path() / "saves";
  std::filesystem::create_directories(saves);
  // The text is 16 bytes long, shorter than the 24-byte header, so the file is refused before any
  // move is read.
  std::ofstream(saves / "damaged.ech") << "not a saved game";
  playE4E5();
  const GameView before = game->view();
  for (const char* name : {"damaged", "missing"}) {
    SCOPED_TRACE(name);
    loadTypedName(*game, name, saves);
    EXPECT_EQ(game->view().resultLine, "Impossible to load ! The game on screen is kept.");
    expectE4E5Kept();
    // The failed load must leave the pieces on the display as well as the record; in this game
    // both show the position after e7e5.
    EXPECT_EQ(game->view().board.piece, before.board.piece);
    loadListedFile(*game, std::string("saves/") + name + ".ech", saves);
    EXPECT_EQ(game->view().resultLine, messages::ImpossibleToLoadGameKept);
    expectE4E5Kept();
  }

  GameTestSeam::setDemoMode(*game, true);
  loadTypedName(*game, "damaged", saves);
  EXPECT_EQ(game->view().resultLine, "Impossible to load !");
  EXPECT_FALSE(game->view().demoMode);
  EXPECT_EQ(game->view().plyCount, 0);
}

// A loaded game of the other side turns the board towards the human's pieces; a game of the
// same side leaves the camera as the player turned it, and so does the title demo's own game.
TEST_F(SavedGameTest, ALoadedGameOfTheOtherSideTurnsTheCamera) {
  // Each case depends on the side the one before it left. The human starts as White, so the mate
  // game turns the camera to Black and castling.ech turns it back; e4_e5.ech keeps White and asks
  // for nothing. The last case changes sides again, but in the demo, where no turn is expected.
  const struct {
    const char* file;
    bool demo;
    std::optional<Side> behind;
  } loads[] = {
      {"human_black_mate.ech", false, Side::Black},
      {"castling.ech", false, Side::White},
      {"e4_e5.ech", false, std::nullopt},
      {"human_black_mate.ech", true, std::nullopt},
  };
  for (const auto& l : loads) {
    SCOPED_TRACE(std::string(l.file) + (l.demo ? " in the demo" : ""));
    GameTestSeam::setDemoMode(*game, l.demo);
    // takeChanges hands over what has gathered since the last call, so this call empties it and
    // the next one reports the load alone.
    game->takeChanges();
    ASSERT_TRUE(game->replaySavedGame(fixtureFolder() / l.file));
    EXPECT_EQ(game->takeChanges().cameraBehind, l.behind);
  }
  // From the title screen the load leaves the demo (White) and then takes Black's side.
  const std::filesystem::path saves = fixtureFolder();
  GameTestSeam::setDemoMode(*game, true);
  game->takeChanges();
  loadTypedName(*game, "human_black_mate", saves);
  const GameChanges changes = game->takeChanges();
  EXPECT_TRUE(changes.cameraAnglesReset);
  EXPECT_EQ(changes.cameraBehind, Side::Black);
}

TEST_F(SavedGameTest, ListedFilesAreNamedByTheirFileName) {
  const std::filesystem::path saves = folder.path() / "saves";
  playE4E5();
  saveOntoListedFile(*game, "saves/first.ech", saves);
  EXPECT_EQ(game->view().resultLine, "first.ech has been saved !");
  ASSERT_TRUE(std::filesystem::exists(saves / "first.ech"));

  game->newGame();
  // The listed text may have a backslash after the folder's name instead of a slash; both lead to
  // the same file.
  loadListedFile(*game, "saves\\first.ech", saves);
  EXPECT_EQ(game->view().resultLine, "first.ech has been loaded !");
  expectE4E5Kept();

  loadListedFile(*game, "saves/gone.ech", saves);
  EXPECT_EQ(game->view().resultLine, messages::ImpossibleToLoadGameKept);
  // Only the part up to the first separator is cut off. The rest stays whole, so a path into a
  // subfolder is still recognisable as one and can be refused, where cutting at the last separator
  // would turn it into plain "b.ech".
  EXPECT_EQ(listedFileName("saves/a/b.ech"), "a/b.ech");
  EXPECT_EQ(listedFileName("plain.ech"), "plain.ech");
}

// What the browser lists is what the saves folder holds: each such name loads and is saved
// onto again, however long (up to the file system's longest name) and whatever it holds.
TEST_F(SavedGameTest, EveryNameTheBrowserListsLoadsAndIsSavedOnto) {
  const std::filesystem::path saves = folder.path() / "saves";
  std::filesystem::create_directories(saves);
  const std::string names[] = {
      std::string(255 - 4, 'x') + ".ech",
      "back\\slash.ech",
      "\\.ech",
      "..\\up.ech",
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    std::filesystem::copy_file(fixtureFolder() / "e4_e5.ech", saves / name);
    // The browser's text for the file: the folder's name, '/', the file's name.
    const std::string listed = std::string(SavesFolderName) + "/" + name;
    game->newGame();
    loadListedFile(*game, listed, saves);
    EXPECT_EQ(game->view().resultLine, name + " has been loaded !");
    expectE4E5Kept();

    ASSERT_TRUE(playGameMoves(*game, {"g1f3"}));
    saveOntoListedFile(*game, listed, saves);
    EXPECT_EQ(game->view().resultLine, name + " has been saved !");
    EXPECT_EQ(decodeSavedGame(readBytes(saves / name)).file.moves,
              (std::vector<std::string>{"e2e4", "e7e5", "g1f3"}));
  }
  // Nothing was written anywhere else.
  EXPECT_EQ(folderContents(saves).size(), std::size(names));
  EXPECT_EQ(folderContents(folder.path()), std::vector<std::string>{"saves"});
}

TEST_F(SavedGameTest, NamesThatWouldLeaveTheSavesFolderAreRefused) {
  // The saves folder is put one level down, so that a name with "../" would land in "inner", still
  // within the temporary folder, where the checks at the end look for it.
  const std::filesystem::path saves = folder.path() / "inner" / "saves";
  playE4E5();
  // A typed name with a backslash is refused, although a listed file may have one. The last entry
  // gives its length of 5, because without it the string would end at the zero byte and be the
  // harmless name "nul".
  const std::string names[] = {".", "..", "../escape", "a/b", "a\\b", "/abs", {"nul\0x", 5}};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    game->showResult("before");
    saveUnderTypedName(*game, name, saves);
    EXPECT_EQ(game->view().resultLine, "Impossible to save !");
    loadTypedName(*game, name, saves);
    EXPECT_EQ(game->view().resultLine, messages::ImpossibleToLoadGameKept);
    expectE4E5Kept();
  }
  // After the folder's name is cut off these leave "..", "../escape.ech", an empty name and
  // "a/b.ech"; none of them is a plain file name within the saves folder.
  for (const char* listed : {"saves/..", "saves/../escape.ech", "saves/", "saves/a/b.ech"}) {
    SCOPED_TRACE(listed);
    saveOntoListedFile(*game, listed, saves);
    EXPECT_EQ(game->view().resultLine, "Impossible to save !");
    loadListedFile(*game, listed, saves);
    EXPECT_EQ(game->view().resultLine, messages::ImpossibleToLoadGameKept);
  }
  // Nothing was written anywhere: not even the saves folder was needed.
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "inner" / "escape.ech"));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "inner" / "escape.ech.ech"));
  EXPECT_FALSE(std::filesystem::exists(saves));
}

TEST_F(SavedGameTest, EmptyTypedNames) {
  const std::filesystem::path saves = folder.path() / "saves";
  playE4E5();
  // An empty name makes a save do nothing at all, with no message and no folder created, whereas a
  // load with an empty name reports a failure like any other.
  saveUnderTypedName(*game, "", saves);
  EXPECT_EQ(game->view().resultLine, "before");
  EXPECT_FALSE(std::filesystem::exists(saves));
  loadTypedName(*game, "", saves);
  EXPECT_EQ(game->view().resultLine, messages::ImpossibleToLoadGameKept);
}

// ---- A loaded game goes on --------------------------------------------------------------------

// computer_to_move.ech: 1.e4 e5 2.Nf3 with the human as White, so Black, the computer, is to
// move. Loaded outside the title demo, the game goes on with the computer's answer.
TEST_F(SavedGameTest, ALoadedGameWithTheComputerToMoveGoesOnWithItsAnswer) {
  const std::filesystem::path saves = folder.path() / "saves";
  std::filesystem::create_directories(saves);
  std::filesystem::copy_file(fixtureFolder() / "computer_to_move.ech", saves / "turn.ech");
  const struct {
    const char* what;
    bool fromDemo;
    std::function<void()> load;
    std::string result;
  } cases[] = {
      {"loadGame", false, [&] { EXPECT_TRUE(game->loadGame(saves / "turn.ech")); }, "before"},
      {"a typed name, from the title demo", true, [&] { loadTypedName(*game, "turn", saves); },
       "turn has been loaded !"},
      {"a listed file", false, [&] { loadListedFile(*game, "saves/turn.ech", saves); },
       "turn.ech has been loaded !"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    game->newGame();
    GameTestSeam::setDemoMode(*game, c.fromDemo);
    game->showResult("before");
    // With the worker in-line the computer's answer has been searched and played by the time this
    // returns, so no waiting is needed before the checks.
    c.load();

    // Three stored plies and the answer make four. This has to be an ASSERT: the lines below read
    // moves[3] and the first three moves, which would run past the end of a shorter list.
    ASSERT_EQ(game->view().plyCount, 4) << game->view().statusLine;
    EXPECT_EQ(engine->undoCount, 4);
    const std::vector<std::string> moves = gameMoveTexts(*game);
    EXPECT_EQ(std::vector<std::string>(moves.begin(), moves.begin() + 3),
              (std::vector<std::string>{"e2e4", "e7e5", "g1f3"}));
    EXPECT_EQ(engine->sideToMove, Side::White);
    // The status line names only the two squares, so a promotion letter, if the answer has one, is
    // cut off before comparing.
    EXPECT_EQ(game->view().statusLine, "Computer's answer : " + moves[3].substr(0, 4));
    EXPECT_EQ(game->view().resultLine, c.result);
    EXPECT_TRUE(game->view().inputAllowed);
    EXPECT_EQ(game->view().computerSide, Side::Black);

    // The answer lands like any computer's move: the view catches up, no further turn.
    ASSERT_TRUE(game->view().animation.active);
    game->arrive();
    // The answer is in the record at once, but the view stays behind until the move on the display
    // arrives. Arriving must not start another turn, so the ply count stays at 4.
    EXPECT_EQ(game->view().viewedPly, 4);
    EXPECT_EQ(game->view().plyCount, 4);
    const BoardImage last = GameTestSeam::snapshot(*game, 4);
    for (int sq = 0; sq < 64; ++sq) EXPECT_EQ(last.piece[sq], engine->boardPiece[sq]);

    // Its thinking went to its own clock; the human's total is as stored and runs again.
    EXPECT_EQ(game->view().humanSeconds, 7.5);
    EXPECT_GE(game->view().computerSeconds, 2.25);
    // The search is set to 60 ms, so the stored 2.25 seconds should grow by a small fraction of a
    // second; the wide upper bound leaves room for a slow machine.
    EXPECT_LT(game->view().computerSeconds, 2.25 + 50);
    EXPECT_EQ(runningClocks(*game), HumansClock);
  }
}

TEST_F(SavedGameTest, ALoadedGameStartsNoTurnForTheHumanNorInTheDemo) {
  // The status line is "before" unless a computer's turn writes to it, so it shows whether a turn
  // began. In the demo the three-ply file stays at 3 plies although the computer is to move. In
  // the mated game a turn does begin, finds no move and leaves the count at 4.
  const struct {
    const char* what;
    const char* file;
    bool demo;
    int plies;
    const char* status;
  } cases[] = {
      {"the human to move", "e4_e5.ech", false, 2, "before"},
      {"the title demo's game", "computer_to_move.ech", true, 3, "before"},
      // White, the computer, is mated: its turn finds nothing, as in play.
      {"the computer mated", "human_black_mate.ech", false, 4, "No solution !"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    game->newGame();
    GameTestSeam::setDemoMode(*game, c.demo);
    game->showStatus("before");
    // A move of the game replaced still on its way stops: its arrival would write the display
    // and the snapshot from the engine while a computer's turn may be searching with it.
    GameTestSeam::startAnimation(*game, {5, 2}, {5, 4});
    ASSERT_TRUE(game->loadGame(fixtureFolder() / c.file));
    EXPECT_EQ(game->view().plyCount, c.plies);
    EXPECT_EQ(engine->undoCount, c.plies);
    EXPECT_EQ(game->view().statusLine, c.status);
    EXPECT_FALSE(game->view().animation.active);
    EXPECT_TRUE(game->view().inputAllowed);
  }
}

// The program's way: the answer is searched on a worker thread while the load returns at once.
TEST_F(SavedGameTest, TheAnswerToALoadedGameIsSearchedOnTheWorker) {
  const std::filesystem::path saves = folder.path() / "saves";
  std::filesystem::create_directories(saves);
  std::filesystem::copy_file(fixtureFolder() / "computer_to_move.ech", saves / "turn.ech");
  GameTestSeam::setInlineWorker(*game, false);
  loadListedFile(*game, "saves/turn.ech", saves);
  EXPECT_EQ(game->view().resultLine, "turn.ech has been loaded !");

  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Both conditions must hold: the animation shows that the answer is on its way across the board,
  // and input being allowed again shows that the turn is over. The deadline of 30 seconds turns a
  // worker that never answers into a failure instead of a test that hangs.
  while (!(game->view().inputAllowed && game->view().animation.active)) {
    ASSERT_LT(std::chrono::steady_clock::now(), end) << "the computer never answered";
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(game->view().plyCount, 4);
  EXPECT_TRUE(game->view().animation.handOver);
  game->arrive();
  EXPECT_EQ(game->view().viewedPly, 4);
}

// ---- The player's data folder ----------------------------------------------------------------

// Sets environment variables for one test and puts the old values back.
class EnvironmentGuard {
 public:
  // A variable that is not set is kept as nullopt, apart from one set to an empty text, because
  // the two must be put back differently. The values are copied into strings, since the pointer
  // from getenv may no longer be valid after a setenv. The names are kept as pointers and must
  // outlive the guard, as string literals do.
  explicit EnvironmentGuard(std::vector<const char*> names) : names_(std::move(names)) {
    for (const char* name : names_) {
      const char* value = std::getenv(name);
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  // Runs also when a failed ASSERT leaves the test early, so a changed HOME does not reach the
  // tests that follow in the same process.
  ~EnvironmentGuard() {
    for (std::size_t i = 0; i < names_.size(); ++i) {
      if (saved_[i]) {
        setenv(names_[i], saved_[i]->c_str(), 1);
      } else {
        unsetenv(names_[i]);
      }
    }
  }

 private:
  std::vector<const char*> names_;
  // Runs parallel to names_: entry i is the old value of name i.
  std::vector<std::optional<std::string>> saved_;
};

TEST(SavesFolder, IsInThePlayersDataFolder) {
  const EnvironmentGuard guard({"XDG_DATA_HOME", "HOME"});
  // XDG_DATA_HOME counts only as an absolute path: a relative or empty value is passed over in
  // favour of .local/share under HOME. If HOME gives nothing either, the result is an empty path,
  // which the save and load entries take as no folder at all.
  const struct {
    const char* xdg;   // nullptr: not set
    const char* home;  // nullptr: not set
    const char* folder;
  } cases[] = {
      {"/data/player", "/home/player", "/data/player/Korvelan2/saves"},
      {"relative/data", "/home/player", "/home/player/.local/share/Korvelan2/saves"},
      {"", "/home/player", "/home/player/.local/share/Korvelan2/saves"},
      {nullptr, "/home/player", "/home/player/.local/share/Korvelan2/saves"},
      {"/data/player", nullptr, "/data/player/Korvelan2/saves"},
      {nullptr, "", ""},
      {"relative/data", nullptr, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " " + (c.home ? c.home : "(unset)"));
    c.xdg ? setenv("XDG_DATA_HOME", c.xdg, 1) : unsetenv("XDG_DATA_HOME");
    c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
    EXPECT_EQ(defaultSavesFolder(), std::filesystem::path(c.folder));
  }
}

TEST_F(SavedGameTest, TheEntriesUseTheDataFolderAndKeepNamingGamesSavesSlashName) {
  const EnvironmentGuard guard({"XDG_DATA_HOME", "HOME"});
  // The temporary folder stands in for the player's data folder, so the entries, called here
  // without a folder of their own, do not touch the real saved games.
  setenv("XDG_DATA_HOME", folder.path().c_str(), 1);
  const std::filesystem::path saves = folder.path() / "Korvelan2" / "saves";
  playE4E5();

  saveUnderTypedName(*game, "Anderssen");  // the folder is made on the first save
  EXPECT_EQ(game->view().resultLine, "Anderssen has been saved !");
  EXPECT_EQ(decodeSavedGame(readBytes(saves / "Anderssen.ech")).file.moves,
            (std::vector<std::string>{"e2e4", "e7e5"}));
  saveOntoListedFile(*game, "saves/Anderssen.ech");
  EXPECT_EQ(game->view().resultLine, "Anderssen.ech has been saved !");

  game->newGame();
  loadListedFile(*game, "saves/Anderssen.ech");
  EXPECT_EQ(game->view().resultLine, "Anderssen.ech has been loaded !");
  expectE4E5Kept();
  game->newGame();
  loadTypedName(*game, "Anderssen");
  EXPECT_EQ(game->view().resultLine, "Anderssen has been loaded !");
  expectE4E5Kept();
  // Saving onto the listed file must replace the one made under the typed name. A count of one
  // shows that both ways reach the same file and that no temporary file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(saves),
                          std::filesystem::directory_iterator()),
            1);
}

// With no data folder known nothing is written, least of all beside the program.
TEST_F(SavedGameTest, WithoutADataFolderNothingIsSavedOrLoaded) {
  const EnvironmentGuard guard({"XDG_DATA_HOME", "HOME"});
  unsetenv("XDG_DATA_HOME");
  unsetenv("HOME");
  ASSERT_TRUE(defaultSavesFolder().empty());
  // The process number makes the name unlikely to exist already in the working folder, so a file
  // found there at the end would come from this test.
  const std::string name = "korvelan2-nowhere-" + std::to_string(::getpid());
  playE4E5();

  saveUnderTypedName(*game, name);
  EXPECT_EQ(game->view().resultLine, "Impossible to save !");
  saveOntoListedFile(*game, "saves/" + name + ".ech");
  EXPECT_EQ(game->view().resultLine, "Impossible to save !");
  loadTypedName(*game, name);
  EXPECT_EQ(game->view().resultLine, messages::ImpossibleToLoadGameKept);
  loadListedFile(*game, "saves/" + name + ".ech");
  EXPECT_EQ(game->view().resultLine, messages::ImpossibleToLoadGameKept);
  expectE4E5Kept();
  // Joined to an empty folder, a file name becomes a path relative to the working folder. These
  // are the two places a save would end up in if the empty folder were used as it is, with or
  // without "saves" before the name.
  for (const std::filesystem::path& stray :
       {std::filesystem::path(name + ".ech"), std::filesystem::path("saves") / (name + ".ech")}) {
    EXPECT_FALSE(std::filesystem::exists(stray)) << stray;
  }
}

TEST_F(SavedGameTest, EntriesOpenOnlyWhenTheyMay) {
  // The answer, and whether the prompt came with it.
  const auto opens = [&](NameEntry entry) {
    // The status line is emptied first, so a prompt left by the entry before cannot be taken for
    // this one's. A refused entry must not show the prompt either.
    game->showStatus("");
    const bool opened = game->beginNameEntry(entry);
    EXPECT_EQ(opened, game->view().statusLine == "Please enter your name :");
    return opened;
  };
  EXPECT_TRUE(opens(NameEntry::Load));
  EXPECT_TRUE(opens(NameEntry::Save));

  // Loading is open in the demo and while a move is under way, because it replaces the game
  // anyway; saving is closed in both. With input not allowed, neither opens.
  GameTestSeam::setDemoMode(*game, true);
  EXPECT_TRUE(opens(NameEntry::Load));
  EXPECT_FALSE(opens(NameEntry::Save));
  GameTestSeam::setDemoMode(*game, false);

  GameTestSeam::startAnimation(*game, {5, 2}, {5, 4});
  EXPECT_TRUE(opens(NameEntry::Load));
  EXPECT_FALSE(opens(NameEntry::Save));
  GameTestSeam::stopAnimation(*game);

  GameTestSeam::setInputAllowed(*game, false);
  EXPECT_FALSE(opens(NameEntry::Load));
  EXPECT_FALSE(opens(NameEntry::Save));
  GameTestSeam::setInputAllowed(*game, true);
}

}  // namespace
}  // namespace korvelan
