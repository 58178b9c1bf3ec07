// korvelan2-pgn run as a person runs it: on good and damaged saved games, with the exit status,
// the standard output and the messages on standard error of each.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "game/pgn.h"
#include "pgn_test_support.h"

namespace korvelan {
namespace {

using pgntest::savedGame;
using pgntest::savedHeader;
using pgntest::savedRecord;

// Runs korvelan2-pgn as a child process and compares its exit status, standard output and standard
// error with fixed texts. runPgn does the forking and gathers the result in a ProgramRun, whose
// status stays -1 when the child could not be started or waited for. Each test has a
// TemporaryFolder of its own for input and caught output, so the tests do not depend on one
// another. The expected statuses are 0 for success, 1 for trouble with a file and 2 for a bad
// command line.
struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the program with `args`, its standard output and error caught in files of `folder`.
ProgramRun runPgn(const std::vector<std::string>& args, const std::filesystem::path& folder) {
  // Both files are emptied at the start of a run, so one folder can serve many runs; input files
  // in it must not be named stdout or stderr.
  const std::string outPath = (folder / "stdout").string(), errPath = (folder / "stderr").string();
  std::vector<std::string> words = {PGN_PROGRAM};
  words.insert(words.end(), args.begin(), args.end());
  // argv points into the strings of words, so words must not change once the pointers are taken.
  // execv wants writable char pointers and a null at the end. All of this is built before the
  // fork, which leaves the child only system calls to make.
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // _exit leaves without running the parent's exit handlers or writing out its buffered output a
    // second time. A child that fails here or in execv ends with 127, which no test expects, so it
    // shows up as a wrong status.
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
    execv(argv[0], argv.data());
    _exit(127);
  }
  ProgramRun run;
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return run;
  // A program ended by a signal gets 128 plus the signal's number, as in a shell: signal 11 gives
  // 139, well apart from the expected 0, 1 and 2.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = pgntest::readFile(outPath);
  run.err = pgntest::readFile(errPath);
  return run;
}

// Black's a-pawn takes its way to b2; the next record is its promotion on a1.
const std::vector<std::string> toPromotion = {"h2h3", "a7a5", "h3h4", "a5a4", "h4h5",
                                              "a4a3", "h5h6", "a3b2", "h6g7"};

// The nine moves before it make the promotion record 10, the number the expected messages name.
std::string promotionGame(const std::string& promotion) {
  std::vector<std::string> records = toPromotion;
  records.push_back(promotion);
  return savedGame(records);
}

std::string withByte(std::string bytes, std::size_t at, char value) {
  bytes[at] = value;
  return bytes;
}

// Last line for a file the game would load but not have written; a file that even the loader
// refuses gets its "damaged" message alone.
constexpr const char* NotPrinted =
    "not as the game saves it, not printed (--lenient prints what the game loads)";

// The messages stand in the order the program writes them, and the whole of standard error is
// compared, so an extra, missing or misplaced line fails the case.
struct DamagedCase {
  const char* name;
  std::string bytes;                  // the file; empty: the g1n4 fixture
  std::vector<std::string> messages;  // each line on stderr after "korvelan2-pgn: FILE: "
};

// Every file the game's own saver would not have written is refused with its faults named.
TEST(PgnProgram, DamagedFilesAreRefusedWithWhatIsWrong) {
  // Records are counted from 1. A bad record is passed over and the replay goes on from the same
  // position: in the first case the second e2e4 is refused, and e7e5 after it draws no message
  // because it is still Black's turn. The text with a zero byte inside is built with its length of
  // 6, or it would end at the zero.
  const DamagedCase cases[] = {
      {"no legal move",
       savedGame({"e2e4", "e2e4", "e7e5"}),
       {"record 2 \"e2e4\": matches no legal move", NotPrinted}},
      {"a move that leaves the king in check",
       savedGame({"e2e4", "f7f6", "d1h5", "a7a6", "g7g6"}),
       {"record 4 \"a7a6\": an illegal move: it leaves its own king in check", NotPrinted}},
      {"no such square",
       "",
       {"record 3 \"g1n4\": names a square that is not on the board", NotPrinted}},
      {"text after the zero byte",
       savedGame({"e2e4", std::string("e7e5\0x", 6)}),
       {"record 2 \"e7e5\": bytes after the zero byte that ends the text", NotPrinted}},
      {"six characters",
       savedGame({"e2e4", "e7e5qq"}),
       {"record 2 \"e7e5qq\": no zero byte ends the text", NotPrinted}},
      {"promotion letter on a pawn push",
       savedGame({"e2e4", "e7e5q"}),
       {"record 2 \"e7e5q\": a promotion letter on a move that is no promotion", NotPrinted}},
      {"promotion to a king",
       promotionGame("b2a1k"),
       {"record 10 \"b2a1k\": its fifth letter names no piece", NotPrinted}},
      {"promotion to x",
       promotionGame("b2a1x"),
       {"record 10 \"b2a1x\": its fifth letter names no piece", NotPrinted}},
      {"promotion to a pawn",
       promotionGame("b2a1p"),
       {"record 10 \"b2a1p\": its fifth letter names no piece", NotPrinted}},
      {"promotion without its letter",
       promotionGame("b2a1"),
       {"record 10 \"b2a1\": a promotion without the letter of its piece", NotPrinted}},
      {"upper-case promotion letter",
       promotionGame("b2a1Q"),
       {"record 10 \"b2a1Q\": the game writes this move as b2a1q", NotPrinted}},
      {"ply count below the records",
       savedHeader(1) + savedRecord("e2e4") + savedRecord("e7e5"),
       {"the file goes on after the last of the 1 records its header counts", NotPrinted}},
      {"a byte after the last record",
       savedGame({"e2e4"}) + 'x',
       {"the file goes on after the last of the 1 records its header counts", NotPrinted}},
      {"player colour 2",
       savedGame({"e2e4"}, 2),
       {"the player-colour byte is 2, not 0 or 1", NotPrinted}},
      {"player colour 255",
       savedGame({}, 255),
       {"the player-colour byte is 255, not 0 or 1", NotPrinted}},
      {"reserved bytes",
       withByte(savedHeader(0), 6, 1),
       {"the reserved header bytes 5 to 7 are not zero", NotPrinted}},
      {"several faults, in file order",
       savedHeader(3, 7) + savedRecord("e2e4") + savedRecord("\x01\xff") + savedRecord("e7e5q") +
           "zz",
       {"the player-colour byte is 7, not 0 or 1",
        "record 2 \"\\x01\\xff\": too short to be a move",
        "record 3 \"e7e5q\": a promotion letter on a move that is no promotion",
        "the file goes on after the last of the 3 records its header counts", NotPrinted}},
      // What even the loader refuses.
      {"short header",
       savedHeader(0).substr(0, 20),
       {"damaged: the file is shorter than its 24-byte header"}},
      {"records cut short",
       savedHeader(2) + savedRecord("e2e4") + "e7",
       {"damaged: the file ends inside its move records"}},
      {"negative ply count",
       savedHeader(-1),
       {"damaged: the number of plies is negative or too large"}},
  };
  TemporaryFolder folder;
  for (const DamagedCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::path path = pgntest::fixture("g1n4.ech");
    // The fixture is read in place; the other cases overwrite the same damaged.ech in turn.
    if (!c.bytes.empty()) {
      path = folder.path() / "damaged.ech";
      pgntest::writeFile(path, c.bytes);
    }
    std::string expected;
    for (const std::string& m : c.messages)
      expected += "korvelan2-pgn: " + path.string() + ": " + m + "\n";
    const ProgramRun run = runPgn({path.string()}, folder.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, expected);
  }
}

TEST(PgnProgram, AGoodFilePrintsItsGameAndNothingElse) {
  TemporaryFolder folder;
  const std::filesystem::path path = folder.path() / "good.ech";
  std::vector<std::string> records = toPromotion;
  records.push_back("b2a1n");
  // The 1 makes the human Black, so the tags name the program as White and the player as Black.
  // The tenth record takes on a1 and promotes to a knight, which the output writes as bxa1=N, and
  // PlyCount equals the ten records.
  pgntest::writeFile(path, savedGame(records, 1));
  const ProgramRun run = runPgn({path.string()}, folder.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "[Event \"?\"]\n[Site \"?\"]\n[Date \"????.??.??\"]\n[Round \"?\"]\n"
            "[White \"Korvelan 2\"]\n[Black \"Player\"]\n[Result \"*\"]\n[PlyCount \"10\"]\n\n"
            "1. h3 a5 2. h4 a4 3. h5 a3 4. h6 axb2 5. hxg7 bxa1=N *\n");
}

// --lenient prints what the game's loader loads, tells the same faults and exits 0.
TEST(PgnProgram, LenientPrintsWhatTheGameLoads) {
  TemporaryFolder folder;
  struct Case {
    std::string bytes;
    std::string message;
    std::string moves;
  };
  // The cases show what becomes of a faulty record: g1n4 and b2a1k are left out of the game, while
  // b2a1 without its letter is played as a promotion to a queen.
  const Case cases[] = {
      {"", "record 3 \"g1n4\": names a square that is not on the board", "1. e4 e5 2. d4 *\n"},
      {promotionGame("b2a1"), "record 10 \"b2a1\": a promotion without the letter of its piece",
       "1. h3 a5 2. h4 a4 3. h5 a3 4. h6 axb2 5. hxg7 bxa1=Q *\n"},
      {promotionGame("b2a1k"), "record 10 \"b2a1k\": its fifth letter names no piece",
       "1. h3 a5 2. h4 a4 3. h5 a3 4. h6 axb2 5. hxg7 *\n"},
  };
  for (const Case& c : cases) {
    std::filesystem::path path = pgntest::fixture("g1n4.ech");
    if (!c.bytes.empty()) {
      path = folder.path() / "damaged.ech";
      pgntest::writeFile(path, c.bytes);
    }
    SCOPED_TRACE(c.message);
    const ProgramRun run = runPgn({"--lenient", path.string()}, folder.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "korvelan2-pgn: " + path.string() + ": " + c.message + "\n");
    // The two newlines pin the start of the move text, so nothing may come before the first move;
    // the tags above it are not compared.
    EXPECT_THAT(run.out, ::testing::EndsWith("\n\n" + c.moves));
  }
  // What the loader refuses stays refused.
  const std::filesystem::path cut = folder.path() / "cut.ech";
  pgntest::writeFile(cut, savedHeader(0).substr(0, 10));
  const ProgramRun run = runPgn({"--lenient", cut.string()}, folder.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "korvelan2-pgn: " + cut.string() +
                         ": damaged: the file is shorter than its 24-byte header\n");
}

TEST(PgnProgram, MissingFilesAndBadCommandLines) {
  TemporaryFolder folder;
  const std::string missing = (folder.path() / "missing.ech").string();
  const ProgramRun gone = runPgn({missing}, folder.path());
  EXPECT_EQ(gone.status, 1);
  EXPECT_EQ(gone.err, "korvelan2-pgn: " + missing + ": cannot be opened\n");
  // No file, an unknown option, two files, and an option without a file. Status 2 tells these from
  // a file that cannot be opened, which gives 1.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"--strict", missing}, {missing, missing}, {"--lenient"}}) {
    const ProgramRun run = runPgn(args, folder.path());
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "usage: korvelan2-pgn [--lenient] [--positions] FILE.ech|FILE.pgn\n");
    EXPECT_EQ(run.out, "");
  }
}

