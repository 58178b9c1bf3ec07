// The UCI session driven line by line: every command's answer, searches with their info lines,
// perft, bad input, stopping, and games longer than the engine's undo stack.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <new>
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
  EXPECT_THAT(run({"uci"}),
              ElementsAre("id name Korvelan 2", "id author the Korvelan 2 developers",
                          "option name Move Overhead type spin default 30 min 0 max 5000",
                          "option name Ponder type check default false",
                          "option name UCI_LimitStrength type check default false",
                          "option name UCI_Elo type spin default " +
                              std::to_string(levelRating(FullLevel)) + " min " +
                              std::to_string(levelRating(LowestLevel)) + " max " +
                              std::to_string(levelRating(FullLevel)),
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
      {"position midgame",
       "info string position refused, position needs startpos or fen, not midgame"},
      {"position startpos e2e4", "info string position refused, expected moves, not e2e4"},
      {"position fen", "info string position refused, position fen needs 4 to 6 fields, got 0"},
      {"position fen 8/8/8/8 w - - 0 1 2",
       "info string position refused, position fen needs 4 to 6 fields, got 7"},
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
      {"position startpos moves e2e4 e7e5 \x01\xff\x7f",
       "info string position refused, not a move: ??? (move 3 of the list)"},
      {"xyzzy", "info string unknown command: xyzzy"},
      {"\x01\x02\xfe go", "info string unknown command: ???"},
      {"ponderhit", "info string ponderhit ignored, no ponder search is running"},
  };
  run({"position startpos moves e2e4"});
  const std::string before = session.gameLine().currentFen();
  for (const Case& c : cases) {
    EXPECT_THAT(run({c.line}), ElementsAre(std::string(c.answer))) << c.line;
    EXPECT_EQ(session.gameLine().currentFen(), before) << c.line;
    EXPECT_EQ(session.gameLine().moves.size(), 1u) << c.line;
  }
}

// A refused FEN is answered with the field that is wrong and why.
TEST_F(SessionTest, RefusedFenNamesTheFieldAndWhy) {
  const std::string longFen = "4k3/8/8/8/8/8/8/4K3 w - - 0 " + std::string(130, '1');
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq - 0 1",
       "FEN field 1 (piece placement): rank 1 has 7 squares, not 8"},
      {"rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
       "FEN field 1 (piece placement): no piece is written '9'"},
      {"rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
       "FEN field 1 (piece placement): rank 7 has 9 squares, not 8"},
      {"rnbqkbnr/pppppppp/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
       "FEN field 1 (piece placement): 7 ranks, not 8"},
      {"rnbqkbnr/pppppppp/8/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
       "FEN field 1 (piece placement): 9 ranks, not 8"},
      {"rnbqkbnr/ppppxppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
       "FEN field 1 (piece placement): no piece is written 'x'"},
      {"8/8/8/8/8/8/8/8 w - - 0 1", "FEN field 1 (piece placement): White has 0 kings, not 1"},
      {"4k3/8/8/8/8/8/8/K3K3 w - - 0 1", "FEN field 1 (piece placement): White has 2 kings, not 1"},
      {"P3k3/8/8/8/8/8/8/4K3 w - - 0 1", "FEN field 1 (piece placement): a pawn on rank 8"},
      {"qqqqkqqq/qqqqqqqq/q7/8/8/8/8/4K3 w - - 0 1",
       "FEN field 1 (piece placement): Black has 17 pieces, more than 16"},
      {"4k3/pppppppp/p7/8/8/8/8/4K3 w - - 0 1",
       "FEN field 1 (piece placement): Black has 9 pawns, more than 8"},
      {"4k3/8/8/8/8/8/8/4K3 x - - 0 1", "FEN field 2 (side to move): w or b, not 'x'"},
      {"4k3/8/8/8/8/8/8/4K3 w KX - 0 1", "FEN field 3 (castling): - or the letters KQkq, not 'KX'"},
      {"4k3/8/8/8/8/8/8/4K3 w KK - 0 1", "FEN field 3 (castling): 'K' is given twice"},
      {"4k3/8/8/8/4P3/8/8/4K3 b - e9 0 1", "FEN field 4 (en passant): - or a square, not 'e9'"},
      {"4k3/8/8/8/4p3/8/8/4K3 w - e3 0 1",
       "FEN field 4 (en passant): e3 is not on rank 6, where a pawn that has just moved two "
       "squares "
       "passes with White to move"},
      {"4k3/8/8/8/4p3/8/8/4K3 w - e6 0 1",
       "FEN field 4 (en passant): no Black pawn has just passed e6"},
      {"4k3/8/8/8/8/8/8/4K3 w - - -1 1",
       "FEN field 5 (half-move clock): a count of at most 6 digits, not '-1'"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1x",
       "FEN field 6 (move number): a count of at most 6 digits, not '1x'"},
      {"4k3/8/8/8/8/8/8/4RK2 w - - 0 1", "the side not to move (Black) is in check"},
      {"4k3/8/8/8/8/8/8/4rK2 b - - 0 1", "the side not to move (White) is in check"},
      {longFen, "longer than 128 characters"},
  };
  for (const auto& [fen, why] : cases) {
    EXPECT_THAT(run({"position fen " + std::string(fen)}),
                ElementsAre("info string position refused, invalid FEN: " + std::string(why)))
        << fen;
    EXPECT_EQ(session.gameLine().currentFen(), StartFen);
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
  // The move played and the reply expected are the first two of the last line reported.
  const std::vector<std::string> pv = pvOf(out[3]);
  ASSERT_GE(pv.size(), 2u) << out[3];
  EXPECT_EQ(out.back(), "bestmove " + pv[0] + " ponder " + pv[1]);
  EXPECT_TRUE(isLegalHere(pv[0]));
  EXPECT_TRUE(isLegalHere(pv[1], pv[0]));
}

