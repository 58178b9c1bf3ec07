// Saving and loading games, and what the load and save entries show. The members of Game that
// save and load (saveGame, loadGame, beginNameEntry, finishSaveEntry, ...) live in saved_game.cpp;
// the file's bytes are in saved_game_file.h.
//
// Games live in the player's data folder, in its "saves" folder (defaultSavesFolder()), one
// "NAME.ech" file each; the file list and the messages still name a game "saves/NAME.ech". The
// functions below take that folder as a parameter so tests can use a folder of their own. A
// name typed by the player is a file name, never a path: one with a '/' or '\' or that is "."
// or ".." is refused, so no save or load reaches outside the folder. A listed file is one the
// folder holds: its name may hold a '\', an ordinary character in a file name here.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "game/game.h"

namespace korvelan {

constexpr const char* SavesFolderName = "saves";
constexpr const char* SavedGameExtension = ".ech";
// PGN files in the saves folder are listed and loaded beside the game's own, one entry per game;
// a save name ending in ".pgn" saves PGN, and so does any save of a game from a set-up position.
constexpr const char* PgnExtension = ".pgn";

namespace messages {
inline constexpr const char* EnterName = "Please enter your name :";
inline constexpr const char* ImpossibleToSave = "Impossible to save !";
inline constexpr const char* ImpossibleToLoad = "Impossible to load !";
// A load that failed in play: the game on the screen stays as it was.
inline constexpr const char* ImpossibleToLoadGameKept =
    "Impossible to load ! The game on screen is kept.";
// The save entry's prompt for a game from a set-up position, which only PGN can hold.
inline constexpr const char* EnterNamePgn = "Please enter your name (saved as .pgn) :";
}  // namespace messages

// $XDG_DATA_HOME/Korvelan2/saves when that variable holds an absolute path, else
// $HOME/.local/share/Korvelan2/saves; empty when neither is known, and then nothing is saved
// or loaded. Saving creates the folder when it does not exist yet.
std::filesystem::path defaultSavesFolder();

// "NAME has been saved !" / "NAME has been loaded !".
std::string savedMessage(std::string_view name);
std::string loadedMessage(std::string_view name);

// The file of a game typed as `name`: savesFolder/NAME.ech, or savesFolder/NAME for a name
// ending in ".pgn"; none for a name that is not a plain file name, or when there is no saves
// folder (empty).
std::optional<std::filesystem::path> typedGamePath(const std::filesystem::path& savesFolder,
                                                   std::string_view name);
// The part of a listed file's text ("saves/NAME.ech") after its first '/' (its first '\' when
// it has no '/'), which names the file in the messages; the whole text when it has neither.
std::string_view listedFileName(std::string_view listedFile);

// ---- PGN files in the browser --------------------------------------------------------------

// The browser's entries for the PGN file `name` of `folder`: "NAME.pgn #2 Ann - Bob" for each
// game ("NAME.pgn #2" when its tags name no player), or "NAME.pgn" alone when the file cannot
// be read or holds no game, so that loading it says why.
std::vector<std::string> listedPgnGames(const std::filesystem::path& folder,
                                        const std::string& name);

// A listed name ("NAME.pgn #2 Ann - Bob", "NAME.ech") as the file's name and the number of
// the game in it; 0 for a name with no number.
struct ListedGame {
  std::string_view file;
  int game = 0;
};
ListedGame splitListedGame(std::string_view name);

// Whether a listed file's text ("saves/...") is one of the browser's entries, .ech or .pgn.
bool isListedGame(std::string_view listedFile);

// Game `number` (from 1) of the PGN file at `path` as a game to give to Game::replayGivenGame,
// or why it cannot be: the file's fault ("larger than 4 MB"), the game's ("Illegal move 12...
// Nxe4 in game 3"). The human plays the colour its tags do not give to "Korvelan 2", and when
// they name neither, the side to move at the game's end.
std::optional<GivenGame> pgnGameToGive(const std::filesystem::path& path, int number,
                                       std::string& error);
// The same for the first game of a text (a PGN) or a position (a FEN), as pasted; the human
// plays the side to move of a position.
std::optional<GivenGame> pastedGameToGive(std::string_view text, std::string& error);
GivenGame givenFromPgn(const PgnGame& game, const ReplayedPgn& replayed);

// ---- Completing a load or save entry ------------------------------------------------------
// Each sets resultLine to the success or failure message. Saving creates the saves folder when
// it does not exist yet.

// Enter in the save entry: clears statusLine; an empty name saves nothing and shows nothing.
void saveUnderTypedName(Game& game, std::string_view name,
                        const std::filesystem::path& savesFolder = defaultSavesFolder());
// Enter in the load entry: clears statusLine, leaves the demo, loads NAME.ech.
void loadTypedName(Game& game, std::string_view name,
                   const std::filesystem::path& savesFolder = defaultSavesFolder());
// A click on a listed file ("saves/NAME.ech") during a save entry: clears statusLine, leaves the
// demo, saves onto it.
void saveOntoListedFile(Game& game, std::string_view listedFile,
                        const std::filesystem::path& savesFolder = defaultSavesFolder());
// A click on a listed file during a load entry: clears statusLine, leaves the demo, loads it.
void loadListedFile(Game& game, std::string_view listedFile,
                    const std::filesystem::path& savesFolder = defaultSavesFolder());
// A file named outside the browser (the command line, a file dropped on the window): leaves
// the demo and loads it, a .pgn's first game.
void loadFileByPath(Game& game, const std::filesystem::path& path);
// The clipboard's text in play: a FEN or a PGN's first game, loaded as a game given whole;
// the result line says what was loaded, or why nothing was.
void pasteGame(Game& game, std::string_view text);
// The game's PGN for the clipboard; the status line shows the FEN of the position on the
// screen.
std::string copyGame(Game& game);

}  // namespace korvelan
