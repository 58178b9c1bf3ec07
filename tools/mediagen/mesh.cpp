/*
 * Builds triangle meshes in four ways: turning a profile round the y axis, extruding a polygon,
 * joining rings into flat faces that can be cut by planes, and sampling a signed distance on a
 * lattice. Profile keys become a dense curve, then a reduced set of samples, which lathe turns
 * into rings. Lofted solids stay as polygons through clip and become triangles in faceted. The
 * shape builders add their vertices first and then pass indices to addTriangle or addQuad, which
 * read the stored positions to drop empty triangles and to choose diagonals.
 */
#include "mesh.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <utility>

#include "simplify.h"

namespace mediagen {

// ---- Mesh ---------------------------------------------------------------------------------

uint32_t Mesh::add(const Vertex& v) {
  vertices.push_back(v);
  // The index stays valid because vertices are appended and not removed here.
  return uint32_t(vertices.size() - 1);
}

void Mesh::addTriangle(uint32_t a, uint32_t b, uint32_t c) {
  const Vec3 pa = vertices[a].position;
  const Vec3 n = cross(vertices[b].position - pa, vertices[c].position - pa);
  // The cross product is twice the area long and is compared squared, so triangles of area below
  // about 5e-10 are dropped. Their vertices stay in the mesh, and the other indices do not shift.
  if (dot(n, n) < 1e-18) return;
  triangles.push_back({a, b, c});
}

void Mesh::addQuad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  const auto dist = [this](uint32_t i, uint32_t j) {
    return length(vertices[i].position - vertices[j].position);
  };
  // Both splits keep the winding of a-b-c-d. If two neighbouring corners coincide, as at the pole
  // of a lathe, one half has no area and addTriangle drops it, leaving the single triangle that is
  // wanted.
  if (dist(a, c) <= dist(b, d)) {
    addTriangle(a, b, c);
    addTriangle(a, c, d);
  } else {
    addTriangle(a, b, d);
    addTriangle(b, c, d);
  }
}

void Mesh::append(const Mesh& other) {
  // The count is taken before the insertion, as it is the shift for the incoming indices: with 10
  // vertices already here, triangle {0, 1, 2} becomes {10, 11, 12}.
  const auto base = uint32_t(vertices.size());
  vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
  for (const auto& t : other.triangles)
    triangles.push_back({t[0] + base, t[1] + base, t[2] + base});
}

// ---- Placing a part -----------------------------------------------------------------------

void translate(Mesh& mesh, Vec3 offset) {
  // Normals are directions, so a move leaves them alone.
  for (auto& v : mesh.vertices) v.position = v.position + offset;
}

template <typename Rotate>
static void rotateAll(Mesh& mesh, double angle, Rotate rotate) {
  for (auto& v : mesh.vertices) {
    v.position = rotate(v.position, angle);
    // The normal turns with the position; otherwise the part would be lit as if it had not been
    // turned.
    v.normal = rotate(v.normal, angle);
  }
}

void rotateX(Mesh& mesh, double angle) {
  // The lambda selects the overload for a single point; the bare name would be ambiguous as a
  // template argument, since the mesh version shares it.
  rotateAll(mesh, angle, [](Vec3 p, double a) { return rotateX(p, a); });
}
void rotateY(Mesh& mesh, double angle) {
  rotateAll(mesh, angle, [](Vec3 p, double a) { return rotateY(p, a); });
}
void rotateZ(Mesh& mesh, double angle) {
  rotateAll(mesh, angle, [](Vec3 p, double a) { return rotateZ(p, a); });
}

// ---- Profiles -----------------------------------------------------------------------------

Profile& Profile::corner(double r, double y) {
  // Keys are joined in the order they are added, and returning the profile lets the calls be
  // chained.
  keys_.push_back({{r, y}, true});
  return *this;
}

Profile& Profile::smooth(double r, double y) {
  keys_.push_back({{r, y}, false});
  return *this;
}

Profile& Profile::arc(double cr, double cy, double radius, double a0, double a1) {
  // Steps of at most 10 degrees, and at least two of them: an arc from 0 to 90 gets 9 steps and so
  // 10 keys. With a1 below a0 the arc runs clockwise.
  const int steps = std::max(2, int(std::ceil(std::abs(a1 - a0) / 10.0)));
  for (int i = 0; i <= steps; ++i) {
    const double a = (a0 + (a1 - a0) * i / steps) * Pi / 180;
    // These are smooth keys, the two ends included, so the arc blends into the keys before and
    // after it.
    smooth(cr + radius * std::cos(a), cy + radius * std::sin(a));
  }
  return *this;
}

