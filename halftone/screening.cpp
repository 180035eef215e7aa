#include "halftone/screening.h"

#include <string.h>

#include <bit>

#include "halftone/stage.h"

namespace zav {
namespace {

// Dots screened at a time: thresholds are taken for a whole chunk, so the compare never meets a
// tile edge, and a blank chunk is written and skipped at once.
constexpr uint32_t kChunkDots = 64;

constexpr uint64_t kLowBits = 0x5555555555555555u;

template <class Sample>
bool AllZero(const Sample* samples, uint32_t count) {
  Sample any = 0;
  for (uint32_t i = 0; i < count; ++i) any |= samples[i];
  return any == 0;
}

// Adds the codes of packed 2-bit bytes to counts[1..3].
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

template <class Sample>
uint32_t LevelOf(Sample sample, uint32_t levels) {
  return sample < levels ? sample : levels - 1;
}

// One byte of four 2-bit codes: each the number of the level's three cumulative amounts that the
// matrix lets through.
template <class Sample>
uint8_t ScreenByte2Bit(const Sample* samples, const uint16_t* thresholds, const uint32_t* amounts,
                       uint32_t levels) {
  uint32_t byte = 0;
  for (int i = 0; i < 4; ++i) {
    const uint32_t* level = amounts + uint64_t{LevelOf(samples[i], levels)} * 3;
    const uint32_t t = thresholds[i];
    byte = byte << 2 | (MatrixDot(t, level[0]) + MatrixDot(t, level[1]) + MatrixDot(t, level[2]));
  }
  return static_cast<uint8_t>(byte);
}

template <class Sample>
uint32_t ScreenGroup1Bit(const Sample* samples, const uint16_t* thresholds,
                         const uint32_t* amounts, uint32_t levels) {
  uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) {
    bits = bits << 1 | MatrixDot(thresholds[i], amounts[LevelOf(samples[i], levels)]);
  }
  return bits;
}

// Skipping kernels leave a group of four blank samples without dots and uncounted; dense kernels
// screen it like any other.
template <class Sample, bool Dense>
bool SkipGroup(const Sample* samples) {
  return !Dense && (samples[0] | samples[1] | samples[2] | samples[3]) == 0;
}

template <class Sample, uint32_t Bits, bool Dense>
void ScreenChunk(uint8_t* out, const Sample* samples, const uint16_t* thresholds, uint32_t bytes,
                 const KernelSpan& span) {
  for (uint32_t b = 0; b < bytes; ++b) {
    if constexpr (Bits == 2) {
      const Sample* group = samples + 4 * b;
      out[b] = SkipGroup<Sample, Dense>(group)
                   ? 0
                   : ScreenByte2Bit(group, thresholds + 4 * b, span.amounts, span.levels);
    } else {
      uint32_t byte = 0;
      for (uint32_t half = 0; half < 2; ++half) {
        const Sample* group = samples + 8 * b + 4 * half;
        const uint32_t bits = SkipGroup<Sample, Dense>(group)
                                  ? 0
                                  : ScreenGroup1Bit(group, thresholds + 8 * b + 4 * half,
                                                    span.amounts, span.levels);
        byte = byte << 4 | bits;
      }
      out[b] = static_cast<uint8_t>(byte);
    }
  }
  if constexpr (Bits == 2) {
    CountCodes2Bit(out, bytes, span.counts);
  } else {
    CountCodes1Bit(out, bytes, span.counts);
  }
}

// The family's one walk: whole bytes from the one holding x0 to the one holding the span's last
// dot, then the edge bytes are put right.
template <class Sample, uint32_t Bits, bool Dense>
void ThresholdLine(const KernelSpan& span, const void* samples) {
  constexpr uint32_t kDots = 8 / Bits;
  constexpr uint32_t kShift = Bits == 2 ? 2 : 3;
  constexpr uint32_t kChunkBytes = kChunkDots / kDots;
  const Sample* source = static_cast<const Sample*>(samples);
  const uint32_t first = static_cast<uint32_t>(span.x0) >> kShift;
  const uint32_t end = static_cast<uint32_t>(span.x0 + span.width + int32_t{kDots} - 1) >> kShift;
  if (first >= span.rowBytes) return;  // an empty span past the row has no byte to touch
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
    ScreenChunk<Sample, Bits, Dense>(span.row + b, chunk, thresholds, bytes, span);
  }
  if constexpr (Bits == 2) {
    FixSpanEdges2Bit(span.row, span.counts, saved, span.x0, span.width);
  } else {
    FixSpanEdges1Bit(span.row, span.counts, saved, span.x0, span.width);
  }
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
  const bool dense = colourStageKind == kStageKindGreyLevel ||
                     colourStageKind == kStageKindPlaneCopyDense;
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

MatrixCursor::MatrixCursor(const ThresholdMatrix& matrix, MatrixOffset offset, int32_t v,
                           int32_t x)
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
  while (count != 0) {
    const uint64_t left = width_ - col_;
    const uint32_t n = left < count ? static_cast<uint32_t>(left) : count;
    memcpy(out, cells_ + row_ * stride_ + col_, n * sizeof(uint16_t));
    out += n;
    count -= n;
    col_ += n;
    if (col_ == width_) {
      col_ = 0;
      row_ += shiftY_;
      if (row_ >= height_) row_ -= height_;
    }
  }
}

void MatrixCursor::Skip(uint64_t count) {
  col_ += count;
  const uint64_t wraps = col_ / width_;
  col_ %= width_;
  row_ = (row_ + (wraps % height_) * shiftY_) % height_;
}

}  // namespace zav
