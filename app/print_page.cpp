/*
 * Shows the labels of choice_ as rows, using each label's index as the number that choose() passes
 * back to it.
 */
#include "app/print_page.h"

#include "game/print.h"

namespace korvelan::app {

std::string PrintPage::title(ui::UiHost&) {
  return "PRINT A GAME";
}

std::string PrintPage::hint(ui::UiHost&) {
  return choice_.listing() ? "Looking for printers... (Press ESC for cancel)"
                           : "(Press ESC for cancel)";
}

std::vector<ui::PageRow> PrintPage::rows(ui::UiHost&) {
  std::vector<ui::PageRow> list;
  const std::vector<std::string> labels = choice_.labels();
  for (size_t i = 0; i < labels.size(); ++i) list.push_back({labels[i], int(i), false});
  return list;
}

void PrintPage::choose(ui::UiHost& host, ui::UiState& ui, int choice) {
  // Negative numbers are stopped before the cast, which would make them huge indices. A refused
  // choice leaves the page open.
  if (choice < 0 || !choice_.choose(size_t(choice))) return;
  ui::closePage(ui);
  host.game().clearStatus();
  host.game().showResult(PrintingInProgress);
}

void PrintPage::escape(ui::UiHost& host, ui::UiState& ui) {
  choice_.cancel();
  InViewPage::escape(host, ui);
}

}  // namespace korvelan::app
