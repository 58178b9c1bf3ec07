// Deterministic noise: integer hashing with fixed seeds, so every run draws the same media.
#pragma once

#include <cstdint>

namespace mediagen {

// A well-mixed 32-bit hash of the seed and two lattice coordinates.
uint32_t hash(uint32_t seed, int32_t x, int32_t y);
inline double hash01(uint32_t seed, int32_t x, int32_t y) {
  return hash(seed, x, y) / 4294967296.0;
}

// Value noise on a lattice of periodU × periodV cells over the unit square, in 0..1; it
// repeats with period 1 in u and v, so the pictures made from it tile seamlessly.
double valueNoise(uint32_t seed, double u, double v, int periodU, int periodV);
// Sum of octaves of value noise, each twice as fine and half as strong; 0..1.
double fractalNoise(uint32_t seed, double u, double v, int periodU, int periodV, int octaves);

// A reproducible stream of numbers for the sound.
class Random {
 public:
  explicit Random(uint32_t seed) : state_(seed) {}
  double next();  // uniform in -1..1
 private:
  uint32_t state_;
};

}  // namespace mediagen
