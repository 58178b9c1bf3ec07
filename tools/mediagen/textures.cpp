#include "textures.h"

#include <cmath>
#include <functional>

#include "noise.h"

namespace mediagen {
namespace {

Image paint(int width, int height, const std::function<Vec3(double u, double v)>& colourAt) {
  Image image(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.at(x, y) = colourAt((x + 0.5) / width, (y + 0.5) / height);
  return image;
}

Vec3 mixColour(Vec3 a, Vec3 b, double t) {
  return lerp(a, b, clamp01(t));
}

// Long-grain wood: growth rings run down the picture (along the height of a turned piece),
// waved by low noise, with fine streaks and pores.
struct WoodStyle {
  uint32_t seed;
  Vec3 early, late;  // the light and the dark part of a growth ring
  int rings;         // rings across the picture
  double wave;       // how far the rings wander
  double streaks;    // strength of the fine grain
};

Image wood(const WoodStyle& s) {
  return paint(256, 256, [&](double u, double v) {
    const double wave = fractalNoise(s.seed, u, v, 3, 2, 4) - 0.5;
    const double phase = u * s.rings + wave * s.wave + 0.25 * std::sin(2 * Pi * v + 6 * wave);
    const double f = phase - std::floor(phase);
    const double ring = smoothstep(0.55, 0.9, f) * (1 - smoothstep(0.94, 1.0, f));
    const double streak = fractalNoise(s.seed + 7, u, v, 48, 3, 3) - 0.5;
    const double pore = valueNoise(s.seed + 13, u, v, 160, 24) > 0.82 ? 0.12 : 0.0;
    const Vec3 c = mixColour(s.early, s.late, ring * 0.8 + streak * s.streaks);
    return c * (1 - pore);
  });
}

// Marble: clouded ground crossed by turbulent veins that wrap round the picture.
struct MarbleStyle {
  uint32_t seed;
  Vec3 ground, cloud, vein;
  double veinWidth;  // larger is thinner
};

Image marble(const MarbleStyle& s) {
  return paint(256, 256, [&](double u, double v) {
    const double turbulence = fractalNoise(s.seed, u, v, 4, 4, 6);
    const double clouds = fractalNoise(s.seed + 3, u, v, 3, 3, 5);
    const double main = std::abs(std::sin(2 * Pi * (u + 2 * v) + turbulence * 9));
    const double fine = std::abs(std::sin(2 * Pi * (3 * u - v) + turbulence * 14));
    const double veins =
        std::pow(1 - main, s.veinWidth) + 0.5 * std::pow(1 - fine, s.veinWidth * 2);
    const Vec3 ground = mixColour(s.ground, s.cloud, smoothstep(0.35, 0.75, clouds));
    return mixColour(ground, s.vein, veins * 0.85);
  });
}

}  // namespace

Image lightWood() {
  return wood({101, {0.93, 0.80, 0.58}, {0.79, 0.60, 0.36}, 5, 1.6, 0.35});
}

Image darkWood() {
  return wood({202, {0.36, 0.19, 0.10}, {0.18, 0.08, 0.045}, 6, 1.8, 0.45});
}

Image modernLightWood() {
  return wood({303, {0.93, 0.76, 0.49}, {0.78, 0.57, 0.31}, 11, 0.6, 0.25});
}

Image modernDarkWood() {
  return wood({404, {0.50, 0.10, 0.07}, {0.30, 0.05, 0.04}, 11, 0.6, 0.35});
}

Image lightSquare() {
  return marble({505, {0.93, 0.89, 0.81}, {0.86, 0.81, 0.72}, {0.62, 0.55, 0.47}, 10});
}

Image darkSquare() {
  return marble({606, {0.20, 0.33, 0.26}, {0.13, 0.24, 0.18}, {0.55, 0.68, 0.58}, 12});
}

namespace {

// The square tinted with `tint` inside a border of `rim`.
Image tintedSquare(const Image& square, const Vec3& tint, const Vec3& rim) {
  Image out = square;
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      // Distance from the nearest edge, as a fraction of the side.
      const double edge =
          std::min({x + 0.5, out.width - x - 0.5, y + 0.5, out.height - y - 0.5}) / out.width;
      const Vec3 tinted = mixColour(out.at(x, y), tint, 0.45) * 1.1;
      const double border = 1 - smoothstep(0.045, 0.075, edge);
      out.at(x, y) = mixColour(tinted, rim, border);
    }
  return out;
}

}  // namespace

Image markedSquare(const Image& square) {
  return tintedSquare(square, {1.0, 0.80, 0.25}, {1.0, 0.97, 0.70});
}

Image hintSquare(const Image& square) {
  return tintedSquare(square, {0.20, 0.45, 1.0}, {0.75, 0.88, 1.0});
}

Image titleMarble() {
  return marble({707, {0.96, 0.96, 0.95}, {0.90, 0.90, 0.91}, {0.50, 0.52, 0.58}, 9});
}

Image sky() {
  const Vec3 zenith{0.09, 0.20, 0.48}, horizon{0.78, 0.83, 0.92}, glow{0.98, 0.86, 0.70};
  const Vec3 cloudTop{0.97, 0.96, 0.98}, cloudShade{0.55, 0.60, 0.72}, deep{0.20, 0.24, 0.36};
  return paint(512, 256, [&](double u, double v) {
    const double elevation = (0.5 - v) * 2;  // 1 at the zenith, 0 at the horizon, -1 below
    // A warm glow on one side of the horizon.
    const double sun = std::pow(0.5 + 0.5 * std::cos(2 * Pi * (u - 0.3)), 6);
    if (elevation >= 0) {
      Vec3 c = mixColour(mixColour(horizon, glow, sun * 0.6), zenith, std::pow(elevation, 0.55));
      const double wisps = fractalNoise(11, u, v, 8, 6, 5);
      const double cover = smoothstep(0.55, 0.75, wisps) * (1 - smoothstep(0.2, 0.7, elevation));
      return mixColour(c, cloudTop, cover * 0.7);
    }
    // The sea of clouds below the board: lit tops, shaded hollows, haze at the horizon.
    const double depth = -elevation;
    const double puffs = fractalNoise(23, u, v, 16, 8, 5);
    const Vec3 cloud = mixColour(cloudShade, cloudTop, smoothstep(0.35, 0.7, puffs));
    const Vec3 below = mixColour(cloud, deep, smoothstep(0.3, 1.0, depth) * 0.8);
    return mixColour(mixColour(horizon, glow, sun * 0.5), below, smoothstep(0.0, 0.12, depth));
  });
}

}  // namespace mediagen
