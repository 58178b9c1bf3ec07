// Korvelan 2: a game of chess against the computer on a board in three dimensions.
#include <malloc.h>

#include "app/chess_app.h"

int main() {
  // One allocation arena for every thread. The software renderer starts a thread per core, and
  // an arena for each kept about 8 MiB more resident for what they allocate.
  mallopt(M_ARENA_MAX, 1);
  korvelan::app::ChessApp app;
  if (app.create() != korvelan::platform::AppResult::Ok) return 1;
  return app.run();
}
