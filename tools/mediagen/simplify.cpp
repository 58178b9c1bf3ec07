#include "simplify.h"

#include <algorithm>
#include <cmath>
#include <queue>

namespace mediagen {
namespace {

// A symmetric 4 × 4 quadric, upper triangle.
struct Quadric {
  double a[10] = {};
  void addPlane(Vec3 n, double d, double w) {
    const double p[4] = {n.x, n.y, n.z, d};
    int k = 0;
    for (int i = 0; i < 4; ++i)
      for (int j = i; j < 4; ++j) a[k++] += w * p[i] * p[j];
  }
  void add(const Quadric& o) {
    for (int i = 0; i < 10; ++i) a[i] += o.a[i];
  }
  double error(Vec3 v) const {
    const double x = v.x, y = v.y, z = v.z;
    return a[0] * x * x + 2 * a[1] * x * y + 2 * a[2] * x * z + 2 * a[3] * x + a[4] * y * y +
           2 * a[5] * y * z + 2 * a[6] * y + a[7] * z * z + 2 * a[8] * z + a[9];
  }
};

// A possible collapse of edge (v0, v1), valid while both ends keep their stamps; the target
// position is worked out again when it is taken.
struct Candidate {
  float cost;
  uint32_t v0, v1;
  uint32_t stamp0, stamp1;
  bool operator>(const Candidate& o) const {
    if (cost != o.cost) return cost > o.cost;
    if (v0 != o.v0) return v0 > o.v0;
    return v1 > o.v1;
  }
};

}  // namespace

void simplify(TriangleSoup& soup, std::size_t targetTriangles, double maxError) {
  auto& pos = soup.positions;
  auto& tris = soup.triangles;
  const std::size_t nv = pos.size();
  std::vector<Quadric> quadric(nv);
  std::vector<std::vector<uint32_t>> around(nv);  // triangles at each vertex
  std::vector<bool> triangleAlive(tris.size(), true), vertexAlive(nv, true);
  std::vector<uint32_t> stamp(nv, 0);
  // The way the original surface faces at each vertex: no collapse may turn a triangle away
  // from it, however gradually the turn builds up.
  std::vector<Vec3> facing(nv);

  for (uint32_t t = 0; t < tris.size(); ++t) {
    const Vec3 a = pos[tris[t][0]], b = pos[tris[t][1]], c = pos[tris[t][2]];
    const Vec3 n = cross(b - a, c - a);
    const double area = length(n);
    if (area <= 0) continue;
    const Vec3 unit =
        n * (1 / area);  // planes weigh alike: the error is a sum of squared distances
    for (uint32_t v : tris[t]) {
      quadric[v].addPlane(unit, -dot(unit, a), 1);
      around[v].push_back(t);
      facing[v] += n;
    }
  }

  for (Vec3& f : facing) f = normalize(f);

  std::priority_queue<Candidate, std::vector<Candidate>, std::greater<>> queue;
  // The best of the two ends and the midpoint, and its error.
  const auto target = [&](uint32_t v0, uint32_t v1, Vec3& best) {
    Quadric q = quadric[v0];
    q.add(quadric[v1]);
    const Vec3 options[3] = {pos[v0], pos[v1], (pos[v0] + pos[v1]) * 0.5};
    double cost = 1e300;
    for (Vec3 p : options) {
      const double e = q.error(p);
      if (e < cost) {
        cost = e;
        best = p;
      }
    }
    return cost;
  };
  const auto consider = [&](uint32_t v0, uint32_t v1) {
    Vec3 unused;
    const double cost = target(v0, v1, unused);
    if (cost <= maxError) queue.push({float(cost), v0, v1, stamp[v0], stamp[v1]});
  };
  const auto neighbours = [&](uint32_t v) {
    std::vector<uint32_t> out;
    for (uint32_t t : around[v])
      for (uint32_t w : tris[t])
        if (w != v) out.push_back(w);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
  };
  for (uint32_t v = 0; v < nv; ++v)
    for (uint32_t w : neighbours(v))
      if (v < w) consider(v, w);

  std::size_t alive = tris.size();
  while (alive > targetTriangles && !queue.empty()) {
    const Candidate c = queue.top();
    queue.pop();
    if (!vertexAlive[c.v0] || !vertexAlive[c.v1] || stamp[c.v0] != c.stamp0 ||
        stamp[c.v1] != c.stamp1)
      continue;
    Vec3 position;
    target(c.v0, c.v1, position);
    // Link condition: the edge's two ends share exactly the two vertices opposite it.
    const auto n0 = neighbours(c.v0), n1 = neighbours(c.v1);
    std::vector<uint32_t> shared;
    std::set_intersection(n0.begin(), n0.end(), n1.begin(), n1.end(), std::back_inserter(shared));
    if (shared.size() != 2) continue;
    // No remaining triangle may turn over, turn away from the surface or become a sliver.
    const Vec3 mergedFacing = normalize(facing[c.v0] + facing[c.v1]);
    bool safe = true;
    for (uint32_t v : {c.v0, c.v1})
      for (uint32_t t : around[v]) {
        if (!triangleAlive[t]) continue;
        const auto& tri = tris[t];
        if ((tri[0] == c.v0 || tri[1] == c.v0 || tri[2] == c.v0) &&
            (tri[0] == c.v1 || tri[1] == c.v1 || tri[2] == c.v1))
          continue;  // collapses away
        Vec3 p[3], q[3], reference[3];
        for (int k = 0; k < 3; ++k) {
          const bool moved = tri[k] == c.v0 || tri[k] == c.v1;
          p[k] = pos[tri[k]];
          q[k] = moved ? position : p[k];
          reference[k] = moved ? mergedFacing : facing[tri[k]];
        }
        const Vec3 before = normalize(cross(p[1] - p[0], p[2] - p[0]));
        const Vec3 after = cross(q[1] - q[0], q[2] - q[0]);
        const double edge = std::max({dot(q[1] - q[0], q[1] - q[0]), dot(q[2] - q[1], q[2] - q[1]),
                                      dot(q[0] - q[2], q[0] - q[2])});
        const Vec3 unit = normalize(after);
        if (dot(before, unit) < 0.5 || length(after) < 1e-3 * edge) safe = false;
        for (const Vec3& r : reference)
          if (dot(r, unit) < 0.3) safe = false;
      }
    if (!safe) continue;

    // Collapse v1 into v0.
    for (uint32_t t : around[c.v1]) {
      if (!triangleAlive[t]) continue;
      auto& tri = tris[t];
      if (tri[0] == c.v0 || tri[1] == c.v0 || tri[2] == c.v0) {
        triangleAlive[t] = false;
        --alive;
        continue;
      }
      for (auto& v : tri)
        if (v == c.v1) v = c.v0;
      around[c.v0].push_back(t);
    }
    vertexAlive[c.v1] = false;
    around[c.v1].clear();
    auto& list = around[c.v0];
    list.erase(
        std::remove_if(list.begin(), list.end(), [&](uint32_t t) { return !triangleAlive[t]; }),
        list.end());
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    pos[c.v0] = position;
    facing[c.v0] = mergedFacing;
    quadric[c.v0].add(quadric[c.v1]);
    // Only the edges at v0 have changed; their older candidates go stale with the stamp.
    ++stamp[c.v0];
    for (uint32_t w : neighbours(c.v0)) consider(std::min(c.v0, w), std::max(c.v0, w));
  }

  // Compact.
  std::vector<int64_t> remap(nv, -1);
  TriangleSoup out;
  for (uint32_t t = 0; t < tris.size(); ++t) {
    if (!triangleAlive[t]) continue;
    std::array<uint32_t, 3> tri;
    for (int k = 0; k < 3; ++k) {
      const uint32_t v = tris[t][k];
      if (remap[v] < 0) {
        remap[v] = int64_t(out.positions.size());
        out.positions.push_back(pos[v]);
      }
      tri[k] = uint32_t(remap[v]);
    }
    out.triangles.push_back(tri);
  }
  soup = std::move(out);
}

}  // namespace mediagen
