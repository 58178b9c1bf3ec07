#include "uci.h"

#include <algorithm>
#include <span>

#include "text.h"

namespace korvelan::uci {

namespace {

constexpr int PawnValue = 110;
constexpr int MateScore = 10000;
constexpr int MateThreshold = 9000;
// Subtrees this shallow are counted by the engine in one call; deeper ones are split so that a
// stop is noticed between them.
constexpr int PerftChunkDepth = 3;

bool isNumericGoWord(std::string_view word) {
  static constexpr std::string_view words[] = {"depth", "movetime",  "wtime", "btime", "winc",
                                               "binc",  "movestogo", "nodes", "mate",  "perft"};
  return std::find(std::begin(words), std::end(words), word) != std::end(words);
}

int32_t clampToInt32(int64_t value, int32_t low, int32_t high) {
  return int32_t(std::clamp<int64_t>(value, low, high));
}

// The second field of a FEN names the side to move.
bool blackToMove(std::string_view fen) {
  const std::size_t space = fen.find(' ');
  return space != std::string_view::npos && space + 1 < fen.size() && fen[space + 1] == 'b';
}

// The first legal move of the engine's position, for a search stopped before it scored any.
Move firstLegalMove(Engine& engine) {
  engine.searchPly = 0;
  engine.generateMoves();
  for (int i = engine.listBegin(); i < engine.listEnd(); ++i) {
    const Move move = engine.moveStack[i].move;
    if (engine.playMove(move)) {
      engine.undoMove();
      engine.searchPly = 0;
      return move;
    }
  }
  return Move();
}

}  // namespace

// ---- Time management ------------------------------------------------------------------------

int32_t clockBudgetMs(int64_t remainingMs, int64_t incrementMs, int64_t movesToGo) {
  const int64_t remaining = std::clamp<int64_t>(remainingMs, 0, NoTimeLimitMs);
  const int64_t increment = std::clamp<int64_t>(incrementMs, 0, NoTimeLimitMs);
  const int64_t moves = movesToGo > 0 ? std::min<int64_t>(movesToGo, 1000) : 30;
  const int64_t share = remaining / moves + increment * 3 / 4;
  // Room for the search overrunning its deadline, the thread hand-over and the GUI's own delay.
  const int64_t margin = 30 + remaining / 20;
  const int64_t cap = remaining - margin;
  return clampToInt32(std::min(share, cap), MinMoveTimeMs, NoTimeLimitMs);
}

// ---- Reports --------------------------------------------------------------------------------

std::string scoreText(int score) {
  if (score > MateThreshold) return "mate " + std::to_string((MateScore - score + 1) / 2);
  if (score < -MateThreshold) {
    const int moves = (MateScore + score) / 2;
    return moves == 0 ? "mate 0" : "mate -" + std::to_string(moves);
  }
  // Rounded to the nearest hundredth, halves away from zero.
  const int scaled = score * 100;
  const int cp = scaled >= 0 ? (scaled + PawnValue / 2) / PawnValue
                             : -((-scaled + PawnValue / 2) / PawnValue);
  return "cp " + std::to_string(cp);
}

std::string iterationText(const IterationInfo& info) {
  const uint64_t ms = uint64_t(std::max<int32_t>(info.elapsedMs, 0));
  const uint64_t nps = info.nodes * 1000 / std::max<uint64_t>(ms, 1);
  std::string text = "info depth " + std::to_string(info.depth) + " score " +
                     scoreText(info.score) + " nodes " + std::to_string(info.nodes) + " nps " +
                     std::to_string(nps) + " time " + std::to_string(ms);
  if (info.bestLine && info.bestLineLength > 0) {
    text += " pv";
    for (int i = 0; i < info.bestLineLength; ++i) text += ' ' + moveToText(info.bestLine[i]);
  }
  return text;
}

// ---- Input ----------------------------------------------------------------------------------

std::optional<LineReader::Line> LineReader::next() {
  std::streambuf* buffer = in_.rdbuf();
  Line line;
  bool any = false;
  for (;;) {
    const int c = buffer ? buffer->sbumpc() : std::char_traits<char>::eof();
    if (c == std::char_traits<char>::eof()) {
      in_.setstate(std::ios::eofbit);
      if (!any) return std::nullopt;
      break;
    }
    any = true;
    if (c == '\n') break;
    if (line.text.size() < maxLength_) {
      line.text += char(c);
    } else {
      line.tooLong = true;
    }
  }
  if (line.tooLong) line.text.clear();
  return line;
}

// ---- The session ----------------------------------------------------------------------------

UciSession::UciSession(LineSink sink, SessionLimits limits)
    : sink_(std::move(sink)),
      limits_(limits),
      checkEngine_(std::make_unique<Engine>()),
      searchEngine_(std::make_unique<Engine>()) {
  limits_.maxDepth = std::clamp(limits_.maxDepth, 1, MaxSearchDepth);
  limits_.maxPerftDepth = std::clamp(limits_.maxPerftDepth, 1, MaxSearchDepth);
  limits_.maxMoveTimeMs = std::clamp(limits_.maxMoveTimeMs, MinMoveTimeMs, NoTimeLimitMs);
  line_ = startingLine(*checkEngine_);
}

UciSession::~UciSession() { stopSearch(); }

void UciSession::say(const std::string& line) {
  const std::lock_guard lock(sayMutex_);
  sink_(line);
}

bool UciSession::searching() const {
  const std::lock_guard lock(stateMutex_);
  return searching_;
}

void UciSession::waitForSearch() {
  std::unique_lock lock(stateMutex_);
  stateChanged_.wait(lock, [this] { return !searching_; });
  lock.unlock();
  joinWorker();
}

void UciSession::lineTooLong() {
  say("info string input line longer than " + std::to_string(MaxLineLength) +
      " bytes, ignored");
}

void UciSession::endOfInput() {
  if (planEndsByItself_) {
    waitForSearch();
  } else {
    stopSearch();
  }
}

bool UciSession::handleLine(std::string_view line) {
  const std::vector<std::string_view> words = splitWords(line);
  if (words.empty()) return true;
  const std::string_view command = words[0];
  if (command == "uci") {
    say("id name Korvelan 2");
    say("id author the Korvelan 2 developers");
    say("uciok");
  } else if (command == "isready") {
    say("readyok");
  } else if (command == "ucinewgame") {
    line_ = startingLine(*checkEngine_);
  } else if (command == "position") {
    onPosition(words);
  } else if (command == "go") {
    onGo(words);
  } else if (command == "stop" || command == "ponderhit") {
    // Pondering is searching without end; when the expected move comes the answer is given at
    // once.
    stopSearch();
  } else if (command == "quit") {
    stopSearch();
    return false;
  } else if (command == "debug" || command == "register") {
    // Nothing to switch on and nothing to register.
  } else if (command == "setoption") {
    say("info string setoption ignored, Korvelan 2 has no options");
  } else {
    say("info string unknown command: " + printable(command));
  }
  return true;
}

void UciSession::onPosition(const std::vector<std::string_view>& words) {
  PositionResult result =
      parsePosition(std::span<const std::string_view>(words).subspan(1), *checkEngine_);
  if (!result.ok) {
    say("info string position refused, " + result.error);
    return;
  }
  line_ = std::move(result.line);
}

void UciSession::onGo(const std::vector<std::string_view>& words) {
  if (searching()) {
    say("info string go refused, a search is already running");
    return;
  }
  const std::optional<SearchPlan> plan = planSearch(words);
  if (!plan) return;
  startWorker(*plan);
}

std::optional<UciSession::SearchPlan> UciSession::planSearch(
    const std::vector<std::string_view>& words) {
  std::optional<int64_t> depth, moveTime, clock[2], increment[2], movesToGo, perft;
  bool infinite = false;
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::string_view word = words[i];
    if (word == "infinite" || word == "ponder") {
      infinite = true;
      continue;
    }
    if (word == "searchmoves") {
      while (i + 1 < words.size() && isMoveText(words[i + 1])) ++i;
      say("info string go: searchmoves is not supported, all moves are searched");
      continue;
    }
    if (!isNumericGoWord(word)) {
      say("info string go refused, unknown parameter " + printable(word));
      return std::nullopt;
    }
    const std::optional<int64_t> value =
        i + 1 < words.size() ? parseInteger(words[i + 1]) : std::nullopt;
    if (!value) {
      say("info string go refused, " + std::string(word) + " needs a whole number");
      return std::nullopt;
    }
    ++i;
    if (word == "depth") depth = value;
    if (word == "movetime") moveTime = value;
    if (word == "wtime") clock[0] = value;
    if (word == "btime") clock[1] = value;
    if (word == "winc") increment[0] = value;
    if (word == "binc") increment[1] = value;
    if (word == "movestogo") movesToGo = value;
    if (word == "perft") perft = value;
    if (word == "nodes" || word == "mate") {
      say("info string go: " + std::string(word) + " is not supported, ignored");
    }
  }

