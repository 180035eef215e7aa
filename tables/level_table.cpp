/*
 * Unpacks a record's ink values per grey level, reshapes them with the user's tone words and hands
 * them over as a LevelTable. BuildLevelTable has ReadLevelTable fill one LevelTableSource, whose
 * entries the later steps rewrite through the copy in Work. ApplyUserAdjustments bends a 256-point
 * curve, resamples the rows through it, scales inks for colour balance and last holds the row sums
 * to the ink limit. That order matters, as each step works on the values left by the one before. A
 * failure at any step gives null.
 */
#include "tables/level_table.h"

#include <math.h>

#include "core/ink_sets.h"
#include "core/options.h"
#include "resources/colour_table_resource.h"

// All curve work is in double precision, left to right as written; every conversion back to
// integers truncates toward zero.
namespace zav {
namespace {

constexpr uint32_t kLevelTableFormat = 1;
constexpr int32_t kLevelTableVersion = 1;
constexpr uint32_t kMaxLevels = 256;
constexpr uint8_t kEndOfInkCodes = 0xFF;
constexpr int32_t kParameterFormat = 4;
constexpr int32_t kBalanceLimit = 75;
constexpr int kSetValues = 6;
constexpr uint32_t kMaxLevelValue = 65535;

// Positions of the inks the adjustments name, by ink id 1..5.
enum InkSlot : int { kInk1 = 0, kInk4 = 1, kInk2 = 2, kInk5 = 3, kInk3 = 4, kInkSlots = 5 };
constexpr int kSlotOfInk[6] = {-1, kInk1, kInk2, kInk3, kInk4, kInk5};

// The tone adjustment words, ParameterRecord words 7..15.
struct UserWords {
  int32_t balanceX, balanceY, gamma, contrast, midtone, shadow, highlight, lift, density;
};

struct ParameterSets {
  int32_t breakpoints[3][kSetValues];
  int32_t values[3][kSetValues];
};

// Entries are packed row by row, inks wide. At is valid only for a slot that Has reports: a
// position of -1 cast to unsigned would index far outside the row.
struct LevelTableSource {
  uint32_t* entries;
  uint32_t levels;
  uint32_t inks;
  int32_t tableGamma;    // hundredths
  int32_t inkLimit;      // the "inkd" value of ink code 20, -1 when not above 0
  int32_t largestValue;  // of the chunk's width code, -1 when not above 0
  int32_t balanceMode;   // the "ctcn" variant, -1 when negative
  ParameterSets sets;
  int32_t position[kInkSlots];  // order index of inks 1, 4, 2, 5, 3; -1 absent

