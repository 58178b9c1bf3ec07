/*
 * Plays a match on one or more worker threads and turns the outcome into a score, an Elo estimate
 * and PGN text. Each worker owns a referee process and two players, takes game numbers from a
 * shared counter, and adds its results to one MatchResult under a mutex. Within a game the move
 * list is the only position kept: each turn it becomes a position command, the referee lists the
 * legal moves, and the mover's answer must be among them before it is appended. Failures travel up
 * as a false return with a fault text, and the first failing game cuts off the match.
 */
#include "match.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "engine/engine.h"
#include "engine/level.h"
#include "game/pgn.h"
#include "game/san.h"
#include "process.h"

namespace korvelan::match {

namespace {

using Status = ChildProcess::ReadStatus;

// Milliseconds allowed for one line while waiting on "uci" or "isready"; thinking time has its own
// timeout, worked out in playGame.
constexpr int HandshakeTimeoutMs = 10000;
constexpr int RefereeTimeoutMs = 10000;

// Each pair of games starts from one of these, colours swapped between the two.
const char* const Openings[] = {
    "",          "e2e4 e7e5", "d2d4 d7d5", "c2c4 e7e5", "e2e4 c7c5",
    "g1f3 d7d5", "e2e4 e7e6", "d2d4 g8f6", "e2e4 c7c6", "b1c3 d7d5",
};

// Splits on whitespace and drops empty pieces, so the empty opening gives no moves and a blank
// line gives no words.
std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> out;
  std::istringstream in{std::string(text)};
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

bool startsWith(std::string_view text, std::string_view prefix) {
  // The cut at the prefix's length is clamped by substr, so a text shorter than the prefix
  // compares unequal instead of throwing.
  return text.substr(0, prefix.size()) == prefix;
}

// Checks the shape alone: e2e4 and e7e8q pass, e7e8Q and e9e4 do not. Whether the move is legal is
// settled against the referee's list.
bool isMoveText(std::string_view m) {
  const auto file = [](char c) { return c >= 'a' && c <= 'h'; };
  const auto rank = [](char c) { return c >= '1' && c <= '8'; };
  if (m.size() != 4 && m.size() != 5) return false;
  if (!file(m[0]) || !rank(m[1]) || !file(m[2]) || !rank(m[3])) return false;
  return m.size() == 4 || std::string_view("nbrq").find(m[4]) != std::string_view::npos;
}

bool isInteger(std::string_view w) {
  // One leading minus is dropped, then at least one digit must remain: "-35" passes, while "-" and
  // "+5" fail.
  if (!w.empty() && w[0] == '-') w.remove_prefix(1);
  return !w.empty() && std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// An info line must carry a well-formed score and best line when it has them.
bool isWellFormedInfo(std::string_view line) {
  const std::vector<std::string> w = words(line);
  // Starts at 1 to skip the word "info". In "info depth 5 score cp 23 pv e2e4 e7e5" the score
  // check looks at "cp" and "23", and the pv check at the two moves after it.
  for (std::size_t i = 1; i < w.size(); ++i) {
    if (w[i] == "string") return true;  // free text to the end
    if (w[i] == "score") {
      if (i + 2 >= w.size() || (w[i + 1] != "cp" && w[i + 1] != "mate") || !isInteger(w[i + 2]))
        return false;
    }
    if (w[i] == "pv") {
      // A pv takes the rest of the line, so it must hold at least one move and nothing that is not
      // shaped like one.
      if (i + 1 == w.size()) return false;
      return std::all_of(w.begin() + long(i) + 1, w.end(),
                         [](const std::string& m) { return isMoveText(m); });
    }
  }
  return true;
}

// Builds the text that both the referee and the players get, for example "position startpos moves
// e2e4 e7e5"; the word "moves" is left out when there are none.
std::string positionCommand(const std::vector<std::string>& moves) {
  std::string command = "position startpos";
  if (!moves.empty()) command += " moves";
  for (const std::string& m : moves) command += ' ' + m;
  return command;
}

// One side of the games: a UCI engine or a built-in player. Every failure becomes a fault text.
class Player {
 public:
  explicit Player(std::string role) : role_(std::move(role)) {}
  virtual ~Player() = default;

  const std::string& name() const { return name_; }
  const std::string& role() const { return role_; }
  // playGame sets the role anew for each game, so a fault text names the player with its colour
  // and game number.
  void setRole(std::string role) { role_ = std::move(role); }

  virtual bool start(const std::string& command, std::string& fault) = 0;
  virtual bool setOption(const std::string& name, const std::string& value, std::string& fault) = 0;
  // A new game; a built-in player's choices come from `seed`.
  virtual bool newGame(uint64_t seed, std::string& fault) = 0;
  // The move in the position `position` names, reached by `moves` from the start.
  virtual bool play(const std::vector<std::string>& moves, const std::string& position,
                    const std::string& limits, int timeoutMs, std::string& move,
                    std::string& ponder, std::string& fault) = 0;
  // The defaults from here on suit a player that never ponders. playGame asks pondering() before
  // it uses the expected reply, a ponderhit or a stop, so the placeholder results below are not
  // reached for such a player.
  virtual void quit() {}

  // Pondering, for engines that do it.
  virtual bool pondering() const { return false; }
  // Returns name_ merely because a reference to some string is needed; the value has no meaning
  // while pondering() is false.
  virtual const std::string& expectedReply() const { return name_; }
  virtual bool startPondering(const std::string&, const std::string&, std::string, std::string&) {
    return true;
  }
  virtual bool ponderHit(int, std::string&, std::string&, std::string&) { return false; }
  virtual bool stopPondering(int, std::string&) { return true; }

 protected:
  std::string role_;
  std::string name_;
};

// One engine process spoken to through the protocol.
class UciPeer : public Player {
 public:
  explicit UciPeer(std::string role) : Player(std::move(role)) {}

  bool start(const std::string& command, std::string& fault) override {
    std::string error;
    // Must succeed before anything but quit() is called, since send and read use process_ without
    // a null check.
    process_ = ChildProcess::start(splitCommand(command), error);
    if (!process_) {
      fault = role_ + ": " + error;
      return false;
    }
    // The command serves as the name until the engine sends an "id name" line, whose first 8
    // characters are cut off.
    name_ = command;
    if (!send("uci", fault)) return false;
    // Before uciok an engine may print anything (a banner, its options).
    std::string line;
    do {
      if (!read(line, HandshakeTimeoutMs, "uci", fault)) return false;
      if (startsWith(line, "id name ")) name_ = line.substr(8);
    } while (line != "uciok");
    return ready(fault);
  }

  bool newGame(std::string& fault) { return send("ucinewgame", fault) && ready(fault); }
  // An engine process takes no seed, so the argument is dropped.
  bool newGame(uint64_t, std::string& fault) override { return newGame(fault); }

  bool setOption(const std::string& name, const std::string& value, std::string& fault) override {
    // UCI has no reply to setoption, so the isready exchange is what shows that the engine
    // survived the option and has dealt with it before the next command.
    return send("setoption name " + name + " value " + value, fault) && ready(fault);
  }

  // Asks for a move in `position`; `move` is what followed "bestmove", `ponder` the move after
  // "ponder" (empty when none was named).
  bool play(const std::vector<std::string>&, const std::string& position, const std::string& limits,
            int timeoutMs, std::string& move, std::string& ponder, std::string& fault) override {
    return play(position, limits, timeoutMs, move, ponder, fault);
  }
  bool play(const std::string& position, const std::string& limits, int timeoutMs,
            std::string& move, std::string& ponder, std::string& fault) {
    if (!send(position, fault) || !send("go " + limits, fault)) return false;
    return awaitBestMove(timeoutMs, "go " + limits, move, ponder, fault);
  }

  // Starts thinking on the reply it expects: `position` ends with that reply.
  bool startPondering(const std::string& position, const std::string& limits, std::string expected,
                      std::string& fault) override {
    if (!send(position, fault) || !send("go ponder " + limits, fault)) return false;
    // Set only after both commands were written, so a failed start does not leave a ponder search
    // on record that would have to be stopped.
    pondering_ = true;
    expected_ = std::move(expected);
    return true;
  }
  bool pondering() const override { return pondering_; }
  const std::string& expectedReply() const override { return expected_; }

  // The opponent played the expected reply: the answer to ponderhit is the move.
  bool ponderHit(int timeoutMs, std::string& move, std::string& ponder,
                 std::string& fault) override {
    // Cleared before anything can fail, so a failed ponderhit is not followed by an attempt to
    // stop the same search. Lines already written are read first, since a bestmove among them
    // would otherwise pass for the answer to ponderhit.
    pondering_ = false;
    return checkStillPondering(fault) && send("ponderhit", fault) &&
           awaitBestMove(timeoutMs, "ponderhit", move, ponder, fault);
  }

  // Another reply came, or the game ended: the pondering is stopped and its answer dropped.
  bool stopPondering(int timeoutMs, std::string& fault) override {
    pondering_ = false;
    std::string move, ponder;
    // The bestmove that follows "stop" has to be read even though it is not wanted; left in the
    // pipe, it would be taken as the answer to the next "go".
    return checkStillPondering(fault) && send("stop", fault) &&
           awaitBestMove(timeoutMs, "stop", move, ponder, fault);
  }

  void quit() override {
    // Works after a failed start or a second call too, because process_ is then null. The result
    // of the write is ignored, as the process is being let go anyway.
    if (process_) process_->writeLine("quit");
    process_.reset();
  }

  // The lines up to one that starts with `last` (included), each checked by nothing.
  bool collect(std::string_view last, std::vector<std::string>& lines, int timeoutMs,
               std::string_view what, std::string& fault) {
    // Clears the caller's list first, so examine can use one vector for both of its questions. On
    // success the closing line is the last element, which examine relies on.
    lines.clear();
    std::string line;
    do {
      if (!read(line, timeoutMs, what, fault)) return false;
      lines.push_back(line);
    } while (!startsWith(line, last));
    return true;
  }

  bool send(const std::string& line, std::string& fault) {
    if (process_->writeLine(line)) return true;
    fault = role_ + " no longer reads its input (" + process_->endDescription() + ")";
    return false;
  }

 private:
  bool ready(std::string& fault) {
    if (!send("isready", fault)) return false;
    std::string line;
    for (;;) {
      if (!read(line, HandshakeTimeoutMs, "isready", fault)) return false;
      if (line == "readyok") return true;
      // Blank lines and late info lines are let through while waiting; anything else, such as a
      // stray bestmove, is a protocol error.
      if (!line.empty() && !startsWith(line, "info")) return protocolError(line, fault);
    }
  }

  // Turns the three read states into a bool and a fault text; `what` is the command being answered
  // and appears in that text.
  bool read(std::string& line, int timeoutMs, std::string_view what, std::string& fault) {
    switch (process_->readLine(line, timeoutMs)) {
      case Status::Line:
        return true;
      case Status::Timeout:
        fault = role_ + " did not answer " + std::string(what) + " within " +
                std::to_string(timeoutMs) + " ms";
        return false;
      case Status::Closed:
        fault = role_ + " crashed or quit (" + process_->endDescription() + ") after " +
                std::string(what);
        return false;
    }
    return false;
  }

  bool protocolError(const std::string& line, std::string& fault) {
    // Quotes at most 200 characters of the line. The result is false in every case, so callers can
    // return it directly.
    fault = role_ + " broke the protocol with the line: " + line.substr(0, 200);
    return false;
  }

  // Reads to the bestmove line, every info line before it checked.
  bool awaitBestMove(int timeoutMs, const std::string& what, std::string& move, std::string& ponder,
                     std::string& fault) {
    std::string line;
    for (;;) {
      if (!read(line, timeoutMs, what, fault)) return false;
      if (line.empty()) continue;
      if (startsWith(line, "info")) {
        if (!isWellFormedInfo(line)) return protocolError(line, fault);
        continue;
      }
      const std::vector<std::string> w = words(line);
      // Accepts "bestmove e2e4" and "bestmove e2e4 ponder e7e5". A bare "bestmove", or "bestmove
      // e2e4 ponder" with no move after it, is refused: the latter has three words and leaves
      // `ponder` empty. Legality is not looked at here.
      if (w.size() < 2 || w[0] != "bestmove") return protocolError(line, fault);
      move = w[1];
      ponder = w.size() >= 4 && w[2] == "ponder" ? w[3] : "";
      if (w.size() != 2 && ponder.empty()) return protocolError(line, fault);
      return true;
    }
  }

  // A pondering engine may have written info lines meanwhile, but no bestmove.
  bool checkStillPondering(std::string& fault) {
    std::string line;
    // Reads with a timeout of 0 to take what has already arrived without waiting. The loop ends on
    // any status but Line, so an engine that has quit is reported by the send or read that follows
    // rather than here.
    while (process_->readLine(line, 0) == Status::Line) {
      if (startsWith(line, "bestmove")) {
        fault = role_ + " answered before ponderhit or stop: " + line.substr(0, 200);
        return false;
      }
      if (!line.empty() && !isWellFormedInfo(line)) return protocolError(line, fault);
    }
    return true;
  }

  // Null until start() succeeds and again after quit().
  std::unique_ptr<ChildProcess> process_;
  bool pondering_ = false;
  // Meaningful only while pondering_ is true; it holds the last move of the position the engine is
  // thinking on.
  std::string expected_;
};

// The players built in: the game's levels, the random mover and the capture-taker, each with an
// engine of its own on which the game so far is replayed before every move.
class BuiltInPlayer : public Player {
 public:
  enum class Kind { Level, Random, Capture };

  // The player a command names; none for a command that names no built-in player.
  static std::unique_ptr<BuiltInPlayer> fromCommand(const std::string& command, std::string role) {
    std::optional<Kind> kind;
    int level = 0;
    if (command == "random") {
      kind = Kind::Random;
    } else if (command == "capture") {
      kind = Kind::Capture;
    } else if (startsWith(command, "level:") && command.size() == 7 && isLevel(command[6] - '0')) {
      kind = Kind::Level;
      level = command[6] - '0';
    }
    if (!kind) return nullptr;
    return std::unique_ptr<BuiltInPlayer>(new BuiltInPlayer(std::move(role), *kind, level));
  }

  bool start(const std::string& command, std::string&) override {
    // A level gets the program's name in front, as in "Korvelan 2 level:3"; the other two are
    // shown by their command.
    name_ = kind_ == Kind::Level ? "Korvelan 2 " + command : command;
    return true;
  }
  bool setOption(const std::string& name, const std::string&, std::string& fault) override {
    // Any option given for a built-in player therefore ends the match at start-up. runMatch sends
    // the Ponder option to UCI peers alone for the same reason.
    fault = role_ + " has no option " + name;
    return false;
  }
  bool newGame(uint64_t seed, std::string&) override {
    // Reseeding per game makes the random choices depend on the game's number and colour, not on
    // which worker plays it or what that worker played before.
    random_.reseed(seed);
    return true;
  }

  bool play(const std::vector<std::string>& moves, const std::string&, const std::string& limits,
            int, std::string& move, std::string&, std::string& fault) override {
    Engine& e = *engine_;
    // Rebuilds the position from the start on every call, so nothing carries over from the last
    // move. findMove looks a move up in the generated list, which is why moves are generated
    // before the first lookup and again after each move played.
    e.resetPosition();
    e.searchPly = 0;
    e.generateMoves();
    for (const std::string& m : moves) {
      const std::optional<int> index = e.findMove(m);
      if (!index || !e.playMove(e.moveStack[*index].move)) {
        fault = role_ + " could not replay the move " + m;
        return false;
      }
      e.searchPly = 0;
      e.generateMoves();
    }
    std::vector<Move> legal;
    // A generated move may still be refused by playMove. Each one is tried, and only those
    // accepted are taken back and kept, so `legal` holds playable moves and the engine ends in the
    // position it began with.
    for (int i = e.listBegin(); i < e.listEnd(); ++i) {
      if (e.playMove(e.moveStack[i].move)) {
        e.undoMove();
        legal.push_back(e.moveStack[i].move);
      }
    }
    // playGame ends a game without legal moves before asking for one. The check also guards the
    // random picks below, which need a pool that is not empty.
    if (legal.empty()) {
      fault = role_ + " was asked for a move with none left";
      return false;
    }
    Move chosen;
    switch (kind_) {
      case Kind::Random:
        chosen = legal[size_t(random_.below(int(legal.size())))];
        break;
      case Kind::Capture:
        chosen = mostValuableCapture(legal);
        break;
      case Kind::Level:
        chosen = levelMove(limits);
        break;
    }
    // Catches a choice that came back without a move, so that it becomes a fault text and not a
    // move text.
    if (chosen.isNone()) {
      fault = role_ + " found no move";
      return false;
    }
    move = moveToText(chosen);
    return true;
  }

 private:
  BuiltInPlayer(std::string role, Kind kind, int level)
      : Player(std::move(role)), kind_(kind), level_(level), engine_(std::make_unique<Engine>()) {}

  // Collects the captures that share the highest value and picks one at random; with captures
  // worth 3, 5 and 5 the choice is between the last two. Without a capture it picks from all of
  // `legal`, which must not be empty.
  Move mostValuableCapture(const std::vector<Move>& legal) {
    static constexpr int Value[] = {1, 3, 3, 5, 9, 0, 0};
    int best = 0;
    std::vector<Move> bestMoves;
    for (const Move m : legal) {
      if (!m.has(Capture)) continue;
      // In an en passant capture the target square is empty, so the pawn's value is given directly
      // instead of being looked up on the board.
      const int value = m.has(EnPassant) ? 1 : Value[int(engine_->boardPiece[m.to()])];
      if (value > best) {
        best = value;
        bestMoves.clear();
      }
      if (value == best) bestMoves.push_back(m);
    }
    const std::vector<Move>& pool = bestMoves.empty() ? legal : bestMoves;
    return pool[size_t(random_.below(int(pool.size())))];
  }

  // The full level searches as the game does, within the match's time or node limit.
  Move levelMove(const std::string& limits) {
    // Relies on play() having replayed the game on this engine. Levels below the full one choose
    // by their own rules and ignore the match's limits.
    Engine& e = *engine_;
    if (level_ < FullLevel) return chooseLevelMove(e, level_, random_, false, false).move;
    const std::vector<std::string> w = words(limits);
    // `limits` is the text built in playGame, such as "nodes 5000" or "movetime 100"; its second
    // word is the amount.
    const long amount = w.size() == 2 ? std::stol(w[1]) : 100;
    e.depthLimit = 10;
    // Under a node limit the clock is set to 2^30 ms, about 12 days, so that the node count or the
    // depth of 10 ends the search and not the time.
    e.timeLimitMs = w[0] == "nodes" ? 1 << 30 : int32_t(amount);
    e.nodeLimit = w[0] == "nodes" ? uint64_t(amount) : 0;
    e.clearStop();
    e.runSearch(false);
    return e.principalVariation[0][0];
  }

  Kind kind_;
  int level_;
  // Each player has an engine to itself, so two players in a game, or on different threads, do not
  // disturb each other's position.
  std::unique_ptr<Engine> engine_;
  LevelRandom random_;
};

std::unique_ptr<Player> makePlayer(const std::string& command, std::string role) {
  // Built-in names are tried first, and any other command is taken as a program to run. `role` is
  // copied here because it is still needed when no built-in player matches.
  if (std::unique_ptr<BuiltInPlayer> builtIn = BuiltInPlayer::fromCommand(command, role))
    return builtIn;
  return std::make_unique<UciPeer>(std::move(role));
}

// What the referee says of a position.
struct Verdict {
  // In the same coordinate text the players use, so a move is checked by plain string comparison.
  std::vector<std::string> legalMoves;
  bool inCheck = false;
  std::string fen;
};

// Asks two questions about one position: "d" gives the FEN and the checking pieces, and "go perft
// 1" gives one line per legal move. False means that the referee failed or its answer did not add
// up, not that the position is bad.
bool examine(UciPeer& referee, const std::string& position, Verdict& verdict, std::string& fault) {
  // `d` is answered at once, `go perft` on the referee's search thread: one after the other.
  std::vector<std::string> lines;
  if (!referee.send(position, fault) || !referee.send("d", fault) ||
      !referee.collect("Checkers:", lines, RefereeTimeoutMs, "d", fault))
    return false;
  verdict = Verdict();
  for (const std::string& line : lines)
    if (startsWith(line, "Fen: ")) verdict.fen = line.substr(5);
  // "Checkers:" alone, or followed by the squares of the checking pieces.
  verdict.inCheck = words(lines.back()).size() > 1;
  if (!referee.send("go perft 1", fault) ||
      !referee.collect("Nodes searched:", lines, RefereeTimeoutMs, "go perft 1", fault))
    return false;
  for (const std::string& line : lines) {
    // A perft line such as "e2e4: 1" yields the move before its colon; "Nodes searched: 20" is
    // passed over because the text before its colon is not shaped like a move.
    const std::size_t colon = line.find(':');
    if (colon != std::string::npos && isMoveText(line.substr(0, colon)))
      verdict.legalMoves.push_back(line.substr(0, colon));
  }
  const std::vector<std::string> total = words(lines.back());
  const std::string count = total.empty() ? "" : total.back();
  // At depth 1 the node total equals the number of legal moves, 20 in the starting position.
  // Comparing it with the moves collected shows up a lost or misread line before a legal move
  // could be called illegal.
  if (verdict.fen.empty() || count != std::to_string(verdict.legalMoves.size())) {
    fault = "the referee's answer for " + position + " was not understood";
    return false;
  }
  return true;
}

// The FEN's fields: placement, side, castling, en passant, half-move clock, move number.
std::vector<std::string> fenFields(const std::string& fen) {
  return words(fen);
}

// No pawn, rook or queen and at most one bishop or knight: neither side can mate.
bool bareMaterial(const std::string& placement) {
  // Counts the minor pieces of both sides together, so king and knight against king passes with 1,
  // while a knight against a bishop gives 2 and the game goes on. Kings, digits and slashes fall
  // to the default case.
  int minors = 0;
  for (char c : placement) {
    switch (c) {
      case 'p':
      case 'P':
      case 'r':
      case 'R':
      case 'q':
      case 'Q':
        return false;
      case 'n':
      case 'N':
      case 'b':
      case 'B':
        ++minors;
        break;
      default:
        break;
    }
  }
  return minors <= 1;
}

const char* const ColourName[2] = {"white", "black"};

// Plays one game; false with `fault` when an engine failed.
bool playGame(const MatchConfig& config, Player* players[2], UciPeer& referee, int index,
              GameRecord& game, int& movesChecked, int& ponderHits, int& ponderMisses,
              std::string& fault) {
  // Games 0 and 1 use opening 0 with engine 1 and then engine 2 as white, games 2 and 3 use
  // opening 1, and after 20 games the ten openings start over.
  game.whiteEngine = index % 2;
  game.moves = words(Openings[(index / 2) % std::size(Openings)]);
  const int openingPlies = int(game.moves.size());
  Player* const byColour[2] = {players[game.whiteEngine], players[1 - game.whiteEngine]};
  for (int c = 0; c < 2; ++c) {
    byColour[c]->setRole(byColour[c]->name() + " (" + ColourName[c] + ", game " +
                         std::to_string(index + 1) + ")");
    // Gives each colour of each game its own seed: with a match seed of 1, black in the game of
    // index 3 gets 1000003 + 6 + 1 = 1000010.
    const uint64_t seed = config.seed * 1000003u + uint64_t(index) * 2u + uint64_t(c);
    if (!byColour[c]->newGame(seed, fault)) return false;
  }
  // An explicit timeout wins; a node limit allows 10 seconds, and a move time of 100 ms allows 5 *
  // 100 + 2000 = 2500 ms.
  const int timeoutMs = config.moveTimeoutMs > 0 ? config.moveTimeoutMs
                        : config.nodes > 0       ? 10000
                                                 : 5 * config.moveTimeMs + 2000;
  const std::string limits = config.nodes > 0 ? "nodes " + std::to_string(config.nodes)
                                              : "movetime " + std::to_string(config.moveTimeMs);
  // Counts positions from the end of the opening onward; the opening's earlier positions are not
  // entered.
  std::map<std::string, int> seen;
  std::string pendingPonder[2];  // the reply each side named with its last move
  // Every engine still pondering when the game ends is stopped.
  const auto stopAll = [&]() {
    for (Player* peer : byColour)
      if (peer->pondering() && !peer->stopPondering(timeoutMs, fault)) return false;
    return true;
  };
  for (;;) {
    const std::string position = positionCommand(game.moves);
    Verdict verdict;
    if (!examine(referee, position, verdict, fault)) return false;
    const std::vector<std::string> fen = fenFields(verdict.fen);
    if (fen.size() != 6) {
      fault = "the referee gave an unreadable FEN: " + verdict.fen;
      return false;
    }
    const int mover = fen[1] == "b" ? 1 : 0;
    // Leaves out the half-move clock and the move number, which change with play and would keep a
    // repeated position from matching.
    const std::string key = fen[0] + ' ' + fen[1] + ' ' + fen[2] + ' ' + fen[3];
    // The result of stopAll decides the return value, so a game finished on the board still counts
    // as failed when a pondering engine does not stop properly.
    const auto end = [&](const char* result, const char* reason) {
      game.result = result;
      game.reason = reason;
      return stopAll();
    };
    // Comes before the draw rules, so a mate delivered on the hundredth half-move counts as a win.
    // The side to move is the one mated, which gives black "0-1" when white has no move.
    if (verdict.legalMoves.empty()) {
      if (!verdict.inCheck) return end("1/2-1/2", "stalemate");
      return end(mover == 0 ? "0-1" : "1-0", "checkmate");
    }
    if (++seen[key] >= 3) return end("1/2-1/2", "threefold repetition");
    // The clock counts half-moves, so 100 means fifty moves by each side.
    if (std::stoi(fen[4]) >= 100) return end("1/2-1/2", "fifty-move rule");
    if (bareMaterial(fen[0])) return end("1/2-1/2", "insufficient material");
    // The limit leaves the opening out: with a maximum of 200 and a two-ply opening the game stops
    // at 202 moves.
    if (int(game.moves.size()) >= config.maxPlies + openingPlies)
      return end("1/2-1/2", "ply limit");

    // The side that has just moved thinks on the reply it named, now that the referee has
    // listed the legal replies.
    const int waiting = 1 - mover;
    // Runs after the end-of-game checks, so no ponder search starts in a finished game, and before
    // the mover is asked, so both sides think at the same time. The named reply is checked against
    // the current legal moves, which are the mover's.
    if (!pendingPonder[waiting].empty()) {
      const std::string expected = std::move(pendingPonder[waiting]);
      pendingPonder[waiting].clear();
      if (std::find(verdict.legalMoves.begin(), verdict.legalMoves.end(), expected) ==
          verdict.legalMoves.end()) {
        fault = byColour[waiting]->role() + " named the illegal ponder move " +
                expected.substr(0, 40) + " in " + verdict.fen + " (" + position + ")";
        return false;
      }
      std::vector<std::string> line = game.moves;
      line.push_back(expected);
      if (!byColour[waiting]->startPondering(positionCommand(line), limits, expected, fault))
        return false;
    }
    Player& player = *byColour[mover];
    std::string move, ponder;
    // The engine was already given the position after the expected reply. If that is the move
    // played, ponderhit is enough; otherwise the old search must be stopped and its answer read
    // before play() sends the real position.
    if (player.pondering() && !game.moves.empty() && player.expectedReply() == game.moves.back()) {
      if (!player.ponderHit(timeoutMs, move, ponder, fault)) return false;
      ++ponderHits;
    } else {
      if (player.pondering()) {
        if (!player.stopPondering(timeoutMs, fault)) return false;
        ++ponderMisses;
      }
      if (!player.play(game.moves, position, limits, timeoutMs, move, ponder, fault)) return false;
    }
    // Any text outside the referee's list is a fault, whatever its form. It is not appended, so
    // game.moves holds just the opening and moves found legal.
    if (std::find(verdict.legalMoves.begin(), verdict.legalMoves.end(), move) ==
        verdict.legalMoves.end()) {
      fault = player.role() + " played the illegal move " + move.substr(0, 40) + " in " +
              verdict.fen + " (" + position + ")";
      return false;
    }
    game.moves.push_back(move);
    ++movesChecked;
    // An engine may name a ponder move without being asked, so it is kept only when pondering is
    // on. It is used in the next turn of the loop, when this side has become the waiting one.
    if (config.ponder) pendingPonder[mover] = ponder;
  }
}

// The result line and moves of one game; `fault` says what stopped it.
std::string gameText(const std::string (&engineName)[2], const GameRecord& game, int index,
                     const std::string& fault) {
  std::string text = "game " + std::to_string(index + 1) + ": " + engineName[game.whiteEngine] +
                     " (white) - " + engineName[1 - game.whiteEngine] + " (black) " + game.result;
  if (!game.reason.empty()) text += " " + game.reason;
  text += " after " + std::to_string(game.moves.size()) + " plies:";
  for (const std::string& m : game.moves) text += ' ' + m;
  if (game.result == "*") text += "\n  stopped: " + fault;
  return text;
}

}  // namespace

MatchResult runMatch(const MatchConfig& config) {
  MatchResult match;
  std::mutex mutex;  // guards match, played and faultGame
  std::vector<std::optional<GameRecord>> played(size_t(std::max(config.games, 0)));
  // Lowered by fail() alone. The value -1 lies below every game number, so after a start-up fault
  // no game is taken into the result.
  int faultGame = config.games;  // the first game a fault ended; before 0 for a start-up fault
  std::atomic<int> nextGame{0};
  std::atomic<bool> stopping{false};
  // The caller must hold the mutex. When several games fail, the lowest number keeps its fault
  // text, whichever thread reports first.
  const auto fail = [&](int game, const std::string& fault) {
    stopping = true;
    if (game < faultGame) {
      faultGame = game;
      match.fault = fault;
    }
  };

  // Each worker starts its own referee and players, then plays the next game not yet taken.
  const auto work = [&] {
    UciPeer referee("the referee");
    std::unique_ptr<Player> players[2] = {makePlayer(config.engineCommand[0], "engine 1"),
                                          makePlayer(config.engineCommand[1], "engine 2")};
    std::string fault;
    bool ready = referee.start(config.refereeCommand, fault);
    for (int e = 0; e < 2 && ready; ++e) {
      ready = players[e]->start(config.engineCommand[e], fault);
      // Must come after start(), which creates the process the option is sent to.
      if (ready && config.ponder && dynamic_cast<UciPeer*>(players[e].get()))
        ready = players[e]->setOption("Ponder", "true", fault);
      for (const std::string& option : config.engineOptions[e]) {
        // Splits at the first equals sign, so a value may contain more of them. An option without
        // one is sent with an empty value.
        const std::size_t equals = option.find('=');
        if (ready)
          ready = players[e]->setOption(
              option.substr(0, equals),
              equals == std::string::npos ? "" : option.substr(equals + 1), fault);
      }
    }
    int movesChecked = 0, ponderHits = 0, ponderMisses = 0;
    {
      const std::lock_guard lock(mutex);
      if (!ready) {
        fail(-1, fault);
      } else if (match.engineName[0].empty()) {
        for (int e = 0; e < 2; ++e) match.engineName[e] = players[e]->name();
      }
    }
    Player* sides[2] = {players[0].get(), players[1].get()};
    // A fault in one worker keeps the others from taking new games, but a game already running is
    // played to its end.
    while (ready && !stopping) {
      const int g = nextGame++;
      if (g >= config.games) break;
      GameRecord game;
      const bool ok =
          playGame(config, sides, referee, g, game, movesChecked, ponderHits, ponderMisses, fault);
      if (!ok) game.result.assign(1, '*');  // a literal here trips a false -Wrestrict of g++ 12
      const std::lock_guard lock(mutex);
      if (!ok) fail(g, fault);
      // A failed game is stored too, with result "*", so that its moves up to the fault can be
      // shown and written as PGN.
      played[size_t(g)] = game;
      if (config.log)
        *config.log << gameText(match.engineName, game, g, ok ? "" : fault) << '\n' << std::flush;
      if (!ok) break;
    }
    // Reached after a failed start as well, where some of the players may never have been started.
    for (Player* peer : sides) peer->quit();
    referee.quit();
    const std::lock_guard lock(mutex);
    // Counted locally during the games and added once here, so playGame needs no lock.
    match.movesChecked += movesChecked;
    match.ponderHits += ponderHits;
    match.ponderMisses += ponderMisses;
  };

  // No more workers than games, and at least one; with a single worker the match runs on the
  // calling thread.
  const int workers = std::clamp(config.concurrency, 1, std::max(config.games, 1));
  if (workers == 1) {
    work();
  } else {
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w) threads.emplace_back(work);
    for (std::thread& t : threads) t.join();
  }

