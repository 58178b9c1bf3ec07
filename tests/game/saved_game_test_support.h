// Helpers shared by the tests of saved games, settings and PGN export.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "game/game.h"
#include "tests/game/game_seam.h"
#include "tests/support/temporary_folder.h"

namespace korvelan {

// The folder of the hand-made saved games and expected PGN texts.
inline std::filesystem::path fixtureFolder() {
  return std::filesystem::path(__FILE__).parent_path() / "fixtures";
}

inline std::vector<uint8_t> readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string readText(const std::filesystem::path& path) {
  const std::vector<uint8_t> bytes = readBytes(path);
  return {bytes.begin(), bytes.end()};
}

inline void writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The names in a folder, sorted: what a write left there.
inline std::vector<std::string> folderContents(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Plays coordinate texts as game-level moves (lookup, playMove, root list, snapshot), the way
// a game reaches a position; false at the first text that is no legal move.
inline bool playGameMoves(Game& game, const std::vector<std::string>& texts) {
  for (const std::string& text : texts) {
    if (!playGameMove(GameTestSeam::engine(game), text)) return false;
    const int plies = game.view().plyCount + 1;
    GameTestSeam::setPlies(game, plies, plies);
    GameTestSeam::storeSnapshot(game, plies);
  }
  return true;
}

// The moves of the game as coordinate texts, from the engine's undo stack.
inline std::vector<std::string> gameMoveTexts(const Game& game) {
  std::vector<std::string> texts;
  for (int ply = 0; ply < game.view().plyCount; ++ply)
    texts.push_back(moveToText(game.view().moves[ply].move));
  return texts;
}

}  // namespace korvelan
