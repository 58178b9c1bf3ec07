// Where the overlays and in-view pages put their text and the panels behind it: the application
// draws them with its six fonts and its device, tests record them.
#pragma once

#include <cstdint>
#include <string>

namespace korvelan::ui {

// The six overlay fonts, in the order they are created, named by what they draw (all bold Arial):
enum class FontId : uint8_t {
  Status,  // 12 points: the status line
  List,    // 8 points: the game menu's rows, the move list, the title demo's caption
  Body,  // 9 points: the clocks, the hot game menu row, listed files, hints, page rows, the pop-up
  Centre,   // 15 points: the title menu, the About screen, a text entry, the result line
  Heading,  // 16 points: the hot title menu row, page titles, the entry's warning
  Corner,   // 7 points: the statistics and "Press CTRL for menu"
};
inline constexpr int FontCount = 6;

class TextSink {
 public:
  virtual ~TextSink() = default;
  // Text with its top-left corner at pixel (x, y) of the back buffer, in an ARGB colour.
  virtual void drawText(FontId font, float x, float y, uint32_t argb, const std::string& text) = 0;
  // A rectangle of back-buffer pixels, left ≤ x < right and top ≤ y < bottom, blended over what
  // lies there in an ARGB colour: the panel behind a block of text.
  virtual void fillRectangle(float left, float top, float right, float bottom, uint32_t argb) = 0;
  // Pixel width of the text after its last line break, in that font.
  virtual float textWidth(FontId font, const std::string& text) const = 0;
  // Pixel height of one line of text in that font.
  virtual float lineHeight(FontId font) const = 0;
};

}  // namespace korvelan::ui
