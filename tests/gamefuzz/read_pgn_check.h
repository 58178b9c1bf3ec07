// One run of the PGN reader and a paste on arbitrary text, with the promises they must keep
// checked afterwards. Shared by the libFuzzer target (read_pgn_fuzz.cpp) and the regression test
// that runs the seed corpus and the PGN fixtures in the ordinary build (tests/game).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "game/fen.h"
#include "game/game.h"
#include "game/pgn.h"
#include "game/saved_game.h"
#include "tests/game/game_seam.h"

namespace korvelan {

// Returns "" when every promise held, else what broke: each game read is either played through
// or refused with a message, never longer than the record; the game given it holds exactly the
// moves read from its position; a paste of the text leaves a game the view can show.
inline std::string checkReadPgn(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const PgnFile file = readPgn(text);
  if (!file.fault.empty() && !file.games.empty()) return "a refused file still has games";
  if (file.games.size() > std::size_t(MaxPgnGames)) return "more games than the limit";
  const auto engine = std::make_unique<Engine>();
  const auto game = std::make_unique<Game>(*engine);
  GameTestSeam::setDemoMode(*game, false);
  GameTestSeam::setInlineWorker(*game, true);
  game->newGame();
  for (const PgnGame& g : file.games) {
    if (g.moves.size() > std::size_t(MaxGamePlies) + 1) return "more moves kept than one too many";
    const ReplayedPgn replayed = replayPgnGame(g);
    if (replayed.ok != replayed.error.empty()) return "a game both read and refused";
    if (!replayed.ok) continue;
    if (replayed.moves.size() != g.moves.size()) return "a game read with moves missing";
    if (!replayed.fen.empty() && !fenFault(replayed.fen).empty()) return "a refused FEN taken";
    std::string error;
    GivenGame given = givenFromPgn(g, replayed);
    given.humanPlaysBlack = false;
    if (!game->replayGivenGame(given, error)) return "a game read but not taken: " + error;
    if (game->view().plyCount != int(replayed.moves.size())) return "the record's length";
  }
  std::string error;
  const std::optional<GivenGame> pasted = pastedGameToGive(text, error);
  if (pasted.has_value() == !error.empty()) return "a paste both taken and refused";
  return "";
}

}  // namespace korvelan
