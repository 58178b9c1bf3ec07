// The UCI session driven line by line: every command's answer, searches with their info lines,
// perft, bad input, stopping, and games longer than the engine's undo stack.
#include <sstream>
#include <thread>

#include "session_fixture.h"
#include "text.h"

namespace korvelan::uci::testing {
namespace {

using ::testing::ElementsAre;

constexpr std::string_view StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// ---- Handshake and simple commands ----------------------------------------------------------

TEST_F(SessionTest, UciIdentifiesTheEngineAndIsReadyAnswers) {
  EXPECT_THAT(run({"uci"}), ElementsAre("id name Korvelan 2", "id author the Korvelan 2 developers",
                                        "uciok"));
  EXPECT_THAT(run({"isready"}), ElementsAre("readyok"));
  // Blank lines, surrounding white space and CR line ends are nothing special.
  EXPECT_THAT(run({"", "   \t ", "  isready\r"}), ElementsAre("readyok"));
  // Commands that have nothing to do here are taken quietly.
  EXPECT_THAT(run({"debug on", "register later", "ucinewgame"}), ElementsAre());
}

TEST_F(SessionTest, QuitEndsTheSession) {
  EXPECT_TRUE(session.handleLine("isready"));
  EXPECT_FALSE(session.handleLine("quit"));
}

TEST_F(SessionTest, UcinewgameReturnsToTheStartingPosition) {
  run({"position startpos moves e2e4 e7e5"});
  EXPECT_EQ(session.gameLine().moves.size(), 2u);
  run({"ucinewgame"});
  EXPECT_EQ(session.gameLine().currentFen(), StartFen);
  EXPECT_TRUE(session.gameLine().moves.empty());
}

// ---- position -------------------------------------------------------------------------------

TEST_F(SessionTest, PositionAcceptsStartposAndFenWithMoves) {
  EXPECT_THAT(run({"position startpos moves e2e4 c7c5 g1f3"}), ElementsAre());
  EXPECT_EQ(session.gameLine().currentFen(),
            "rnbqkbnr/pp1ppppp/8/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2");

  // A FEN without its move counters, castling, en passant and promotion in the list.
  run({"position fen r3k2r/1P6/8/8/3p4/8/4P3/R3K2R w KQkq - moves e1c1 e8g8 e2e4 d4e3 b7b8n"});
  EXPECT_EQ(session.gameLine().currentFen(), "rN3rk1/8/8/8/8/4p3/8/2KR3R b - - 0 3");
  EXPECT_EQ(session.gameLine().moves.size(), 5u);

  EXPECT_THAT(run({"position startpos"}), ElementsAre());
  EXPECT_EQ(session.gameLine().currentFen(), StartFen);
  EXPECT_THAT(run({"position startpos moves"}), ElementsAre());
  EXPECT_EQ(session.gameLine().currentFen(), StartFen);
}

// Every refusal names what was wrong and leaves the position of the last good command.
TEST_F(SessionTest, BadInputIsRefusedAndLeavesThePosition) {
  struct Case {
    std::string_view line;
    std::string_view answer;
  };
  const Case cases[] = {
      {"position", "info string position refused, position needs startpos or fen"},
      {"position midgame", "info string position refused, position needs startpos or fen, not midgame"},
      {"position startpos e2e4", "info string position refused, expected moves, not e2e4"},
      {"position fen", "info string position refused, position fen needs 4 to 6 fields, got 0"},
      {"position fen 8/8/8/8 w - - 0 1 2", "info string position refused, position fen needs 4 to 6 fields, got 7"},
      {"position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq - 0 1",
       "info string position refused, invalid FEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQK..."},
      {"position fen 8/8/8/8/8/8/8/8 w - - 0 1",
       "info string position refused, invalid FEN: 8/8/8/8/8/8/8/8 w - - 0 1"},
      // Black, not to move, is in check.
      {"position fen 4k3/8/8/8/8/8/8/4RK2 w - - 0 1",
       "info string position refused, invalid FEN: 4k3/8/8/8/8/8/8/4RK2 w - - 0 1"},
      {"position startpos moves e2e4 e7e5 e1e3",
       "info string position refused, illegal move e1e3 (move 3 of the list) in "
       "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2"},
      {"position startpos moves e2e4 E7E5",
       "info string position refused, not a move: E7E5 (move 2 of the list)"},
      {"position startpos moves e2e4 e7e5q",
       "info string position refused, illegal move e7e5q (move 2 of the list) in "
       "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"},
      // The piece a pawn becomes must be named.
      {"position fen 8/P7/8/8/8/8/8/k6K w - - 0 1 moves a7a8",
       "info string position refused, illegal move a7a8 (move 1 of the list) in "
       "8/P7/8/8/8/8/8/k6K w - - 0 1"},
      {"position startpos moves e2e4 e7e5 \x01\xff\x7f", "info string position refused, not a move: ??? (move 3 of the list)"},
      {"go depth", "info string go refused, depth needs a whole number"},
      {"go depth 3x", "info string go refused, depth needs a whole number"},
      {"go movetime 99999999999999999999", "info string go refused, movetime needs a whole number"},
      {"go quickly", "info string go refused, unknown parameter quickly"},
      {"go perft 0", "info string go refused, perft depth must be 1 to 30"},
      {"go perft 31", "info string go refused, perft depth must be 1 to 30"},
      {"go perft 2 depth 3", "info string go refused, perft takes only a depth"},
      {"xyzzy", "info string unknown command: xyzzy"},
      {"\x01\x02\xfe go", "info string unknown command: ???"},
      {"setoption name Hash value 64", "info string setoption ignored, Korvelan 2 has no options"},
  };
  run({"position startpos moves e2e4"});
  const std::string before = session.gameLine().currentFen();
  for (const Case& c : cases) {
    EXPECT_THAT(run({c.line}), ElementsAre(std::string(c.answer))) << c.line;
    EXPECT_EQ(session.gameLine().currentFen(), before) << c.line;
    EXPECT_EQ(session.gameLine().moves.size(), 1u) << c.line;
  }
}

TEST_F(SessionTest, PromotionTakesTheNamedPiece) {
  run({"position fen 8/P7/8/8/8/8/8/k6K w - - 0 1 moves a7a8n"});
  EXPECT_EQ(session.gameLine().currentFen(), "N7/8/8/8/8/8/8/k6K b - - 0 1");
  run({"position fen 8/P7/8/8/8/8/8/k6K w - - 0 1 moves a7a8q"});
  EXPECT_EQ(session.gameLine().currentFen(), "Q7/8/8/8/8/8/8/k6K b - - 0 1");
}

// ---- go -------------------------------------------------------------------------------------

TEST_F(SessionTest, GoDepthReportsEveryIterationThenALegalBestmove) {
  const std::vector<std::string> out = run({"position startpos moves e2e4 e7e5", "go depth 4"});
  ASSERT_EQ(out.size(), 5u);
  for (int depth = 1; depth <= 4; ++depth) {
    const std::string& line = out[depth - 1];
    EXPECT_TRUE(isIterationLine(line)) << line;
    EXPECT_TRUE(startsWith(line, "info depth " + std::to_string(depth) + " score ")) << line;
  }
  const std::string best = bestMoveOf(out);
  EXPECT_TRUE(isLegalHere(best)) << best;
  // The move played is the first of the last line reported.
  EXPECT_NE(out[3].find(" pv " + best), std::string::npos) << out[3];
}

TEST_F(SessionTest, MateScoresCountMovesAndTheLoserGetsANegativeCount) {
  // Black mates at once with Qh4.
  std::vector<std::string> out = run({"position startpos moves f2f3 e7e5 g2g4", "go depth 5"});
  ASSERT_GE(out.size(), 2u);
  EXPECT_NE(out[out.size() - 2].find(" score mate 1 "), std::string::npos) << out[out.size() - 2];
  EXPECT_EQ(bestMoveOf(out), "d8h4");

  // White's only move walks into Ra2 mate.
  out = run({"position fen K7/2k5/8/8/8/8/7r/8 w - - 0 1", "go depth 5"});
  ASSERT_GE(out.size(), 2u);
  EXPECT_NE(out[out.size() - 2].find(" score mate -1 "), std::string::npos) << out[out.size() - 2];
  EXPECT_EQ(bestMoveOf(out), "a8a7");
}

TEST_F(SessionTest, NoLegalMoveGivesBestmove0000) {
  // Checkmated and stalemated sides to move.
  for (std::string_view position : {"position startpos moves f2f3 e7e5 g2g4 d8h4",
                                    "position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"}) {
    const std::vector<std::string> out = run({position, "go depth 3"});
    EXPECT_EQ(bestMoveOf(out), "0000") << position;
  }
}

TEST_F(SessionTest, MovetimeAndClockSearchesEndByThemselves) {
  for (std::string_view go : {"go movetime 50", "go wtime 2000 btime 2000 winc 10 binc 10",
                              "go wtime 300 btime 300 movestogo 1", "go depth 2 movetime 100000",
                              "go wtime -20 btime -20"}) {
    const std::vector<std::string> out = run({"position startpos moves d2d4", go});
    EXPECT_TRUE(isLegalHere(bestMoveOf(out))) << go;
  }
}

TEST_F(SessionTest, ClockSearchUsesTheMoversClock) {
  // Black is to move with 20 ms left; White's vast clock must not be the one read. Taken from
  // White's clock the search would run for days and waitFor would give up.
  session.handleLine("position startpos moves e2e4");
  session.handleLine("go wtime 100000000 btime 20");
  EXPECT_TRUE(log.waitFor([](const std::string& l) { return startsWith(l, "bestmove "); }));
  session.handleLine("stop");
}

TEST_F(SessionTest, NotSupportedGoParametersAreNamedAndTheSearchStillRuns) {
  const std::vector<std::string> out =
      run({"go nodes 1000 searchmoves e2e4 d2d4 depth 2"});
  ASSERT_GE(out.size(), 3u);
  EXPECT_EQ(out[0], "info string go: nodes is not supported, ignored");
  EXPECT_EQ(out[1], "info string go: searchmoves is not supported, all moves are searched");
  EXPECT_TRUE(isLegalHere(bestMoveOf(out)));
}

// ---- Searches that wait for stop ------------------------------------------------------------

TEST_F(SessionTest, InfiniteSearchAnswersOnlyAfterStop) {
  session.handleLine("position startpos moves e2e4");
  session.handleLine("go infinite");
  ASSERT_TRUE(log.waitFor([](const std::string& l) { return startsWith(l, "info depth 2 "); }));
  // Still searching: isready is answered, another go is refused, no bestmove yet.
  session.handleLine("isready");
  session.handleLine("go depth 1");
  EXPECT_TRUE(session.searching());
  session.handleLine("stop");
  EXPECT_FALSE(session.searching());
  const std::vector<std::string> out = log.take();
  std::size_t bestmoves = 0;
  for (const std::string& line : out) bestmoves += startsWith(line, "bestmove ");
  EXPECT_EQ(bestmoves, 1u);
  EXPECT_NE(std::find(out.begin(), out.end(), "readyok"), out.end());
  EXPECT_NE(std::find(out.begin(), out.end(), "info string go refused, a search is already running"),
            out.end());
  EXPECT_TRUE(isLegalHere(bestMoveOf(out)));
}

TEST_F(SessionTest, InfiniteSearchThatFindsAMateStillWaitsForStop) {
  session.handleLine("position startpos moves f2f3 e7e5 g2g4");
  session.handleLine("go infinite");
  ASSERT_TRUE(log.waitFor([](const std::string& l) { return l.find("score mate 1") != l.npos; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(session.searching());
  for (const std::string& line : log.lines()) EXPECT_FALSE(startsWith(line, "bestmove ")) << line;
  session.handleLine("stop");
  EXPECT_EQ(log.lines().back(), "bestmove d8h4");
}

TEST_F(SessionTest, StopRightAfterGoStillGivesALegalMove) {
  for (std::string_view go : {"go infinite", "go", "go ponder", "go depth 30"}) {
    session.handleLine("position startpos moves g1f3");
    session.handleLine(go);
    session.handleLine("stop");
    EXPECT_TRUE(isLegalHere(bestMoveOf(log.take()))) << go;
  }
}

TEST_F(SessionTest, PositionDuringASearchIsForTheNextGo) {
  session.handleLine("position startpos");
  session.handleLine("go infinite");
  session.handleLine("position startpos moves e2e4");
  session.handleLine("stop");
  const std::string best = bestMoveOf(log.take());
  // The answer was searched in the starting position: a White move.
  EXPECT_TRUE(best[1] == '1' || best[1] == '2') << best;
  EXPECT_TRUE(isLegalHere(bestMoveOf(run({"go depth 2"})))) << "second search";
}

TEST_F(SessionTest, QuitDuringASearchStopsIt) {
  session.handleLine("go infinite");
  EXPECT_FALSE(session.handleLine("quit"));
  EXPECT_FALSE(session.searching());
  EXPECT_TRUE(startsWith(log.lines().back(), "bestmove "));
}

TEST_F(SessionTest, EndOfInputWaitsForALimitedSearchAndStopsAnEndlessOne) {
  session.handleLine("go depth 3");
  session.endOfInput();
  std::vector<std::string> out = log.take();
  ASSERT_FALSE(out.empty());
  EXPECT_TRUE(startsWith(out[out.size() - 2], "info depth 3 "));
  EXPECT_TRUE(isLegalHere(bestMoveOf(out)));

  session.handleLine("go infinite");
  session.endOfInput();
  EXPECT_TRUE(isLegalHere(bestMoveOf(log.take())));
}

// ---- perft ----------------------------------------------------------------------------------

TEST_F(SessionTest, PerftListsEveryRootMoveAndTheTotal) {
  std::vector<std::string> out = run({"go perft 1"});
  ASSERT_EQ(out.size(), 22u);
  EXPECT_EQ(out[0], "a2a3: 1");
  EXPECT_EQ(out[20], "");
  EXPECT_EQ(out[21], "Nodes searched: 20");

  out = run({"go perft 3"});
  ASSERT_EQ(out.size(), 22u);
  EXPECT_NE(std::find(out.begin(), out.end(), "e2e4: 600"), out.end());
  EXPECT_NE(std::find(out.begin(), out.end(), "g1f3: 440"), out.end());
  EXPECT_EQ(out.back(), "Nodes searched: 8902");
}

TEST_F(SessionTest, DeepPerftIsCountedInStoppableParts) {
  // Depth 5 is counted in depth-3 pieces; the total is the known one of this position.
  const std::vector<std::string> out =
      run({"position fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", "go perft 5"});
  EXPECT_EQ(out.back(), "Nodes searched: 674624");

  session.handleLine("position startpos");
  session.handleLine("go perft 7");
  session.handleLine("stop");
  EXPECT_EQ(log.take().back(), "info string perft stopped");
}

// ---- Long games -----------------------------------------------------------------------------

std::string knightShuffle(int rounds) {
  std::string moves;
  for (int i = 0; i < rounds; ++i) moves += " g1f3 g8f6 f3g1 f6g8";
  return moves;
}

TEST_F(SessionTest, GameLongerThanTheUndoStackStillSearches) {
  // 440 plies without a capture or pawn move: the search replays the last 300 of them.
  const std::string position = "position startpos moves" + knightShuffle(110);
  run({position});
  EXPECT_EQ(session.gameLine().moves.size(), 440u);
  EXPECT_EQ(session.gameLine().replayStart(), 140u);
  EXPECT_EQ(session.gameLine().currentFen(),
            "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 440 221");
  Engine engine;
  ASSERT_TRUE(loadGameLine(session.gameLine(), engine));
  EXPECT_EQ(engine.undoCount, 300);
  EXPECT_EQ(engine.toFen(), session.gameLine().currentFen());

  const std::vector<std::string> out = run({"go depth 2"});
  EXPECT_TRUE(isLegalHere(bestMoveOf(out)));
}

TEST_F(SessionTest, LongGameReplaysFromTheLastPawnMove) {
  const std::string position =
      "position startpos moves" + knightShuffle(100) + " e2e4 e7e5" + knightShuffle(5);
  run({position});
  EXPECT_EQ(session.gameLine().replayStart(), 402u);
  Engine engine;
  ASSERT_TRUE(loadGameLine(session.gameLine(), engine));
  EXPECT_EQ(engine.undoCount, 20);
  // The positions since e7e5 are on the undo stack, so the repetition is seen.
  EXPECT_EQ(engine.repetitionCount(), 5);
  EXPECT_TRUE(isLegalHere(bestMoveOf(run({"go depth 3"}))));
}

// ---- Pieces ---------------------------------------------------------------------------------

TEST(ClockBudget, ShareOfTheClockWithinTheMargin) {
  struct Case {
    int64_t remaining, increment, movesToGo;
    int32_t budget;
  };
  const Case cases[] = {
      {60000, 0, 0, 2000},     // a thirtieth of the clock
      {60000, 1000, 0, 2750},  // plus three quarters of the increment
      {60000, 0, 10, 6000},    // a tenth with ten moves to go
      {1000, 0, 1, 920},       // the last move before the time control keeps a margin
      {1000, 5000, 0, 920},    // so does a large increment
      {100, 0, 0, 5},          // at least a few ms
      {-50, 0, 0, 5},          // an overstepped clock too
      {int64_t(1) << 40, 0, 0, 35791394},  // a huge clock is bounded before it is shared
  };
  for (const Case& c : cases) {
    EXPECT_EQ(clockBudgetMs(c.remaining, c.increment, c.movesToGo), c.budget)
        << c.remaining << " " << c.increment << " " << c.movesToGo;
  }
}

TEST(ScoreText, CentipawnsAndMovesToMate) {
  const std::pair<int, std::string_view> cases[] = {
      {0, "cp 0"},         {110, "cp 100"},     {-110, "cp -100"},   {55, "cp 50"},
      {-56, "cp -51"},     {9000, "cp 8182"},   {9999, "mate 1"},    {9998, "mate 1"},
      {9997, "mate 2"},    {9001, "mate 500"},  {-9998, "mate -1"},  {-9996, "mate -2"},
      {-9997, "mate -1"},  {-10000, "mate 0"},
  };
  for (const auto& [score, text] : cases) EXPECT_EQ(scoreText(score), text) << score;
}

TEST(LineReader, SplitsLinesAndDropsOverlongOnes) {
  std::istringstream in(std::string("uci\r\nisready\n") + std::string(100, 'x') + "\n\ngo" +
                        '\0' + "x\nlast");
  LineReader reader(in, 50);
  std::vector<std::pair<std::string, bool>> lines;
  while (auto line = reader.next()) lines.emplace_back(line->text, line->tooLong);
  EXPECT_THAT(lines, ElementsAre(std::pair<std::string, bool>("uci\r", false),
                                 std::pair<std::string, bool>("isready", false),
                                 std::pair<std::string, bool>("", true),
                                 std::pair<std::string, bool>("", false),
                                 std::pair<std::string, bool>(std::string("go\0x", 4), false),
                                 std::pair<std::string, bool>("last", false)));
}

TEST(Text, WordsNumbersAndQuoting) {
  EXPECT_THAT(splitWords(" go\tdepth  3\r"), ElementsAre("go", "depth", "3"));
  EXPECT_EQ(parseInteger("-12"), -12);
  EXPECT_EQ(parseInteger("+7"), 7);
  for (std::string_view bad : {"", "+", "-", "+-3", "3x", "0x10", "99999999999999999999"})
    EXPECT_EQ(parseInteger(bad), std::nullopt) << bad;
  EXPECT_EQ(printable("a\tb\xff"), "a?b?");
  EXPECT_EQ(printable(std::string(50, 'z')), std::string(40, 'z') + "...");
}

}  // namespace
}  // namespace korvelan::uci::testing
