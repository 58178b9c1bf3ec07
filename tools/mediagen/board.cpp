#include "board.h"

#include <cmath>

#include "glyphs.h"
#include "sdf.h"

namespace mediagen {
namespace {

// Texture coordinates projected along each vertex normal's main axis, `scale` bitmaps per unit.
void boxMapping(Mesh& mesh, double scale) {
  for (auto& v : mesh.vertices) {
    const Vec3 p = v.position, n = v.normal;
    const double ax = std::abs(n.x), ay = std::abs(n.y), az = std::abs(n.z);
    if (ay >= ax && ay >= az)
      v.uv = {p.x * scale, -p.z * scale};
    else if (ax >= az)
      v.uv = {p.z * scale, -p.y * scale};
    else
      v.uv = {p.x * scale, -p.y * scale};
  }
}

}  // namespace

Mesh squareTile() {
  constexpr double half = 1.5, thickness = 0.2, bevel = 0.05;
  const std::vector<Vec2> square = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
  Mesh m = extrude(square, -thickness, 0, bevel, 1);
  rotateX(m, -Pi / 2);  // the outline's plane becomes the x-z plane, the top at y = 0
  for (auto& v : m.vertices)
    v.uv = {(v.position.x + half) / (2 * half), (half - v.position.z) / (2 * half)};
  return m;
}

Mesh boardFrame() {
  // The cross-section, walked from the middle of the slab's underside out, round the frame and
  // down its inner wall to the squares' undersides. Distances are from the board's centre to
  // the middle of a side; a four-sided lathe turned by 45 degrees makes them a square. The
  // slab has no top: the squares cover it from edge to edge, and a top would only be drawn
  // over by them in every frame.
  const double k = std::sqrt(2.0);
  Profile p;
  const double section[][2] = {{0, -1.0},     {13.25, -1.0}, {13.6, -0.75}, {13.6, -0.05},
                               {13.45, 0.12}, {13.3, 0.16},  {12.3, 0.16},  {12.12, 0.10},
                               {12.0, 0.0},   {12.0, -0.2}};
  for (const auto& s : section) p.corner(s[0] * k, s[1]);
  LatheStyle style;
  style.segments = 4;
  style.faceted = true;
  style.tolerance = 0.01;
  style.maxStep = 100;
  Mesh m = lathe(p, style);
  rotateY(m, Pi / 4);
  boxMapping(m, 1 / 6.0);
  return m;
}

Mesh skyDome() {
  constexpr double radius = 60;
  // Walked from the zenith down, so that the faces look inwards.
  Profile p;
  p.corner(0, radius);
  for (int i = 1; i < 24; ++i) {
    const double a = Pi / 2 - Pi * i / 24;
    p.smooth(radius * std::cos(a), radius * std::sin(a));
  }
  p.corner(0, -radius);
  LatheStyle style;
  style.segments = 48;
  style.tolerance = 0.2;
  style.maxStep = 8;
  style.vLength = Pi * radius;
  Mesh m = lathe(p, style);
  for (auto& v : m.vertices) v.normal = normalize(-v.position);  // exactly towards the eye
  return m;
}

Mesh titleLetters() {
  constexpr char title[] = "KORVELAN";
  const double width = textWidth(title);
  constexpr double halfDepth = 0.36, rounding = 0.09;
  const auto shape = [&](Vec3 q) {
    const double d2 = textDistance(title, {q.x + width / 2, q.y + CapHeight / 2});
    return sdf::extrudeRounded(d2, q.z, halfDepth, rounding);
  };
  const auto uv = [](Vec3 q, Vec3) { return Vec2{q.x / 4 + q.z / 8, -q.y / 4}; };
  const Vec3 margin{0.15, 0.15, 0.15};
  return polygonise(shape, Vec3{-width / 2, -CapHeight / 2, -halfDepth} - margin,
                    Vec3{width / 2, CapHeight / 2, halfDepth} + margin, 0.04, uv, 6e-3);
}

}  // namespace mediagen
