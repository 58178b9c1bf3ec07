// Where the overlays and in-view pages put their text: the application draws it with its six
// fonts, tests record it.
#pragma once

#include <cstdint>
#include <string>

namespace korvelan::ui {

// The six overlay fonts, in the order they are created: bold Arial at 12, 8, 9, 15, 16 and 7
// points.
enum class FontId : uint8_t { Font12, Font8, Font9, Font15, Font16, Font7 };
inline constexpr int FontCount = 6;

class TextSink {
 public:
  virtual ~TextSink() = default;
  // Text with its top-left corner at pixel (x, y) of the back buffer, in an ARGB colour.
  virtual void drawText(FontId font, float x, float y, uint32_t argb, const std::string& text) = 0;
  // Pixel width of the text after its last line break, in that font.
  virtual float textWidth(FontId font, const std::string& text) const = 0;
  // Pixel height of one line of text in that font.
  virtual float lineHeight(FontId font) const = 0;
};

}  // namespace korvelan::ui
