#include "ui/file_browser.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <system_error>

#include "game/saved_game.h"

namespace korvelan::ui {

namespace {

// Integer division rounding down, also for a negative dividend.
int floorDiv(int a, int b) {
  const int q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Length of the valid UTF-8 sequence starting at text[i], or 0 if none starts there.
std::size_t utf8SequenceLength(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return uint8_t(text[k]); };
  const uint8_t lead = byte(i);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  uint32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(i + k) & 0x3F);
  }
  // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
  if ((length == 3 && code < 0x800) || (length == 4 && code < 0x10000)) return 0;
  if (code >= 0xD800 && code <= 0xDFFF) return 0;
  if (code > 0x10FFFF) return 0;
  return length;
}

}  // namespace

BrowserLayout browserLayout(int width, int height) {
  BrowserLayout layout;
  const int half = floorDiv(height, 2);
  const float halfF = height / 2.0f;
  layout.columns = std::max(1, floorDiv(width - BrowserLeft, BrowserColumnStep));
  layout.nameWidth = std::clamp(float(width - BrowserLeft - 4), 0.0f, BrowserNameWidth);

  if (height >= 340) {
    // The rows fill the lower half, from H/2 + 100 down to 70 pixels above the bottom;
    // "Next page" below them, "Last page" above.
    layout.rows = floorDiv(height - half - 170, BrowserRowStep) + 1;
    layout.firstY = half + 100;
    layout.lastY = layout.firstY + BrowserRowStep * (layout.rows - 1);
    layout.nextPageY = float(height - 40);
    layout.nextTop =
        halfF + 100 +
        BrowserRowStep * std::trunc((height - 70 - (halfF + 100)) / BrowserRowStep + 1);
    layout.nextBottom = float(height - 20);
    layout.lastPageY = halfF + 70;
    layout.lastTop = halfF + 70;
    layout.lastBottom = halfF + 90;
    return layout;
  }

  // A low back buffer: one row, 70 pixels above the bottom as the last row of a taller one,
  // between the two page buttons, and never above the window.
  layout.rows = 1;
  layout.firstY = std::max(0, height - 70);
  layout.lastY = layout.firstY;
  layout.nextPageY = float(std::max(0, height - 40));
  layout.nextTop = float(layout.firstY + BrowserRowStep);
  layout.nextBottom = float(height - 20);
  layout.lastPageY = float(std::max(0, layout.firstY - BrowserRowStep));
  layout.lastTop = layout.lastPageY;
  layout.lastBottom = layout.lastPageY + 20;
  return layout;
}

void layOutBrowser(UiState& ui, int width, int height) {
  const std::vector<std::string>& files = ui.browserFiles;
  const BrowserLayout layout = browserLayout(width, height);
  const int64_t pageSize = int64_t(layout.rows) * layout.columns;
  const int64_t skip = int64_t(std::max(0, ui.browserPages.shown)) * pageSize;
  const int hovered = ui.hoveredCell.row * layout.columns + ui.hoveredCell.column;

  int x = BrowserLeft;
  int y = layout.firstY;
  int k = 0;
  for (int64_t i = skip; i < int64_t(files.size()) && !ui.browserPages.more; ++i) {
    const std::string& name = files[size_t(i)];
    const bool hot = k == hovered;
    ui.shownFiles.push_back({name, x, y, hot});
    if (hot) ui.hoveredFile = std::string(SavesFolderName) + "/" + name;
    x += BrowserColumnStep;
    if (x >= BrowserColumnStep * layout.columns) {
      x = BrowserLeft;
      y += BrowserRowStep;
    }
    if (y > layout.lastY) ui.browserPages.more = true;
    ++k;
  }
}

BrowserCell browserCellAt(const BrowserLayout& layout, int x, int y) {
  const int column = (x - BrowserLeft) / BrowserColumnStep;  // truncates towards zero
  const uint32_t row = (uint32_t(y) - uint32_t(layout.firstY)) / uint32_t(BrowserRowStep);
  if (column < 0 || column >= layout.columns) return {};
  return {int8_t(uint8_t(column)), int8_t(uint8_t(row))};
}

void hoverBrowserButtons(const BrowserLayout& layout, int x, int y, Pager& pages) {
  pages.nextHovered = false;
  pages.lastHovered = false;
  if (x > layout.buttonsLeft && x < layout.buttonsRight) {
    pages.nextHovered = y > layout.nextTop && y < layout.nextBottom;
    pages.lastHovered = y > layout.lastTop && y < layout.lastBottom;
  }
}

std::vector<std::string> listSavedGames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    std::string name = it->path().filename().string();
    if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".ech") == 0) {
      names.push_back(std::move(name));
    } else if (name.ends_with(PgnExtension)) {
      for (std::string& entry : listedPgnGames(folder, name)) names.push_back(std::move(entry));
    }
  }
  return names;
}

std::string printableName(std::string_view name) {
  std::string shown;
  shown.reserve(name.size());
  for (std::size_t i = 0; i < name.size();) {
    const std::size_t length = utf8SequenceLength(name, i);
    const uint8_t lead = uint8_t(name[i]);
    if (length == 0 || lead < 0x20 || lead == 0x7F) {
      shown += '?';
      i += 1;
    } else {
      shown.append(name.substr(i, length));
      i += length;
    }
  }
  return shown;
}

std::string fitText(const TextSink& sink, FontId font, const std::string& text, float maxWidth) {
  if (sink.textWidth(font, text) <= maxWidth) return text;
  std::string cut = text;
  while (!cut.empty()) {
    // One character off the end: its continuation bytes, then its first byte.
    while (!cut.empty() && (uint8_t(cut.back()) & 0xC0) == 0x80) cut.pop_back();
    if (!cut.empty()) cut.pop_back();
    if (sink.textWidth(font, cut + "...") <= maxWidth) return cut + "...";
  }
  return "";
}

}  // namespace korvelan::ui
