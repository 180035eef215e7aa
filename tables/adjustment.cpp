/*
 * Adjusts a three-input colour grid and its grey axis by moving coordinates, not ink values: each
 * node gets a new coordinate, and the old table is sampled there. BuildCurves combines tone,
 * mid-tone, gamma and offset into one curve per channel; grid and grey axis use that work area in
 * turn, each with its own table gamma. Results go to a new array that then replaces the old one.
 * The duty factor is a separate step that scales stored values directly and needs no curves.
 */
#include "tables/adjustment.h"

#include "core/last_error.h"

namespace zav {
namespace {

constexpr int32_t kStrengthLimit = 50;
constexpr int32_t kLowestGamma = 50;
constexpr int32_t kHighestGamma = 300;
constexpr int32_t kTableGammaWord = -1;

// round(5000 ln p) for the 97 primes from 2 to 509.
constexpr uint16_t kPrimeLogs[] = {
    3466,  5493,  8047,  9730,  11989, 12825, 14166, 14722, 15677, 16836, 17170, 18055, 18568,
    18806, 19251, 19851, 20388, 20554, 21023, 21313, 21452, 21847, 22094, 22443, 22874, 23076,
    23174, 23364, 23457, 23637, 24221, 24376, 24600, 24672, 25020, 25086, 25281, 25469, 25590,
    25766, 25937, 25992, 26261, 26313, 26416, 26467, 26759, 27036, 27125, 27169, 27255, 27382,
    27424, 27627, 27745, 27861, 27974, 28011, 28120, 28192, 28227, 28401, 28634, 28699, 28731,
    28795, 29011, 29100, 29247, 29275, 29332, 29417, 29527, 29608, 29688, 29740, 29818, 29920,
    29970, 30069, 30189, 30213, 30331, 30354, 30422, 30468, 30535, 30623, 30667, 30689, 30732,
    30859, 30941, 30982, 31063, 31103, 31162,
};
static_assert(sizeof(kPrimeLogs) / sizeof(kPrimeLogs[0]) == 97);
constexpr uint32_t kSmallPrimes[] = {2, 3, 5, 7, 11, 13, 17, 19, 23};
constexpr uint32_t kSmallPrimeCount = sizeof(kSmallPrimes) / sizeof(kSmallPrimes[0]);
constexpr uint32_t kLargestLoggedPrime = 509;

// The logarithm of every prime from 29 to 509 by the prime itself (0 elsewhere): the primes of
// the table after the small ones, in order.
struct LargePrimeLogs {
  uint16_t log[kLargestLoggedPrime + 1];
};
// Walks the odd numbers in step with kPrimeLogs: entry starts at 9, the logarithm of 29, and
// advances once per prime, so the list must stay complete and ascending.
constexpr LargePrimeLogs BuildLargePrimeLogs() {
  LargePrimeLogs table{};
  uint32_t entry = kSmallPrimeCount;
  for (uint32_t q = 29; q <= kLargestLoggedPrime; q += 2) {
    bool prime = true;
    for (uint32_t d = 3; d * d <= q; d += 2) prime = prime && q % d != 0;
    if (prime) table.log[q] = kPrimeLogs[entry++];
  }
  return table;
}
constexpr LargePrimeLogs kLargePrimeTable = BuildLargePrimeLogs();
constexpr const uint16_t* kLargePrimeLogs = kLargePrimeTable.log;
static_assert(kLargePrimeTable.log[29] == 16836 && kLargePrimeTable.log[509] == 31162);

// The check's answer for refused words: false, with the cause recorded.
bool Invalid(ColourAdjustError cause) {
  RecordError(CodeOf(cause));
  return false;
}

int32_t Clamp255(int32_t v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

int32_t Cube(int32_t v) { return v * v * v; }

// The curve shapers' divisor of a cubic term: 100 x 65536.
constexpr int32_t kCubicScale = 100 * 65536;

// The work area: the shared tone curve and one curve for each input channel.
struct AdjustmentCurves {
  int32_t tone[256];
  int32_t channel[3][256];
};

bool InStrengthRange(int32_t v) { return v >= -kStrengthLimit && v <= kStrengthLimit; }

// Starts again from the identity, so nothing carries over from an earlier call. Strength must run
// first: it picks its segment by index, which equals the value only while the curve is still the
// identity. Smoothing leaves a straight run alone, as (i - 1 + i + i + 1) / 3 = i.
void BuildCurves(AdjustmentCurves& curves, const int32_t words[kColourAdjustWords],
                 const int32_t offsets[3], int32_t tableGamma) {
  const int32_t word0 = words[static_cast<int>(ColourAdjustWord::Gamma)];
  const int32_t target = word0 == kTableGammaWord ? tableGamma : word0;
  for (int32_t i = 0; i < 256; ++i) curves.tone[i] = i;
  ShapeCurveByStrength(curves.tone, words[static_cast<int>(ColourAdjustWord::Strength)]);
  ShapeCurveMidtone(curves.tone, words[static_cast<int>(ColourAdjustWord::Midtone)]);
  for (auto& channel : curves.channel) __builtin_memcpy(channel, curves.tone, sizeof(channel));
  ShiftChannelCurves(curves.channel, offsets, target, tableGamma);
  // Smoothing reads the entry before it already smoothed.
  for (auto& c : curves.channel) {
    for (int i = 1; i < 255; ++i) c[i] = (c[i - 1] + c[i] + c[i + 1]) / 3;
  }
}

// The cell of coordinate v among node levels N[0..g-1]: the first s from 1 with v <= N[s] whose
// cell has width (cells of no width are passed over). 0 when there is none.
uint32_t CellAbove(const uint32_t* nodes, uint32_t g, uint32_t v) {
  // With levels 0, 0, 16, v = 0 gives 2, because cell 1 has no width and would make the callers
  // divide by zero.
  for (uint32_t s = 1; s < g; ++s) {
    if (v <= nodes[s] && nodes[s] > nodes[s - 1]) return s;
  }
  return 0;
}

struct Coordinates {
  uint32_t x, y, z;
};

// Scales the distance of the two larger coordinates from the smallest, which stays put. With s =
// 50, (100, 150, 200) becomes (100, 175, 250). Nothing falls below the smallest, so only the upper
// limit needs a clamp.
Coordinates Saturate(Coordinates c, int32_t s) {
  if (s == 0 || (c.x == c.y && c.y == c.z)) return c;
  const auto x = static_cast<int32_t>(c.x), y = static_cast<int32_t>(c.y),
             z = static_cast<int32_t>(c.z);
  const auto away = [](int32_t v, int32_t m, int32_t f) {
    const int32_t moved = m + (v - m) * f / 100;
    return static_cast<uint32_t>(moved > 255 ? 255 : moved);
  };
  if (x <= y && x <= z) return {c.x, away(y, x, 100 + s), away(z, x, 100 + s)};
  if ((x <= y && x > z) || (x > y && y > z)) {
    const int32_t f = 100 + (80 * s) / 100;
    return {away(x, z, f), away(y, z, f), c.z};
  }
  return {away(x, y, 100 + s), c.y, away(z, y, 100 + s)};
}

// The old grid at (X, Y, Z) in plain ink values, tetrahedral in the cell around the point.
void InterpolateOldGrid(uint8_t* out, const uint8_t* old, Coordinates c, const uint32_t* nodes,
                        uint32_t g, uint32_t planes) {
  const uint32_t sx = CellAbove(nodes, g, c.x), sy = CellAbove(nodes, g, c.y),
                 sz = CellAbove(nodes, g, c.z);
  if (sx == 0 || sy == 0 || sz == 0) {  // only a grid without two distinct levels: read nothing
    for (uint32_t j = 0; j < planes; ++j) out[j] = 0;
    return;
  }
  // The x cell's width is the common unit: y and z distances are rescaled to it, so the axes can
  // be compared even where cells differ in width.
  const uint32_t D = nodes[sx] - nodes[sx - 1];
  struct Axis {
    uint32_t distance;
    uint64_t stride;
  };
  Axis axes[3] = {
      {c.x - nodes[sx - 1], uint64_t{planes} * g * g},
      {(c.y - nodes[sy - 1]) * D / (nodes[sy] - nodes[sy - 1]), uint64_t{planes} * g},
      {(c.z - nodes[sz - 1]) * D / (nodes[sz] - nodes[sz - 1]), planes},
  };
  for (int i = 1; i < 3; ++i) {
    for (int m = i; m > 0 && axes[m].distance > axes[m - 1].distance; --m) {
      const Axis swap = axes[m];
      axes[m] = axes[m - 1];
      axes[m - 1] = swap;
    }
  }
  const uint64_t origin = ((uint64_t{sx - 1} * g + (sy - 1)) * g + (sz - 1)) * planes;
  const uint64_t corner[4] = {origin, origin + axes[0].stride,
                              origin + axes[0].stride + axes[1].stride,
                              origin + axes[0].stride + axes[1].stride + axes[2].stride};
  // Falling distances keep the weights from going negative, and they add up to D. With D = 16 and
  // distances 12, 8, 4 each weight is 4; a point on a node puts all of D on one corner and returns
  // its value exactly.
  const uint32_t weight[4] = {D - axes[0].distance, axes[0].distance - axes[1].distance,
                              axes[1].distance - axes[2].distance, axes[2].distance};
  for (uint32_t j = 0; j < planes; ++j) {
    uint32_t sum = 0;
    for (int k = 0; k < 4; ++k) sum += weight[k] * old[corner[k] + j];
    out[j] = static_cast<uint8_t>(sum / D);
  }
}

// Node levels index the 256-entry curves, so they must lie in 0..255. out advances with i2
// fastest, the order that InterpolateOldGrid's strides assume.
void AdjustGridNodes(uint8_t* out, const uint8_t* old, int32_t saturation,
                     const AdjustmentCurves& curves, const uint32_t* nodes, uint32_t g,
                     uint32_t planes) {
  for (uint32_t i0 = 0; i0 < g; ++i0) {
    for (uint32_t i1 = 0; i1 < g; ++i1) {
      for (uint32_t i2 = 0; i2 < g; ++i2) {
        Coordinates c{nodes[i0], nodes[i1], nodes[i2]};
        // The first and last nodes skip saturation and curves, so no offset or gamma can move the
        // two ends of the grid.
        const bool end =
            (i0 == 0 && i1 == 0 && i2 == 0) || (i0 == g - 1 && i1 == g - 1 && i2 == g - 1);
        if (!end) {
          c = Saturate(c, saturation);
          c = {static_cast<uint32_t>(curves.channel[0][c.x]),
               static_cast<uint32_t>(curves.channel[1][c.y]),
               static_cast<uint32_t>(curves.channel[2][c.z])};
        }
        InterpolateOldGrid(out, old, c, nodes, g, planes);
        out += planes;
      }
    }
  }
}

bool AdjustSourceGrid(SourceGrid& source, const int32_t words[kColourAdjustWords],
                      AdjustmentCurves& curves, MemoryPool* pool) {
  const int32_t offsets[3] = {words[4], words[5], words[6]};
  BuildCurves(curves, words, offsets, static_cast<int32_t>(source.gamma));
  const uint32_t g = source.gridPoints;
  uint8_t* adjusted = NewArray<uint8_t>(pool, uint64_t{source.planes} * g * g * g);
  if (!adjusted) return false;
  AdjustGridNodes(adjusted, source.entries, words[static_cast<int>(ColourAdjustWord::Saturation)],
                  curves, source.nodeLevels, g, source.planes);
  // The interpolation reads the old entries, so they can be freed only once the new grid is
  // complete.
  if (FreeBlock(pool, source.entries) != 0) return false;
  source.entries = adjusted;
  return true;
}

// With offsets of 0 the three channel curves are equal, so channel 0 serves the axis's single
// coordinate. Saturation has no part here, since equal coordinates have nothing to spread.
bool AdjustGreyAxis(GreyAxisTable* grey, const int32_t words[kColourAdjustWords],
                    AdjustmentCurves& curves, MemoryPool* pool) {
  if (!grey) return true;
  const int32_t noOffsets[3] = {0, 0, 0};
  BuildCurves(curves, words, noOffsets, static_cast<int32_t>(grey->gamma));
  const uint32_t a = grey->levelCount;
  const uint32_t k = grey->planes;
  int32_t* rows = NewArray<int32_t>(pool, uint64_t{a} * k);
  if (!rows) return false;
  const uint32_t* nodes = grey->nodeLevels;
  for (uint32_t l = 0; l < a; ++l) {
    const uint32_t t =
        l == 0 || l == a - 1 ? nodes[l] : static_cast<uint32_t>(curves.channel[0][nodes[l]]);
    const uint32_t s = CellAbove(nodes, a, t);
    int32_t* row = rows + uint64_t{l} * k;
    if (s == 0) {  // no cell with width around t: the row stands
      for (uint32_t j = 0; j < k; ++j) row[j] = grey->rows[uint64_t{l} * k + j];
      continue;
    }
    const int32_t* low = grey->rows + uint64_t{s - 1} * k;
    const int32_t* high = low + k;
    const uint32_t span = nodes[s] - nodes[s - 1];
    for (uint32_t j = 0; j < k; ++j) {
      const uint32_t sum = static_cast<uint32_t>(low[j]) * (nodes[s] - t) +
                           static_cast<uint32_t>(high[j]) * (t - nodes[s - 1]);
      row[j] = static_cast<int32_t>(sum / span);
    }
  }
  if (FreeBlock(pool, grey->rows) != 0) return false;
  grey->rows = rows;
  return true;
}

}  // namespace

bool CheckColorAdjustParams(const int32_t words[kColourAdjustWords], uint32_t monoFlag) {
  for (int i = 1; i < kColourAdjustWords; ++i) {
    if (!InStrengthRange(words[i])) return Invalid(ColourAdjustError::Range);
  }
  const int32_t gamma = words[0];
  if (gamma != kTableGammaWord && (gamma < kLowestGamma || gamma > kHighestGamma)) {
    return Invalid(ColourAdjustError::Gamma);
  }
  if (monoFlag) {
    for (int i = 3; i < kColourAdjustWords; ++i) {
      if (words[i] != 0) return Invalid(ColourAdjustError::MonoAdjusted);
    }
  }
  return true;
}

bool ApplyColorAdjustment(SourceGrid* source, GreyAxisTable* grey,
                          const int32_t words[kColourAdjustWords], uint32_t monoFlag,
                          MemoryPool* pool) {
  if (!words || !source) return false;
  // Other input counts return before the words are checked, so invalid words go unreported for
  // them.
  if (source->inputs != 3) return true;
  if (!CheckColorAdjustParams(words, monoFlag)) return false;
  Owned<AdjustmentCurves> curves = NewOwned<AdjustmentCurves>(pool);
  if (!curves) return false;
  if (!AdjustSourceGrid(*source, words, *curves, pool)) return false;
  return AdjustGreyAxis(grey, words, *curves, pool);
}

// Joins a line of slope a / 100 to a cubic at t, with k chosen so that height and slope agree
// there up to rounding. Negative s lowers values, positive s raises them. An s of -100 or 100
// would divide by zero; the parameter check holds it to -50..50.
void ShapeCurveByStrength(int32_t curve[256], int32_t s) {
  if (s == 0) return;
  if (s < 0) {
    // For s = -50, a = 200, t = 192 and k = 118: the line sends 192 to 128, where the cubic would
    // reach 127. Using the cubic only below t also keeps Cube(x) * k within int32_t.
    const int32_t a = 10000 / (s + 100);
    const int32_t t = ((3 * a - 300) * 256) / (2 * a);
    const int32_t k = (a * 65536) / (3 * (t * t));
    for (int32_t i = 0; i < 256; ++i) {
      const int32_t x = curve[i];
      curve[i] = Clamp255(i < t ? Cube(x) * k / kCubicScale : ((x - 256) * a + 25600) / 100);
    }
    return;
  }
  // The mirrored form: the line leaves 0 and the cubic bends into 256. For s = 50, t = 64 and u =
  // -192.
  const int32_t a = 10000 / (100 - s);
  const int32_t t = ((300 - a) * 256) / (2 * a);
  const int32_t u = t - 256;
  const int32_t k = (a * 65536) / (3 * (u * u));
  for (int32_t i = 0; i < 256; ++i) {
    const int32_t x = curve[i];
    curve[i] = Clamp255(i < t ? x * a / 100 : Cube(x - 256) * k / kCubicScale + 256);
  }
}

// Steepens or flattens the curve about 128, which maps to itself. Negative s is a plain line that
// moves the ends too: -50 sends 0 to 64 and 255 to 191.
void ShapeCurveMidtone(int32_t curve[256], int32_t s) {
  if (s == 0) return;
  if (s < 0) {
    for (int32_t i = 0; i < 256; ++i)
      curve[i] = Clamp255(((curve[i] - 128) * (s + 100) + 12800) / 100);
    return;
  }
  // An S shape: cubic below t1, a line through 128, cubic from t2 on. For s = 50, t1 = 96 and t2 =
  // 160, so 96 goes to 64 and 160 to 193.
  const int32_t a = 10000 / (100 - s);
  const int32_t t1 = ((3 * a - 300) * 128) / (2 * a);
  const int32_t k1 = (a * 65536) / (3 * (t1 * t1));
  const int32_t t2 = ((a + 300) * 128) / (2 * a);
  const int32_t u = t2 - 256;
  const int32_t k2 = (a * 65536) / (3 * (u * u));
  // The segment is the value's, not the entry's: the curve stays monotone.
  for (int32_t i = 0; i < 256; ++i) {
    const int32_t x = curve[i];
    int32_t v;
    if (x < t1) {
      v = Cube(x) * k1 / kCubicScale;
    } else if (x < t2) {
      v = ((x - 128) * a + 12800) / 100;
    } else {
      v = Cube(x - 256) * k2 / kCubicScale + 256;
    }
    curve[i] = Clamp255(v);
  }
}

// Adding the factors' logarithms gives that of the product: 58 = 2 x 29 yields 3466 + 16836 =
// 20302. n must be at least 1, since 0 would divide by 2 without end.
uint32_t IntegerLogByPrimes(uint32_t n) {
  uint32_t sum = 0;
  for (uint32_t i = 0; i < kSmallPrimeCount; ++i) {
    const uint32_t p = kSmallPrimes[i];
    while (n % p == 0) {
      sum += kPrimeLogs[i];
      n /= p;
    }
    if (n == 1) return sum;
  }
  // What is left has no factor up to 23, so up to 509 (below 29 x 29) it is a prime; a larger
  // remainder contributes nothing.
  return n <= kLargestLoggedPrime ? sum + kLargePrimeLogs[n] : sum;
}

// The gamma shift is worked out from the index, not the value, and added to what the tone shapers
// left. It is the same for each channel; only the offsets differ.
void ShiftChannelCurves(int32_t curves[3][256], const int32_t offsets[3], int32_t targetGamma,
                        int32_t tableGamma) {
  int32_t c = 0;
  int32_t e = 0;
  if (targetGamma != tableGamma) {
    const int32_t q = targetGamma * 100 / tableGamma;
    e = q * 2048 / 100;
    c = e * 27706 - 63855256;
  }
  for (int32_t i = 0; i < 256; ++i) {
    int32_t delta = 0;
    if (targetGamma != tableGamma) {
      int32_t m = i == 0 ? 0 : 255;
      if (i != 0 && i != 255) {
        // Multiplying the logarithm by the scaled gamma ratio raises the level to that power. For
        // target 200 and table 100, e = 4096 and c = 49628520; level 128 gives L = 24262 x 4096 =
        // 99377152, the search stops at j = 129, and m = 64.
        const int32_t L = static_cast<int32_t>(IntegerLogByPrimes(static_cast<uint32_t>(i))) * e;
        if (L < c) {
          m = 0;
        } else {
          // j counts in half levels, and odd values are the midpoints, so j / 2 is the nearest
          // level. The search ends by 511, whose logarithm 31182 times 2048 exceeds L - c for any
          // i here.
          uint32_t j = 3;
          while (static_cast<int32_t>(IntegerLogByPrimes(j)) * 2048 + c <= L) j += 2;
          const int32_t half = static_cast<int32_t>(j / 2);
          m = half > 255 ? 255 : half;
        }
      }
      delta = m - i;
    }
    for (int r = 0; r < 3; ++r) curves[r][i] = Clamp255(curves[r][i] + delta + offsets[r]);
  }
}

// The factor is tested before the reserved words, so a block with the right key but both of these
// wrong is OutOfRange, not NotARecord.
DutyFactorCheck CheckDutyFactorRecord(const DutyFactorRecord* record, const char* key) {
  if (!record) return DutyFactorCheck::Valid;
  for (uint32_t i = 0; i < kDutyFactorKeyLength; ++i) {
    if (!key || record->key[i] != key[i]) return DutyFactorCheck::NotARecord;
  }
  if (record->factor < kMinDutyFactor || record->factor > kMaxDutyFactor) {
    return DutyFactorCheck::OutOfRange;
  }
  for (int32_t word : record->reserved) {
    if (word != -1) return DutyFactorCheck::NotARecord;
  }
  return DutyFactorCheck::Valid;
}

bool ApplyDutyFactor(SourceGrid* source, GreyAxisTable* grey, const DutyFactorRecord* record) {
  if (!source) return false;
  const DutyFactorCheck check = CheckDutyFactorRecord(record, kDutyFactorKey);
  // Reset ahead of the outcomes, so a factor from an earlier call does not survive a missing or
  // refused record.
  source->dutyFactor = kUnitDutyFactor;
  if (check == DutyFactorCheck::NotARecord) return true;
  if (check == DutyFactorCheck::OutOfRange) return false;
  if (!record || record->factor == kUnitDutyFactor) return true;
  const auto f = static_cast<uint32_t>(record->factor);
  if (source->inputs != 3) {
    source->dutyFactor = f;
    return true;
  }
  // Here the factor goes into the values themselves and dutyFactor stays at 1024. For f = 1536 a
  // byte of 100 becomes 150, and one of 200 stops at 255.
  const uint32_t g = source->gridPoints;
  const uint64_t bytes = uint64_t{source->planes} * g * g * g;
  for (uint64_t i = 0; i < bytes; ++i) {
    source->entries[i] = static_cast<uint8_t>(ScaleByDutyFactor(source->entries[i], f));
  }
  if (grey && grey->rows) {
    const uint64_t values = uint64_t{grey->levelCount} * grey->planes;
    for (uint64_t i = 0; i < values; ++i) {
      grey->rows[i] =
          static_cast<int32_t>(ScaleByDutyFactor(static_cast<uint32_t>(grey->rows[i]), f));
    }
  }
  return true;
}

}  // namespace zav
