// Gain curves: the pair that moves ink bytes into a linear working space and back.
//
// A gain curve maps an ink byte to an amount of 256 a level (8.8 fixed point; the identity pair
// (100, 100) gives 256 x i). Its inverse, 257 entries in thirty-seconds of a level (0..8160,
// never decreasing, the last entry repeating the one before), brings an amount back to a byte
// with linear interpolation and rounding.
#pragma once

#include <stdint.h>

namespace zav {

inline constexpr int kGainEntries = 256;
inline constexpr int kInverseGainEntries = 257;
// The largest amount an inverse look-up takes: every larger amount reads as this one, so the
// look-up never leaves the 257 entries.
inline constexpr uint32_t kMaxGainAmount = 65535;

// The gain curve of the pair (P0, P255), percentages at level 0 and 255. False when the curve's
// divisor is 0 or below anywhere on it (a curve that cannot exist).
bool BuildGainCurve(uint32_t out[kGainEntries], int32_t p0, int32_t p255);
// Its inverse: out[n] is the smallest j (thirty-seconds) whose gain reaches 256 x n. False for a
// pair whose curve cannot exist or whose search runs past 8160 thirty-seconds.
bool BuildInverseGainCurve(uint32_t out[kInverseGainEntries], int32_t p0, int32_t p255);

// The byte of an amount: the amount is taken as at most kMaxGainAmount, then read between two
// entries of the inverse curve and rounded. A level 0..255 for inverse curves as built.
constexpr uint32_t LookUpInverseGain(const uint32_t inverse[kInverseGainEntries], uint32_t amount) {
  if (amount > kMaxGainAmount) amount = kMaxGainAmount;
  const uint32_t i = amount >> 8;
  const uint32_t f = amount & 255;
  return ((((inverse[i + 1] - inverse[i]) * f) >> 8) + inverse[i] + 16) >> 5;
}

// The Halve kernels' merge of two ink bytes in the linear space: the rounded mean of the two gain
// amounts (curves[0] for values[0], curves[1] for values[1]) brought back through inverse.
// 0xFFFFFFFF when any pointer is null.
uint32_t MergeInkThroughCurve(const uint32_t values[2], const uint32_t* const curves[2],
                              const uint32_t* inverse);

}  // namespace zav
