// A recorded session: the lines polyglot sent to korvelan2-uci while xboard played a game
// against it with pondering on (made by tests/uci/record_polyglot_session.py), replayed line by
// line the way polyglot sent them, each answer waited for where polyglot waited.
#include <fstream>

#include "session_fixture.h"

namespace korvelan::uci::testing {
namespace {

std::vector<std::string> recordedLines() {
  std::ifstream in(POLYGLOT_SESSION);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Whether `move`, then `reply` when given, are legal after the `position` command `position`.
bool legalAfter(const std::string& position, const std::string& move, const std::string& reply) {
  const std::vector<std::string_view> words = splitWords(position);
  Engine scratch, engine;
  const PositionResult parsed =
      parsePosition(std::span<const std::string_view>(words).subspan(1), scratch);
  if (!parsed.ok || !loadGameLine(parsed.line, engine)) return false;
  for (const std::string& text : {move, reply}) {
    if (text.empty()) break;
    engine.generateMoves();
    const std::optional<int> index = engine.findMove(text);
    if (!isMoveText(text) || !index || moveToText(engine.moveStack[*index].move) != text ||
        !engine.playMove(engine.moveStack[*index].move))
      return false;
    engine.searchPly = 0;
  }
  return true;
}

class PolyglotReplay : public SessionTest {
 protected:
  // The recorded clocks give about half a second a move; a fortieth of that keeps the replay
  // short and still runs every search on the clock.
  static SessionLimits fast() {
    SessionLimits limits;
    limits.maxMoveTimeMs = 40;
    return limits;
  }
  PolyglotReplay() : SessionTest(fast()) {}

  // Waits for the answer to the go in `position` and checks it: one bestmove, last, legal, with
  // a legal ponder move, and no refusal on the way.
  void expectAnswer(const std::string& position) {
    ASSERT_TRUE(log.waitFor([](const std::string& l) { return startsWith(l, "bestmove "); }));
    const std::vector<std::string> out = log.take();
    EXPECT_EQ(bestMoveCount(out), 1u);
    for (const std::string& line : out) {
      EXPECT_FALSE(startsWith(line, "info string")) << line;
      if (startsWith(line, "info depth")) {
        EXPECT_TRUE(isIterationLine(line) || isUnfinishedIterationLine(line)) << line;
      }
    }
    EXPECT_TRUE(legalAfter(position, bestMoveOf(out), ponderMoveOf(out)))
        << position << ": " << out.back();
    ++answers;
  }

  int answers = 0;
};

TEST_F(PolyglotReplay, EveryGoIsAnsweredOnceAndPonderingWaitsForTheGui) {
  const std::vector<std::string> lines = recordedLines();
  ASSERT_GT(lines.size(), 40u) << POLYGLOT_SESSION;
  std::string position;
  int gos = 0, ponderhits = 0, ponderStops = 0;
  bool pondering = false;
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    const std::vector<std::string_view> words = splitWords(line);
    ASSERT_FALSE(words.empty());
    if (words[0] == "position") position = line;
    if (words[0] == "quit") {
      EXPECT_FALSE(session.handleLine(line));
      break;
    }
    if (words[0] == "uci") {
      session.handleLine(line);
      EXPECT_EQ(log.take().back(), "uciok");
      continue;
    }
    if (words[0] == "isready") {
      session.handleLine(line);
      EXPECT_THAT(log.take(), ::testing::ElementsAre("readyok"));
      continue;
    }
    session.handleLine(line);
    if (words[0] == "go") {
      ++gos;
      pondering = std::find(words.begin(), words.end(), "ponder") != words.end();
      if (!pondering) {
        expectAnswer(position);
        continue;
      }
      // Pondering: searching, and no answer until the GUI says which move came.
      ASSERT_TRUE(log.waitFor([](const std::string& l) { return startsWith(l, "info depth 1 "); }));
      EXPECT_EQ(bestMoveCount(log.lines()), 0u);
      EXPECT_TRUE(session.searching());
    } else if (words[0] == "ponderhit" || words[0] == "stop") {
      EXPECT_TRUE(pondering);
      (words[0] == "ponderhit" ? ponderhits : ponderStops) += 1;
      expectAnswer(position);
      pondering = false;
    } else {
      // ucinewgame, setoption, position: taken quietly.
      EXPECT_THAT(log.take(), ::testing::ElementsAre());
    }
  }
  EXPECT_TRUE(session.ponderEnabled());
  EXPECT_EQ(answers, gos);
  // The recording holds both ends of pondering.
  EXPECT_GE(ponderhits, 3);
  EXPECT_GE(ponderStops, 3);
}

}  // namespace
}  // namespace korvelan::uci::testing
