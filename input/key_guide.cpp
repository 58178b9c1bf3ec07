/*
 * Holds one table of inputs and their descriptions, and writes it out as Markdown or HTML. A row
 * names its inputs either by actions, shown with their default bindings, or by a command, shown
 * with the accelerators that carry it. Both writers collect these names through keyGuideInputs and
 * keyGuideAlternatives and differ only in escaping and markup. The last two functions work on a
 * finished document: one cuts out the table between two marker lines, the other puts a new table
 * in its place.
 */
#include "input/key_guide.h"

#include "input/key_map.h"

namespace korvelan::input {

namespace {

// These offsets hold only while the keypad and digit actions are numbered consecutively from 0.
constexpr ActionId Keypad4 = ActionId(Keypad0 + 4), Keypad6 = ActionId(Keypad0 + 6);
constexpr ActionId Digit4 = ActionId(Digit0 + 4), Digit6 = ActionId(Digit0 + 6);

// One text for both documents. Where a row has two inputs, "a / b" in the text goes with them.
constexpr KeyGuideRow rows[] = {
    {{Selection},
     {},
     0,
     "choose a menu row, a listed game or a page button; on the board, one of your pieces and "
     "then its square (a pawn reaching the last rank becomes a queen), or the piece again to put "
     "it down"},
    {{RotateLeft, RotateRight},
     {},
     0,
     "turn the board left / right while held; on an open page (F2, F3) or in the list of saved "
     "games, the last / next page; while the cursor square shows, move it one square left / right"},
    {{RotateUp, RotateDown},
     {},
     0,
     "tilt the board up / down while held; while the menu is shown, or a page or the list of "
     "saved games is open, light the row or game above / below instead (Ctrl hides the menu); "
     "while the cursor square shows, move it one square up / down the screen"},
    {{ZoomPlus, ZoomMinus}, {}, 0, "the camera moves farther / nearer while held"},
    {{WheelZoom}, {}, 0, "the camera moves farther (turned away from you) or nearer (towards you)"},
    {{MenuLeftCtrl, MenuRightCtrl},
     {},
     0,
     "show or hide the menu (top left during a game); in the title demo it shows the menu"},
    {{Backspace},
     {},
     0,
     "take back your last move and the computer's answer; while typing, erase the last "
     "character"},
    {{Keypad4, Keypad6}, {Digit4, Digit6}, 0, "step back / forward through the game"},
    {{LetterR}, {}, 0, "replay the last move"},
    {{LetterL}, {}, 0, "show or hide the move list"},
    {{LetterN}, {}, 0, "new game (not while the computer thinks)"},
    {{LetterH},
     {},
     0,
     "a hint: the best move for you marked on its two squares and named in the status line; H "
     "again takes it away"},
    {{Help}, {}, 0, "this help page (Korvelan.html) in your browser"},
    {{DisplayConfiguration}, {}, 0, "the display page: the screen and its full-screen mode"},
    {{KeyConfiguration},
     {},
     0,
     "the key page: give any action another input (F2 and F3 keep theirs)"},
    {{Stats}, {}, 0, "show or hide the frame rate and the display statistics"},
    {{Escape},
     {},
     0,
     "abandon the name or time being typed, close the About screen, clear the messages"},
    {{Enter, KeypadEnter},
     {},
     0,
     "choose the row, page row or saved game the arrows lit, as a click on it does; otherwise "
     "complete the name or time being typed"},
    {{},
     {},
     platform::kCommandToggleFullScreen,
     "full screen or a window (a right click in a window opens its menu)"},
    {{}, {}, platform::kCommandExit, "quit"},
    {{}, {}, CommandPaste, "in play, open the position (FEN) or game (PGN) on the clipboard"},
    {{}, {}, CommandCopy, "in play, copy the game to the clipboard as PGN"},
    {{LateralAxis, VerticalAxis}, {}, 0, "a game controller's stick turns / tilts the board"},
    {{TypeMove},
     {},
     0,
     "in play, open the move line empty; a file letter, K, Q, O, 0 or a letter with Shift opens it "
     "too. Enter plays the typed move, Escape closes the line"},
    {{BoardCursor},
     {},
     0,
     "in play, show or hide the cursor square on the board; it shows on the square of your last "
     "move, or on your king's pawn"},
    {{CursorSelect},
     {},
     0,
     "at the cursor square, as a click there: one of your pieces, then its square, or the piece "
     "again to put it down; Enter does the same while the cursor shows and nothing is typed"},
    {{SpeakPosition},
     {},
     0,
     "in play, speak the position shown: its last move, whose turn it is and both clocks"},
    {{SpeakPieces},
     {},
     0,
     "in play, speak where your pieces stand; pressed again, the computer's, and so on in turn"},
};

// Gives up to two names in the order of the actions, skipping NoAction and any action without a
// row. The names come from the default bindings, so rebinding a key does not change the guide.
std::vector<std::string> namesOf(const std::array<ActionId, 2>& actions) {
  std::vector<std::string> names;
  for (const ActionId id : actions) {
    if (const ActionRow* row = id == NoAction ? nullptr : rowOfAction(id)) {
      names.push_back(bindingName(row->defaultBinding));
    }
  }
  return names;
}

// The modifiers come in a fixed order whatever their bits: a key with Shift and Ctrl reads
// "Ctrl+Shift+" and then the key's name.
std::string acceleratorName(const platform::Accelerator& a) {
  std::string name;
  if (a.modifiers & platform::kModCtrl) name += "Ctrl+";
  if (a.modifiers & platform::kModShift) name += "Shift+";
  if (a.modifiers & platform::kModAlt) name += "Alt+";
  return name + bindingName({Binding::Kind::Key, a.scancode});
}

// Puts `before` and `after` around each name and " / " between them, so two names A and B with
// empty wrappers give "A / B". An empty list gives an empty text.
std::string joined(const std::vector<std::string>& names, std::string_view before,
                   std::string_view after) {
  std::string text;
  for (const std::string& name : names) {
    if (!text.empty()) text += " / ";
    text.append(before).append(name).append(after);
  }
  return text;
}

// Works through the input once, character by character, so the ampersand of an entity it has just
// written is not escaped again. Quotes pass unchanged, which suits text between tags but not
// attribute values.
std::string htmlEscaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else {
      out += c;
    }
  }
  return out;
}

