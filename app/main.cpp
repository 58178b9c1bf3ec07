// Korvelan 2: a game of chess against the computer on a board in three dimensions.
//
//   korvelan2 [FILE.ech | FILE.pgn]
//
// With a file, the game starts with it loaded (a PGN file's first game), past the title demo.
#include <malloc.h>

#include <cstdio>
#include <string_view>

#include "app/chess_app.h"

int main(int argc, char** argv) {
  korvelan::app::AppOptions options;
  if (argc > 2 || (argc == 2 && std::string_view(argv[1]).starts_with("-"))) {
    std::fprintf(stderr, "usage: korvelan2 [FILE.ech | FILE.pgn]\n");
    return 2;
  }
  if (argc == 2) options.openFile = argv[1];
  // One allocation arena for every thread. The software renderer starts a thread per core, and
  // an arena for each kept about 8 MiB more resident for what they allocate.
  mallopt(M_ARENA_MAX, 1);
  korvelan::app::ChessApp app(options);
  if (app.create() != korvelan::platform::AppResult::Ok) return 1;
  return app.run();
}