  bool Has(int slot) const { return position[slot] >= 0; }
  uint32_t& At(uint32_t level, int slot) {
    return entries[level * inks + static_cast<uint32_t>(position[slot])];
  }
  // Inks 4 and 5 come as a pair.
  bool PairedLightInks() const { return Has(kInk4) == Has(kInk5); }
};

// The work buffer of one adjustment run.
struct Work {
  double curve[256];
  double balance[3];
  uint32_t copy[kMaxLevels * kMaxPlanes];
};

double Clamp01(double v) { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v); }

int32_t CountConverterInks(const ColorTableRecord* record) {
  if (!record || !record->levelTable.inkCodes) return -1;
  const LevelTablePart& abwp = record->levelTable;
  int32_t n = 0;
  while (n < abwp.inkCount && abwp.inkCodes[n] != kEndOfInkCodes) ++n;
  return n;
}

bool GetConverterParamSets(const ColorTableRecord& record, ParameterSets& sets) {
  const int32_t inks = CountConverterInks(&record);
  if (inks < 0 || inks > record.levelTable.inkCount) return false;
  int lightCodes = 0;
  for (int32_t i = 0; i < inks; ++i) {
    const uint8_t code = record.levelTable.inkCodes[i];
    if (code == 4 || code == 5) ++lightCodes;
  }
  if (lightCodes != 0 && lightCodes != 2) return false;
  // When inks 4 and 5 are listed, their parameter sets replace those of inks 1 and 2, and the
  // resulting factors scale both inks of a pair.
  const int types[3] = {lightCodes ? 4 : 1, lightCodes ? 5 : 2, 3};
  const AdjustmentPart& ctcn = record.adjustment;
  for (int i = 0; i < 3; ++i) {
    const int32_t* q = ctcn.Breakpoints(types[i]);
    const int32_t* s = ctcn.Offsets(types[i]);
    // The two arrays pair up by index: q[2] goes with s[4], and the limits -75 and 75 with s[1]
    // and s[0]. InterpolateInkFactors sorts them later.
    const int32_t breakpoints[kSetValues] = {q[2], q[0], q[3], q[1], -kBalanceLimit, kBalanceLimit};
    const int32_t values[kSetValues] = {s[4], s[2], s[5], s[3], s[1], s[0]};
    for (int j = 0; j < kSetValues; ++j) {
      sets.breakpoints[i][j] = breakpoints[j];
      sets.values[i][j] = values[j];
    }
  }
  return true;
}

bool ReadLevelTable(LevelTableSource& src, const ColorTableRecord* record,
                    const InkSetRecord* inkSet, MemoryPool* pool) {
  if (!record || !inkSet) return false;
  const int32_t n = inkSet->OrderCount();
  if (n < 1 || n > kMaxPlanes || n != CountConverterInks(record)) return false;
  const LevelTablePart& abwp = record->levelTable;
  // Position 0 is a real column, so absent inks need -1. For a repeated id the first column stays.
  for (int& p : src.position) p = -1;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t id = inkSet->orderList->ids[i];
    if (id != abwp.inkCodes[i]) return false;
    if (id >= 1 && id <= 5 && src.position[kSlotOfInk[id]] < 0) src.position[kSlotOfInk[id]] = i;
  }
  if (!src.PairedLightInks()) return false;
  if (abwp.version != kLevelTableVersion || abwp.levelCount < 1 ||
      abwp.levelCount > static_cast<int32_t>(kMaxLevels) || !abwp.levelData) {
    return false;
  }
  src.levels = static_cast<uint32_t>(abwp.levelCount);
  src.inks = static_cast<uint32_t>(n);
  src.entries = NewArray<uint32_t>(pool, uint64_t{src.levels} * src.inks);
  if (!src.entries) return false;
  const auto rowValues = static_cast<uint64_t>(abwp.inkCount);
  for (uint32_t k = 0; k < src.levels; ++k) {
    for (uint32_t c = 0; c < src.inks; ++c) {
      // The stride is the record's inkCount, which exceeds inks when 0xFF ends the codes early:
      // with inkCount 6, row 1 starts at byte 12 even if only 4 inks are read. Bytes 0x34, 0x12
      // read as 0x1234.
      const uint8_t* at = abwp.levelData + 2 * (rowValues * k + c);
      src.entries[k * src.inks + c] = static_cast<uint32_t>(at[0] | at[1] << 8);
    }
  }
  src.tableGamma = abwp.gamma;
  src.inkLimit = record->inkLimit > 0 ? record->inkLimit : -1;
  src.largestValue = abwp.largestValue > 0 ? abwp.largestValue : -1;
  src.balanceMode = record->adjustment.variant >= 0 ? record->adjustment.variant : -1;
  if (record->adjustment.format != kParameterFormat) return false;
  return GetConverterParamSets(*record, src.sets);
}

// ---- The tone curve -------------------------------------------------------------------------

double Blend(double v, double target, int32_t s, double scale) {
  // Both branches weigh by the size of s: -10 with scale 25 moves 0.4 of the way to target.
  return s > 0 ? v + (target - v) * s / scale : v + (target - v) * s / -scale;
}

// The sign of s picks one of two target curves, its size how far to move towards it. Each target
// is two cubics meeting near 0.502. At v = 1 the positive one gives 1.0001, which Clamp01 brings
// back to 1.
bool AdjustContrastCurve(double* c, int32_t s) {
  if (s == 0) return false;
  for (int i = 0; i < 256; ++i) {
    const double v = c[i];
    double t;
    if (s < 0) {
      t = v <= 0.502 ? ((1.5101 * v - 0.3422) * v + 0.0941) * v
                     : ((3.7487 - 1.3267 * v) * v - 1.6008) * v + 0.1787;
    } else {
      t = v <= 0.502 ? ((0.3422 - 1.5101 * v) * v + 1.9059) * v
                     : ((1.3267 * v - 3.7487) * v + 3.6008) * v - 0.1787;
    }
    c[i] = Clamp01(Blend(v, t, s, 25.0));
  }
  return true;
}

