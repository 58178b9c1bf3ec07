// Set 1: turned wooden pieces in the classic tournament pattern. Each body is a surface of
// revolution; the king's cross, the queen's crown points and the rook's battlements are added
// parts; the bishop's mitre and the knight's head are sculpted as signed distances.
#include <cmath>

#include "pieces.h"
#include "sdf.h"

namespace mediagen {
namespace {

constexpr double GrainLength = 3.0;  // profile length covered by one height of the wood bitmap

// How finely the surfaces follow the shapes.
struct Fineness {
  int segments;       // steps round a turned body
  double tolerance;   // how far a turned profile may stray from its curve
  double maxStep;     // longest step along a turned profile
  int crownSegments;  // steps round each of the queen's crown points
  int merlonSteps;    // steps along each of the rook's merlons
  double mitreCell;   // sampling steps of the sculpted parts
  double horseCell;
  double sculptError;  // squared distance a simplification step may move their surface
};

Fineness finenessOf(Detail detail) {
  if (detail == Detail::Picture) return {36, 0.004, 0.25, 16, 8, 0.02, 0.028, 1.2e-4};
  return {16, 0.045, 0.8, 6, 2, 0.02, 0.028, 1.5e-2};
}

LatheStyle turned(const Fineness& f) {
  LatheStyle style;
  style.segments = f.segments;
  style.tolerance = f.tolerance;
  style.maxStep = f.maxStep;
  style.vLength = GrainLength;
  return style;
}

// The foot shared by every piece: a disc of radius R with a bevelled edge, a bead and a cove
// that narrows to the stem; ends at (stemRadius, height of the cove top).
void foot(Profile& p, double R, double stemRadius) {
  const double s = R / 1.2;
  p.corner(0, 0)
      .corner(R, 0)
      .corner(R, 0.10 * s)
      .smooth(R - 0.04 * s, 0.15 * s)
      .smooth(R - 0.03 * s, 0.24 * s)
      .smooth(R - 0.09 * s, 0.33 * s)
      .corner(R - 0.17 * s, 0.37 * s)
      .corner(R - 0.22 * s, 0.39 * s)
      .smooth(R - 0.27 * s, 0.44 * s)
      .smooth(R - 0.30 * s, 0.52 * s)
      .corner(R - 0.26 * s, 0.56 * s)
      .corner(R - 0.36 * s, 0.58 * s)
      .smooth(stemRadius + 0.18 * s, 0.72 * s);
}

// A ring-shaped block between radii r0 < r1, heights y0 < y1 and angles a0 < a1 (radians),
// closed on every side but the bottom.
Mesh ringSector(double r0, double r1, double y0, double y1, double a0, double a1, int steps) {
  Mesh m;
  const auto point = [](double r, double y, double a) {
    return Vec3{r * std::cos(a), y, r * std::sin(a)};
  };
  const auto radial = [](double a) { return Vec3{std::cos(a), 0, std::sin(a)}; };
  const auto uvOf = [&](Vec3 p) {
    return Vec2{std::atan2(p.z, p.x) / (2 * Pi) * 3, -p.y / GrainLength};
  };
  const auto add = [&](Vec3 p, Vec3 n) { return m.add({p, n, uvOf(p)}); };
  for (int i = 0; i < steps; ++i) {
    const double a = a0 + (a1 - a0) * i / steps, b = a0 + (a1 - a0) * (i + 1) / steps;
    // Outer and inner walls, smooth round the axis.
    m.addQuad(add(point(r1, y0, a), radial(a)), add(point(r1, y1, a), radial(a)),
              add(point(r1, y1, b), radial(b)), add(point(r1, y0, b), radial(b)));
    m.addQuad(add(point(r0, y0, a), -radial(a)), add(point(r0, y0, b), -radial(b)),
              add(point(r0, y1, b), -radial(b)), add(point(r0, y1, a), -radial(a)));
    // Top.
    const Vec3 up{0, 1, 0};
    m.addQuad(add(point(r0, y1, a), up), add(point(r0, y1, b), up), add(point(r1, y1, b), up),
              add(point(r1, y1, a), up));
  }
  // The two cut ends.
  const Vec3 n0 = Vec3{std::sin(a0), 0, -std::cos(a0)}, n1 = Vec3{-std::sin(a1), 0, std::cos(a1)};
  m.addQuad(add(point(r0, y0, a0), n0), add(point(r0, y1, a0), n0), add(point(r1, y1, a0), n0),
            add(point(r1, y0, a0), n0));
  m.addQuad(add(point(r0, y0, a1), n1), add(point(r1, y0, a1), n1), add(point(r1, y1, a1), n1),
            add(point(r0, y1, a1), n1));
  return m;
}

Mesh king(const Fineness& f) {
  Profile p;
  foot(p, 1.30, 0.46);
  p.smooth(0.62, 1.05)
      .smooth(0.52, 1.55)
      .smooth(0.46, 2.15)
      .smooth(0.45, 2.55)
      .corner(0.49, 2.74)
      // Collar: a wide ring over a narrow one.
      .corner(0.68, 2.78)
      .smooth(0.72, 2.86)
      .corner(0.68, 2.94)
      .corner(0.52, 2.97)
      .corner(0.60, 3.00)
      .smooth(0.62, 3.05)
      .corner(0.58, 3.10)
      .corner(0.45, 3.12)
      // The head widens upwards to a rim and a low dome.
      .smooth(0.49, 3.35)
      .smooth(0.60, 3.68)
      .corner(0.72, 3.92)
      .corner(0.75, 3.98)
      .corner(0.67, 4.03)
      .smooth(0.50, 4.10)
      .smooth(0.30, 4.16)
      .corner(0, 4.19);
  Mesh m = lathe(p, turned(f));
  // A short knob and the cross.
  Profile knob;
  knob.corner(0, 4.10).corner(0.19, 4.10).smooth(0.21, 4.18).smooth(0.17, 4.26).corner(0, 4.30);
  m.append(lathe(knob, turned(f)));
  const double w = 0.12, arm = 0.35, y0 = 4.24, y1 = 5.0, a0 = 4.52, a1 = 4.76;
  const std::vector<Vec2> cross = {{-w, y0}, {w, y0},  {w, a0},  {arm, a0},  {arm, a1},  {w, a1},
                                   {w, y1},  {-w, y1}, {-w, a1}, {-arm, a1}, {-arm, a0}, {-w, a0}};
  m.append(extrude(cross, -0.11, 0.11, 0.035, 1 / GrainLength));
  return m;
}

Mesh queen(const Fineness& f) {
  Profile p;
  foot(p, 1.25, 0.42);
  p.smooth(0.56, 1.02)
      .smooth(0.47, 1.50)
      .smooth(0.41, 2.05)
      .smooth(0.40, 2.40)
      .corner(0.44, 2.58)
      .corner(0.64, 2.62)
      .smooth(0.68, 2.70)
      .corner(0.64, 2.78)
      .corner(0.48, 2.81)
      .corner(0.56, 2.84)
      .smooth(0.58, 2.89)
      .corner(0.54, 2.94)
      .corner(0.42, 2.96)
      // A cup that flares to the crown's rim.
      .smooth(0.45, 3.20)
      .smooth(0.56, 3.50)
      .corner(0.70, 3.72)
      .corner(0.66, 3.76)
      // Inside the crown, a dome carries the ball.
      .corner(0.50, 3.76)
      .smooth(0.44, 3.86)
      .smooth(0.30, 4.02)
      .smooth(0.14, 4.10)
      .corner(0, 4.12);
  Mesh m = lathe(p, turned(f));
  // The ball on top.
  Profile ball;
  ball.corner(0, 4.06).arc(0, 4.28, 0.18, -70, 90).corner(0, 4.46);
  m.append(lathe(ball, turned(f)));
  // Eight crown points round the rim, leaning outwards.
  for (int i = 0; i < 8; ++i) {
    Profile spike;
    spike.corner(0, -0.05)
        .corner(0.10, -0.05)
        .smooth(0.075, 0.10)
        .smooth(0.035, 0.22)
        .arc(0, 0.28, 0.045, -45, 90)
        .corner(0, 0.325);
    LatheStyle style = turned(f);
    style.segments = f.crownSegments;
    Mesh s = lathe(spike, style);
    rotateZ(s, -0.30);
    translate(s, {0.64, 3.76, 0});
    rotateY(s, 2 * Pi * (i + 0.5) / 8);
    m.append(s);
  }
  return m;
}

Mesh rook(const Fineness& f) {
  constexpr double outer = 0.86, inner = 0.60, rim = 2.72, top = 3.10;
  Profile p;
  foot(p, 1.22, 0.60);
  p.smooth(0.72, 1.00)
      .smooth(0.66, 1.50)
      .smooth(0.64, 1.95)
      .corner(0.66, 2.10)
      .corner(0.80, 2.14)
      .smooth(0.83, 2.20)
      .corner(0.80, 2.26)
      .corner(0.70, 2.28)
      // The turret flares out under the battlements.
      .smooth(0.74, 2.40)
      .corner(outer, 2.50)
      .corner(outer, rim)
      .corner(inner, rim)
      .corner(inner, 2.54)
      .corner(0, 2.54);
  Mesh m = lathe(p, turned(f));
  // Six merlons with gaps between them.
  constexpr int merlons = 6;
  const double gap = 0.36;  // radians
  for (int i = 0; i < merlons; ++i) {
    const double a = 2 * Pi * i / merlons + Pi / merlons;
    m.append(ringSector(inner, outer, rim - 0.01, top, a + gap / 2, a + 2 * Pi / merlons - gap / 2,
                        f.merlonSteps));
  }
  return m;
}

Mesh bishop(const Fineness& f) {
  Profile p;
  foot(p, 1.15, 0.38);
  p.smooth(0.50, 0.98)
      .smooth(0.42, 1.40)
      .smooth(0.37, 1.85)
      .smooth(0.37, 2.08)
      .corner(0.41, 2.22)
      .corner(0.60, 2.26)
      .smooth(0.63, 2.33)
      .corner(0.60, 2.40)
      .corner(0.44, 2.43)
      .corner(0.50, 2.46)
      .smooth(0.52, 2.50)
      .corner(0.48, 2.55)
      .corner(0, 2.55);
  Mesh m = lathe(p, turned(f));

  // The mitre, an egg shape with a slanting slit on its front (towards -z), and its finial.
  Profile mitre;
  mitre.corner(0, 2.50)
      .corner(0.30, 2.50)
      .smooth(0.46, 2.66)
      .smooth(0.53, 2.88)
      .smooth(0.50, 3.12)
      .smooth(0.38, 3.36)
      .smooth(0.20, 3.52)
      .smooth(0.10, 3.58)
      .smooth(0.12, 3.64)
      .smooth(0.13, 3.72)
      .smooth(0.08, 3.81)
      .corner(0, 3.83);
  const std::vector<Vec2> outline = mitre.polyline(0.03);
  const Vec3 slitCentre{0, 3.02, 0}, slitNormal = normalize(Vec3{1, 1.15, 0});
  const auto shape = [&](Vec3 q) {
    const double body = sdf::revolve(outline, q);
    const double slab = std::abs(dot(q - slitCentre, slitNormal)) - 0.045;
    const double slit = std::max(slab, q.z - 0.12);
    return sdf::smoothSubtract(body, slit, 0.02);
  };
  const auto uv = [](Vec3 q, Vec3) {
    return Vec2{std::atan2(q.z, q.x) / (2 * Pi), -q.y / GrainLength};
  };
  m.append(
      polygonise(shape, {-0.62, 2.45, -0.62}, {0.62, 3.90, 0.62}, f.mitreCell, uv, f.sculptError));
  return m;
}

Mesh pawn(const Fineness& f) {
  Profile p;
  foot(p, 1.00, 0.30);
  p.smooth(0.42, 0.80)
      .smooth(0.34, 1.15)
      .smooth(0.30, 1.42)
      .corner(0.33, 1.52)
      .corner(0.52, 1.56)
      .smooth(0.55, 1.62)
      .corner(0.52, 1.68)
      .corner(0.30, 1.71)
      .smooth(0.24, 1.76)
      .arc(0, 2.13, 0.43, -56, 90)
      .corner(0, 2.56);
  return lathe(p, turned(f));
}

// The horse's head and neck, looking towards +z: a side outline (z, y) extruded across x with
// a width that follows the animal (a round neck narrowing to the throat, broad cheeks, a face
// that tapers to the muzzle), then ears, forelock, a tufted mane, eyes, nostrils and the mouth.
double horse(Vec3 q) {
  static const std::vector<Vec2> outline = {
      {-0.64, 0.30}, {0.64, 0.30},  {0.68, 1.05},  {0.80, 1.45}, {0.78, 1.80},  {0.62, 2.05},
      {0.75, 2.12},  {1.05, 2.12},  {1.30, 2.20},  {1.42, 2.38}, {1.44, 2.62},  {1.32, 2.80},
      {0.96, 3.08},  {0.62, 3.36},  {0.40, 3.47},  {0.15, 3.42}, {-0.10, 3.22}, {-0.35, 2.85},
      {-0.55, 2.35}, {-0.68, 1.80}, {-0.72, 1.25}, {-0.70, 0.90}};
  // Back line of the neck, where the mane grows: from behind the ears down to the base.
  static const std::vector<Vec3> maneLine = {
      {0, 3.38, 0.10},  {0, 3.18, -0.12}, {0, 2.95, -0.28}, {0, 2.70, -0.42}, {0, 2.45, -0.53},
      {0, 2.20, -0.61}, {0, 1.95, -0.67}, {0, 1.70, -0.71}, {0, 1.45, -0.73}, {0, 1.20, -0.74}};

  const Vec2 side{q.z, q.y};
  // Half widths: the neck narrows from the base to the throat; behind the head it stays slim,
  // the head is broadest over the cheeks and narrows along the face to the muzzle.
  const double head = smoothstep(1.85, 2.35, q.y);
  const double neckWidth = mix(0.56, 0.31, smoothstep(0.9, 2.1, q.y));
  const double faceWidth = mix(0.31, 0.36, smoothstep(-0.4, 0.3, q.z)) -
                           0.12 * smoothstep(0.55, 1.2, q.z) + 0.03 * smoothstep(1.15, 1.40, q.z);
  const double halfWidth = mix(neckWidth, faceWidth, head);
  double d = sdf::extrudeRounded(sdf::polygon(outline, side), q.x, halfWidth, 0.8 * halfWidth);
  // Cheeks, wider than the face and the neck.
  for (double sx : {-1.0, 1.0})
    d = sdf::smoothUnion(d, sdf::ellipsoid(q, {0.22 * sx, 2.58, 0.36}, {0.30, 0.36, 0.38}), 0.12);
  // Ears and a forelock.
  for (double sx : {-1.0, 1.0}) {
    d = sdf::smoothUnion(
        d, sdf::roundCone(q, {0.15 * sx, 3.30, 0.28}, {0.23 * sx, 3.80, 0.16}, 0.10, 0.025), 0.08);
  }
  d = sdf::smoothUnion(d, sdf::ellipsoid(q, {0, 3.42, 0.44}, {0.12, 0.08, 0.14}), 0.06);
  // The mane: a crest along the back line, and at every point of it a lock that starts full,
  // thins out down the neck and stands out behind it, falling to either side in turn as a
  // plaited mane does.
  for (std::size_t i = 0; i + 1 < maneLine.size(); ++i) {
    const Vec3 a = maneLine[i], b = maneLine[i + 1];
    const Vec3 along = normalize(b - a), out{0, -along.z, along.y};
    const Vec3 aside{i % 2 ? 0.07 : -0.07, 0, 0};
    d = sdf::smoothUnion(d, sdf::roundCone(q, a, b, 0.12, 0.12), 0.06);
    d = sdf::smoothUnion(
        d, sdf::roundCone(q, a, a + along * 0.24 + out * 0.12 + aside, 0.13, 0.035), 0.04);
  }
  // Eyes: a socket with the eyeball in it. Nostrils and the mouth line.
  for (double sx : {-1.0, 1.0}) {
    const Vec3 eye{0.24 * sx, 2.93, 0.76};
    d = sdf::smoothSubtract(d, sdf::sphere(q, eye, 0.10), 0.04);
    d = sdf::smoothUnion(d, sdf::sphere(q, eye, 0.055), 0.015);
    d = sdf::smoothSubtract(d, sdf::sphere(q, {0.15 * sx, 2.56, 1.42}, 0.055), 0.02);
  }
  d = sdf::smoothSubtract(d, sdf::box(q, {0, 2.33, 1.30}, {0.6, 0.016, 0.22}), 0.02);
  return std::max(d, 0.78 - q.y);  // a flat underside, hidden in the base
}

Mesh knight(const Fineness& f) {
  Profile p;
  foot(p, 1.15, 0.62);
  p.smooth(0.78, 0.80).corner(0.74, 0.86).corner(0, 0.86);
  Mesh m = lathe(p, turned(f));
  const auto uv = [](Vec3 q, Vec3) { return Vec2{q.z / GrainLength + 0.5, -q.y / GrainLength}; };
  m.append(
      polygonise(horse, {-0.70, 0.70, -1.05}, {0.70, 3.92, 1.58}, f.horseCell, uv, f.sculptError));
  return m;
}

}  // namespace

Mesh classicPiece(Piece piece, Detail detail) {
  const Fineness f = finenessOf(detail);
  switch (piece) {
    case Piece::King:
      return king(f);
    case Piece::Queen:
      return queen(f);
    case Piece::Rook:
      return rook(f);
    case Piece::Knight:
      return knight(f);
    case Piece::Bishop:
      return bishop(f);
    case Piece::Pawn:
      return pawn(f);
  }
  return {};
}

}  // namespace mediagen
