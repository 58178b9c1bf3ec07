// The members of Game for a game given whole (a PGN file's game, a pasted position or game)
// and for the game as PGN: where the record starts, replaying a given game, the PGN text and the
// FEN of the position shown.
#include <algorithm>
#include <memory>

#include "game/fen.h"
#include "game/pgn.h"
#include "game/saved_game.h"
#include "game/saved_game_file.h"

namespace korvelan {

// The FEN is tried on a scratch engine before anything is touched, so a false result leaves the
// game as it was. An empty FEN skips the setup below and keeps the position that the reset gives.
bool Game::startRecordFrom(const std::string& fen) {
  const auto scratch = std::make_unique<Engine>();
  if (!fen.empty() && !scratch->setFromFen(fen)) return false;
  start_ = GameStart{};
  engine.resetPosition();
  resetGameRecord();
  if (!fen.empty()) {
    engine.setFromFen(fen);
    // The text is taken back from the engine rather than kept as given, and the move number and
    // first side are read from that same text, so the three agree.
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

// Each refusal sets `error` and returns before the game changes. The moves are played twice: once
// on a scratch engine to prove them, then on the real one, where each ply is recorded.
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
        // k counts from 0, so a bad first move is reported as ply 1.
        error = "ply " + std::to_string(k + 1) + " is not a legal move";
        return false;
      }
    }
  }

  // This must come before the tags are stored: it clears start_, and tags set earlier would be
  // lost.
  startRecordFrom(given.fen);
  start_.tags = given.tags;
  start_.hasTags = given.hasTags;
  // gamePgn compares this with the ply count to tell whether the game is still the one given.
  start_.givenPlies = int32_t(given.moves.size());
  record.humanPlaysBlack = given.humanPlaysBlack;
  record.humanSeconds = 0;
  record.computerSeconds = 0;

  int made = 0;
  PositionState reached = PositionState::InPlay;
  // `made` is raised before the call, so the first move is recorded as ply 1. `reached` ends as
  // the state after the last move.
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
    if (v.plyCount != start_.givenPlies) tags.result.assign(1, '*');
  } else {
    // givenFromPgn looks for this same engine name, so a game written here and loaded again gives
    // the human the same colour.
    tags.white = v.humanPlaysBlack ? "Korvelan 2" : "Player";
    tags.black = v.humanPlaysBlack ? "Player" : "Korvelan 2";
    tags.date = playedDate_;
  }
  tags.fen = start_.fen;
  return movesToPgn(tags, moves);
}

std::string Game::viewedFen() const {
  const GameView v = view();
  const auto position = positionBefore(v, std::min(v.viewedPly, int(v.moves.size())));
  return position ? position->toFen() : "";
}

