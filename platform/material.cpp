/*
 * Builds colours, materials and lights from a few numbers, leaving unmentioned fields at their
 * zero defaults.
 */
#include "platform/material.h"

namespace korvelan::platform {

ColorValue colorFromArgb(std::uint32_t argb) {
  auto channel = [argb](int shift) { return float((argb >> shift) & 0xFFu) / 255.0f; };
  return ColorValue{channel(16), channel(8), channel(0), channel(24)};
}

Material initMaterial(float r, float g, float b, float a) {
  Material m;
  m.diffuse = ColorValue{r, g, b, a};
  m.ambient = m.diffuse;
  return m;
}

Light initLight(LightType type, float x, float y, float z) {
  Light light;
  light.type = type;
  light.diffuse = ColorValue{1.0f, 1.0f, 1.0f, 1.0f};
  light.position = Vec3(x, y, z);
  const Vec3 d(x, y, z);
  // Normalising a zero vector would divide by zero and yield NaN, so (0, 0, 0) stays as it is.
  light.direction = glm::length(d) > 0.0f ? glm::normalize(d) : d;
  light.range = 1000.0f;
  return light;
}

}  // namespace korvelan::platform