// Centripetal Catmull-Rom between p1 and p2; p0 and p3 are the neighbours.
static Vec2 catmullRom(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, double t) {
  // The knot spacing is the square root of the chord, which is what makes the spline centripetal.
  // The floor of 1e-6 keeps the divisions below defined when two keys coincide.
  const auto knot = [](Vec2 a, Vec2 b) { return std::max(std::sqrt(length(b - a)), 1e-6); };
  const double t0 = 0, t1 = t0 + knot(p0, p1), t2 = t1 + knot(p1, p2), t3 = t2 + knot(p2, p3);
  // Maps t from 0..1 onto the middle knot span, so t = 0 gives p1 and t = 1 gives p2. The lines
  // below blend neighbouring points in three rounds: four points to three, to two, to one.
  const double u = t1 + (t2 - t1) * t;
  const Vec2 a1 = p0 * ((t1 - u) / (t1 - t0)) + p1 * ((u - t0) / (t1 - t0));
  const Vec2 a2 = p1 * ((t2 - u) / (t2 - t1)) + p2 * ((u - t1) / (t2 - t1));
  const Vec2 a3 = p2 * ((t3 - u) / (t3 - t2)) + p3 * ((u - t2) / (t3 - t2));
  const Vec2 b1 = a1 * ((t2 - u) / (t2 - t0)) + a2 * ((u - t0) / (t2 - t0));
  const Vec2 b2 = a2 * ((t3 - u) / (t3 - t1)) + a3 * ((u - t1) / (t3 - t1));
  return b1 * ((t2 - u) / (t2 - t1)) + b2 * ((u - t1) / (t2 - t1));
}

// The keys joined by curves, points about `step` apart; `corners` receives the indices of the
// points where the curve may bend sharply (the ends included).
std::vector<Vec2> Profile::curve(double step, std::vector<std::size_t>* corners) const {
  std::vector<Vec2> out;
  if (keys_.empty()) return out;
  out.push_back(keys_[0].point);
  if (corners) corners->push_back(0);
  const std::size_t last = keys_.size() - 1;
  for (std::size_t i = 0; i < last; ++i) {
    const Vec2 p1 = keys_[i].point, p2 = keys_[i + 1].point;
    // A corner ends the smooth run: the curve leaves it straight towards the next key.
    const Vec2 p0 = (i == 0 || keys_[i].corner) ? p1 * 2 - p2 : keys_[i - 1].point;
    const Vec2 p3 = (i + 1 == last || keys_[i + 1].corner) ? p2 * 2 - p1 : keys_[i + 2].point;
    // A chord of 0.1 with step 0.03 gives 4 parts. The inner points start at k = 1 because p1 is
    // already in the output, and p2 is added as it stands, so keys are hit without rounding.
    const int n = std::max(1, int(std::ceil(length(p2 - p1) / step)));
    for (int k = 1; k < n; ++k) out.push_back(catmullRom(p0, p1, p2, p3, double(k) / n));
    out.push_back(p2);
    // The last point is listed once, whether or not its key is a corner. The sampling relies on
    // both ends being in the list.
    if (corners && (keys_[i + 1].corner || i + 1 == last)) corners->push_back(out.size() - 1);
  }
  return out;
}

std::vector<Vec2> Profile::polyline(double step) const {
  return curve(step, nullptr);
}

