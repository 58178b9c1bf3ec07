// The search: mate scores, check extension, repetitions, the clock and the stop request, and
// the progress line.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <thread>

#include "tests/engine/engine_test_util.h"

namespace korvelan {
namespace {

using testing::engineAt;

struct Iteration {
  int depth;
  int score;
  uint64_t nodes;
  std::vector<std::string> line;
};

// Runs a fixed-depth search with a generous clock and records every completed iteration.
std::vector<Iteration> searchTo(Engine& e, int depth, bool reportProgress = false,
                                std::vector<std::string>* reports = nullptr,
                                bool showThinking = true) {
  std::vector<Iteration> iterations;
  e.onIteration = [&](const IterationInfo& info) {
    Iteration it{info.depth, info.score, info.nodes, {}};
    for (int j = 0; j < info.bestLineLength; ++j) it.line.push_back(moveToText(info.bestLine[j]));
    iterations.push_back(it);
  };
  if (reports) e.report = [reports](const std::string& text) { reports->push_back(text); };
  e.depthLimit = depth;
  e.timeLimitMs = 600000;
  e.clearStop();
  e.runSearch(reportProgress, showThinking);
  e.onIteration = nullptr;
  e.report = nullptr;
  return iterations;
}

TEST(Search, MateInOneIsSeenAtDepthTwo) {
  auto e = engineAt("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
  const testing::PositionCopy before(*e);
  const std::vector<Iteration> its = searchTo(*e, 10);
  ASSERT_EQ(its.size(), 2u);  // the mate score stops the deepening
  EXPECT_LT(its[0].score, 9000);
  EXPECT_EQ(its[1].score, 9999);
  EXPECT_EQ(moveToText(e->principalVariation[0][0]), "a1a8");
  EXPECT_EQ(its[1].line, std::vector<std::string>{"a1a8"});
  EXPECT_FALSE(e->searchAborted);
  testing::expectSamePosition(before, testing::PositionCopy(*e));
}

TEST(Search, MateInTwoScoresFromThePlyOfTheMate) {
  // 1. Kb6 Kb8 2. Rh8: Black is mated at ply 3.
  auto e = engineAt("k7/8/2K5/8/8/8/8/7R w - - 0 1");
  const std::vector<Iteration> its = searchTo(*e, 10);
  ASSERT_FALSE(its.empty());
  EXPECT_EQ(its.back().score, 9997);
  EXPECT_EQ(its.back().depth, 4);
}

TEST(Search, CheckExtensionAtTheRoot) {
  // Black is in check with the single reply Kg8, after which Ra8 mates. Only the extension of
  // the root (in check) and of the mated node lets iteration 2 see the mate at ply 2.
  auto e = engineAt("7k/5Npp/8/8/2B5/8/8/R5K1 b - - 0 1");
  const std::vector<Iteration> its = searchTo(*e, 10);
  ASSERT_EQ(its.size(), 2u);
  EXPECT_EQ(its[1].score, -9998);
  EXPECT_EQ(its[1].line, (std::vector<std::string>{"h8g8", "a1a8"}));
}

TEST(Search, NoLegalMoveLeavesNoRecommendation) {
  auto mated = engineAt("R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1");
  std::vector<Iteration> its = searchTo(*mated, 5);
  ASSERT_EQ(its.size(), 1u);
  EXPECT_EQ(its[0].score, -10000);
  EXPECT_TRUE(mated->principalVariation[0][0].isNone());
  auto stalemate = engineAt("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
  its = searchTo(*stalemate, 3);
  ASSERT_EQ(its.size(), 3u);
  EXPECT_EQ(its.back().score, 0);
  EXPECT_TRUE(stalemate->principalVariation[0][0].isNone());
}

TEST(Search, RepeatedPositionScoresZeroBelowTheRoot) {
  auto e = engineAt("r3k1n1/8/8/8/8/8/8/4K1N1 w - - 0 1");
  ASSERT_TRUE(testing::playTexts(*e, {"g1f3", "g8f6", "f3g1", "f6g8"}));
  ASSERT_NE(e->evaluate(), 0);
  e->searchPly = 1;
  EXPECT_EQ(e->searchNode(-10000, 10000, 3), 0);
  e->searchPly = 0;
  EXPECT_LT(e->searchNode(-10000, 10000, 1), -300);  // the root is never cut: Black's rook
}

TEST(Search, ClockAbortRestoresThePosition) {
  auto e = engineAt("r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10");
  ASSERT_TRUE(testing::playTexts(*e, {"h2h3", "h7h6"}));
  const testing::PositionCopy before(*e);
  int iterations = 0;
  e->onIteration = [&](const IterationInfo&) { ++iterations; };
  e->depthLimit = 10;
  e->timeLimitMs = 0;
  e->clearStop();
  e->runSearch(false);
  EXPECT_TRUE(e->searchAborted);
  EXPECT_LT(iterations, 10);
  EXPECT_EQ(e->nodeCount % 1024, 0);  // stopped at a clock check
  testing::expectSamePosition(before, testing::PositionCopy(*e));
}

TEST(Search, StopRequestUsesTheSameAbortPath) {
  auto e = engineAt("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  const testing::PositionCopy before(*e);
  std::vector<int> depths;
  Move bestAfterThree;
  e->onIteration = [&](const IterationInfo& info) {
    depths.push_back(info.depth);
    if (info.depth == 3) {
      bestAfterThree = info.bestLine[0];
      e->requestStop();  // as another thread would; seen at the next clock check
    }
  };
  e->depthLimit = 10;
  e->timeLimitMs = 600000;
  e->clearStop();
  e->runSearch(false);
  EXPECT_EQ(depths, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(e->searchAborted);
  EXPECT_FALSE(e->principalVariation[0][0].isNone());
  testing::expectSamePosition(before, testing::PositionCopy(*e));

  // A stop that arrives before the search has started is not lost, and runSearch leaves it set.
  e->requestStop();
  e->onIteration = nullptr;
  e->runSearch(false);
  EXPECT_TRUE(e->searchAborted);
  EXPECT_TRUE(e->stopRequested.load());
  testing::expectSamePosition(before, testing::PositionCopy(*e));
}

TEST(Search, StopFromAnotherThread) {
  auto e = engineAt("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  const testing::PositionCopy before(*e);
  e->depthLimit = MaxSearchPly;
  e->timeLimitMs = 600000;
  e->clearStop();
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    e->requestStop();
  });
  const auto begin = std::chrono::steady_clock::now();
  e->runSearch(false);
  stopper.join();
  const auto seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  EXPECT_TRUE(e->searchAborted);
  EXPECT_LT(seconds, 60.0);
  testing::expectSamePosition(before, testing::PositionCopy(*e));
}

TEST(Search, DepthLimitReturnsWithoutWaitingForTheClock) {
  auto e = std::make_unique<Engine>();
  e->generateMoves();
  const auto begin = std::chrono::steady_clock::now();
  const std::vector<Iteration> its = searchTo(*e, 3);
  const auto seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  EXPECT_EQ(its.size(), 3u);
  EXPECT_LT(seconds, 60.0);  // the clock allows 600
  EXPECT_FALSE(e->searchAborted);
  EXPECT_FALSE(e->principalVariation[0][0].isNone());
  // Node counts grow with the depth and the 32-bit count agrees with the 64-bit one.
  EXPECT_LT(its[0].nodes, its[1].nodes);
  EXPECT_LT(its[1].nodes, its[2].nodes);
  EXPECT_EQ(uint64_t(uint32_t(e->nodeCount)), its[2].nodes);
}

TEST(Search, SameSearchSameResult) {
  auto a = engineAt("r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10");
  auto b = engineAt("r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10");
  const std::vector<Iteration> first = searchTo(*a, 4);
  searchTo(*b, 2);  // history and lines from an earlier search are cleared
  const std::vector<Iteration> second = searchTo(*b, 4);
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].nodes, second[i].nodes);
    EXPECT_EQ(first[i].score, second[i].score);
    EXPECT_EQ(first[i].line, second[i].line);
  }
}

TEST(ProgressLine, ExactTexts) {
  const Move line[] = {Move(52, 36, 0, DoublePush | PawnMove),
                       Move(12, 28, 0, DoublePush | PawnMove), Move(9, 1, 4, Promotion | PawnMove)};
  EXPECT_EQ(progressText(true, 4, 12345, -35, line, 3),
            " Thinking in progress...   deep:   4  n:    12345   mark: -0.35\n e2e4 e7e5 b7b8");
  EXPECT_EQ(progressText(true, 10, 123456789, 1234, line, 1),
            " Thinking in progress...   deep:  10  n: 123456789   mark: 12.34\n e2e4");
  EXPECT_EQ(progressText(true, 1, 0, 0, line, 0),
            " Thinking in progress...   deep:   1  n:        0   mark: 0.00\n");
  EXPECT_EQ(progressText(false, 4, 12345, -35, line, 3), " Thinking in progress...");
}

TEST(ProgressLine, ReportedAfterEveryIterationOnlyWhenAsked) {
  auto e = engineAt("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
  std::vector<std::string> reports;
  const std::vector<Iteration> its = searchTo(*e, 10, true, &reports);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[1].substr(0, 33), " Thinking in progress...   deep: ");
  EXPECT_NE(reports[1].find("mark: 99.99\n a1a8"), std::string::npos) << reports[1];
  reports.clear();
  searchTo(*e, 10, true, &reports, false);
  EXPECT_EQ(reports,
            (std::vector<std::string>{" Thinking in progress...", " Thinking in progress..."}));
  reports.clear();
  searchTo(*e, 10, false, &reports);
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(its.size(), 2u);
}

TEST(Clock, TheLongestTimeLimitDoesNotStopTheSearch) {
  // The deadline passes the top of the 32-bit clock range; a plain comparison would see it as
  // long gone and stop at the first clock check.
  auto e = engineAt("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  std::vector<int> depths;
  e->onIteration = [&](const IterationInfo& info) { depths.push_back(info.depth); };
  e->depthLimit = 3;
  e->timeLimitMs = INT32_MAX;
  e->clearStop();
  while (readClockMs() < 2)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));  // so it wraps
  e->runSearch(false);
  EXPECT_FALSE(e->searchAborted);
  EXPECT_EQ(depths, (std::vector<int>{1, 2, 3}));
  EXPECT_GT(e->nodeCount, 1024);
}

TEST(Clock, MonotonicMilliseconds) {
  const int32_t a = readClockMs();
  const int32_t b = readClockMs();
  EXPECT_GE(int32_t(uint32_t(b) - uint32_t(a)), 0);
}

}  // namespace
}  // namespace korvelan
