// Small vector types for the media generator: plain doubles, value semantics.
#pragma once

#include <algorithm>
#include <cmath>

namespace mediagen {

constexpr double Pi = 3.14159265358979323846;

struct Vec2 {
  double x = 0, y = 0;
};

struct Vec3 {
  double x = 0, y = 0, z = 0;
};

constexpr Vec2 operator+(Vec2 a, Vec2 b) {
  return {a.x + b.x, a.y + b.y};
}
constexpr Vec2 operator-(Vec2 a, Vec2 b) {
  return {a.x - b.x, a.y - b.y};
}
constexpr Vec2 operator*(Vec2 a, double s) {
  return {a.x * s, a.y * s};
}
constexpr double dot(Vec2 a, Vec2 b) {
  return a.x * b.x + a.y * b.y;
}
// The z component of the 3D product: positive when b lies counter-clockwise from a with y upwards,
// so (1, 0) and (0, 1) give 1.
constexpr double cross(Vec2 a, Vec2 b) {
  return a.x * b.y - a.y * b.x;
}
inline double length(Vec2 a) {
  return std::sqrt(dot(a, a));
}
inline Vec2 normalize(Vec2 a) {
  const double l = length(a);
  return l > 0 ? a * (1 / l) : Vec2{};
}

constexpr Vec3 operator+(Vec3 a, Vec3 b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
constexpr Vec3 operator-(Vec3 a, Vec3 b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
constexpr Vec3 operator-(Vec3 a) {
  return {-a.x, -a.y, -a.z};
}
constexpr Vec3 operator*(Vec3 a, double s) {
  return {a.x * s, a.y * s, a.z * s};
}
// Component by component, for tinting one colour by another; use dot for the scalar product.
constexpr Vec3 operator*(Vec3 a, Vec3 b) {
  return {a.x * b.x, a.y * b.y, a.z * b.z};
}
inline Vec3& operator+=(Vec3& a, Vec3 b) {
  return a = a + b;
}
constexpr double dot(Vec3 a, Vec3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
// Swapping the arguments flips the result. For two sides of a triangle its length is twice the
// area, and its direction follows the winding.
constexpr Vec3 cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length(Vec3 a) {
  return std::sqrt(dot(a, a));
}
// A zero vector stays zero instead of dividing by zero. simplify relies on this: a triangle
// without area yields a dot product of 0, which fails its facing tests.
inline Vec3 normalize(Vec3 a) {
  const double l = length(a);
  return l > 0 ? a * (1 / l) : Vec3{};
}
// t is not clamped, so values outside 0 to 1 extrapolate; callers use clamp01 where that matters.
inline Vec3 lerp(Vec3 a, Vec3 b, double t) {
  return a + (b - a) * t;
}

inline double clamp01(double v) {
  return std::clamp(v, 0.0, 1.0);
}
inline double mix(double a, double b, double t) {
  return a + (b - a) * t;
}
// e0 and e1 must differ. Flat at both ends: smoothstep(0, 1, 0.25) is 0.0625 * 2.5 = 0.15625.
inline double smoothstep(double e0, double e1, double x) {
  const double t = clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

// Rotations about the coordinate axes, right-hand rule in a y-up frame.
inline Vec3 rotateX(Vec3 p, double a) {
  const double c = std::cos(a), s = std::sin(a);
  return {p.x, c * p.y - s * p.z, s * p.y + c * p.z};
}
// Angles are in radians. The minus sits on the other sine than in rotateX and rotateZ because the
// right-hand order runs from z to x: a quarter turn takes (0, 0, 1) to (1, 0, 0).
inline Vec3 rotateY(Vec3 p, double a) {
  const double c = std::cos(a), s = std::sin(a);
  return {c * p.x + s * p.z, p.y, -s * p.x + c * p.z};
}
inline Vec3 rotateZ(Vec3 p, double a) {
  const double c = std::cos(a), s = std::sin(a);
  return {c * p.x - s * p.y, s * p.x + c * p.y, p.z};
}

}  // namespace mediagen
