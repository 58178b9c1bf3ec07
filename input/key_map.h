// The current binding of every action, changed on the key page and kept in `keys.ini` in the
// settings folder. One input drives at most one action; the two fixed actions (F2, F3) keep
// their keys.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "input/actions.h"

namespace korvelan::input {

inline constexpr char KeysFileName[] = "keys.ini";

class KeyMap {
 public:
  KeyMap();  // the default bindings

  // The binding of row 1 … 66; Kind::None outside.
  const Binding& binding(int row) const;
  // The action bound to `binding`, 0 when none is (or the binding is Kind::None).
  int actionFor(const Binding& binding) const;

  // Binds `b` to `row`. Refused (false, nothing changes) for a fixed row, a row outside
  // 1 … 66, a binding of the wrong kind for the action (see bindingFits) and a binding held by
  // a fixed row. A binding held by another row moves here and that row becomes unbound.
  bool rebind(int row, Binding b);
  void resetDefaults();

  // Reads `folder`/keys.ini. A missing file leaves the defaults and returns true. A file that is
  // not this action map's, or is damaged in any way (a malformed or missing line, a fixed action
  // rebound, one binding on two actions), gives the defaults and returns false.
  bool load(const std::filesystem::path& folder);
  // Writes every binding to `folder`/keys.ini, creating the folder; the old file stays whole
  // unless the new one was written completely.
  bool save(const std::filesystem::path& folder) const;

  // The file's text, and its reading into a map (false, map unchanged, when damaged).
  std::string text() const;
  bool parse(std::string_view text);

  friend bool operator==(const KeyMap&, const KeyMap&) = default;

 private:
  std::array<Binding, ActionCount> bindings_;  // by row − 1
};

// The name of a binding on the key page: "Left", "F2", "A", "Keypad 4", "Mouse button 1",
// "Mouse wheel", "Controller axis 0", "Controller button 3", "Unbound".
std::string bindingName(const Binding& binding);

}  // namespace korvelan::input
