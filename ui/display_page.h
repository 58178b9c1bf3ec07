// The display page (F2, "Display"): every display with its full-screen modes, the mode in use
// marked. Choosing a mode rebuilds the device in it; Escape leaves everything as it was.
#pragma once

#include "ui/in_view_page.h"

namespace korvelan::ui {

class DisplayPage : public InViewPage {
 public:
  std::string title(UiHost& host) override;
  std::vector<PageRow> rows(UiHost& host) override;
  void choose(UiHost& host, UiState& ui, int choice) override;

  // A row's choice names a display and one of its modes.
  static int choiceOf(int display, int mode) { return display << 16 | mode; }
  static int displayOf(int choice) { return choice >> 16; }
  static int modeOf(int choice) { return choice & 0xFFFF; }
};

// "1920 x 1080  60 Hz"; the rate is left out when not known.
std::string screenModeText(const ScreenMode& mode);

}  // namespace korvelan::ui
