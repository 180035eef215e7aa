// What the walks read of a band step: the input pixels of one or two lines, each with its
// channel values and attribute byte.
#pragma once

#include <stdint.h>

#include "core/vector.h"
#include "separation/kernel.h"

namespace zav {

// A kernel's arguments, gathered once at entry.
struct KernelArgs {
  const SeparationTableSet* const* tableSets;  // {primary, secondary}
  const void* aux;
  PlaneLineSet* lineSet;
  uint32_t seed;
  uint32_t pixelStride;
  uint32_t bytesPerSample;
  uint32_t scaleCode;
  const uint8_t* const* inputFrame;
  const uint8_t* const* attributeFrame;
  uint32_t attributeStride;
  int32_t firstPixel;
  int32_t endPixel;
};

// Attribute bits of an input pixel.
inline constexpr uint32_t kPixelTypeMask = 0x03;
// Type 1 reads the secondary table set; every other type the primary.
inline constexpr uint32_t kPrimaryType = 0;
inline constexpr uint32_t kSecondaryType = 1;
inline constexpr uint32_t kDirectPixel = 0x04;  // inks from the direct ink table

constexpr uint32_t PixelType(uint32_t attribute) {
  return (attribute & kPixelTypeMask) == kSecondaryType ? kSecondaryType : kPrimaryType;
}

// One input pixel, or the means of a block: 8-bit channel values, the attribute byte and the type.
template <int C>
struct Pixel {
  uint32_t c[C];
  uint32_t attribute;
  uint32_t type;
};

template <int C>
constexpr bool SameValues(const Pixel<C>& a, const Pixel<C>& b) {
  for (int i = 0; i < C; ++i)
    if (a.c[i] != b.c[i]) return false;
  return true;
}

template <int C>
constexpr uint32_t LargestChannel(const Pixel<C>& p) {
  uint32_t largest = p.c[0];
  for (int i = 1; i < C; ++i) largest = p.c[i] > largest ? p.c[i] : largest;
  return largest;
}

// |a - b| <= limit, as one unsigned comparison.
constexpr bool Within(uint32_t a, uint32_t b, uint32_t limit) { return a - b + limit <= 2 * limit; }

// The input lines of a step, read by absolute pixel index: channel c of line l is frame entry
// l x C + c. Samples are bytes, or 16-bit little-endian of which the high byte is read.
template <int C>
class InputPixels {
 public:
  InputPixels(const KernelArgs& args, int lines)
      : step_(uint64_t{args.pixelStride} * (args.bytesPerSample == 2 ? 2 : 1)),
        high_(args.bytesPerSample == 2 ? 1 : 0),
        attributeStep_(args.attributeStride) {
    for (int l = 0; l < 2; ++l) {
      const int from = l < lines ? l : 0;
      for (int c = 0; c < C; ++c) channel_[l][c] = args.inputFrame[from * C + c];
      attribute_[l] = args.attributeFrame[from];
    }
    loadsColumns_ = high_ == 0 && attributeStep_ <= 1 && (step_ == 1 || Interleaved());
  }

  // Pixels that LoadColumns reads at a time.
  static constexpr int64_t kLoadedColumns = 32;
  // True when LoadColumns serves this input: 8-bit samples, each channel a line of bytes of its
  // own or byte c of 3- or 4-byte pixels, and an attribute byte for each pixel or one for all.
  bool LoadsColumns() const { return loadsColumns_; }
  // The pixels from the first one that a load must be able to read: a load of 3-channel pixels of
  // four bytes reads the fourth byte of its last pixel too, so the pixel after it must exist.
  int64_t LoadReach() const {
    return step_ > static_cast<uint64_t>(C) ? kLoadedColumns + 1 : kLoadedColumns;
  }
  // The samples of pixels [from, from + 32) of a line, channel c's in bytes[c][0] (pixels 0-15)
  // and bytes[c][1] (16-31), and their attribute bytes when each pixel has one.
  void LoadColumns(int line, int64_t from, U8x16 (&bytes)[C][2], U8x16 (&attributes)[2]) const {
    const uint64_t at = static_cast<uint64_t>(from) * step_;
    if (step_ == 3) {
      if constexpr (C == 3) SplitInto<3>(channel_[line][0] + at, bytes);
    } else if (step_ == 4) {
      SplitInto<4>(channel_[line][0] + at, bytes);
    } else {
      for (int c = 0; c < C; ++c)
        for (int h = 0; h < 2; ++h)
          bytes[c][h] = LoadU8x16(channel_[line][c] + at + kVectorBytes * h);
    }
    LoadAttributes(line, from, attributes);
  }

