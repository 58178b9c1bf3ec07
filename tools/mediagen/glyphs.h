// Block capitals for the title: "KORVELAN" for the title object and the splash picture, and the
// figure 2. Each glyph is a union of straight strokes and rounded rings, cap height 2.4 units,
// baseline at y = 0.
#pragma once

#include <string_view>

#include "vec.h"

namespace mediagen {

constexpr double CapHeight = 2.4;

// Signed distance (negative inside) to the text set from x = 0 along the baseline.
double textDistance(std::string_view text, Vec2 p);
// Width of the set text.
double textWidth(std::string_view text);

}  // namespace mediagen
