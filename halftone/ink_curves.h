// Ink-amount curves: for every plane of a dot set and every input level, the ink its dot-size table
// lays down (amounts in sixteenths times dot-size id). The base curve comes straight from the
// table; curve A is the target (the base, or the host's curve record, or density weights, then the
// plane factor); curve B is A bent by the host's tone table of the current line.
//
// A curve of n points is read at a 16-bit position: with k the bit length of n - 1 and
// shift = 16 - k, point i sits at i << shift and the low shift bits are the fraction.
#pragma once

#include <stdint.h>

#include <span>

#include "core/bytes.h"
#include "core/options.h"
#include "core/pool.h"
#include "halftone/dot_size_tables.h"
#include "zav.h"

namespace zav {

struct InkSetRecord;
struct InkValueDirectory;
struct InkParamTable;

// Which curve of a plane is in force, or is written next.
enum CurveSelector : uint32_t {
  kNoCurve = 0,
  kCurveA = 2,
  kCurveB = 3,
};
enum CurveIndex : uint32_t { kBaseCurve = 0, kCurveAIndex = 1, kCurveBIndex = 2 };

inline constexpr uint32_t kToneTableSize = 256;
inline constexpr uint32_t kMaxCurveValue = 0x3FFFFF;  // keeps value << shift within 32 bits

enum class InkCurveError : uint32_t {
  CurveRecordTag = 5251,
  CurveRecordPoints = 5252,
  CurveRecordCapacity = 5253,
  CurveRecordInkCount = 5254,
  CurveRecordSize = 5255,  // also a header or data offset that leaves the record
  DensityCount = 5351,
  DensityIndex = 6851,
  BaseCurve = 6852,
  DensityIndexWidth = 6857,
  FreeNullSet = 6801,  // returned only
};

struct InkCurveSet {
  uint32_t* curve[kMaxPlanes][3];  // per plane index: base, A, B; null past the ink count
  uint32_t current[kMaxPlanes];    // kCurveA or kCurveB; kNoCurve past the ink count
  uint32_t next[kMaxPlanes];
  uint32_t errorFlags;                 // bit 0: a base curve falls; bit 1: a base value too large
  uint32_t points;                     // points of every curve
  const DotSeparationSet* separation;  // the set the curves come from
  const InkSetRecord* inks;

  // The curve of plane p that selector names (kCurveA, kCurveB); null for any other selector.
  uint32_t* Selected(uint32_t plane, uint32_t selector) const {
    return selector == kCurveA || selector == kCurveB ? curve[plane][selector - 1] : nullptr;
  }
  std::span<const uint32_t> Base(uint32_t plane) const {
    return {curve[plane][kBaseCurve], points};
  }
};

// Shift of the 16-bit curve position for n points (8 for 256, 7 for 512; 16 for a single point).
constexpr uint32_t CurveShift(uint64_t points) {
  uint32_t bits = 0;
  for (uint64_t top = points > 1 ? points - 1 : 0; top != 0 && bits < 16; top >>= 1) ++bits;
  return 16 - bits;
}
static_assert(CurveShift(256) == 8 && CurveShift(512) == 7);

// The curve's value at a 16-bit position; past the last point it follows the end slope.
uint32_t EvaluateCurve(std::span<const uint32_t> curve, int32_t position);
// The position at which a non-decreasing curve reaches value. hint is a point index to start from
// (negative: 0). A value above the last point gives a position past it, along the end slope, only
// when the search starts at the last point; from below it gives the last point's position.
uint32_t InvertCurve(std::span<const uint32_t> curve, uint32_t value, int32_t hint);

// What the curves are built from besides the dot-size tables.
struct InkCurveSources {
  Bytes curveRecord;    // adjustment block B within its own length, or empty
  Bytes densityRecord;  // adjustment block A within its own length, or empty
  const InkValueDirectory* directory;
  const char* microText;       // the mode row's Micro text (a mode text buffer), or null
  const char* inkSetText;      // the mode row's ink_set text, or null
  uint32_t inkSetId;           // OutputFormat word 0
  uint32_t outputCode;         // OutputFormat word 7
  ZAV_CompareFn compareBytes;  // callback slot 10
  const InkParamTable* params;
};

// Blocks A (density record) and B (curve record) of an adjustment record within their own
// lengths; empty when absent.
Bytes DensityRecordOf(const ParameterRecord& record);
Bytes CurveRecordOf(const ParameterRecord& record);

// Curves of every plane of separation. Null on failure (codes above recorded).
InkCurveSet* BuildInkCurves(const DotSeparationSet& separation, const InkCurveSources& sources,
                            const InkSetRecord* inks, MemoryPool* pool);
// Frees the one block of every plane's curves, then the set; InkCurveError::FreeNullSet when set
// is null.
uint32_t FreeInkCurves(InkCurveSet* set, MemoryPool* pool);

// out[l] = sum over sizes k of amount[l][k] x (weights[k] >> 8) x id[k], in 1/256, rounded.
void ComputeInkAmounts(uint32_t* out, const DotSeparationTable& table,
                       const uint32_t (&weights)[kDotSizeColumns]);
inline constexpr uint32_t kUnitWeight = 0x10000;

// The curve record, checked: the record's ink count, or 0 with a code recorded.
uint32_t CheckCurveRecordHeader(Bytes record);

// Every plane's next curve becomes its current curve times factors[p] / 1024, rounded; the next
// curve then is current. False for a set that cannot be scaled.
bool ScaleInkCurves(InkCurveSet& set, std::span<const uint32_t, kMaxPlanes> factors);
inline constexpr uint32_t kUnitPlaneFactor = 1024;

// destination[i] = reference(table(reference^-1(source[i]))): source passed through a 256-entry
// table of 16-bit positions, in the reference curve's terms.
void RemapThroughTable(std::span<const uint32_t> source, uint32_t* destination,
                       std::span<const uint32_t> reference,
                       const uint32_t (&table)[kToneTableSize]);
// The ink's next curve becomes its current curve bent by table, and then current.
bool ApplyToneTableToPlane(InkCurveSet& set, const uint32_t (&table)[kToneTableSize],
                           uint8_t inkId);
// The same, only from curve A into curve B: the host's tone table of a line (values x 16).
bool ApplyToneTable(InkCurveSet& set, const uint32_t (&table)[kToneTableSize], uint8_t inkId);

// out[i] = the base position that gives curve's amount at level i, clamped at 255 << shift.
void BuildInverseCurve256(uint32_t (&out)[kToneTableSize], std::span<const uint32_t> curve,
                          std::span<const uint32_t> base);
// destination (levels x sizes words) = table resampled so that its ink follows curve, not base.
void RelineariseSeparationTable(uint32_t* destination, const DotSeparationTable& table,
                                std::span<const uint32_t> curve, std::span<const uint32_t> base);
// The same for the ink's plane of the set's own separation set and its current curve.
bool RelineariseForPlane(uint32_t* destination, const InkCurveSet& set, uint8_t inkId);

}  // namespace zav
