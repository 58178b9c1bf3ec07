// One run of the saved-game loader on arbitrary bytes, with the promises it must keep checked
// afterwards. Shared by the libFuzzer target (load_game_fuzz.cpp) and the regression test that
// runs the seed corpus and the fixtures in the ordinary build (tests/game).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/san.h"
#include "game/saved_game.h"
#include "game/saved_game_file.h"
#include "tests/game/game_seam.h"

namespace korvelan {

// Writes `bytes` to `scratch`, loads it over a game of two plies and checks the result. Returns
// "" when every promise held, else what broke. The replay is checked alone (replaySavedGame):
// the computer's turn that loadGame then starts when it is the computer's move is a timed
// search, which would make the outcome differ from run to run.
inline std::string checkLoadGame(const uint8_t* data, std::size_t size,
                                 const std::filesystem::path& scratch) {
  {
    std::ofstream out(scratch, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    if (!out) return "cannot write the scratch file";
  }
  const auto engine = std::make_unique<Engine>();
  const auto game = std::make_unique<Game>(*engine);
  GameTestSeam::setDemoMode(*game, false);
  game->newGame();
  for (const char* text : {"e2e4", "e7e5"}) {
    engine->playMove(engine->moveStack[*engine->findMove(text)].move);
    engine->searchPly = 0;
    engine->generateMoves();
    GameTestSeam::setPlies(*game, game->view().plyCount + 1, game->view().plyCount + 1);
    GameTestSeam::storeSnapshot(*game, game->view().plyCount);
  }

  const DecodedSavedGame decoded = decodeSavedGame(std::vector<uint8_t>(data, data + size));
  const bool loaded = game->replaySavedGame(scratch);
  const int plies = game->view().plyCount;
  if (loaded != (decoded.error == SavedGameError::None)) return "load and validation disagree";
  if (!loaded) {
    if (plies != 2 || engine->undoCount != 2) return "a refused file changed the game";
    return "";
  }

  // The record holds exactly the moves made, each one a stored record, in order.
  if (plies != engine->undoCount) return "plyCount differs from the moves made";
  if (plies < 0 || plies > MaxGamePlies) return "plyCount beyond the game's capacity";
  if (std::size_t(plies) > decoded.file.moves.size()) return "more moves than records";
  if (game->view().viewedPly != plies) return "viewedPly is not the last position";
  if (game->view().listTop < 0 || game->view().listTop > plies || game->view().listTop % 2 != 0) {
    return "listTop outside the game";
  }
  const BoardImage last = GameTestSeam::snapshot(*game, plies);
  for (int sq = 0; sq < 64; ++sq) {
    if (last.piece[sq] != engine->boardPiece[sq] || last.colour[sq] != engine->boardColour[sq]) {
      return "the last snapshot is not the engine board";
    }
  }
  std::vector<Move> moves;
  for (int ply = 0; ply < plies; ++ply) moves.push_back(game->view().moves[ply].move);
  if (gameToSan(moves).size() != std::size_t(plies)) return "a loaded move has no notation";

  // Saved again and loaded again, the game is the same.
  const std::filesystem::path again = scratch.string() + ".again";
  if (!game->saveGame(again)) return "the loaded game cannot be saved";
  if (!game->replaySavedGame(again)) return "the saved game cannot be loaded";
  std::filesystem::remove(again);
  if (game->view().plyCount != plies) return "save and load changed the number of plies";
  for (int ply = 0; ply < plies; ++ply) {
    if (!(game->view().moves[ply].move == moves[ply])) return "save and load changed a move";
  }
  return "";
}

}  // namespace korvelan
