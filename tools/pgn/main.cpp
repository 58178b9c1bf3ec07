// korvelan2-pgn [--lenient] FILE.ech — prints a saved game as PGN on standard output.
//
// The printer is how a person checks a file, so it is strict: anything the game's own saver
// would not have written is told on standard error, one line each, nothing is printed and the
// exit status is 1. With --lenient it prints what the game's loader loads from the file, tells
// the same faults, and exits 0. A file that cannot be opened, or that the loader refuses, exits
// 1 either way; a bad command line exits 2.
#include <cstdio>
#include <string_view>

#include "game/pgn.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: korvelan2-pgn [--lenient] FILE.ech\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  korvelan::PgnReading reading = korvelan::PgnReading::Strict;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word == "--lenient") {
      reading = korvelan::PgnReading::Lenient;
    } else if (word.starts_with("-") || path) {
      return usage();
    } else {
      path = argv[i];
    }
  }
  if (!path) return usage();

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
  std::fputs(result.pgn.c_str(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
