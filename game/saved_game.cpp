#include "game/saved_game.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "game/saved_game_file.h"

namespace korvelan {

static_assert(MaxSavedPlies == MaxGamePlies, "a saved game holds exactly the longest game");

namespace {

// A name that stays a single file inside the saves folder. A typed name refuses '\' too; a
// listed one is a name the folder holds, where '\' is a character like any other.
bool isPlainFileName(std::string_view name, bool backslashSeparates = true) {
  if (name.empty() || name == "." || name == "..") return false;
  for (const char c : name) {
    if (c == '/' || (backslashSeparates && c == '\\') || c == '\0') return false;
  }
  return true;
}

bool makeSavesFolder(const std::filesystem::path& savesFolder) {
  std::error_code ec;
  std::filesystem::create_directories(savesFolder, ec);
  return !ec;
}

bool isPgnPath(const std::filesystem::path& path) {
  return path.extension() == PgnExtension;
}

void saveAndReport(Game& game, const std::filesystem::path& savesFolder,
                   std::optional<std::filesystem::path> path, std::string_view shownName) {
  // A game from a set-up position goes to NAME.pgn: the game's own format has no place for it.
  std::string shown(shownName);
  if (path && game.needsPgn() && !isPgnPath(*path)) {
    if (path->extension() == SavedGameExtension) {
      path->replace_extension(PgnExtension);
    } else {
      *path += PgnExtension;
    }
    shown = path->filename().string();
  }
  game.finishSaveEntry(path && makeSavesFolder(savesFolder) ? path : std::nullopt, shown);
}

void loadAndReport(Game& game, const std::optional<std::filesystem::path>& path,
                   std::string_view shownName, bool clearStatus, int pgnGame = 1) {
  if (path && isPgnPath(*path)) {
    std::string error;
    const std::optional<GivenGame> given = pgnGameToGive(*path, std::max(1, pgnGame), error);
    game.finishGivenLoad(given, error, shownName, clearStatus);
    return;
  }
  game.finishLoadEntry(path, shownName, clearStatus);
}

std::optional<std::filesystem::path> listedGamePath(const std::filesystem::path& savesFolder,
                                                    std::string_view listedFile) {
  const std::string_view name = splitListedGame(listedFileName(listedFile)).file;
  if (savesFolder.empty() || !isPlainFileName(name, false)) return std::nullopt;
  return savesFolder / std::filesystem::path(name);
}

}  // namespace

std::filesystem::path defaultSavesFolder() {
  const std::filesystem::path saves = std::filesystem::path("Korvelan2") / SavesFolderName;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) {
    return std::filesystem::path(xdg) / saves;
  }
  const char* home = std::getenv("HOME");
  if (home && *home) return std::filesystem::path(home) / ".local" / "share" / saves;
  return {};
}

std::string savedMessage(std::string_view name) {
  return std::string(name) + " has been saved !";
}

std::string loadedMessage(std::string_view name) {
  return std::string(name) + " has been loaded !";
}

std::optional<std::filesystem::path> typedGamePath(const std::filesystem::path& savesFolder,
                                                   std::string_view name) {
  if (savesFolder.empty() || !isPlainFileName(name)) return std::nullopt;
  if (name.ends_with(PgnExtension)) return savesFolder / std::filesystem::path(name);
  return savesFolder / std::filesystem::path(std::string(name) + SavedGameExtension);
}

std::string_view listedFileName(std::string_view listedFile) {
  // The browser joins the folder and the name with '/', and a file name holds none: the name
  // is what follows the first '/'. A text without one is cut at its first '\'.
  std::size_t separator = listedFile.find('/');
  if (separator == std::string_view::npos) separator = listedFile.find('\\');
  return separator == std::string_view::npos ? listedFile : listedFile.substr(separator + 1);
}

void saveUnderTypedName(Game& game, std::string_view name,
                        const std::filesystem::path& savesFolder) {
  game.clearStatus();
  if (name.empty()) return;
  saveAndReport(game, savesFolder, typedGamePath(savesFolder, name), name);
}

void loadTypedName(Game& game, std::string_view name, const std::filesystem::path& savesFolder) {
  loadAndReport(game, typedGamePath(savesFolder, name), name, true);
}

void saveOntoListedFile(Game& game, std::string_view listedFile,
                        const std::filesystem::path& savesFolder) {
  game.clearStatus();
  game.leaveDemo();
  const std::optional<std::filesystem::path> path = listedGamePath(savesFolder, listedFile);
  const std::string_view shown = splitListedGame(listedFileName(listedFile)).file;
  // A save replaces a file whole: one that holds other games too is not saved over.
  if (path && isPgnPath(*path)) {
    const std::size_t games = readPgnFile(*path).games.size();
    if (games > 1) {
      game.showResult(std::string(shown) + " holds " + std::to_string(games) +
                      " games: save under a new name");
      return;
    }
  }
  saveAndReport(game, savesFolder, path, shown);
}

void loadListedFile(Game& game, std::string_view listedFile,
                    const std::filesystem::path& savesFolder) {
  const std::string_view name = listedFileName(listedFile);
  loadAndReport(game, listedGamePath(savesFolder, listedFile), name, true,
                splitListedGame(name).game);
}

void loadFileByPath(Game& game, const std::filesystem::path& path) {
  loadAndReport(game, path, path.filename().string(), true);
}

