// Set 2: modern pieces cut with flat facets. Octagonal bodies on an octagonal plinth, a square
// rook, an angular knight cut from a plank, crown spikes and a block cross.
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

Mesh knight() {
  Profile p;
  plinth(p, 1.05);
  p.corner(0.70, 0.42).corner(0.66, 0.62).corner(0, 0.62);
  Mesh m = octagonal(p);
  // The head in profile (forward, up), looking towards +z: neck, chest, jaw, muzzle, brow,
  // ears and the stepped mane.
  const std::vector<Vec2> head = {
      {-0.60, 0.55}, {0.58, 0.55},  {0.72, 1.35},  {0.55, 1.95},  {1.30, 2.05},  {1.45, 2.30},
      {1.40, 2.60},  {0.75, 3.10},  {0.52, 3.30},  {0.42, 3.62},  {0.24, 3.30},  {0.08, 3.30},
      {-0.14, 3.10}, {-0.30, 3.02}, {-0.34, 2.80}, {-0.52, 2.66}, {-0.56, 2.40}, {-0.72, 2.20},
      {-0.74, 1.90}, {-0.80, 1.60}, {-0.72, 1.20}};
  Mesh h = extrude(head, -0.36, 0.36, 0.08, 1 / GrainLength);
  rotateY(h, -Pi / 2);  // the outline's forward axis becomes +z
  m.append(h);
  // Eyes: small square studs on both cheeks.
  for (double sx : {-1.0, 1.0}) {
    const double x0 = sx > 0 ? 0.34 : -0.40, x1 = sx > 0 ? 0.40 : -0.34;
    m.append(box({x0, 2.70, 0.80}, {x1, 2.82, 0.92}, 0.015, 1 / GrainLength));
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
  // A faceted spindle rising to a point, with a small bead on the tip.
  Profile spindle;
  spindle.corner(0, 2.25)
      .corner(0.34, 2.25)
      .corner(0.56, 2.62)
      .corner(0.56, 2.92)
      .corner(0.34, 3.30)
      .corner(0.06, 3.62)
      .corner(0, 3.64);
  m.append(octagonal(spindle));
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
