#include "halftone/screening.h"

#include <string.h>

#include <bit>

#include "halftone/stage.h"

namespace zav {
namespace {

// Dots screened at a time: thresholds are taken for a whole chunk, so the compare never meets a
// tile edge, and a blank chunk is written and skipped at once.
constexpr uint32_t kChunkDots = 64;

// Spans from this width pack the level amounts first; shorter ones read the table.
constexpr int32_t kPackedSpan = 128;

constexpr uint64_t kLowBits = 0x5555555555555555u;

template <class Sample>
bool AllZero(const Sample* samples, uint32_t count) {
  Sample any = 0;
  for (uint32_t i = 0; i < count; ++i) any |= samples[i];
  return any == 0;
}

template <class Sample>
uint32_t LevelOf(Sample sample, uint32_t levels) {
  return sample < levels ? sample : levels - 1;
}

// The amounts of a level straight from the working table.
struct TableAmounts {
  const uint32_t* amounts;
  uint32_t levels;

  // The 2-bit code: how many of the level's three cumulative amounts the matrix lets through.
  template <class Sample>
  uint32_t Code(Sample sample, uint32_t threshold) const {
    const uint32_t* level = amounts + uint64_t{LevelOf(sample, levels)} * 3;
    return MatrixDot(threshold, level[0]) + MatrixDot(threshold, level[1]) +
           MatrixDot(threshold, level[2]);
  }
  template <class Sample>
  uint32_t Dot(Sample sample, uint32_t threshold) const {
    return MatrixDot(threshold, amounts[LevelOf(sample, levels)]);
  }
};

// The same for 8-bit samples, with every level's amounts packed in 16-bit lanes of one word, so
// that one load and one subtraction test all three.
struct PackedAmounts {
  static constexpr uint64_t kLanes = 0x0000000100010001u;
  static constexpr uint64_t kTop = 0x0000800080008000u;
  uint64_t lanes[256];
  uint16_t single[256];