constexpr double kPi = 3.141592653589793;

bool AdjustMidtoneCurve(double* c, int32_t s) {
  if (s == 0) return false;
  for (int i = 0; i < 256; ++i) {
    const double v = c[i];
    if (s > 0) {
      double t;
      if (v <= 0.5) {
        t = ((2.9941 * v + 0.3343) * v + 0.0833) * v;
      } else {
        const double u = 1 - v;
        t = (-2.9941 * u - 0.3343) * (u * u) + 0.0833 * v + 0.9167;
      }
      c[i] = Clamp01(Blend(v, t, s, 25.0));
      continue;
    }
    // The straight target gives 0.251 at 0 and 0.751 at 1, so both ends are pinned here and their
    // neighbourhoods eased below.
    double t = 0.5 * v + 0.251;
    if (v < 0.000001) t = 0;
    if (v > 0.999999) t = 1;
    double w = Blend(v, t, s, 25.0);
    if (v > 0.000001 && v < 0.2) {
      // a falls from 1 near v = 0 to 0 at v = 0.2, fading w to 0 at the dark end: v = 0.1 gives a
      // = 1/3, so w keeps 8/9. The branch above 0.8 mirrors this and pulls w towards 1.
      const double a = asin(1 - 5 * v) * 2 / kPi;
      w = w * (1 - a * a);
    } else if (v > 0.8 && v < 0.999999) {
      const double a = asin(5 * v - 4) * 2 / kPi;
      w = (1 - a * a) * w + a * a;
    }
    c[i] = Clamp01(w);
  }
  return true;
}

constexpr double kShadowEnd = 0.23529411764705882;      // 60 / 255
constexpr double kHighlightStart = 0.7529411764705882;  // 192 / 255
constexpr double kHighlightSpan = 0.24705882352941178;  // 63 / 255

bool AdjustShadowCurve(double* c, int32_t s) {
  if (s == 0) return false;
  // The loop stops at the first entry at or above 60/255, so it relies on a rising curve.
  for (int i = 0; i < 256 && c[i] < kShadowEnd; ++i) {
    const double u = c[i] / kShadowEnd;
    const double t =
        s < 0 ? ((1.8544 - 0.9551 * u) * u + 0.1006) * u : ((0.9631 * u - 1.8606) * u + 1.8977) * u;
    // Clamping before scaling back keeps the entry from crossing kShadowEnd. An entry of 30/255
    // has u = 0.5; s = -25 takes that to 0.3945, about 23.7/255.
    c[i] = Clamp01(Blend(u, t, s, 25.0)) * kShadowEnd;
  }
  return true;
}

bool AdjustHighlightCurve(double* c, int32_t s) {
  if (s == 0) return false;
  int first = 0;
  while (first < 255 && !(c[first] > kHighlightStart)) ++first;
  // Only entries strictly above 192/255 move, from level 193 on a straight curve. The clamp keeps
  // them from falling below kHighlightStart.
  for (int i = first; i < 256; ++i) {
    const double u = (c[i] - kHighlightStart) / kHighlightSpan;
    double t;
    if (s < 0) {
      t = u <= 0.6349 ? ((0.9806 * u - 0.8906) * u + 0.8059) * u
                      : ((16.601 - 6.2314 * u) * u - 12.807) * u + 3.4372;
    } else {
      t = u <= 0.6349 ? ((0.9372 - 1.0175 * u) * u + 1.1909) * u
                      : ((4.3528 * u - 11.956) * u + 11.02) * u - 2.4163;
    }
    c[i] = Clamp01(Blend(u, t, s, 25.0)) * kHighlightSpan + kHighlightStart;
  }
  return true;
}

// A table of fewer than 256 levels reads as if its last row repeated.
uint32_t RowOf(const LevelTableSource& src, uint32_t level) {
  return level < src.levels ? level : src.levels - 1;
}

void CopyBack(LevelTableSource& src, const Work& work) {
  __builtin_memcpy(src.entries, work.copy, sizeof(uint32_t) * src.levels * src.inks);
}

