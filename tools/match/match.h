// A match between two UCI engines, each move checked by a referee engine that is neither of the
// players' judges: before every move the referee (a UCI engine with the `d` and `go perft 1`
// commands, such as Stockfish) lists the legal moves and tells whether the side to move is in
// check. The runner ends a game at checkmate, stalemate, threefold repetition, the fifty-move
// rule, bare kings or a ply limit, and stops the match at the first fault of an engine: an
// illegal move, a crash, a missed time limit or a line that breaks the protocol.
//
// Each move is asked for with `go movetime MS`, or `go nodes N` when a node limit is set. With
// pondering on, both engines get `setoption name Ponder value true`, and an engine that names a
// ponder move thinks on it with `go ponder` while its opponent moves: `ponderhit` when the
// opponent plays it, `stop` (its answer discarded) when not. An answer before either is a fault.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace korvelan::match {

struct MatchConfig {
  std::string engineCommand[2];
  std::string refereeCommand = "stockfish";
  int games = 2;
  int moveTimeMs = 100;
  long nodes = 0;  // > 0: each move is searched with `go nodes` instead of `go movetime`
  bool ponder = false;
  int moveTimeoutMs = 0;  // how long an answer may take; 0: 5 x moveTimeMs + 2000 (10 s for nodes)
  int maxPlies = 300;     // a game this long is stopped as a draw
  std::ostream* log = nullptr;  // one line per game when set
};

struct GameRecord {
  int whiteEngine = 0;             // index into MatchConfig::engineCommand
  std::vector<std::string> moves;  // long algebraic, as played
  std::string result;              // "1-0", "0-1", "1/2-1/2", or "*" when a fault ended it
  std::string reason;              // "checkmate", "stalemate", "threefold repetition", ...
};

struct MatchResult {
  std::string engineName[2];
  std::vector<GameRecord> games;
  int wins[2] = {0, 0};
  int draws = 0;
  int movesChecked = 0;  // moves of the players the referee found legal
  int ponderHits = 0;    // ponder searches ended by ponderhit
  int ponderMisses = 0;  // ponder searches ended by stop
  std::string fault;     // empty when every game was played out cleanly

  bool ok() const { return fault.empty(); }
};

MatchResult runMatch(const MatchConfig& config);

// The result line and moves of one game, for logs.
std::string describeGame(const MatchResult& match, int index);

}  // namespace korvelan::match
