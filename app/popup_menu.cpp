/*
 * Places the pop-up menu, finds the row under a point, and draws the rows of PopupRows. Pointer
 * and keys share one highlight: stepKeyRow() records the row and the pointer position, and that
 * row counts only while the pointer is still there. openAt() sets the scaled sizes that hit
 * testing and drawing both use, so it comes before them.
 */
#include "app/popup_menu.h"

#include <algorithm>
#include <iterator>

#include "scene/overlay.h"
#include "ui/overlay_layout.h"

namespace korvelan::app {

namespace {

constexpr int RowCount = int(std::size(PopupRows));
using scene::HotColour;
using scene::ShadowColour;
using scene::TextColour;

}  // namespace

void PopupMenu::openAt(int x, int y, int width, int height, float scale) {
  scale_ = scale;
  rowHeight_ = px(RowHeight);
  width_ = px(Width);
  // In a window 1280 wide with width_ 300, a click at x 1200 opens at 980. The inner max keeps the
  // upper bound from going below zero when the menu is larger than the window, which std::clamp
  // requires.
  x_ = std::clamp(x, 0, std::max(width - width_, 0));
  y_ = std::clamp(y, 0, std::max(height - rowHeight_ * RowCount, 0));
  open_ = true;
  keyRow_ = -1;
}

int PopupMenu::px(float pixels) const {
  return ui::scaledPixels(scale_, pixels);
}

int PopupMenu::rowAt(int x, int y) const {
  // Points above the menu must be refused before the division, which rounds toward zero and would
  // put them in row 0.
  if (!open_ || x < x_ || x >= x_ + width_ || y < y_) return -1;
  const int row = (y - y_) / rowHeight_;
  return row < RowCount ? row : -1;
}

std::optional<int> PopupMenu::commandAt(int x, int y) const {
  const int row = rowAt(x, y);
  if (row < 0 || PopupRows[row].command == 0) return std::nullopt;
  return PopupRows[row].command;
}

void PopupMenu::stepKeyRow(int step, int pointerX, int pointerY) {
  if (!open_) return;
  // With no row lit, start just outside the table, so the first step lands on row 0 or on the last
  // row.
  int row = keyRow_ < 0 ? (step > 0 ? -1 : RowCount) : keyRow_;
  for (int k = 0; k < RowCount; ++k) {
    // Adding RowCount makes a negative remainder positive: with four rows, Up from row 0 gives -1,
    // then 3. The loop bound ends the search even if no row has a command.
    row = ((row + step) % RowCount + RowCount) % RowCount;
    if (PopupRows[row].command != 0) break;
  }
  keyRow_ = row;
  keyPointerX_ = pointerX;
  keyPointerY_ = pointerY;
}

std::optional<int> PopupMenu::keyCommand(int pointerX, int pointerY) const {
  if (!open_ || keyRow_ < 0 || PopupRows[keyRow_].command == 0) return std::nullopt;
  if (pointerX != keyPointerX_ || pointerY != keyPointerY_) return std::nullopt;
  return PopupRows[keyRow_].command;
}

std::string PopupMenu::label(const char* text) {
  std::string out;
  for (const char* p = text; *p && *p != '\t'; ++p) {
    if (*p != '&') out += *p;
  }
  return out;
}

std::string PopupMenu::keyText(const char* text) {
  const std::string s = text;
  const size_t tab = s.find('\t');
  return tab == std::string::npos ? std::string() : s.substr(tab + 1);
}

void PopupMenu::draw(ui::TextSink& text, int pointerX, int pointerY) const {
  if (!open_) return;
  const bool keysLit = keyRow_ >= 0 && pointerX == keyPointerX_ && pointerY == keyPointerY_;
  const int hovered = keysLit ? keyRow_ : rowAt(pointerX, pointerY);
  text.fillRectangle(float(x_), float(y_), float(x_ + width_), float(y_ + rowHeight_ * RowCount),
                     scene::PanelColour);
  for (int row = 0; row < RowCount; ++row) {
    const float y = float(y_ + row * rowHeight_);
    const PopupRow& r = PopupRows[row];
    if (r.command == 0) {
      text.drawText(ui::FontId::List, float(x_ + px(8)), y, ShadowColour,
                    "--------------------------");
      continue;
    }
    const uint32_t colour = row == hovered ? HotColour : TextColour;
    const std::string name = label(r.text);
    const std::string key = keyText(r.text);
    const float shadow = float(px(2));
    // The shadow goes first so that the text covers it.
    text.drawText(ui::FontId::Body, float(x_ + px(10)), y + shadow, ShadowColour, name);
    text.drawText(ui::FontId::Body, float(x_ + px(8)), y, colour, name);
    if (!key.empty()) {
      // Right-aligned: the key text ends px(8) inside the menu's right edge.
      const float kx = float(x_ + width_ - px(8)) - text.textWidth(ui::FontId::Body, key);
      text.drawText(ui::FontId::Body, kx + shadow, y + shadow, ShadowColour, key);
      text.drawText(ui::FontId::Body, kx, y, colour, key);
    }
  }
}

}  // namespace korvelan::app
