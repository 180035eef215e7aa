// The dithered look-up of the three-channel members: worked numbers, averages between nodes, and
// the same result from every input layout.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "separation/fill.h"
#include "tables/gain_curve.h"
#include "tests/separation/separation_fixture.h"

namespace zav::testing {
namespace {

using members::Family;
using members::MemberOf;
using members::Role;

// Planes rise along channel 0 only: 3 x g0 + p.
uint32_t Ramp(int, uint32_t g0, uint32_t, uint32_t, int p) { return 3 * g0 + uint32_t(p); }

// Bytes that vary with all three grid coordinates, with the plane (steps of 19) and with the table
// set (64 apart), so a look-up that mixes these up tends to show. The mask wraps the sum to a
// byte: coordinates 49, 49, 49 in plane 0 of set 0 sum to 735, which is kept as 223.
uint32_t Mixed(int s, uint32_t g0, uint32_t g1, uint32_t g2, int p) {
  return (g0 * 5 + g1 * 3 + g2 * 7 + uint32_t(p) * 19 + uint32_t(s) * 64) & 0xFF;
}

std::vector<HostPixel> Flat(int width, uint32_t c0, uint32_t c1, uint32_t c2,
                            uint8_t attribute = 0) {
  return std::vector<HostPixel>(size_t(width), HostPixel{{c0, c1, c2, 0}, attribute});
}

TEST(ThreeChannelDither, RowPairReadsTwoNodesHalfARangeApart) {
  // Seed 0x12345678: base 0x12, so the nodes lie at offsets 9 and 137; rounding bit 22 is 0.
  // Input 100 sits at coordinate 6324 = 24 x 256 + 180: nodes 24 and 25, planes 72 + p and 75 + p.
  GridSets sets(4, Ramp);
  const Input input(3, {Flat(1, 100, 0, 0)}, Layout::Interleaved8, false);
  Lines out(4, 2, false);
  Separate(MemberOf(3, Family::Plain, Role::Row, 4), sets, nullptr, out, input, 0x12345678, 2, 0,
           1);
  for (int p = 0; p < 4; ++p) {
    // 180 + 9 stays below 256 and 180 + 137 passes it, which is why the two nodes differ. Plane 0
    // gets (72 + 75) / 2 = 73; the half is dropped because the rounding bit is 0.
    EXPECT_EQ(out.At(p, 0, 0), (72 + 75 + 2 * p) / 2) << p;
    EXPECT_EQ(out.At(p, 0, 1), out.At(p, 0, 0));
  }
}

// Replays the dither state by hand for one pixel at scale 8, which gives eight samples in four
// pairs. The state, the held base and the smoothed value carry over from pair to pair, so their
// order matters.
TEST(ThreeChannelDither, LaterPairsOfOnePixelAreSmoothedWithTheOneBefore) {
  GridSets sets(4, Ramp);
  const Input input(3, {Flat(1, 100, 0, 0)}, Layout::Interleaved8, false);
  Lines single(4, 2, false);
  Lines wide(4, 8, false);
  const uint32_t seed = 0x9E3779B9;
  Separate(MemberOf(3, Family::Plain, Role::Row, 4), sets, nullptr, wide, input, seed, 8, 0, 1);
  // Pair k alone, then smoothed: (previous + new + q) >> 1 with q = bit 20 of that pair's state.
  uint32_t s = seed;
  uint32_t held = 0;
  int previous = -1;
  for (int k = 0; k < 4; ++k) {
    const int x = 2 * k;
    // Pairs 0 and 2 take a new base from the top byte of the state with its low bit cleared; pairs
    // 1 and 3 reuse that base with bit 7 flipped. Here pair 0 has base 0x9E and offset 79, pair 1
    // has base 0x1E and offset 15.
    const uint32_t base = (x & 2) ? held ^ 0x80 : (held = (s >> 24) & 0xFE);
    const uint32_t offset = base >> 1;
    const uint32_t a = (6324 + offset) >> 8, b = (6324 + offset + 128) >> 8;
    // The rounding bits come from the current state even where the base is held. Pair 0 reads node
    // 25 twice and gives 75. Pair 1 has state 0xFD54D058, reads nodes 24 and 25 and gives (72 + 75
    // + 1) >> 1 = 74, smoothed to (75 + 74 + 1) >> 1 = 75.
    int value = int((3 * a + 3 * b + ((s >> 22) & 1)) >> 1);
    if (previous >= 0) value = (previous + value + int((s >> 20) & 1)) >> 1;
    EXPECT_EQ(wide.At(0, 0, x), value) << "pair " << k;
    EXPECT_EQ(wide.At(0, 0, x + 1), value) << "pair " << k;
    // The smoothed value is carried on, not the pair's own, so early pairs keep a fading weight in
    // later ones.
    previous = value;
    s = s * 69069 + 62003;
  }
}

struct Case {
  const char* name;
  SeparateLineFn kernel;
  int planes;
  std::vector<uint32_t> scales;
  bool fill;
};

// The count given to MemberOf must equal the planes field, because the tables and output lines are
// sized from that field. The halving members take 0x20001 as their scale.
const Case kCases[] = {
    {"Row P1", MemberOf(3, Family::Plain, Role::Row, 1), 1, {2, 4, 8}, false},
    {"Row P12", MemberOf(3, Family::Plain, Role::Row, 12), 12, {2, 8}, false},
    {"Block P5", MemberOf(3, Family::Plain, Role::Block, 5), 5, {1, 2, 4}, false},
    {"Halve P7", MemberOf(3, Family::Plain, Role::Halve, 7), 7, {0x20001}, false},
    {"Direct P9", MemberOf(3, Family::Plain, Role::Direct, 9), 9, {1, 4}, false},
    {"FillRow P4", MemberOf(3, Family::Fill, Role::Row, 4), 4, {2}, true},
    {"FillBlock P10", MemberOf(3, Family::Fill, Role::Block, 10), 10, {1, 2}, true},
    {"LowInk Row P6", MemberOf(3, Family::LowInk, Role::Row, 6), 6, {2, 4}, false},
    {"LowInk Block P11", MemberOf(3, Family::LowInk, Role::Block, 11), 11, {1, 8}, false},
    {"LowInk Halve P4", MemberOf(3, Family::LowInk, Role::Halve, 4), 4, {0x20001}, false},
    {"LowInk Direct P8", MemberOf(3, Family::LowInk, Role::Direct, 8), 8, {1, 2}, false},
};

// Checks agreement between layouts, not the values themselves: the first layout's output becomes
// the reference for the others.
TEST(ThreeChannelDither, EveryInputLayoutGivesTheSameLines) {
  std::mt19937 rng(11);
  for (const Case& c : kCases) {
    GridSets sets(c.planes, Mixed);
    SetLowInkThresholds(sets.sets, 90, 90);
    // 256 entries of random words. The table below points into this vector, so the vector must
    // outlive the kernel runs.
    std::vector<uint32_t> direct(256 * NodeWords(uint32_t(c.planes)));
    for (uint32_t& word : direct) word = uint32_t(rng());
    const DirectInkTable table{direct.data(), NodeWords(uint32_t(c.planes))};
    FillInkParams fill{};
    fill.fillMode = 2;
    fill.fillFlags = 3;
    fill.fillPlane = 0;
    fill.fillLimit = 40000;
    fill.fillScale = 4096;
    fill.fillUpper = 0xFFFFFFFF;
    fill.maxChannelThreshold = 0;
    for (uint32_t scale : c.scales) {
      const int width = 40;
      // Drawn once per scale, ahead of the loop over layouts, so that each layout encodes the same
      // pixels.
      std::vector<std::vector<HostPixel>> rows(2);
      for (auto& row : rows)
        for (int x = 0; x < width; ++x) {
          // About two pixels in three copy their left neighbour, attribute included, with the
          // third channel raised by 0 to 3 and capped at 255. This gives exact repeats as well as
          // near ones.
          const bool repeat = x > 0 && rng() % 3 != 0;
          HostPixel px = repeat ? row.back()
                                : HostPixel{{uint32_t(rng() % 256), uint32_t(rng() % 256),
                                             uint32_t(rng() % 256), 0},
                                            uint8_t(rng() % 8)};
          if (repeat) px.c[2] = std::min(255u, px.c[2] + uint32_t(rng() % 4));
          row.push_back(px);
        }
      std::vector<uint8_t> reference;
      for (Layout layout : kLayouts) {
        const Input input(3, rows, layout, true);
        Lines out(c.planes, OutputWidth(scale, width), true);
        Separate(c.kernel, sets, c.fill ? static_cast<const void*>(&fill) : &table, out, input,
                 0xC0FFEE, scale, 2, width);
        if (reference.empty()) {
          reference = out.block;
        } else {
          EXPECT_EQ(out.block, reference) << c.name << " scale " << scale;
        }
      }
    }
  }
}

TEST(ThreeChannelDither, SingleLineBlockWritesOneLine) {
  GridSets sets(4, Mixed);
  std::vector<HostPixel> row;
  for (int x = 0; x < 9; ++x)
    row.push_back({{uint32_t(x * 29), 100, uint32_t(255 - x * 20), 0}, 0});
  const Input one(3, {row}, Layout::Interleaved8, false);
  const Input two(3, {row, row}, Layout::Interleaved8, false);
  Lines single(4, 9, false);
  single.set.singleLine = 1;
  Lines pair(4, 9, false);
  Separate(MemberOf(3, Family::Plain, Role::Block, 4), sets, nullptr, single, one, 5, 1, 0, 9);
  Separate(MemberOf(3, Family::Plain, Role::Block, 4), sets, nullptr, pair, two, 5, 1, 0, 9);
  for (int p = 0; p < 4; ++p)
    for (int x = 0; x < 9; ++x) {
      // Equal input rows must give equal output lines, so both lines of a block use the same
      // dither.
      EXPECT_EQ(pair.At(p, 0, x), pair.At(p, 1, x));
      EXPECT_EQ(single.At(p, 0, x), pair.At(p, 0, x));
    }
}

// The two rows mirror each other: the left pixel is of type 1 on top and of type 0 below, so each
// table set's inverse curve is used once.
TEST(ThreeChannelDither, HalveMergesThroughEachPixelsCurveAndTheLeftInverse) {
  // TL of type 1 and TR of type 0, far apart: per-pixel look-ups merged in the gain domain.
  GridSets sets(4, Mixed);
  for (uint32_t v = 0; v < 256; ++v) sets.sets[1].gain[v] = 200 * v;
  for (uint32_t v = 0; v < 257; ++v) sets.sets[1].inverseGain[v] = 40 * (v < 204 ? v : 204);
  const std::vector<HostPixel> top = {{{0, 0, 0, 0}, 1}, {{200, 200, 200, 0}, 0}};
  const std::vector<HostPixel> bottom = {{{200, 200, 200, 0}, 0}, {{0, 0, 0, 0}, 1}};
  const Input input(3, {top, bottom}, Layout::Interleaved8, true);
  // The value 200 sits at coordinate 12649 = 49 x 256 + 105, and adding 0x40 stays within node 49.
  // Plane 0 then averages 64 (set 1, node 0) and 223 (set 0, node 49) to 143.
  const uint32_t seed = 0x40000000;  // base 0x40: one node for 0, one for 200
  Lines averaged(4, 1, true);
  Separate(MemberOf(3, Family::Plain, Role::Halve, 4), sets, nullptr, averaged, input, seed,
           0x20001, 0, 2);
  Lines merged(4, 1, true);
  merged.set.mergeThroughCurves = 1;
  Separate(MemberOf(3, Family::Plain, Role::Halve, 4), sets, nullptr, merged, input, seed, 0x20001,
           0, 2);

  const auto nodeByte = [&](int s, uint32_t value, int p) {
    const uint32_t g = (value * 63 * 256 / 255 + 0x40) >> 8;
    return Mixed(s, g, g, g, p);
  };
  for (int p = 0; p < 4; ++p) {
    const uint32_t tl = nodeByte(1, 0, p), tr = nodeByte(0, 200, p);
    const uint32_t bl = nodeByte(0, 200, p), br = nodeByte(1, 0, p);
    EXPECT_EQ(averaged.At(p, 0, 0), (tl + tr) >> 1);
    EXPECT_EQ(averaged.At(p, 1, 0), (bl + br) >> 1);
    // Values and curves must be listed in the same order, left pixel first, since each value goes
    // through the gain of its own pixel's set.
    const uint32_t top2[2] = {tl, tr};
    const uint32_t* topCurves[2] = {sets.sets[1].gain, sets.sets[0].gain};
    EXPECT_EQ(merged.At(p, 0, 0), MergeInkThroughCurve(top2, topCurves, sets.sets[1].inverseGain));
    const uint32_t bottom2[2] = {bl, br};
    const uint32_t* bottomCurves[2] = {sets.sets[0].gain, sets.sets[1].gain};
    EXPECT_EQ(merged.At(p, 1, 0),
              MergeInkThroughCurve(bottom2, bottomCurves, sets.sets[0].inverseGain));
  }
  // The merged sample also takes the left pixel's attribute.
  EXPECT_EQ(merged.Attribute(0, 0), 1);
  EXPECT_EQ(merged.Attribute(1, 0), 0);
}

}  // namespace
}  // namespace zav::testing