TEST_F(SessionTest, MateScoresCountMovesAndTheLoserGetsANegativeCount) {
  // Black mates at once with Qh4: a line of one move, so no ponder move.
  std::vector<std::string> out = run({"position startpos moves f2f3 e7e5 g2g4", "go depth 5"});
  ASSERT_GE(out.size(), 2u);
  EXPECT_NE(out[out.size() - 2].find(" score mate 1 "), std::string::npos) << out[out.size() - 2];
  EXPECT_EQ(out.back(), "bestmove d8h4");

  // White's only move walks into Ra2 mate.
  out = run({"position fen K7/2k5/8/8/8/8/7r/8 w - - 0 1", "go depth 5"});
  ASSERT_GE(out.size(), 2u);
  EXPECT_NE(out[out.size() - 2].find(" score mate -1 "), std::string::npos) << out[out.size() - 2];
  EXPECT_EQ(out.back(), "bestmove a8a7 ponder h2a2");
}

TEST_F(SessionTest, NoLegalMoveGivesBestmove0000) {
  // Checkmated and stalemated sides to move.
  for (std::string_view position : {"position startpos moves f2f3 e7e5 g2g4 d8h4",
                                    "position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"}) {
    EXPECT_EQ(run({position, "go depth 3"}).back(), "bestmove 0000") << position;
    EXPECT_EQ(run({"go perft 0"}).back(), "bestmove 0000") << position;
  }
}

