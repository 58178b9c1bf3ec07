// Matrices and vectors in the row-vector reading used throughout the program.
//
// A point is a row vector p transformed as p × M, and in a product A × B the transformation A
// applies first. Views and projections are left-handed (x right, y up, z into the screen) and
// projections map depth to 0 … 1. These are the only conventions the rest of the program sees;
// the device turns them into what OpenGL expects when it draws.
//
// Storage: a Matrix is a glm::mat4 whose glm column i holds row i + 1 of the matrix as written
// here, so element (row r, column c) is m[r - 1][c - 1], the translation row (41, 42, 43) is
// m[3], and the memory layout is exactly the one a shader reads without transposing.
#pragma once

#include <glm/glm.hpp>

namespace korvelan::platform {

using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Matrix = glm::mat4;

// ---- Element access (1-based, as matrices are written on paper)
inline float& at(Matrix& m, int row, int col) {
  return m[row - 1][col - 1];
}
inline float at(const Matrix& m, int row, int col) {
  return m[row - 1][col - 1];
}

// ---- Building matrices
Matrix identity();
Matrix translation(float x, float y, float z);
Matrix scaling(float x, float y, float z);
Matrix rotationX(float angle);  // radians; positive turns y towards z
Matrix rotationY(float angle);  // radians; positive turns z towards x
Matrix rotationZ(float angle);  // radians; positive turns x towards y
Matrix lookAtLH(const Vec3& eye, const Vec3& target, const Vec3& up);
Matrix perspectiveFovLH(float fovY, float aspect, float zNear, float zFar);

// ---- Combining and applying
Matrix multiply(const Matrix& a, const Matrix& b);  // a × b: a applies first
// Returns false and leaves `out` untouched when the matrix cannot be inverted.
bool inverse(const Matrix& m, Matrix& out);
Vec4 transform(const Vec3& p, const Matrix& m);        // (x, y, z, 1) × M
Vec3 transformCoord(const Vec3& p, const Matrix& m);   // (x, y, z, 1) × M, divided by w
Vec3 transformNormal(const Vec3& n, const Matrix& m);  // (x, y, z, 0) × M

// ---- Ray against triangle
// Two-sided test of the ray orig + t·dir against the triangle (v0, v1, v2). A hit needs the
// barycentric coordinates u ≥ 0, v ≥ 0, u + v ≤ 1 (edges and corners included) and t ≥ 0; a
// triangle seen exactly edge-on is never hit. On a hit the point is v0 + u·(v1 − v0) + v·(v2 − v0)
// and u, v, dist are written when the pointers are not null.
bool intersectTri(const Vec3& v0, const Vec3& v1, const Vec3& v2, const Vec3& orig, const Vec3& dir,
                  float* u = nullptr, float* v = nullptr, float* dist = nullptr);

}  // namespace korvelan::platform
