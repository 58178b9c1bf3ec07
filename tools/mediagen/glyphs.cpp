#include "glyphs.h"

#include <cmath>

namespace mediagen {
namespace {

constexpr double Stroke = 0.52;   // thickness of every stroke
constexpr double Spacing = 0.30;  // gap between letters

// A straight stroke of the given thickness from a to b, cut square at both ends.
double bar(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 axis = normalize(b - a);
  const Vec2 normal{-axis.y, axis.x};
  const double len = length(b - a);
  const Vec2 local{dot(p - a, axis) - len / 2, dot(p - a, normal)};
  const Vec2 q{std::abs(local.x) - len / 2, std::abs(local.y) - Stroke / 2};
  return length(Vec2{std::max(q.x, 0.0), std::max(q.y, 0.0)}) + std::min(std::max(q.x, q.y), 0.0);
}

// A ring stroke round a rounded rectangle (centre c, half size h to the middle of the stroke).
double ring(Vec2 p, Vec2 c, Vec2 h, double radius) {
  radius = std::min({radius, h.x, h.y});
  const Vec2 q{std::abs(p.x - c.x) - h.x + radius, std::abs(p.y - c.y) - h.y + radius};
  const double box = length(Vec2{std::max(q.x, 0.0), std::max(q.y, 0.0)}) +
                     std::min(std::max(q.x, q.y), 0.0) - radius;
  return std::abs(box) - Stroke / 2;
}

// Strokes meet with a small fillet in the inner corners.
double join(double a, double b) {
  constexpr double k = 0.06;
  const double h = std::max(k - std::abs(a - b), 0.0) / k;
  return std::min(a, b) - h * h * k * 0.25;
}

struct Glyph {
  char letter;
  double width;
};

constexpr Glyph Glyphs[] = {{'K', 1.70}, {'O', 1.80}, {'R', 1.65}, {'V', 1.80}, {'E', 1.35},
                            {'L', 1.30}, {'A', 1.80}, {'N', 1.70}, {'2', 1.55}, {' ', 0.60}};

const Glyph* find(char c) {
  for (const Glyph& g : Glyphs)
    if (g.letter == c) return &g;
  return nullptr;
}

// One glyph, its box from x = 0 to its width.
double glyph(char c, double w, Vec2 p) {
  const double H = CapHeight, t = Stroke, s = t / 2;
  double d = 1e9;
  switch (c) {
    case 'K':
      d = bar(p, {s, 0}, {s, H});
      d = join(d, bar(p, {t * 0.6, H * 0.40}, {w + 0.3, H + 0.45}));
      d = join(d, bar(p, {t + 0.12, H * 0.62}, {w + 0.1, -0.4}));
      break;
    case 'O':
      d = ring(p, {w / 2, H / 2}, {w / 2 - s, H / 2 - s}, 0.62);
      break;
    case 'R':
      d = bar(p, {s, 0}, {s, H});
      d = join(d, ring(p, {(w - 0.1) / 2, H * 0.68}, {(w - 0.1) / 2 - s, H * 0.32 - s}, 0.5));
      d = join(d, bar(p, {w * 0.40, H * 0.44}, {w, -0.25}));
      break;
    case 'V':
      d = bar(p, {0.05, H + 0.4}, {w / 2, -0.4});
      d = join(d, bar(p, {w - 0.05, H + 0.4}, {w / 2, -0.4}));
      break;
    case 'E':
      d = bar(p, {s, 0}, {s, H});
      d = join(d, bar(p, {0, H - s}, {w, H - s}));
      d = join(d, bar(p, {0, H / 2}, {w - 0.12, H / 2}));
      d = join(d, bar(p, {0, s}, {w, s}));
      break;
    case 'L':
      d = bar(p, {s, 0}, {s, H});
      d = join(d, bar(p, {0, s}, {w, s}));
      break;
    case 'A':
      d = bar(p, {0.05, -0.4}, {w / 2, H + 0.4});
      d = join(d, bar(p, {w - 0.05, -0.4}, {w / 2, H + 0.4}));
      d = join(d, bar(p, {w * 0.2, H * 0.32}, {w * 0.8, H * 0.32}));
      break;
    case 'N':
      d = bar(p, {s, 0}, {s, H});
      d = join(d, bar(p, {w - s, 0}, {w - s, H}));
      d = join(d, bar(p, {s, H + 0.1}, {w - s, -0.1}));
      break;
    case '2': {
      // The top of a bowl, kept above its middle and down its right side, a diagonal and a foot.
      const double bowl = ring(p, {w / 2, H * 0.70}, {w / 2 - s, H * 0.30 - s}, 0.55);
      const double kept = std::min(H * 0.70 - p.y, std::max(w / 2 - p.x, H * 0.52 - p.y));
      d = std::max(bowl, kept);
      d = join(d, bar(p, {w - s * 1.1, H * 0.56}, {s * 0.9, s * 1.2}));
      d = join(d, bar(p, {0, s}, {w, s}));
      break;
    }
    default:
      return 1e9;
  }
  // Every glyph is cut flat at the baseline and the cap line, and kept within its width.
  return std::max({d, std::abs(p.y - H / 2) - H / 2, std::abs(p.x - w / 2) - w / 2});
}

}  // namespace

double textWidth(std::string_view text) {
  double x = 0;
  for (char c : text)
    if (const Glyph* g = find(c)) x += g->width + Spacing;
  return x > 0 ? x - Spacing : 0;
}

double textDistance(std::string_view text, Vec2 p) {
  double x = 0, d = 1e9;
  for (char c : text) {
    const Glyph* g = find(c);
    if (!g) continue;
    // Only the glyphs near the point matter.
    if (p.x > x - 1.0 && p.x < x + g->width + 1.0)
      d = std::min(d, glyph(c, g->width, {p.x - x, p.y}));
    x += g->width + Spacing;
  }
  return d;
}

}  // namespace mediagen
