/*
 * Turns the player's preferences into `Name=value` lines and back, and reads and writes the file
 * that holds them. One table ties each name to its member of Settings, and both the writer and the
 * parser walk it, so the two cannot drift apart. Bad values are passed over one by one and never
 * fail a whole load. The result of loadSettings has to be kept until exit, because
 * saveSettingsAtExit uses it to leave an unreadable file alone.
 */
#include "game/settings.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "game/saved_game_file.h"
#include "game/text_lines.h"

namespace korvelan {

namespace {

// The values in the order they are written. Each accepts a decimal integer within its
// range; the flags accept any integer, non-zero meaning on; a text size only one of TextSizes.
enum class Kind { Integer, Flag, TextSize };

// `kind` decides which pointer is used: `flag` for a Flag, `integer` for the other two, and the
// unused one is null. `min` and `max` count for Kind::Integer alone.
struct SettingField {
  const char* name;
  Kind kind;
  int32_t min;
  int32_t max;
  int32_t Settings::*integer;
  bool Settings::*flag;
};

// A new row is enough for a setting to be both written and read. The names are what existing files
// contain, so a renamed row no longer finds its saved value.
constexpr SettingField settingFields[] = {
    {"Reflexion", Kind::Integer, MinThinkingTimeMs, MaxThinkingTimeMs, &Settings::thinkingTimeMs,
     nullptr},
    {"Statistiques", Kind::Flag, 0, 0, nullptr, &Settings::showStats},
    {"AfficherMouv", Kind::Flag, 0, 0, nullptr, &Settings::displayMoves},
    {"Details", Kind::Flag, 0, 0, nullptr, &Settings::showThinking},
    {"Width", Kind::Integer, 1, MaxWindowSide, &Settings::width, nullptr},
    {"Height", Kind::Integer, 1, MaxWindowSide, &Settings::height, nullptr},
    {"Modele", Kind::Integer, 1, 2, &Settings::pieceModel, nullptr},
    {"TailleTexte", Kind::TextSize, 0, 0, &Settings::textSize, nullptr},
    {"Level", Kind::Integer, 1, 8, &Settings::level, nullptr},
    {"SpeakMoves", Kind::Flag, 0, 0, nullptr, &Settings::speakMoves},
};

// The whole text as one decimal integer (an optional sign, then digits, nothing else).
bool parseInteger(std::string_view text, int32_t& value) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  return parseWholeInteger(text, value);
}

// A rejected value leaves the member as it is: Level=9 fails 9 <= 8 and changes nothing, while a
// flag given as -3 is on. Flags are handled first because their `integer` pointer is null.
void applyValue(const SettingField& field, std::string_view text, Settings& settings) {
  int32_t value = 0;
  if (!parseInteger(text, value)) return;
  if (field.kind == Kind::Flag) {
    settings.*field.flag = value != 0;
  } else if (field.kind == Kind::TextSize) {
    if (isTextSize(value)) settings.*field.integer = value;
  } else if (value >= field.min && value <= field.max) {
    settings.*field.integer = value;
  }
}

std::filesystem::path settingsFile(const std::filesystem::path& folder) {
  return folder / SettingsFileName;
}

}  // namespace

bool isTextSize(int32_t value) {
  return std::find(std::begin(TextSizes), std::end(TextSizes), value) != std::end(TextSizes);
}

// 150 gives 200 and 300 wraps to 0. A size that is not in the list, such as 125, also gives 0.
int32_t nextTextSize(int32_t textSize) {
  const int32_t* at = std::find(std::begin(TextSizes), std::end(TextSizes), textSize);
  return at == std::end(TextSizes) || at + 1 == std::end(TextSizes) ? TextSizes[0] : at[1];
}

const Settings& defaultSettings() {
  static const Settings defaults;
  return defaults;
}

std::filesystem::path defaultSettingsFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // An empty or relative value counts as unset, and HOME is tried next.
  if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) {
    return std::filesystem::path(xdg) / "Korvelan2";
  }
  const char* home = std::getenv("HOME");
  if (home && *home) return std::filesystem::path(home) / ".config" / "Korvelan2";
  return {};
}

std::string settingsText(const Settings& settings) {
  std::string text;
  for (const SettingField& field : settingFields) {
    const int32_t value =
        field.kind == Kind::Flag ? (settings.*field.flag ? 1 : 0) : settings.*field.integer;
    text += field.name;
    text += '=';
    text += std::to_string(value);
    text += '\n';
  }
  return text;
}

