/*
 * Holds one binding for each action row, answers lookups in both directions, and reads and writes
 * the set as an INI-like text. Loading goes from the file through parse, which builds a complete
 * new set and replaces the current one only when the header was right; saving goes through text
 * and a whole-file replacement. A second array, stored_, remembers the set as last loaded or
 * saved, so that saveChanges can tell whether a write is due. Both arrays are indexed by row − 1,
 * while the file names actions by id. Helpers at the top check codes and turn bindings into words
 * and names.
 */
#include "input/key_map.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "game/saved_game_file.h"
#include "game/text_lines.h"

namespace korvelan::input {

namespace {

using Kind = Binding::Kind;

// The codes an input can carry: scancodes below 512, mouse buttons 1 … 255, the six controller
// axes and the 21 controller buttons.
bool codeValid(const Binding& b) {
  // A kind without a code must carry 0, so "unbound" and "wheel" each have a single accepted form.
  switch (b.kind) {
    case Kind::None:
    case Kind::MouseWheel:
      return b.code == 0;
    case Kind::Key:
      return b.code >= 1 && b.code <= 511;
    case Kind::MouseButton:
      return b.code >= 1 && b.code <= 255;
    case Kind::ControllerAxis:
      return b.code >= 0 && b.code <= 5;
    case Kind::ControllerButton:
      return b.code >= 0 && b.code <= 20;
  }
  return false;
}

// The words of the file for each kind, in the order of Binding::Kind.
constexpr const char* kindWords[] = {"none", "key", "mousebutton", "wheel", "axis", "button"};

std::string header() {
  return std::string("[") + ActionMapName + " " + ActionMapGuid + "]";
}

// Folds the letters A to Z only, so the result does not depend on the locale.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// "[Korvelan2 {…}]": the map's name exactly, its identifier in either case.
bool headerMatches(std::string_view line) {
  // The length test comes first: a lone "[" is refused, and size() - 2 below cannot wrap around.
  if (line.size() < 2 || line.front() != '[' || line.back() != ']') return false;
  line = trim(line.substr(1, line.size() - 2));
  const std::size_t space = line.find(' ');
  if (space == std::string_view::npos) return false;
  return line.substr(0, space) == ActionMapName &&
         equalsIgnoringCase(trim(line.substr(space + 1)), ActionMapGuid);
}

// "key 80", "wheel", "none"; false for anything else.
bool parseBinding(std::string_view text, Binding& binding) {
  // Without a space, find gives npos and substr(0, npos) takes the whole text as the word, as for
  // "wheel".
  const std::size_t space = text.find(' ');
  const std::string_view word = text.substr(0, space);
  const std::string_view rest =
      space == std::string_view::npos ? std::string_view() : trim(text.substr(space + 1));
  for (std::size_t k = 0; k < std::size(kindWords); ++k) {
    if (word != kindWords[k]) continue;
    // The index becomes the kind directly, so kindWords must keep the order of the enum.
    Binding b{Kind(k), 0};
    const bool takesCode = b.kind != Kind::None && b.kind != Kind::MouseWheel;
    // "key 80" must give a whole number, while "wheel 3" is refused because a word without a code
    // may have nothing after it.
    if (takesCode ? !parseWholeInteger(rest, b.code) : !rest.empty()) return false;
    if (!codeValid(b)) return false;
    // Assigned only after every check, so the caller's binding is untouched when the result is
    // false.
    binding = b;
    return true;
  }
  return false;
}

// `prefix` followed by the number (built by appending: GCC 12 warns wrongly about
// "literal" + std::string).
std::string numbered(std::string_view prefix, int number) {
  std::string text(prefix);
  text += std::to_string(number);
  return text;
}

struct KeyName {
  int code;
  const char* name;
};
// Codes 49 and 100 share the name "\", so a name cannot be turned back into one code; the file
// therefore keeps numbers.
constexpr KeyName keyNames[] = {
    {40, "Enter"},       {41, "Escape"},      {42, "Backspace"},
    {43, "Tab"},         {44, "Space"},       {45, "-"},
    {46, "="},           {47, "["},           {48, "]"},
    {49, "\\"},          {51, ";"},           {52, "'"},
    {53, "`"},           {54, ","},           {55, "."},
    {56, "/"},           {57, "Caps Lock"},   {70, "Print Screen"},
    {71, "Scroll Lock"}, {72, "Pause"},       {73, "Insert"},
    {74, "Home"},        {75, "Page Up"},     {76, "Delete"},
    {77, "End"},         {78, "Page Down"},   {79, "Right"},
    {80, "Left"},        {81, "Down"},        {82, "Up"},
    {83, "Num Lock"},    {84, "Keypad /"},    {85, "Keypad *"},
    {86, "Keypad -"},    {87, "Keypad +"},    {88, "Keypad Enter"},
    {99, "Keypad ."},    {100, "\\"},         {101, "Menu"},
    {224, "Left Ctrl"},  {225, "Left Shift"}, {226, "Left Alt"},
    {227, "Left GUI"},   {228, "Right Ctrl"}, {229, "Right Shift"},
    {230, "Right Alt"},  {231, "Right GUI"},
};

// Runs of neighbouring codes are computed, the rest looked up. 4 gives "A" and 29 "Z"; 30 gives
// "1" and 38 "9", with 0 after them at 39; 58 gives "F1", 104 "F13" and 89 "Keypad 1". A code in
// neither place still gets a name, such as "Key 50".
std::string keyName(int code) {
  if (code >= 4 && code <= 29) return std::string(1, char('A' + code - 4));
  if (code >= 30 && code <= 38) return std::string(1, char('1' + code - 30));
  if (code == 39) return "0";
  if (code >= 58 && code <= 69) return numbered("F", code - 57);
  if (code >= 104 && code <= 115) return numbered("F", code - 104 + 13);
  if (code >= 89 && code <= 97) return numbered("Keypad ", code - 88);
  if (code == 98) return "Keypad 0";
  for (const KeyName& k : keyNames) {
    if (k.code == code) return k.name;
  }
  return numbered("Key ", code);
}

}  // namespace

// stored_ starts equal to the defaults, so saveChanges on an untouched map writes nothing.
KeyMap::KeyMap() {
  resetDefaults();
  stored_ = bindings_;
}

void KeyMap::resetDefaults() {
  for (const ActionRow& r : actionTable()) bindings_[std::size_t(r.row - 1)] = r.defaultBinding;
}

const Binding& KeyMap::binding(int row) const {
  // Static, so the reference returned for a row out of range stays valid after the call.
  static const Binding unbound;
  if (row < 1 || row > ActionCount) return unbound;
  return bindings_[std::size_t(row - 1)];
}

int KeyMap::actionFor(const Binding& binding) const {
  // Without this test an unbound input would match the first unbound row and seem to drive its
  // action.
  if (binding.kind == Kind::None) return NoAction;
  for (std::size_t i = 0; i < bindings_.size(); ++i) {
    // Taking the id at the same index requires the action table to be in row order, row 1 first.
    if (bindings_[i] == binding) return actionTable()[i].id;
  }
  return NoAction;
}

bool KeyMap::rebind(int row, Binding b) {
  const ActionRow* target = actionRow(row);
  if (!target || target->fixed() || !bindingFits(*target, b) || !codeValid(b)) return false;
  if (b.kind != Kind::None) {
    // This pass looks for a fixed holder before anything is cleared, so a refusal leaves the map
    // as it was.
    for (std::size_t i = 0; i < bindings_.size(); ++i) {
      if (int(i) + 1 == row || !(bindings_[i] == b)) continue;
      if (actionTable()[i].fixed()) return false;
    }
    // May also clear the target row when it already holds b; the assignment below puts it back.
    for (Binding& other : bindings_) {
      if (other == b) other = Binding{};
    }
  }
  bindings_[std::size_t(row - 1)] = b;
  return true;
}

std::string KeyMap::text() const {
  std::string out = header() + "\n";
  // Writes unbound actions too, as "none": a line left out would make parse give that action its
  // default again.
  for (const ActionRow& r : actionTable()) {
    const Binding& b = bindings_[std::size_t(r.row - 1)];
    out += std::to_string(int(r.id));
    out += '=';
    out += kindWords[std::size_t(b.kind)];
    if (b.kind != Kind::None && b.kind != Kind::MouseWheel) {
      out += ' ';
      out += std::to_string(b.code);
    }
    out += '\n';
  }
  return out;
}

bool KeyMap::parse(std::string_view text, std::vector<std::string>* problems) {
  // Lines are gathered here and copied to bindings_ at the very end, so a refused text changes
  // nothing. seen marks the rows that a good line has filled.
  std::array<Binding, ActionCount> read{};
  std::array<bool, ActionCount> seen{};
  const auto report = [&](std::string problem) {
    if (problems) problems->push_back(std::move(problem));
  };
  // The action that holds `b` for a row other than `row`: a line read before, or a fixed
  // action, whose key no line can take; nullptr when none does.
  const auto holder = [&](const Binding& b, int row) -> const ActionRow* {
    for (const ActionRow& r : actionTable()) {
      const std::size_t i = std::size_t(r.row - 1);
      if (r.row == row) continue;
      // read counts only where seen is set. A fixed row's default counts from the start, so its
      // key is protected even before its own line is reached.
      if ((seen[i] && read[i] == b) || (r.fixed() && r.defaultBinding == b)) return &r;
    }
    return nullptr;
  };
  bool headerSeen = false;
  int number = 0;
  while (!text.empty()) {
    // Blank lines and comments are counted too, so the number in a message is the line's place in
    // the file.
    ++number;
    const std::string_view line = trim(takeLine(text));
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (!headerSeen) {
      if (!headerMatches(line)) return false;  // another program's file, or another map's
      headerSeen = true;
      continue;
    }
    const std::string skipped = numbered("line ", number) + " skipped: ";
    const std::size_t equals = line.find('=');
    int id = 0;
    if (equals == std::string_view::npos || !parseWholeInteger(trim(line.substr(0, equals)), id)) {
      report(skipped + "not an action's line");
      continue;
    }
    const ActionRow* r = rowOfAction(id);
    if (!r) {
      report(skipped + numbered("there is no action ", id));
      continue;
    }
    const std::string action = numbered("action ", id);
    Binding b;
    if (!parseBinding(trim(line.substr(equals + 1)), b)) {
      report(skipped + "no binding for " + action);
      continue;
    }
    const std::size_t i = std::size_t(r->row - 1);
    // "none" has no holder, so several actions may be unbound at once.
    const ActionRow* other = b.kind == Kind::None ? nullptr : holder(b, r->row);
    // The first test that applies gives the message. Only an accepted line sets seen, so after a
    // bad line a later good one for the same action still counts.
    if (seen[i]) {
      report(skipped + action + " was given before");
    } else if (!bindingFits(*r, b)) {
      report(skipped + bindingName(b) + " cannot drive " + action);
    } else if (r->fixed() && !(b == r->defaultBinding)) {
      report(skipped + action + " keeps " + bindingName(r->defaultBinding));
    } else if (other) {
      report(skipped + bindingName(b) + numbered(" drives action ", int(other->id)));
    } else {
      seen[i] = true;
      read[i] = b;
    }
  }
  // Reached with no header when the text is empty or holds only blank lines and comments.
  if (!headerSeen) return false;
  // Defaults are filled in only after all lines are read, since any line may have taken one. If
  // action A has no line and another action's line took A's default key, A ends unbound instead of
  // sharing the key.
  for (const ActionRow& r : actionTable()) {
    const std::size_t i = std::size_t(r.row - 1);
    if (seen[i]) continue;
    const ActionRow* other = holder(r.defaultBinding, r.row);
    read[i] = other ? Binding{} : r.defaultBinding;
    const std::string action = numbered("action ", int(r.id));
    if (other) {
      report(action + " is unbound: its default " + bindingName(r.defaultBinding) +
             numbered(" drives action ", int(other->id)));
    } else {
      report(action + " keeps its default, " + bindingName(r.defaultBinding));
    }
  }
  bindings_ = read;
  return true;
}

bool KeyMap::load(const std::filesystem::path& folder) {
  // Every refusal below returns with these defaults in place, because parse leaves the map alone
  // when it fails.
  resetDefaults();
  stored_ = bindings_;
  if (folder.empty()) {
    std::fprintf(stderr,
                 "Korvelan2: no configuration folder is known: the default keys are used\n");
    return false;
  }
  const std::filesystem::path path = folder / KeysFileName;
  const auto refuse = [&](const char* why) {
    std::fprintf(stderr, "Korvelan2: %s %s: the default keys are used\n", path.c_str(), why);
    return false;
  };
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  if (status.type() == std::filesystem::file_type::not_found) return true;
  // Keeps directories and devices from being opened; status follows symbolic links, so a link to a
  // regular file passes.
  if (status.type() != std::filesystem::file_type::regular) return refuse("cannot be read");
  std::ifstream in(path, std::ios::binary);
  if (!in) return refuse("cannot be read");
  // The file is 67 short lines; anything much larger is not one of ours.
  constexpr std::size_t maxSize = 16 * 1024;
  // One byte more than allowed is asked for: a file of exactly 16384 bytes passes, while a larger
  // one yields 16385 and is refused.
  std::string text(maxSize + 1, '\0');
  in.read(text.data(), std::streamsize(text.size()));
  // A file shorter than the buffer sets the end and fail bits, which is the normal case here; only
  // bad means a read error.
  if (in.bad()) return refuse("cannot be read");
  if (std::size_t(in.gcount()) > maxSize) return refuse("is too large to be a key file");
  text.resize(std::size_t(in.gcount()));
  std::vector<std::string> problems;
  if (!parse(text, &problems)) return refuse("is not this game's key file");
  for (const std::string& problem : problems) {
    std::fprintf(stderr, "Korvelan2: %s: %s\n", path.c_str(), problem.c_str());
  }
  // Taken after skipped lines and filled-in defaults, so a file with bad lines is not rewritten by
  // saveChanges until a binding differs from this set.
  stored_ = bindings_;
  return true;
}

bool KeyMap::save(const std::filesystem::path& folder) {
  if (folder.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // The error code is tested, not the return value, which is also false when the folder already
  // exists.
  if (ec) return false;
  const std::string contents = text();
  if (!replaceFileContents(
          folder / KeysFileName,
          std::span(reinterpret_cast<const uint8_t*>(contents.data()), contents.size()))) {
    return false;
  }
  // Updated only after a successful write, so after a failure saveChanges still sees the
  // difference and tries again.
  stored_ = bindings_;
  return true;
}

bool KeyMap::saveChanges(const std::filesystem::path& folder) {
  // The comparison comes first: with nothing changed the result is true even for an empty folder,
  // and no file is touched.
  if (bindings_ == stored_ || save(folder)) return true;
  if (folder.empty()) {
    std::fprintf(stderr, "Korvelan2: the keys are not written: no configuration folder is known\n");
  } else {
    std::fprintf(stderr, "Korvelan2: the keys could not be written to %s\n",
                 (folder / KeysFileName).c_str());
  }
  return false;
}

// Also words the messages of parse, so a skipped line names an input just as the key page does.
std::string bindingName(const Binding& binding) {
  switch (binding.kind) {
    case Kind::None:
      return "Unbound";
    case Kind::Key:
      return keyName(binding.code);
    case Kind::MouseButton:
      return numbered("Mouse button ", binding.code);
    case Kind::MouseWheel:
      return "Mouse wheel";
    case Kind::ControllerAxis:
      return numbered("Controller axis ", binding.code);
    case Kind::ControllerButton:
      return numbered("Controller button ", binding.code);
  }
  return "Unbound";
}

}  // namespace korvelan::input
