// Set 2: modern pieces cut with flat facets. Octagonal bodies on an octagonal plinth, a square
// rook, an angular knight built from faceted sections (neck, head, ears and a toothed mane), a
// bishop's mitre with a slit, crown spikes and a block cross.
#include <cmath>

#include "pieces.h"

namespace mediagen {
namespace {

constexpr double GrainLength = 3.0;

LatheStyle facets(int segments) {
  LatheStyle style;
  style.segments = segments;
  style.faceted = true;
  style.tolerance = 0.02;
  style.maxStep = 1.0;
  style.uRepeat = 2;
  style.vLength = GrainLength;
  return style;
}

// Turned so that a flat side faces the player (-z) rather than an edge.
Mesh octagonal(const Profile& p) {
  Mesh m = lathe(p, facets(8));
  rotateY(m, Pi / 8);
  return m;
}

// A ball of octagonal rings round (0, centre), from a corner just below it.
Mesh ball(double centre, double radius, double below) {
  Profile p;
  p.corner(0, centre - below);
  for (int i = 1; i < 6; ++i) {
    const double a = -Pi / 2 + Pi * i / 6;
    p.corner(radius * std::cos(a), centre + radius * std::sin(a));
  }
  p.corner(0, centre + radius);
  return octagonal(p);
}

// The plinth: a low octagon with a bevelled top, ending at the column's foot.
void plinth(Profile& p, double R) {
  p.corner(0, 0).corner(R, 0).corner(R, 0.20).corner(R - 0.16, 0.32).corner(R - 0.30, 0.34);
}

Mesh pawn() {
  Profile p;
  plinth(p, 0.95);
  p.corner(0.56, 0.40)
      .corner(0.36, 1.30)
      .corner(0.58, 1.36)
      .corner(0.58, 1.46)
      .corner(0.30, 1.52)
      .corner(0, 1.52);
  Mesh m = octagonal(p);
  m.append(ball(1.92, 0.46, 0.47));
  return m;
}

Mesh rook() {
  // A square tower: four facets round the axis, turned so that a flat side faces the player.
  // Radii here reach the corners, half sides are radius / sqrt(2).
  constexpr double top = 1.34, y0 = 2.58, y1 = 3.02;
  Profile p;
  p.corner(0, 0)
      .corner(1.42, 0)
      .corner(1.42, 0.22)
      .corner(1.22, 0.36)
      .corner(1.12, 0.38)
      .corner(1.00, 2.18)
      .corner(top, 2.34)
      .corner(top, y0)
      .corner(0, y0);
  Mesh m = lathe(p, facets(4));
  rotateY(m, Pi / 4);
  // Battlements: a merlon on each corner and one in the middle of each side.
  const double h = top / std::sqrt(2.0), t = 0.26, corner = 0.36;
  for (int side = 0; side < 4; ++side) {
    Mesh merlons = box({h - corner, y0 - 0.02, h - corner}, {h, y1, h}, 0.03, 1 / GrainLength);
    merlons.append(box({-0.17, y0 - 0.02, h - t}, {0.17, y1, h}, 0.03, 1 / GrainLength));
    rotateY(merlons, Pi / 2 * side);
    m.append(merlons);
  }
  return m;
}

// A rectangle round `centre` with its corners cut: half sizes a along the unit vector u and b
// along v, cuts of c; eight points, in the same order for every ring.
std::vector<Vec3> cutRectangle(Vec3 centre, Vec3 u, Vec3 v, double a, double b, double c) {
  const Vec2 k[8] = {{a, b - c},  {a - c, b},  {c - a, b},  {-a, b - c},
                     {-a, c - b}, {c - a, -b}, {a - c, -b}, {a, c - b}};
  std::vector<Vec3> ring;
  for (Vec2 p : k) ring.push_back(centre + u * p.x + v * p.y);
  return ring;
}

Mesh knight() {
  Profile p;
  plinth(p, 1.05);
  p.corner(0.70, 0.42).corner(0.66, 0.62).corner(0, 0.62);
  Mesh m = octagonal(p);
  const Vec3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
  const double s = 1 / GrainLength;

  // The neck in level sections (height, back, front, half width): it leans back from a broad
  // chest and narrows to the poll.
  struct Level {
    double y, back, front, halfWidth;
  };
  const Level neck[] = {{0.55, -0.56, 0.54, 0.46},
                        {1.30, -0.70, 0.72, 0.42},
                        {2.00, -0.66, 0.46, 0.34},
                        {2.70, -0.50, 0.36, 0.29},
                        {3.14, -0.22, 0.38, 0.27}};
  std::vector<std::vector<Vec3>> rings;
  for (const Level& l : neck) {
    rings.push_back(cutRectangle({0, l.y, (l.back + l.front) / 2}, x, z, l.halfWidth,
                                 (l.front - l.back) / 2, 0.12));
  }
  m.append(loft(rings, s));

  // The head in upright sections (depth, bottom, top, half width): broad over the cheeks,
  // narrowing along the face to the muzzle.
  struct Upright {
    double z, bottom, top, halfWidth;
  };
  const Upright head[] = {{-0.14, 2.48, 3.14, 0.26}, {0.10, 2.06, 3.24, 0.45},
                          {0.50, 2.00, 3.08, 0.42},  {0.95, 2.06, 2.92, 0.28},
                          {1.30, 2.10, 2.70, 0.25},  {1.46, 2.18, 2.58, 0.22}};
  rings.clear();
  for (const Upright& u : head) {
    rings.push_back(cutRectangle({0, (u.bottom + u.top) / 2, u.z}, x, y, u.halfWidth,
                                 (u.top - u.bottom) / 2, 0.10));
  }
  m.append(loft(rings, s));

  // Ears: four-sided points pricked up and out, so that they stand clear from behind too.
  for (double sx : {-1.0, 1.0}) {
    const Vec3 tip{0.33 * sx, 3.76, 0.14};
    m.append(loft({cutRectangle({0.20 * sx, 3.08, 0.10}, x, z, 0.15, 0.14, 0.0),
                   cutRectangle(tip, x, z, 0.0, 0.0, 0.0)},
                  s));
  }
  // The mane: a fin along the back of the neck, narrower than the neck, its locks cut as teeth
  // that point down the neck.
  const std::vector<Vec2> mane = {{-0.14, 3.30}, {-0.58, 3.00}, {-0.44, 2.98}, {-0.74, 2.62},
                                  {-0.60, 2.58}, {-0.84, 2.22}, {-0.69, 2.18}, {-0.88, 1.82},
                                  {-0.72, 1.78}, {-0.86, 1.46}, {-0.50, 1.45}, {-0.40, 2.40},
                                  {-0.20, 2.86}, {0.00, 3.17}};
  Mesh fin = extrude(mane, -0.13, 0.13, 0.04, s);
  rotateY(fin, -Pi / 2);  // the outline's first axis becomes +z
  m.append(fin);
  // Eyes: small square studs on both cheeks.
  for (double sx : {-1.0, 1.0}) {
    const double x0 = sx > 0 ? 0.32 : -0.38, x1 = sx > 0 ? 0.38 : -0.32;
    m.append(box({x0, 2.76, 0.50}, {x1, 2.88, 0.62}, 0.015, s));
  }
  return m;
}

Mesh bishop() {
  Profile p;
  plinth(p, 1.08);
  p.corner(0.60, 0.40)
      .corner(0.40, 2.05)
      .corner(0.64, 2.12)
      .corner(0.64, 2.24)
      .corner(0.34, 2.30)
      .corner(0, 2.30);
  Mesh m = octagonal(p);
  // The mitre: an eight-sided spindle rising to a point, with a small bead on the tip and a
  // slit cut slanting into its front, as deep as a little past the axis. The slit is left
  // between three convex parts: the spindle above it, below it, and behind its far end.
  const double spindle[][2] = {{0.34, 2.25}, {0.58, 2.62}, {0.58, 2.94},
                               {0.36, 3.32}, {0.06, 3.64}, {0.0, 3.66}};
  std::vector<std::vector<Vec3>> rings;
  for (const auto& [r, y] : spindle) {
    std::vector<Vec3> ring;
    for (int k = 0; k < 8; ++k) {
      const double a = Pi / 8 + Pi / 4 * k;  // a flat side towards the player
      ring.push_back({r * std::cos(a), y, r * std::sin(a)});
    }
    rings.push_back(ring);
  }
  const Faces mitre = loftFaces(rings);
  // The slit rises to the right; its walls and its far end face away from the light of play,
  // which comes from the front right, so that it shows as a dark line.
  const Vec3 across = normalize(Vec3{-1, 1.15, 0}), end = normalize(Vec3{-0.8, -0.3, -1});
  const Vec3 centre{0, 3.0, 0.10};
  const double middle = dot(across, centre), halfGap = 0.075;
  const double s = 1 / GrainLength;
  m.append(faceted(clip(mitre, -across, -(middle + halfGap)), s));
  m.append(faceted(clip(mitre, across, middle - halfGap), s));
  m.append(faceted(clip(clip(clip(mitre, -across, -(middle - halfGap)), across, middle + halfGap),
                        end, dot(end, centre)),
                   s));
  Profile bead;
  bead.corner(0, 3.56).corner(0.09, 3.62).corner(0.09, 3.70).corner(0, 3.76);
  m.append(octagonal(bead));
  return m;
}

Mesh queen() {
  Profile p;
  plinth(p, 1.16);
  p.corner(0.64, 0.40)
      .corner(0.42, 2.45)
      .corner(0.68, 2.52)
      .corner(0.68, 2.64)
      .corner(0.44, 2.70)
      .corner(0.78, 3.45)
      .corner(0.78, 3.55)
      .corner(0.56, 3.55)
      .corner(0.32, 3.70)
      .corner(0, 3.70);
  Mesh m = octagonal(p);
  // A spike on every corner of the crown.
  for (int i = 0; i < 8; ++i) {
    Profile spike;
    spike.corner(0, 0).corner(0.13, 0).corner(0, 0.40);
    Mesh s = lathe(spike, facets(4));
    translate(s, {0.78 * std::cos(Pi / 8) - 0.04, 3.52, 0});
    rotateY(s, Pi / 4 * i);
    m.append(s);
  }
  m.append(ball(3.86, 0.22, 0.24));
  return m;
}

Mesh king() {
  Profile p;
  plinth(p, 1.22);
  p.corner(0.68, 0.40)
      .corner(0.46, 2.70)
      .corner(0.72, 2.78)
      .corner(0.72, 2.90)
      .corner(0.48, 2.96)
      .corner(0.78, 3.70)
      .corner(0.78, 3.82)
      .corner(0, 3.82);
  Mesh m = octagonal(p);
  // The block cross: an upright and a bar, square in section.
  const double c = 0.03, s = 1 / GrainLength;
  m.append(box({-0.15, 3.78, -0.15}, {0.15, 4.80, 0.15}, c, s));
  m.append(box({-0.42, 4.22, -0.15}, {0.42, 4.50, 0.15}, c, s));
  return m;
}

}  // namespace

Mesh modernPiece(Piece piece) {
  switch (piece) {
    case Piece::King:
      return king();
    case Piece::Queen:
      return queen();
    case Piece::Rook:
      return rook();
    case Piece::Knight:
      return knight();
    case Piece::Bishop:
      return bishop();
    case Piece::Pawn:
      return pawn();
  }
  return {};
}

}  // namespace mediagen