// takeLine shortens `text`, which ends the loop. Lines without '=' and unknown names are skipped.
// Only the first '=' splits, so "Width=5=6" has the value "5=6", which is no integer. When a name
// is repeated, the last acceptable value wins.
void parseSettingsText(std::string_view text, Settings& settings) {
  while (!text.empty()) {
    const std::string_view line = takeLine(text);
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view name = trim(line.substr(0, equals));
    for (const SettingField& field : settingFields) {
      if (name == field.name) applyValue(field, trim(line.substr(equals + 1)), settings);
    }
  }
}

SettingsLoad loadSettings(Settings& settings, const std::filesystem::path& folder) {
  if (folder.empty()) return SettingsLoad::NotCreated;
  const std::filesystem::path path = settingsFile(folder);
  const auto unreadable = [&](const std::string& why) {
    std::fprintf(stderr,
                 "Korvelan2: cannot read %s (%s): the defaults are used, the file is kept\n",
                 path.c_str(), why.c_str());
    return SettingsLoad::Unreadable;
  };
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  // Tested before `ec`, since a missing file may come with an error code as well, and it must be
  // created rather than reported as unreadable.
  if (status.type() == std::filesystem::file_type::not_found) {
    return saveSettings(settings, folder) ? SettingsLoad::Created : SettingsLoad::NotCreated;
  }
  if (ec) return unreadable(ec.message());
  if (status.type() != std::filesystem::file_type::regular) return unreadable("not a file");
  std::ifstream in(path, std::ios::binary);
  if (!in) return unreadable(std::strerror(errno));
  // A settings file is a few lines; more than this is not one of ours.
  constexpr std::size_t maxSize = 64 * 1024;
  std::string text(maxSize, '\0');
  in.read(text.data(), std::streamsize(text.size()));
  // A file shorter than the buffer sets the stream's end and fail bits but not the bad bit, so
  // only a real read error stops here. gcount then gives the true length.
  if (in.bad()) return unreadable(std::strerror(errno));
  text.resize(std::size_t(in.gcount()));
  parseSettingsText(text, settings);
  return SettingsLoad::Read;
}

bool saveSettings(const Settings& settings, const std::filesystem::path& folder) {
  if (folder.empty()) return false;
  std::error_code ec;
  // A folder that already exists is not an error here.
  std::filesystem::create_directories(folder, ec);
  if (ec) return false;
  const std::string text = settingsText(settings);
  return replaceFileContents(settingsFile(folder),
                             std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// NotCreated does not stop the write: a file that could not be created at the start is tried again
// now.
bool saveSettingsAtExit(const Settings& settings, const std::filesystem::path& folder,
                        SettingsLoad loaded) {
  if (loaded == SettingsLoad::Unreadable) {
    std::fprintf(stderr, "Korvelan2: the settings are not written: %s could not be read\n",
                 settingsFile(folder).c_str());
    return false;
  }
  if (folder.empty()) {
    std::fprintf(stderr,
                 "Korvelan2: the settings are not written: no configuration folder is known\n");
    return false;
  }
  if (!saveSettings(settings, folder)) {
    std::fprintf(stderr, "Korvelan2: the settings could not be written to %s\n",
                 settingsFile(folder).c_str());
    return false;
  }
  return true;
}

int32_t thinkingTimeFromEntry(std::string_view typed) {
  constexpr int32_t maxSeconds = MaxThinkingTimeMs / 1000;
  int64_t seconds = 0;
  for (const char c : typed) {
    if (c < '0' || c > '9') break;
    seconds = seconds * 10 + (c - '0');
    // Leaving as soon as the limit is passed also keeps `seconds` from overflowing: "4000" reaches
    // 4000 > 3600 and gives 3600000, however many digits follow.
    if (seconds > maxSeconds) return MaxThinkingTimeMs;
  }
  // "12abc" stops at the letter and gives 12000. The largest product, 3600 * 1000, fits in 32
  // bits.
  return seconds == 0 ? 3000 : int32_t(seconds * 1000);
}

std::string thinkingTimeConfirmation(int32_t thinkingTimeMs, bool demoMode) {
  if (demoMode) return "";
  char text[64];
  std::snprintf(text, sizeof text, "Maximum response time  : %3.0f sec", thinkingTimeMs / 1000.0);
  return text;
}

}  // namespace korvelan
