// The four-channel low-ink step: which values it replaces, the offsets of its re-look-ups, when a
// step reuses the kept values, and what each role records as the key of the next comparison.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "separation/kernel.h"
#include "tests/separation/separation_fixture.h"

namespace zav::four_testing {
namespace {

// Channels whose coordinates lie 240, 252 and 255 of 256 on the way from node 1 to node 2: a
// re-look-up at offset 16 reads node 2 on all three, at 4 on channels 1 and 2, at 1 on channel 2
// only, at 0 on none but three of the four samples. Each range of input values maps to the same
// coordinate, so pixels can differ while their look-ups do not.
constexpr uint32_t kChannel0 = 36, kChannel1 = 44, kChannel2 = 52;  // to +7

struct LowInkWorld {
  explicit LowInkWorld(int planes) : sets(planes), direct(planes) {
    for (uint32_t v = 0; v < 8; ++v) {
      sets.sets[0].axis[kChannel0 + v] = 256 + 240;
      sets.sets[0].axis[kChannel1 + v] = 256 + 252;
      sets.sets[0].axis[kChannel2 + v] = 256 + 255;
    }
    sets.SetLowInkThresholds(255, 255);
  }
  Sets sets;
  Direct direct;
};

// Planes 0 and 2 of a re-look-up of such a pixel (weights {1, 2, 3, 2} and {4, 2, 1, 1}) at the
// offsets 16, 4, 1 and 0.
using Pair = std::pair<uint32_t, uint32_t>;
const Pair kAtOffset16 = {12, 14}, kAtOffset4 = {11, 13}, kAtOffset1 = {11, 12},
           kAtOffset0 = {10, 12};

HostPixel Light(uint32_t shift, uint8_t attribute = 0) {
  return {{kChannel0 + shift, kChannel1 + shift, kChannel2 + shift, 0}, attribute};
}
const HostPixel kPaper = {{0, 0, 0, 0}, 0};  // planes 0 and 2 are 0 there: nothing is light

Pair PlanesAt(const Lines& out, int line, int x) {
  return {out.At(0, line, x), out.At(2, line, x)};
}

TEST(FourLowInk, ReLookUpsOfACallMoveTheOffsetFrom16To4To1To0) {
  for (int planes : {4, 9, 10, 12}) {
    LowInkWorld world(planes);
    // Keys differ from pixel to pixel, so every pair re-looks-up.
    PixelRow line;
    for (int x = 0; x < 6; ++x) line.push_back(Light(uint32_t(x % 2)));
    for (Family family : {Family::LowInk, Family::LowInkBlankClear}) {
      for (uint32_t seed : {1u, 0xDEADBEEFu}) {
        const Input input({line}, Layout::Interleaved8, false);
        Lines out(planes, 12, false);
        Separate(MemberOf(family, Role::Row, planes), world.sets, nullptr, out, input, seed, 2, 0,
                 6);
        const std::vector<Pair> want = {kAtOffset16, kAtOffset4, kAtOffset1,
                                        kAtOffset0,  kAtOffset0, kAtOffset0};
        for (int x = 0; x < 6; ++x) {
          EXPECT_EQ(PlanesAt(out, 0, 2 * x), want[size_t(x)]) << planes << " planes, pair " << x;
          EXPECT_EQ(PlanesAt(out, 0, 2 * x + 1), want[size_t(x)]);
        }
      }
    }
  }
}

TEST(FourLowInk, EqualKeysReuseUntilAStepWithNothingLight) {
  LowInkWorld world(6);
  const PixelRow line = {Light(3), Light(3), Light(3), kPaper, Light(3), Light(3)};
  const Input input({line}, Layout::Planar16, false);
  Lines out(6, 24, false);
  // Scale 4: two pairs per pixel, all of the same key until the paper pixel.
  Separate(MemberOf(Family::LowInk, Role::Row, 6), world.sets, nullptr, out, input, 42, 4, 0, 6);
  for (int x = 0; x < 12; ++x) EXPECT_EQ(PlanesAt(out, 0, x), kAtOffset16) << x;
  for (int x = 12; x < 16; ++x) EXPECT_EQ(PlanesAt(out, 0, x), Pair(0, 0)) << x;
  for (int x = 16; x < 24; ++x) EXPECT_EQ(PlanesAt(out, 0, x), kAtOffset4) << x;
}

TEST(FourLowInk, OnlyNonZeroValuesUpToTheThresholdAreReplaced) {
  LowInkWorld world(5);
  const PixelRow line = {Light(0)};
  const Input input({line}, Layout::Interleaved8, false);
  for (uint32_t seed = 1; seed < 40; ++seed) {
    const auto run = [&](uint32_t plane0, uint32_t plane2) {
      world.sets.SetLowInkThresholds(plane0, plane2);
      Lines out(5, 2, false);
      Separate(MemberOf(Family::LowInk, Role::Row, 5), world.sets, nullptr, out, input, seed, 2, 0,
               1);
      std::vector<uint32_t> planes;
      for (int p = 0; p < 5; ++p) planes.push_back(out.At(p, 0, 0));
      return planes;
    };
    const std::vector<uint32_t> plain = run(0, 0);
    if (plain[0] == kAtOffset16.first || plain[2] == kAtOffset16.second) continue;
    std::vector<uint32_t> want = plain;
    want[0] = kAtOffset16.first;
    EXPECT_EQ(run(plain[0], 0), want) << "a value equal to its threshold is light";
    EXPECT_EQ(run(plain[0] - 1, 0), plain) << "one above it is not";
    want = plain;
    want[2] = kAtOffset16.second;
    EXPECT_EQ(run(0, plain[2]), want) << "plane 2 alone";
    return;
  }
  FAIL() << "no seed gave plain values apart from the re-look-up";
}

TEST(FourLowInk, TypeOnePixelsUseTheSecondarySetsThresholdsAndGrid) {
  LowInkWorld world(4);
  world.sets.sets[0].lowInkThreshold[0] = world.sets.sets[0].lowInkThreshold[2] = 0;
  const PixelRow line = {Light(0, 0x01), Light(5, 0x00)};
  const Input input({line}, Layout::Interleaved8, true);
  Lines out(4, 4, true);
  Separate(MemberOf(Family::LowInk, Role::Row, 4), world.sets, nullptr, out, input, 9, 2, 0, 2);
  // The secondary grid holds 248 minus the primary's inks; the axis is still the primary's.
  EXPECT_EQ(PlanesAt(out, 0, 0), Pair(248 - kAtOffset16.first, 248 - kAtOffset16.second));
  Lines plain(4, 4, true);
  world.sets.SetLowInkThresholds(0, 0);
  Separate(MemberOf(Family::LowInk, Role::Row, 4), world.sets, nullptr, plain, input, 9, 2, 0, 2);
  EXPECT_EQ(PlanesAt(out, 0, 2), PlanesAt(plain, 0, 2)) << "a type-0 pixel under thresholds 0";
}

// Uniform blocks whose top-left pixel is not their mean: in every channel TL = m - 1,
// TR = m + 1, BL = BR = m, so the means are m whatever the rounding addend.
std::vector<PixelRow> OffMeanBlocks(int blocks) {
  std::vector<PixelRow> rows(2);
  for (int b = 0; b < blocks; ++b) {
    rows[0].push_back(Light(0));
    rows[0].push_back(Light(2));
    rows[1].push_back(Light(1));
    rows[1].push_back(Light(1));
  }
  return rows;
}

TEST(FourLowInk, BlocksCompareTheirMeansWithWhatTheBlockBeforeRecorded) {
  // Up to nine planes the low-ink family records a block's means, so the second of two equal
  // blocks reuses; from ten planes, and with blank clearing, it records the top-left pixel, which
  // the next block's means do not equal. Halve blocks always record their means.
  struct Case {
    Family family;
    Role role;
    int planes;
    Pair second;
  };
  const Case cases[] = {
      {Family::LowInk, Role::Block, 4, kAtOffset16},
      {Family::LowInk, Role::Block, 9, kAtOffset16},
      {Family::LowInk, Role::Direct, 9, kAtOffset16},
      {Family::LowInk, Role::Block, 10, kAtOffset4},
      {Family::LowInk, Role::Direct, 12, kAtOffset4},
      {Family::LowInk, Role::Halve, 9, kAtOffset16},
      {Family::LowInk, Role::Halve, 11, kAtOffset16},
      {Family::LowInkBlankClear, Role::Block, 4, kAtOffset4},
      {Family::LowInkBlankClear, Role::Direct, 9, kAtOffset4},
      {Family::LowInkBlankClear, Role::Block, 12, kAtOffset4},
  };
  for (const Case& c : cases) {
    LowInkWorld world(c.planes);
    const Input input(OffMeanBlocks(2), Layout::Interleaved16, true);
    const bool halve = c.role == Role::Halve;
    Lines out(c.planes, 4, true);
    Separate(MemberOf(c.family, c.role, c.planes), world.sets, &world.direct.table, out, input, 3,
             halve ? 0x20001 : 1, 0, 4);
    const std::string where =
        std::to_string(c.planes) + " planes, role " + std::to_string(int(c.role));
    const int second = halve ? 1 : 2;
    for (int line = 0; line < 2; ++line) {
      EXPECT_EQ(PlanesAt(out, line, 0), kAtOffset16) << where;
      EXPECT_EQ(PlanesAt(out, line, second), c.second) << where;
    }
  }
}

TEST(FourLowInk, ABlockTakenCornerByCornerEndsTheReuse) {
  LowInkWorld world(8);
  // Uniform, corners (one pixel is paper), uniform: the third block re-looks-up at offset 4, and
  // the light values of the corner block are written as looked up.
  std::vector<PixelRow> rows(2);
  for (const HostPixel& px : {Light(4), Light(4), kPaper, Light(4), Light(4), Light(4)}) {
    rows[0].push_back(px);
    rows[1].push_back(px);
  }
  for (Role role : {Role::Block, Role::Direct, Role::Halve}) {
    const bool halve = role == Role::Halve;
    const Input input(rows, Layout::Planar8, true);
    Lines out(8, 6, true);
    Separate(MemberOf(Family::LowInk, role, 8), world.sets, &world.direct.table, out, input, 17,
             halve ? 0x20001 : 1, 0, 6);
    Lines plain(8, 6, true);
    world.sets.SetLowInkThresholds(0, 0);
    Separate(MemberOf(Family::LowInk, role, 8), world.sets, &world.direct.table, plain, input, 17,
             halve ? 0x20001 : 1, 0, 6);
    world.sets.SetLowInkThresholds(255, 255);
    const int step = halve ? 1 : 2;
    EXPECT_EQ(PlanesAt(out, 0, 0), kAtOffset16) << int(role);
    EXPECT_EQ(PlanesAt(out, 0, step), PlanesAt(plain, 0, step)) << int(role);
    EXPECT_EQ(PlanesAt(out, 0, 2 * step), kAtOffset4) << int(role);
  }
}

}  // namespace
}  // namespace zav::four_testing