std::vector<Profile::Sample> Profile::sample(double tolerance, double maxStep) const {
  // A dense curve first, with the indices of its corners.
  std::vector<std::size_t> corners;
  // The tolerance is measured against these dense points, so their spacing limits how fine the
  // result can be.
  const std::vector<Vec2> p = curve(0.004, &corners);
  if (p.empty()) return {};
  const auto normalOf = [](Vec2 from, Vec2 to) {
    const Vec2 d = to - from;
    // The walking direction turned a quarter clockwise: walking up the outside, (0,1), gives
    // (1,0), away from the axis.
    return normalize(Vec2{d.y, -d.x});
  };

  // Keep the points that the polyline needs to stay within the tolerance (Douglas-Peucker on
  // each smooth run), then split steps that are too long.
  std::vector<bool> keep(p.size(), false);
  // Corners are kept whatever the tolerance, which lets each run between two of them be reduced on
  // its own.
  for (std::size_t c : corners) keep[c] = true;
  const std::function<void(std::size_t, std::size_t)> refine = [&](std::size_t a, std::size_t b) {
    if (b <= a + 1) return;
    double worst = -1;
    std::size_t at = a;
    for (std::size_t i = a + 1; i < b; ++i) {
      const Vec2 ab = p[b] - p[a];
      // Clamping measures the distance to the chord itself rather than to its endless line, which
      // matters where the curve turns back. A chord of no length is treated as its start point.
      const double t = dot(ab, ab) > 0 ? clamp01(dot(p[i] - p[a], ab) / dot(ab, ab)) : 0;
      const double d = length(p[i] - (p[a] + ab * t));
      if (d > worst) {
        worst = d;
        at = i;
      }
    }
    // The point farthest from the chord is where a split helps most. If the fit is good but the
    // chord is too long, the middle index is used instead: a straight run of 0.6 with maxStep 0.25
    // is halved to 0.3 and again to about 0.15.
    if (worst <= tolerance) {
      if (length(p[b] - p[a]) <= maxStep) return;
      at = (a + b) / 2;  // close enough, but too long a step
    }
    {
      keep[at] = true;
      refine(a, at);
      refine(at, b);
    }
  };
  for (std::size_t c = 0; c + 1 < corners.size(); ++c) refine(corners[c], corners[c + 1]);

  std::vector<Sample> out;
  const std::size_t end = p.size() - 1;
  for (std::size_t i = 0; i <= end; ++i) {
    if (!keep[i]) continue;
    const bool isCorner = std::find(corners.begin(), corners.end(), i) != corners.end();
    Sample s{p[i], {}, {}, isCorner};
    // Normals come from the neighbours on the dense curve, not from the kept points, so they
    // follow the true curve even where the samples are far apart.
    if (i > 0) s.normalBefore = normalOf(p[i - 1], p[i]);
    if (i < end) s.normalAfter = normalOf(p[i], p[i + 1]);
    if (i == 0) s.normalBefore = s.normalAfter;
    if (i == end) s.normalAfter = s.normalBefore;
    // Reading both neighbours is within range here, because the first and last points count as
    // corners and do not reach this branch.
    if (!isCorner) s.normalBefore = s.normalAfter = normalOf(p[i - 1], p[i + 1]);
    out.push_back(s);
  }
  return out;
}

// ---- Lathe --------------------------------------------------------------------------------

Mesh lathe(const Profile& profile, const LatheStyle& style) {
  const auto samples = profile.sample(style.tolerance, style.maxStep);
  struct Ring {
    Vec2 point, normal;
    double v;
  };
  std::vector<Ring> rings;
  double arcLength = 0;
  // The profile must have at least one key, or there is no last sample.
  const std::size_t last = samples.size() - 1;
  for (std::size_t i = 0; i <= last; ++i) {
    if (i > 0) arcLength += length(samples[i].point - samples[i - 1].point);
    // The texture follows the length walked along the profile, not the height: 1.5 units along
    // with vLength 3 gives v = 0.5.
    const double v = arcLength / style.vLength;
    const Profile::Sample& s = samples[i];
    if (i == 0 || i == last) {
      Vec2 n = i == 0 ? s.normalAfter : s.normalBefore;
      // The points of a pole's ring all lie on the axis; a sideways normal would differ from one
      // to the next and shade the tip unevenly.
      if (s.point.x < 1e-9) n = {0, n.y < 0 ? -1.0 : 1.0};  // a pole faces along the axis
      rings.push_back({s.point, n, v});
    } else if (s.corner) {
      // Two rings at the same place, one for each side's normal, keep the edge sharp. The quads
      // between them have no area and disappear.
      rings.push_back({s.point, s.normalBefore, v});
      rings.push_back({s.point, s.normalAfter, v});
    } else {
      rings.push_back({s.point, s.normalAfter, v});
    }
  }
  Mesh mesh;
  const int seg = style.segments;
  // Step j = seg returns to the position of j = 0, but with u = uRepeat instead of 0. The doubled
  // column lets the texture run on to the seam rather than sweep backwards across the last step.
  const auto at = [&](const Ring& ring, int j) {
    const double a = 2 * Pi * j / seg;
    const double c = std::cos(a), s = std::sin(a);
    return Vertex{{ring.point.x * c, ring.point.y, ring.point.x * s},
                  {ring.normal.x * c, ring.normal.y, ring.normal.x * s},
                  {double(style.uRepeat) * j / seg, ring.v}};
  };
  if (!style.faceted) {
    for (const Ring& ring : rings)
      for (int j = 0; j <= seg; ++j) mesh.add(at(ring, j));
    for (std::size_t i = 0; i + 1 < rings.size(); ++i) {
      // A ring holds seg + 1 vertices because of the doubled column: with 48 segments, ring 2
      // starts at index 98.
      const auto a = uint32_t(i * (seg + 1)), b = uint32_t((i + 1) * (seg + 1));
      for (int j = 0; j < seg; ++j) mesh.addQuad(a + j, b + j, b + j + 1, a + j + 1);
    }
    return mesh;
  }
  for (std::size_t i = 0; i + 1 < rings.size(); ++i) {
    for (int j = 0; j < seg; ++j) {
      // Facets own their four vertices, since shared ones could carry just one normal and the
      // edges would look rounded.
      Vertex q[4] = {at(rings[i], j), at(rings[i + 1], j), at(rings[i + 1], j + 1),
                     at(rings[i], j + 1)};
      // Adding the cross products of both halves still gives a direction where the facet has
      // shrunk to a triangle at a pole.
      const Vec3 n = normalize(cross(q[1].position - q[0].position, q[2].position - q[0].position) +
                               cross(q[2].position - q[0].position, q[3].position - q[0].position));
      // Skipped before any vertex is added, as with the flat strip between the two rings of a
      // corner.
      if (dot(n, n) == 0) continue;
      uint32_t id[4];
      for (int k = 0; k < 4; ++k) {
        q[k].normal = n;
        id[k] = mesh.add(q[k]);
      }
      mesh.addQuad(id[0], id[1], id[2], id[3]);
    }
  }
  return mesh;
}

