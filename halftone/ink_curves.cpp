/*
 * Builds and bends the curves that say how much ink each plane lays down at each level.
 * BuildInkCurves sums the dot-size tables into a base curve and a curve A, which a curve record or
 * density weights may then replace. Scaling and tone tables read a plane's current curve, write
 * its next curve and make that one current, while the base curve stays as the fixed reference.
 * RelineariseForPlane turns the current curve back into dot amounts. InvertCurve (value to
 * position) and EvaluateCurve (position to value) carry most of this work.
 */
#include "halftone/ink_curves.h"

#include "core/ink_sets.h"
#include "core/last_error.h"
#include "resources/ink_param_table.h"
#include "resources/ink_value_directory.h"
#include "resources/mode_table.h"

namespace zav {
namespace {

// These are bits of errorFlags: one build can set both, and either makes it fail.
constexpr uint32_t kErrorFalling = 1;
constexpr uint32_t kErrorTooLarge = 2;

// a / 2^shift rounded toward minus infinity, without shifting a negative number.
constexpr int64_t FloorShift(int64_t a, uint32_t shift) {
  // Plain division would round negative numbers toward zero. For -5 with shift 2 this gives -((5 +
  // 3) / 4) = -2, where -5 / 4 would give -1.
  const int64_t unit = int64_t{1} << shift;
  return a >= 0 ? a / unit : -((-a + unit - 1) / unit);
}

// Eight times the slope per point at the end of the curve, below a flat tail. 0 where it cannot
// be measured (fewer than nine points below the tail) or would fall.
uint32_t EndSlope(std::span<const uint32_t> y) {
  // Steps back over equal values to the first point of the flat tail, which would otherwise pull
  // the slope to 0. The curve must not be empty.
  uint64_t e = y.size() - 1;
  while (e > 0 && y[e] == y[e - 1]) --e;
  if (e < 8) return 0;
  // The factors 39, -32, -6 and -1 sum to 0, so only differences count. On a straight line rising
  // 16 a point the sum is 16 x (64 + 24 + 8) = 1536, and 1536 / 12 = 128 is eight times the slope.
  const int64_t weighted =
      39 * int64_t{y[e]} - 32 * int64_t{y[e - 2]} - 6 * int64_t{y[e - 4]} - int64_t{y[e - 8]};
  return weighted < 0 ? 0 : static_cast<uint32_t>(weighted / 12);
}

uint32_t ExtrapolatePosition(std::span<const uint32_t> y, uint32_t value, uint32_t shift) {
  const uint32_t last = static_cast<uint32_t>(y.size() - 1);
  const uint32_t s = EndSlope(y);
  // Without a usable slope there is nothing to follow or divide by, so the answer stays at the
  // last point.
  if (s == 0) return last << shift;
  // The value must not lie below the last point, or the unsigned difference wraps. The factor 8
  // matches the scale of the slope: 40 above the end with s = 128 gives d = 320.
  const uint32_t d = (value - y[last]) * 8;
  const uint32_t q = d / s;
  // Whole points and the remainder are shifted apart, which keeps the intermediate numbers small.
  // For d = 320, s = 128 and shift 8 this adds 512 + 128 = 640, that is 2.5 points.
  return ((q + last) << shift) + (((d - q * s) << shift) / s);
}

// Position inside segment (j - 1, j), where y[j - 1] < value <= y[j].
uint32_t PositionInSegment(std::span<const uint32_t> y, uint64_t j, uint32_t value,
                           uint32_t shift) {
  // The distance is measured down from point j, so a value equal to y[j] gives exactly j. Between
  // 100 and 116 the value 104 at shift 8 lies 12 x 256 / 16 = 192 below j, a quarter into the
  // segment.
  const uint64_t below = (uint64_t{y[j] - value} << shift) / (y[j] - y[j - 1]);
  return static_cast<uint32_t>((j << shift) - below);
}

// A missing curve becomes an empty span, which callers test before they read or write.
std::span<uint32_t> CurveOf(const InkCurveSet& set, uint32_t plane, uint32_t selector) {
  uint32_t* curve = set.Selected(plane, selector);
  return curve ? std::span<uint32_t>(curve, set.points) : std::span<uint32_t>();
}

// The plane index of an ink of the set's ink list, or -1.
int32_t PlaneOf(const InkCurveSet& set, uint8_t inkId) {
  // The count is checked before the ink list is searched, so a set without a usable ink list
  // answers -1 as an unknown ink does.
  const int32_t count = set.inks ? set.inks->PlaneCount() : 0;
  if (count < 1 || count > kMaxPlanes) return -1;
  return FindPlaneOfInk(set.inks, inkId);
}

uint32_t InkCount(const InkSetRecord* inks) {
  const int32_t count = inks ? inks->PlaneCount() : 0;
  return count >= 1 && count <= kMaxPlanes ? static_cast<uint32_t>(count) : 0;
}

// Curve record layout.
constexpr uint64_t kRecordTag = 8;
constexpr uint64_t kRecordPoints = 16;
constexpr uint64_t kRecordCapacity = 20;
constexpr uint64_t kRecordInkCount = 24;
constexpr uint64_t kRecordDirectory = 32;
// An entry holds the byte offset of the ink's values first and the ink id four bytes later.
constexpr uint64_t kRecordEntrySize = 8;
constexpr int16_t kCurveRecordTag = 0x190;
constexpr uint32_t kRecordCurvePoints = 256;
constexpr uint32_t kRecordDirectoryCapacity = 12;
// The directory starts at 32 and has room for twelve entries of 8 bytes: 32 + 96 = 128. The room
// is counted in full even when fewer inks are listed.
constexpr uint64_t kRecordFixedSize = 128;
constexpr uint64_t kRecordCurveBytes = 512;   // 256 u16 positions on a scale of 4096
constexpr int32_t kRecordPositionScale = 16;  // a 4096-scale value times 16 is a curve position

// Curve A of every plane the record names becomes the base curve read at the record's positions.
bool LoadCurveRecord(InkCurveSet& set, Bytes record, const InkSetRecord* inks) {
  if (record.I16(kRecordTag) != kCurveRecordTag) return Fail(InkCurveError::CurveRecordTag), false;
  const uint32_t count = CheckCurveRecordHeader(record);
  if (count == 0) return false;
  if (!inks) return true;
  const uint32_t planes = InkCount(inks);
  for (uint32_t p = 0; p < planes; ++p) {
    const int32_t inkId = inks->inkList->ids[p];
    if (inkId == -1) return false;
    Bytes values;
    for (uint32_t e = 0; e < count; ++e) {
      const uint64_t entry = kRecordDirectory + e * kRecordEntrySize;
      if (record.U32(entry + 4) != static_cast<uint32_t>(inkId)) continue;
      // The offset comes from the record itself, so a slice that does not fit its bytes is refused
      // here.
      values = record.Slice(record.U32(entry), kRecordCurveBytes);
      if (!values) return Fail(InkCurveError::CurveRecordSize), false;
      break;
    }
    // An ink the record does not list keeps the curve A it has, which is equal to its base curve
    // at this stage.
    if (!values) continue;
    const std::span<const uint32_t> base = set.Base(p);
    uint32_t* a = set.curve[p][kCurveAIndex];
    // The values are signed. A negative one gives a negative position, for which EvaluateCurve
    // returns 0.
    auto position = [&](uint32_t i) { return int32_t{values.I16(2 * i)} * kRecordPositionScale; };
    if (set.points == kLevels256) {
      for (uint32_t i = 0; i < kLevels256; ++i) a[i] = EvaluateCurve(base, position(i));
    } else if (set.points == kLevels512) {
      // Even points take a recorded position, odd points the mean of its two neighbours: point 5
      // uses values 2 and 3. The loop ends at 510, since point 511 would need value 256 of a list
      // that ends at 255. Other point counts leave the curve unchanged.
      for (uint32_t j = 0; j + 1 < kLevels512; ++j)
        a[j] = EvaluateCurve(base, (position(j / 2) + position((j + 1) / 2)) / 2);
      a[kLevels512 - 1] = a[kLevels512 - 2];
    }
  }
  return true;
}

// Density record layout.
constexpr uint8_t kDensityShort = 0x20;  // u8 count at 1, values from 3
constexpr uint8_t kDensityLong = 0x30;   // u16 count at 1, values from 4
constexpr uint32_t kMaxOneByteDensities = 255;
constexpr uint32_t kMinWeight = 0x8000;
constexpr uint32_t kMaxWeight = 0x17F00;

// A mode text as the directory compares it; an empty name when there is none.
constexpr char kNoName[kModeTextSize] = {};
ModeName NameOf(const char* text) { return ModeName(text ? text : kNoName, kModeTextSize); }

// Unchanged means that the densities are all zero and curve A stays the base curve. Of the three,
// only Failed stops the build.
enum class WeightResult { Recomputed, Unchanged, Failed };

// The weight of dot size k of an ink at a mean density, from the ink parameter table.
uint32_t SizeWeight(const InkParamTable* params, int32_t inkId, uint32_t k, int32_t meanDensity) {
  // -1 stands for no weight found. It has to be tested before the lower limit below, which would
  // otherwise turn it into kMinWeight.
  int32_t w = -1;
  InkWeightRecord record;
  // An offset that is negative or leaves no room for the record names no record.
  if (params) {
    const int32_t offset = GetInkParam(params, inkId, static_cast<int32_t>(k));
    if (offset != 0 && ReadInkWeightRecord(*params, offset, &record))
      w = InterpolateInkWeight(record, static_cast<uint32_t>(meanDensity));
  }
  if (w == -1) return kUnitWeight;
  if (w < static_cast<int32_t>(kMinWeight)) return kMinWeight;
  if (w > static_cast<int32_t>(kMaxWeight)) return kMaxWeight;
  return static_cast<uint32_t>(w);
}

// Curves A weighted by the density of the levels the directory lists for each dot size.
WeightResult ComputeSizeWeights(InkCurveSet& set, const DotSeparationSet& separation, Bytes density,
                                Bytes entry, int32_t valueWidth, const InkParamTable* params,
                                const InkSetRecord& inks) {
  uint32_t count;
  uint64_t first;
  // The stored count is one more than the number of densities: a short record with count 5 holds
  // four, at bytes 3 to 6.
  if (density.U8(0) == kDensityShort) {
    count = density.U8(1);
    first = 3;
  } else if (density.U8(0) == kDensityLong) {
    count = density.U16(1);
    first = 4;
  } else {
    return WeightResult::Failed;
  }
  if (count < 2) return Fail(InkCurveError::DensityCount), WeightResult::Failed;
  const uint32_t m = count - 1;
  const Bytes d = density.Slice(first, m);
  if (!d) return WeightResult::Failed;
  // With indices one byte wide, 255 or more densities are refused.
  if (valueWidth == 1 && m >= kMaxOneByteDensities)
    return Fail(InkCurveError::DensityIndexWidth), WeightResult::Failed;
  bool anyDensity = false;
  for (uint32_t v = 0; v < m; ++v) anyDensity |= d.U8(v) != 0;
  if (!anyDensity) return WeightResult::Unchanged;

  const uint32_t planes = InkCount(&inks);
  for (uint32_t p = 0; p < planes; ++p) {
    const uint32_t sizes = inks.dotLevels[p];
    const int32_t inkId = inks.inkList->ids[p];
    // dotLevels bounds the index into weights, so it is checked before the loop over the sizes.
    if (sizes < 1 || sizes > kDotSizeColumns || inkId == -1) return WeightResult::Failed;
    uint32_t weights[kDotSizeColumns] = {kUnitWeight, kUnitWeight, kUnitWeight,
                                         kUnitWeight, kUnitWeight, kUnitWeight};
    for (uint32_t k = 0; k < sizes; ++k) {
      InkValueList list{};
      ReadInkValueList(list, entry, static_cast<uint8_t>(inkId), static_cast<int32_t>(k),
                       static_cast<uint32_t>(valueWidth), &inks);
      // An empty list would make the mean below divide by zero.
      if (list.count == 0) return WeightResult::Failed;
      int32_t sum = 0;
      for (uint32_t i = 0; i < list.count; ++i) {
        // The indices come from the directory and the densities from another record, so each index
        // is checked against the number of densities present.
        if (list.values[i] >= m) return Fail(InkCurveError::DensityIndex), WeightResult::Failed;
        sum += d.U8(list.values[i]);
      }
      // The mean is truncated: densities 10, 20 and 25 give 55 / 3 = 18.
      weights[k] = SizeWeight(params, inkId, k, sum / static_cast<int32_t>(list.count));
    }
    // Curve A is computed afresh from the dot-size table, not from its earlier values. Planes done
    // before a later failure keep their new curve, but the build then returns no set.
    ComputeInkAmounts(set.curve[p][kCurveAIndex], separation.tables[p], weights);
  }
  return WeightResult::Recomputed;
}

}  // namespace

Bytes DensityRecordOf(const ParameterRecord& record) {
  const uint8_t* block = record.densityBlock;
  if (!block) return {};
  // Three bytes precede the values and there are count - 1 of them, so the length is count + 2.
  // The long form has four bytes ahead and a low-byte-first count, hence count + 3.
  if (block[0] == kDensityShort) return Bytes(block, uint64_t{block[1]} + 2);
  if (block[0] == kDensityLong)
    return Bytes(block, (uint64_t{block[1]} | uint64_t{block[2]} << 8) + 3);
  return Bytes(block, 1);  // a format byte the curves refuse
}

Bytes CurveRecordOf(const ParameterRecord& record) {
  const uint8_t* block = record.inkCurveBlock;
  // The block states its own length in its first word. CheckCurveRecordHeader reads the same word
  // as signed and refuses it when negative.
  return block ? Bytes(block, Bytes(block, 4).U32(0)) : Bytes();
}

uint32_t EvaluateCurve(std::span<const uint32_t> y, int32_t position) {
  const uint64_t n = y.size();
  // An empty curve reads as 0 and a single point as a constant. Past these tests n - 1 is at least
  // 1, so a segment exists.
  if (n == 0) return 0;
  if (n == 1) return y[0];
  const uint32_t shift = CurveShift(n);
  if (position < 0) return 0;
  const uint64_t idx = static_cast<uint32_t>(position) >> shift;
  const uint32_t frac = static_cast<uint32_t>(position) & ((1u << shift) - 1);
  if (idx < n - 1) {
    // The difference is signed: a falling stretch must fall.
    const int64_t difference = int64_t{y[idx + 1]} - int64_t{y[idx]};
    // Adding half a unit before rounding down rounds halves upward. From 10 to 7, halfway at shift
    // 8, the step is (-384 + 128) / 256 = -1, so the result is 9.
    const int64_t step = FloorShift(difference * frac + (int64_t{1} << (shift - 1)), shift);
    return static_cast<uint32_t>(int64_t{y[idx]} + step);
  }
  // From the last point on, the curve follows its end slope. The slope is held eightfold, which is
  // why 3 is added to the shifts. With s = 128 and shift 8, 2.5 points beyond the end add 8 + 32 =
  // 40, the reverse of the example in ExtrapolatePosition.
  const uint32_t s = EndSlope(y);
  const uint32_t beyond = static_cast<uint32_t>(idx - (n - 1));
  return ((s * frac) >> (shift + 3)) + ((beyond * s) >> 3) + y[n - 1];
}

// Finds the position at which a rising curve reaches value. Callers pass the point index of their
// previous result as the hint, so a run of rising values does not search from the start each time.
uint32_t InvertCurve(std::span<const uint32_t> y, uint32_t value, int32_t hint) {
  const uint64_t n = y.size();
  if (n < 2) return 0;
  const uint32_t shift = CurveShift(n);
  const uint64_t last = n - 1;
  // A negative hint starts at the first point and one past the end at the last, so positions from
  // an extrapolated result can be passed on as they are.
  uint64_t i =
      hint < 0 ? 0 : (static_cast<uint64_t>(hint) < last ? static_cast<uint64_t>(hint) : last);
  if (i == 0 && value <= y[0]) return 0;
  if (i == last && value >= y[last]) return ExtrapolatePosition(y, value, shift);
  // Both directions stop at the first point that reaches the value, so inside the curve the hint
  // affects speed only. On 0, 16, 16, 32 the value 16 gives point 1 from either side.
  if (value <= y[i]) {
    while (value <= y[i]) {
      if (i == 0) return 0;
      --i;
    }
    return PositionInSegment(y, i + 1, value, shift);
  }
  // Only a search that starts at the last point follows the end slope; one that walks up to it
  // stops there.
  while (value > y[i]) {
    if (i == last) return static_cast<uint32_t>(last << shift);
    ++i;
  }
  return PositionInSegment(y, i, value, shift);
}

// The weights array has six entries, so the table must not have more sizes than that. out needs
// room for one word per level.
void ComputeInkAmounts(uint32_t* out, const DotSeparationTable& table,
                       const uint32_t (&weights)[kDotSizeColumns]) {
  for (uint32_t l = 0; l < table.levels; ++l) {
    const uint32_t* row = table.Row(l);
    uint32_t sum = 0;
    // Each amount counts once per unit of its size id, so a column of id 0 adds nothing. With
    // weights of 0x10000, amounts 100 and 50 of ids 1 and 2 give 256 x 200, which the rounding
    // shift brings back to 200. The low eight bits of a weight have no effect.
    for (uint32_t k = 0; k < table.sizes; ++k) sum += row[k] * (weights[k] >> 8) * table.sizeId[k];
    out[l] = (sum + 128) >> 8;
  }
}

// Returns the number of inks listed, or 0 after recording an error, so 0 is not a valid count.
uint32_t CheckCurveRecordHeader(Bytes record) {
  if (record.U32(kRecordPoints) != kRecordCurvePoints)
    return Fail(InkCurveError::CurveRecordPoints), 0;
  if (record.U32(kRecordCapacity) != kRecordDirectoryCapacity)
    return Fail(InkCurveError::CurveRecordCapacity), 0;
  const uint32_t count = record.U32(kRecordInkCount);
  if (count < 1 || count > kMaxPlanes) return Fail(InkCurveError::CurveRecordInkCount), 0;
  const int32_t size = record.I32(0);
  // Both the length the record claims and the bytes at hand must cover the header and the curves.
  // Three inks need 128 + 3 x 512 = 1664 bytes.
  if (size < 0 || static_cast<uint64_t>(size) < kRecordFixedSize + kRecordCurveBytes * count ||
      record.size() < kRecordFixedSize + kRecordCurveBytes * count)
    return Fail(InkCurveError::CurveRecordSize), 0;
  return count;
}

InkCurveSet* BuildInkCurves(const DotSeparationSet& separation, const InkCurveSources& sources,
                            const InkSetRecord* inks, MemoryPool* pool) {
  InkCurveSet* set = New<InkCurveSet>(pool);
  const uint32_t planes = InkCount(inks);
  if (!set || planes == 0) return nullptr;
  // The first plane's level count sets the length of the curves of all planes.
  const uint32_t points = separation.tables[0].levels;
  // The planes share one block with three curves each: curve c of plane p starts at (3p + c) x
  // points. FreeInkCurves releases it through plane 0's base curve, so that curve must stay at the
  // start of the block.
  uint32_t* block = NewArray<uint32_t>(pool, uint64_t{planes} * 3 * points);
  if (!block) return nullptr;
  constexpr uint32_t kUnit[kDotSizeColumns] = {kUnitWeight, kUnitWeight, kUnitWeight,
                                               kUnitWeight, kUnitWeight, kUnitWeight};
  for (uint32_t p = 0; p < planes; ++p) {
    for (uint32_t c = 0; c < 3; ++c) set->curve[p][c] = block + (uint64_t{p} * 3 + c) * points;
    const DotSeparationTable& table = separation.tables[p];
    // Every table shares the first one's level count; a table without amounts has no ink.
    if (table.amounts && table.levels == points) {
      ComputeInkAmounts(set->curve[p][kBaseCurve], table, kUnit);
      ComputeInkAmounts(set->curve[p][kCurveAIndex], table, kUnit);
    }
    const uint32_t* base = set->curve[p][kBaseCurve];
    for (uint32_t i = 0; i < points; ++i) {
      // Equal neighbours are allowed, a fall is not, because InvertCurve searches the base curve
      // as a rising one. The flags gather over all planes before the build is refused.
      if (i + 1 < points && base[i] > base[i + 1]) set->errorFlags |= kErrorFalling;
      if (base[i] > kMaxCurveValue) set->errorFlags |= kErrorTooLarge;
    }
  }
  if (set->errorFlags != 0) return Fail(InkCurveError::BaseCurve);
  // Set before the sources are read, since LoadCurveRecord chooses its sampling by points. The
  // tables and the ink set are referenced, not copied, so they must outlive the curve set.
  set->points = points;
  set->separation = &separation;
  set->inks = inks;

  // A curve record takes precedence, and the density record is then not looked at. If neither
  // applies, or the directory has no matching entry, curve A stays equal to the base curve.
  if (sources.curveRecord) {
    if (!LoadCurveRecord(*set, sources.curveRecord, inks)) return nullptr;
  } else if (sources.densityRecord && sources.directory && sources.params) {
    const Bytes entry = FindDirectoryEntry(sources.directory, sources.inkSetId, sources.outputCode,
                                           NameOf(sources.microText), NameOf(sources.inkSetText),
                                           sources.compareBytes);
    const int32_t kind = static_cast<int32_t>(sources.directory->valueWidth);
    const int32_t valueWidth = kind < 1 ? -1 : kind;
    if (entry && ComputeSizeWeights(*set, separation, sources.densityRecord, entry, valueWidth,
                                    sources.params, *inks) == WeightResult::Failed)
      return nullptr;
  }
  // Current and next both start at curve A, so a first scaling rewrites A in place. ApplyToneTable
  // refuses this state; it needs next to be set to curve B first.
  for (uint32_t p = 0; p < planes; ++p) set->current[p] = set->next[p] = kCurveA;
  return set;
}

uint32_t FreeInkCurves(InkCurveSet* set, MemoryPool* pool) {
  if (!set) return CodeOf(InkCurveError::FreeNullSet);
  // The curves go first because their address is kept in the set. If that fails, the set is left
  // allocated.
  if (const uint32_t code = FreeBlock(pool, set->curve[0][kBaseCurve])) return code;
  return FreeBlock(pool, set);
}

bool ScaleInkCurves(InkCurveSet& set, std::span<const uint32_t, kMaxPlanes> factors) {
  const uint32_t planes = InkCount(set.inks);
  if (planes == 0) return false;
  // The curves of every plane are checked before any is written, so a failure leaves no plane
  // scaled.
  for (uint32_t p = 0; p < planes; ++p)
    if (!set.Selected(p, set.current[p]) || !set.Selected(p, set.next[p])) return false;
  for (uint32_t p = 0; p < planes; ++p) {
    const uint32_t* from = set.Selected(p, set.current[p]);
    uint32_t* to = set.Selected(p, set.next[p]);
    const uint32_t f = factors[p];
    for (uint32_t i = 0; i < set.points; ++i) {
      const uint32_t v = from[i];
      // f / 1024 applied as (f mod 256) / 256 and f / 256 whole, in quarters, rounded.
      to[i] = (((v * (f & 255)) >> 8) + v * (f >> 8) + 2) >> 2;
    }
    set.current[p] = set.next[p];
  }
  return true;
}

void RemapThroughTable(std::span<const uint32_t> source, uint32_t* destination,
                       std::span<const uint32_t> reference,
                       const uint32_t (&table)[kToneTableSize]) {
  const uint32_t shift = CurveShift(reference.size());
  int32_t hint = 0;
  for (uint64_t i = 0; i < source.size(); ++i) {
    // The value is turned into a position on the reference, the table moves that position, and the
    // reference gives the value there. The table must therefore hold curve positions already, not
    // the host's raw values.
    const uint32_t position = InvertCurve(reference, source[i], hint);
    hint = static_cast<int32_t>(position >> shift);
    const uint32_t bent = EvaluateCurve(table, static_cast<int32_t>(position));
    // The reference is searched again for later points, so destination must not be the reference
    // curve. Writing over source is fine, as its point has been read by then.
    destination[i] = EvaluateCurve(reference, static_cast<int32_t>(bent));
  }
}

bool ApplyToneTableToPlane(InkCurveSet& set, const uint32_t (&table)[kToneTableSize],
                           uint8_t inkId) {
  const int32_t p = PlaneOf(set, inkId);
  if (p < 0) return false;
  const uint32_t plane = static_cast<uint32_t>(p);
  const std::span<uint32_t> from = CurveOf(set, plane, set.current[plane]);
  const std::span<uint32_t> to = CurveOf(set, plane, set.next[plane]);
  if (from.empty() || to.empty()) return false;
  // The reference is the base curve even when the current curve has been scaled or bent, so the
  // table's positions keep one meaning through repeated changes.
  RemapThroughTable(from, to.data(), set.Base(plane), table);
  set.current[plane] = set.next[plane];
  return true;
}

bool ApplyToneTable(InkCurveSet& set, const uint32_t (&table)[kToneTableSize], uint8_t inkId) {
  const int32_t p = PlaneOf(set, inkId);
  if (p < 0) return false;
  // The tone table is applied only from curve A into curve B, which leaves A intact. Afterwards B
  // is current, so another call fails until the caller selects A again.
  if (set.current[p] != kCurveA || set.next[p] != kCurveB) return false;
  return ApplyToneTableToPlane(set, table, inkId);
}

void BuildInverseCurve256(uint32_t (&out)[kToneTableSize], std::span<const uint32_t> curve,
                          std::span<const uint32_t> base) {
  // The result has 256 entries whatever the curve's length: a base of 512 points gives a step of
  // 2, so every second point is read.
  const uint64_t step = base.size() / kToneTableSize;
  const uint32_t shift = CurveShift(base.size());
  int32_t hint = 0;
  for (uint32_t i = 0; i < kToneTableSize; ++i) {
    const uint64_t at = i * step;
    // Entries past the end of a shorter curve are looked up as value 0.
    out[i] = InvertCurve(base, at < curve.size() ? curve[at] : 0, hint);
    hint = static_cast<int32_t>(out[i] >> shift);
    if (hint >= 255) out[i] = 255u << shift;
  }
}

// Moves each level to the table row at which the base curve gives the ink the wanted curve asks
// for. Where the two curves agree and the base rises strictly, the rows come out unchanged.
void RelineariseSeparationTable(uint32_t* destination, const DotSeparationTable& table,
                                std::span<const uint32_t> curve, std::span<const uint32_t> base) {
  const uint32_t n = table.levels;
  const uint32_t sizes = table.sizes;
  // Curves shorter than the table leave destination untouched, and the caller is not told.
  if (n == 0 || curve.size() < n || base.size() < n) return;
  const uint32_t shift = CurveShift(base.size());
  const uint32_t one = 1u << shift;
  int32_t hint = 0;
  for (uint32_t l = 0; l < n; ++l) {
    uint32_t position = InvertCurve(base, curve[l], hint);
    hint = static_cast<int32_t>(position >> shift);
    // InvertCurve may answer beyond the last point, but there are no rows there, so the position
    // is held at the last row.
    if (static_cast<uint32_t>(hint) >= n - 1) position = (n - 1) << shift;
    const uint32_t idx = position >> shift;
    const uint32_t frac = position & (one - 1);
    // Rows of table are read in the order of the curve, not of l, so destination must be a block
    // apart from the table's own.
    uint32_t* out = destination + uint64_t{l} * sizes;
    const uint32_t* below = table.Row(idx);
    if (idx >= n - 1) {
      for (uint32_t k = 0; k < sizes; ++k) out[k] = below[k];
      continue;
    }
    const uint32_t* above = table.Row(idx + 1);
    // The two shares sum to one, and half a unit is added for rounding. With rows 40 and 60, one =
    // 256 and frac = 64 this is (7680 + 128 + 3840) / 256, cut to 45.
    for (uint32_t k = 0; k < sizes; ++k)
      out[k] = (below[k] * (one - frac) + (one >> 1) + above[k] * frac) >> shift;
  }
}

// The rows are read from the set's original table, not from destination, so repeated calls do not
// compound. destination needs room for levels x sizes words.
bool RelineariseForPlane(uint32_t* destination, const InkCurveSet& set, uint8_t inkId) {
  const int32_t p = PlaneOf(set, inkId);
  if (p < 0 || !destination || !set.separation) return false;
  const uint32_t plane = static_cast<uint32_t>(p);
  const std::span<uint32_t> curve = CurveOf(set, plane, set.current[plane]);
  const DotSeparationTable& table = set.separation->tables[plane];
  // The curve has points entries and the table levels rows; they must match for one curve value to
  // belong to each row.
  if (curve.empty() || !table.amounts || table.levels != set.points) return false;
  RelineariseSeparationTable(destination, table, curve, set.Base(plane));
  return true;
}

}  // namespace zav
