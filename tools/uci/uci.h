// The engine behind the Universal Chess Interface: a `UciSession` takes the GUI's command lines
// one at a time and writes its answers, one line each, to a sink, so that it runs the same in
// the korvelan2-uci program, in tests and under the fuzzer.
//
// Threading: handleLine is called from one thread. A search (and `go perft`) runs on a worker
// thread with an engine of its own, so `isready`, `stop`, `quit` and even `position` are
// answered while it runs; the worker writes the `info` lines and `bestmove`. The sink is called
// from both threads, never at the same time.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "position.h"

namespace korvelan::uci {

// ---- Limits ---------------------------------------------------------------------------------

// The deepest iteration a search runs (the engine stops descending at ply 31 anyway).
constexpr int MaxSearchDepth = 30;
// The search's time limit when there is none: long enough never to be reached, short enough that
// the engine's 32-bit deadline arithmetic stays exact.
constexpr int32_t NoTimeLimitMs = 1 << 30;
// The least time a clock-driven search gets, however little is left.
constexpr int32_t MinMoveTimeMs = 5;
// Longest input line; a longer one is discarded whole with a message.
constexpr std::size_t MaxLineLength = 1 << 20;

// Bounds a session puts on what it is asked to do; the fuzzer makes them small.
struct SessionLimits {
  int maxDepth = MaxSearchDepth;
  int maxPerftDepth = MaxSearchDepth;
  int32_t maxMoveTimeMs = NoTimeLimitMs;
};

// ---- Time management ------------------------------------------------------------------------

// The time for one move from the mover's clock: an even share of what remains over the moves to
// go (30 when not given) plus most of the increment, never more than the remaining time less a
// safety margin, and at least MinMoveTimeMs. Negative clock values count as 0.
int32_t clockBudgetMs(int64_t remainingMs, int64_t incrementMs, int64_t movesToGo);

// ---- Reports --------------------------------------------------------------------------------

// An engine score (a pawn is 110, |score| > 9000 is a mate) as "cp N" in hundredths of a pawn or
// "mate N" in moves, negative when the side to move is mated.
std::string scoreText(int score);

// The `info` line of one completed iteration.
std::string iterationText(const IterationInfo& info);

// ---- Input ----------------------------------------------------------------------------------

// Reads lines of at most `maxLength` bytes; the rest of a longer line is skipped, not stored.
class LineReader {
 public:
  struct Line {
    std::string text;
    bool tooLong = false;
  };
  explicit LineReader(std::istream& in, std::size_t maxLength = MaxLineLength)
      : in_(in), maxLength_(maxLength) {}
  // The next line without its end-of-line; none at the end of the input.
  std::optional<Line> next();

 private:
  std::istream& in_;
  std::size_t maxLength_;
};

// ---- The session ----------------------------------------------------------------------------

using LineSink = std::function<void(const std::string&)>;

class UciSession {
 public:
  explicit UciSession(LineSink sink, SessionLimits limits = {});
  ~UciSession();  // stops a running search and waits for it
  UciSession(const UciSession&) = delete;
  UciSession& operator=(const UciSession&) = delete;

  // Carries out one command line; false after `quit`.
  bool handleLine(std::string_view line);
  // A line the reader had to cut: reports it and carries out nothing.
  void lineTooLong();
  // The input has ended: a search that ends by itself is waited for, one that waits for `stop`
  // is stopped; either way its bestmove is written.
  void endOfInput();

  // True from `go` until the worker has written its last line.
  bool searching() const;
  // Waits until no search runs (tests use it after a `go` that ends by itself).
  void waitForSearch();

  // The position the next `go` searches.
  const GameLine& gameLine() const { return line_; }

 private:
  struct SearchPlan {
    int depth = MaxSearchDepth;
    int32_t timeMs = NoTimeLimitMs;
    bool waitForStop = false;  // infinite or ponder: bestmove only after stop
    bool endsByItself = true;  // a depth or time limit was given
    int perftDepth = 0;        // > 0: count moves instead of searching
  };

  void say(const std::string& line);
  void onPosition(const std::vector<std::string_view>& words);
  void onGo(const std::vector<std::string_view>& words);
  std::optional<SearchPlan> planSearch(const std::vector<std::string_view>& words);
  void startWorker(const SearchPlan& plan);
  void runWorker(SearchPlan plan);
  void runPerft(int depth);
  uint64_t countLeaves(int depth);
  void stopSearch();
  void joinWorker();

  LineSink sink_;
  SessionLimits limits_;
  std::mutex sayMutex_;

  GameLine line_;
  std::unique_ptr<Engine> checkEngine_;   // checks `position` commands; interface thread only
  std::unique_ptr<Engine> searchEngine_;  // the worker's while it runs, else the interface thread's

  std::thread worker_;
  mutable std::mutex stateMutex_;
  std::condition_variable stateChanged_;
  bool searching_ = false;  // guarded by stateMutex_
  bool stopSent_ = false;   // guarded by stateMutex_
  std::atomic<bool> stopFlag_{false};
  bool planEndsByItself_ = true;
};

}  // namespace korvelan::uci
