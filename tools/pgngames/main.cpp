// korvelan2-pgn-games [--games N] [--depth D] [--seed S] [--out FILE.pgn]
//
// Plays N games (1000) of the engine against itself at a fixed depth D (2), each from an opening
// of 2 to 9 random legal plies drawn from seed S (1); every fifth game starts from the position
// its opening reached, as a set-up position. The games are written as one PGN file (FILE.pgn,
// games.pgn by default), read back, and every position after every ply is compared with the
// engine's own. Prints the figures; exits 1 when any position differs or a game is not read.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "game/fen.h"
#include "game/game.h"
#include "game/pgn.h"
#include "game/saved_game_file.h"

namespace {

using namespace korvelan;

struct PlayedGame {
  std::string fen;                // the set-up position; empty for the starting one
  std::vector<Move> moves;        // from it
  std::vector<std::string> fens;  // after each ply, as the engine has it
  std::string result;
};

std::vector<Move> legalMoves(Engine& engine) {
  std::vector<Move> moves;
  for (int i = engine.plyListStart[0]; i < engine.plyListStart[1]; ++i) {
    const Move move = engine.moveStack[i].move;
    if (engine.playMove(move)) {
      engine.undoMove();
      moves.push_back(move);
    }
  }
  return moves;
}

PlayedGame playGame(Engine& engine, std::mt19937& random, int depth, bool setUp) {
  PlayedGame game;
  engine.resetPosition();
  engine.searchPly = 0;
  engine.generateMoves();
  const int openingPlies = 2 + int(random() % 8);
  for (int ply = 0; ply < openingPlies; ++ply) {
    const std::vector<Move> moves = legalMoves(engine);
    if (moves.empty()) break;
    const Move move = moves[random() % moves.size()];
    playGameMove(engine, move);
    if (!setUp) {
      game.moves.push_back(move);
      game.fens.push_back(engine.toFen());
    }
  }
  if (setUp) {
    game.fen = engine.toFen();
    engine.setFromFen(game.fen);  // the undo stack starts here
  }
  engine.depthLimit = depth;
  engine.timeLimitMs = 60000;
  engine.nodeLimit = 200000;
  while (engine.classifyPosition() == PositionState::InPlay && engine.undoCount < MaxGamePlies) {
    engine.runSearch(false, false);
    engine.searchPly = 0;
    engine.generateMoves();
    Move best = engine.principalVariation[0][0];
    if (best.isNone() || !engine.playMove(best)) {
      const std::vector<Move> moves = legalMoves(engine);
      if (moves.empty()) break;
      best = moves.front();
    } else {
      engine.undoMove();
    }
    playGameMove(engine, best);
    game.moves.push_back(best);
    game.fens.push_back(engine.toFen());
  }
  game.result = pgnResult(engine.classifyPosition());
  return game;
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

}  // namespace

int main(int argc, char** argv) {
  int games = 1000, depth = 2;
  unsigned seed = 1;
  std::string out = "games.pgn";
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view word = argv[i];
    if (word == "--games") {
      games = std::atoi(argv[i + 1]);
    } else if (word == "--depth") {
      depth = std::atoi(argv[i + 1]);
    } else if (word == "--seed") {
      seed = unsigned(std::strtoul(argv[i + 1], nullptr, 10));
    } else if (word == "--out") {
      out = argv[i + 1];
    } else {
      std::fprintf(stderr,
                   "usage: korvelan2-pgn-games [--games N] [--depth D] [--seed S] "
                   "[--out FILE.pgn]\n");
      return 2;
    }
  }
  if (argc % 2 == 0 || games < 1 || depth < 1) {
    std::fprintf(stderr,
                 "usage: korvelan2-pgn-games [--games N] [--depth D] [--seed S] "
                 "[--out FILE.pgn]\n");
    return 2;
  }

  // The games.
  const auto engine = std::make_unique<Engine>();
  std::mt19937 random(seed);
  std::vector<PlayedGame> played;
  std::size_t plies = 0;
  auto start = std::chrono::steady_clock::now();
  for (int g = 0; g < games; ++g) {
    played.push_back(playGame(*engine, random, depth, g % 5 == 4));
    plies += played.back().moves.size();
  }
  const double playMs = millisecondsSince(start);

  // Written as PGN.
  start = std::chrono::steady_clock::now();
  std::string text;
  for (int g = 0; g < games; ++g) {
    const PlayedGame& game = played[std::size_t(g)];
    PgnTags tags;
    tags.event = "Self-play at depth " + std::to_string(depth);
    tags.round = std::to_string(g + 1);
    tags.white = tags.black = "Korvelan 2";
    tags.result = game.result;
    tags.fen = game.fen;
    if (g > 0) text += '\n';
    text += movesToPgn(tags, game.moves);
  }
  const double writeMs = millisecondsSince(start);
  if (!replaceFileContents(out,
                           std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()))) {
    std::fprintf(stderr, "korvelan2-pgn-games: %s cannot be written\n", out.c_str());
    return 1;
  }

  // Read back, and played through position by position.
  start = std::chrono::steady_clock::now();
  const PgnFile file = readPgnFile(out);
  const double readMs = millisecondsSince(start);
  if (!file.fault.empty() || file.games.size() != played.size()) {
    std::fprintf(stderr, "korvelan2-pgn-games: %s: %s (%zu games read of %d)\n", out.c_str(),
                 file.fault.c_str(), file.games.size(), games);
    return 1;
  }
  start = std::chrono::steady_clock::now();
  int faults = 0;
  std::size_t compared = 0;
  for (std::size_t g = 0; g < played.size(); ++g) {
    const ReplayedPgn replayed = replayPgnGame(file.games[g]);
    const PlayedGame& game = played[g];
    if (!replayed.ok || replayed.moves != game.moves || replayed.fen != game.fen ||
        file.games[g].result != game.result) {
      std::fprintf(stderr, "korvelan2-pgn-games: game %zu not read back as played: %s\n", g + 1,
                   replayed.error.c_str());
      ++faults;
      continue;
    }
    engine->resetPosition();
    if (!game.fen.empty()) engine->setFromFen(game.fen);
    engine->searchPly = 0;
    engine->generateMoves();
    for (std::size_t ply = 0; ply < replayed.moves.size(); ++ply) {
      playGameMove(*engine, replayed.moves[ply]);
      ++compared;
      if (engine->toFen() != game.fens[ply]) {
        std::fprintf(stderr, "korvelan2-pgn-games: game %zu ply %zu: %s, not %s\n", g + 1, ply + 1,
                     engine->toFen().c_str(), game.fens[ply].c_str());
        ++faults;
        break;
      }
    }
  }
  const double replayMs = millisecondsSince(start);

  std::printf("games %d (%d from a set-up position), plies %zu, file %zu bytes\n", games, games / 5,
              plies, text.size());
  std::printf("played in %.0f ms; written in %.1f ms, read in %.1f ms, replayed in %.1f ms\n",
              playMs, writeMs, readMs, replayMs);
  std::printf("positions compared %zu, games or positions that differ %d\n", compared, faults);
  return faults == 0 ? 0 : 1;
}
