// The few vector helpers of the engine's kernels, in the vector extensions that g++ and clang
// share, with no target flags: the compiler picks the widest lanes the build allows. Every
// operation is exact integer arithmetic, so the bytes are those of the scalar code.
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

// Nodes are spread sixteen pixels at a time.
inline constexpr int kVectorPixels = 16;

// Bytes of two vectors taken in turn: from the low halves, or from the high halves.
inline U8x16 InterleaveLow(U8x16 a, U8x16 b) {
  return __builtin_shufflevector(a, b, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
}
inline U8x16 InterleaveHigh(U8x16 a, U8x16 b) {
  return __builtin_shufflevector(a, b, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15,
                                 31);
}

inline U16x8 InterleaveLow(U16x8 a, U16x8 b) {
  return __builtin_shufflevector(a, b, 0, 8, 1, 9, 2, 10, 3, 11);
}
inline U16x8 InterleaveHigh(U16x8 a, U16x8 b) {
  return __builtin_shufflevector(a, b, 4, 12, 5, 13, 6, 14, 7, 15);
}
inline U32x4 InterleaveLow(U32x4 a, U32x4 b) { return __builtin_shufflevector(a, b, 0, 4, 1, 5); }
inline U32x4 InterleaveHigh(U32x4 a, U32x4 b) { return __builtin_shufflevector(a, b, 2, 6, 3, 7); }

// bytes[b] = byte b (bits 8b to 8b + 7) of each of the sixteen words, in word order. Three
// rounds of interleaving put the bytes of words 0-7 and of words 8-15 in order of byte, then
// word; the last round joins the halves.
inline void TransposeGroup(const uint32_t* words, U8x16 (&bytes)[4]) {
  U8x16 a, b, c, d;
  memcpy(&a, words, sizeof a);
  memcpy(&b, words + 4, sizeof b);
  memcpy(&c, words + 8, sizeof c);
  memcpy(&d, words + 12, sizeof d);
  for (int round = 0; round < 3; ++round) {
    const U8x16 e = InterleaveLow(a, b), f = InterleaveHigh(a, b);
    const U8x16 g = InterleaveLow(c, d), h = InterleaveHigh(c, d);
    a = e, b = f, c = g, d = h;
  }
  // a: bytes 0 then 1 of words 0-7, b: bytes 2 and 3; c, d: the same of words 8-15.
  bytes[0] = __builtin_shufflevector(a, c, 0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22, 23);
  bytes[1] =
      __builtin_shufflevector(a, c, 8, 9, 10, 11, 12, 13, 14, 15, 24, 25, 26, 27, 28, 29, 30, 31);
  bytes[2] = __builtin_shufflevector(b, d, 0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22, 23);
  bytes[3] =
      __builtin_shufflevector(b, d, 8, 9, 10, 11, 12, 13, 14, 15, 24, 25, 26, 27, 28, 29, 30, 31);
}

inline U8x16 LoadU8x16(const uint8_t* from) {
  U8x16 v;
  memcpy(&v, from, sizeof v);
  return v;
}

inline void StoreU8x16(uint8_t* to, U8x16 v) { memcpy(to, &v, sizeof v); }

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
  for (uint32_t i = 0; i < kVectorBytes; ++i) sum += v[i];
  return sum;
}

inline U32x4 LoadU32x4(const uint32_t* from) {
  U32x4 v;
  memcpy(&v, from, sizeof v);
  return v;
}
inline void StoreU32x4(uint32_t* to, U32x4 v) { memcpy(to, &v, sizeof v); }

// Whether every lane of a 16-byte vector is 0.
template <class Vector>
bool AllZero(Vector v) {
  static_assert(sizeof v == kVectorBytes);
  uint64_t halves[2];
  memcpy(halves, &v, sizeof halves);
  return (halves[0] | halves[1]) == 0;
}

// The larger of each pair of lanes.
inline U8x16 Max(U8x16 a, U8x16 b) {
  const U8x16 above = reinterpret_cast<U8x16>(a > b);
  return (a & above) | (b & ~above);
}

// The sum of the sixteen lanes when each is below 16: no partial sum leaves its byte, so one
// product adds the eight bytes of a word into its top byte.
inline uint32_t SumSmallLanes(U8x16 v) {
  uint64_t halves[2];
  memcpy(halves, &v, sizeof halves);
  return static_cast<uint32_t>(((halves[0] + halves[1]) * 0x0101010101010101u) >> 56);
}

}  // namespace zav