// ---- The members of Game ------------------------------------------------------------------

bool Game::beginNameEntry(NameEntry entry) {
  const GameView v = view();
  const bool allowed =
      v.inputAllowed && (entry == NameEntry::Load || (!v.demoMode && !v.animation.active));
  if (allowed) {
    statusLine.set(entry == NameEntry::Save && needsPgn() ? messages::EnterNamePgn
                                                          : messages::EnterName);
  }
  return allowed;
}

void Game::finishSaveEntry(const std::optional<std::filesystem::path>& path,
                           std::string_view shownName) {
  const bool saved = path && saveGame(*path);
  resultLine.set(saved ? savedMessage(shownName) : messages::ImpossibleToSave);
}

// The messages are set before the computer's turn may start, so that its own status line
// ("Thinking in progress...") is not overwritten.
void Game::finishLoadEntry(const std::optional<std::filesystem::path>& path,
                           std::string_view shownName, bool clearStatus) {
  // A load from the title demo starts a game first; in play the game is replaced only by a
  // file that loads, and a failure says that the game on the screen stays.
  const bool inPlay = !demoMode;
  leaveDemo();
  demoMode = false;
  const bool loaded = path && replaySavedGame(*path);
  resultLine.set(loaded   ? loadedMessage(shownName)
                 : inPlay ? messages::ImpossibleToLoadGameKept
                          : messages::ImpossibleToLoad);
  // After leaving the demo, so that its "New game" does not stay.
  if (clearStatus) statusLine.clear();
  if (loaded) continueLoadedGame();
}

bool Game::saveGame(const std::filesystem::path& path) {
  if (path.extension() == PgnExtension || needsPgn()) return savePgnGame(path);
  // While a worker runs the engine is its own; the undo stack is read only between turns.
  if (!inputAllowed) return false;
  SavedGameFile file;
  file.humanPlaysBlack = record.humanPlaysBlack;
  file.humanSeconds = record.humanSeconds;
  file.computerSeconds = record.computerSeconds;
  const int plies = record.plyCount;
  file.moves.reserve(plies);
  for (int ply = 0; ply < plies; ++ply) file.moves.push_back(moveToText(moveAt(ply)));
  return replaceFileContents(path, encodeSavedGame(file));
}

bool Game::loadGame(const std::filesystem::path& path) {
  if (!replaySavedGame(path)) return false;
  continueLoadedGame();
  return true;
}

void Game::continueLoadedGame() {
  if (demoMode || !inputAllowed) return;
  if (clockOfSideToMove(false) != Clock::Computer) return;
  computerSide = engine.sideToMove;
  startComputerTurn();
}

bool Game::replaySavedGame(const std::filesystem::path& path) {
  if (!inputAllowed) return false;

  // The whole file is read and checked first: a file that cannot be loaded leaves the game on
  // the screen as it was.
  std::vector<uint8_t> bytes;
  if (!readSavedGameBytes(path, bytes)) return false;
  const DecodedSavedGame decoded = decodeSavedGame(bytes);
  if (decoded.error != SavedGameError::None) return false;
  const SavedGameFile& file = decoded.file;

  // Start over from the starting position.
  startRecordFrom("");

  // The header: the side the human plays and both clocks' totals. In play the camera turns
  // with a side that changes.
  if (!demoMode && file.humanPlaysBlack != record.humanPlaysBlack) {
    changes_.cameraBehind = file.humanPlaysBlack ? Side::Black : Side::White;
  }
  record.humanPlaysBlack = file.humanPlaysBlack;
  record.humanSeconds = file.humanSeconds;
  record.computerSeconds = file.computerSeconds;
  if (file.humanPlaysBlack) computerSide = engine.sideToMove;

  // Replay the moves through the engine; a record that is no legal move here is skipped, so
  // the game holds exactly the moves made.
  int made = 0;
  PositionState reached = PositionState::InPlay;
  for (const std::string& text : file.moves) {
    if (!playGameMove(engine, text)) continue;
    reached = recordReplayedMove(++made);
  }
  finishReplay(made, reached);
  return true;
}

PositionState Game::recordReplayedMove(int made) {
  record.plyCount = made;
  record.viewedPly = made;
  const PositionState reached = classifyAndAnnounce();
  storeSnapshot(made);
  return reached;
}

void Game::finishReplay(int made, PositionState reached) {
  // The board shown is the position reached; in the title demo it stays on the starting position
  // the demo replays from.
  if (!demoMode) showEngineBoard();

  // No highlight and no hint, the last position viewed, the move list at its end.
  pickHighlight = false;
  clearFile(pickTo);
  clearHint();
  record.plyCount = made;
  record.viewedPly = made;
  record.listTop = 0;
  followListTop(made);

  // A move still animating belongs to the game replaced. It stops here: its arrival would
  // write the display and the snapshot from the engine, which a computer's turn started
  // after the load may be searching with.
  animation.handOver = false;
  if (animation.isActive()) {
    animation.active.store(false, std::memory_order_release);
    restartAnimation();
  }

  // The totals go on from the stored values, both turns from now; the clock of the side
  // to move runs, none when the stored game is over.
  const double now = readClockMs();
  record.humanTurnStartMs = now;
  record.computerTurnStartMs = now;
  runClock(clockOfSideToMove(noMoveLeft(reached)), false);
}

}  // namespace korvelan