// ---- Prisms -------------------------------------------------------------------------------

// Texture coordinates projected along the normal's main axis.
static Vec2 boxUv(Vec3 p, Vec3 n, double scale) {
  const double ax = std::abs(n.x), ay = std::abs(n.y), az = std::abs(n.z);
  // Dropping the axis that the face looks along most squarely keeps the texture from stretching.
  // Ties go to z, then to x, so a normal of (0.7, 0, 0.7) uses x and y. The height is negated
  // because v runs down the bitmap.
  if (az >= ax && az >= ay) return {p.x * scale, -p.y * scale};
  if (ax >= ay) return {p.z * scale, -p.y * scale};
  return {p.x * scale, p.z * scale};
}

std::vector<std::array<uint32_t, 3>> triangulate(const std::vector<Vec2>& polygon) {
  std::vector<std::array<uint32_t, 3>> out;
  std::vector<uint32_t> left;
  for (uint32_t i = 0; i < polygon.size(); ++i) left.push_back(i);
  const auto inside = [](Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    // A point on an edge counts as outside, so vertices that merely touch the triangle do not
    // block an ear.
    return cross(b - a, p - a) > 0 && cross(c - b, p - b) > 0 && cross(a - c, p - c) > 0;
  };
  // A pass cuts off one corner, so a polygon of n points ends as n - 2 triangles. For a square the
  // first ear is {3, 0, 1}, and {1, 2, 3} is left for the end.
  while (left.size() > 3) {
    bool clipped = false;
    for (std::size_t i = 0; i < left.size() && !clipped; ++i) {
      const uint32_t ia = left[(i + left.size() - 1) % left.size()], ib = left[i],
                     ic = left[(i + 1) % left.size()];
      const Vec2 a = polygon[ia], b = polygon[ib], c = polygon[ic];
      if (cross(b - a, c - b) <= 1e-12) continue;  // reflex or flat: not an ear
      bool ear = true;
      for (uint32_t k : left)
        if (k != ia && k != ib && k != ic && inside(polygon[k], a, b, c)) ear = false;
      if (!ear) continue;
      out.push_back({ia, ib, ic});
      left.erase(left.begin() + std::ptrdiff_t(i));
      clipped = true;
    }
    if (!clipped) break;  // not a simple polygon; leave the rest open
  }
  // Inputs of fewer than three points give nothing, and neither does the remainder after an early
  // stop.
  if (left.size() == 3) out.push_back({left[0], left[1], left[2]});
  return out;
}

