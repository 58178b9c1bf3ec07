// The match runner against Stockfish as opponent and referee: korvelan2-uci plays whole games
// with only legal moves, and an engine that cheats, dies, hangs or mumbles stops the match.
#include "match.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>

#include "process.h"

namespace korvelan::match {
namespace {

using ::testing::HasSubstr;

// Debian installs Stockfish in /usr/games, which is not always on PATH.
std::string findStockfish() {
  std::string dirs = std::getenv("PATH") ? std::getenv("PATH") : "";
  // Appended last, so a stockfish found through PATH wins over the one in /usr/games.
  dirs += ":/usr/games";
  std::istringstream in(dirs);
  for (std::string dir; std::getline(in, dir, ':');) {
    // An empty entry in a search path means the current directory. With PATH unset, dirs is
    // ":/usr/games", so "./stockfish" is tried before "/usr/games/stockfish".
    const std::string path = (dir.empty() ? "." : dir) + "/stockfish";
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  // The empty string tells the tests to skip themselves instead of failing on a machine without
  // Stockfish.
  return "";
}

// The engine under test takes index 0 and Stockfish index 1. The tests rely on this order when
// they read engineName[0] or expect the fake engine to be White in game 1. Stockfish also serves
// as referee.
MatchConfig againstStockfish(const std::string& stockfish, const std::string& engine) {
  MatchConfig config;
  config.engineCommand[0] = engine;
  config.engineCommand[1] = stockfish;
  config.refereeCommand = stockfish;
  config.moveTimeMs = 50;
  return config;
}

TEST(Match, KorvelanPlaysStockfishWithOnlyLegalMoves) {
  const std::string stockfish = findStockfish();
  if (stockfish.empty()) GTEST_SKIP() << "stockfish is not installed";
  MatchConfig config = againstStockfish(stockfish, KORVELAN_UCI_PROGRAM);
  config.games = 2;
  // A game that reaches this cap must still come out as a win, loss or draw, since the loop below
  // accepts no other result.
  config.maxPlies = 120;
  std::ostringstream log;
  config.log = &log;

  const MatchResult result = runMatch(config);
  ASSERT_TRUE(result.ok()) << result.fault << "\n" << log.str();
  EXPECT_EQ(result.engineName[0], "Korvelan 2");
  ASSERT_EQ(result.games.size(), 2u);
  // The engines swap colours between games, so each has White once.
  EXPECT_EQ(result.games[0].whiteEngine, 0);
  EXPECT_EQ(result.games[1].whiteEngine, 1);
  for (const GameRecord& game : result.games) {
    EXPECT_THAT(game.result, ::testing::AnyOf("1-0", "0-1", "1/2-1/2"));
    EXPECT_FALSE(game.reason.empty());
    EXPECT_GE(game.moves.size(), 2u);
  }
  EXPECT_EQ(result.wins[0] + result.wins[1] + result.draws, 2);
  // The referee's count covers the moves of both sides, so it must equal the plies of the two
  // games together.
  EXPECT_EQ(std::size_t(result.movesChecked),
            result.games[0].moves.size() + result.games[1].moves.size());
  std::cout << log.str();
}

// Node limits and pondering, as match tools use them: each match runs to its end.
TEST(Match, NodeLimitsAndPonderingPlayToTheEnd) {
  const std::string stockfish = findStockfish();
  if (stockfish.empty()) GTEST_SKIP() << "stockfish is not installed";
  struct Case {
    long nodes;
    bool ponder;
  };
  // A node limit alone, pondering alone, then both together, because each changes how a search
  // ends.
  for (const Case c : {Case{3000, false}, Case{0, true}, Case{3000, true}}) {
    SCOPED_TRACE(std::to_string(c.nodes) + (c.ponder ? " ponder" : ""));
    MatchConfig config = againstStockfish(stockfish, KORVELAN_UCI_PROGRAM);
    config.moveTimeMs = 20;
    config.nodes = c.nodes;
    config.ponder = c.ponder;
    config.games = 2;
    config.maxPlies = 40;
    std::ostringstream log;
    config.log = &log;
    const MatchResult result = runMatch(config);
    ASSERT_TRUE(result.ok()) << result.fault << "\n" << log.str();
    ASSERT_EQ(result.games.size(), 2u);
    EXPECT_EQ(result.wins[0] + result.wins[1] + result.draws, 2);
    // "*" is the result of a game that a fault broke off.
    for (const GameRecord& game : result.games) EXPECT_NE(game.result, "*");
    if (c.ponder) {
      // Both ends of pondering came up: the expected reply and another one.
      EXPECT_GT(result.ponderHits, 0);
      EXPECT_GT(result.ponderMisses, 0);
    } else {
      EXPECT_EQ(result.ponderHits + result.ponderMisses, 0);
    }
  }
}

TEST(Match, AnEngineThatAnswersWhilePonderingStopsTheMatch) {
  const std::string stockfish = findStockfish();
  if (stockfish.empty()) GTEST_SKIP() << "stockfish is not installed";
  // The command is split into words, so "eager" reaches the fake engine as its argument. The
  // engine repeats it in its id name, which is why the fault speaks of "Fake eager".
  MatchConfig config = againstStockfish(stockfish, std::string(FAKE_ENGINE_PROGRAM) + " eager");
  // The first go is an ordinary one and the instant e2e4 is accepted. The fault comes with the go
  // ponder after it, which must stay unanswered until ponderhit or stop.
  config.ponder = true;
  const MatchResult result = runMatch(config);
  EXPECT_THAT(result.fault,
              HasSubstr("Fake eager (white, game 1) answered before ponderhit or stop: "
                        "bestmove e2e4 ponder e7e5"));
  EXPECT_EQ(result.movesChecked, 2);  // its e2e4 and the reply it thought on
}

TEST(Match, AFaultyEngineStopsTheMatch) {
  const std::string stockfish = findStockfish();
  if (stockfish.empty()) GTEST_SKIP() << "stockfish is not installed";
  // Each fault is matched as a substring, so the crash entry can end at the signal number. The 50
  // in the silent entry is the move time set by againstStockfish, and the 500 is the timeout set
  // in the loop; change them together.
  const std::pair<std::string, std::string> cases[] = {
      {"illegal",
       "Fake illegal (white, game 1) played the illegal move e2e5 in "
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
      {"crash", "Fake crash (white, game 1) crashed or quit (killed by signal 9"},
      {"silent", "Fake silent (white, game 1) did not answer go movetime 50 within 500 ms"},
      {"garbage", "Fake garbage (white, game 1) broke the protocol with the line: bestmove"},
  };
  for (const auto& [mode, fault] : cases) {
    MatchConfig config = againstStockfish(stockfish, std::string(FAKE_ENGINE_PROGRAM) + " " + mode);
    // Two games are asked for so that a single recorded game proves the match stopped at the
    // fault.
    config.games = 2;
    config.moveTimeoutMs = 500;
    const MatchResult result = runMatch(config);
    EXPECT_FALSE(result.ok()) << mode;
    EXPECT_THAT(result.fault, HasSubstr(fault)) << mode;
    ASSERT_EQ(result.games.size(), 1u) << mode;
    EXPECT_EQ(result.games[0].result, "*") << mode;
    // The fault comes at the first go, so no move has passed the referee, and the illegal e2e5 is
    // not counted either.
    EXPECT_EQ(result.movesChecked, 0) << mode;
  }
}

TEST(Match, AProgramThatCannotStartIsNamed) {
  MatchConfig config;
  // Neither engine speaks UCI here, yet the expected fault is the referee's, so its failure to
  // start must be reported ahead of theirs. The message names the program without its arguments.
  config.engineCommand[0] = config.engineCommand[1] = "true";
  config.refereeCommand = "/nonexistent/referee --flag";
  const MatchResult result = runMatch(config);
  EXPECT_EQ(result.fault,
            "the referee: cannot start /nonexistent/referee: No such file or directory");
}

// The built-in players: whole games of legal moves, the same games from the same seed however
// many are played at once, other games from another seed.
TEST(Match, BuiltInPlayersPlayTheSameGamesFromTheSameSeedAtAnyConcurrency) {
  const std::string stockfish = findStockfish();
  if (stockfish.empty()) GTEST_SKIP() << "stockfish is not installed";
  // Plays one match and returns its result with the move lists, which the comparisons below use.
  // The checks inside are EXPECT, because ASSERT needs a function that returns void.
  const auto play = [&](const char* one, const char* two, int concurrency, uint64_t seed) {
    MatchConfig config;
    config.engineCommand[0] = one;
    config.engineCommand[1] = two;
    config.refereeCommand = stockfish;
    config.games = 6;
    config.maxPlies = 60;
    config.concurrency = concurrency;
    config.seed = seed;
    const MatchResult result = runMatch(config);
    EXPECT_TRUE(result.ok()) << result.fault;
    EXPECT_EQ(result.games.size(), 6u);
    EXPECT_EQ(result.wins[0] + result.wins[1] + result.draws, 6);
    std::vector<std::vector<std::string>> games;
    for (const GameRecord& game : result.games) {
      EXPECT_THAT(game.result, ::testing::AnyOf("1-0", "0-1", "1/2-1/2"));
      games.push_back(game.moves);
    }
    return std::make_pair(result, games);
  };
  const auto [one, games] = play("level:2", "capture", 1, 5);
  EXPECT_EQ(one.engineName[0], "Korvelan 2 level:2");
  EXPECT_EQ(one.engineName[1], "capture");
  // Equality covers the order of the games too, so games played in parallel must be recorded by
  // number, not by when they finish.
  EXPECT_EQ(play("level:2", "capture", 3, 5).second, games);
  // Differs from the call above in the seed alone.
  EXPECT_NE(play("level:2", "capture", 3, 6).second, games);
  EXPECT_TRUE(play("random", "level:8", 2, 1).first.ok());

  // The games as PGN: tags from the players' names, the moves in algebraic notation.
  const std::string pgn = matchPgn(one);
  EXPECT_THAT(pgn, HasSubstr("[White \"Korvelan 2 level:2\"]\n[Black \"capture\"]"));
  EXPECT_THAT(pgn, HasSubstr("[Round \"6\"]"));
  EXPECT_THAT(pgn, HasSubstr("\n1. "));
  std::size_t tags = 0;
  // Counts one Event tag per game; searching on from at + 1 keeps the loop from finding the same
  // tag again.
  for (std::size_t at = pgn.find("[Event "); at != std::string::npos;
       at = pgn.find("[Event ", at + 1))
    ++tags;
  EXPECT_EQ(tags, 6u);
}

TEST(Match, ABuiltInPlayerNamesNoOption) {
  const std::string stockfish = findStockfish();
  if (stockfish.empty()) GTEST_SKIP() << "stockfish is not installed";
  MatchConfig config;
  config.engineCommand[0] = "random";
  config.engineCommand[1] = "level:9";  // no such level: taken as a program's name
  config.refereeCommand = stockfish;
  config.engineOptions[0] = {"Hash=16"};
  EXPECT_THAT(runMatch(config).fault, HasSubstr("engine 1 has no option Hash"));
  // Without this the option fault would be reported again and the unknown level never reached.
  config.engineOptions[0].clear();
  EXPECT_THAT(runMatch(config).fault, HasSubstr("cannot start level:9"));
}

TEST(EloEstimate, TheDifferenceAndItsMarginFollowTheScore) {
  const struct {
    int wins, draws, losses;
    // The margin is 1.96 standard errors of the score, turned into Elo. For 50 wins and 50 losses
    // the error is 0.05, and 1.96 * 0.05 * 694.9 gives 68.1. Draws narrow the spread, down to 0
    // when all games are drawn.
    double difference, margin;
  } cases[] = {
      {50, 0, 50, 0, 68.1},   {75, 0, 25, 190.8, 78.6}, {25, 50, 25, 0, 48.5},
      {110, 72, 18, 173, 40}, {0, 20, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.wins) + " " + std::to_string(c.draws) + " " +
                 std::to_string(c.losses));
    // A draw counts half. 75 wins and 25 losses score 0.75, and 400 * log10(0.75 / 0.25) is 190.8;
    // 110, 72 and 18 score 146 of 200, or 0.73, which gives 173.
    const EloEstimate e = eloEstimate(c.wins, c.draws, c.losses);
    EXPECT_NEAR(e.difference, c.difference, 1.0);
    EXPECT_NEAR(e.margin, c.margin, 1.0);
  }
  EXPECT_NEAR(eloEstimate(80, 20, 20).difference, -eloEstimate(20, 20, 80).difference, 1e-9);
  // A perfect score has no finite rating difference, and the text for such a result leaves out the
  // margin.
  EXPECT_TRUE(std::isinf(eloEstimate(10, 0, 0).difference));
  EXPECT_EQ(eloText(eloEstimate(75, 0, 25)), "+191 +/- 79 Elo (score 75.0 %)");
  EXPECT_EQ(eloText(eloEstimate(0, 0, 4)), "-inf Elo (score 0.0 %)");
}

TEST(SplitCommand, WordsAndQuotes) {
  EXPECT_THAT(splitCommand("  stockfish  "), ::testing::ElementsAre("stockfish"));
  // Quotes group characters without ending a word, so x''y becomes xy, and the semicolon inside
  // quotes is an ordinary character.
  EXPECT_THAT(splitCommand("engine --name 'two words' \"a;b\" x''y"),
              ::testing::ElementsAre("engine", "--name", "two words", "a;b", "xy"));
  // An empty command gives no words at all, not one empty word.
  EXPECT_THAT(splitCommand(""), ::testing::ElementsAre());
}

}  // namespace
}  // namespace korvelan::match
