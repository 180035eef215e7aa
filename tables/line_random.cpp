/*
 * Turns a line number into four state words by wrapping multiplications, with no other input, then
 * mixes the fourth from the rest.
 */
#include "tables/line_random.h"

namespace zav {

uint32_t SeedLineRandom(LineRandomState* state, uint32_t n) {
  if (!state) return 0;
  const uint32_t s2 = (n + 1) * 0x3A439ADFu;
  const uint32_t a = n / 3 + n + 1;
  const uint32_t s0 = a * 0xC02BB292u;
  const uint32_t s1 = a * 0x18372D95u;
  const uint32_t b = n / 9 + n / 3 + 1;
  const uint32_t s3 = ((b * 0xD8417564u) | (s0 >> 31)) ^ ((s2 >> 31) | (s1 << 1));
  *state = {s0, s1, s2, s3};
  return s3;
}

}  // namespace zav
