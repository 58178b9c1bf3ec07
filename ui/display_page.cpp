/*
 * Lists the full-screen modes of the displays and turns a clicked row back into a mode change.
 * rows packs a display index and a mode index into the row's choice. choose unpacks them and
 * checks both against a fresh list, which may differ from the one drawn.
 */
#include "ui/display_page.h"

#include <algorithm>

namespace korvelan::ui {

std::string screenModeText(const ScreenMode& mode) {
  std::string text = std::to_string(mode.width) + " x " + std::to_string(mode.height);
  if (mode.refreshHz > 0) text += "  " + std::to_string(mode.refreshHz) + " Hz";
  return text;
}

std::string DisplayPage::title(UiHost&) {
  return "DISPLAY";
}

std::vector<PageRow> DisplayPage::rows(UiHost& host) {
  std::vector<PageRow> rows;
  const std::vector<DisplayInfo> displays = host.displays();
  if (displays.empty()) rows.push_back({"No display found", -1, false});
  for (int d = 0; d < int(displays.size()); ++d) {
    const DisplayInfo& display = displays[d];
    // The choice of -1 makes this a heading that neither pointer nor keys can choose.
    rows.push_back({"Display " + std::to_string(d + 1) + " : " + display.name, -1, false});
    // A choice holds the mode's index in 16 bits.
    const int modes = std::min<int>(int(display.modes.size()), 0x10000);
    for (int m = 0; m < modes; ++m) {
      // Display 1 with mode 5 gives 1 << 16 | 5 = 65541.
      rows.push_back({screenModeText(display.modes[m]), choiceOf(d, m), m == display.currentMode});
    }
  }
  return rows;
}

void DisplayPage::choose(UiHost& host, UiState& ui, int choice) {
  const int display = displayOf(choice);
  const int mode = modeOf(choice);
  const std::vector<DisplayInfo> displays = host.displays();
  // Closes before the checks, so choosing the current mode still closes the page.
  closePage(ui);
  // The mode in use needs no new device; a display or mode no longer listed is not chosen.
  if (display >= int(displays.size()) || mode >= int(displays[display].modes.size())) return;
  if (displays[display].currentMode == mode) return;
  host.chooseDisplay(display, mode);
}

}  // namespace korvelan::ui
