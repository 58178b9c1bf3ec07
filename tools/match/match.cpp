#include "match.h"

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>

#include "process.h"

namespace korvelan::match {

namespace {

using Status = ChildProcess::ReadStatus;

constexpr int HandshakeTimeoutMs = 10000;
constexpr int RefereeTimeoutMs = 10000;

// Each pair of games starts from one of these, colours swapped between the two.
const char* const Openings[] = {
    "",          "e2e4 e7e5", "d2d4 d7d5", "c2c4 e7e5", "e2e4 c7c5",
    "g1f3 d7d5", "e2e4 e7e6", "d2d4 g8f6", "e2e4 c7c6", "b1c3 d7d5",
};

std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> out;
  std::istringstream in{std::string(text)};
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool isMoveText(std::string_view m) {
  const auto file = [](char c) { return c >= 'a' && c <= 'h'; };
  const auto rank = [](char c) { return c >= '1' && c <= '8'; };
  if (m.size() != 4 && m.size() != 5) return false;
  if (!file(m[0]) || !rank(m[1]) || !file(m[2]) || !rank(m[3])) return false;
  return m.size() == 4 || std::string_view("nbrq").find(m[4]) != std::string_view::npos;
}

bool isInteger(std::string_view w) {
  if (!w.empty() && w[0] == '-') w.remove_prefix(1);
  return !w.empty() && std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// An info line must carry a well-formed score and best line when it has them.
bool isWellFormedInfo(std::string_view line) {
  const std::vector<std::string> w = words(line);
  for (std::size_t i = 1; i < w.size(); ++i) {
    if (w[i] == "string") return true;  // free text to the end
    if (w[i] == "score") {
      if (i + 2 >= w.size() || (w[i + 1] != "cp" && w[i + 1] != "mate") || !isInteger(w[i + 2]))
        return false;
    }
    if (w[i] == "pv") {
      if (i + 1 == w.size()) return false;
      return std::all_of(w.begin() + long(i) + 1, w.end(),
                         [](const std::string& m) { return isMoveText(m); });
    }
  }
  return true;
}

std::string positionCommand(const std::vector<std::string>& moves) {
  std::string command = "position startpos";
  if (!moves.empty()) command += " moves";
  for (const std::string& m : moves) command += ' ' + m;
  return command;
}

// One engine process spoken to through the protocol; every failure becomes a fault text.
class UciPeer {
 public:
  explicit UciPeer(std::string role) : role_(std::move(role)) {}

  const std::string& name() const { return name_; }
  const std::string& role() const { return role_; }
  void setRole(std::string role) { role_ = std::move(role); }

  bool start(const std::string& command, std::string& fault) {
    std::string error;
    process_ = ChildProcess::start(splitCommand(command), error);
    if (!process_) {
      fault = role_ + ": " + error;
      return false;
    }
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

  bool setOption(const std::string& name, const std::string& value, std::string& fault) {
    return send("setoption name " + name + " value " + value, fault) && ready(fault);
  }

  // Asks for a move in `position`; `move` is what followed "bestmove", `ponder` the move after
  // "ponder" (empty when none was named).
  bool play(const std::string& position, const std::string& limits, int timeoutMs,
            std::string& move, std::string& ponder, std::string& fault) {
    if (!send(position, fault) || !send("go " + limits, fault)) return false;
    return awaitBestMove(timeoutMs, "go " + limits, move, ponder, fault);
  }

  // Starts thinking on the reply it expects: `position` ends with that reply.
  bool startPondering(const std::string& position, const std::string& limits, std::string expected,
                      std::string& fault) {
    if (!send(position, fault) || !send("go ponder " + limits, fault)) return false;
    pondering_ = true;
    expected_ = std::move(expected);
    return true;
  }
  bool pondering() const { return pondering_; }
  const std::string& expectedReply() const { return expected_; }

  // The opponent played the expected reply: the answer to ponderhit is the move.
  bool ponderHit(int timeoutMs, std::string& move, std::string& ponder, std::string& fault) {
    pondering_ = false;
    return checkStillPondering(fault) && send("ponderhit", fault) &&
           awaitBestMove(timeoutMs, "ponderhit", move, ponder, fault);
  }

  // Another reply came, or the game ended: the pondering is stopped and its answer dropped.
  bool stopPondering(int timeoutMs, std::string& fault) {
    pondering_ = false;
    std::string move, ponder;
    return checkStillPondering(fault) && send("stop", fault) &&
           awaitBestMove(timeoutMs, "stop", move, ponder, fault);
  }

  void quit() {
    if (process_) process_->writeLine("quit");
    process_.reset();
  }

  // The lines up to one that starts with `last` (included), each checked by nothing.
  bool collect(std::string_view last, std::vector<std::string>& lines, int timeoutMs,
               std::string_view what, std::string& fault) {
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
      if (!line.empty() && !startsWith(line, "info")) return protocolError(line, fault);
    }
  }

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
    while (process_->readLine(line, 0) == Status::Line) {
      if (startsWith(line, "bestmove")) {
        fault = role_ + " answered before ponderhit or stop: " + line.substr(0, 200);
        return false;
      }
      if (!line.empty() && !isWellFormedInfo(line)) return protocolError(line, fault);
    }
    return true;
  }

  std::string role_;
  std::string name_;
  std::unique_ptr<ChildProcess> process_;
  bool pondering_ = false;
  std::string expected_;
};

// What the referee says of a position.
struct Verdict {
  std::vector<std::string> legalMoves;
  bool inCheck = false;
  std::string fen;
};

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
    const std::size_t colon = line.find(':');
    if (colon != std::string::npos && isMoveText(line.substr(0, colon)))
      verdict.legalMoves.push_back(line.substr(0, colon));
  }
  const std::vector<std::string> total = words(lines.back());
  const std::string count = total.empty() ? "" : total.back();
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
bool playGame(const MatchConfig& config, UciPeer* players[2], UciPeer& referee, int index,
              GameRecord& game, int& movesChecked, int& ponderHits, int& ponderMisses,
              std::string& fault) {
  game.whiteEngine = index % 2;
  game.moves = words(Openings[(index / 2) % std::size(Openings)]);
  const int openingPlies = int(game.moves.size());
  UciPeer* const byColour[2] = {players[game.whiteEngine], players[1 - game.whiteEngine]};
  for (int c = 0; c < 2; ++c) {
    byColour[c]->setRole(byColour[c]->name() + " (" + ColourName[c] + ", game " +
                         std::to_string(index + 1) + ")");
    if (!byColour[c]->newGame(fault)) return false;
  }
  const int timeoutMs = config.moveTimeoutMs > 0 ? config.moveTimeoutMs
                        : config.nodes > 0       ? 10000
                                                 : 5 * config.moveTimeMs + 2000;
  const std::string limits = config.nodes > 0 ? "nodes " + std::to_string(config.nodes)
                                              : "movetime " + std::to_string(config.moveTimeMs);
  std::map<std::string, int> seen;
  std::string pendingPonder[2];  // the reply each side named with its last move
  // Every engine still pondering when the game ends is stopped.
  const auto stopAll = [&]() {
    for (UciPeer* peer : byColour)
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
    const std::string key = fen[0] + ' ' + fen[1] + ' ' + fen[2] + ' ' + fen[3];
    const auto end = [&](const char* result, const char* reason) {
      game.result = result;
      game.reason = reason;
      return stopAll();
    };
    if (verdict.legalMoves.empty()) {
      if (!verdict.inCheck) return end("1/2-1/2", "stalemate");
      return end(mover == 0 ? "0-1" : "1-0", "checkmate");
    }
    if (++seen[key] >= 3) return end("1/2-1/2", "threefold repetition");
    if (std::stoi(fen[4]) >= 100) return end("1/2-1/2", "fifty-move rule");
    if (bareMaterial(fen[0])) return end("1/2-1/2", "insufficient material");
    if (int(game.moves.size()) >= config.maxPlies + openingPlies)
      return end("1/2-1/2", "ply limit");

    // The side that has just moved thinks on the reply it named, now that the referee has
    // listed the legal replies.
    const int waiting = 1 - mover;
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
    UciPeer& player = *byColour[mover];
    std::string move, ponder;
    if (player.pondering() && !game.moves.empty() && player.expectedReply() == game.moves.back()) {
      if (!player.ponderHit(timeoutMs, move, ponder, fault)) return false;
      ++ponderHits;
    } else {
      if (player.pondering()) {
        if (!player.stopPondering(timeoutMs, fault)) return false;
        ++ponderMisses;
      }
      if (!player.play(position, limits, timeoutMs, move, ponder, fault)) return false;
    }
    if (std::find(verdict.legalMoves.begin(), verdict.legalMoves.end(), move) ==
        verdict.legalMoves.end()) {
      fault = player.role() + " played the illegal move " + move.substr(0, 40) + " in " +
              verdict.fen + " (" + position + ")";
      return false;
    }
    game.moves.push_back(move);
    ++movesChecked;
    if (config.ponder) pendingPonder[mover] = ponder;
  }
}

}  // namespace