  // The games in their order, up to the first one a fault ended.
  for (int g = 0; g < config.games && g <= faultGame; ++g) {
    if (!played[size_t(g)]) continue;
    const GameRecord& game = *played[size_t(g)];
    match.games.push_back(game);
    if (game.result == "*") continue;
    if (game.result == "1/2-1/2") {
      ++match.draws;
    } else {
      // Turns colour into engine: "1-0" with engine index 1 as white adds to wins[1].
      ++match.wins[game.result == "1-0" ? game.whiteEngine : 1 - game.whiteEngine];
    }
  }
  return match;
}

std::string describeGame(const MatchResult& match, int index) {
  // The index must lie within match.games; it also gives the printed game number, which is one
  // higher.
  const GameRecord& game = match.games[std::size_t(index)];
  return gameText(match.engineName, game, index, game.result == "*" ? match.fault : "");
}

// For 6 wins, 2 draws and 2 losses the score is 0.7 and the variance 0.16. The spread is 1.96 *
// sqrt(0.016), about 0.248, which gives a difference of about +147 with a margin of about 205.
// With no games the default estimate is returned.
EloEstimate eloEstimate(int wins, int draws, int losses) {
  EloEstimate e;
  const double n = wins + draws + losses;
  if (n <= 0) return e;
  const double p = (wins + 0.5 * draws) / n;
  e.score = p;
  const auto elo = [](double score) { return -400.0 * std::log10(1.0 / score - 1.0); };
  const double variance =
      (wins * (1 - p) * (1 - p) + draws * (0.5 - p) * (0.5 - p) + losses * p * p) / n;
  // The interval of the score, carried to Elo through the slope of the curve at the score.
  const double spread = 1.96 * std::sqrt(variance / n);
  e.difference = elo(p);
  e.margin = spread * 400 / (std::log(10.0) * p * (1 - p));
  // At a score of 0 or 1 the spread is 0 and so is the slope's divisor, which would make the
  // margin NaN; both values are set to infinity instead.
  if (p <= 0 || p >= 1) {
    e.difference = p <= 0 ? -INFINITY : INFINITY;
    e.margin = INFINITY;
  }
  return e;
}

std::string eloText(const EloEstimate& e) {
  char text[96];
  // An infinite estimate has no usable margin, so only its sign and the score are printed.
  if (std::isfinite(e.difference) && std::isfinite(e.margin)) {
    std::snprintf(text, sizeof text, "%+.0f +/- %.0f Elo (score %.1f %%)", e.difference, e.margin,
                  100 * e.score);
  } else {
    std::snprintf(text, sizeof text, "%s Elo (score %.1f %%)", e.difference > 0 ? "+inf" : "-inf",
                  100 * e.score);
  }
  return text;
}

std::string matchPgn(const MatchResult& match) {
  std::string text;
  for (std::size_t g = 0; g < match.games.size(); ++g) {
    const GameRecord& game = match.games[g];
    Engine engine;
    engine.resetPosition();
    engine.searchPly = 0;
    engine.generateMoves();
    std::vector<Move> moves;
    // Turns the move texts back into engine moves by replaying them, and ends at the first one
    // that cannot be found or played, keeping those before it.
    for (const std::string& m : game.moves) {
      const std::optional<int> index = engine.findMove(m);
      if (!index) break;
      const Move move = engine.moveStack[*index].move;
      if (!engine.playMove(move)) break;
      engine.searchPly = 0;
      engine.generateMoves();
      moves.push_back(move);
    }
    // The replay left the engine at the end of the game; it is put back to the start before the
    // moves are handed over to be played again with their SAN.
    engine.resetPosition();
    engine.searchPly = 0;
    engine.generateMoves();
    PgnTags tags;
    tags.event = "korvelan2-match";
    tags.round = std::to_string(g + 1);
    tags.white = match.engineName[game.whiteEngine];
    tags.black = match.engineName[1 - game.whiteEngine];
    tags.result = game.result;
    text += formatPgn(tags, playMovesWithSan(engine, moves));
    text += '\n';
  }
  return text;
}

}  // namespace korvelan::match