Mesh extrude(const std::vector<Vec2>& polygon, double z0, double z1, double chamfer,
             double uvScale) {
  const std::size_t n = polygon.size();
  std::vector<Vec2> inner(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Vec2 prev = polygon[(i + n - 1) % n], here = polygon[i], next = polygon[(i + 1) % n];
    const Vec2 d0 = normalize(here - prev), d1 = normalize(next - here);
    const Vec2 n0{-d0.y, d0.x}, n1{-d1.y, d1.x};  // inward for a counter-clockwise polygon
    // Moves the corner so that both edges shift inwards by exactly the chamfer. At a right angle
    // the dot product is 0, so 0.1 moves it by 0.1 along both normals; on a straight run it is 1,
    // and the two equal normals halve to a single 0.1. The outline must not double back on itself,
    // where the divisor reaches zero.
    inner[i] = here + (n0 + n1) * (chamfer / (1 + dot(n0, n1)));
  }
  const auto at = [](Vec2 p, double z) { return Vec3{p.x, p.y, z}; };

  Mesh mesh;
  const auto facet = [&](Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    const Vec3 nrm = normalize(cross(b - a, c - a) + cross(c - a, d - a));
    const Vec3 p[4] = {a, b, c, d};
    uint32_t id[4];
    // New vertices for every facet keep the normals flat on both sides of an edge.
    for (int k = 0; k < 4; ++k) id[k] = mesh.add({p[k], nrm, boxUv(p[k], nrm, uvScale)});
    mesh.addQuad(id[0], id[1], id[2], id[3]);
  };
  const auto cap = [&](const std::vector<Vec2>& outline, double z, bool front) {
    const Vec3 nrm{0, 0, front ? -1.0 : 1.0};
    const auto base = uint32_t(mesh.vertices.size());
    for (Vec2 p : outline) mesh.add({at(p, z), nrm, boxUv(at(p, z), nrm, uvScale)});
    for (const auto& t : triangulate(outline)) {
      // The triangulation runs counter-clockwise in x and y, which faces +z; the cap at z0 faces
      // -z, so two indices are swapped.
      if (front)
        mesh.addTriangle(base + t[0], base + t[2], base + t[1]);
      else
        mesh.addTriangle(base + t[0], base + t[1], base + t[2]);
    }
  };

  // The walls stand between the two bevels: from 0 to 1 with chamfer 0.1, the bevels take 0 to 0.1
  // and 0.9 to 1. The chamfer must stay below half the depth, or the walls turn inside out.
  const double zs0 = z0 + chamfer, zs1 = z1 - chamfer;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t j = (i + 1) % n;
    if (chamfer > 0) {
      facet(at(inner[i], z0), at(inner[j], z0), at(polygon[j], zs0), at(polygon[i], zs0));
      facet(at(polygon[i], zs1), at(polygon[j], zs1), at(inner[j], z1), at(inner[i], z1));
    }
    facet(at(polygon[i], zs0), at(polygon[j], zs0), at(polygon[j], zs1), at(polygon[i], zs1));
  }
  // With a chamfer the caps use the shrunken outline, whose points are where the bevels end, so no
  // gap opens.
  cap(chamfer > 0 ? inner : polygon, z0, true);
  cap(chamfer > 0 ? inner : polygon, z1, false);
  return mesh;
}

Mesh box(Vec3 lo, Vec3 hi, double chamfer, double uvScale) {
  const double c = chamfer;
  std::vector<Vec2> outline;
  // The eight-point outline bevels the four edges along z, and the extrusion bevels those round
  // the front and back. The chamfer must be less than half the width and half the height.
  if (c > 0) {
    outline = {{lo.x + c, lo.y}, {hi.x - c, lo.y}, {hi.x, lo.y + c}, {hi.x, hi.y - c},
               {hi.x - c, hi.y}, {lo.x + c, hi.y}, {lo.x, hi.y - c}, {lo.x, lo.y + c}};
  } else {
    outline = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
  }
  return extrude(outline, lo.z, hi.z, c, uvScale);
}

// The sum of the cross products round a polygon: along its normal, twice its area long.
static Vec3 areaVector(const std::vector<Vec3>& p) {
  Vec3 sum;
  // A fan from the first point; at a dent the triangles that turn the other way subtract, so the
  // sum holds for flat polygons that are not convex. Fewer than three points give zero.
  for (std::size_t k = 1; k + 1 < p.size(); ++k) sum += cross(p[k] - p[0], p[k + 1] - p[0]);
  return sum;
}

static Vec3 centreOf(const std::vector<Vec3>& p) {
  // The mean of the points, not the centre of the area. A ring shrunk to one point gives that
  // point.
  Vec3 c;
  for (Vec3 q : p) c += q * (1.0 / double(p.size()));
  return c;
}

Faces loftFaces(const std::vector<std::vector<Vec3>>& rings) {
  Faces faces;
  // Each face is turned away from `inside`, a point within the solid behind it; faces that
  // shrank to a point or a line are left out.
  const auto face = [&](std::vector<Vec3> p, Vec3 inside) {
    const Vec3 area = areaVector(p);
    if (dot(area, area) < 1e-18) return;
    // Because the winding is corrected here, the rings may run in either direction, as long as all
    // run the same way.
    if (dot(area, centreOf(p) - inside) < 0) std::reverse(p.begin(), p.end());
    faces.push_back(std::move(p));
  };
  std::vector<Vec3> centres;
  for (const auto& ring : rings) centres.push_back(centreOf(ring));
  for (std::size_t i = 0; i + 1 < rings.size(); ++i) {
    const auto &a = rings[i], &b = rings[i + 1];
    // Halfway between the two ring centres is a point inside this section, provided the rings are
    // convex and surround the axis.
    const Vec3 axis = (centres[i] + centres[i + 1]) * 0.5;
    for (std::size_t j = 0; j < a.size(); ++j) {
      const std::size_t k = (j + 1) % a.size();
      face({a[j], b[j], b[k], a[k]}, axis);
    }
  }
  const std::size_t last = rings.size() - 1;
  // The end caps are turned away from the centre of the neighbouring ring, so at least two rings
  // are needed. A ring shrunk to a point has no area and gets no cap.
  face(rings[0], centres[1]);
  face(rings[last], centres[last - 1]);
  return faces;
}

