/*
 * Computes signed distances from a point to simple shapes, negative inside. outlineDistance does
 * the work for both flat polygons and solids of revolution, while extrudeRounded gives depth to a
 * distance already found in the plane. The smooth functions blend two such distances into one, so
 * results can be nested freely; no state is kept between calls.
 */
#include "sdf.h"

#include <cmath>

namespace mediagen::sdf {

double sphere(Vec3 p, Vec3 centre, double radius) {
  return length(p - centre) - radius;
}

double ellipsoid(Vec3 p, Vec3 centre, Vec3 radii) {
  const Vec3 q = p - centre;
  const Vec3 s{q.x / radii.x, q.y / radii.y, q.z / radii.z};
  const Vec3 s2{s.x / radii.x, s.y / radii.y, s.z / radii.z};
  const double k0 = length(s), k1 = length(s2);
  // k1 is 0 only at the centre, where the quotient is undefined; the nearest surface there is the
  // smallest radius away.
  return k1 > 0 ? k0 * (k0 - 1) / k1 : -std::min({radii.x, radii.y, radii.z});
}

double roundCone(Vec3 p, Vec3 a, Vec3 b, double ra, double rb) {
  const Vec3 ab = b - a;
  // a and b must differ, or this divides zero by zero. Clamping t rounds off both ends.
  const double t = clamp01(dot(p - a, ab) / dot(ab, ab));
  return length(p - (a + ab * t)) - mix(ra, rb, t);
}

double box(Vec3 p, Vec3 centre, Vec3 halfSize) {
  const Vec3 q{std::abs(p.x - centre.x) - halfSize.x, std::abs(p.y - centre.y) - halfSize.y,
               std::abs(p.z - centre.z) - halfSize.z};
  const Vec3 outside{std::max(q.x, 0.0), std::max(q.y, 0.0), std::max(q.z, 0.0)};
  // One of the two terms is always zero: the first inside the box, the second outside.
  return length(outside) + std::min(std::max({q.x, q.y, q.z}), 0.0);
}

// Distance to the outline's edges with the sign of the winding test; edges on the y axis can
// be left out of the distance (the axis of a solid of revolution is no surface).
static double outlineDistance(const std::vector<Vec2>& v, Vec2 p, bool skipAxis) {
  double d = 1e30;
  double sign = 1;
  for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
    const Vec2 e = v[j] - v[i], w = p - v[i];
    // A skipped axis edge still takes part in the sign test below, which needs the closed outline.
    if (!(skipAxis && std::abs(v[i].x) < 1e-9 && std::abs(v[j].x) < 1e-9)) {
      const Vec2 b = w - e * clamp01(dot(w, e) / dot(e, e));
      d = std::min(d, dot(b, b));
    }
    const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
    // Each edge crossed by a ray from p flips the sign, so an odd number of crossings means
    // inside, whichever way the outline runs.
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
  }
  return sign * std::sqrt(d);
}

double polygon(const std::vector<Vec2>& outline, Vec2 p) {
  return outlineDistance(outline, p, false);
}

double extrudeRounded(double d2, double z, double halfDepth, double radius) {
  const Vec2 w{d2 + radius, std::abs(z) - halfDepth + radius};
  return std::min(std::max(w.x, w.y), 0.0) + length(Vec2{std::max(w.x, 0.0), std::max(w.y, 0.0)}) -
         radius;
}

double revolve(const std::vector<Vec2>& profile, Vec3 p) {
  return outlineDistance(profile, Vec2{std::sqrt(p.x * p.x + p.z * p.z), p.y}, true);
}

double smoothUnion(double a, double b, double k) {
  // k must be positive. Distances k or more apart give the plain minimum; equal ones sink by k /
  // 4, so 0 and 0 with k = 0.4 give -0.1.
  const double h = std::max(k - std::abs(a - b), 0.0) / k;
  return std::min(a, b) - h * h * k * 0.25;
}

double smoothSubtract(double a, double b, double k) {
  return -smoothUnion(-a, b, k);
}

}  // namespace mediagen::sdf
