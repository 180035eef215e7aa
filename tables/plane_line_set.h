// The plane line set: the separated lines of one band step, two lines for every ink plane, plus
// the attribute lines. It is the one hand-over point between separation and everything after it.
//
// Plane p is the p-th ink of the ink set's order list. One zero-filled block holds every line:
// plane line (p, l) starts at sample (2p + l) x lineLength; the attribute pair, when there is one,
// follows the 2 x planeCount plane lines (8-bit, line 1 lineLength bytes after line 0). Lines are
// never cleared between band steps: a reader takes only [writtenStart, writtenEnd).
#pragma once

#include <stdint.h>

#include "core/options.h"
#include "core/pool.h"

namespace zav {

struct PlaneLineSet {
  int32_t planeCount;           // 1..12
  int32_t lineLength;           // samples per line: (width + 8) / 8 x 8, always above the width
  int32_t sampleBytes;          // 1, or 2 for plane copies of 16-bit input
  uint8_t* lines;               // 2 x planeCount lines
  uint8_t* attributeLines;      // attribute line 0, null without an attribute plane
  uint32_t mergeThroughCurves;  // 1: Halve kernels merge two pixels through the gain curves
  int32_t writtenStart;         // output pixels written by the last stage call: [start, end)
  int32_t writtenEnd;
  uint32_t singleLine;  // 1 when both lines of the step are one line: line 1 reads line 0
  uint32_t linePresent[kMaxPlanes][2];  // [plane][line], 0 at planeCount and above
  uint32_t zeroPlane[kMaxPlanes];       // plane copies write 0 into these planes
  int32_t blankPlane;  // order index of ink id 10, -1 none: the plane blank clearing clears
};

// The set for an output width of width pixels; null for planes outside 1..12, a width or sample
// size below 1, sample bytes other than 1 and 2, an attribute flag other than 0 and 1, or no
// memory.
PlaneLineSet* CreatePlaneLineSet(int32_t planes, int32_t width, int32_t sampleBytes,
                                 int32_t attributeFlag, const uint32_t zeroPlanes[kMaxPlanes],
                                 int32_t blankPlane, MemoryPool* pool);

// Marks plane line (p, l) present exactly when rows[l x planeCount + p] is not null; with one
// line, line 1 of every plane is absent. False for lines outside 1..2 or null rows.
bool SetPlaneLinePresence(PlaneLineSet* set, const void* const* rows, int32_t lines);

// The 8-bit line (plane, line), or null when the set is null, the plane is outside the set, the
// line is above 1, the samples are not 8-bit, or the line is absent. Under singleLine line 1 is
// line 0. Kernels call it at entry for every plane they write and write without testing.
uint8_t* GetPlaneLine8(PlaneLineSet* set, int32_t plane, uint32_t line);
// The same for 16-bit lines.
uint16_t* GetPlaneLine16(PlaneLineSet* set, int32_t plane, uint32_t line);

// Attribute line 0 or 1 (line 0 again under singleLine), null without attribute lines.
uint8_t* GetAttributeLine(PlaneLineSet* set, uint32_t line);

// A scale code holds output pixels per input pixel in its low 16 bits and a divisor of them in its
// high 16 bits (0: none).
constexpr uint32_t ScaleNumerator(uint32_t scaleCode) { return scaleCode & 0xFFFF; }
constexpr uint32_t ScaleDivisor(uint32_t scaleCode) { return scaleCode >> 16; }

// The output range [start, end) that a stage writer covers for input pixels [first, end):
// times the scale code, or halved for one output pixel per two input pixels (0x20001).
struct OutputRange {
  int64_t start;
  int64_t end;
};
constexpr OutputRange ScaledOutputRange(uint32_t scaleCode, int32_t firstPixel, int32_t endPixel) {
  if (ScaleDivisor(scaleCode) != 0) return {firstPixel / 2, endPixel / 2};
  return {int64_t{firstPixel} * scaleCode, int64_t{endPixel} * scaleCode};
}

// Every stage writer stores its range through this: it stands only when
// 0 <= start <= end <= lineLength; otherwise the previous range stays.
constexpr void StoreWrittenRange(PlaneLineSet& set, OutputRange range) {
  if (range.start < 0 || range.start > range.end || range.end > set.lineLength) return;
  set.writtenStart = static_cast<int32_t>(range.start);
  set.writtenEnd = static_cast<int32_t>(range.end);
}

}  // namespace zav