constexpr const char* ThreeGames =
    "[Event \"One\"]\n[Site \"Here\"]\n[Date \"2024.05.01\"]\n[Round \"1\"]\n[White \"Ann\"]\n"
    "[Black \"Bob\"]\n[Result \"1-0\"]\n[ECO \"C20\"]\n\n"
    "1. e4 {[%clk 0:05:00]} e5 (1... c5) 2. Qh5 $2 Nc6 3. Bc4 Nf6?? 4. Qxf7# 1-0\n\n"
    "[Event \"Two\"]\n\n1. d4 d5 2. Bg5 Kd7 3. Bxe6 *\n\n"
    "[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 b - - 0 40\"]\n\n40... Kd7 41. e4 *\n";

// Every game is printed as the game would save it; one it cannot take is told with the game's
// own message, and the status is 1 at the end.
TEST(PgnProgram, APgnFilePrintsEveryGameItCanTake) {
  TemporaryFolder folder;
  const std::filesystem::path path = folder.path() / "three.pgn";
  pgntest::writeFile(path, ThreeGames);
  const ProgramRun run = runPgn({path.string()}, folder.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "korvelan2-pgn: " + path.string() + ": Illegal move 3. Bxe6 in game 2\n");
  // The ECO tag is dropped, missing tags are filled in, and PlyCount 7 is four moves of White and
  // three of Black. The game from a set position keeps its FEN and opens with "40..." because
  // Black moves first.
  EXPECT_EQ(run.out,
            "[Event \"One\"]\n[Site \"Here\"]\n[Date \"2024.05.01\"]\n[Round \"1\"]\n"
            "[White \"Ann\"]\n[Black \"Bob\"]\n[Result \"1-0\"]\n[PlyCount \"7\"]\n\n"
            "1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0\n\n"
            "[Event \"?\"]\n[Site \"?\"]\n[Date \"????.??.??\"]\n[Round \"?\"]\n[White \"?\"]\n"
            "[Black \"?\"]\n[Result \"*\"]\n[SetUp \"1\"]\n"
            "[FEN \"4k3/8/8/8/8/8/4P3/4K3 b - - 0 40\"]\n[PlyCount \"2\"]\n\n"
            "40... Kd7 41. e4 *\n");

  // What it prints, it reads again to the same text.
  const std::filesystem::path printed = folder.path() / "printed.pgn";
  pgntest::writeFile(printed, run.out);
  const ProgramRun again = runPgn({printed.string()}, folder.path());
  // The refused game is not in the printed text, so this time the status is 0.
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.err, "");
  EXPECT_EQ(again.out, run.out);
}

