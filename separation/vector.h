// The few vector helpers of the separation walks, in the vector extensions that g++ and clang
// share. Every operation is exact integer arithmetic, so the bytes are those of the scalar code.
#pragma once

#include <stdint.h>
#include <string.h>

namespace zav {

inline constexpr int kVectorBytes = 16;

typedef uint32_t U32x4 __attribute__((vector_size(16)));
typedef uint8_t U8x16 __attribute__((vector_size(16)));
typedef uint16_t U16x8 __attribute__((vector_size(16)));
typedef int16_t I16x8 __attribute__((vector_size(16)));  // lane masks of U16x8 comparisons: 0 or -1

inline U16x8 LoadU16x8(const uint16_t* from) {
  U16x8 v;
  memcpy(&v, from, sizeof v);
  return v;
}
inline void StoreU16x8(uint16_t* to, U16x8 v) { memcpy(to, &v, sizeof v); }

// The count of bytes from first on, period apart, that equal the first: a multiple of 16 below
// most. It compares the bytes between them as well, sixteen bytes at a time, so it may stop short
// of the run but never passes it; and it reads only bytes that lie between two of the counted
// bytes, up to the one at 16 x period further than the last group. Periods above kMaxRepeatPeriod
// count nothing, and period 0 (one byte for all) counts most.
inline constexpr uint64_t kMaxRepeatPeriod = 16;
inline int64_t RepeatedBytes(const uint8_t* first, uint64_t period, int64_t most) {
  if (period == 0) return most;
  if (period > kMaxRepeatPeriod || most <= kVectorBytes) return 0;
  // The bytes of one period, repeated over sixteen periods: the bytes of every later group.
  uint8_t pattern[kVectorBytes * kMaxRepeatPeriod];
  const uint64_t groupBytes = kVectorBytes * period;
  memcpy(pattern, first, period);
  for (uint64_t filled = period; filled < groupBytes; filled *= 2)
    memcpy(pattern + filled, pattern, filled * 2 <= groupBytes ? filled : groupBytes - filled);
  int64_t count = 0;
  for (; count + kVectorBytes < most; count += kVectorBytes) {
    const uint8_t* group = first + static_cast<uint64_t>(count) * period;
    U8x16 differ = {};
    for (uint64_t v = 0; v < period; ++v) {
      U8x16 seen, expected;
      memcpy(&seen, group + kVectorBytes * v, sizeof seen);
      memcpy(&expected, pattern + kVectorBytes * v, sizeof expected);
      differ |= seen ^ expected;
    }
    uint64_t halves[2];
    memcpy(halves, &differ, sizeof halves);
    if ((halves[0] | halves[1]) != 0) break;
  }
  return count;
}

// Pixels are gathered sixteen at a time, each group kept in the order that lets four word
// vectors become sixteen bytes with shifts and ORs alone: pixel i of a group sits at slot
// (i mod 4) x 4 + i / 4, so vector q holds pixels q, q + 4, q + 8, q + 12.
inline constexpr int kVectorPixels = 16;
constexpr int GroupSlot(int i) { return (i & ~15) | (i & 3) << 2 | (i >> 2 & 3); }

// Byte shift / 8 of the sixteen words of one group, stored as sixteen bytes in pixel order.
inline void StoreGroupBytes(uint8_t* to, const uint32_t* group, uint32_t shift) {
  U32x4 out = {0, 0, 0, 0};
  for (int q = 0; q < 4; ++q) {
    U32x4 v;
    memcpy(&v, group + 4 * q, sizeof v);
    out |= ((v >> shift) & 0xFF) << (8 * q);
  }
  memcpy(to, &out, sizeof out);
}

}  // namespace zav
