// The player's preferences: thinking time, the three display flags, the window's creation size,
// the piece model set, the size of the overlays' text, the computer's level and whether moves
// are spoken. They are read once at start-up and written once at exit, as a small text file
// `settings.ini` of `Name=value` lines (decimal integers) in the configuration folder.
//
// Every file operation takes the folder as a parameter, so tests work in a folder of their own;
// the program passes `defaultSettingsFolder()`.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace korvelan {

struct Settings {
  int32_t thinkingTimeMs = 3000;  // "Reflexion": the computer's time per move
  bool showStats = false;         // "Statistiques": the statistics overlay
  bool displayMoves = true;       // "AfficherMouv": the move list
  bool showThinking = false;      // "Details": depth, nodes, score and best line while thinking
  int32_t width = 500;            // "Width": client width at window creation, pixels
  int32_t height = 375;           // "Height": client height at window creation, pixels
  int32_t pieceModel = 1;         // "Modele": piece model set 1 or 2
  int32_t textSize = 0;           // "TailleTexte": the overlays' text size in per cent, 0 for Auto
  int32_t level = 8;              // "Level": the computer's level 1-8, 8 the full search
  bool speakMoves = false;        // "SpeakMoves": moves and the game's end spoken aloud

  friend bool operator==(const Settings&, const Settings&) = default;
};

// The default values, for a game given no player's settings.
const Settings& defaultSettings();

// Accepted ranges when reading; a value outside keeps its default.
constexpr int32_t MinThinkingTimeMs = 1000;
constexpr int32_t MaxThinkingTimeMs = 3600000;
constexpr int32_t MaxWindowSide = 16384;

constexpr const char* SettingsFileName = "settings.ini";

// The text sizes the Configuration menu steps through, in per cent; Auto (0) follows the
// window's height. Any other value read from the file is Auto.
inline constexpr int32_t TextSizes[] = {0, 100, 150, 200, 300};
bool isTextSize(int32_t value);
// The size after `textSize` in TextSizes, back to Auto after the last.
int32_t nextTextSize(int32_t textSize);

// ---- The settings file ----------------------------------------------------------------------

// $XDG_CONFIG_HOME/Korvelan2 when that variable holds an absolute path, else
// $HOME/.config/Korvelan2; empty when neither is known.
std::filesystem::path defaultSettingsFolder();

// What reading the settings file found.
enum class SettingsLoad {
  Read,        // the file was read
  Created,     // there was none: it was written with the values `settings` holds
  NotCreated,  // there was none and it could not be written, or no folder is known
  Unreadable,  // the file is there but cannot be read (said on stderr): it is not written over
};

// Reads `folder`/settings.ini into `settings`. Every value that is missing, malformed or out of
// range keeps the value `settings` already holds (the defaults). A missing file is created with
// those values. Unless the result is Read, `settings` is unchanged.
SettingsLoad loadSettings(Settings& settings, const std::filesystem::path& folder);

// Writes all the values to `folder`/settings.ini, creating the folder if needed. The file is
// replaced whole: an old file stays as it was unless the new one was written completely.
bool saveSettings(const Settings& settings, const std::filesystem::path& folder);

// The write at exit: saveSettings, unless the file was there but could not be read at start
// (`loaded`); then nothing is written and the result is false. Either failure is said on
// stderr.
bool saveSettingsAtExit(const Settings& settings, const std::filesystem::path& folder,
                        SettingsLoad loaded);

// The file's text for `settings`, and its parser (the same rules as loadSettings).
std::string settingsText(const Settings& settings);
void parseSettingsText(std::string_view text, Settings& settings);

// ---- The time-per-move entry ------------------------------------------------------------------

constexpr const char* TimeEntryPrompt = "Time per move (seconds)";

// The typed text's leading decimal digits as seconds, in milliseconds; no digits or 0 gives the
// default 3000, and more than an hour is held at MaxThinkingTimeMs.
int32_t thinkingTimeFromEntry(std::string_view typed);

// "Maximum response time  : %3.0f sec" for `thinkingTimeMs`, or "" in demo mode.
std::string thinkingTimeConfirmation(int32_t thinkingTimeMs, bool demoMode);

}  // namespace korvelan
