#include "tables/gain_curve.h"

namespace zav {
namespace {

// Amounts are worked in thirty-seconds of a level: 8160 is level 255, and an amount of 65280
// (256 a level) is full ink.
constexpr int64_t kFullThirtySeconds = 8160;
constexpr int64_t kFullAmount = 65280;
constexpr int64_t kLargestProduct = kFullThirtySeconds * kFullAmount;  // 532684800

// The divisor of the gain at x. The pair's difference is signed, so a falling pair bends the
// curve the other way instead of wrapping; |values| below 2^15 keep every product below 2^56.
int64_t GainDivisor(int32_t p0, int32_t p255, int64_t x) {
  const int64_t base = int64_t{p255} * kFullThirtySeconds / 100;
  const int64_t rest = kFullThirtySeconds - x;
  return (int64_t{p0} - p255) * rest / 100 * rest / kFullThirtySeconds + base;
}

// The gain at x thirty-seconds, or -1 where the curve's divisor is not positive.
int64_t Gain(int32_t p0, int32_t p255, int64_t x) {
  const int64_t divisor = GainDivisor(p0, p255, x);
  return divisor > 0 ? x * kFullAmount / divisor : -1;
}

}  // namespace

bool BuildGainCurve(uint32_t out[kGainEntries], int32_t p0, int32_t p255) {
  if (!out) return false;
  for (int i = 0; i < kGainEntries; ++i) {
    const int64_t gain = Gain(p0, p255, 32 * int64_t{i});
    if (gain < 0) return false;
    out[i] = static_cast<uint32_t>(gain);  // at most 8160 x 65280
  }
  return true;
}

bool BuildInverseGainCurve(uint32_t out[kInverseGainEntries], int32_t p0, int32_t p255) {
  if (!out) return false;
  const int64_t base = GainDivisor(p0, p255, kFullThirtySeconds);
  if (base <= 0) return false;
  const int64_t cap = kLargestProduct / base;
  int64_t j = 0;
  int64_t g = 0;
  for (int n = 0; n < kGainEntries; ++n) {
    const int64_t target = 256 * n < cap ? 256 * n : cap;
    while (g < target) {
      ++j;
      if (j > kFullThirtySeconds) return false;
      g = Gain(p0, p255, j);
      if (g < 0) return false;
    }
    out[n] = static_cast<uint32_t>(j);
  }
  out[kGainEntries] = out[kGainEntries - 1];
  return true;
}

uint32_t MergeInkThroughCurve(const uint32_t values[2], const uint32_t* const curves[2],
                              const uint32_t* inverse) {
  if (!values || !curves || !curves[0] || !curves[1] || !inverse) return 0xFFFFFFFF;
  const uint32_t sum = curves[0][values[0]] + curves[1][values[1]];
  const uint32_t mean = ((sum << 7) + 64) >> 8;
  return LookUpInverseGain(inverse, mean);
}

}  // namespace zav
