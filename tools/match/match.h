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
//
// A player is a UCI engine's command, or one of the players built in here:
//   level:N   the game's computer at level N (1-8): the levels below the full one search with
//             their own node budgets, the full level with the match's time or node limit
//   random    a random legal move
//   capture   the capture of the most valuable piece it sees (a random one among equals), else a
//             random legal move
// The built-in players draw their choices from a generator seeded from the match's seed and the
// game's number, so a match is played again the same whatever its concurrency.
//
// With a concurrency above 1 that many games are played at once, each with its own players and
// referee. Each pair of games starts from one opening of a fixed set, colours swapped.
#pragma once

#include <cstdint>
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
  // `setoption` lines sent to each engine after the handshake, as "Name=value".
  std::vector<std::string> engineOptions[2];
  int concurrency = 1;  // games played at once
  uint64_t seed = 1;    // of the built-in players' choices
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

// The Elo difference a score stands for, with the half width of its 95 % interval, from the
// games' results (the spread of the per-game scores). Neither is finite for a score of 0 or 100 %.
struct EloEstimate {
  double difference = 0;
  double margin = 0;
  double score = 0;  // points per game, 0 to 1
};
EloEstimate eloEstimate(int wins, int draws, int losses);
// "+123 +/- 45 Elo (score 67.0 %)".
std::string eloText(const EloEstimate& estimate);

// The games as PGN, one after another, White and Black named by the engines' names.
std::string matchPgn(const MatchResult& match);

}  // namespace korvelan::match
