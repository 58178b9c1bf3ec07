#include "ui/file_browser.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <system_error>

#include "game/saved_game.h"
#include "ui/overlay_layout.h"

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

BrowserLayout browserLayout(int width, int height, float scale) {
  const auto px = [scale](float pixels) { return scaledPixels(scale, pixels); };
  BrowserLayout layout;
  layout.left = px(BrowserLeft);
  layout.columnStep = px(BrowserColumnStep);
  layout.rowStep = px(BrowserRowStep);
  layout.buttonsX = float(layout.left);
  layout.buttonsLeft = layout.left;
  layout.buttonsRight = layout.left + px(100);
  const int rowStep = layout.rowStep;
  const int half = floorDiv(height, 2);
  const float halfF = height / 2.0f;
  layout.columns = std::max(1, floorDiv(width - layout.left, layout.columnStep));
  layout.nameWidth =
      std::clamp(float(width - layout.left - px(4)), 0.0f, float(px(BrowserNameWidth)));

  if (height >= px(340)) {
    // The rows fill the lower half, from H/2 + 100 down to 70 pixels above the bottom;
    // "Next page" below them, "Last page" above.
    layout.rows = floorDiv(height - half - px(170), rowStep) + 1;
    layout.firstY = half + px(100);
    layout.lastY = layout.firstY + rowStep * (layout.rows - 1);
    layout.nextPageY = float(height - px(40));
    layout.nextTop =
        halfF + px(100) + rowStep * std::trunc((height - px(70) - (halfF + px(100))) / rowStep + 1);
    layout.nextBottom = float(height - px(20));
    layout.lastPageY = halfF + px(70);
    layout.lastTop = halfF + px(70);
    layout.lastBottom = halfF + px(90);
    return layout;
  }

  // A low back buffer: one row, 70 pixels above the bottom as the last row of a taller one,
  // between the two page buttons, and never above the window.
  layout.rows = 1;
  layout.firstY = std::max(0, height - px(70));
  layout.lastY = layout.firstY;
  layout.nextPageY = float(std::max(0, height - px(40)));
  layout.nextTop = float(layout.firstY + rowStep);
  layout.nextBottom = float(height - px(20));
  layout.lastPageY = float(std::max(0, layout.firstY - rowStep));
  layout.lastTop = layout.lastPageY;
  layout.lastBottom = layout.lastPageY + px(20);
  return layout;
}

void layOutBrowser(UiState& ui, int width, int height, float scale) {
  const std::vector<std::string>& files = ui.browserFiles;
  const BrowserLayout layout = browserLayout(width, height, scale);
  const int64_t pageSize = int64_t(layout.rows) * layout.columns;
  const int64_t skip = int64_t(std::max(0, ui.browserPages.shown)) * pageSize;
  const int hoveredIndex = ui.hoveredCell.row * layout.columns + ui.hoveredCell.column;
  ui.browserPageSize = int32_t(std::min<int64_t>(pageSize, INT32_MAX));

  int x = layout.left;
  int y = layout.firstY;
  int k = 0;
  for (int64_t i = skip; i < int64_t(files.size()) && !ui.browserPages.more; ++i) {
    const std::string& name = files[size_t(i)];
    // Drawn hot: the file the keys lit while they light one, else the one under the pointer,
    // which a click takes.
    const bool hovered = k == hoveredIndex;
    const bool hot = ui.keyFile >= 0 ? i == ui.keyFile : hovered;
    ui.shownFiles.push_back({name, x, y, hot});
    if (hovered) ui.hoveredFile = std::string(SavesFolderName) + "/" + name;
    x += layout.columnStep;
    if (x >= layout.columnStep * layout.columns) {
      x = layout.left;
      y += layout.rowStep;
    }
    if (y > layout.lastY) ui.browserPages.more = true;
    ++k;
  }
}

BrowserCell browserCellAt(const BrowserLayout& layout, int x, int y) {
  const int column = (x - layout.left) / layout.columnStep;  // truncates towards zero
  const uint32_t row = (uint32_t(y) - uint32_t(layout.firstY)) / uint32_t(layout.rowStep);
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
  struct Listed {
    std::filesystem::file_time_type written;
    std::string file;  // the games of one .pgn file share it, and keep their order
    std::string name;
  };
  std::vector<Listed> listed;
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    std::string name = it->path().filename().string();
    const bool ech = name.size() >= 4 && name.compare(name.size() - 4, 4, ".ech") == 0;
    if (!ech && !name.ends_with(PgnExtension)) continue;
    // A file whose time cannot be read goes last.
    std::error_code timeError;
    const std::filesystem::file_time_type written = it->last_write_time(timeError);
    const std::filesystem::file_time_type when =
        timeError ? std::filesystem::file_time_type::min() : written;
    if (ech) {
      listed.push_back({when, name, name});
    } else {
      for (std::string& entry : listedPgnGames(folder, name)) {
        listed.push_back({when, name, std::move(entry)});
      }
    }
  }
  std::stable_sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) {
    if (a.written != b.written) return a.written > b.written;
    return a.file < b.file;
  });
  std::vector<std::string> names;
  names.reserve(listed.size());
  for (Listed& l : listed) names.push_back(std::move(l.name));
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
