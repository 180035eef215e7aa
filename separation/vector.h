// The few vector helpers of the separation walks, in the vector extensions that g++ and clang
// share. Every operation is exact integer arithmetic, so the bytes are those of the scalar code.
#pragma once

#include <stdint.h>
#include <string.h>

namespace zav {

typedef uint32_t U32x4 __attribute__((vector_size(16)));
typedef uint16_t U16x8 __attribute__((vector_size(16)));
typedef int16_t I16x8 __attribute__((vector_size(16)));  // lane masks of U16x8 comparisons: 0 or -1

inline U16x8 LoadU16x8(const uint16_t* from) {
  U16x8 v;
  memcpy(&v, from, sizeof v);
  return v;
}
inline void StoreU16x8(uint16_t* to, U16x8 v) { memcpy(to, &v, sizeof v); }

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