Faces clip(const Faces& solid, Vec3 normal, double offset) {
  Faces out;
  std::vector<Vec3> cut;  // where the plane crosses the faces' edges
  for (const auto& f : solid) {
    std::vector<Vec3> kept;
    for (std::size_t i = 0; i < f.size(); ++i) {
      const Vec3 a = f[i], b = f[(i + 1) % f.size()];
      // Negative is the side that is kept. The offset is in the scale of the given normal, which
      // need not have unit length here.
      const double da = dot(normal, a) - offset, db = dot(normal, b) - offset;
      if (da <= 0) kept.push_back(a);
      // A corner exactly on the plane is not a crossing for the test below, so it is recorded
      // here; otherwise the new face would lack that point.
      if (da == 0) cut.push_back(a);
      if ((da < 0 && db > 0) || (da > 0 && db < 0)) {
        // The distances fix the crossing: -1 at a and 3 at b give -1 / -4, a quarter of the way
        // along.
        const Vec3 p = lerp(a, b, da / (da - db));
        kept.push_back(p);
        cut.push_back(p);
      }
    }
    if (kept.size() >= 3) out.push_back(kept);
  }
  // The new face: the crossings in order round their centre, facing along the normal.
  std::vector<Vec3> cap;
  for (Vec3 p : cut) {
    bool known = false;
    // Two faces share each edge of a closed solid and both report its crossing, so points closer
    // than 1e-9 are merged.
    for (Vec3 q : cap) known = known || length(p - q) < 1e-9;
    if (!known) cap.push_back(p);
  }
  // The plane misses the solid or only touches it, and there is no opening to close.
  if (cap.size() < 3) return out;
  const Vec3 n = normalize(normal), c = centreOf(cap);
  // Two directions within the plane, for measuring angles. The second axis is used when the normal
  // lies close to x, where the cross product would nearly vanish.
  const Vec3 u = normalize(std::abs(n.x) < 0.9 ? cross(n, Vec3{1, 0, 0}) : cross(n, Vec3{0, 1, 0}));
  const Vec3 v = cross(n, u);
  // Sorting by angle gives the outline because the cut through a convex solid is convex and
  // surrounds its centre.
  std::sort(cap.begin(), cap.end(), [&](Vec3 p, Vec3 q) {
    return std::atan2(dot(p - c, v), dot(p - c, u)) < std::atan2(dot(q - c, v), dot(q - c, u));
  });
  if (dot(areaVector(cap), n) < 0) std::reverse(cap.begin(), cap.end());
  out.push_back(cap);
  return out;
}

Mesh faceted(const Faces& faces, double uvScale) {
  Mesh mesh;
  for (const auto& f : faces) {
    const Vec3 nrm = normalize(areaVector(f));
    if (dot(nrm, nrm) == 0) continue;
    const auto base = uint32_t(mesh.vertices.size());
    for (Vec3 q : f) mesh.add({q, nrm, boxUv(q, nrm, uvScale)});
    // Quads get the shorter diagonal; other faces become a fan from their first corner, which
    // needs them to be convex.
    if (f.size() == 4) {
      mesh.addQuad(base, base + 1, base + 2, base + 3);
    } else {
      for (uint32_t k = 1; k + 1 < f.size(); ++k) mesh.addTriangle(base, base + k, base + k + 1);
    }
  }
  return mesh;
}

Mesh loft(const std::vector<std::vector<Vec3>>& rings, double uvScale) {
  return faceted(loftFaces(rings), uvScale);
}

// ---- Surface nets -------------------------------------------------------------------------

static Vec3 gradient(const Sdf& sdf, Vec3 p, double h) {
  // Central differences: twice h separates the two samples on an axis, hence the factor 0.5 / h.
  // One gradient costs six calls of the distance function.
  return Vec3{sdf({p.x + h, p.y, p.z}) - sdf({p.x - h, p.y, p.z}),
              sdf({p.x, p.y + h, p.z}) - sdf({p.x, p.y - h, p.z}),
              sdf({p.x, p.y, p.z + h}) - sdf({p.x, p.y, p.z - h})} *
         (0.5 / h);
}

