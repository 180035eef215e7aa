// A bounded view of outside bytes. Every reader of a resource goes through it: a slice that would
// leave the view is empty, and reads are little-endian, assembled byte by byte.
#pragma once

#include <stdint.h>
#include <string.h>

#include "core/vector.h"

namespace zav {

class Bytes {
 public:
  constexpr Bytes() = default;
  constexpr Bytes(const uint8_t* data, uint64_t size) : data_(data), size_(data ? size : 0) {}

  // False for a view that does not exist: a failed slice, or no data at all.
  constexpr explicit operator bool() const { return data_ != nullptr; }
  constexpr const uint8_t* data() const { return data_; }
  constexpr uint64_t size() const { return size_; }

  // size bytes from offset lie inside the view. Worked out without overflow.
  constexpr bool Holds(uint64_t offset, uint64_t size) const {
    return data_ && offset <= size_ && size <= size_ - offset;
  }
  // The size bytes at offset, or an empty view when any of them lies outside.
  constexpr Bytes Slice(uint64_t offset, uint64_t size) const {
    return Holds(offset, size) ? Bytes(data_ + offset, size) : Bytes();
  }
  // Everything from offset to the end, or an empty view past the end.
  constexpr Bytes From(uint64_t offset) const {
    return Holds(offset, 0) ? Bytes(data_ + offset, size_ - offset) : Bytes();
  }

  // Reads outside the view give 0; callers check the extent once, then read freely.
  constexpr uint8_t U8(uint64_t offset) const { return Holds(offset, 1) ? data_[offset] : 0; }
  constexpr uint16_t U16(uint64_t offset) const {
    return Holds(offset, 2) ? static_cast<uint16_t>(data_[offset] | data_[offset + 1] << 8) : 0;
  }
  constexpr uint32_t U32(uint64_t offset) const {
    if (!Holds(offset, 4)) return 0;
    return uint32_t{data_[offset]} | uint32_t{data_[offset + 1]} << 8 |
           uint32_t{data_[offset + 2]} << 16 | uint32_t{data_[offset + 3]} << 24;
  }
  constexpr uint64_t U64(uint64_t offset) const {
    return uint64_t{U32(offset)} | uint64_t{U32(offset + 4)} << 32;
  }
  constexpr int16_t I16(uint64_t offset) const { return static_cast<int16_t>(U16(offset)); }
  constexpr int32_t I32(uint64_t offset) const { return static_cast<int32_t>(U32(offset)); }

 private:
  const uint8_t* data_ = nullptr;
  uint64_t size_ = 0;
};

// Little-endian stores for the writers of tables and blobs.
constexpr void PutU16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}
constexpr void PutU32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}
constexpr void PutU64(uint8_t* at, uint64_t value) {
  for (int i = 0; i < 8; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Equal bytes. The engine fills and copies memory with the C library but compares it itself.
inline bool SameBytes(const void* a, const void* b, uint64_t size) {
  const auto* p = static_cast<const uint8_t*>(a);
  const auto* q = static_cast<const uint8_t*>(b);
  uint64_t i = 0;
  // Tables of a few kilobytes are compared every line: 64 bytes a step, by their differences.
  for (; i + 64 <= size; i += 64) {
    U8x16 differ = {};
    for (uint64_t j = 0; j < 64; j += kVectorBytes)
      differ |= LoadU8x16(p + i + j) ^ LoadU8x16(q + i + j);
    if (!AllZero(differ)) return false;
  }
  for (; i + 8 <= size; i += 8) {
    uint64_t x, y;
    memcpy(&x, p + i, 8);
    memcpy(&y, q + i, 8);
    if (x != y) return false;
  }
  for (; i < size; ++i)
    if (p[i] != q[i]) return false;
  return true;
}

}  // namespace zav
