// The printer choice of "Print a game": an in-view page listing the printers (the default first)
// and "PDF file…". Choosing a row sends the page off the frame's thread; Escape prints nothing.
// The game is read once, when "Print a game" is clicked.
#pragma once

#include "platform/printing.h"
#include "ui/in_view_page.h"

namespace korvelan::app {

class PrintPage final : public ui::InViewPage {
 public:
  explicit PrintPage(PrinterChoice& choice) : choice_(choice) {}

  std::string title(ui::UiHost& host) override;
  std::string hint(ui::UiHost& host) override;
  std::vector<ui::PageRow> rows(ui::UiHost& host) override;
  void choose(ui::UiHost& host, ui::UiState& ui, int choice) override;
  void escape(ui::UiHost& host, ui::UiState& ui) override;

 private:
  PrinterChoice& choice_;
};

}  // namespace korvelan::app
