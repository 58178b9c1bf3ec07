// Korvelan 2: a game of chess against the computer on a board in three dimensions.
#include "app/chess_app.h"

int main() {
  korvelan::app::ChessApp app;
  if (app.create() != korvelan::platform::AppResult::Ok) return 1;
  return app.run();
}