// Row k takes the values found at input level curve[k] x 255. Results go to the copy because later
// rows may still need the old entries of earlier ones.
void ApplyCurveToTable(LevelTableSource& src, Work& work) {
  for (uint32_t k = 0; k < src.levels; ++k) {
    const double x = work.curve[k] * 255.0;
    const auto i = static_cast<uint32_t>(x);
    const uint32_t j = i + 1 < 255 ? i + 1 : 255;
    const uint32_t* low = src.entries + RowOf(src, i) * src.inks;
    const uint32_t* high = src.entries + RowOf(src, j) * src.inks;
    for (uint32_t ink = 0; ink < src.inks; ++ink) {
      const double a = low[ink];
      const double b = high[ink];
      // With x = 100.25 and rows 100 and 101 holding 200 and 240, the result is 0.25 x 40 + 200 =
      // 210. At x = 255 both rows coincide and the entry is taken directly, avoiding a division by
      // 0.
      work.copy[k * src.inks + ink] =
          j != i ? static_cast<uint32_t>((x - i) * (b - a) / (j - i) + a) : low[ink];
    }
  }
  CopyBack(src, work);
}

// ---- Colour balance -------------------------------------------------------------------------

double ClampBalance(double v) {
  return v < -kBalanceLimit ? -kBalanceLimit : (v > kBalanceLimit ? kBalanceLimit : v);
}

// Projects the point onto three axes; inside the permitted circle the balances sum to 0, rounding
// aside. (0, 0) gives 0, 0, 0 and (0, 75) gives -37.5, -37.5, 75.
void ColorBalanceFromPoint(double b[3], int32_t x, int32_t y) {
  const double r = sqrt(3.0) * x;
  b[0] = ClampBalance(fabs(y + r - 150) / 2 - 75);
  b[1] = ClampBalance(fabs(r - y + 150) / 2 - 75);
  b[2] = ClampBalance(fabs(static_cast<double>(y + 75)) - 75);
}

// Sorts keys ascending and moves each companion with its key (stable: only strictly greater
// neighbours swap).
void SortSixWithCompanion(int32_t keys[kSetValues], int32_t companions[kSetValues]) {
  for (int pass = 0; pass < kSetValues - 1; ++pass) {
    for (int j = kSetValues - 2; j >= 0; --j) {
      if (keys[j] <= keys[j + 1]) continue;
      const int32_t key = keys[j], companion = companions[j];
      keys[j] = keys[j + 1];
      companions[j] = companions[j + 1];
      keys[j + 1] = key;
      companions[j + 1] = companion;
    }
  }
}

void InterpolateInkFactors(double f[3], LevelTableSource& src, const Work& work) {
  for (int i = 0; i < 3; ++i) {
    int32_t* bp = src.sets.breakpoints[i];
    int32_t* value = src.sets.values[i];
    SortSixWithCompanion(bp, value);
    const double b = work.balance[i];
    // Finds the first segment whose upper breakpoint reaches b. Stopping at the last segment keeps
    // j + 1 inside the six entries.
    int j = 0;
    while (j < kSetValues - 2 && !(b <= bp[j + 1])) ++j;
    // Coinciding breakpoints would divide by 0, so the lower value is used. Between (0, 0) and
    // (75, 30), b = 37.5 gives 15.
    f[i] = bp[j + 1] == bp[j]
               ? value[j]
               : (value[j + 1] - value[j]) * (b - bp[j]) / (bp[j + 1] - bp[j]) + value[j];
  }
}

// The comparison comes before the conversion, since a double too large for uint32_t has no defined
// result. factor must not be negative.
uint32_t Scaled(uint32_t v, double factor) {
  const double scaled = v * factor;
  return scaled >= kMaxLevelValue ? kMaxLevelValue : static_cast<uint32_t>(scaled);
}

bool ScaleInkChannels(LevelTableSource& src, Work& work, const double factors[3]) {
  if (!src.Has(kInk2) || !src.Has(kInk3) || !src.PairedLightInks()) return false;
  // The full copy carries over inks that have no slot here; CopyBack would otherwise write stale
  // values into their columns.
  __builtin_memcpy(work.copy, src.entries, sizeof(uint32_t) * src.levels * src.inks);
  const struct {
    int slot;
    int factor;
  } scaled[] = {{kInk1, 0}, {kInk4, 0}, {kInk2, 1}, {kInk5, 1}, {kInk3, 2}};
  for (uint32_t k = 0; k < src.levels; ++k) {
    for (const auto& ink : scaled) {
      if (!src.Has(ink.slot)) continue;
      const uint32_t at = k * src.inks + static_cast<uint32_t>(src.position[ink.slot]);
      // The balance saturates: a value never wraps past the largest 16-bit level.
      work.copy[at] = Scaled(src.entries[at], factors[ink.factor]);
    }
  }
  CopyBack(src, work);
  return true;
}