// A failure on the search's thread (here the first info line finds no memory) still ends the
// search with one legal bestmove, and the session takes the next go.
TEST(SessionFailure, AFailureDuringTheSearchStillAnswersOneLegalBestmove) {
  OutputLog log;
  const LineSink logged = log.sink();
  std::atomic<bool> failed = false;
  UciSession session([&](const std::string& line) {
    if (startsWith(line, "info depth") && !failed.exchange(true)) throw std::bad_alloc();
    logged(line);
  });
  const auto legal = [&](const std::string& bestmove) {
    const std::vector<std::string_view> w = splitWords(bestmove);
    Engine engine;
    if (w.size() < 2 || w[0] != "bestmove" || !loadGameLine(session.gameLine(), engine))
      return false;
    engine.generateMoves();
    const std::optional<int> index = engine.findMove(w[1]);
    return index && engine.playMove(engine.moveStack[*index].move);
  };
  for (std::string_view go : {"go depth 4", "go infinite"}) {
    SCOPED_TRACE(go);
    failed = false;
    session.handleLine("position startpos moves e2e4");
    session.handleLine(go);
    if (go == "go infinite") {
      // Its bestmove waits for stop, failure or not.
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (!failed && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      EXPECT_TRUE(session.searching());
      session.handleLine("stop");
    }
    session.waitForSearch();
    const std::vector<std::string> out = log.take();
    ASSERT_TRUE(failed);
    ASSERT_FALSE(out.empty());
    EXPECT_TRUE(legal(out.back())) << out.back();
    EXPECT_EQ(std::count_if(out.begin(), out.end(),
                            [](const std::string& l) { return startsWith(l, "bestmove"); }),
              1);
  }
  session.handleLine("go depth 2");
  session.waitForSearch();
  const std::vector<std::string> out = log.take();
  ASSERT_FALSE(out.empty());
  EXPECT_TRUE(legal(out.back())) << out.back();
}

TEST_F(SessionTest, MovetimeAndClockSearchesEndByThemselves) {
  for (std::string_view go : {"go movetime 50", "go wtime 2000 btime 2000 winc 10 binc 10",
                              "go wtime 300 btime 300 movestogo 1", "go depth 2 movetime 100000",
                              "go wtime 0 btime 0", "go movetime 0"}) {
    const std::vector<std::string> out = run({"position startpos moves d2d4", go});
    EXPECT_EQ(bestMoveCount(out), 1u) << go;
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

// ---- Every go gets exactly one bestmove -----------------------------------------------------

// A go that cannot be carried out says why, then answers at once with the first legal move.
TEST_F(SessionTest, RefusedGoSaysWhyAndAnswersAtOnce) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"go perft 0", "perft must be at least 1, not 0"},
      {"go perft 31", "perft depth must be 1 to 30"},
      {"go perft 2 depth 3", "perft takes only a depth"},
      {"go movetime 99999999999999999999", "movetime needs a whole number"},
      {"go depth 3 wtime", "wtime needs a whole number"},
      {"go depth", "depth needs a whole number"},
      {"go depth 3x", "depth needs a whole number"},
      {"go depth 0", "depth must be at least 1, not 0"},
      {"go depth -2", "depth must be at least 1, not -2"},
      {"go nodes 0", "nodes must be at least 1, not 0"},
      {"go mate 0", "mate must be at least 1, not 0"},
      {"go wtime -20 btime -20", "wtime must not be negative, not -20"},
      {"go wtime 1000 btime -1", "btime must not be negative, not -1"},
      {"go wtime 1000 btime 1000 winc -5", "winc must not be negative, not -5"},
      {"go movetime -1", "movetime must not be negative, not -1"},
      {"go wtime 1000 movestogo -3", "movestogo must not be negative, not -3"},
      {"go quickly", "unknown parameter quickly"},
      {"go searchmoves", "searchmoves needs at least one move"},
      {"go depth 2 searchmoves e7e5", "searchmoves e7e5 is not a legal move here"},
      {"go depth 2 searchmoves g1f3 e2e5", "searchmoves e2e5 is not a legal move here"},
  };
  // The first legal move of the starting position's list.
  const std::string first = bestMoveOf(run({"go perft 0"}));
  ASSERT_TRUE(isLegalHere(first)) << first;
  for (const auto& [go, why] : cases) {
    EXPECT_THAT(run({go}),
                ElementsAre("info string go refused, " + std::string(why), "bestmove " + first))
        << go;
  }
}

// A GUI may send go before the last bestmove; each go still gets its own, in order.
TEST_F(SessionTest, GoWhileASearchRunsEndsItFirst) {
  for (int round = 0; round < 5; ++round) {
    session.handleLine("position startpos moves e2e4");
    session.handleLine("go depth 1");
    session.handleLine("go depth 1");
    const std::vector<std::string> out = run({});
    EXPECT_EQ(bestMoveCount(out), 2u) << round;
    for (const std::string& line : out) EXPECT_EQ(line.find("refused"), std::string::npos) << line;
    EXPECT_TRUE(isLegalHere(bestMoveOf(out)));
  }
  // An endless search is stopped and answers before the next search starts.
  session.handleLine("go infinite");
  ASSERT_TRUE(log.waitFor([](const std::string& l) { return startsWith(l, "info depth 1 "); }));
  session.handleLine("go depth 2");
  const std::vector<std::string> out = run({});
  EXPECT_EQ(bestMoveCount(out), 2u);
  EXPECT_TRUE(startsWith(out[out.size() - 2], "info depth 2 ")) << out[out.size() - 2];
}