bool Game::savePgnGame(const std::filesystem::path& path) {
  if (!inputAllowed) return false;
  // Held in a local because the span below only points at its bytes, which must last until the
  // write is done.
  const std::string text = gamePgn();
  return replaceFileContents(path,
                             std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// The demo is left even when the load then fails. Without a given game the replay is skipped and
// the caller's `error` is shown; otherwise replayGivenGame may fill this function's own copy. An
// empty error falls back to the general message.
void Game::finishGivenLoad(const std::optional<GivenGame>& given, std::string error,
                           std::string_view shownName, bool clearStatus) {
  leaveDemo();
  demoMode = false;
  const bool loaded = given && replayGivenGame(*given, error);
  if (loaded) {
    resultLine.set(loadedMessage(shownName));
  } else {
    resultLine.set(error.empty() ? std::string(messages::ImpossibleToLoad) : error);
  }
  if (clearStatus) statusLine.clear();
  if (loaded) continueLoadedGame();
}

// ---- PGN files in the browser --------------------------------------------------------------

namespace {

constexpr std::string_view GameNumberMark = " #";

std::string tagOr(const PgnGame& game, std::string_view name, const std::string& otherwise) {
  std::string value = game.tag(name);
  return value.empty() ? otherwise : value;
}

// The first field of a FEN has seven '/' between its eight ranks.
bool looksLikeFen(std::string_view text) {
  // Without white space the end is npos and substr takes the whole text. The bracket test covers
  // the entire text, so one with PGN tags goes to the PGN reader.
  const std::size_t end = text.find_first_of(" \t\r\n");
  const std::string_view first = text.substr(0, end);
  return std::count(first.begin(), first.end(), '/') == 7 && text.find('[') == std::string::npos;
}

std::string_view trimmed(std::string_view text) {
  const std::size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string_view::npos) return {};
  const std::size_t end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

}  // namespace

// Each entry is the file name, " #", the game's number and, when known, the players;
// splitListedGame takes it apart again. An unreadable or empty file is listed by its bare name,
// for which that function gives game 0.
std::vector<std::string> listedPgnGames(const std::filesystem::path& folder,
                                        const std::string& name) {
  const PgnFile file = readPgnFile(folder / name);
  if (!file.fault.empty() || file.games.empty()) return {name};
  std::vector<std::string> entries;
  entries.reserve(file.games.size());
  for (const PgnGame& game : file.games) {
    std::string entry = name + std::string(GameNumberMark) + std::to_string(game.number);
    if (const std::string players = pgnPlayers(game); !players.empty()) entry += " " + players;
    entries.push_back(std::move(entry));
  }
  return entries;
}

ListedGame splitListedGame(std::string_view name) {
  ListedGame listed{name, 0};
  const std::string mark = std::string(PgnExtension) + std::string(GameNumberMark);
  const std::size_t at = name.find(mark);
  if (at == std::string_view::npos) return listed;
  std::size_t k = at + mark.size();
  int number = 0;
  // The bound on `number` stops a long run of digits before it can overflow. A digit left over is
  // not a space, so the test below then takes the name as a plain file.
  while (k < name.size() && name[k] >= '0' && name[k] <= '9' && number <= MaxPgnGames)
    number = number * 10 + (name[k++] - '0');
  if (k == at + mark.size() || (k < name.size() && name[k] != ' ')) return listed;
  listed.file = name.substr(0, at + std::string_view(PgnExtension).size());
  listed.game = number;
  return listed;
}

// The extension is looked for anywhere, not just at the end, because a listed PGN game has its
// number and players after it.
bool isListedGame(std::string_view listedFile) {
  return listedFile.find(SavedGameExtension) != std::string_view::npos ||
         listedFile.find(PgnExtension) != std::string_view::npos;
}

GivenGame givenFromPgn(const PgnGame& game, const ReplayedPgn& replayed) {
  GivenGame given;
  given.fen = replayed.fen;
  given.moves = replayed.moves;
  // Without tags the defaults below are still filled in, but gamePgn passes over them and writes
  // its own names.
  given.hasTags = !game.tags.empty();
  const PgnTags defaults;
  given.tags.event = tagOr(game, "Event", defaults.event);
  given.tags.site = tagOr(game, "Site", defaults.site);
  given.tags.date = tagOr(game, "Date", defaults.date);
  given.tags.round = tagOr(game, "Round", defaults.round);
  given.tags.white = tagOr(game, "White", defaults.white);
  given.tags.black = tagOr(game, "Black", defaults.black);
  given.tags.result = game.result;
  if (given.tags.white == "Korvelan 2") {
    given.humanPlaysBlack = true;
  } else if (given.tags.black == "Korvelan 2") {
    given.humanPlaysBlack = false;
  } else {
    // The side to move at the end plays on.
    const bool blackFirst = !given.fen.empty() && fenMoveNumber(given.fen).blackToMove;
    // From a start with White to move, 3 plies give false != true, so the human has Black; 4 plies
    // give false != false, so White.
    given.humanPlaysBlack = blackFirst != (given.moves.size() % 2 == 1);
  }
  return given;
}

std::optional<GivenGame> pgnGameToGive(const std::filesystem::path& path, int number,
                                       std::string& error) {
  const std::string name = path.filename().string();
  const PgnFile file = readPgnFile(path);
  if (!file.fault.empty()) {
    error = name + " cannot be loaded: " + file.fault;
    return std::nullopt;
  }
  // Games are numbered from 1, so 0, which splitListedGame gives a plain file name, is refused
  // here.
  if (number < 1 || std::size_t(number) > file.games.size()) {
    error = file.games.empty() ? name + " holds no game"
                               : name + " has no game " + std::to_string(number);
    return std::nullopt;
  }
  const PgnGame& game = file.games[std::size_t(number - 1)];
  const ReplayedPgn replayed = replayPgnGame(game);
  if (!replayed.ok) {
    error = replayed.error;
    return std::nullopt;
  }
  return givenFromPgn(game, replayed);
}

// The text is tried as a FEN when its first field has that shape, otherwise as PGN, of which the
// first game is taken. The human gets the side to move of a pasted FEN.
std::optional<GivenGame> pastedGameToGive(std::string_view text, std::string& error) {
  text = trimmed(text);
  if (text.empty()) {
    error = "the clipboard holds no position or game";
    return std::nullopt;
  }
  if (looksLikeFen(text)) {
    const auto scratch = std::make_unique<Engine>();
    if (!setPositionFromFen(*scratch, text, error)) return std::nullopt;
    GivenGame given;
    given.fen = scratch->toFen();
    given.humanPlaysBlack = scratch->sideToMove == Side::Black;
    return given;
  }
  const PgnFile file = readPgn(text);
  if (!file.fault.empty() || file.games.empty()) {
    error = file.fault.empty() ? "the clipboard holds no position or game" : file.fault;
    return std::nullopt;
  }
  const ReplayedPgn replayed = replayPgnGame(file.games[0]);
  if (!replayed.ok) {
    error = replayed.error;
    return std::nullopt;
  }
  return givenFromPgn(file.games[0], replayed);
}

void pasteGame(Game& game, std::string_view text) {
  std::string error;
  const std::optional<GivenGame> given = pastedGameToGive(text, error);
  // A FEN alone gives no moves and no tags. A game with tags but no moves is still called a game.
  const bool position = given && given->moves.empty() && !given->fen.empty() && !given->hasTags;
  game.finishGivenLoad(given, error.empty() ? "" : "Nothing pasted: " + error,
                       position ? "The pasted position" : "The pasted game", false);
}

// The PGN covers the whole game, while the FEN in the status line is that of the ply being viewed.
std::string copyGame(Game& game) {
  std::string pgn = game.gamePgn();
  game.showStatus("FEN: " + game.viewedFen());
  return pgn;
}

}  // namespace korvelan
