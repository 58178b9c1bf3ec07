/*
 * Carries on a UCI conversation: handleLine answers each command or starts a search on a worker
 * thread, and both threads write through say. The position command builds line_ on checkEngine_;
 * go turns its words into a plan, and startWorker loads the line into searchEngine_ for runWorker,
 * which picks the kind of search and writes the bestmove last. stateMutex_ guards searching_ and
 * answerHeld_, the latter keeping back the bestmove of an infinite or ponder search until stop or
 * ponderhit. While the worker runs, other threads touch searchEngine_ just to request a stop, and
 * joinWorker has to come before it is loaded again.
 */
#include "uci.h"

#include <algorithm>
#include <random>
#include <span>

#include "text.h"

namespace korvelan::uci {

namespace {

// An engine score of 110 is reported as 100 centipawns.
constexpr int PawnValue = 110;
// A mate is scored as MateScore less the plies to it, so 9997 is a mate three plies away; scores
// beyond MateThreshold on either side are read as mates.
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

// The go words whose value counts something and must be at least 1.
bool isCountWord(std::string_view word) {
  return word == "depth" || word == "nodes" || word == "mate" || word == "perft";
}

// The clamp is done in 64 bits before the narrowing, so a huge number from the GUI saturates
// instead of wrapping.
int32_t clampToInt32(int64_t value, int32_t low, int32_t high) {
  return int32_t(std::clamp<int64_t>(value, low, high));
}

// The second field of a FEN names the side to move.
bool blackToMove(std::string_view fen) {
  const std::size_t space = fen.find(' ');
  return space != std::string_view::npos && space + 1 < fen.size() && fen[space + 1] == 'b';
}

// Changes ASCII letters alone, whatever the locale. It is applied to option names, not to their
// values.
std::string lowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

std::string joinWords(std::span<const std::string_view> words) {
  std::string out;
  for (std::string_view w : words) {
    if (!out.empty()) out += ' ';
    out += w;
  }
  return out;
}

// A score from the side to move after a root move, seen from the root: one ply further from
// any mate.
int scoreFromChild(int childScore) {
  // A child score of -10000 (its side is mated) becomes 10000 and then 9999, a mate one ply from
  // the root.
  const int score = -childScore;
  if (score > MateThreshold) return score - 1;
  if (score < -MateThreshold) return score + 1;
  return score;
}

int32_t msSince(std::chrono::steady_clock::time_point start) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  return int32_t(std::min<int64_t>(ms.count(), NoTimeLimitMs));
}

std::string bestMoveText(const std::vector<Move>& line) {
  // An empty line means there is no legal move to give; "0000" is the null move of the protocol.
  if (line.empty()) return "bestmove 0000";
  std::string text = "bestmove " + moveToText(line[0]);
  if (line.size() > 1) text += " ponder " + moveToText(line[1]);
  return text;
}

// The first legal move of the engine's position, for a search stopped before it scored any.
Move firstLegalMove(Engine& engine) {
  // Each candidate is played and undone, so the position is left as it was. Callers test the
  // result with isNone, as a mated or stalemated side gives an empty Move.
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

int32_t clockBudgetMs(int64_t remainingMs, int64_t incrementMs, int64_t movesToGo,
                      int64_t overheadMs) {
  // With 60000 ms left, a 1000 ms increment, no movestogo and 100 ms overhead, usable is 59900,
  // share is 1996 + 750 = 2746 and cap is 56905, so the budget is 2746 ms.
  const int64_t remaining = std::clamp<int64_t>(remainingMs, 0, NoTimeLimitMs);
  const int64_t increment = std::clamp<int64_t>(incrementMs, 0, NoTimeLimitMs);
  const int64_t overhead = std::clamp<int64_t>(overheadMs, 0, MaxMoveOverheadMs);
  // Without movestogo the clock is spread over 30 moves.
  const int64_t moves = movesToGo > 0 ? std::min<int64_t>(movesToGo, 1000) : 30;
  const int64_t usable = std::max<int64_t>(remaining - overhead, 0);
  const int64_t share = usable / moves + increment * 3 / 4;
  // At least a twentieth of the usable time stays on the clock. With 400 usable and a 2000 ms
  // increment, share is 1513 but cap holds it to 380.
  const int64_t cap = usable - usable / 20;
  // The lower bound wins even when the overhead has eaten all the time, so a budget is at least
  // MinMoveTimeMs.
  return clampToInt32(std::min(share, cap), MinMoveTimeMs, NoTimeLimitMs);
}

// ---- Reports --------------------------------------------------------------------------------

std::string scoreText(int score) {
  // Plies become moves, rounded up for the winning side: 9997 is three plies, (3 + 1) / 2 = mate
  // 2.
  if (score > MateThreshold) return "mate " + std::to_string((MateScore - score + 1) / 2);
  if (score < -MateThreshold) {
    // -9998 is two plies from being mated, hence mate -1; -10000 is mated already and is written
    // without a minus sign.
    const int moves = (MateScore + score) / 2;
    return moves == 0 ? "mate 0" : "mate -" + std::to_string(moves);
  }
  // Rounded to the nearest hundredth, halves away from zero.
  const int scaled = score * 100;
  // A score of 55 gives (5500 + 55) / 110 = 50. Integer division cuts toward zero, so a negative
  // score is negated first to round the same way.
  const int cp =
      scaled >= 0 ? (scaled + PawnValue / 2) / PawnValue : -((-scaled + PawnValue / 2) / PawnValue);
  return "cp " + std::to_string(cp);
}

std::string iterationText(const IterationInfo& info) {
  const uint64_t ms = uint64_t(std::max<int32_t>(info.elapsedMs, 0));
  // An iteration done in under a millisecond counts as 1 ms here, which avoids a division by zero.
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

// Gives no score, because the iteration was cut before it had a final one.
std::string unfinishedIterationText(int depth, uint64_t nodes, int32_t elapsedMs,
                                    const std::vector<Move>& line) {
  const uint64_t ms = uint64_t(std::max<int32_t>(elapsedMs, 0));
  const uint64_t nps = nodes * 1000 / std::max<uint64_t>(ms, 1);
  std::string text = "info depth " + std::to_string(depth) + " nodes " + std::to_string(nodes) +
                     " nps " + std::to_string(nps) + " time " + std::to_string(ms);
  if (!line.empty()) {
    text += " pv";
    for (const Move move : line) text += ' ' + moveToText(move);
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
      // A last line without a newline is still returned; the call after it reads nothing and gives
      // none.
      in_.setstate(std::ios::eofbit);
      if (!any) return std::nullopt;
      break;
    }
    any = true;
    if (c == '\n') break;
    // The rest of an overlong line is read and dropped up to its newline, so its tail is not taken
    // for a command. A line of exactly maxLength_ bytes passes.
    if (line.text.size() < maxLength_) {
      line.text += char(c);
    } else {
      line.tooLong = true;
    }
  }
  // The kept beginning could look like a whole command, so it is dropped.
  if (line.tooLong) line.text.clear();
  return line;
}

// ---- The session ----------------------------------------------------------------------------

UciSession::UciSession(LineSink sink, SessionLimits limits)
    : sink_(std::move(sink)),
      limits_(limits),
      checkEngine_(std::make_unique<Engine>()),
      searchEngine_(std::make_unique<Engine>()) {
  // Limits from the caller are brought into the range the engine can take before any plan uses
  // them.
  limits_.maxDepth = std::clamp(limits_.maxDepth, 1, MaxSearchDepth);
  limits_.maxPerftDepth = std::clamp(limits_.maxPerftDepth, 1, MaxSearchDepth);
  limits_.maxMoveTimeMs = std::clamp(limits_.maxMoveTimeMs, MinMoveTimeMs, NoTimeLimitMs);
  // A go that comes before any position command searches the starting position.
  line_ = startingLine(*checkEngine_);
}

UciSession::~UciSession() {
  // A std::thread destroyed while joinable ends the program, so both threads are joined here.
  stopSearch();
}

void UciSession::say(const std::string& line) {
  // The reading thread and the worker both write, and the lock keeps their lines whole. The sink
  // runs under it, so it must not call say itself. Where stateMutex_ is also held, it is taken
  // first.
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
  // The timer thread needs this mutex to wake up and finish, so joining with it held could block
  // for good.
  lock.unlock();
  joinWorker();
}

void UciSession::lineTooLong() {
  say("info string input line longer than " + std::to_string(MaxLineLength) + " bytes, ignored");
}

void UciSession::endOfInput() {
  // A search with a limit of its own is allowed to finish, so commands piped in without a quit
  // still get the full answer; one without a limit is stopped.
  if (plan_.endsByItself) {
    waitForSearch();
  } else {
    stopSearch();
  }
}

// False is returned for quit alone. The words are views into `line`, so nothing may keep them
// after the call.
bool UciSession::handleLine(std::string_view line) {
  const std::vector<std::string_view> words = splitWords(line);
  if (words.empty()) return true;
  const std::string_view command = words[0];
  if (command == "uci") {
    say("id name Korvelan 2");
    say("id author the Korvelan 2 developers");
    say("option name Move Overhead type spin default " + std::to_string(DefaultMoveOverheadMs) +
        " min 0 max " + std::to_string(MaxMoveOverheadMs));
    say("option name Ponder type check default false");
    say("option name UCI_LimitStrength type check default false");
    say("option name UCI_Elo type spin default " + std::to_string(levelRating(FullLevel)) +
        " min " + std::to_string(levelRating(LowestLevel)) + " max " +
        std::to_string(levelRating(FullLevel)));
    say("uciok");
  } else if (command == "isready") {
    // Answered at once even during a search, since this thread does not wait for the worker.
    say("readyok");
  } else if (command == "ucinewgame") {
    line_ = startingLine(*checkEngine_);
    // Only marked here: a running worker may be drawing from levelRandom_, so startWorker reseeds
    // it after the join.
    reseedLevel_ = true;
  } else if (command == "position") {
    onPosition(words);
  } else if (command == "go") {
    onGo(words);
  } else if (command == "stop") {
    stopSearch();
  } else if (command == "ponderhit") {
    onPonderHit();
  } else if (command == "quit") {
    stopSearch();
    return false;
  } else if (command == "debug" || command == "register") {
    // Nothing to switch on and nothing to register.
  } else if (command == "setoption") {
    onSetOption(words);
  } else {
    say("info string unknown command: " + printable(command));
  }
  return true;
}

void UciSession::onPosition(const std::vector<std::string_view>& words) {
  // Runs on checkEngine_, and the worker has its own copy of the line, so a position sent during a
  // search does not disturb it.
  PositionResult result =
      parsePosition(std::span<const std::string_view>(words).subspan(1), *checkEngine_);
  if (!result.ok) {
    // line_ stays as it was, and a go that follows searches the earlier position.
    say("info string position refused, " + result.error);
    return;
  }
  line_ = std::move(result.line);
}

void UciSession::onSetOption(const std::vector<std::string_view>& words) {
  // setoption name <name, any number of words> [value <value>]
  if (words.size() < 3 || words[1] != "name") {
    say("info string setoption refused, it needs: setoption name <option> [value <value>]");
    return;
  }
  // The name runs up to the first word "value", which therefore cannot be part of a name. Without
  // that word the value is empty, and the options below refuse it.
  const auto valueWord = std::find(words.begin() + 2, words.end(), std::string_view("value"));
  const std::string name =
      joinWords(std::span<const std::string_view>(words.begin() + 2, valueWord));
  const std::string value =
      valueWord == words.end()
          ? std::string()
          : joinWords(std::span<const std::string_view>(valueWord + 1, words.end()));
  if (lowerCase(name) == "move overhead") {
    const std::optional<int64_t> ms = parseInteger(value);
    if (!ms || *ms < 0 || *ms > MaxMoveOverheadMs) {
      say("info string setoption refused, Move Overhead takes a whole number of ms from 0 to " +
          std::to_string(MaxMoveOverheadMs) + ", not " + printable(value));
      return;
    }
    // Read by planSearch, so a change counts from the next go and not for a search under way.
    moveOverheadMs_ = int32_t(*ms);
  } else if (lowerCase(name) == "ponder") {
    if (value != "true" && value != "false") {
      say("info string setoption refused, Ponder takes true or false, not " + printable(value));
      return;
    }
    ponder_ = value == "true";
  } else if (lowerCase(name) == "uci_limitstrength") {
    if (value != "true" && value != "false") {
      say("info string setoption refused, UCI_LimitStrength takes true or false, not " +
          printable(value));
      return;
    }
    limitStrength_ = value == "true";
  } else if (lowerCase(name) == "uci_elo") {
    const std::optional<int64_t> elo = parseInteger(value);
    // The bounds are tested on the 64-bit number, before it is narrowed to int.
    if (!elo || *elo < levelRating(LowestLevel) || *elo > levelRating(FullLevel)) {
      say("info string setoption refused, UCI_Elo takes a whole number from " +
          std::to_string(levelRating(LowestLevel)) + " to " +
          std::to_string(levelRating(FullLevel)) + ", not " + printable(value));
      return;
    }
    elo_ = int(*elo);
  } else {
    say("info string setoption refused, there is no option " + printable(name));
  }
}

void UciSession::onGo(const std::vector<std::string_view>& words) {
  // A search still running (a GUI that did not wait for its bestmove) answers first.
  if (searching()) stopSearch();
  std::variant<SearchPlan, Refusal> plan = planSearch(words);
  if (const Refusal* refusal = std::get_if<Refusal>(&plan)) {
    say("info string go refused, " + refusal->reason);
    // A refused go still gets a bestmove, as the GUI is waiting for one.
    answerAtOnce();
    return;
  }
  SearchPlan& chosen = std::get<SearchPlan>(plan);
  chosen.level = level();
  startWorker(chosen);
}

void UciSession::answerAtOnce() {
  // No search may be running, or the GUI would get two answers to one go; onGo has stopped it and
  // startWorker has joined it by then. Without a legal move the answer is "bestmove 0000".
  std::vector<Move> line;
  if (loadGameLine(line_, *checkEngine_)) {
    const Move first = firstLegalMove(*checkEngine_);
    if (!first.isNone()) line.push_back(first);
  }
  say(bestMoveText(line));
}

std::variant<UciSession::SearchPlan, UciSession::Refusal> UciSession::planSearch(
    const std::vector<std::string_view>& words) {
  // An optional tells a word that was not given from one given as 0. Index 0 is White and 1 is
  // Black; a word given twice keeps its last value.
  std::optional<int64_t> depth, moveTime, clock[2], increment[2], movesToGo, perft, nodes, mate;
  bool infinite = false, ponder = false, searchMovesGiven = false;
  std::vector<std::string_view> searchMoveTexts;
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::string_view word = words[i];
    if (word == "infinite") {
      infinite = true;
      continue;
    }
    if (word == "ponder") {
      ponder = true;
      continue;
    }
    if (word == "searchmoves") {
      searchMovesGiven = true;
      // The list ends at the first word not shaped like a move, so "searchmoves e2e4 d2d4 depth 6"
      // takes two moves and leaves depth to the loop.
      while (i + 1 < words.size() && isMoveText(words[i + 1]))
        searchMoveTexts.push_back(words[++i]);
      continue;
    }
    if (!isNumericGoWord(word)) return Refusal{"unknown parameter " + printable(word)};
    const std::optional<int64_t> value =
        i + 1 < words.size() ? parseInteger(words[i + 1]) : std::nullopt;
    if (!value) return Refusal{std::string(word) + " needs a whole number"};
    // Steps over the number, which the loop would otherwise read as an unknown parameter.
    ++i;
    if (isCountWord(word) && *value < 1) {
      return Refusal{std::string(word) + " must be at least 1, not " + std::to_string(*value)};
    }
    if (!isCountWord(word) && *value < 0) {
      return Refusal{std::string(word) + " must not be negative, not " + std::to_string(*value)};
    }
    if (word == "depth") depth = value;
    if (word == "movetime") moveTime = value;
    if (word == "wtime") clock[0] = value;
    if (word == "btime") clock[1] = value;
    if (word == "winc") increment[0] = value;
    if (word == "binc") increment[1] = value;
    if (word == "movestogo") movesToGo = value;
    if (word == "perft") perft = value;
    if (word == "nodes") nodes = value;
    if (word == "mate") mate = value;
  }

  SearchPlan plan;
  if (perft) {
    // "go perft 5" is exactly three words; anything more is refused rather than ignored.
    if (words.size() != 3) return Refusal{"perft takes only a depth"};
    if (*perft > limits_.maxPerftDepth) {
      return Refusal{"perft depth must be 1 to " + std::to_string(limits_.maxPerftDepth)};
    }
    plan.perftDepth = int(*perft);
    return plan;
  }

  if (searchMovesGiven) {
    if (searchMoveTexts.empty()) return Refusal{"searchmoves needs at least one move"};
    Engine& engine = *checkEngine_;
    if (!loadGameLine(line_, engine)) return Refusal{"the position does not replay"};
    engine.generateMoves();
    for (const std::string_view text : searchMoveTexts) {
      const std::optional<int> index = engine.findMove(text);
      const Move move = index ? engine.moveStack[*index].move : Move();
      // findMove is lenient about the promotion letter, so the move is written back and compared:
      // "e7e8" finds "e7e8q" and is refused.
      const bool legal = index && moveToText(move) == text && engine.playMove(move);
      if (!legal) return Refusal{"searchmoves " + std::string(text) + " is not a legal move here"};
      // The undo leaves the position the list was generated from, so the next text can be looked
      // up without generating again.
      engine.undoMove();
      engine.searchPly = 0;
      // A move listed twice is kept once. The order is kept too, and the first move is the answer
      // if nothing gets scored.
      if (std::find(plan.searchMoves.begin(), plan.searchMoves.end(), move) ==
          plan.searchMoves.end())
        plan.searchMoves.push_back(move);
    }
  }

  // A mate in N moves is N moves of ours and N - 1 replies; the search sees it at depth 2N,
  // where the mated side's node finds that it has no move.
  plan.depth = depth ? clampToInt32(*depth, 1, limits_.maxDepth) : limits_.maxDepth;
  // Mate 3 gives depth 6. The inner minimum comes before the doubling, so a huge mate value cannot
  // overflow; a smaller depth still wins.
  if (mate)
    plan.depth = int(std::min<int64_t>(plan.depth, 2 * std::min<int64_t>(*mate, MaxSearchDepth)));
  plan.nodes = nodes ? uint64_t(*nodes) : 0;

  const int mover = blackToMove(line_.currentFen()) ? 1 : 0;
  // movetime takes precedence over the clocks, and just the clock of the side to move counts.
  if (moveTime) {
    plan.timeMs = clampToInt32(*moveTime, 1, NoTimeLimitMs);
  } else if (clock[mover]) {
    plan.timeMs = clockBudgetMs(*clock[mover], increment[mover].value_or(0), movesToGo.value_or(0),
                                moveOverheadMs_);
  }
  plan.timeMs = std::min(plan.timeMs, limits_.maxMoveTimeMs);
  plan.waitForStop = infinite || ponder;
  plan.ponder = ponder;
  // A bare go has no limit and is not marked, unless the session's own time cap is below
  // NoTimeLimitMs; endOfInput then stops it instead of waiting.
  plan.endsByItself = !plan.waitForStop && (depth || mate || nodes || plan.timeMs < NoTimeLimitMs);
  if (plan.waitForStop) {
    // Pondering, the clock starts at ponderhit.
    plan.ponderTimeMs = plan.timeMs;
    // Until ponderhit or stop the search may use the session's whole time cap; the budget from the
    // clock has just been put aside.
    plan.timeMs = limits_.maxMoveTimeMs;
  }
  return plan;
}

void UciSession::startWorker(const SearchPlan& plan) {
  // Assigning to a joinable std::thread ends the program. Once joined, the old worker also no
  // longer uses the engine, searchLine_ or levelRandom_, which are changed below without a lock.
  joinWorker();
  if (reseedLevel_) {
    // Two 32-bit draws make up the upper and lower halves of a 64-bit seed.
    levelRandom_.reseed(uint64_t(std::random_device{}()) << 32 ^ std::random_device{}());
    reseedLevel_ = false;
  }
  if (!loadGameLine(line_, *searchEngine_)) {
    say("info string go refused, the position does not replay");
    answerAtOnce();
    return;
  }
  Engine& engine = *searchEngine_;
  engine.depthLimit = plan.depth;
  engine.timeLimitMs = plan.timeMs;
  // Old stop requests are cleared before the thread exists. The stop command is handled on this
  // same thread, so a new one cannot come in between and be lost.
  engine.clearStop();
  stopFlag_.store(false);
  {
    const std::lock_guard lock(stateMutex_);
    // Set before the thread starts, so a command that follows go at once already finds the search
    // running.
    searching_ = true;
    answerHeld_ = plan.waitForStop;
  }
  plan_ = plan;
  // The worker reloads this copy several times, while a position command may replace line_.
  searchLine_ = line_;
  lastTimeLimitMs_.store(plan.timeMs);
  worker_ = std::thread([this, plan] {
    try {
      runWorker(plan);
    } catch (...) {
      // A failure during the search (the memory running out) still ends it with one bestmove,
      // the first legal move of the position searched, so that no GUI is left waiting for it.
      Engine& engine = *searchEngine_;
      engine.onIteration = nullptr;  // it refers to the abandoned search's own state
      std::vector<Move> line;
      try {
        if (loadGameLine(searchLine_, engine)) {
          const Move first = firstLegalMove(engine);
          if (!first.isNone()) line.push_back(first);
        }
      } catch (...) {
        line.clear();
      }
      // The lock runWorker may have held was released as the exception left it. An infinite or
      // ponder search still holds its answer back here.
      std::unique_lock lock(stateMutex_);
      stateChanged_.wait(lock, [this] { return !answerHeld_; });
      if (searching_) {  // else the bestmove was written before the failure
        // An exception that escaped the thread's function would end the program, so a failing
        // write is swallowed and the search is still marked as over.
        try {
          say(bestMoveText(line));
        } catch (...) {
        }
        searching_ = false;
      }
      stateChanged_.notify_all();
    }
  });
}

void UciSession::runWorker(SearchPlan plan) {
  Engine& engine = *searchEngine_;
  searchStart_ = std::chrono::steady_clock::now();
  std::vector<Move> line;
  if (plan.perftDepth > 0) {
    runPerft(plan.perftDepth);
    const Move first = firstLegalMove(engine);
    if (!first.isNone()) line.push_back(first);
  } else {
    // Listed moves come before the playing level, so a go with searchmoves is searched at full
    // strength.
    line = !plan.searchMoves.empty() ? searchListedMoves(plan)
           : plan.level < FullLevel  ? searchAtLevel(plan)
                                     : searchWholeList(plan);
    if (line.empty()) {
      // Stopped before any move was scored: the first legal (or listed) move, shown first.
      Move first;
      if (!plan.searchMoves.empty()) {
        first = plan.searchMoves[0];
      } else if (loadGameLine(searchLine_, engine)) {
        first = firstLegalMove(engine);
      }
      if (!first.isNone()) {
        line.push_back(first);
        say(unfinishedIterationText(1, uint32_t(engine.nodeCount), msSince(searchStart_), line));
      }
    }
    std::unique_lock lock(stateMutex_);
    // An infinite or ponder search can run out of depth before the GUI asks for the answer, and
    // then waits here.
    stateChanged_.wait(lock, [this] { return !answerHeld_; });
  }
  // The last line and the end of the search are one step, so that a GUI that has read the
  // bestmove finds the session ready for its next go.
  const std::lock_guard lock(stateMutex_);
  say(bestMoveText(line));
  searching_ = false;
  stateChanged_.notify_all();
}

std::vector<Move> UciSession::searchWholeList(const SearchPlan& plan) {
  Engine& engine = *searchEngine_;
  std::vector<Move> shown;  // the line of the last info line written
  int shownDepth = 0;
  uint64_t shownNodes = 0;
  uint32_t countAtShown = 0;
  // Runs on the worker thread inside runSearch. The line is copied because it is needed again
  // after the search has ended.
  engine.onIteration = [&](const IterationInfo& info) {
    say(iterationText(info));
    shown.assign(info.bestLine, info.bestLine + info.bestLineLength);
    shownDepth = info.depth;
    shownNodes = info.nodes;
    countAtShown = uint32_t(engine.nodeCount);
    // Ends the deepening loop after this iteration.
    if (plan.nodes > 0 && info.nodes >= plan.nodes) engine.depthLimit = info.depth;
  };
  engine.nodeLimit = plan.nodes > 0 ? uint64_t(plan.nodes) : 0;
  engine.runSearch(false);
  // The callback refers to local variables of this method, so it must not outlive the call.
  engine.onIteration = nullptr;
  engine.nodeLimit = 0;
  // After a search that ended by itself, the line reported last is the answer.
  if (!engine.searchAborted) return shown;
  // Cut short: the move played is the root's best line so far, which the unfinished iteration
  // may have changed.
  const Move* pv = engine.principalVariation[0];
  const std::vector<Move> line(pv, pv + std::clamp(engine.bestLineEnd[0], 0, MaxSearchPly));
  // When the unfinished iteration changed nothing, no further info line is written.
  if (line.empty() || line[0].isNone() || line == shown) return shown;
  // The unsigned 32-bit difference stays right when the counter wraps: from 4294967290 to 10 it is
  // 16 nodes.
  const uint64_t nodes = shownNodes + (uint32_t(engine.nodeCount) - countAtShown);
  say(unfinishedIterationText(shownDepth + 1, nodes, msSince(searchStart_), line));
  return line;
}

std::vector<Move> UciSession::searchAtLevel(const SearchPlan& plan) {
  Engine& engine = *searchEngine_;
  const LevelChoice choice = chooseLevelMove(engine, plan.level, levelRandom_, false, false);
  // An empty line makes runWorker fall back to the first legal move.
  if (choice.move.isNone()) return {};
  IterationInfo info;
  info.depth = std::max(choice.depth, 1);
  info.score = choice.score;
  info.nodes = choice.nodes;
  info.elapsedMs = msSince(searchStart_);
  info.bestLine = &choice.move;
  info.bestLineLength = 1;
  say(iterationText(info));
  return {choice.move};
}

std::vector<Move> UciSession::searchListedMoves(const SearchPlan& plan) {
  // Each listed move is searched on its own: the engine searches the position after it one ply
  // less deep, and the move whose position is worst for the opponent is the best. The first
  // iteration reported is therefore depth 2.
  Engine& engine = *searchEngine_;
  struct Scored {
    Move move;
    int score = 0;
    std::vector<Move> line;
  };
  std::vector<Move> order = plan.searchMoves;
  std::vector<Move> shown;
  uint64_t nodes = 0;
  const bool timed = plan.timeMs < NoTimeLimitMs;
  // Even a plan of depth 1 searches the replies at depth 1, since the engine needs a position to
  // score after each move.
  const int lastChildDepth = std::max(plan.depth - 1, 1);
  for (int childDepth = 1; childDepth <= lastChildDepth; ++childDepth) {
    std::vector<Scored> scored;
    bool cut = false;
    for (const Move move : order) {
      // The time is shared by the whole list: each search gets what is left of the plan, not a
      // fresh allowance.
      const int32_t remaining = timed ? plan.timeMs - msSince(searchStart_) : NoTimeLimitMs;
      if (stopFlag_.load() || engine.stopRequested.load() || remaining <= 0 ||
          !loadGameLine(searchLine_, engine) || !engine.playMove(move)) {
        cut = true;
        break;
      }
      engine.searchPly = 0;
      // Starts as a draw with a line of one move, which is just what the repetition case below
      // stores.
      Scored result{move, 0, {move}};
      // A position seen before is a draw, as the search scores it below the root.
      if (engine.reversibleCount > 3 && engine.repetitionCount() > 0) {
        scored.push_back(result);
        continue;
      }
      int childScore = 0;
      std::vector<Move> childLine;
      engine.depthLimit = childDepth;
      engine.timeLimitMs = remaining;
      engine.onIteration = [&](const IterationInfo& info) {
        childScore = info.score;
        childLine.assign(info.bestLine, info.bestLine + info.bestLineLength);
      };
      engine.runSearch(false);
      engine.onIteration = nullptr;
      nodes += uint32_t(engine.nodeCount);
      // The score of an interrupted search is not used; moves already scored at this depth still
      // count.
      if (engine.searchAborted) {
        cut = true;
        break;
      }
      result.score = scoreFromChild(childScore);
      result.line.insert(result.line.end(), childLine.begin(), childLine.end());
      scored.push_back(std::move(result));
    }
    // The first move of `order` is the best so far; once it is scored, a move that beats it in
    // an unfinished iteration is better all the same.
    if (scored.empty()) break;
    // Being stable, the sort leaves equal moves in the order of the last iteration, so the best
    // move does not flip between them.
    std::stable_sort(scored.begin(), scored.end(),
                     [](const Scored& a, const Scored& b) { return a.score > b.score; });
    const Scored& best = scored.front();
    if (cut) {
      // The line is written again only if it differs from the last one reported, so that the
      // bestmove matches the last info line.
      if (best.line != shown) {
        say(unfinishedIterationText(childDepth + 1, nodes, msSince(searchStart_), best.line));
      }
      return best.line;
    }
    IterationInfo info;
    info.depth = childDepth + 1;
    info.score = best.score;
    info.nodes = nodes;
    info.elapsedMs = msSince(searchStart_);
    info.bestLine = best.line.data();
    info.bestLineLength = int(best.line.size());
    say(iterationText(info));
    shown = best.line;
    // The next iteration starts with the best move, which is what makes a cut iteration usable.
    order.clear();
    for (const Scored& s : scored) order.push_back(s.move);
    // Ends the deepening when a listed move mates, or when even the best one gets mated.
    if (best.score > MateThreshold || best.score < -MateThreshold) break;
    // Tested between iterations, so the count can go past the limit by the rest of one iteration.
    if (plan.nodes > 0 && nodes >= plan.nodes) break;
  }
  return shown;
}

void UciSession::onPonderHit() {
  {
    const std::lock_guard lock(stateMutex_);
    // Checked and cleared under one lock, so the worker cannot finish between the test and the
    // change.
    if (!searching_ || !plan_.ponder || !answerHeld_) {
      say("info string ponderhit ignored, no ponder search is running");
      return;
    }
    answerHeld_ = false;
  }
  stateChanged_.notify_all();
  // From now on the search runs on the clock the go ponder gave.
  lastTimeLimitMs_.store(plan_.ponderTimeMs);
  // The go ponder gave no clock, so the search goes on to its other limits without a timer.
  if (plan_.ponderTimeMs >= NoTimeLimitMs) return;
  if (timer_.joinable()) timer_.join();
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(plan_.ponderTimeMs);
  timer_ = std::thread([this, deadline] {
    std::unique_lock lock(stateMutex_);
    // False means that the deadline came with the search still running. If the search ends first,
    // its notify wakes this thread and nothing is stopped.
    if (!stateChanged_.wait_until(lock, deadline, [this] { return !searching_; })) {
      searchEngine_->requestStop();
      stopFlag_.store(true);
    }
  });
}

void UciSession::runPerft(int depth) {
  Engine& engine = *searchEngine_;
  engine.searchPly = 0;
  engine.generateMoves();
  // Read once at the root, before the moves played below generate lists of their own.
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
    // Tested again because a stop during the count leaves `leaves` incomplete, and a partial
    // figure must not be printed.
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
  // For perft 6, runPerft asks for depth 5, which splits into 4 and then 3, and each subtree of
  // depth 3 is one engine call that a stop has to wait for.
  if (depth <= PerftChunkDepth) return engine.perft(depth);
  engine.generateMoves();
  uint64_t leaves = 0;
  // Each move is undone before the stop is tested again, so the position is restored even when the
  // count is cut short.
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
    // Changed under the lock, so that a worker about to wait cannot miss the notify below.
    answerHeld_ = false;
  }
  // The flag ends the loops over perft and listed moves; the request on the next line ends a
  // search inside the engine. Both are needed, and the join at the end means the bestmove is out
  // when this returns.
  stopFlag_.store(true);
  searchEngine_->requestStop();
  stateChanged_.notify_all();
  joinWorker();
}

void UciSession::joinWorker() {
  // The worker goes first, as its end is what wakes a timer still waiting for its deadline. The
  // caller must not hold stateMutex_, which both threads need to finish.
  if (worker_.joinable()) worker_.join();
  if (timer_.joinable()) timer_.join();
}

}  // namespace korvelan::uci
