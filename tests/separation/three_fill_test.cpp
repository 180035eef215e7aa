// The fill option: the fill plane's amount from the others, the scaling of dark-limited
// samples, and the planes each fill mode writes.
#include <gtest/gtest.h>

#include <vector>

#include "separation/fill.h"
#include "tests/separation/separation_fixture.h"

namespace zav::testing {
namespace {

using members::Family;
using members::MemberOf;
using members::Role;

// With the identity gain one level of ink counts as 256, so the expected amounts below can be
// worked out by hand: level 100 is 25600.
SeparationTableSet IdentitySet() {
  SeparationTableSet set{};
  SetIdentityGain(set);
  return set;
}

// Neutral parameters that each test then changes. Plane 0 is the fill plane, and its zero weight
// and cap keep its own ink out of the sum. The other planes count once with no effective cap.
// Limit, floor, lower bound and factor table addresses stay 0, and the threshold of -1 turns
// scaling off.
FillInkParams Params(uint32_t flags) {
  FillInkParams params{};
  params.fillMode = int32_t(FillMode::AllPlanes);
  params.fillFlags = flags;
  params.fillPlane = 0;
  for (int i = 0; i < kMaxPlanes; ++i) {
    params.inkWeight[i] = i == 0 ? 0 : 1;
    params.inkCap[i] = i == 0 ? 0 : 0xFFFFFFFF;
  }
  params.fillScale = kFillUnit;
  params.fillUpper = 0xFFFFFFFF;
  params.maxChannelThreshold = -1;
  return params;
}

// Runs in place, with the same buffer as input and output. The vector is passed by value, so the
// caller's input stays as it was for later comparison.
std::vector<uint32_t> Fill(const FillInkParams& params, std::vector<uint32_t> bytes,
                           uint32_t largest = 255) {
  const SeparationTableSet set = IdentitySet();
  FillInkBytes(params, set, int(bytes.size()), bytes.data(), largest, bytes.data());
  return bytes;
}

// The sum of the other planes is taken from the limit, or the floor is used when the sum comes too
// near it, and the result is then held between the bounds. The byte already in the fill plane has
// no influence: 77 becomes 50 in the first case.
TEST(FillAmount, IsWhatTheOtherPlanesLeaveOfTheLimit) {
  struct Case {
    const char* why;
    uint32_t limit, floor, upper, lower;
    std::vector<uint32_t> in;
    uint32_t fill;
  };
  // For the two cases with others at 100, 60000 - 51200 = 8800 is 34.4 levels, giving 34, while
  // the floor of 20000 is 78.1 levels, giving 78. The bounds carry a factor of 4096: 1000 is 3.9
  // levels, giving 4, and 2000 is 7.8 levels, giving 8.
  const Case cases[] = {
      // 12800 is 50 levels; with nothing else inked the whole limit remains.
      {"others empty", 12800, 0, 0xFFFFFFFF, 0, {77, 0, 0}, 50},
      {"others empty, floor irrelevant", 12800, 9000, 0xFFFFFFFF, 0, {0, 0, 0}, 50},
      // 100 + 100 levels = 51200 within 60000 - 20000 of the limit: the floor remains.
      {"sum near the limit", 60000, 20000, 0xFFFFFFFF, 0, {0, 100, 100}, 78},
      {"sum below the limit", 60000, 0, 0xFFFFFFFF, 0, {0, 100, 100}, 34},
      // Upper tested first: with lower above upper, above-upper gives upper, all else lower.
      {"lower above upper, high", 60000, 0, 1000 * 4096, 2000 * 4096, {0, 0, 0}, 4},
      {"lower above upper, low", 1, 0, 1000 * 4096, 2000 * 4096, {0, 0, 0}, 8},
      // limit below floor: the difference wraps, so a small sum leaves limit - sum.
      {"limit below floor", 30000, 40000, 0xFFFFFFFF, 0, {0, 10, 0}, 107},
  };
  for (const Case& c : cases) {
    FillInkParams params = Params(kComputeFillAmount);
    params.fillLimit = c.limit;
    params.fillFloor = c.floor;
    params.fillUpper = c.upper;
    params.fillLower = c.lower;
    const std::vector<uint32_t> out = Fill(params, c.in);
    EXPECT_EQ(out[0], c.fill) << c.why;
    // Computing the fill amount must leave the other planes untouched.
    for (size_t i = 1; i < out.size(); ++i) EXPECT_EQ(out[i], c.in[i]) << c.why;
  }
}

// The result also shows that amounts are rounded to the nearest level, as truncation would give
// 186.
TEST(FillAmount, WeightsAndCapsBoundEachPlane) {
  FillInkParams params = Params(kComputeFillAmount);
  params.fillLimit = 100000;
  params.inkWeight[1] = 2;
  params.inkCap[2] = 1000;
  // 2 x 25600 + min(25600, 1000) = 52200, leaving 47800 = 186.7 levels.
  EXPECT_EQ(Fill(params, {0, 100, 100})[0], 187u);
}

TEST(FillScaling, FollowsTheLargestChannel) {
  // Two entries differ from the neutral factor, one in each table, so a result shows which table
  // and which entry was read. At the threshold the other planes halve, 200 and 100 becoming 100
  // and 50, while fill stays 200. At largest 0 the fill plane alone drops to 0.
  std::vector<uint32_t> other(256, kFillUnit), fill(256, kFillUnit);
  other[255] = kFillUnit / 2;
  fill[0] = 0;
  struct Case {
    const char* why;
    int32_t threshold;
    uint32_t largest;
    bool tables;
    std::vector<uint32_t> out;
  };
  const std::vector<uint32_t> in = {200, 200, 100};
  const Case cases[] = {
      {"negative threshold never scales", -1, 0, true, in},
      {"threshold 0 zeroes the darkest", 0, 0, false, {0, 0, 0}},
      {"threshold 0 leaves the rest", 0, 1, false, in},
      {"largest at the threshold reads entry 255", 100, 100, true, {200, 100, 50}},
      {"largest 0 reads entry 0", 100, 0, true, {0, 200, 100}},
      {"above the threshold", 100, 101, true, in},
      {"a missing table skips the scaling", 100, 100, false, in},
  };
  for (const Case& c : cases) {
    FillInkParams params = Params(kScaleByLargest);
    params.maxChannelThreshold = c.threshold;
    // Without this the addresses stay 0, which stands for a missing table. Threshold 0 zeroes the
    // darkest sample even then, as its case expects.
    if (c.tables) {
      SetFactorsAddress(params.otherFactorsAddress, other.data());
      SetFactorsAddress(params.fillFactorsAddress, fill.data());
    }
    EXPECT_EQ(Fill(params, in, c.largest), c.out) << c.why;
  }
}

// Doubling 200 asks for 400 levels, past the end of the curve, and must stop at 255 instead of
// reading beyond it. The last check shows that with no flags set the bytes pass through unchanged.
TEST(FillScaling, AmountsAboveTheCurveReadItsLastEntry) {
  std::vector<uint32_t> twice(256, 2 * kFillUnit);
  FillInkParams params = Params(kScaleByLargest);
  params.maxChannelThreshold = 255;
  SetFactorsAddress(params.otherFactorsAddress, twice.data());
  SetFactorsAddress(params.fillFactorsAddress, twice.data());
  EXPECT_EQ(Fill(params, {255, 255, 200}, 3), (std::vector<uint32_t>{255, 255, 255}));
  EXPECT_EQ(Fill(Params(0x0), {255, 0, 17}), (std::vector<uint32_t>{255, 0, 17}));
}

uint32_t Mixed(int s, uint32_t g0, uint32_t g1, uint32_t g2, int p) {
  return (g0 * 5 + g1 * 3 + g2 * 7 + uint32_t(p) * 19 + uint32_t(s) * 64) & 0xFF;
}

// With no flags set the fill kernels compute the same bytes as the plain ones, so the plain output
// serves as the reference and the mode decides just which planes are written.
TEST(FillKernels, WriteThePlanesOfTheFillMode) {
  GridSets sets(6, Mixed);
  std::vector<HostPixel> row;
  for (int x = 0; x < 12; ++x) row.push_back({{uint32_t(x * 21), uint32_t(250 - x * 9), 60, 0}, 0});
  const Input input(3, {row, row}, Layout::Interleaved8, false);
  for (bool block : {false, true}) {
    const SeparateLineFn plainKernel = block ? MemberOf(3, Family::Plain, Role::Block, 6)
                                             : MemberOf(3, Family::Plain, Role::Row, 6);
    const SeparateLineFn fillKernel =
        block ? MemberOf(3, Family::Fill, Role::Block, 6) : MemberOf(3, Family::Fill, Role::Row, 6);
    Lines plain(6, 24, false);
    Separate(plainKernel, sets, nullptr, plain, input, 42, 2, 0, 12);
    for (FillMode mode :
         {FillMode::FillPlaneOnly, FillMode::AllButFillPlane, FillMode::AllPlanes}) {
      FillInkParams params = Params(0);
      params.fillMode = int32_t(mode);
      // Plane 3 lies in the middle, so planes on both sides of the fill plane are checked.
      params.fillPlane = 3;
      Lines out(6, 24, false);
      Separate(fillKernel, sets, &params, out, input, 42, 2, 0, 12);
      // The row member is checked on one line and the block member on two.
      for (int p = 0; p < 6; ++p)
        for (int line = 0; line < (block ? 2 : 1); ++line)
          for (int x = 0; x < 24; ++x) {
            // A plane is kept when being the fill plane agrees with the mode asking for it: in
            // FillPlaneOnly that is plane 3, in AllButFillPlane the other five. A plane left out
            // must still read 0.
            const bool kept =
                mode == FillMode::AllPlanes || (p == 3) == (mode == FillMode::FillPlaneOnly);
            EXPECT_EQ(out.At(p, line, x), kept ? plain.At(p, line, x) : 0)
                << int(mode) << " plane " << p << " x " << x;
          }
    }
  }
}

// With a single plane there is no other ink to subtract, so the whole limit remains: 12800 / 256 =
// 50. The varying colours and alternating attributes must make no difference.
TEST(FillKernels, OnePlaneTakesTheFillAmountEverywhere) {
  GridSets sets(1, Mixed);
  FillInkParams params = Params(kComputeFillAmount);
  params.fillLimit = 12800;
  std::vector<HostPixel> row;
  for (int x = 0; x < 9; ++x)
    row.push_back({{uint32_t(x * 31), uint32_t(x * 7), 99, 0}, uint8_t(x % 2)});
  const Input input(3, {row, row}, Layout::Planar16, true);
  for (SeparateLineFn kernel :
       {MemberOf(3, Family::Fill, Role::Row, 1), MemberOf(3, Family::Fill, Role::Block, 1)}) {
    Lines out(1, 18, true);
    Separate(kernel, sets, &params, out, input, 8, 2, 0, 9);
    for (int x = 0; x < 18; ++x) EXPECT_EQ(out.At(0, 0, x), 50) << x;
  }
}

}  // namespace
}  // namespace zav::testing
