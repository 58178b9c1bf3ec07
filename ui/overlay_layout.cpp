#include "ui/overlay_layout.h"

namespace korvelan::ui {

MenuLayout menuLayout(bool demoMode, int height) {
  MenuLayout layout;
  if (demoMode) {
    layout.centred = true;
    layout.top = height / 2 - 120;
    layout.rowStep = 40;
  }
  return layout;
}

uint8_t menuRowAt(const MenuLayout& layout, int x, int y) {
  if (layout.centred) {
    // Unsigned on purpose: a pointer above the first row gives a number no page has.
    const uint32_t row = (uint32_t(y) - uint32_t(layout.top)) / uint32_t(layout.rowStep);
    return uint8_t(row);
  }
  return x < layout.hoverRight ? uint8_t((y - layout.top) / layout.rowStep) : 0;
}

MoveListLayout moveListLayout(int width, int height) {
  MoveListLayout layout;
  layout.firstRowY = height - 150;
  layout.numberX = float(width - 120);
  layout.whiteX = float(width - 90);
  layout.blackX = float(width - 50);
  layout.arrowsY = float(height - 50);
  layout.backX = float(width - 80);
  layout.forwardX = float(width - 60);
  layout.arrowTop = height - 50;
  layout.arrowBottom = height - 40;
  layout.backLeft = width - 90;
  layout.backRight = width - 70;
  layout.forwardLeft = width - 60;
  layout.forwardRight = width - 40;
  return layout;
}

uint8_t moveListArrowAt(const MoveListLayout& layout, int x, int y) {
  if (y <= layout.arrowTop || y >= layout.arrowBottom) return 0;
  if (x > layout.backLeft && x < layout.backRight) return 1;
  if (x > layout.forwardLeft && x < layout.forwardRight) return 2;
  return 0;
}

OverlayLayout overlayLayout(bool demoMode, int width, int height) {
  return {menuLayout(demoMode, height), moveListLayout(width, height), browserLayout(width, height),
          pageLayout(width, height)};
}

}  // namespace korvelan::ui
