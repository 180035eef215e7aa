// The per-line random state. Every consumer of a band step (separation kernels, error-diffusion
// noise rows) seeds from the line number, so a page prints the same however it is cut in bands.
#pragma once

#include <stdint.h>

namespace zav {

struct LineRandomState {
  uint32_t s0;
  uint32_t s1;
  uint32_t s2;
  uint32_t s3;
};

// Refills the four words from line number n and returns s3, the seed the kernels start from;
// 0 for a null state. All arithmetic wraps modulo 2^32.
uint32_t SeedLineRandom(LineRandomState* state, uint32_t n);

// The kernels' generator: one step of the 32-bit linear congruential sequence.
inline constexpr uint32_t kLineRandomMultiplier = 69069;
inline constexpr uint32_t kLineRandomIncrement = 62003;
constexpr uint32_t NextLineRandom(uint32_t x) {
  return x * kLineRandomMultiplier + kLineRandomIncrement;
}

}  // namespace zav