// The GUI reads a bestmove and sends its next go at once: it is never taken for a search that
// is still running.
TEST_F(SessionTest, GoRightAfterABestmoveIsSearched) {
  std::vector<std::string> out;
  for (int round = 1; round <= 5; ++round) {
    session.handleLine("go depth 1");
    ASSERT_TRUE(log.waitFor([](const std::string& l) { return startsWith(l, "bestmove "); }))
        << round;
    const std::vector<std::string> lines = log.take();
    out.insert(out.end(), lines.begin(), lines.end());
  }
  out.push_back(std::string());
  const std::vector<std::string> rest = run({});
  out.insert(out.end(), rest.begin(), rest.end());
  EXPECT_EQ(bestMoveCount(out), 5u);
  for (const std::string& line : out)
    EXPECT_TRUE(line.empty() || isIterationLine(line) || startsWith(line, "bestmove ")) << line;
}

// ---- Limits ---------------------------------------------------------------------------------

// go nodes N ends within one node check (1,024 nodes) of N: no line shows more, and the move
// played is the one the last line shows.
TEST_F(SessionTest, GoNodesEndsByItself) {
  for (const int limit : {1, 2000, 50000}) {
    const std::vector<std::string> out =
        run({"position startpos moves e2e4 e7e5 g1f3", "go nodes " + std::to_string(limit)});
    ASSERT_GE(out.size(), 2u) << limit;
    const auto nodesOf = [](const std::string& line) {
      const std::vector<std::string_view> w = splitWords(line);
      return *parseInteger(w[std::find(w.begin(), w.end(), "nodes") - w.begin() + 1]);
    };
    const std::string& last = out[out.size() - 2];
    // A finished iteration, or the one the limit cut short, shown with its line.
    EXPECT_TRUE(startsWith(last, "info depth ") && last.find(" pv ") != std::string::npos) << last;
    EXPECT_LE(nodesOf(last), limit + 1024) << last;
    if (out.size() > 2) {
      EXPECT_LT(nodesOf(out[out.size() - 3]), limit) << out[out.size() - 3];
    }
    EXPECT_EQ(pvOf(last)[0], bestMoveOf(out));
  }
}

// go mate N ends once a mate in N or less is found, or at the depth a mate in N needs: 2N
// plies, the last to see that the mated side has no move.
TEST_F(SessionTest, GoMateEndsAtTheMateOrAtItsDepth) {
  struct Case {
    std::string_view position;
    std::string_view go;
    std::string_view lastInfo;  // how the last info line starts
    std::string_view best;
  };
  const Case cases[] = {
      {"position startpos moves f2f3 e7e5 g2g4", "go mate 1", "info depth 2 score mate 1 ",
       "bestmove d8h4"},
      {"position startpos moves f2f3 e7e5 g2g4", "go mate 3", "info depth 2 score mate 1 ",
       "bestmove d8h4"},
      // A rook mate in two: Kf7 Kh7, Rh1 mate.
      {"position fen 7k/8/5K2/8/8/8/8/6R1 w - - 0 1", "go mate 2", "info depth 4 score mate 2 ",
       "bestmove f6f7 ponder h8h7"},
      {"position fen 7k/8/5K2/8/8/8/8/6R1 w - - 0 1", "go mate 1", "info depth 2 score cp ", ""},
      // No mate in the opening: four plies and no more.
      {"position startpos", "go mate 2", "info depth 4 score cp ", ""},
      {"position startpos", "go mate 2 depth 3", "info depth 3 score cp ", ""},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> out = run({c.position, c.go});
    ASSERT_GE(out.size(), 2u) << c.go;
    EXPECT_TRUE(startsWith(out[out.size() - 2], c.lastInfo))
        << c.position << " " << c.go << ": " << out[out.size() - 2];
    if (!c.best.empty()) {
      EXPECT_EQ(out.back(), c.best) << c.go;
    }
    EXPECT_TRUE(isLegalHere(bestMoveOf(out)));
  }
}

