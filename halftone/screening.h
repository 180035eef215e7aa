// Threshold screening: one plane line of ink levels becomes one row of 1- or 2-bit dot codes by
// comparing the cumulative dot amounts of each pixel's level with a threshold of the plane's
// matrix. The matrix walk and the dot test are shared with the error-diffusion kernels.
//
// Output rows: 2 bits a dot put dot x in byte x / 4 at bits 7 - 2(x mod 4) and 6 - 2(x mod 4);
// 1 bit a dot puts it in byte x / 8 at bit 7 - (x mod 8). The first dot of a byte is on top.
#pragma once

#include <stdint.h>

#include "halftone/screen_matrices.h"

namespace zav {

// counts[c] of a kernel call: dots of code c it set. Entry 0 (pixels without a dot) is not kept.
inline constexpr int kSpanCounts = 7;

// One kernel call: a span of a plane line and where its dots go.
struct KernelSpan {
  uint8_t* row;                   // the host's output row, indexed by absolute dot position
  uint32_t* counts;               // kSpanCounts entries
  const uint32_t* amounts;        // the working table: 2 bits a dot 3 cumulative amounts a level
                                  // (level x 3 + j), 1 bit one (level); sixteenths of a level
  uint32_t levels;                // levels of the working table; a sample above reads the last
  const ThresholdMatrix* matrix;  // 16-bit cells holding threshold + kThresholdBias
  MatrixOffset offset;
  int32_t x0;           // first dot
  int32_t width;        // dots from x0; x0 + width lies within the row
  int32_t switchValue;  // the matrix line
  uint32_t rowBytes;    // bytes of the host's row
};

// A threshold kernel; samples are uint8_t or uint16_t as the kernel's name says.
using ThresholdKernelFn = void (*)(const KernelSpan& span, const void* samples);

void ThresholdLineB2In8(const KernelSpan& span, const void* samples);
void ThresholdLineB1In8(const KernelSpan& span, const void* samples);
void ThresholdLineB2In8Dense(const KernelSpan& span, const void* samples);  // blank groups too
void ThresholdLineB1In8Dense(const KernelSpan& span, const void* samples);
void ThresholdLineB2In16(const KernelSpan& span, const void* samples);
void ThresholdLineB1In16(const KernelSpan& span, const void* samples);

// The kernel pair of an instance, chosen once for the output code and colour-stage kind.
struct ThresholdMethod {
  uint32_t colourMethod;  // the colour stage's kind
  uint32_t inputKind;     // bytes per sample of the plane lines
  ThresholdKernelFn kernel8;
  ThresholdKernelFn kernel16;
};

// The record for the colour stage's kind, sample size and output code; null when no kernel fits.
ThresholdMethod* CreateThresholdMethod(uint32_t colourStageKind, uint32_t inputKind,
                                       uint32_t outputCode, MemoryPool* pool);

// The matrix is one the kernels can read: 16-bit cells, a non-empty tile, rows at least as long as
// the tile.
bool IsReadableMatrix(const ThresholdMatrix* matrix);

// Walks the thresholds of a plane in dot order from a start position. Each tile row continues into
// the row shiftY further down of the tile to the right, as often as the walk needs; positions are
// worked out in 64 bits, so every line number and x is exact.
class MatrixCursor {
 public:
  // The position of dot x (already aligned to its byte) on matrix line v.
  MatrixCursor(const ThresholdMatrix& matrix, MatrixOffset offset, int32_t v, int32_t x);

  // The thresholds of the next count dots into out; the cursor moves past them.
  void Take(uint16_t* out, uint32_t count);
  void Skip(uint64_t count);
  uint64_t Row() const { return row_; }
  uint64_t Column() const { return col_; }
  uint64_t Width() const { return width_; }
  // Whether each tile row continues into itself, so that a walk never leaves its row.
  bool StaysInRow() const { return shiftY_ == 0; }
  // The cursor at column 0 of its tile row.
  MatrixCursor RowStart() const {
    MatrixCursor start = *this;
    start.col_ = 0;
    return start;
  }

  // Hands the next count dots to segment(tile row, tile column, dots, dots before) as runs that
  // each stay within one tile row, and moves past them.
  template <class Segment>
  void Walk(uint32_t count, Segment segment) {
    uint32_t done = 0;
    while (done < count) {
      const uint64_t left = width_ - col_;
      const uint32_t n = left < count - done ? static_cast<uint32_t>(left) : count - done;
      segment(row_, col_, n, done);
      done += n;
      col_ += n;
      if (col_ == width_) {
        col_ = 0;
        row_ += shiftY_;
        if (row_ >= height_) row_ -= height_;
      }
    }
  }

 private:
  const uint16_t* cells_;
  uint64_t width_;
  uint64_t height_;
  uint64_t stride_;
  uint64_t shiftY_;  // reduced below the height
  uint64_t col_;
  uint64_t row_;
};

// Bit 12 of threshold - amount: with the bias of 8192 it is set exactly when the amount exceeds the
// matrix value.
constexpr uint32_t MatrixDot(uint32_t threshold, uint32_t amount) {
  return ((threshold - amount) >> 12) & 1u;
}

// Adds the dots of count packed bytes to counts[1..3] (1 bit a dot: counts[1]).
void CountCodes2Bit(const uint8_t* bytes, uint32_t count, uint32_t* counts);
void CountCodes1Bit(const uint8_t* bytes, uint32_t count, uint32_t* counts);

// The edge bytes of a span: the dots before x0 in the first byte come back from saved, the dots
// after the span in the last byte are cleared, and both are taken off the counts.
void FixSpanEdges2Bit(uint8_t* row, uint32_t* counts, uint8_t saved, int32_t x0, int32_t width);
void FixSpanEdges1Bit(uint8_t* row, uint32_t* counts, uint8_t saved, int32_t x0, int32_t width);

}  // namespace zav