// Names have to be escaped before joined wraps them, or the kbd tags would be escaped along with
// them.
std::vector<std::string> escapedNames(const std::vector<std::string>& names) {
  std::vector<std::string> escaped;
  for (const std::string& name : names) escaped.push_back(htmlEscaped(name));
  return escaped;
}

// The end of the line that holds `marker` from `from` on, or npos.
std::size_t lineAfter(std::string_view document, std::string_view marker, std::size_t from) {
  const std::size_t at = document.find(marker, from);
  if (at == std::string_view::npos) return at;
  const std::size_t end = document.find('\n', at);
  // When the marker stands on a last line without a line break, this is the document's end, where
  // the callers then find no closing marker.
  return end == std::string_view::npos ? document.size() : end + 1;
}

}  // namespace

// The span views a constant array that lives as long as the program, so callers may keep it. Its
// order is the order of the rows in both written tables.
std::span<const KeyGuideRow> keyGuide() {
  return rows;
}

std::vector<std::string> keyGuideInputs(const KeyGuideRow& row) {
  // A command of 0 marks a row described by its actions; with any other command the row's actions
  // are not looked at.
  if (row.command == 0) return namesOf(row.actions);
  std::vector<std::string> names;
  for (const platform::Accelerator& a : accelerators()) {
    // No break here: a command with several accelerators lists them all, and one with none gives
    // an empty list.
    if (a.command == row.command) names.push_back(acceleratorName(a));
  }
  return names;
}

// The second set of inputs for the same row, such as digits 4 and 6 beside keypad 4 and 6. Both
// writers leave out the "(or …)" part when it is empty.
std::vector<std::string> keyGuideAlternatives(const KeyGuideRow& row) {
  return namesOf(row.also);
}

std::string keyGuideMarkdown() {
  std::string table = "| input | what it does |\n|---|---|\n";
  for (const KeyGuideRow& row : rows) {
    std::string inputs = joined(keyGuideInputs(row), "", "");
    const std::vector<std::string> also = keyGuideAlternatives(row);
    if (!also.empty()) inputs += " (or " + joined(also, "", "") + ")";
    // The row's text goes in as it stands, so it must contain no vertical bar or line break,
    // either of which would break the table row.
    table += "| " + inputs + " | " + row.text + " |\n";
  }
  return table;
}

std::string keyGuideHtml() {
  std::string table = "<table>\n  <tr><th>Input</th><th>What it does</th></tr>\n";
  for (const KeyGuideRow& row : rows) {
    std::string inputs = joined(escapedNames(keyGuideInputs(row)), "<kbd>", "</kbd>");
    const std::vector<std::string> also = escapedNames(keyGuideAlternatives(row));
    if (!also.empty()) inputs += " (or " + joined(also, "<kbd>", "</kbd>") + ")";
    // The row's text is escaped here, while `inputs` already holds finished markup and must not be
    // escaped again.
    table += "  <tr><td>" + inputs + "</td><td>" + htmlEscaped(row.text) + "</td></tr>\n";
  }
  return table + "</table>\n";
}

// Returns the text between the marker lines with its last line break, the same form the two
// writers produce, so the results can be compared directly. Markers with nothing between them give
// an empty string, not nullopt.
std::optional<std::string> keyTableOf(std::string_view document) {
  const std::size_t begin = lineAfter(document, KeyTableBegin, 0);
  if (begin == std::string_view::npos) return std::nullopt;
  // Searching from `begin` passes over a closing marker that stands before the opening one.
  const std::size_t end = document.find(KeyTableEnd, begin);
  if (end == std::string_view::npos) return std::nullopt;
  // The closing marker's line starts at `end` (it stands alone on it).
  return std::string(document.substr(begin, end - begin));
}

// Returns a new document and leaves the given one alone; nullopt means a marker was not found and
// there is nothing to write. `table` should end with a line break, as both writers' output does,
// so that the closing marker keeps its own line.
std::optional<std::string> withKeyTable(std::string_view document, std::string_view table) {
  const std::size_t begin = lineAfter(document, KeyTableBegin, 0);
  if (begin == std::string_view::npos) return std::nullopt;
  const std::size_t end = document.find(KeyTableEnd, begin);
  if (end == std::string_view::npos) return std::nullopt;
  // The kept start includes the opening marker's line, and the kept rest begins with the closing
  // marker, so the result can be updated again. With `begin` at 40 and `end` at 90, bytes 40 to 89
  // are replaced.
  std::string text(document.substr(0, begin));
  text.append(table).append(document.substr(end));
  return text;
}

}  // namespace korvelan::input