MatchResult runMatch(const MatchConfig& config) {
  MatchResult match;
  UciPeer referee("the referee");
  UciPeer first("engine 1"), second("engine 2");
  UciPeer* players[2] = {&first, &second};
  if (!referee.start(config.refereeCommand, match.fault)) return match;
  for (int e = 0; e < 2; ++e) {
    if (!players[e]->start(config.engineCommand[e], match.fault)) return match;
    if (config.ponder && !players[e]->setOption("Ponder", "true", match.fault)) return match;
    match.engineName[e] = players[e]->name();
  }
  for (int g = 0; g < config.games; ++g) {
    GameRecord game;
    const bool played = playGame(config, players, referee, g, game, match.movesChecked,
                                 match.ponderHits, match.ponderMisses, match.fault);
    if (!played) game.result.assign(1, '*');  // a literal here trips a false -Wrestrict of g++ 12
    match.games.push_back(game);
    if (config.log) *config.log << describeGame(match, g) << '\n' << std::flush;
    if (!played) break;
    if (game.result == "1/2-1/2") {
      ++match.draws;
    } else {
      ++match.wins[game.result == "1-0" ? game.whiteEngine : 1 - game.whiteEngine];
    }
  }
  for (UciPeer* peer : {&first, &second, &referee}) peer->quit();
  return match;
}

std::string describeGame(const MatchResult& match, int index) {
  const GameRecord& game = match.games[std::size_t(index)];
  std::string text = "game " + std::to_string(index + 1) + ": " +
                     match.engineName[game.whiteEngine] + " (white) - " +
                     match.engineName[1 - game.whiteEngine] + " (black) " + game.result;
  if (!game.reason.empty()) text += " " + game.reason;
  text += " after " + std::to_string(game.moves.size()) + " plies:";
  for (const std::string& m : game.moves) text += ' ' + m;
  if (game.result == "*") text += "\n  stopped: " + match.fault;
  return text;
}

}  // namespace korvelan::match
