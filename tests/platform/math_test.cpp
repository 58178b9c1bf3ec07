/*
 * Holds the matrix, ray, material and light helpers to values worked out by hand. Matrices act on
 * row vectors in a left-handed system, and at() counts rows and columns from 1. The tests read
 * single elements through at() or carry points through transformCoord, which also divides by w, so
 * that projected depths can be compared directly. Vector results go through expectNear, since
 * single-precision sines and roots miss the exact numbers slightly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/material.h"
#include "platform/math3d.h"

namespace korvelan::platform {
namespace {

constexpr float kPi = 3.14159265358979f;

// The three checks don't stop the test, so one wrong vector reports each component that is off.
void expectNear(const Vec3& actual, const Vec3& expected, float tol = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tol);
  EXPECT_NEAR(actual.y, expected.y, tol);
  EXPECT_NEAR(actual.z, expected.z, tol);
}

TEST(Math, RotationsTurnAxesTheLeftHandedWay) {
  // RotationX: y towards z; RotationY: z towards x; RotationZ: x towards y.
  expectNear(transformCoord({0, 1, 0}, rotationX(kPi / 2)), {0, 0, 1});
  expectNear(transformCoord({0, 0, 1}, rotationY(kPi / 2)), {1, 0, 0});
  expectNear(transformCoord({1, 0, 0}, rotationY(kPi / 2)), {0, 0, -1});
  expectNear(transformCoord({1, 0, 0}, rotationZ(kPi / 2)), {0, 1, 0});
  // Element layout as written on paper: RotationY(a) has -sin a at row 1, column 3.
  const Matrix r = rotationY(0.5f);
  // Row 1 is where the x axis goes: (cos a, 0, -sin a), which at a quarter turn is the (0, 0, -1)
  // checked above.
  EXPECT_NEAR(at(r, 1, 3), -std::sin(0.5f), 1e-6f);
  EXPECT_NEAR(at(r, 3, 1), std::sin(0.5f), 1e-6f);
}

TEST(Math, ProductAppliesItsLeftFactorFirst) {
  const Matrix t = translation(1, 0, 0);
  const Matrix r = rotationY(kPi / 2);
  // Translate, then turn: (1, 0, 0) turned a quarter about y lands on (0, 0, -1).
  expectNear(transformCoord({0, 0, 0}, multiply(t, r)), {0, 0, -1});
  // Turn (the origin stays), then translate.
  expectNear(transformCoord({0, 0, 0}, multiply(r, t)), {1, 0, 0});
  // The translation row is 41, 42, 43.
  const Matrix m = translation(3, -4, 5);
  EXPECT_EQ(at(m, 4, 1), 3.0f);
  EXPECT_EQ(at(m, 4, 2), -4.0f);
  EXPECT_EQ(at(m, 4, 3), 5.0f);
  // Scaling comes first: (2 · 1 + 3, 3 · 1 - 4, 4 · 1 + 5) = (5, -1, 9). The other order would
  // scale the shift as well and give (8, -9, 24).
  expectNear(transformCoord({1, 1, 1}, multiply(scaling(2, 3, 4), m)), {5, -1, 9});
}

TEST(Math, LookAtLHOfThePlayCamera) {
  // Eye (0, 23.5, -23.5) looking at (0, 1.5, -1.5): the view axes are x = (1, 0, 0),
  // y = (0, 0.7071, 0.7071), z = (0, -0.7071, 0.7071), and the eye is 22·√2 + 1.5·√2 = 33.234
  // units from the origin's view plane.
  const Matrix v = lookAtLH({0, 23.5f, -23.5f}, {0, 1.5f, -1.5f}, {0, 1, 0});
  const float h = std::sqrt(0.5f);
  // The view axes stand in the columns, so column 2 reads (0, h, h) and column 3 (0, -h, h).
  EXPECT_NEAR(at(v, 1, 1), 1.0f, 1e-5f);
  EXPECT_NEAR(at(v, 2, 2), h, 1e-5f);
  EXPECT_NEAR(at(v, 2, 3), -h, 1e-5f);
  EXPECT_NEAR(at(v, 3, 2), h, 1e-5f);
  EXPECT_NEAR(at(v, 3, 3), h, 1e-5f);
  // Row 4 holds minus the eye's dot product with each axis. For z that is 23.5h + 23.5h = 47 ·
  // 0.70711 = 33.234; for y the two halves cancel.
  EXPECT_NEAR(at(v, 4, 1), 0.0f, 1e-5f);
  EXPECT_NEAR(at(v, 4, 2), 0.0f, 1e-4f);
  EXPECT_NEAR(at(v, 4, 3), 33.2340f, 1e-3f);
  expectNear(transformCoord({0, 23.5f, -23.5f}, v), {0, 0, 0}, 1e-3f);
  expectNear(transformCoord({0, 1.5f, -1.5f}, v), {0, 0, 31.1127f}, 1e-3f);
  // Inverting the view gives back the eye in the translation row.
  Matrix inv;
  ASSERT_TRUE(inverse(v, inv));
  EXPECT_NEAR(at(inv, 4, 2), 23.5f, 1e-3f);
  EXPECT_NEAR(at(inv, 4, 3), -23.5f, 1e-3f);
}

TEST(Math, PerspectiveFovLHMapsDepthToZeroOne) {
  const Matrix p = perspectiveFovLH(0.7853982f, 1.6f, 1.0f, 100.0f);
  // 2.414214 is 1 / tan(π/8), the scale for y; x is divided by the aspect ratio as well.
  EXPECT_NEAR(at(p, 1, 1), 2.414214f / 1.6f, 1e-4f);
  EXPECT_NEAR(at(p, 2, 2), 2.414214f, 1e-4f);
  EXPECT_NEAR(at(p, 3, 3), 100.0f / 99.0f, 1e-5f);
  // This element copies the view depth into w. Depth z then becomes (100/99) · (z - 1) / z, which
  // is 0 at the near plane 1 and 1 at the far plane 100.
  EXPECT_EQ(at(p, 3, 4), 1.0f);
  EXPECT_NEAR(at(p, 4, 3), -100.0f / 99.0f, 1e-5f);
  EXPECT_EQ(at(p, 4, 4), 0.0f);
  EXPECT_NEAR(transformCoord({0, 0, 1}, p).z, 0.0f, 1e-6f);
  EXPECT_NEAR(transformCoord({0, 0, 100}, p).z, 1.0f, 1e-5f);
  // A point on the top edge of the field of view at depth 10 lands on y = 1.
  EXPECT_NEAR(transformCoord({0, 10 * std::tan(0.7853982f / 2), 10}, p).y, 1.0f, 1e-5f);
}

TEST(Math, SingularMatrixHasNoInverse) {
  // Starts from a recognisable matrix, so that a failed inversion writing to its output would
  // show.
  Matrix out = translation(7, 7, 7);
  EXPECT_FALSE(inverse(scaling(1, 0, 1), out));
  EXPECT_EQ(at(out, 4, 1), 7.0f);  // untouched
}

TEST(Helpers, MaterialAndLight) {
  const Material m = initMaterial(0.25f, 0.5f, 0.75f, 0.5f);
  EXPECT_EQ(m.diffuse.b, 0.75f);
  EXPECT_EQ(m.ambient.g, 0.5f);
  EXPECT_EQ(m.ambient.a, 0.5f);
  EXPECT_EQ(m.emissive.r, 0.0f);
  const Light l = initLight(LightType::Directional, -3, -3, 2);
  // The position keeps the three numbers as given, while the direction is the same vector divided
  // by its length, √(9 + 9 + 4) = √22.
  EXPECT_EQ(l.position, Vec3(-3, -3, 2));
  expectNear(l.direction, Vec3(-3, -3, 2) / std::sqrt(22.0f));
  EXPECT_EQ(l.range, 1000.0f);
  EXPECT_EQ(l.diffuse.r, 1.0f);
  EXPECT_EQ(l.attenuation0, 0.0f);
  const ColorValue c = colorFromArgb(0x80FF4000);
  EXPECT_NEAR(c.a, 128 / 255.0f, 1e-6f);
  EXPECT_EQ(c.r, 1.0f);
  EXPECT_NEAR(c.g, 64 / 255.0f, 1e-6f);
  EXPECT_EQ(c.b, 0.0f);
}

// Triangle (0,0,0), (1,0,0), (0,0,1) in the plane y = 0: u runs along x, v along z.
struct RayCase {
  const char* name;
  Vec3 origin, dir;
  bool hit;
  // Compared for hits only; the misses fill them with zeros.
  float u, v, dist;
};

TEST(Math, IntersectTriFollowsTheTwoSidedRule) {
  // Edges count as inside: u + v = 1 hits, 0.6 + 0.6 = 1.2 misses. Distance is measured in lengths
  // of dir, so (0, -2, 0) from height 1 gives 0.5. The slanted ray reaches (0, 2, 0) + 2 · (0.1,
  // -1, 0.2) = (0.2, 0, 0.4).
  const Vec3 a(0, 0, 0), b(1, 0, 0), c(0, 0, 1);
  const RayCase cases[] = {
      {"inside from above", {0.25f, 1, 0.25f}, {0, -1, 0}, true, 0.25f, 0.25f, 1},
      {"inside from below (two-sided)", {0.25f, -1, 0.25f}, {0, 1, 0}, true, 0.25f, 0.25f, 1},
      {"on the long edge", {0.5f, 1, 0.5f}, {0, -1, 0}, true, 0.5f, 0.5f, 1},
      {"on a short edge", {0.5f, 1, 0}, {0, -1, 0}, true, 0.5f, 0, 1},
      {"on a corner", {0, 1, 0}, {0, -1, 0}, true, 0, 0, 1},
      {"origin in the plane (distance 0)", {0.25f, 0, 0.25f}, {0, -1, 0}, true, 0.25f, 0.25f, 0},
      {"unnormalised direction", {0.25f, 1, 0.25f}, {0, -2, 0}, true, 0.25f, 0.25f, 0.5f},
      {"slanted ray", {0, 2, 0}, {0.1f, -1, 0.2f}, true, 0.2f, 0.4f, 2},
      {"outside past the long edge", {0.6f, 1, 0.6f}, {0, -1, 0}, false, 0, 0, 0},
      {"outside before a short edge", {-0.01f, 1, 0.2f}, {0, -1, 0}, false, 0, 0, 0},
      {"triangle behind the ray", {0.25f, 1, 0.25f}, {0, 1, 0}, false, 0, 0, 0},
      {"edge-on, through the triangle", {-1, 0, 0.25f}, {1, 0, 0}, false, 0, 0, 0},
  };
  for (const RayCase& rc : cases) {
    SCOPED_TRACE(rc.name);
    // No case expects -9, so a hit that leaves an output unwritten fails.
    float u = -9, v = -9, dist = -9;
    ASSERT_EQ(intersectTri(a, b, c, rc.origin, rc.dir, &u, &v, &dist), rc.hit);
    if (!rc.hit) continue;
    EXPECT_NEAR(u, rc.u, 1e-5f);
    EXPECT_NEAR(v, rc.v, 1e-5f);
    EXPECT_NEAR(dist, rc.dist, 1e-5f);
  }
}

TEST(Math, IntersectTriIsTheSameForEitherWinding) {
  const Vec3 a(0, 0, 0), b(1, 0, 0), c(0, 0, 1);
  float u1, v1, d1, u2, v2, d2;
  ASSERT_TRUE(intersectTri(a, b, c, {0.1f, 3, 0.7f}, {0, -1, 0}, &u1, &v1, &d1));
  ASSERT_TRUE(intersectTri(a, c, b, {0.1f, 3, 0.7f}, {0, -1, 0}, &u2, &v2, &d2));
  // u belongs to the second corner and v to the third, so swapping b and c swaps them: (0.1, 0.7)
  // becomes (0.7, 0.1).
  EXPECT_NEAR(u1, v2, 1e-6f);
  EXPECT_NEAR(v1, u2, 1e-6f);
  EXPECT_NEAR(d1, 3.0f, 1e-6f);
  EXPECT_NEAR(d2, 3.0f, 1e-6f);
}

}  // namespace
}  // namespace korvelan::platform
