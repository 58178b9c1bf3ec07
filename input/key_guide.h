// The players' key table: what each key, button and stick does, as the README and the help page
// (resources/Korvelan.html) show it. Its inputs are the action table's default bindings under
// the names the key page gives them (bindingName), and the accelerators of the window; the two
// documents hold the table as korvelan2-keys writes it from here, between two marker lines, so
// that neither can name a key the program does not have.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "input/actions.h"

namespace korvelan::input {

struct KeyGuideRow {
  // The actions whose default inputs do it, NoAction past the last; or, with `command`, the
  // accelerators of that window command.
  std::array<ActionId, 2> actions{};
  std::array<ActionId, 2> also{};  // other inputs that do the same ("or 4 / 6")
  int command = 0;
  const char* text = "";
};

std::span<const KeyGuideRow> keyGuide();

// The names of a row's inputs, as the key page names them ("Left", "Keypad +", "Alt+Enter"),
// and of the other inputs that do the same.
std::vector<std::string> keyGuideInputs(const KeyGuideRow& row);
std::vector<std::string> keyGuideAlternatives(const KeyGuideRow& row);

// The table as the README's Markdown and as the help page's HTML, one line a row.
std::string keyGuideMarkdown();
std::string keyGuideHtml();

// The lines that open and close the table in both documents.
inline constexpr std::string_view KeyTableBegin =
    "<!-- The key table, written by korvelan2-keys from the program's own bindings. -->";
inline constexpr std::string_view KeyTableEnd = "<!-- The end of the key table. -->";

// The text between the marker lines of `document` (each line ending with '\n'); none when it
// does not hold both, in that order.
std::optional<std::string> keyTableOf(std::string_view document);
// `document` with `table` between its marker lines; none when it does not hold both.
std::optional<std::string> withKeyTable(std::string_view document, std::string_view table);

}  // namespace korvelan::input
