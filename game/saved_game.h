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

namespace messages {
inline constexpr const char* EnterName = "Please enter your name :";
inline constexpr const char* ImpossibleToSave = "Impossible to save !";
inline constexpr const char* ImpossibleToLoad = "Impossible to load !";
// A load that failed in play: the game on the screen stays as it was.
inline constexpr const char* ImpossibleToLoadGameKept =
    "Impossible to load ! The game on screen is kept.";
}  // namespace messages

// $XDG_DATA_HOME/Korvelan2/saves when that variable holds an absolute path, else
// $HOME/.local/share/Korvelan2/saves; empty when neither is known, and then nothing is saved
// or loaded. Saving creates the folder when it does not exist yet.
std::filesystem::path defaultSavesFolder();

// "NAME has been saved !" / "NAME has been loaded !".
std::string savedMessage(std::string_view name);
std::string loadedMessage(std::string_view name);

// The file of a game typed as `name`: savesFolder/NAME.ech; none for a name that is not a
// plain file name, or when there is no saves folder (empty).
std::optional<std::filesystem::path> typedGamePath(const std::filesystem::path& savesFolder,
                                                   std::string_view name);
// The part of a listed file's text ("saves/NAME.ech") after its first '/' (its first '\' when
// it has no '/'), which names the file in the messages; the whole text when it has neither.
std::string_view listedFileName(std::string_view listedFile);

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

}  // namespace korvelan