Mesh polygonise(const Sdf& sdf, Vec3 lo, Vec3 hi, double cell, const UvProjection& uv,
                double maxError) {
  // Lattice points are one more than cells, and the last may lie beyond hi: a width of 1 with cell
  // 0.3 gives 4 cells and 5 points, reaching 1.2.
  const int nx = int(std::ceil((hi.x - lo.x) / cell)) + 1;
  const int ny = int(std::ceil((hi.y - lo.y) / cell)) + 1;
  const int nz = int(std::ceil((hi.z - lo.z) / cell)) + 1;
  const auto index = [&](int i, int j, int k) {
    return std::size_t(i) + std::size_t(nx) * (std::size_t(j) + std::size_t(ny) * std::size_t(k));
  };
  const auto point = [&](int i, int j, int k) {
    return Vec3{lo.x + i * cell, lo.y + j * cell, lo.z + k * cell};
  };

  // The distances on a coarse lattice first; the fine lattice is evaluated only where the
  // surface may pass, elsewhere it takes the sign of the coarse cell.
  constexpr int Coarse = 4;
  // The extra coarse points give the last fine point an upper neighbour: with nx = 9, i = 8 falls
  // in coarse cell 2, which reads points 2 and 3, so 4 are needed.
  const int cx = (nx - 1) / Coarse + 2, cy = (ny - 1) / Coarse + 2, cz = (nz - 1) / Coarse + 2;
  std::vector<float> coarse(std::size_t(cx) * cy * cz);
  const auto coarseIndex = [&](int i, int j, int k) {
    return std::size_t(i) + std::size_t(cx) * (std::size_t(j) + std::size_t(cy) * std::size_t(k));
  };
  for (int k = 0; k < cz; ++k)
    for (int j = 0; j < cy; ++j)
      for (int i = 0; i < cx; ++i)
        coarse[coarseIndex(i, j, k)] = float(sdf(point(i * Coarse, j * Coarse, k * Coarse)));
  // One and a half diagonals of a coarse cell. If all eight corners are farther away than this and
  // on the same side, a true distance cannot reach zero within the cell. With cell 0.1 the band is
  // about 1.04.
  const double band = 1.5 * Coarse * cell * std::sqrt(3.0);  // with a margin for inexact distances
  std::vector<float> value(std::size_t(nx) * ny * nz);
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        const int ci = i / Coarse, cj = j / Coarse, ck = k / Coarse;
        float nearest = 0;
        bool far = true;
        for (int c = 0; c < 8 && far; ++c) {
          // The bits of c choose the corner: 5 is binary 101, one step up in x and z but not in y.
          // The loop stops at the first corner that needs the exact distance.
          const float v =
              coarse[coarseIndex(ci + (c & 1), cj + ((c >> 1) & 1), ck + ((c >> 2) & 1))];
          if (c == 0) nearest = v;
          far = std::abs(v) > band && (v < 0) == (nearest < 0);
        }
        value[index(i, j, k)] = far ? nearest : float(sdf(point(i, j, k)));
      }

  // One vertex in every cell that the surface crosses, at the mean of the edge crossings.
  TriangleSoup soup;
  // Indexed by a cell's lowest lattice point; -1 marks a cell without a vertex.
  std::vector<int32_t> cellVertex(value.size(), -1);
  // Corner numbers carry x in bit 0, y in bit 1 and z in bit 2. The edges below join numbers that
  // differ in one bit: four along x, then four along y, then four along z.
  static const int corner[8][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0},
                                   {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
  static const int edge[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                  {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  for (int k = 0; k + 1 < nz; ++k)
    for (int j = 0; j + 1 < ny; ++j)
      for (int i = 0; i + 1 < nx; ++i) {
        float f[8];
        int insideCount = 0;
        for (int c = 0; c < 8; ++c) {
          f[c] = value[index(i + corner[c][0], j + corner[c][1], k + corner[c][2])];
          insideCount += f[c] < 0;
        }
        if (insideCount == 0 || insideCount == 8) continue;
        Vec3 sum;
        int crossings = 0;
        for (const auto& e : edge) {
          const float a = f[e[0]], b = f[e[1]];
          if ((a < 0) == (b < 0)) continue;
          const Vec3 pa{double(corner[e[0]][0]), double(corner[e[0]][1]), double(corner[e[0]][2])};
          const Vec3 pb{double(corner[e[1]][0]), double(corner[e[1]][1]), double(corner[e[1]][2])};
          // The signs differ, so a - b is not zero: values -0.2 and 0.6 put the crossing a quarter
          // of the way along.
          sum += lerp(pa, pb, a / (a - b));
          ++crossings;
        }
        cellVertex[index(i, j, k)] = int32_t(soup.positions.size());
        // The sum is in units of one cell, so this divides by the count and scales to world units
        // in one step.
        soup.positions.push_back(point(i, j, k) + sum * (cell / crossings));
      }

  // One quad across every grid edge that the surface crosses, facing from inside to outside.
  const auto quad = [&](uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    const auto& p = soup.positions;
    if (length(p[a] - p[c]) <= length(p[b] - p[d])) {
      soup.triangles.push_back({a, b, c});
      soup.triangles.push_back({a, c, d});
    } else {
      soup.triangles.push_back({a, b, d});
      soup.triangles.push_back({b, c, d});
    }
  };
  // Starting at 1 ensures that the lower neighbouring cells exist. Quads on the border of the
  // lattice are not made, so the box should leave a margin round the solid or the surface stays
  // open there.
  for (int k = 1; k + 1 < nz; ++k)
    for (int j = 1; j + 1 < ny; ++j)
      for (int i = 1; i + 1 < nx; ++i) {
        const bool in = value[index(i, j, k)] < 0;
        for (int axis = 0; axis < 3; ++axis) {
          const int di = axis == 0, dj = axis == 1, dk = axis == 2;
          if ((value[index(i + di, j + dj, k + dk)] < 0) == in) continue;
          // The four cells round the edge, counter-clockwise about the axis.
          int c[4][3];
          const int(*q)[3];
          static const int xCells[4][3] = {{0, -1, -1}, {0, 0, -1}, {0, 0, 0}, {0, -1, 0}};
          static const int yCells[4][3] = {{-1, 0, -1}, {-1, 0, 0}, {0, 0, 0}, {0, 0, -1}};
          static const int zCells[4][3] = {{-1, -1, 0}, {0, -1, 0}, {0, 0, 0}, {-1, 0, 0}};
          q = axis == 0 ? xCells : axis == 1 ? yCells : zCells;
          for (int m = 0; m < 4; ++m) {
            c[m][0] = i + q[m][0];
            c[m][1] = j + q[m][1];
            c[m][2] = k + q[m][2];
          }
          uint32_t v[4];
          bool complete = true;
          for (int m = 0; m < 4; ++m) {
            const int32_t id = cellVertex[index(c[m][0], c[m][1], c[m][2])];
            // A missing vertex is -1 and would become a huge index, so the quad is used only when
            // all four are present.
            complete = complete && id >= 0;
            v[m] = uint32_t(id);
          }
          if (!complete) continue;
          // If the lattice point is outside, the surface faces back along the axis and the order
          // is reversed.
          if (in)
            quad(v[0], v[1], v[2], v[3]);
          else
            quad(v[0], v[3], v[2], v[1]);
        }
      }

  // Done while there are just positions and triangles, so the exact placing, normals and texture
  // coordinates are worked out for the vertices that remain.
  if (maxError > 0) simplify(soup, 0, maxError);

  // Vertices pulled onto the surface; normals from the gradient.
  Mesh mesh;
  // One vertex is added per position, in order, so the triangle indices of the soup hold for the
  // mesh as well.
  for (Vec3 p : soup.positions) {
    for (int step = 0; step < 3; ++step) {
      const Vec3 g = gradient(sdf, p, cell * 0.25);
      const double g2 = dot(g, g);
      if (g2 < 1e-12) break;
      // A Newton step along the gradient. Dividing by its squared length corrects for distances
      // that do not grow at rate 1: a value of 0.1 with a gradient of length 2 moves the point by
      // 0.05. Where the gradient almost vanishes there is no direction to follow, hence the check
      // before.
      const Vec3 moved = p - g * (sdf(p) / g2);
      if (length(moved - p) > cell) break;  // a thin part: stay put rather than jump across
      p = moved;
    }
    // Taken again at the final position, since the last gradient belongs to the point before its
    // move.
    const Vec3 n = normalize(gradient(sdf, p, cell * 0.25));
    mesh.add({p, n, uv(p, n)});
  }
  // The last move onto the surface can fold a tiny triangle over; it covers next to nothing
  // and would face the wrong way, so it is left out.
  const double tiny = 0.01 * cell * cell;
  for (const auto& t : soup.triangles) {
    const Vertex &a = mesh.vertices[t[0]], &b = mesh.vertices[t[1]], &c = mesh.vertices[t[2]];
    const Vec3 facing = cross(b.position - a.position, c.position - a.position);
    const bool folded = dot(facing, a.normal + b.normal + c.normal) < 0;
    // Both conditions must hold: a larger triangle that faces the wrong way is kept, as leaving it
    // out would open a visible hole. With cell 0.1 the limit is an area of 0.0001.
    if (!(folded && length(facing) / 2 < tiny)) mesh.addTriangle(t[0], t[1], t[2]);
  }
  return mesh;
}

}  // namespace mediagen