// go searchmoves searches the listed root moves only.
TEST_F(SessionTest, SearchmovesLimitsTheRootMoves) {
  // Black mates at once with Qh4, unless the list leaves it out.
  run({"position startpos moves f2f3 e7e5 g2g4"});
  std::vector<std::string> out = run({"go depth 3 searchmoves a7a6 h7h6"});
  EXPECT_THAT(bestMoveOf(out), ::testing::AnyOf("a7a6", "h7h6"));
  for (const std::string& line : out) {
    if (startsWith(line, "info depth")) {
      EXPECT_TRUE(isIterationLine(line)) << line;
    }
    EXPECT_EQ(line.find("mate"), std::string::npos) << line;
  }
  out = run({"go depth 3 searchmoves a7a6 d8h4 h7h6"});
  EXPECT_EQ(out.back(), "bestmove d8h4");
  EXPECT_NE(out[out.size() - 2].find(" score mate 1 "), std::string::npos) << out[out.size() - 2];
  // A lone move is the answer, with the reply the search expects.
  out = run({"go depth 4 searchmoves b8c6"});
  EXPECT_EQ(bestMoveOf(out), "b8c6");
  EXPECT_TRUE(isLegalHere(ponderMoveOf(out), "b8c6")) << out.back();
  // Walking into a mate scores as being mated.
  out = run({"position fen K7/2k5/8/8/8/8/7r/8 w - - 0 1", "go depth 3 searchmoves a8a7"});
  EXPECT_NE(out[out.size() - 2].find(" score mate -1 "), std::string::npos) << out[out.size() - 2];
  EXPECT_EQ(out.back(), "bestmove a8a7 ponder h2a2");
  // Stopped at once, the first listed move is the answer.
  session.handleLine("position startpos");
  session.handleLine("go infinite searchmoves h2h4 a2a3");
  session.handleLine("stop");
  EXPECT_THAT(bestMoveOf(log.take()), ::testing::AnyOf("h2h4", "a2a3"));
}

// The move played always shows in an info line, also when the clock cut its iteration short.
TEST_F(SessionTest, TheMovePlayedIsAlwaysShownWithItsLine) {
  const std::string_view positions[] = {
      "position fen r1bq1rk1/pp2bppp/2n1pn2/2pp4/2PP4/2N1PN2/PP2BPPP/R1BQ1RK1 w - - 0 8",
      "position fen r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
      "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
  };
  int unfinished = 0;
  for (const std::string_view position : positions) {
    for (const int ms : {3, 11, 29, 61}) {
      const std::vector<std::string> out = run({position, "go movetime " + std::to_string(ms)});
      ASSERT_GE(out.size(), 2u);
      const std::string& last = out[out.size() - 2];
      unfinished += isUnfinishedIterationLine(last);
      EXPECT_TRUE(isIterationLine(last) || isUnfinishedIterationLine(last)) << last;
      const std::vector<std::string> pv = pvOf(last);
      ASSERT_FALSE(pv.empty()) << last;
      std::string expected = "bestmove " + pv[0];
      if (pv.size() > 1) expected += " ponder " + pv[1];
      EXPECT_EQ(out.back(), expected) << position << " movetime " << ms;
    }
  }
  // Within a few milliseconds the clock stops most of these searches inside an iteration.
  std::cout << unfinished << " of 12 searches ended inside an iteration\n";
}

// ---- Options --------------------------------------------------------------------------------

TEST_F(SessionTest, OptionsAreSetAndRefused) {
  struct Case {
    std::string_view line;
    std::string_view answer;  // empty: taken quietly
    int32_t overhead;
    bool ponder;
  };
  const Case cases[] = {
      {"setoption name Move Overhead value 250", "", 250, false},
      {"setoption name move overhead value 0", "", 0, false},
      {"setoption name Ponder value true", "", 0, true},
      {"setoption name Move Overhead value 5001",
       "info string setoption refused, Move Overhead takes a whole number of ms from 0 to 5000, "
       "not 5001",
       0, true},
      {"setoption name Move Overhead value -1",
       "info string setoption refused, Move Overhead takes a whole number of ms from 0 to 5000, "
       "not -1",
       0, true},
      {"setoption name Move Overhead",
       "info string setoption refused, Move Overhead takes a whole number of ms from 0 to 5000, "
       "not ",
       0, true},
      {"setoption name Ponder value yes",
       "info string setoption refused, Ponder takes true or false, not yes", 0, true},
      {"setoption name Ponder value false", "", 0, false},
      {"setoption name Hash value 64", "info string setoption refused, there is no option Hash", 0,
       false},
      {"setoption Hash 64",
       "info string setoption refused, it needs: setoption name <option> [value <value>]", 0,
       false},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> out = run({c.line});
    if (c.answer.empty()) {
      EXPECT_THAT(out, ElementsAre()) << c.line;
    } else {
      EXPECT_THAT(out, ElementsAre(std::string(c.answer))) << c.line;
    }
    EXPECT_EQ(session.moveOverheadMs(), c.overhead) << c.line;
    EXPECT_EQ(session.ponderEnabled(), c.ponder) << c.line;
  }
}

