// Colours, materials and lights of the fixed lighting model the device draws with, and the two
// helpers that fill them the usual way.
#pragma once

#include <cstdint>

#include "platform/math3d.h"

namespace korvelan::platform {

struct ColorValue {
  float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
};

// An ARGB colour word (0xAARRGGBB) as components in 0 … 1.
ColorValue colorFromArgb(std::uint32_t argb);

// Lit colour = emissive + ambient × (scene ambient + Σ light ambient)
//            + Σ attenuation × diffuse × light diffuse × max(N·L, 0).
// The alpha of the result is the diffuse alpha. There is no specular term.
struct Material {
  ColorValue diffuse;
  ColorValue ambient;
  ColorValue specular;  // kept from the mesh files, not used for lighting
  ColorValue emissive;
  float power = 0.0f;
};

enum class LightType { Point, Directional };

struct Light {
  LightType type = LightType::Point;
  ColorValue diffuse;
  ColorValue ambient;
  Vec3 position{0.0f};   // point lights, world space
  Vec3 direction{0.0f};  // directional lights: the way the light travels, world space
  float range = 0.0f;    // point lights light nothing farther than this
  // Point lights: intensity 1 / (attenuation0 + attenuation1·d + attenuation2·d²).
  float attenuation0 = 0.0f;
  float attenuation1 = 0.0f;
  float attenuation2 = 0.0f;
};

// Diffuse and ambient = (r, g, b, a); everything else zero.
Material initMaterial(float r, float g, float b, float a);

// A cleared light of the given type with white diffuse colour, position (x, y, z), direction
// (x, y, z) normalised and range 1000.
Light initLight(LightType type, float x, float y, float z);

}  // namespace korvelan::platform
