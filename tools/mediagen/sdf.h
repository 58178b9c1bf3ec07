// Building blocks for signed distances (negative inside), used to sculpt the knight's head,
// the bishop's mitre and the title letters.
#pragma once

#include <vector>

#include "mesh.h"
#include "vec.h"

namespace mediagen::sdf {

double sphere(Vec3 p, Vec3 centre, double radius);
double ellipsoid(Vec3 p, Vec3 centre, Vec3 radii);  // approximate, good near the surface
// A cone between two spheres, radius ra at a and rb at b.
double roundCone(Vec3 p, Vec3 a, Vec3 b, double ra, double rb);
double box(Vec3 p, Vec3 centre, Vec3 halfSize);

// Distance to a closed polygon in the plane (negative inside); any orientation.
double polygon(const std::vector<Vec2>& outline, Vec2 p);
// Distance to a solid whose cross-section at depth z is the shape at distance d2, extruded to
// |z| <= halfDepth, with edges rounded by `radius`.
double extrudeRounded(double d2, double z, double halfDepth, double radius);
// The solid of revolution about the y axis of the closed region bounded by the (radius,
// height) outline and the axis.
double revolve(const std::vector<Vec2>& profile, Vec3 p);

double smoothUnion(double a, double b, double k);
double smoothSubtract(double a, double b, double k);  // a with b carved out

}  // namespace mediagen::sdf