// UCI_LimitStrength and UCI_Elo choose the level of the nearest rating; out of range is refused.
TEST_F(SessionTest, LimitStrengthPlaysTheLevelOfTheNearestRating) {
  const std::string low = std::to_string(levelRating(LowestLevel));
  const std::string high = std::to_string(levelRating(FullLevel));
  const std::string refused = "info string setoption refused, UCI_Elo takes a whole number from " +
                              low + " to " + high + ", not ";
  const struct {
    std::string line;
    std::string answer;  // empty: taken quietly
    int level;
  } cases[] = {
      {"setoption name UCI_Elo value " + std::to_string(levelRating(3)), "", FullLevel},
      {"setoption name UCI_LimitStrength value true", "", 3},
      {"setoption name UCI_Elo value " + std::to_string(levelRating(5) - 1), "", 5},
      {"setoption name uci_elo value " + low, "", LowestLevel},
      {"setoption name UCI_Elo value " + std::to_string(levelRating(LowestLevel) - 1),
       refused + std::to_string(levelRating(LowestLevel) - 1), LowestLevel},
      {"setoption name UCI_Elo value strong", refused + "strong", LowestLevel},
      {"setoption name UCI_LimitStrength value maybe",
       "info string setoption refused, UCI_LimitStrength takes true or false, not maybe",
       LowestLevel},
      {"setoption name UCI_Elo value " + high, "", FullLevel},
      {"setoption name UCI_Elo value " + low, "", LowestLevel},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> out = run({c.line});
    if (c.answer.empty()) {
      EXPECT_THAT(out, ElementsAre()) << c.line;
    } else {
      EXPECT_THAT(out, ElementsAre(c.answer)) << c.line;
    }
    EXPECT_EQ(session.level(), c.level) << c.line;
  }

  // The lowest level answers within its own budget, whatever depth is asked for, with one line
  // of what it searched and a legal move.
  const std::vector<std::string> out =
      run({"ucinewgame", "position startpos moves e2e4", "go depth 30"});
  ASSERT_EQ(out.size(), 2u);
  EXPECT_TRUE(isIterationLine(out[0])) << out[0];
  ASSERT_TRUE(startsWith(out[1], "bestmove ")) << out[1];
  auto e = std::make_unique<Engine>();
  e->resetPosition();
  e->generateMoves();
  ASSERT_TRUE(e->playMove(e->moveStack[*e->findMove("e2e4")].move));
  e->searchPly = 0;
  e->generateMoves();
  const auto index = e->findMove(out[1].substr(9));
  ASSERT_TRUE(index) << out[1];
  EXPECT_TRUE(e->playMove(e->moveStack[*index].move)) << out[1];
}

// The move overhead is kept back from every clock-based budget, and from no other.
TEST_F(SessionTest, MoveOverheadIsKeptBackFromTheClock) {
  struct Case {
    std::string_view setoption;
    std::string_view go;
    int32_t timeLimitMs;
  };
  const Case cases[] = {
      {"", "go wtime 1000 btime 1000 movestogo 1", 922},
      {"setoption name Move Overhead value 500", "go wtime 1000 btime 1000 movestogo 1", 475},
      {"", "go wtime 60000 btime 60000", 1999},
      {"setoption name Move Overhead value 0", "go wtime 60000 btime 60000", 2000},
      {"setoption name Move Overhead value 5000", "go wtime 3000 btime 3000 winc 100", 5},
      {"setoption name Move Overhead value 500", "go movetime 40", 40},
  };
  for (const Case& c : cases) {
    run({"setoption name Move Overhead value 30", c.setoption, "position startpos"});
    session.handleLine(c.go);
    EXPECT_EQ(session.lastTimeLimitMs(), c.timeLimitMs) << c.setoption << " / " << c.go;
    session.handleLine("stop");
    EXPECT_EQ(bestMoveCount(log.take()), 1u);
  }
}

