// The host's colour adjustment of a three-input colour table (ParameterRecord words 0..6: target
// gamma, tone and mid-tone shapes, saturation and three channel offsets) and its duty factor,
// applied to the source grid and grey axis before they are resampled. Integer arithmetic on
// 256-entry curves throughout; logarithms come from a table of prime logarithms.
#pragma once

#include <stdint.h>

#include "core/pool.h"
#include "tables/duty_factor.h"
#include "tables/resample.h"

namespace zav {

inline constexpr int kColourAdjustWords = 7;

enum class ColourAdjustWord : int {
  Gamma = 0,       // target gamma x 100, -1 = the table's own
  Strength = 1,    // tone shape, -50..50
  Midtone = 2,     // mid-tone shape, -50..50
  Saturation = 3,  // -50..50
  Offset0 = 4,     // offsets of the curves of inputs 0, 1, 2, -50..50
  Offset1 = 5,
  Offset2 = 6,
};

enum class ColourAdjustError : uint32_t {
  Range = 9031,         // a word 1..6 outside -50..50
  Gamma = 9032,         // gamma neither -1 nor 50..300
  MonoAdjusted = 9033,  // saturation or an offset for a one-input table
};

// True for valid words; false for invalid ones, with the code recorded.
bool CheckColorAdjustParams(const int32_t words[kColourAdjustWords], uint32_t monoFlag);

// Adjusts a three-input source grid and its grey axis (null: none) in place; grids of other input
// counts are left alone. False for refused words or no memory.
bool ApplyColorAdjustment(SourceGrid* source, GreyAxisTable* grey,
                          const int32_t words[kColourAdjustWords], uint32_t monoFlag,
                          MemoryPool* pool);

// The curve shapers, on one 256-entry curve of signed values; results clamped to 0..255.
void ShapeCurveByStrength(int32_t curve[256], int32_t strength);
void ShapeCurveMidtone(int32_t curve[256], int32_t strength);
// i mapped through the gamma ratio target / table, plus each channel's offset.
void ShiftChannelCurves(int32_t curves[3][256], const int32_t offsets[3], int32_t targetGamma,
                        int32_t tableGamma);
// The sum of round(5000 ln p) over the prime factors p of n that are at most 509.
uint32_t IntegerLogByPrimes(uint32_t n);

// Applies the duty factor of the record (null: none): three-input grids scale their ink bytes and
// grey values, four-input grids keep the factor for their node levels. False for a factor outside
// 128..8192. A block that is no duty-factor record changes nothing.
bool ApplyDutyFactor(SourceGrid* source, GreyAxisTable* grey, const DutyFactorRecord* record);

}  // namespace zav
