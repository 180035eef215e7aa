/*
 * Checks the curves that turn ink levels into linear amounts and back, and the merging of two
 * levels through them. A gain curve and its inverse are built from the same pair of parameters and
 * only make sense together. A merge takes each level through its gain curve, averages the amounts
 * and takes the mean back through the inverse.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "tables/gain_curve.h"

namespace zav {
namespace {

// Neither array is initialised; each holds values only after its builder has returned true.
struct Curves {
  uint32_t gain[kGainEntries];
  uint32_t inverse[kInverseGainEntries];
};

TEST(GainCurve, TheIdentityPairRoundTripsEveryLevel) {
  Curves c;
  ASSERT_TRUE(BuildGainCurve(c.gain, 100, 100));
  ASSERT_TRUE(BuildInverseGainCurve(c.inverse, 100, 100));
  // Level 200 becomes amount 51200, and inverse entry 200 holds 6400, which is level 200 in 32nds;
  // the lookup brings that back to 200.
  for (uint32_t i = 0; i < 256; ++i) {
    EXPECT_EQ(c.gain[i], 256 * i);
    EXPECT_EQ(c.inverse[i], 32 * i);
    EXPECT_EQ(LookUpInverseGain(c.inverse, c.gain[i]), i);
  }
  EXPECT_EQ(c.inverse[256], c.inverse[255]);
}

TEST(GainCurve, EveryPairThatExistsGivesMonotoneCurves) {
  // Falling, rising (the difference is signed, so it does not wrap) and steep pairs.
  const struct {
    int32_t p0, p255;
  } pairs[] = {{300, 100}, {320, 100}, {10, 240}, {100, 50}, {150, 100}, {100, 200}};
  for (const auto& pair : pairs) {
    Curves c;
    ASSERT_TRUE(BuildGainCurve(c.gain, pair.p0, pair.p255)) << pair.p0 << ", " << pair.p255;
    ASSERT_TRUE(BuildInverseGainCurve(c.inverse, pair.p0, pair.p255))
        << pair.p0 << ", " << pair.p255;
    for (int i = 1; i < kGainEntries; ++i) {
      EXPECT_GE(c.gain[i], c.gain[i - 1]) << pair.p0 << ", " << pair.p255 << " at " << i;
      EXPECT_GE(c.inverse[i], c.inverse[i - 1]) << pair.p0 << ", " << pair.p255 << " at " << i;
    }
    // 8160 is 32 x 255, so no entry stands for a level above 255.
    EXPECT_LE(c.inverse[255], 8160u);
  }
}

TEST(GainCurve, PairsWithoutACurveAreRefused) {
  // (0, x): the divisor is 0 at level 0; (x, 0): it is 0 at level 255.
  const struct { int32_t p0, p255; } pairs[] = {{0, 255}, {100, 0}, {-100, 100}, {100, -5}};
  for (const auto& pair : pairs) {
    Curves c;
    // The second builder runs only if the first succeeds, so a pair counts as refused when either
    // turns it down.
    const bool built = BuildGainCurve(c.gain, pair.p0, pair.p255) &&
                       BuildInverseGainCurve(c.inverse, pair.p0, pair.p255);
    EXPECT_FALSE(built) << pair.p0 << ", " << pair.p255;
  }
}

TEST(GainCurve, AmountsBeyondFullInkReadAsTheLargestAmount) {
  Curves c;
  ASSERT_TRUE(BuildGainCurve(c.gain, 100, 50));  // amounts up to twice full ink
  ASSERT_TRUE(BuildInverseGainCurve(c.inverse, 100, 50));
  EXPECT_GT(c.gain[255], 65535u);
  const uint32_t top = LookUpInverseGain(c.inverse, kMaxGainAmount);
  EXPECT_LE(top, 255u);
  // The curve's own top amount lies beyond the inverse table's reach, so it must read the same
  // level as kMaxGainAmount, as must the largest 32-bit value.
  EXPECT_EQ(LookUpInverseGain(c.inverse, c.gain[255]), top);
  EXPECT_EQ(LookUpInverseGain(c.inverse, 0xFFFFFFFFu), top);
}

TEST(MergeThroughCurve, TakesTheMeanOfTheLinearAmounts) {
  Curves c;
  ASSERT_TRUE(BuildGainCurve(c.gain, 100, 100));
  ASSERT_TRUE(BuildInverseGainCurve(c.inverse, 100, 100));
  const uint32_t* curves[2] = {c.gain, c.gain};
  // Halves round up: 10 and 13 give amounts 2560 and 3328, whose mean 2944 is level 11.5, so 12; 0
  // and 255 average to 127.5, so 128.
  const struct {
    uint32_t a, b, merged;
  } cases[] = {{0, 255, 128}, {10, 10, 10}, {10, 13, 12}, {255, 255, 255}, {0, 0, 0}};
  for (const auto& m : cases) {
    const uint32_t values[2] = {m.a, m.b};
    EXPECT_EQ(MergeInkThroughCurve(values, curves, c.inverse), m.merged) << m.a << " + " << m.b;
  }
}

// All bits set cannot be mistaken for a merged level, which ends at 255. The pointers inside the
// curve array are checked as well as the array itself.
TEST(MergeThroughCurve, AMissingTableGivesAllBitsSet) {
  Curves c;
  ASSERT_TRUE(BuildGainCurve(c.gain, 100, 100));
  ASSERT_TRUE(BuildInverseGainCurve(c.inverse, 100, 100));
  const uint32_t values[2] = {1, 2};
  const uint32_t* curves[2] = {c.gain, c.gain};
  const uint32_t* missing[2] = {c.gain, nullptr};
  EXPECT_EQ(MergeInkThroughCurve(nullptr, curves, c.inverse), 0xFFFFFFFFu);
  EXPECT_EQ(MergeInkThroughCurve(values, nullptr, c.inverse), 0xFFFFFFFFu);
  EXPECT_EQ(MergeInkThroughCurve(values, missing, c.inverse), 0xFFFFFFFFu);
  EXPECT_EQ(MergeInkThroughCurve(values, curves, nullptr), 0xFFFFFFFFu);
}

// Two equal amounts have themselves as their mean, so the amount looked up is gain[255], already
// past 65535; it has to be capped before it picks an entry.
TEST(MergeThroughCurve, StaysOnTheTableForCurvesBeyondFullInk) {
  Curves c;
  ASSERT_TRUE(BuildGainCurve(c.gain, 100, 50));
  ASSERT_TRUE(BuildInverseGainCurve(c.inverse, 100, 50));
  const uint32_t values[2] = {255, 255};
  const uint32_t* curves[2] = {c.gain, c.gain};
  EXPECT_LE(MergeInkThroughCurve(values, curves, c.inverse), 255u);
}

}  // namespace
}  // namespace zav
