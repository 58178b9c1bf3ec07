// The engine behind the Universal Chess Interface: a `UciSession` takes the GUI's command lines
// one at a time and writes its answers, one line each, to a sink, so that it runs the same in
// the korvelan2-uci program, in tests and under the fuzzer.
//
// Every `go` is answered by exactly one `bestmove`. A `go` that cannot be carried out says why
// in an `info string` and answers at once with the first legal move (0000 when there is none);
// a `go` that arrives while a search runs ends that search first, with its own `bestmove`.
//
// The options (Move Overhead, Ponder, UCI_LimitStrength, UCI_Elo) and the go limits act in this
// front end only: the game's search is the engine's runSearch, unchanged. Node limits are applied
// between iterations. With UCI_LimitStrength on, UCI_Elo (from the lowest level's rating to the
// full level's) chooses the game's level of the nearest rating, and a `go` below the full level
// plays that level's move, within the level's own budget, whatever limits it names.
//
// Threading: handleLine is called from one thread. A search (and `go perft`) runs on a worker
// thread with an engine of its own, so `isready`, `stop`, `ponderhit`, `quit` and even `position`
// are answered while it runs; the worker writes the `info` lines and `bestmove`. After
// `ponderhit` a timer thread stops the search when its time is up. The sink is called from
// these threads, never at the same time.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "engine/engine.h"
#include "engine/level.h"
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

// ---- Options --------------------------------------------------------------------------------

// Time kept back from every clock-based budget for the GUI's and the pipes' delays.
constexpr int32_t DefaultMoveOverheadMs = 30;
constexpr int32_t MaxMoveOverheadMs = 5000;

// ---- Time management ------------------------------------------------------------------------

// The time for one move from the mover's clock: the move overhead is kept back first; of the
// rest an even share over the moves to go (30 when not given) plus most of the increment, never
// more than that rest less a twentieth (the search stops at its next node check, not at once),
// and at least MinMoveTimeMs. Negative values count as 0.
int32_t clockBudgetMs(int64_t remainingMs, int64_t incrementMs, int64_t movesToGo,
                      int64_t overheadMs = DefaultMoveOverheadMs);

// ---- Reports --------------------------------------------------------------------------------

// An engine score (a pawn is 110, |score| > 9000 is a mate) as "cp N" in hundredths of a pawn or
// "mate N" in moves, negative when the side to move is mated.
std::string scoreText(int score);

// The `info` line of one completed iteration.
std::string iterationText(const IterationInfo& info);

// The `info` line of the best line an iteration cut short had found: no score, since the
// iteration did not finish.
std::string unfinishedIterationText(int depth, uint64_t nodes, int32_t elapsedMs,
                                    const std::vector<Move>& line);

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

  // True from `go` until the worker has written its bestmove.
  bool searching() const;
  // Waits until no search runs (tests use it after a `go` that ends by itself).
  void waitForSearch();

  // The position the next `go` searches.
  const GameLine& gameLine() const { return line_; }
  // The options as set.
  int32_t moveOverheadMs() const { return moveOverheadMs_; }
  bool ponderEnabled() const { return ponder_; }
  // The level a `go` plays: FullLevel unless UCI_LimitStrength is on.
  int level() const { return limitStrength_ ? levelForRating(elo_) : FullLevel; }
  // The time limit of the last search started (NoTimeLimitMs when it had none); after
  // `ponderhit`, the time it was given from then on.
  int32_t lastTimeLimitMs() const { return lastTimeLimitMs_.load(); }

 private:
  struct SearchPlan {
    int depth = MaxSearchDepth;
    int32_t timeMs = NoTimeLimitMs;
    uint64_t nodes = 0;        // > 0: stop within one node check (1,024 nodes) of this many
    bool waitForStop = false;  // infinite or ponder: bestmove only after stop (or ponderhit)
    bool ponder = false;       // ponderhit turns it into a search of ponderTimeMs
    int32_t ponderTimeMs = NoTimeLimitMs;
    bool endsByItself = true;       // a depth, node or time limit was given
    int perftDepth = 0;             // > 0: count moves instead of searching
    std::vector<Move> searchMoves;  // not empty: only these root moves are searched
    int level = FullLevel;          // below it: the level's own move
  };
  struct Refusal {
    std::string reason;
  };

  void say(const std::string& line);
  void onPosition(const std::vector<std::string_view>& words);
  void onGo(const std::vector<std::string_view>& words);
  void onSetOption(const std::vector<std::string_view>& words);
  void onPonderHit();
  std::variant<SearchPlan, Refusal> planSearch(const std::vector<std::string_view>& words);
  void answerAtOnce();
  void startWorker(const SearchPlan& plan);
  void runWorker(SearchPlan plan);
  std::vector<Move> searchWholeList(const SearchPlan& plan);
  std::vector<Move> searchListedMoves(const SearchPlan& plan);
  std::vector<Move> searchAtLevel(const SearchPlan& plan);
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

  int32_t moveOverheadMs_ = DefaultMoveOverheadMs;
  // The GUI says with it that it will ponder; it decides when, with `go ponder`, so the search
  // needs nothing from it.
  bool ponder_ = false;
  bool limitStrength_ = false;
  int elo_ = levelRating(FullLevel);
  // The level's choices: seeded afresh for every new game, drawn from by the worker only.
  LevelRandom levelRandom_;
  bool reseedLevel_ = true;

  std::thread worker_;
  std::thread timer_;  // after ponderhit: stops the search when its time is up
  mutable std::mutex stateMutex_;
  std::condition_variable stateChanged_;
  bool searching_ = false;   // guarded by stateMutex_
  bool answerHeld_ = false;  // guarded by stateMutex_: the bestmove waits for stop or ponderhit
  std::atomic<bool> stopFlag_{false};
  std::atomic<int32_t> lastTimeLimitMs_{NoTimeLimitMs};
  SearchPlan plan_;      // of the search running or last run; interface thread only
  GameLine searchLine_;  // the position searched; written only while no worker runs
  std::chrono::steady_clock::time_point searchStart_;  // the worker's
};

}  // namespace korvelan::uci
