// korvelan2-pgn FILE.ech — prints a saved game as PGN on standard output. The game is loaded
// with the game's own loader; a file it refuses is reported on standard error.
#include <cstdio>

#include "game/pgn.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: korvelan2-pgn FILE.ech\n");
    return 2;
  }
  const korvelan::SavedGamePgn result = korvelan::savedGameToPgn(argv[1]);
  if (!result.ok) {
    std::fprintf(stderr, "korvelan2-pgn: %s: %s\n", argv[1], result.error.c_str());
    return 1;
  }
  if (!result.notice.empty()) {
    std::fprintf(stderr, "korvelan2-pgn: %s: %s\n", argv[1], result.notice.c_str());
  }
  std::fputs(result.pgn.c_str(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
