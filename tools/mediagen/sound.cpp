#include "sound.h"

#include <cmath>

#include "noise.h"

namespace mediagen {
namespace {

void tag(Bytes& out, const char* t) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(t[i]));
}

}  // namespace

Bytes knockSound() {
  constexpr double Seconds = 0.15;
  const int count = int(SoundRate * Seconds);
  // A few damped resonances of a small wooden body, struck by a short noisy click.
  struct Mode {
    double frequency, decay, amplitude;
  };
  constexpr Mode modes[] = {
      {520, 0.030, 1.0}, {1180, 0.018, 0.55}, {1960, 0.011, 0.35}, {2770, 0.007, 0.2}};
  Random random(0x6b6e6f63);
  std::vector<double> wave(count);
  double click = 0, peak = 0;
  for (int i = 0; i < count; ++i) {
    const double t = double(i) / SoundRate;
    double s = 0;
    for (const Mode& m : modes)
      s += m.amplitude * std::exp(-t / m.decay) *
           std::sin(2 * Pi * m.frequency * t * (1 - 0.15 * t));
    click += 0.35 * (random.next() - click);  // low-passed noise
    s += 0.8 * click * std::exp(-t / 0.003);
    s *= 1 - smoothstep(Seconds - 0.01, Seconds, t);  // end on silence
    wave[i] = s;
    peak = std::max(peak, std::abs(s));
  }

  Bytes out;
  tag(out, "RIFF");
  put32(out, uint32_t(36 + count * 2));
  tag(out, "WAVE");
  tag(out, "fmt ");
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, 1);  // mono
  put32(out, SoundRate);
  put32(out, SoundRate * 2);  // bytes per second
  put16(out, 2);              // bytes per sample frame
  put16(out, 16);             // bits per sample
  tag(out, "data");
  put32(out, uint32_t(count * 2));
  for (double s : wave) put16(out, uint16_t(int16_t(std::lround(s / peak * 0.8 * 32767))));
  return out;
}

}  // namespace mediagen
