// A bold bitmap font for text drawn over the scene in back-buffer pixels.
//
// The face is found with fontconfig ("Arial:bold" for face "Arial"); when no Arial-metric face is
// installed, Liberation Sans Bold stands in. The pixel height is points × 96 / 72. Glyphs of
// U+0020 … U+00FF and of the few other characters the program's texts use (the ellipsis) are
// cached in one texture; other characters are drawn as '?'.
//
// Lifecycle: construct → initDeviceObjects (face, glyph texture) → restoreDeviceObjects ⇄
// invalidateDeviceObjects → deleteDeviceObjects. Text is drawn only between restore and
// invalidate; textWidth works from initDeviceObjects to deleteDeviceObjects.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/device.h"

namespace korvelan::platform {

class TextFont {
 public:
  TextFont(std::string face, int points, bool bold);
  ~TextFont();
  TextFont(const TextFont&) = delete;
  TextFont& operator=(const TextFont&) = delete;

  bool initDeviceObjects(Device& device);  // false when no face can be opened; see errorText
  void restoreDeviceObjects();
  void invalidateDeviceObjects();
  void deleteDeviceObjects();

  // Draws UTF-8 text with its top-left corner at pixel (x, y) in an ARGB colour; each "\n"
  // starts a new line at x, one line height lower. Depth and blending are left as they were.
  void drawText(float x, float y, std::uint32_t argb, const std::string& text) const;
  // Pixel width of the text after its last line break.
  float textWidth(const std::string& text) const;

  // Whether a character is drawn with a glyph of the face's own (else it is drawn as '?'); false
  // before initDeviceObjects.
  bool draws(char32_t cp) const;

  int points() const;
  int pixelHeight() const;              // points × 96 / 72, rounded
  int lineHeight() const;               // 0 before initDeviceObjects
  const std::string& fontFile() const;  // the face file in use; empty before initDeviceObjects
  // Why the last initDeviceObjects failed, naming the font and its face file; empty after a
  // success.
  const std::string& errorText() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The font file fontconfig gives for a face ("Arial") and weight, with Liberation Sans as the
// stand-in when nothing metric-compatible is installed; empty when fontconfig finds nothing.
std::string findFontFile(const std::string& face, bool bold);

}  // namespace korvelan::platform
