// Triangle meshes as the generator builds them, and the shapes it builds them from.
//
// Frame: the game's world frame, x towards file h, y up, z towards rank 8 (left-handed, as the
// game's renderer reads it). A triangle (a, b, c) is stored front face first: cross(b - a, c - a)
// points out of the solid, which is clockwise seen from outside in a left-handed frame.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "vec.h"

namespace mediagen {

struct Vertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;  // u to the right, v down the bitmap
};

struct Mesh {
  std::vector<Vertex> vertices;
  std::vector<std::array<uint32_t, 3>> triangles;

  uint32_t add(const Vertex& v);
  // Adds the triangle unless it has no area; a, b, c in front-face order.
  void addTriangle(uint32_t a, uint32_t b, uint32_t c);
  // Adds the quad a-b-c-d (front-face order), split along its shorter diagonal.
  void addQuad(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
  void append(const Mesh& other);
};

// ---- Placing a part -----------------------------------------------------------------------

void translate(Mesh& mesh, Vec3 offset);
void rotateX(Mesh& mesh, double angle);
void rotateY(Mesh& mesh, double angle);
void rotateZ(Mesh& mesh, double angle);

// ---- Surfaces of revolution ---------------------------------------------------------------

// A lathe profile in the (radius, height) half-plane, walked from the bottom of the axis round
// the outside to the top of the axis, so that the solid lies to the left of the walk. Key
// points are joined by smooth curves; a corner key point breaks the curve (a sharp edge).
class Profile {
 public:
  Profile& corner(double r, double y);
  Profile& smooth(double r, double y);
  // Appends a circular arc round (cr, cy) from angle a0 to a1 (degrees, 0 along +r, 90 up).
  Profile& arc(double cr, double cy, double radius, double a0, double a1);

  struct Sample {
    Vec2 point;                      // (r, y)
    Vec2 normalBefore, normalAfter;  // outward normals either side; they differ at a corner
    bool corner;
  };
  // The curve as a polyline that strays from it by at most `tolerance`, with no step longer
  // than `maxStep`.
  std::vector<Sample> sample(double tolerance, double maxStep) const;
  // The curve as a dense polyline, points about `step` apart.
  std::vector<Vec2> polyline(double step) const;

 private:
  struct Key {
    Vec2 point;
    bool corner;
  };
  std::vector<Vec2> curve(double step, std::vector<std::size_t>* corners) const;
  std::vector<Key> keys_;
};

struct LatheStyle {
  int segments = 48;         // steps round the axis
  double tolerance = 0.002;  // how far the facets may stray from the profile curve
  double maxStep = 0.25;     // longest step between profile samples
  int uRepeat = 1;           // texture repeats round the axis
  double vLength = 3.0;      // profile length covered by one texture height
  bool faceted = false;      // flat facets instead of a smooth surface
};

Mesh lathe(const Profile& profile, const LatheStyle& style);

// ---- Prisms -------------------------------------------------------------------------------

// The polygon (x, y), counter-clockwise seen from -z, extruded from z0 to z1 > z0, its edges
// bevelled by `chamfer` (0 for none). Flat facets; texture projected onto the x-y plane with
// `uvScale` texture heights per unit.
Mesh extrude(const std::vector<Vec2>& polygon, double z0, double z1, double chamfer,
             double uvScale);
Mesh box(Vec3 lo, Vec3 hi, double chamfer, double uvScale);

// A solid kept as its faces: flat polygons, each wound so that the cross products of its edges
// point out of the solid.
using Faces = std::vector<std::vector<Vec3>>;

// A faceted solid through a run of closed rings, each with the same number of points taken in
// the same order round it: a flat facet joins each pair of neighbouring points to the next
// ring's, and a flat cap closes the first and the last ring (a ring may shrink to a point).
// Each ring should be convex and surround the line through the rings' centres.
Faces loftFaces(const std::vector<std::vector<Vec3>>& rings);
// The part of a convex solid where dot(normal, p) <= offset, closed by a flat face on the plane.
Faces clip(const Faces& solid, Vec3 normal, double offset);
// The faces as flat facets, texture as for `extrude`.
Mesh faceted(const Faces& faces, double uvScale);
Mesh loft(const std::vector<std::vector<Vec3>>& rings, double uvScale);

// Triangulates a simple counter-clockwise polygon (ear clipping); indices into `polygon`.
std::vector<std::array<uint32_t, 3>> triangulate(const std::vector<Vec2>& polygon);

// ---- Implicit surfaces ---------------------------------------------------------------------

// A signed distance: negative inside the solid, positive outside, |gradient| about 1.
using Sdf = std::function<double(Vec3)>;
using UvProjection = std::function<Vec2(Vec3 position, Vec3 normal)>;

// The surface sdf = 0 inside the box lo..hi, sampled every `cell` units (surface nets), then
// simplified while no collapse moves the surface by more than about sqrt(maxError) (0: not
// simplified); vertices moved onto the surface, normals from the gradient.
Mesh polygonise(const Sdf& sdf, Vec3 lo, Vec3 hi, double cell, const UvProjection& uv,
                double maxError);

}  // namespace mediagen