TEST(PgnProgram, PositionsAfterEveryPly) {
  TemporaryFolder folder;
  const std::filesystem::path path = folder.path() / "three.pgn";
  pgntest::writeFile(path, ThreeGames);
  const ProgramRun run = runPgn({"--positions", path.string()}, folder.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "korvelan2-pgn: " + path.string() + ": Illegal move 3. Bxe6 in game 2\n");
  // A line holds the game number, the ply and the position in FEN; ply 0 is the start. Game 2
  // prints no line, yet the third game keeps the number 3. A double pawn push is followed by its
  // en passant square even when no pawn can take there: 1. e4 gives e3. In game 3 the king move
  // raises the half-move count to 1 and the move number to 41, and e4 sets the count back to 0.
  EXPECT_EQ(run.out,
            "1 0 rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n"
            "1 1 rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1\n"
            "1 2 rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2\n"
            "1 3 rnbqkbnr/pppp1ppp/8/4p2Q/4P3/8/PPPP1PPP/RNB1KBNR b KQkq - 1 2\n"
            "1 4 r1bqkbnr/pppp1ppp/2n5/4p2Q/4P3/8/PPPP1PPP/RNB1KBNR w KQkq - 2 3\n"
            "1 5 r1bqkbnr/pppp1ppp/2n5/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR b KQkq - 3 3\n"
            "1 6 r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4\n"
            "1 7 r1bqkb1r/pppp1Qpp/2n2n2/4p3/2B1P3/8/PPPP1PPP/RNB1K1NR b KQkq - 0 4\n"
            "3 0 4k3/8/8/8/8/8/4P3/4K3 b - - 0 40\n"
            "3 1 8/3k4/8/8/8/8/4P3/4K3 w - - 1 41\n"
            "3 2 8/3k4/8/8/4P3/8/8/4K3 b - e3 0 41\n");

  // A saved game's positions, too.
  const std::filesystem::path saved = folder.path() / "saved.ech";
  pgntest::writeFile(saved, savedGame({"e2e4"}));
  const ProgramRun ech = runPgn({"--positions", saved.string()}, folder.path());
  EXPECT_EQ(ech.status, 0);
  EXPECT_EQ(ech.out,
            "1 0 rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n"
            "1 1 rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1\n");
}

TEST(PgnProgram, APgnFileTooLargeIsRefused) {
  TemporaryFolder folder;
  const std::filesystem::path path = folder.path() / "big.pgn";
  // One byte above the limit is the smallest size that must be refused.
  pgntest::writeFile(path, std::string(MaxPgnFileSize + 1, ' '));
  const ProgramRun run = runPgn({path.string()}, folder.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "korvelan2-pgn: " + path.string() + ": the file is larger than 4 MB\n");
  EXPECT_EQ(run.out, "");
}

}  // namespace
}  // namespace korvelan
