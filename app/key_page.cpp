/*
 * Lists the actions with their bindings and gives one of them a new binding from the next suitable
 * input event. choose() stores a row number in waitingRow_, where zero means no wait, and
 * capture() then turns an event into that row's binding. A changed map is followed by a device
 * reset and a save to folder_. message_ keeps the outcome, which hint() shows once no row waits.
 */
#include "app/key_page.h"

namespace korvelan::app {

using input::ActionId;
using input::Binding;

namespace {

constexpr int EscapeScancode = 41;

}  // namespace

std::string actionLabel(const input::ActionRow& row) {
  // The table's own name wins; the ranges below serve rows with an empty one. An id of LetterA + 2
  // gives "Letter c".
  if (row.name[0] != '\0') return row.name;
  const int id = int(row.id);
  if (id >= input::LetterA && id <= input::LetterZ) {
    return std::string("Letter ") + char('a' + id - input::LetterA);
  }
  if (id >= input::Digit0 && id <= input::Digit9) {
    return std::string("Digit ") + char('0' + id - input::Digit0);
  }
  if (id >= input::Keypad0 && id <= input::Keypad9) {
    return std::string("Keypad ") + char('0' + id - input::Keypad0);
  }
  if (id == input::Enter) return "Enter";
  if (id == input::KeypadEnter) return "Keypad Enter";
  return "Action " + std::to_string(id);
}

std::string KeyPage::title(ui::UiHost&) {
  return "Keyboard configuration";
}

std::string KeyPage::hint(ui::UiHost&) {
  if (waiting()) {
    // choose() sets waitingRow_ only after actionRow() has found that row, so the result is
    // dereferenced without a test.
    return "Press the new key, button or axis for \"" +
           actionLabel(*input::actionRow(waitingRow_)) + "\" (ESC to keep it)";
  }
  if (!message_.empty()) return message_;
  return "Choose an action, then press its new key (Press ESC for cancel)";
}

std::vector<ui::PageRow> KeyPage::rows(ui::UiHost&) {
  std::vector<ui::PageRow> list;
  for (const input::ActionRow& row : input::actionTable()) {
    std::string text = actionLabel(row) + "  -  " + input::bindingName(keys_.binding(row.row));
    if (row.fixed()) text += "  (fixed)";
    list.push_back({std::move(text), row.row, row.row == waitingRow_});
  }
  // choose() tests this value before it looks up a row, so no action row may have the number
  // DefaultsChoice.
  list.push_back({"Defaults", DefaultsChoice, false});
  return list;
}

void KeyPage::choose(ui::UiHost&, ui::UiState&, int choice) {
  if (choice == DefaultsChoice) {
    keys_.resetDefaults();
    devices_.resetDevices();
    waitingRow_ = 0;
    message_ = keys_.save(folder_) ? "The default keys are back" : "The keys could not be saved !";
    return;
  }
  const input::ActionRow* row = input::actionRow(choice);
  if (!row) return;
  if (row->fixed()) {
    message_ = "\"" + actionLabel(*row) + "\" keeps its key";
    return;
  }
  message_.clear();
  waitingRow_ = choice;
}

void KeyPage::escape(ui::UiHost& host, ui::UiState& ui) {
  // While a row waits, Escape ends only the wait and the page stays open; the next one reaches
  // InViewPage::escape().
  if (waiting()) {
    waitingRow_ = 0;
    message_.clear();
    return;
  }
  message_.clear();
  InViewPage::escape(host, ui);
}

bool KeyPage::capture(const platform::AppEvent& event) {
  if (!waiting()) return false;
  const Binding binding = input::bindingOfEvent(event);
  if (binding.kind == Binding::Kind::None) {
    // Releases and small axis movements while waiting belong to nobody; window events pass.
    switch (event.kind) {
      case platform::EventKind::KeyUp:
      case platform::EventKind::MouseButtonUp:
      case platform::EventKind::ControllerAxis:
      case platform::EventKind::ControllerButtonUp:
      case platform::EventKind::KeyDown:  // a repeat or an accelerator
      case platform::EventKind::TextInput:
        return true;
      default:
        return false;
    }
  }
  // Escape is left untaken with the wait still on, so it can't become a binding here; escape() is
  // what clears waitingRow_.
  if (binding.kind == Binding::Kind::Key && binding.code == EscapeScancode) return false;
  const input::ActionRow& row = *input::actionRow(waitingRow_);
  // Cleared before rebind(), so a refused binding ends the wait too and the row must be chosen
  // again.
  waitingRow_ = 0;
  if (!keys_.rebind(row.row, binding)) {
    message_ = input::bindingName(binding) + " cannot drive \"" + actionLabel(row) + "\"";
    return true;
  }
  devices_.resetDevices();  // nothing stays held under its old binding
  message_ = keys_.save(folder_)
                 ? "\"" + actionLabel(row) + "\" is now on " + input::bindingName(binding)
                 : "The keys could not be saved !";
  return true;
}

}  // namespace korvelan::app