  // False when an amount does not fit a lane; the table then serves as it is.
  bool Pack(const KernelSpan& span, uint32_t bits) {
    for (uint32_t s = 0; s < 256; ++s) {
      const uint32_t level = LevelOf(s, span.levels);
      if (bits == 2) {
        const uint32_t* a = span.amounts + uint64_t{level} * 3;
        if ((a[0] | a[1] | a[2]) > 0xFFFF) return false;
        lanes[s] = uint64_t{a[0]} | uint64_t{a[1]} << 16 | uint64_t{a[2]} << 32;
      } else {
        if (span.amounts[level] > 0xFFFF) return false;
        single[s] = static_cast<uint16_t>(span.amounts[level]);
      }
    }
    return true;
  }
  // Each lane takes the top bit off the amount and puts it on the threshold, so no lane borrows
  // from the next; bits below 15, bit 12 among them, are those of threshold - amount.
  uint32_t Code(uint8_t sample, uint32_t threshold) const {
    const uint64_t difference = ((threshold * kLanes) | kTop) - (lanes[sample] & ~kTop);
    const uint64_t dots = (difference >> 12) & kLanes;
    return static_cast<uint32_t>((dots + (dots >> 16) + (dots >> 32)) & 3);
  }
  uint32_t Dot(uint8_t sample, uint32_t threshold) const {
    return MatrixDot(threshold, single[sample]);
  }
};

// Skipping kernels leave a group of four blank samples without dots and uncounted; dense kernels
// screen it like any other.
template <class Sample, bool Dense>
bool SkipGroup(const Sample* samples) {
  return !Dense && (samples[0] | samples[1] | samples[2] | samples[3]) == 0;
}

template <uint32_t Bits, bool Dense, class Sample, class Amounts>
void ScreenChunk(uint8_t* out, const Sample* samples, const uint16_t* thresholds, uint32_t bytes,
                 const Amounts& amounts, uint32_t* counts) {
  for (uint32_t b = 0; b < bytes; ++b) {
    uint32_t byte = 0;
    if constexpr (Bits == 2) {
      const Sample* group = samples + 4 * b;
      const uint16_t* t = thresholds + 4 * b;
      if (!SkipGroup<Sample, Dense>(group)) {
        byte = amounts.Code(group[0], t[0]) << 6 | amounts.Code(group[1], t[1]) << 4 |
               amounts.Code(group[2], t[2]) << 2 | amounts.Code(group[3], t[3]);
      }
    } else {
      for (uint32_t half = 0; half < 2; ++half) {
        const Sample* group = samples + 8 * b + 4 * half;
        const uint16_t* t = thresholds + 8 * b + 4 * half;
        uint32_t bits = 0;
        if (!SkipGroup<Sample, Dense>(group)) {
          bits = amounts.Dot(group[0], t[0]) << 3 | amounts.Dot(group[1], t[1]) << 2 |
                 amounts.Dot(group[2], t[2]) << 1 | amounts.Dot(group[3], t[3]);
        }
        byte = byte << 4 | bits;
      }
    }
    out[b] = static_cast<uint8_t>(byte);
  }
  if constexpr (Bits == 2) {
    CountCodes2Bit(out, bytes, counts);
  } else {
    CountCodes1Bit(out, bytes, counts);
  }
}

// The family's one walk: whole bytes from the one holding x0 to the one holding the span's last
// dot, then the edge bytes are put right.
template <class Sample, uint32_t Bits, bool Dense, class Amounts>
void ScreenBytes(const KernelSpan& span, const Sample* source, const Amounts& amounts) {
  constexpr uint32_t kDots = 8 / Bits;
  constexpr uint32_t kShift = Bits == 2 ? 2 : 3;
  constexpr uint32_t kChunkBytes = kChunkDots / kDots;
  const uint32_t first = static_cast<uint32_t>(span.x0) >> kShift;
  const uint32_t end = static_cast<uint32_t>(span.x0 + span.width + int32_t{kDots} - 1) >> kShift;
  const uint8_t saved = span.row[first];

  MatrixCursor cursor(*span.matrix, span.offset, span.switchValue,
                      static_cast<int32_t>(first * kDots));
  uint16_t thresholds[kChunkDots];
  for (uint32_t b = first; b < end; b += kChunkBytes) {
    const uint32_t bytes = end - b < kChunkBytes ? end - b : kChunkBytes;
    const uint32_t dots = bytes * kDots;
    const Sample* chunk = source + uint64_t{b} * kDots;
    if (!Dense && AllZero(chunk, dots)) {
      memset(span.row + b, 0, bytes);
      cursor.Skip(dots);
      continue;
    }
    cursor.Take(thresholds, dots);
    ScreenChunk<Bits, Dense>(span.row + b, chunk, thresholds, bytes, amounts, span.counts);
  }
  if constexpr (Bits == 2) {
    FixSpanEdges2Bit(span.row, span.counts, saved, span.x0, span.width);
  } else {
    FixSpanEdges1Bit(span.row, span.counts, saved, span.x0, span.width);
  }
}

template <class Sample, uint32_t Bits, bool Dense>
void ThresholdLine(const KernelSpan& span, const void* samples) {
  constexpr uint32_t kShift = Bits == 2 ? 2 : 3;
  if ((static_cast<uint32_t>(span.x0) >> kShift) >= span.rowBytes) return;  // nothing to touch
  const Sample* source = static_cast<const Sample*>(samples);
  if constexpr (sizeof(Sample) == 1) {
    PackedAmounts packed;
    if (span.width >= kPackedSpan && packed.Pack(span, Bits)) {
      ScreenBytes<Sample, Bits, Dense>(span, source, packed);
      return;
    }
  }
  ScreenBytes<Sample, Bits, Dense>(span, source, TableAmounts{span.amounts, span.levels});
}

// Takes the codes of dots [from, to) of a byte off the counts.
template <uint32_t Bits>
void Uncount(uint8_t byte, uint32_t from, uint32_t to, uint32_t* counts) {
  constexpr uint32_t kDots = 8 / Bits;
  constexpr uint32_t kMask = (1u << Bits) - 1;
  for (uint32_t i = from; i < to; ++i) {
    const uint32_t code = (byte >> (Bits * (kDots - 1 - i))) & kMask;
    if (code != 0) --counts[code];
  }
}

template <uint32_t Bits>
void FixSpanEdges(uint8_t* row, uint32_t* counts, uint8_t saved, int32_t x0, int32_t width) {
  constexpr uint32_t kDots = 8 / Bits;
  const uint32_t start = static_cast<uint32_t>(x0);
  if (const uint32_t k = start % kDots; k != 0) {
    uint8_t& byte = row[start / kDots];
    Uncount<Bits>(byte, 0, k, counts);
    const uint32_t kept = 0xFFu << (8 - Bits * k) & 0xFFu;  // the k dots before x0
    byte = static_cast<uint8_t>((saved & kept) | (byte & ~kept));
  }
  const uint32_t end = start + static_cast<uint32_t>(width);
  if (const uint32_t k = end % kDots; k != 0) {
    uint8_t& byte = row[end / kDots];
    Uncount<Bits>(byte, k, kDots, counts);
    byte = static_cast<uint8_t>(byte & (0xFFu << (8 - Bits * k)));
  }
}

struct ThresholdKernelRow {
  OutputCode code;
  ThresholdKernelFn kernel8;
  ThresholdKernelFn kernel16;
};

constexpr ThresholdKernelRow kThresholdKernels[] = {
    {OutputCode::OneBit, ThresholdLineB1In8, ThresholdLineB1In16},
    {OutputCode::TwoBit, ThresholdLineB2In8, ThresholdLineB2In16},
    {OutputCode::TwoBitFiveLevels, ThresholdLineB2In8, ThresholdLineB2In16},
};

// Grey-level and dense plane-copy stages screen blank groups too.
constexpr ThresholdKernelRow kDenseThresholdKernels[] = {
    {OutputCode::OneBit, ThresholdLineB1In8Dense, ThresholdLineB1In16},
    {OutputCode::TwoBit, ThresholdLineB2In8Dense, ThresholdLineB2In16},
    {OutputCode::TwoBitFiveLevels, ThresholdLineB2In8Dense, ThresholdLineB2In16},
};

// Division rounding toward minus infinity, so that a negative line still finds its tile row.
constexpr int64_t FloorDiv(int64_t a, int64_t b) { return a / b - (a % b < 0 ? 1 : 0); }

}  // namespace

void ThresholdLineB2In8(const KernelSpan& span, const void* samples) {
  ThresholdLine<uint8_t, 2, false>(span, samples);
}
void ThresholdLineB1In8(const KernelSpan& span, const void* samples) {
  ThresholdLine<uint8_t, 1, false>(span, samples);
}
void ThresholdLineB2In8Dense(const KernelSpan& span, const void* samples) {
  ThresholdLine<uint8_t, 2, true>(span, samples);
}
void ThresholdLineB1In8Dense(const KernelSpan& span, const void* samples) {
  ThresholdLine<uint8_t, 1, true>(span, samples);
}
void ThresholdLineB2In16(const KernelSpan& span, const void* samples) {
  ThresholdLine<uint16_t, 2, false>(span, samples);
}
void ThresholdLineB1In16(const KernelSpan& span, const void* samples) {
  ThresholdLine<uint16_t, 1, false>(span, samples);
}

void CountCodes2Bit(const uint8_t* bytes, uint32_t count, uint32_t* counts) {
  for (uint32_t i = 0; i < count; i += 8) {
    uint64_t word = 0;
    memcpy(&word, bytes + i, count - i < 8 ? count - i : 8);
    const uint64_t high = (word >> 1) & kLowBits;
    const uint64_t low = word & kLowBits;
    counts[1] += static_cast<uint32_t>(std::popcount(low & ~high));
    counts[2] += static_cast<uint32_t>(std::popcount(high & ~low));
    counts[3] += static_cast<uint32_t>(std::popcount(high & low));
  }
}

void CountCodes1Bit(const uint8_t* bytes, uint32_t count, uint32_t* counts) {
  for (uint32_t i = 0; i < count; i += 8) {
    uint64_t word = 0;
    memcpy(&word, bytes + i, count - i < 8 ? count - i : 8);
    counts[1] += static_cast<uint32_t>(std::popcount(word));
  }
}

void FixSpanEdges2Bit(uint8_t* row, uint32_t* counts, uint8_t saved, int32_t x0, int32_t width) {
  FixSpanEdges<2>(row, counts, saved, x0, width);
}
void FixSpanEdges1Bit(uint8_t* row, uint32_t* counts, uint8_t saved, int32_t x0, int32_t width) {
  FixSpanEdges<1>(row, counts, saved, x0, width);
}

ThresholdMethod* CreateThresholdMethod(uint32_t colourStageKind, uint32_t inputKind,
                                       uint32_t outputCode, MemoryPool* pool) {
  ThresholdMethod* method = New<ThresholdMethod>(pool);
  if (!method) return nullptr;
  const bool dense =
      colourStageKind == kStageKindGreyLevel || colourStageKind == kStageKindPlaneCopyDense;
  for (const ThresholdKernelRow& row : dense ? kDenseThresholdKernels : kThresholdKernels) {
    if (static_cast<uint32_t>(row.code) != outputCode) continue;
    if (inputKind == 1) method->kernel8 = row.kernel8;
    if (inputKind == 2) method->kernel16 = row.kernel16;
    break;
  }
  if (!method->kernel8 && !method->kernel16) return nullptr;
  method->colourMethod = colourStageKind;
  method->inputKind = inputKind;
  return method;
}

bool IsReadableMatrix(const ThresholdMatrix* matrix) {
  return matrix && matrix->data && matrix->cellBytes == 2 && matrix->width != 0 &&
         matrix->height != 0 && matrix->stride >= matrix->width;
}

MatrixCursor::MatrixCursor(const ThresholdMatrix& matrix, MatrixOffset offset, int32_t v, int32_t x)
    : cells_(matrix.Cells16()),
      width_(matrix.width),
      height_(matrix.height),
      stride_(matrix.stride),
      shiftY_(matrix.shiftY % matrix.height) {
  // Tile column: the tile rows above shift it by shiftX each; tile row: the tiles to the left
  // shift it by shiftY each. Products are taken of residues, so nothing wraps.
  const int64_t across = int64_t{offset.x} + x;
  const int64_t down = int64_t{offset.y} + v;
  const auto wide = static_cast<int64_t>(width_);
  const auto high = static_cast<int64_t>(height_);
  const int64_t tilesDown = FloorDiv(down, high);
  const int64_t tilesAcross = FloorDiv(across, wide);
  const auto downResidue = static_cast<uint64_t>(down - tilesDown * high);
  const auto acrossResidue = static_cast<uint64_t>(across - tilesAcross * wide);
  const auto tilesDownMod = static_cast<uint64_t>(tilesDown - FloorDiv(tilesDown, wide) * wide);
  const auto tilesAcrossMod =
      static_cast<uint64_t>(tilesAcross - FloorDiv(tilesAcross, high) * high);
  col_ = (tilesDownMod * (matrix.shiftX % width_) + acrossResidue) % width_;
  row_ = (tilesAcrossMod * shiftY_ + downResidue) % height_;
}

void MatrixCursor::Take(uint16_t* out, uint32_t count) {
  Walk(count, [&](uint64_t row, uint64_t col, uint32_t n, uint32_t done) {
    memcpy(out + done, cells_ + row * stride_ + col, n * sizeof(uint16_t));
  });
}

void MatrixCursor::Skip(uint64_t count) {
  col_ += count;
  if (col_ < width_) return;
  if (col_ - width_ < width_) {  // one tile edge, as a chunk meets at most
    col_ -= width_;
    row_ += shiftY_;
    if (row_ >= height_) row_ -= height_;
    return;
  }
  const uint64_t wraps = col_ / width_;
  col_ %= width_;
  row_ = (row_ + (wraps % height_) * shiftY_) % height_;
}

}  // namespace zav
