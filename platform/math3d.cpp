/*
 * Builds, combines and applies row-vector matrices on top of glm, and tests rays against
 * triangles. The builders write elements through `at`, by row and column as on paper, so the
 * translation goes into row 4. Because glm's columns hold these rows, glm's matrix-times-vector
 * expression gives the row-vector product without any transposing. The functions are independent
 * of one another and keep no state.
 */
#include "platform/math3d.h"

#include <cmath>

namespace korvelan::platform {

Matrix identity() {
  return Matrix(1.0f);
}

Matrix translation(float x, float y, float z) {
  Matrix m(1.0f);
  at(m, 4, 1) = x;
  at(m, 4, 2) = y;
  at(m, 4, 3) = z;
  return m;
}

Matrix scaling(float x, float y, float z) {
  Matrix m(1.0f);
  at(m, 1, 1) = x;
  at(m, 2, 2) = y;
  at(m, 3, 3) = z;
  return m;
}

Matrix rotationX(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  Matrix m(1.0f);
  at(m, 2, 2) = c;
  at(m, 2, 3) = s;
  at(m, 3, 2) = -s;
  at(m, 3, 3) = c;
  return m;
}

Matrix rotationY(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  Matrix m(1.0f);
  at(m, 1, 1) = c;
  at(m, 1, 3) = -s;
  at(m, 3, 1) = s;
  at(m, 3, 3) = c;
  return m;
}

Matrix rotationZ(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  Matrix m(1.0f);
  at(m, 1, 1) = c;
  at(m, 1, 2) = s;
  at(m, 2, 1) = -s;
  at(m, 2, 2) = c;
  return m;
}

Matrix lookAtLH(const Vec3& eye, const Vec3& target, const Vec3& up) {
  const Vec3 zAxis = glm::normalize(target - eye);
  // `up` must not be parallel to the viewing direction, nor `target` equal `eye`: the vector to
  // normalise would be zero and the axes NaN.
  const Vec3 xAxis = glm::normalize(glm::cross(up, zAxis));
  const Vec3 yAxis = glm::cross(zAxis, xAxis);
  Matrix m(1.0f);
  for (int row = 1; row <= 3; ++row) {
    at(m, row, 1) = xAxis[row - 1];
    at(m, row, 2) = yAxis[row - 1];
    at(m, row, 3) = zAxis[row - 1];
  }
  // Row 4 is the eye measured along each axis and negated, which moves the eye to the origin.
  at(m, 4, 1) = -glm::dot(xAxis, eye);
  at(m, 4, 2) = -glm::dot(yAxis, eye);
  at(m, 4, 3) = -glm::dot(zAxis, eye);
  return m;
}

Matrix perspectiveFovLH(float fovY, float aspect, float zNear, float zFar) {
  const float yScale = 1.0f / std::tan(fovY / 2.0f);
  const float xScale = yScale / aspect;
  Matrix m(0.0f);
  at(m, 1, 1) = xScale;
  at(m, 2, 2) = yScale;
  // With zNear = 1 and zFar = 101 this is 1.01 and element (4, 3) is −1.01: z = 1 gives 0, and z =
  // 101 gives 101, which divided by w = z is 1.
  at(m, 3, 3) = zFar / (zFar - zNear);
  at(m, 3, 4) = 1.0f;
  at(m, 4, 3) = -zNear * zFar / (zFar - zNear);
  return m;
}

// glm multiplies column vectors; with the storage described in the header its product b * a is
// the row-vector product a × b.
Matrix multiply(const Matrix& a, const Matrix& b) {
  return b * a;
}

bool inverse(const Matrix& m, Matrix& out) {
  const float det = glm::determinant(m);
  // Only an exactly zero or non-finite determinant is refused; a nearly singular matrix is still
  // inverted.
  if (det == 0.0f || !std::isfinite(det)) return false;
  out = glm::inverse(m);
  return true;
}

Vec4 transform(const Vec3& p, const Matrix& m) {
  return m * Vec4(p, 1.0f);
}

Vec3 transformCoord(const Vec3& p, const Matrix& m) {
  const Vec4 r = m * Vec4(p, 1.0f);
  return Vec3(r) / r.w;
}

Vec3 transformNormal(const Vec3& n, const Matrix& m) {
  // With w = 0 the translation row adds nothing. The result is not normalised again, so scaling
  // changes its length.
  return Vec3(m * Vec4(n, 0.0f));
}

// Möller–Trumbore: solve orig + t·dir = v0 + u·e1 + v·e2 by Cramer's rule.
bool intersectTri(const Vec3& v0, const Vec3& v1, const Vec3& v2, const Vec3& orig, const Vec3& dir,
                  float* u, float* v, float* dist) {
  const Vec3 e1 = v1 - v0;
  const Vec3 e2 = v2 - v0;
  const Vec3 p = glm::cross(dir, e2);
  const float det = glm::dot(e1, p);
  if (det == 0.0f) return false;  // the ray runs in the triangle's plane
  const float invDet = 1.0f / det;
  const Vec3 t = orig - v0;
  const float bu = glm::dot(t, p) * invDet;
  if (bu < 0.0f || bu > 1.0f) return false;
  const Vec3 q = glm::cross(t, e1);
  const float bv = glm::dot(dir, q) * invDet;
  if (bv < 0.0f || bu + bv > 1.0f) return false;
  // The distance counts in lengths of `dir`: with `dir` = (0, 0, 2), a hit 6 units away gives 3.
  const float d = glm::dot(e2, q) * invDet;
  if (d < 0.0f) return false;
  if (u) *u = bu;
  if (v) *v = bv;
  if (dist) *dist = d;
  return true;
}

}  // namespace korvelan::platform
