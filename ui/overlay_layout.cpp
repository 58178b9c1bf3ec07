/*
 * Computes the pixel geometry of the overlays from the window size, a text scale and, in the demo,
 * the number of menu rows. The scale comes first, since every distance is multiplied by it and
 * rounded on its own. The hit tests then read the finished layout structs, so a pointer is matched
 * against the numbers in the layout it is given. Nothing is kept between calls.
 */
#include "ui/overlay_layout.h"

#include <algorithm>
#include <cmath>

#include "game/settings.h"

namespace korvelan::ui {

namespace {

// The height up to which the layout is the one of scale 1.
constexpr int UnscaledHeight = 800;

}  // namespace

float overlayScale(int32_t textSize, int height) {
  if (textSize > 0 && isTextSize(textSize)) return float(textSize) / 100.0f;
  // Also keeps the integer division below from shrinking text: 600 pixels would give 0.75. Above
  // it, 1080 * 20 / 800 is 27, so the scale is 1.35.
  if (height <= UnscaledHeight) return 1.0f;
  // Whole twentieths, counted on integers so that 1600 pixels give exactly 2.
  return float(int64_t(height) * 20 / UnscaledHeight) / 20.0f;
}

int scaledPixels(float scale, float pixels) {
  // Halves round away from zero: 2.5 becomes 3.
  return int(std::lround(double(pixels) * double(scale)));
}

MenuLayout menuLayout(bool demoMode, int height, float scale, int rows) {
  MenuLayout layout;
  layout.scale = scale;
  if (demoMode) {
    layout.centred = true;
    layout.rowStep = scaledPixels(scale, 40);
    layout.top = height / 2 - 3 * layout.rowStep;
    // The last row's band ends at top + rowStep * (rows + 1), above the demo's bottom line.
    const int bottom = std::max(0, height - scaledPixels(scale, DemoFooterRise));
    if (rows > 0 && layout.top + layout.rowStep * (rows + 1) > bottom) {
      // With 15 rows at height 600 and scale 1, bottom is 550 and the step drops from 40 to 550 /
      // 16 = 34, top to 6. The minimum of 1 keeps menuRowAt from dividing by zero.
      layout.rowStep = std::max(1, std::min(layout.rowStep, bottom / (rows + 1)));
      layout.top = std::max(0, bottom - layout.rowStep * (rows + 1));
    }
  } else {
    layout.left = float(scaledPixels(scale, 2));
    layout.rowStep = scaledPixels(scale, 20);
    layout.hoverRight = scaledPixels(scale, 150);
  }
  return layout;
}

uint8_t menuRowAt(const MenuLayout& layout, int x, int y) {
  if (layout.centred) {
    // Unsigned on purpose: a pointer above the first row gives a number no page has.
    const uint32_t row = (uint32_t(y) - uint32_t(layout.top)) / uint32_t(layout.rowStep);
    return uint8_t(row);
  }
  // Row 0 means none, so the top 20 pixels at scale 1 choose nothing; y = 45 gives row 2.
  return x < layout.hoverRight ? uint8_t((y - layout.top) / layout.rowStep) : 0;
}

MoveListLayout moveListLayout(int width, int height, float scale) {
  const auto px = [scale](int pixels) { return scaledPixels(scale, float(pixels)); };
  MoveListLayout layout;
  layout.rowStep = px(20);
  layout.firstRowY = height - px(150);
  layout.numberX = float(width - px(120));
  layout.whiteX = float(width - px(90));
  layout.blackX = float(width - px(50));
  layout.arrowsY = float(height - px(50));
  layout.backX = float(width - px(80));
  layout.forwardX = float(width - px(60));
  layout.arrowTop = height - px(50);
  layout.arrowBottom = height - px(40);
  layout.backLeft = width - px(90);
  layout.backRight = width - px(70);
  layout.forwardLeft = width - px(60);
  layout.forwardRight = width - px(40);
  return layout;
}

uint8_t moveListArrowAt(const MoveListLayout& layout, int x, int y) {
  // The edges themselves do not count: at height 800 and scale 1 only y from 751 to 759 hits an
  // arrow.
  if (y <= layout.arrowTop || y >= layout.arrowBottom) return 0;
  if (x > layout.backLeft && x < layout.backRight) return 1;
  if (x > layout.forwardLeft && x < layout.forwardRight) return 2;
  return 0;
}

OverlayLayout overlayLayout(bool demoMode, int width, int height, float scale, int menuRows) {
  // The initialisers follow the member order of OverlayLayout.
  return {menuLayout(demoMode, height, scale, menuRows), moveListLayout(width, height, scale),
          browserLayout(width, height, scale), pageLayout(width, height, scale), scale};
}

}  // namespace korvelan::ui
