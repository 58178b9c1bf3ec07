// Mesh simplification by edge collapse with quadric error metrics, for the finely sampled
// implicit surfaces: flat and gently curved parts lose most of their triangles, edges and
// small details keep theirs.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "vec.h"

namespace mediagen {

struct TriangleSoup {
  std::vector<Vec3> positions;
  std::vector<std::array<uint32_t, 3>> triangles;  // shared vertices
};

// Collapses edges while the squared distance error of each collapse stays below maxError and
// more than targetTriangles remain. Keeps the surface manifold and never turns a triangle over.
// Unused vertices are removed.
void simplify(TriangleSoup& soup, std::size_t targetTriangles, double maxError);

}  // namespace mediagen