// ---- Searches that wait for stop or ponderhit -----------------------------------------------

TEST_F(SessionTest, InfiniteSearchAnswersOnlyAfterStop) {
  session.handleLine("position startpos moves e2e4");
  session.handleLine("go infinite");
  ASSERT_TRUE(log.waitFor([](const std::string& l) { return startsWith(l, "info depth 2 "); }));
  // Still searching: isready is answered, no bestmove yet.
  session.handleLine("isready");
  EXPECT_TRUE(session.searching());
  session.handleLine("stop");
  EXPECT_FALSE(session.searching());
  const std::vector<std::string> out = log.take();
  EXPECT_EQ(bestMoveCount(out), 1u);
  EXPECT_NE(std::find(out.begin(), out.end(), "readyok"), out.end());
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

// go ponder searches the position the GUI gives (the one after the expected reply) until
// ponderhit, which puts it on the clock from then, or stop.
TEST_F(SessionTest, PonderhitPutsThePonderSearchOnTheClock) {
  EXPECT_THAT(
      run({"setoption name Ponder value true", "position startpos moves e2e4 e7e5", "go depth 3"})
          .back(),
      ::testing::StartsWith("bestmove "));
  session.handleLine("position startpos moves e2e4 e7e5 g1f3 b8c6");
  session.handleLine("go ponder wtime 3000 btime 3000 winc 0 binc 0 movestogo 10");
  ASSERT_TRUE(log.waitFor([](const std::string& l) { return startsWith(l, "info depth 3 "); }));
  EXPECT_TRUE(session.searching());
  EXPECT_EQ(bestMoveCount(log.lines()), 0u);
  EXPECT_EQ(session.lastTimeLimitMs(), NoTimeLimitMs);
  session.handleLine("ponderhit");
  // 3000 ms less the 30 ms overhead, a tenth of it.
  EXPECT_EQ(session.lastTimeLimitMs(), 297);
  ASSERT_TRUE(log.waitFor([](const std::string& l) { return startsWith(l, "bestmove "); }));
  const std::vector<std::string> out = run({});
  EXPECT_EQ(bestMoveCount(out), 1u);
  EXPECT_TRUE(isLegalHere(bestMoveOf(out)));
  EXPECT_TRUE(isLegalHere(ponderMoveOf(out), bestMoveOf(out))) << out.back();
  // A second ponderhit has nothing to do.
  EXPECT_THAT(run({"ponderhit"}),
              ElementsAre("info string ponderhit ignored, no ponder search is running"));
}

TEST_F(SessionTest, APonderSearchThatEndsByItselfWaitsForPonderhit) {
  session.handleLine("position startpos moves e2e4 e7e5 g1f3");
  session.handleLine("go ponder depth 2 wtime 100000 btime 100000");
  ASSERT_TRUE(log.waitFor([](const std::string& l) { return startsWith(l, "info depth 2 "); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_TRUE(session.searching());
  EXPECT_EQ(bestMoveCount(log.lines()), 0u);
  session.handleLine("ponderhit");
  ASSERT_TRUE(log.waitFor([](const std::string& l) { return startsWith(l, "bestmove "); }));
  EXPECT_TRUE(isLegalHere(bestMoveOf(run({}))));
  // The expected reply did not come: stop, and the answer is for the position pondered.
  session.handleLine("go ponder wtime 100000 btime 100000");
  session.handleLine("stop");
  EXPECT_EQ(bestMoveCount(log.lines()), 1u);
  EXPECT_TRUE(isLegalHere(bestMoveOf(log.take())));
}

TEST_F(SessionTest, StopRightAfterGoStillGivesALegalMove) {
  for (std::string_view go :
       {"go infinite", "go", "go ponder", "go depth 30", "go nodes 100000000"}) {
    session.handleLine("position startpos moves g1f3");
    session.handleLine(go);
    session.handleLine("stop");
    const std::vector<std::string> out = log.take();
    EXPECT_EQ(bestMoveCount(out), 1u) << go;
    EXPECT_TRUE(isLegalHere(bestMoveOf(out))) << go;
    // Even a move no iteration finished is shown first.
    ASSERT_GE(out.size(), 2u) << go;
    EXPECT_EQ(pvOf(out[out.size() - 2]).at(0), bestMoveOf(out)) << go;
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

  for (std::string_view go : {"go infinite", "go ponder"}) {
    session.handleLine(go);
    session.endOfInput();
    EXPECT_TRUE(isLegalHere(bestMoveOf(log.take()))) << go;
  }
}

// ---- perft ----------------------------------------------------------------------------------

TEST_F(SessionTest, PerftListsEveryRootMoveAndTheTotal) {
  // Like every go, perft ends with a bestmove: the first legal move.
  std::vector<std::string> out = run({"go perft 1"});
  ASSERT_EQ(out.size(), 23u);
  EXPECT_EQ(out[0], "a2a3: 1");
  EXPECT_EQ(out[20], "");
  EXPECT_EQ(out[21], "Nodes searched: 20");
  EXPECT_EQ(out[22], "bestmove a2a3");

  out = run({"go perft 3"});
  ASSERT_EQ(out.size(), 23u);
  EXPECT_NE(std::find(out.begin(), out.end(), "e2e4: 600"), out.end());
  EXPECT_NE(std::find(out.begin(), out.end(), "g1f3: 440"), out.end());
  EXPECT_EQ(out[21], "Nodes searched: 8902");
}

TEST_F(SessionTest, DeepPerftIsCountedInStoppableParts) {
  // Depth 5 is counted in depth-3 pieces; the total is the known one of this position.
  const std::vector<std::string> out =
      run({"position fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", "go perft 5"});
  EXPECT_EQ(out[out.size() - 2], "Nodes searched: 674624");

  session.handleLine("position startpos");
  session.handleLine("go perft 7");
  session.handleLine("stop");
  const std::vector<std::string> stopped = log.take();
  ASSERT_GE(stopped.size(), 2u);
  EXPECT_EQ(stopped[stopped.size() - 2], "info string perft stopped");
  EXPECT_EQ(stopped.back(), "bestmove a2a3");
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

TEST(ClockBudget, ShareOfTheClockAfterTheOverhead) {
  struct Case {
    int64_t remaining, increment, movesToGo, overhead;
    int32_t budget;
  };
  const Case cases[] = {
      {60000, 0, 0, 30, 1999},     // a thirtieth of the clock less the overhead
      {60000, 0, 0, 0, 2000},      // no overhead
      {60000, 1000, 0, 30, 2749},  // plus three quarters of the increment
      {60000, 0, 10, 30, 5997},    // a tenth with ten moves to go
      {1000, 0, 1, 30, 922},       // the last move before the time control: a twentieth kept
      {1000, 0, 1, 500, 475},      // a slow GUI's overhead comes off first
      {1000, 5000, 0, 30, 922},    // a large increment is capped the same way
      {1000, 0, 1, 1000, 5},       // all of it overhead: the least a search gets
      {1000, 0, 1, 99999, 5},      // an overhead beyond its maximum counts as the maximum
      {100, 0, 0, 30, 5},          // at least a few ms
      {-50, 0, 0, 30, 5},          // an overstepped clock too
      {int64_t(1) << 40, 0, 0, 30, 35791393},  // a huge clock is bounded before it is shared
  };
  for (const Case& c : cases) {
    EXPECT_EQ(clockBudgetMs(c.remaining, c.increment, c.movesToGo, c.overhead), c.budget)
        << c.remaining << " " << c.increment << " " << c.movesToGo << " " << c.overhead;
  }
}

TEST(ScoreText, CentipawnsAndMovesToMate) {
  const std::pair<int, std::string_view> cases[] = {
      {0, "cp 0"},        {110, "cp 100"},    {-110, "cp -100"},  {55, "cp 50"},
      {-56, "cp -51"},    {9000, "cp 8182"},  {9999, "mate 1"},   {9998, "mate 1"},
      {9997, "mate 2"},   {9001, "mate 500"}, {-9998, "mate -1"}, {-9996, "mate -2"},
      {-9997, "mate -1"}, {-10000, "mate 0"},
  };
  for (const auto& [score, text] : cases) EXPECT_EQ(scoreText(score), text) << score;
}

TEST(LineReader, SplitsLinesAndDropsOverlongOnes) {
  std::istringstream in(std::string("uci\r\nisready\n") + std::string(100, 'x') + "\n\ngo" + '\0' +
                        "x\nlast");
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
