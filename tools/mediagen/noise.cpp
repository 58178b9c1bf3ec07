/*
 * Builds repeating noise from a stateless lattice hash: fractalNoise layers valueNoise, which
 * blends the hashed values at the four corners round a point. Random is separate and carries
 * state, so its results depend on the order of calls.
 */
#include "noise.h"

#include <cmath>

namespace mediagen {

uint32_t hash(uint32_t seed, int32_t x, int32_t y) {
  uint32_t h = seed * 0x9e3779b9u ^ uint32_t(x) * 0x85ebca6bu ^ uint32_t(y) * 0xc2b2ae35u;
  h ^= h >> 16;
  h *= 0x7feb352du;
  h ^= h >> 15;
  h *= 0x846ca68bu;
  h ^= h >> 16;
  return h;
}

double valueNoise(uint32_t seed, double u, double v, int periodU, int periodV) {
  const double x = u * periodU, y = v * periodV;
  const double fx = std::floor(x), fy = std::floor(y);
  // The second modulo brings negative cells into range: with period 4, cell -1 gives -1, then 3.
  const auto wrap = [](double i, int period) {
    return int32_t(((long(i) % period) + period) % period);
  };
  const int32_t x0 = wrap(fx, periodU), x1 = wrap(fx + 1, periodU);
  const int32_t y0 = wrap(fy, periodV), y1 = wrap(fy + 1, periodV);
  const auto fade = [](double t) { return t * t * t * (t * (t * 6 - 15) + 10); };
  const double tx = fade(x - fx), ty = fade(y - fy);
  const double a = hash01(seed, x0, y0), b = hash01(seed, x1, y0);
  const double c = hash01(seed, x0, y1), d = hash01(seed, x1, y1);
  return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

double fractalNoise(uint32_t seed, double u, double v, int periodU, int periodV, int octaves) {
  double sum = 0, amplitude = 1, total = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += amplitude * valueNoise(seed + uint32_t(o) * 101, u, v, periodU << o, periodV << o);
    total += amplitude;
    amplitude *= 0.5;
  }
  // Three octaves total 1.75; octaves must be at least 1, or this is 0 / 0.
  return sum / total;
}

double Random::next() {
  state_ = state_ * 1664525u + 1013904223u;
  // Keeps the upper 24 bits, as the low ones repeat soonest.
  return (state_ >> 8) / 8388608.0 - 1.0;
}

}  // namespace mediagen
