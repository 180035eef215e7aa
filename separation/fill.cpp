/*
 * Turns plane bytes into amounts through the set's gain table, changes them there, and turns them
 * back through the inverse table. The derived fill amount comes first, so the scaling by largest
 * channel then acts on it too. All input is read into a local array before any output is written,
 * which lets both be one array.
 */
#include "separation/fill.h"

#include "tables/gain_curve.h"

namespace zav {

namespace {

constexpr uint32_t kHalfUnit = kFillUnit / 2;

constexpr uint32_t Scaled(uint32_t amount, uint32_t factor) {
  // Rounds to nearest: amount 3 with factor 2048 gives (6144 + 2048) >> 12 = 2.
  return (amount * factor + kHalfUnit) >> 12;
}

// The fill plane's amount: what the weighted amounts of the other planes leave of the limit,
// never less than the floor, scaled and clamped.
uint32_t FillAmount(const FillInkParams& params, const uint32_t* amount, int planes) {
  uint32_t sum = 0;
  for (int i = 0; i < planes; ++i) {
    const uint32_t weighted = amount[i] * params.inkWeight[i];
    sum += weighted < params.inkCap[i] ? weighted : params.inkCap[i];
  }
  // Comparing before subtracting keeps the unsigned difference from wrapping, provided the floor
  // does not exceed the limit.
  const uint32_t remainder =
      sum < params.fillLimit - params.fillFloor ? params.fillLimit - sum : params.fillFloor;
  uint32_t scaled = remainder * params.fillScale;
  // The bounds apply before the shift, so they are in 4096ths of an amount.
  if (scaled > params.fillUpper) {
    scaled = params.fillUpper;
  } else if (scaled < params.fillLower) {
    scaled = params.fillLower;
  }
  return (scaled + kHalfUnit) >> 12;
}

}  // namespace

void FillInkBytes(const FillInkParams& params, const SeparationTableSet& set, int planes,
                  const uint32_t* in, uint32_t largest, uint32_t* out) {
  uint32_t amount[kMaxPlanes];
  for (int i = 0; i < planes; ++i) amount[i] = set.gain[in[i] & 0xFF];
  const int32_t fillPlane = params.fillPlane;
  const bool hasFillPlane = fillPlane >= 0 && fillPlane < planes;

  if ((params.fillFlags & kComputeFillAmount) && hasFillPlane)
    amount[fillPlane] = FillAmount(params, amount, planes);

  const int32_t threshold = params.maxChannelThreshold;
  if ((params.fillFlags & kScaleByLargest) && static_cast<int32_t>(largest) <= threshold) {
    uint32_t other = 0;
    uint32_t fill = 0;
    bool scale = true;
    // At threshold 0 only a largest of 0 gets here; both factors stay 0, clearing every amount
    // without dividing by zero.
    if (threshold != 0) {
      const uint32_t* otherFactors = params.OtherFactors();
      const uint32_t* fillFactors = params.FillFactors();
      scale = otherFactors && fillFactors;
      if (scale) {
        // largest <= threshold, so the index lies in 0..255.
        const int32_t index = (static_cast<int32_t>(largest) * 255 + (threshold >> 1)) / threshold;
        // With threshold 100, a largest of 50 gives index (12750 + 50) / 100 = 128.
        other = otherFactors[index];
        fill = fillFactors[index];
      }
    }
    if (scale)
      for (int j = 0; j < planes; ++j) amount[j] = Scaled(amount[j], j == fillPlane ? fill : other);
  }

  for (int j = 0; j < planes; ++j) out[j] = LookUpInverseGain(set.inverseGain, amount[j]) & 0xFF;
}

}  // namespace zav
