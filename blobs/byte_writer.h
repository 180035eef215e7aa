// The one writer behind every blob: it measures when it has no destination and writes when it has
// one, so the two passes over a blob run the same code and cannot disagree about a length.
#pragma once

#include <stdint.h>
#include <string.h>

#include "core/bytes.h"

namespace zav {

class ByteWriter {
 public:
  // at null: measure only.
  explicit ByteWriter(uint8_t* at) : at_(at) {}

  bool Measuring() const { return at_ == nullptr; }
  uint64_t Length() const { return length_; }

  void U8(uint32_t value) {
    if (at_) at_[length_] = static_cast<uint8_t>(value);
    length_ += 1;
  }
  void U16(uint32_t value) {
    if (at_) PutU16(at_ + length_, static_cast<uint16_t>(value));
    length_ += 2;
  }
  void U32(uint32_t value) {
    if (at_) PutU32(at_ + length_, value);
    length_ += 4;
  }
  void Zeros(uint64_t count) {
    if (at_) memset(at_ + length_, 0, count);
    length_ += count;
  }
  void Copy(const uint8_t* bytes, uint64_t count) {
    if (at_) memcpy(at_ + length_, bytes, count);
    length_ += count;
  }
  // Counts count bytes that the caller writes itself at Here() (bulk loops).
  uint8_t* Here() const { return at_ ? at_ + length_ : nullptr; }
  void Advance(uint64_t count) { length_ += count; }

  // Zero bytes up to the next multiple of 4.
  void PadTo4() { Zeros((4 - length_ % 4) % 4); }

  // Fills in a u32 field written earlier.
  void PatchU32(uint64_t offset, uint32_t value) {
    if (at_) PutU32(at_ + offset, value);
  }

 private:
  uint8_t* at_;
  uint64_t length_ = 0;
};

}  // namespace zav
