// The match runner against Stockfish as opponent and referee: korvelan2-uci plays whole games
// with only legal moves, and an engine that cheats, dies, hangs or mumbles stops the match.
#include "match.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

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
  dirs += ":/usr/games";
  std::istringstream in(dirs);
  for (std::string dir; std::getline(in, dir, ':');) {
    const std::string path = (dir.empty() ? "." : dir) + "/stockfish";
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return "";
}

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
  config.maxPlies = 120;
  std::ostringstream log;
  config.log = &log;

  const MatchResult result = runMatch(config);
  ASSERT_TRUE(result.ok()) << result.fault << "\n" << log.str();
  EXPECT_EQ(result.engineName[0], "Korvelan 2");
  ASSERT_EQ(result.games.size(), 2u);
  EXPECT_EQ(result.games[0].whiteEngine, 0);
  EXPECT_EQ(result.games[1].whiteEngine, 1);
  for (const GameRecord& game : result.games) {
    EXPECT_THAT(game.result, ::testing::AnyOf("1-0", "0-1", "1/2-1/2"));
    EXPECT_FALSE(game.reason.empty());
    EXPECT_GE(game.moves.size(), 2u);
  }
  EXPECT_EQ(result.wins[0] + result.wins[1] + result.draws, 2);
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
  MatchConfig config = againstStockfish(stockfish, std::string(FAKE_ENGINE_PROGRAM) + " eager");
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
    config.games = 2;
    config.moveTimeoutMs = 500;
    const MatchResult result = runMatch(config);
    EXPECT_FALSE(result.ok()) << mode;
    EXPECT_THAT(result.fault, HasSubstr(fault)) << mode;
    ASSERT_EQ(result.games.size(), 1u) << mode;
    EXPECT_EQ(result.games[0].result, "*") << mode;
    EXPECT_EQ(result.movesChecked, 0) << mode;
  }
}

TEST(Match, AProgramThatCannotStartIsNamed) {
  MatchConfig config;
  config.engineCommand[0] = config.engineCommand[1] = "true";
  config.refereeCommand = "/nonexistent/referee --flag";
  const MatchResult result = runMatch(config);
  EXPECT_EQ(result.fault,
            "the referee: cannot start /nonexistent/referee: No such file or directory");
}

TEST(SplitCommand, WordsAndQuotes) {
  EXPECT_THAT(splitCommand("  stockfish  "), ::testing::ElementsAre("stockfish"));
  EXPECT_THAT(splitCommand("engine --name 'two words' \"a;b\" x''y"),
              ::testing::ElementsAre("engine", "--name", "two words", "a;b", "xy"));
  EXPECT_THAT(splitCommand(""), ::testing::ElementsAre());
}

}  // namespace
}  // namespace korvelan::match