bool ApplyInkDensityFactors(LevelTableSource& src, Work& work) {
  double f[3];
  InterpolateInkFactors(f, src, work);
  double step;
  if (src.balanceMode == 1) {
    step = 0.01;
  } else if (src.balanceMode == 2) {
    step = 0.001;
  } else {
    return false;
  }
  double factors[3];
  for (int i = 0; i < 3; ++i) {
    // An interpolated 15 becomes a factor of 1.15 in mode 1 and 1.015 in mode 2. A negative factor
    // fails the whole build.
    factors[i] = 1 + f[i] * step;
    if (factors[i] < 0) return false;
  }
  if (!src.Has(kInk1)) return false;
  return ScaleInkChannels(src, work, factors);
}

double LimitFactor(double take, uint32_t value) {
  if (value == 0) return 0;
  const double factor = 1 - take / value;
  return factor < 0 ? 0 : factor;
}

// Each round finds the row with the largest ink sum and, if it is over limit, scales whole columns
// by factors taken from that row. Factors lie in 0..1 and results truncate, so values only fall
// and the loop ends once a round changes nothing. The sum counts inks outside the five slots, but
// these are never scaled.
bool LimitTotalInk(LevelTableSource& src, Work& work, int32_t limit) {
  if (!src.Has(kInk1) || !src.Has(kInk2) || !src.Has(kInk3) || !src.PairedLightInks()) return false;
  const uint64_t count = uint64_t{src.levels} * src.inks;
  __builtin_memcpy(work.copy, src.entries, sizeof(uint32_t) * count);
  const bool light = src.Has(kInk4);
  for (;;) {
    uint32_t top = 0;
    uint64_t largest = 0;
    for (uint32_t k = 0; k < src.levels; ++k) {
      uint64_t sum = 0;
      for (uint32_t ink = 0; ink < src.inks; ++ink) sum += src.entries[k * src.inks + ink];
      if (k == 0 || sum > largest) {
        largest = sum;
        top = k;
      }
    }
    if (static_cast<int64_t>(largest) > limit) {
      const double e = static_cast<double>(static_cast<int64_t>(largest) - limit);
      // The excess is split 3/7, 3/7 and 1/7. Without inks 4 and 5, a row of 700, 700, 700 against
      // a limit of 1400 has e = 700, so takes of 300, 300 and 100 leave about 400, 400 and 600.
      const double a = e * 0.42857142857142855;
      double factor[kInkSlots];
      // When inks 4 and 5 are present, their amounts set the factors for inks 1 and 2 too, so both
      // inks of a pair shrink alike.
      factor[kInk1] = LimitFactor(a, src.At(top, light ? kInk4 : kInk1));
      factor[kInk2] = LimitFactor(a, src.At(top, light ? kInk5 : kInk2));
      factor[kInk3] = LimitFactor(e * 0.14285714285714285, src.At(top, kInk3));
      factor[kInk4] = light ? LimitFactor(a, src.At(top, kInk4)) : 0;
      factor[kInk5] = light ? LimitFactor(a, src.At(top, kInk5)) : 0;
      for (uint32_t k = 0; k < src.levels; ++k) {
        for (int slot = 0; slot < kInkSlots; ++slot) {
          if (!src.Has(slot)) continue;
          const uint32_t at = k * src.inks + static_cast<uint32_t>(src.position[slot]);
          work.copy[at] = static_cast<uint32_t>(src.entries[at] * factor[slot]);
        }
      }
    }
    bool same = true;
    for (uint64_t i = 0; i < count && same; ++i) same = work.copy[i] == src.entries[i];
    if (same) return true;
    CopyBack(src, work);
  }
}

