// The few vector helpers of the engine's kernels, in the vector extensions that g++ and clang
// share, with no target flags: the compiler picks the widest lanes the build allows. Every
// operation is exact integer arithmetic, so the bytes are those of the scalar code.
#pragma once

#include <stdint.h>
#include <string.h>

#include <bit>

namespace zav {

inline constexpr int kVectorBytes = 16;

typedef uint32_t U32x4 __attribute__((vector_size(16)));
typedef uint8_t U8x16 __attribute__((vector_size(16)));
typedef uint16_t U16x8 __attribute__((vector_size(16)));
typedef int16_t I16x8 __attribute__((vector_size(16)));  // lane masks of U16x8 comparisons: 0 or -1
typedef int8_t I8x16 __attribute__((vector_size(16)));   // bytes compared as signed
typedef uint64_t U64x2 __attribute__((vector_size(16)));

inline U16x8 LoadU16x8(const uint16_t* from) {
  U16x8 v;
  memcpy(&v, from, sizeof v);
  return v;
}
inline void StoreU16x8(uint16_t* to, U16x8 v) { memcpy(to, &v, sizeof v); }
inline U32x4 LoadU32x4(const uint32_t* from) {
  U32x4 v;
  memcpy(&v, from, sizeof v);
  return v;
}
inline void StoreU32x4(uint32_t* to, U32x4 v) { memcpy(to, &v, sizeof v); }

// Nodes are spread sixteen pixels at a time.
inline constexpr int kVectorPixels = 16;

inline U8x16 LoadU8x16(const uint8_t* from) {
  U8x16 v;
  memcpy(&v, from, sizeof v);
  return v;
}

// Bytes of two vectors taken in turn: from the low halves, or from the high halves.
inline U8x16 InterleaveLow(U8x16 a, U8x16 b) {
  return __builtin_shufflevector(a, b, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
}
inline U8x16 InterleaveHigh(U8x16 a, U8x16 b) {
  return __builtin_shufflevector(a, b, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15,
                                 31);
}

// Records of S bytes split into their bytes, 32 records at a time (32 S bytes in 2 S vectors).
// A round interleaves vector k with vector k + S for every k below S, which moves the byte at
// position g to 2 g mod (32 S - 1), the last byte staying; byte c of record p starts at S p + c and
// must end at 32 c + p, that is at S^-1 times its start. So r rounds split the records when
// S 2^r = 1 mod (32 S - 1).
template <int S>
constexpr int SplitRounds() {
  constexpr uint32_t modulus = 32 * S - 1;
  uint32_t twoToTheRounds = 1;
  int rounds = 0;
  while (S * twoToTheRounds % modulus != 1) twoToTheRounds = twoToTheRounds * 2 % modulus, ++rounds;
  return rounds;
}
static_assert(SplitRounds<3>() == 5 && SplitRounds<4>() == 5);

// The records in bytes, 16 bytes a vector, split in place: bytes[2c] = byte c of records 0-15,
// bytes[2c + 1] = byte c of records 16-31.
template <int S>
inline void SplitRecords(U8x16 (&bytes)[2 * S]) {
  for (int round = 0; round < SplitRounds<S>(); ++round) {
    U8x16 next[2 * S];
    for (int k = 0; k < S; ++k) {
      next[2 * k] = InterleaveLow(bytes[k], bytes[k + S]);
      next[2 * k + 1] = InterleaveHigh(bytes[k], bytes[k + S]);
    }
    for (int k = 0; k < 2 * S; ++k) bytes[k] = next[k];
  }
}
// The same of the records at `from`.
template <int S>
inline void SplitRecords(const uint8_t* from, U8x16 (&bytes)[2 * S]) {
  for (int k = 0; k < 2 * S; ++k) bytes[k] = LoadU8x16(from + kVectorBytes * k);
  SplitRecords<S>(bytes);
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

// bytes[b] = byte b of each of the sixteen 8-byte pieces at from, in piece order. Each round
// interleaves vector i with vector i + 4; after four rounds byte b of every piece is in vector b.
inline void TransposePairGroup(const uint32_t* from, U8x16 (&bytes)[8]) {
  for (int i = 0; i < 8; ++i) memcpy(&bytes[i], from + 4 * i, sizeof bytes[i]);
  for (int round = 0; round < 4; ++round) {
    U8x16 v[8];
    for (int i = 0; i < 8; ++i) v[i] = bytes[i];
    for (int i = 0; i < 4; ++i) {
      bytes[2 * i] = InterleaveLow(v[i], v[i + 4]);
      bytes[2 * i + 1] = InterleaveHigh(v[i], v[i + 4]);
    }
  }
}

// The low and the high eight bytes of v, each widened to a 16-bit lane.
inline U16x8 WidenLow(U8x16 v) { return reinterpret_cast<U16x8>(InterleaveLow(v, U8x16{})); }
inline U16x8 WidenHigh(U8x16 v) { return reinterpret_cast<U16x8>(InterleaveHigh(v, U8x16{})); }

// The low byte of each lane, lanes 0 to 7 as bytes 0 to 7.
inline uint64_t NarrowToBytes(U16x8 lanes) {
  typedef uint8_t U8x8 __attribute__((vector_size(8)));
  const U8x8 bytes = __builtin_convertvector(lanes, U8x8);
  uint64_t out;
  memcpy(&out, &bytes, sizeof out);
  return out;
}

inline void StoreU8x16(uint8_t* to, U8x16 v) { memcpy(to, &v, sizeof v); }

// The index of the first byte of v that is not zero, or 16 when none is.
inline int FirstNonZeroByte(U8x16 v) {
  uint64_t halves[2];
  memcpy(halves, &v, sizeof halves);  // little-endian: byte 0 is the low byte of halves[0]
  if (halves[0] != 0) return std::countr_zero(halves[0]) / 8;
  if (halves[1] != 0) return 8 + std::countr_zero(halves[1]) / 8;
  return kVectorBytes;
}

// n / d, by a multiplication where d is the pixel size of a common layout.
inline uint64_t DivideBySize(uint64_t n, uint64_t d) {
  switch (d) {
    case 1:
      return n;
    case 2:
      return n / 2;
    case 3:
      return n / 3;
    case 4:
      return n / 4;
    case 6:
      return n / 6;
    case 8:
      return n / 8;
    default:
      return n / d;
  }
}

// The count n of units of `period` bytes from first on, at most `most`, such that units [0, n)
// equal unit 0 in every byte, the bytes between samples included (so a count may fall short of
// a run of samples). It reads only the bytes [first, first + (most - 1) x period], up to the first
// byte of the last unit, which therefore counts only when a unit is one byte. A unit equals unit 0
// when each of its bytes equals the byte a period before; those are compared 64 at a time, then
// 16. Period 0 (one byte for all) counts most.
inline int64_t RepeatedBytes(const uint8_t* first, uint64_t period, int64_t most) {
  if (period == 0 || most <= 1) return most;
  const uint64_t length = static_cast<uint64_t>(most - 1) * period + 1;
  const auto differs = [first, period](uint64_t at) {
    return LoadU8x16(first + at) ^ LoadU8x16(first + at - period);
  };
  uint64_t at = period;
  for (; at + 4 * kVectorBytes <= length; at += 4 * kVectorBytes) {
    const U8x16 any = differs(at) | differs(at + kVectorBytes) | differs(at + 2 * kVectorBytes) |
                      differs(at + 3 * kVectorBytes);
    if (FirstNonZeroByte(any) < kVectorBytes) break;
  }
  const auto unitAt = [&](uint64_t from) {
    const uint64_t differ = static_cast<uint64_t>(FirstNonZeroByte(differs(from)));
    return static_cast<int64_t>(DivideBySize(from + differ, period));
  };
  for (; at + kVectorBytes <= length; at += kVectorBytes)
    if (FirstNonZeroByte(differs(at)) < kVectorBytes) return unitAt(at);
  // The last bytes: sixteen that end with them (some compared already), or one by one.
  if (at < length && length >= period + kVectorBytes) return unitAt(length - kVectorBytes);
  for (; at < length; ++at)
    if (first[at] != first[at - period]) break;
  return static_cast<int64_t>(DivideBySize(at, period));
}

// count bytes of value from to on, count from one to two words: two overlapping word stores.
template <class Word>
inline void FillTwice(uint8_t* to, uint8_t value, uint64_t count) {
  const Word word = static_cast<Word>(value * 0x0101010101010101u);
  memcpy(to, &word, sizeof word);
  memcpy(to + count - sizeof word, &word, sizeof word);
}

// count bytes of value from to on, count at least 16: sixteen at a time, the last sixteen
// overlapping the ones before.
inline void FillBytesInVectors(uint8_t* to, uint8_t value, uint64_t count) {
  U8x16 v;
  memset(&v, value, sizeof v);
  for (uint64_t i = 0; i + kVectorBytes < count; i += kVectorBytes) StoreU8x16(to + i, v);
  StoreU8x16(to + count - kVectorBytes, v);
}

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

// Records of S bytes split into their bytes by pairs of records, 32 records at a time:
// bytes[c] = byte c of records 0, 2, ..., 30 and bytes[S + c] = byte c of records 1, 3, ..., 31.
// These are the rounds of SplitRecords but its last: r rounds move the byte at position g to
// 2^r g mod (32 S - 1), which with one round fewer takes byte c of record 2q + s to
// 16 (S s + c) + q (checked below for every byte).
template <int S>
inline void SplitRecordPairs(const uint8_t* from, U8x16 (&bytes)[2 * S]) {
  for (int k = 0; k < 2 * S; ++k) bytes[k] = LoadU8x16(from + kVectorBytes * k);
  for (int round = 0; round + 1 < SplitRounds<S>(); ++round) {
    U8x16 next[2 * S];
    for (int k = 0; k < S; ++k) {
      next[2 * k] = InterleaveLow(bytes[k], bytes[k + S]);
      next[2 * k + 1] = InterleaveHigh(bytes[k], bytes[k + S]);
    }
    for (int k = 0; k < 2 * S; ++k) bytes[k] = next[k];
  }
}
template <int S>
constexpr bool SplitsRecordPairs() {
  constexpr uint32_t last = 32 * S - 1;
  for (uint32_t record = 0; record < 32; ++record) {
    for (uint32_t c = 0; c < S; ++c) {
      uint32_t at = S * record + c;
      for (int round = 0; round + 1 < SplitRounds<S>(); ++round)
        at = at == last ? at : 2 * at % last;
      if (at != 16 * (S * (record % 2) + c) + record / 2) return false;
    }
  }
  return true;
}
static_assert(SplitsRecordPairs<3>() && SplitsRecordPairs<4>());

// The larger and the smaller of each pair of signed 16-bit lanes, written as choices so that
// both compilers take one instruction for each.
inline I16x8 Max(I16x8 a, I16x8 b) { return a > b ? a : b; }
inline I16x8 Min(I16x8 a, I16x8 b) { return a < b ? a : b; }

}  // namespace zav
