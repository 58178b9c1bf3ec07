// korvelan2-pgn [--lenient] [--positions] FILE.ech|FILE.pgn — prints games as PGN on standard
// output.
//
// A saved game (.ech): the printer is how a person checks a file, so it is strict: anything the
// game's own saver would not have written is told on standard error, one line each, nothing is
// printed and the exit status is 1. With --lenient it prints what the game's loader loads from
// the file, tells the same faults, and exits 0. A file that cannot be opened, or that the loader
// refuses, exits 1 either way.
//
// A PGN file (.pgn): every game is printed as the game would save it. A game the game cannot
// take is told on standard error with the game's own message ("Illegal move 12... Nxe4 in game
// 3"), the others are still printed, and the exit status is 1 at the end.
//
// --positions prints, in place of the PGN, a line "GAME PLY FEN" for the position before the
// first move (ply 0) and after every ply of every game, so that another program can check the
// reading move by move.
//
// A bad command line exits 2.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "game/game.h"
#include "game/pgn.h"
#include "game/saved_game.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: korvelan2-pgn [--lenient] [--positions] FILE.ech|FILE.pgn\n");
  return 2;
}

void printPositions(const korvelan::ReplayedPgn& game, int number) {
  const auto engine = std::make_unique<korvelan::Engine>();
  engine->resetPosition();
  if (!game.fen.empty()) engine->setFromFen(game.fen);
  engine->searchPly = 0;
  engine->generateMoves();
  std::printf("%d 0 %s\n", number, engine->toFen().c_str());
  for (std::size_t ply = 0; ply < game.moves.size(); ++ply) {
    korvelan::playGameMove(*engine, game.moves[ply]);
    std::printf("%d %zu %s\n", number, ply + 1, engine->toFen().c_str());
  }
}

// Every game of a PGN text, printed or told; false when any could not be taken.
bool printPgnGames(const char* path, const korvelan::PgnFile& file, bool positions) {
  bool allTaken = true;
  for (const korvelan::PgnGame& game : file.games) {
    const korvelan::ReplayedPgn replayed = korvelan::replayPgnGame(game);
    if (!replayed.ok) {
      std::fprintf(stderr, "korvelan2-pgn: %s: %s\n", path, replayed.error.c_str());
      allTaken = false;
      continue;
    }
    if (positions) {
      printPositions(replayed, game.number);
      continue;
    }
    const korvelan::GivenGame given = korvelan::givenFromPgn(game, replayed);
    korvelan::PgnTags tags = given.tags;
    tags.fen = given.fen;
    if (&game != &file.games.front()) std::fputs("\n", stdout);
    std::fputs(korvelan::movesToPgn(tags, given.moves).c_str(), stdout);
  }
  return allTaken;
}

}  // namespace

int main(int argc, char** argv) {
  korvelan::PgnReading reading = korvelan::PgnReading::Strict;
  bool positions = false;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word == "--lenient") {
      reading = korvelan::PgnReading::Lenient;
    } else if (word == "--positions") {
      positions = true;
    } else if (word.starts_with("-") || path) {
      return usage();
    } else {
      path = argv[i];
    }
  }
  if (!path) return usage();

  if (std::string_view(path).ends_with(korvelan::PgnExtension)) {
    const korvelan::PgnFile file = korvelan::readPgnFile(path);
    if (!file.fault.empty()) {
      std::fprintf(stderr, "korvelan2-pgn: %s: %s\n", path, file.fault.c_str());
      return 1;
    }
    const bool allTaken = printPgnGames(path, file, positions);
    return std::fflush(stdout) == 0 && allTaken ? 0 : 1;
  }

  const korvelan::SavedGamePgn result = korvelan::savedGameToPgn(path, reading);
  for (const std::string& fault : result.faults) {
    std::fprintf(stderr, "korvelan2-pgn: %s: %s\n", path, fault.c_str());
  }
  if (!result.error.empty()) {
    std::fprintf(stderr, "korvelan2-pgn: %s: %s\n", path, result.error.c_str());
    return 1;
  }
  if (!result.ok) {
    std::fprintf(stderr,
                 "korvelan2-pgn: %s: not as the game saves it, not printed (--lenient prints what "
                 "the game loads)\n",
                 path);
    return 1;
  }
  if (positions) {
    const korvelan::PgnFile file = korvelan::readPgn(result.pgn);
    return printPgnGames(path, file, true) && std::fflush(stdout) == 0 ? 0 : 1;
  }
  std::fputs(result.pgn.c_str(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
