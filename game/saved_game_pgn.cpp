// The members of Game for a game given whole (a PGN file's game, a pasted position or game)
// and for the game as PGN: where the record starts, replaying a given game, the PGN text and the
// FEN of the position shown.
#include <memory>

#include "game/fen.h"
#include "game/pgn.h"
#include "game/saved_game.h"
#include "game/saved_game_file.h"

namespace korvelan {

bool Game::startRecordFrom(const std::string& fen) {
  const auto scratch = std::make_unique<Engine>();
  if (!fen.empty() && !scratch->setFromFen(fen)) return false;
  start_ = GameStart{};
  engine.resetPosition();
  resetGameRecord();
  if (!fen.empty()) {
    engine.setFromFen(fen);
    start_.fen = engine.toFen();
    const FenMoveNumber number = fenMoveNumber(start_.fen);
    start_.moveNumber = number.moveNumber;
    start_.blackMovesFirst = number.blackToMove;
    storeSnapshot(0);
    showEngineBoard();
  }
  engine.searchPly = 0;
  engine.generateMoves();
  return true;
}

bool Game::replayGivenGame(const GivenGame& given, std::string& error) {
  if (!inputAllowed) {
    error = "the computer is thinking";
    return false;
  }
  if (given.moves.size() > std::size_t(MaxGamePlies)) {
    error = "the game is longer than the " + std::to_string(MaxGamePlies) + " plies it can hold";
    return false;
  }
  // Played through on an engine of its own first: a game that cannot be taken leaves the one
  // on the screen as it was.
  {
    const auto scratch = std::make_unique<Engine>();
    scratch->resetPosition();
    if (!given.fen.empty() && !setPositionFromFen(*scratch, given.fen, error)) return false;
    scratch->searchPly = 0;
    scratch->generateMoves();
    for (std::size_t k = 0; k < given.moves.size(); ++k) {
      if (!playGameMove(*scratch, given.moves[k])) {
        error = "ply " + std::to_string(k + 1) + " is not a legal move";
        return false;
      }
    }
  }

  startRecordFrom(given.fen);
  start_.tags = given.tags;
  start_.hasTags = given.hasTags;
  start_.givenPlies = int32_t(given.moves.size());
  record.humanPlaysBlack = given.humanPlaysBlack;
  record.humanSeconds = 0;
  record.computerSeconds = 0;

  int made = 0;
  PositionState reached = PositionState::InPlay;
  for (const Move move : given.moves) {
    playGameMove(engine, move);
    reached = recordReplayedMove(++made);
  }
  finishReplay(made, reached);
  return true;
}

std::string Game::gamePgn() const {
  const GameView v = view();
  std::vector<Move> moves;
  for (const PlayedMove& played : v.moves) moves.push_back(played.move);
  PgnTags tags;
  if (start_.hasTags) {
    tags = start_.tags;
    // The result it came with holds only for the game as it was given.
    if (v.plyCount != start_.givenPlies) tags.result = "*";
  } else {
    tags.white = v.humanPlaysBlack ? "Korvelan 2" : "Player";
    tags.black = v.humanPlaysBlack ? "Player" : "Korvelan 2";
    tags.date = playedDate_;
  }
  tags.fen = start_.fen;
  return movesToPgn(tags, moves);
}

std::string Game::viewedFen() const {
  const GameView v = view();
  const auto scratch = std::make_unique<Engine>();
  scratch->resetPosition();
  if (!start_.fen.empty()) scratch->setFromFen(start_.fen);
  scratch->searchPly = 0;
  scratch->generateMoves();
  for (int ply = 0; ply < v.viewedPly && ply < int(v.moves.size()); ++ply)
    playGameMove(*scratch, v.moves[std::size_t(ply)].move);
  return scratch->toFen();
}

bool Game::savePgnGame(const std::filesystem::path& path) {
  if (!inputAllowed) return false;
  const std::string text = gamePgn();
  return replaceFileContents(path,
                             std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace korvelan
