// The current binding of every action, changed on the key page and kept in `keys.ini` in the
// settings folder. One input drives at most one action; the two fixed actions (F2, F3) keep
// their keys.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "input/actions.h"

namespace korvelan::input {

inline constexpr char KeysFileName[] = "keys.ini";

class KeyMap {
 public:
  KeyMap();  // the default bindings

  // The binding of row 1 … 71; Kind::None outside.
  const Binding& binding(int row) const;
  // The action bound to `binding`, 0 when none is (or the binding is Kind::None).
  int actionFor(const Binding& binding) const;

  // Binds `b` to `row`. Refused (false, nothing changes) for a fixed row, a row outside
  // 1 … 71, a binding of the wrong kind for the action (see bindingFits) and a binding held by
  // a fixed row. A binding held by another row moves here and that row becomes unbound.
  bool rebind(int row, Binding b);
  void resetDefaults();

  // Reads `folder`/keys.ini as parse does, saying on stderr what it skipped. A missing file
  // leaves the defaults and returns true. A file that cannot be read, is too large, or is not
  // this action map's gives the defaults and returns false, as does an empty `folder` (no
  // configuration folder is known); stderr says which.
  bool load(const std::filesystem::path& folder);
  // Writes every binding to `folder`/keys.ini, creating the folder; the old file stays whole
  // unless the new one was written completely.
  bool save(const std::filesystem::path& folder);
  // Writes keys.ini only when the bindings are not those the file holds (as last loaded or
  // saved); true when nothing needed writing or the write succeeded. A failed write is said on
  // stderr.
  bool saveChanges(const std::filesystem::path& folder);

  // The file's text, and its reading into a map. A text that does not start with this action
  // map's header is refused (false, map unchanged). Otherwise every good line is taken and a
  // bad one skipped: a malformed line, an unknown action, an action given twice, a binding the
  // action cannot take, a fixed action rebound, a binding a fixed action or an earlier line
  // holds. An action with no good line keeps its default, unbound when a line took that.
  // Each skip is added to `problems` ("line 5 skipped: ...") when given.
  std::string text() const;
  bool parse(std::string_view text, std::vector<std::string>* problems = nullptr);

  friend bool operator==(const KeyMap& a, const KeyMap& b) { return a.bindings_ == b.bindings_; }

 private:
  std::array<Binding, ActionCount> bindings_;  // by row − 1
  std::array<Binding, ActionCount> stored_;    // what keys.ini holds, as last loaded or saved
};

// The name of a binding on the key page: "Left", "F2", "A", "Keypad 4", "Mouse button 1",
// "Mouse wheel", "Controller axis 0", "Controller button 3", "Unbound".
std::string bindingName(const Binding& binding);

}  // namespace korvelan::input
