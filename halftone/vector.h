// The vector types and operations of the halftone kernels: GCC and Clang vector extensions, no
// target flags, so the compiler picks the widest lanes the build allows and the bytes stay the
// same.
#pragma once

#include <stdint.h>
#include <string.h>

namespace zav {

using U8x16 = uint8_t __attribute__((vector_size(16)));
inline constexpr uint32_t kU8Lanes = 16;

inline U8x16 LoadU8x16(const uint8_t* from) {
  U8x16 v;
  memcpy(&v, from, sizeof v);
  return v;
}

inline void StoreU8x16(uint8_t* to, U8x16 v) { memcpy(to, &v, sizeof v); }

using U32x4 = uint32_t __attribute__((vector_size(16)));
using U8x4 = uint8_t __attribute__((vector_size(4)));

// 1 in every lane where a > b (unsigned), else 0.
inline U8x16 Above(U8x16 a, U8x16 b) {
  return reinterpret_cast<U8x16>(a > b) & static_cast<uint8_t>(1);
}

// 1 in every lane that holds value, else 0.
inline U8x16 Equal(U8x16 a, uint8_t value) {
  return reinterpret_cast<U8x16>(a == value) & static_cast<uint8_t>(1);
}

// The sum of the sixteen lanes.
inline uint32_t SumLanes(U8x16 v) {
  uint32_t sum = 0;
  for (uint32_t i = 0; i < kU8Lanes; ++i) sum += v[i];
  return sum;
}

}  // namespace zav
