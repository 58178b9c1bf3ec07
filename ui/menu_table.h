// The menu pages of both modes as one table: page, row, text and action. The overlay draws a
// page's rows from it and the click handling carries out the hovered row from it, so what is
// drawn and what is clicked are the same rows.
//
// In play: 1 main, 2 configuration, 3 load/save, 4 piece models. In the title demo: 1 main,
// 2 configuration, 3 piece models.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "ui/ui_host.h"
#include "ui/ui_state.h"

namespace korvelan::ui {

using RowTextMaker = std::string (*)(UiHost& host, const GameView& game);
using RowAction = void (*)(UiHost& host, UiState& ui);

struct MenuRow {
  bool demo;  // a row of the title demo's menu
  uint8_t page;
  uint8_t row;        // the hoveredItem value, from 1
  const char* label;  // the text, unless `maker` makes it from the state
  RowTextMaker maker;
  RowAction action;
  int8_t shadowDy = 2;  // in play the shadow lies at (4, 20 × row + shadowDy)
};

// The rows of a page in order (row i at index i - 1); empty for a page that does not exist.
std::span<const MenuRow> menuRows(bool demoMode, int page);
// The row, or null when the page has no such row.
const MenuRow* menuRow(bool demoMode, int page, int row);
// The row's text as drawn with the game as `game` shows it.
std::string rowText(UiHost& host, const GameView& game, const MenuRow& row);

}  // namespace korvelan::ui