bool WordsInRange(const UserWords& w) {
  const auto within = [](int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; };
  if (!within(w.balanceX, -75, 75) || !within(w.balanceY, -75, 75)) return false;
  // The range checks above keep these products from overflowing. The point must lie in a circle:
  // (45, 60) just passes, (60, 60) is refused.
  if (w.balanceX * w.balanceX + w.balanceY * w.balanceY > kBalanceLimit * kBalanceLimit)
    return false;
  if (w.gamma < 0) return false;
  const int32_t shapes[] = {w.contrast, w.midtone, w.shadow, w.highlight};
  for (int32_t s : shapes) {
    if (!within(s, -25, 25)) return false;
  }
  return within(w.lift, -50, 0) && within(w.density, 0, 1);
}

bool ApplyUserAdjustments(LevelTableSource& src, const UserWords& w, MemoryPool* pool) {
  if (!WordsInRange(w)) return false;
  Owned<Work> owned = NewOwned<Work>(pool);
  if (!owned) return false;
  Work& work = *owned;
  double* c = work.curve;
  for (int i = 0; i < 256; ++i) c[i] = i / 255.0;
  bool shaped = AdjustContrastCurve(c, w.contrast);
  // The call stands left of || so that it runs even when shaped is already true.
  shaped = AdjustMidtoneCurve(c, w.midtone) || shaped;
  shaped = AdjustShadowCurve(c, w.shadow) || shaped;
  shaped = AdjustHighlightCurve(c, w.highlight) || shaped;
  if (w.lift < 0) {
    for (int i = 0; i < 256; ++i) {
      const double v = c[i];
      // lift / -50 is the weight of a target that starts at 0.7232: at v = 0, a lift of -25 gives
      // 0.3616.
      c[i] =
          Clamp01(v + ((((0.3291 - 0.0824 * v) * v + 0.0303) * v + 0.7232) - v) * w.lift / -50.0);
    }
    shaped = true;
  }
  if (w.density == 1) {
    for (int i = 0; i < 256; ++i) c[i] = c[i] * 0.9608;
    shaped = true;
  }
  const bool regamma = w.gamma != src.tableGamma;
  if (regamma) {
    for (int i = 0; i < 256; ++i) {
      // Raises the entry to the power gamma / tableGamma: 200 over 100 turns 0.5 into 0.25.
      // Entries near 0 are skipped because log(0) is not finite.
      if (c[i] > 0.000001) c[i] = exp(log(c[i]) * w.gamma / src.tableGamma);
      if (c[i] > 1.0) c[i] = 1.0;
    }
  }
  // With nothing to change, skipping the resampling keeps the entries exactly as read.
  if (regamma || shaped) ApplyCurveToTable(src, work);
  if (w.balanceX != 0 || w.balanceY != 0) {
    ColorBalanceFromPoint(work.balance, w.balanceX, w.balanceY);
    if (!ApplyInkDensityFactors(src, work)) return false;
  }
  // Without a usable ink limit there is nothing to hold the inks to.
  if (src.inkLimit < 0) return true;
  // The limit counts in 255ths of largestValue: 510 with a largest value of 1000 allows a row sum
  // of 2000.
  const auto limit = static_cast<int32_t>(src.inkLimit / 255.0 * src.largestValue);
  return LimitTotalInk(src, work, limit);
}

}  // namespace

LevelTable* BuildLevelTable(const ColorTableRecord* record, uint32_t format,
                            uint32_t /*gridPoints*/, uint32_t /*docType*/,
                            const int32_t* levelWords, const InkSetRecord* inkSet,
                            MemoryPool* pool) {
  LevelTableSource src{};
  if (!ReadLevelTable(src, record, inkSet, pool) || format != kLevelTableFormat) return nullptr;
  if (!levelWords) return nullptr;
  // The words fill the fields by position, so the field order of UserWords must follow the
  // record's.
  const UserWords words{levelWords[0], levelWords[1], levelWords[2], levelWords[3], levelWords[4],
                        levelWords[5], levelWords[6], levelWords[7], levelWords[8]};
  if (!ApplyUserAdjustments(src, words, pool)) return nullptr;
  // The table takes over the entries array itself; no second copy is made.
  LevelTable* table = New<LevelTable>(pool);
  if (!table) return nullptr;
  *table = {src.entries, src.levels, src.inks};
  return table;
}

}  // namespace zav
