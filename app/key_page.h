// The key page (F3): every action with its name and its current binding. Choosing a row waits
// for the next key, mouse button, wheel turn or controller axis, which then drives that action;
// an input held by another action moves over and the other action shows "Unbound". The two
// fixed actions (F2, F3) refuse. "Defaults" restores the whole table. Every change is written
// to keys.ini at once.
#pragma once

#include <filesystem>
#include <string>

#include "input/input_manager.h"
#include "input/key_map.h"
#include "platform/application.h"
#include "ui/in_view_page.h"

namespace korvelan::app {

class KeyPage final : public ui::InViewPage {
 public:
  static constexpr int DefaultsChoice = 1000;

  KeyPage(input::InputDeviceManager& devices, std::filesystem::path folder)
      : devices_(devices), keys_(devices.keyMap()), folder_(std::move(folder)) {}

  std::string title(ui::UiHost& host) override;
  std::string hint(ui::UiHost& host) override;
  std::vector<ui::PageRow> rows(ui::UiHost& host) override;
  void choose(ui::UiHost& host, ui::UiState& ui, int choice) override;
  void escape(ui::UiHost& host, ui::UiState& ui) override;

  // While a row waits for its new input, every key, button, wheel or axis event comes here
  // first; true when it was taken (the game then does not see it).
  bool capture(const platform::AppEvent& event);
  bool waiting() const { return waitingRow_ != 0; }
  const std::string& message() const { return message_; }

 private:
  input::InputDeviceManager& devices_;
  input::KeyMap& keys_;
  std::filesystem::path folder_;
  int waitingRow_ = 0;
  std::string message_;
};

// The label of an action on the key page: its name, or what it types when it has none.
std::string actionLabel(const input::ActionRow& row);

}  // namespace korvelan::app