  // LoadColumns for blocks of two columns, where pixels are 3- or 4-byte records: channel c of
  // pixels from, from + 2, ... from + 30 in bytes[c][0] and of the pixels after them in
  // bytes[c][1]; the attribute bytes as LoadColumns gives them. False, with nothing read, for
  // channels of their own.
  bool LoadColumnPairs(int line, int64_t from, U8x16 (&bytes)[C][2], U8x16 (&attributes)[2]) const {
    if (step_ != 3 && step_ != 4) return false;
    const uint8_t* const first = channel_[line][0] + static_cast<uint64_t>(from) * step_;
    if (step_ == 3) {
      if constexpr (C == 3) SplitPairsInto<3>(first, bytes);
    } else {
      SplitPairsInto<4>(first, bytes);
    }
    LoadAttributes(line, from, attributes);
    return true;
  }

  [[gnu::always_inline]] Pixel<C> At(int line, int64_t pixel) const {
    const uint64_t at = Offset(pixel);
    Pixel<C> p{};
    for (int c = 0; c < C; ++c) p.c[c] = Sample(line, c, at);
    p.attribute = AttributeAt(line, pixel);
    p.type = PixelType(p.attribute);
    return p;
  }

  // Where a pixel's samples lie, for Sample and AttributeAt.
  [[gnu::always_inline]] uint64_t Offset(int64_t pixel) const {
    return static_cast<uint64_t>(pixel) * step_ + high_;
  }
  [[gnu::always_inline]] uint32_t Sample(int line, int c, uint64_t offset) const {
    return channel_[line][c][offset];
  }
  [[gnu::always_inline]] uint32_t AttributeAt(int line, int64_t pixel) const {
    return attribute_[line][static_cast<uint64_t>(pixel) * attributeStep_];
  }

  // True when every pixel of a line has one attribute byte (input without an attribute plane).
  bool FixedAttributes() const { return attributeStep_ == 0; }

  // A count n of pixels, at most `most`, such that pixels [pixel, pixel + n) on both lines have
  // the samples and attribute bytes of pixel on their line; it may fall short of the run. The
  // walks read pixels up to most - 1 further. Each scan goes no further than the ones before it
  // reached: up to the pixel that ended them, which it reads in part.
  int64_t Repeats(int64_t pixel, int64_t most) const {
    int64_t count = most;
    const auto scan = [&](const uint8_t* first, uint64_t period) {
      const int64_t reach = count < most ? count + 1 : most;
      count = Shorter(count, RepeatedBytes(first, period, reach));
    };
    for (int l = 0; l < 2; ++l) {
      const uint64_t at = static_cast<uint64_t>(pixel) * step_ + high_;
      scan(channel_[l][0] + at, step_);
      // A channel whose samples follow channel 0's within one period was compared with it.
      for (int c = 1; c < C; ++c)
        if (reinterpret_cast<uintptr_t>(channel_[l][c]) -
                reinterpret_cast<uintptr_t>(channel_[l][0]) >=
            step_)
          scan(channel_[l][c] + at, step_);
      scan(attribute_[l] + static_cast<uint64_t>(pixel) * attributeStep_, attributeStep_);
    }
    return count;
  }

 private:
  // Channel c is byte c of pixels of 3 or 4 bytes, on both lines.
  bool Interleaved() const {
    if (step_ != 3 && step_ != 4) return false;
    if (step_ < static_cast<uint64_t>(C)) return false;
    for (int l = 0; l < 2; ++l)
      for (int c = 1; c < C; ++c)
        if (reinterpret_cast<uintptr_t>(channel_[l][c]) !=
            reinterpret_cast<uintptr_t>(channel_[l][0]) + static_cast<uintptr_t>(c))
          return false;
    return true;
  }
  void LoadAttributes(int line, int64_t from, U8x16 (&attributes)[2]) const {
    if (attributeStep_ == 0) return;
    for (int h = 0; h < 2; ++h)
      attributes[h] = LoadU8x16(attribute_[line] + static_cast<uint64_t>(from) + kVectorBytes * h);
  }
  template <int S>
  static void SplitPairsInto(const uint8_t* first, U8x16 (&bytes)[C][2]) {
    U8x16 split[2 * S];
    SplitRecordPairs<S>(first, split);
    for (int c = 0; c < C; ++c) bytes[c][0] = split[c], bytes[c][1] = split[S + c];
  }
  template <int S>
  static void SplitInto(const uint8_t* first, U8x16 (&bytes)[C][2]) {
    U8x16 split[2 * S];
    SplitRecords<S>(first, split);
    for (int c = 0; c < C; ++c) bytes[c][0] = split[2 * c], bytes[c][1] = split[2 * c + 1];
  }
  static constexpr int64_t Shorter(int64_t a, int64_t b) { return a < b ? a : b; }
  const uint8_t* channel_[2][C];
  const uint8_t* attribute_[2];
  uint64_t step_;
  uint64_t high_;
  uint64_t attributeStep_;
  bool loadsColumns_;
};

}  // namespace zav