  SearchPlan plan;
  if (perft) {
    if (words.size() != 3) {
      say("info string go refused, perft takes only a depth");
      return std::nullopt;
    }
    if (*perft < 1 || *perft > limits_.maxPerftDepth) {
      say("info string go refused, perft depth must be 1 to " +
          std::to_string(limits_.maxPerftDepth));
      return std::nullopt;
    }
    plan.perftDepth = int(*perft);
    return plan;
  }

  const int mover = blackToMove(line_.currentFen()) ? 1 : 0;
  plan.depth = depth ? clampToInt32(*depth, 1, limits_.maxDepth) : limits_.maxDepth;
  if (moveTime) {
    plan.timeMs = clampToInt32(*moveTime, 1, NoTimeLimitMs);
  } else if (clock[mover]) {
    plan.timeMs = clockBudgetMs(*clock[mover], increment[mover].value_or(0), movesToGo.value_or(0));
  }
  plan.timeMs = std::min(plan.timeMs, limits_.maxMoveTimeMs);
  plan.waitForStop = infinite;
  plan.endsByItself = !infinite && (depth || plan.timeMs < NoTimeLimitMs);
  if (infinite) plan.timeMs = limits_.maxMoveTimeMs;
  return plan;
}

void UciSession::startWorker(const SearchPlan& plan) {
  joinWorker();
  if (!loadGameLine(line_, *searchEngine_)) {
    say("info string go refused, the position does not replay");
    return;
  }
  Engine& engine = *searchEngine_;
  engine.depthLimit = plan.depth;
  engine.timeLimitMs = plan.timeMs;
  engine.onIteration = [this](const IterationInfo& info) { say(iterationText(info)); };
  engine.clearStop();
  stopFlag_.store(false);
  {
    const std::lock_guard lock(stateMutex_);
    searching_ = true;
    stopSent_ = false;
  }
  planEndsByItself_ = plan.endsByItself;
  worker_ = std::thread([this, plan] { runWorker(plan); });
}

