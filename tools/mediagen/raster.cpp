/*
 * Draws textured, lit triangles into an image with a depth buffer. The constructor fixes the
 * camera axes and clears depth and alpha; each draw call then projects its triangles, tests the
 * pixel centres they cover and shades the nearest surface. Depth persists between calls, so meshes
 * may be drawn in any order and still hide one another. Lights must be in lights_ before draw,
 * since colours are final once written.
 */
#include "raster.h"

#include <cmath>

namespace mediagen {

Rasteriser::Rasteriser(int width, int height, const Camera& camera)
    : width_(width), height_(height), camera_(camera), image_(width, height) {
  forward_ = normalize(camera.target - camera.eye);
  // The up vector must not be parallel to the view direction, or this cross product has no length
  // to normalise.
  right_ = normalize(cross(camera.up, forward_));
  up_ = cross(forward_, right_);
  // Focal length in pixels, with fovY in radians: a height of 600 and a right-angled view give 300
  // / tan(Pi / 4) = 300.
  focal_ = (height * 0.5) / std::tan(camera.fovY / 2);
  depth_.assign(std::size_t(width) * height, 1e30);
  image_.alpha.assign(image_.pixels.size(), 0);
}

Rasteriser::Projected Rasteriser::project(Vec3 p) const {
  const Vec3 d = p - camera_.eye;
  const double z = dot(d, forward_);
  return {width_ * 0.5 + dot(d, right_) / z * focal_, height_ * 0.5 - dot(d, up_) / z * focal_,
          1 / z};
}

void Rasteriser::draw(const Mesh& mesh, const Image* texture, const Shading& shading) {
  for (const auto& t : mesh.triangles) {
    const Vertex* v[3] = {&mesh.vertices[t[0]], &mesh.vertices[t[1]], &mesh.vertices[t[2]]};
    const Vec3 faceNormal = cross(v[1]->position - v[0]->position, v[2]->position - v[0]->position);
    if (dot(faceNormal, camera_.eye - v[0]->position) <= 0) continue;  // a back face
    Projected s[3];
    bool visible = true;
    for (int k = 0; k < 3; ++k) {
      // Triangles are not clipped: one corner nearer than 0.05 drops the whole triangle, which
      // also keeps project from dividing by zero.
      if (dot(v[k]->position - camera_.eye, forward_) < 0.05)
        visible = false;
      else
        s[k] = project(v[k]->position);
    }
    if (!visible) continue;
    const double area =
        (s[1].x - s[0].x) * (s[2].y - s[0].y) - (s[1].y - s[0].y) * (s[2].x - s[0].x);
    if (std::abs(area) < 1e-12) continue;
    const int x0 = std::max(0, int(std::floor(std::min({s[0].x, s[1].x, s[2].x}))));
    const int x1 = std::min(width_ - 1, int(std::ceil(std::max({s[0].x, s[1].x, s[2].x}))));
    const int y0 = std::max(0, int(std::floor(std::min({s[0].y, s[1].y, s[2].y}))));
    const int y1 = std::min(height_ - 1, int(std::ceil(std::max({s[0].y, s[1].y, s[2].y}))));
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const double px = x + 0.5, py = y + 0.5;
        double w[3];
        for (int k = 0; k < 3; ++k) {
          const Projected& a = s[(k + 1) % 3];
          const Projected& b = s[(k + 2) % 3];
          // Dividing by the signed area makes inside weights positive for either screen winding.
          w[k] = ((b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x)) / area;
        }
        if (w[0] < 0 || w[1] < 0 || w[2] < 0) continue;
        // 1 / z varies linearly across the screen, z does not: halfway between depths 1 and 3 it
        // is 2/3, so z is 1.5 and the corrected weights are 0.75 and 0.25.
        const double invZ = w[0] * s[0].invZ + w[1] * s[1].invZ + w[2] * s[2].invZ;
        const double z = 1 / invZ;
        const std::size_t i = std::size_t(y) * width_ + x;
        if (z >= depth_[i]) continue;
        depth_[i] = z;
        // Perspective-correct weights.
        double pw[3];
        for (int k = 0; k < 3; ++k) pw[k] = w[k] * s[k].invZ * z;
        Vec3 position, normal;
        Vec2 uv;
        for (int k = 0; k < 3; ++k) {
          position += v[k]->position * pw[k];
          normal += v[k]->normal * pw[k];
          uv = uv + v[k]->uv * pw[k];
        }
        const Vec3 base = (texture ? texture->sample(uv.x, uv.y) : Vec3{1, 1, 1}) * shading.tint;
        Vec3 colour = base;
        if (!shading.unlit) {
          normal = normalize(normal);
          const Vec3 view = normalize(camera_.eye - position);
          // Interpolated normals can tip away from the viewer near an outline; flipping them
          // lights the visible side.
          if (dot(normal, view) < 0) normal = normal * -1;
          colour = base * shading.ambient;
          for (const Light& light : lights_) {
            const Vec3 l = normalize(light.position - position);
            const double diffuse = std::max(0.0, dot(normal, l));
            const double highlight =
                diffuse > 0
                    ? std::pow(std::max(0.0, dot(normal, normalize(l + view))), shading.shininess)
                    : 0;
            colour +=
                (base * diffuse + Vec3{1, 1, 1} * (highlight * shading.specular)) * light.colour;
          }
        }
        image_.pixels[i] = colour;
        image_.alpha[i] = 1;
      }
  }
}

}  // namespace mediagen
