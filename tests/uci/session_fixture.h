// A UCI session with its output collected, for tests that read what it answers.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "text.h"
#include "uci.h"

namespace korvelan::uci::testing {

// Collects the session's lines; safe to read while the worker writes.
class OutputLog {
 public:
  LineSink sink() {
    return [this](const std::string& line) {
      const std::lock_guard lock(mutex_);
      lines_.push_back(line);
      changed_.notify_all();
    };
  }
  std::vector<std::string> lines() const {
    const std::lock_guard lock(mutex_);
    return lines_;
  }
  // Lines written since the last take(), removed from the log.
  std::vector<std::string> take() {
    const std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    out.swap(lines_);
    return out;
  }
  // Waits (at most a generous while, as a guard against a hang) for a line that matches.
  bool waitFor(const std::function<bool(const std::string&)>& match,
               std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] {
      for (const std::string& line : lines_)
        if (match(line)) return true;
      return false;
    });
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> lines_;
};

inline bool startsWith(const std::string& line, std::string_view prefix) {
  return line.compare(0, prefix.size(), prefix) == 0;
}

// Whether `line` has the shape of the info line of one completed iteration:
// info depth N score cp|mate N nodes N nps N time N [pv move...]
inline bool isIterationLine(const std::string& line) {
  const std::vector<std::string_view> w = splitWords(line);
  const auto number = [&](std::size_t i) { return i < w.size() && parseInteger(w[i]); };
  const auto word = [&](std::size_t i, std::string_view text) {
    return i < w.size() && w[i] == text;
  };
  if (!word(0, "info") || !word(1, "depth") || !number(2) || !word(3, "score")) return false;
  if (!(word(4, "cp") || word(4, "mate")) || !number(5)) return false;
  if (!word(6, "nodes") || !number(7) || !word(8, "nps") || !number(9)) return false;
  if (!word(10, "time") || !number(11)) return false;
  if (w.size() == 12) return true;
  if (!word(12, "pv") || w.size() == 13) return false;
  for (std::size_t i = 13; i < w.size(); ++i)
    if (!isMoveText(w[i])) return false;
  return true;
}

// The `info` line of an iteration cut short: info depth N nodes N nps N time N pv move...
inline bool isUnfinishedIterationLine(const std::string& line) {
  const std::vector<std::string_view> w = splitWords(line);
  const auto number = [&](std::size_t i) { return i < w.size() && parseInteger(w[i]); };
  const auto word = [&](std::size_t i, std::string_view text) {
    return i < w.size() && w[i] == text;
  };
  if (!word(0, "info") || !word(1, "depth") || !number(2) || !word(3, "nodes") || !number(4))
    return false;
  if (!word(5, "nps") || !number(6) || !word(7, "time") || !number(8) || !word(9, "pv"))
    return false;
  if (w.size() == 10) return false;
  for (std::size_t i = 10; i < w.size(); ++i)
    if (!isMoveText(w[i])) return false;
  return true;
}

// The moves after "pv" in an info line; empty when it has none.
inline std::vector<std::string> pvOf(const std::string& line) {
  const std::vector<std::string_view> w = splitWords(line);
  const auto pv = std::find(w.begin(), w.end(), std::string_view("pv"));
  if (pv == w.end()) return {};
  return {std::next(pv), w.end()};
}

class SessionTest : public ::testing::Test {
 protected:
  explicit SessionTest(SessionLimits limits = {}) : session(log.sink(), limits) {}

  // Sends the lines, then returns everything written until the search (if any) ended.
  std::vector<std::string> run(std::initializer_list<std::string_view> lines) {
    for (std::string_view line : lines) session.handleLine(line);
    session.waitForSearch();
    return log.take();
  }

  // The move after "bestmove " in the last line, which must be a bestmove line.
  static std::string bestMoveOf(const std::vector<std::string>& out) {
    EXPECT_FALSE(out.empty());
    if (out.empty()) return "";
    EXPECT_TRUE(startsWith(out.back(), "bestmove ")) << out.back();
    const std::vector<std::string_view> w = splitWords(out.back());
    return w.size() > 1 ? std::string(w[1]) : "";
  }
  // The move after "ponder" in the last line; "" when there is none.
  static std::string ponderMoveOf(const std::vector<std::string>& out) {
    if (out.empty()) return "";
    const std::vector<std::string_view> w = splitWords(out.back());
    return w.size() == 4 && w[2] == "ponder" ? std::string(w[3]) : "";
  }
  static std::size_t bestMoveCount(const std::vector<std::string>& out) {
    std::size_t n = 0;
    for (const std::string& line : out) n += startsWith(line, "bestmove ");
    return n;
  }

  // Whether `move` is legal in the session's current position (after `before`, when given),
  // asked of a separate engine.
  bool isLegalHere(const std::string& move, const std::string& before = "") {
    Engine engine;
    if (!loadGameLine(session.gameLine(), engine)) return false;
    if (!before.empty()) {
      engine.generateMoves();
      const std::optional<int> first = engine.findMove(before);
      if (!first || !engine.playMove(engine.moveStack[*first].move)) return false;
      engine.searchPly = 0;
    }
    engine.generateMoves();
    const std::optional<int> index = engine.findMove(move);
    if (!isMoveText(move) || !index) return false;
    const Move found = engine.moveStack[*index].move;
    return moveToText(found) == move && engine.playMove(found);
  }

  OutputLog log;
  UciSession session;
};

}  // namespace korvelan::uci::testing