void UciSession::runWorker(SearchPlan plan) {
  Engine& engine = *searchEngine_;
  std::string last;
  if (plan.perftDepth > 0) {
    runPerft(plan.perftDepth);
  } else {
    engine.runSearch(false);
    if (plan.waitForStop) {
      std::unique_lock lock(stateMutex_);
      stateChanged_.wait(lock, [this] { return stopSent_; });
    }
    Move best = engine.principalVariation[0][0];
    if (best.isNone()) best = firstLegalMove(engine);
    last = "bestmove " + (best.isNone() ? std::string("0000") : moveToText(best));
  }
  // The last line and the end of the search are one step, so that a GUI that has read the
  // bestmove finds the session ready for its next go.
  const std::lock_guard lock(stateMutex_);
  if (!last.empty()) say(last);
  searching_ = false;
  stateChanged_.notify_all();
}

void UciSession::runPerft(int depth) {
  Engine& engine = *searchEngine_;
  engine.searchPly = 0;
  engine.generateMoves();
  const int end = engine.listEnd();
  uint64_t total = 0;
  for (int i = engine.listBegin(); i < end; ++i) {
    if (stopFlag_.load()) {
      say("info string perft stopped");
      return;
    }
    const Move move = engine.moveStack[i].move;
    if (!engine.playMove(move)) continue;
    const uint64_t leaves = countLeaves(depth - 1);
    engine.undoMove();
    if (stopFlag_.load()) {
      say("info string perft stopped");
      return;
    }
    say(moveToText(move) + ": " + std::to_string(leaves));
    total += leaves;
  }
  say("");
  say("Nodes searched: " + std::to_string(total));
}

uint64_t UciSession::countLeaves(int depth) {
  Engine& engine = *searchEngine_;
  if (depth <= PerftChunkDepth) return engine.perft(depth);
  engine.generateMoves();
  uint64_t leaves = 0;
  for (int i = engine.listBegin(); i < engine.listEnd() && !stopFlag_.load(); ++i) {
    if (!engine.playMove(engine.moveStack[i].move)) continue;
    leaves += countLeaves(depth - 1);
    engine.undoMove();
  }
  return leaves;
}

void UciSession::stopSearch() {
  {
    const std::lock_guard lock(stateMutex_);
    stopSent_ = true;
  }
  stopFlag_.store(true);
  searchEngine_->requestStop();
  stateChanged_.notify_all();
  joinWorker();
}

void UciSession::joinWorker() {
  if (worker_.joinable()) worker_.join();
}

}  // namespace korvelan::uci
