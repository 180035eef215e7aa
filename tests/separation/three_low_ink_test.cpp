// The three-channel low-ink step: light plane-0 and plane-2 values looked up again at a
// halving offset without jitter, and kept while the same colour follows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/separation/separation_fixture.h"

namespace zav::testing {
namespace {

using members::Family;
using members::MemberOf;
using members::Role;

// Plane 0 and plane 2 rise along channel 0 and are never 0; the other planes vary along the rest.
uint32_t Rising(int, uint32_t g0, uint32_t g1, uint32_t g2, int p) {
  return p == 0 || p == 2 ? g0 + 1 + uint32_t(p) : (g1 * 3 + g2 + uint32_t(p)) & 0xFF;
}

constexpr uint32_t Coordinate(uint32_t value) { return value * 63 * 256 / 255; }

// Plane 0 or 2 of the jitter-free re-look-up at offset: nodes at offset and offset + 128.
constexpr uint32_t Again(uint32_t value, uint32_t offset, int plane) {
  const uint32_t a = (Coordinate(value) + offset) >> 8;
  const uint32_t b = (Coordinate(value) + offset + 128) >> 8;
  return (a + b + 2 + 2 * uint32_t(plane)) >> 1;
}

constexpr uint32_t kOffsets[] = {96, 48, 24, 12, 6, 3, 1, 0, 0, 0, 0, 0, 0, 0};

GridSets LightSets(uint32_t plane0Threshold, uint32_t plane2Threshold) {
  GridSets sets(4, Rising);
  for (SeparationTableSet& set : sets.sets) {
    set.lowInkThreshold[0] = plane0Threshold;
    set.lowInkThreshold[2] = plane2Threshold;
  }
  return sets;
}

// Pixels whose channel 0 changes every pixel and whose channel 1 jumps, so no two neighbours
// share a key or smooth.
std::vector<HostPixel> Changing(int width) {
  std::vector<HostPixel> row;
  for (int x = 0; x < width; ++x)
    row.push_back({{uint32_t(37 + 13 * x) % 256, uint32_t(x % 2 ? 200 : 20), 9, 0}, 0});
  return row;
}

TEST(ThreeChannelLowInk, EachReLookUpHalvesTheOffsetAndEachCallStartsAgain) {
  const GridSets sets = LightSets(255, 0);
  const std::vector<HostPixel> row = Changing(14);
  const Input input(3, {row}, Layout::Interleaved8, false);
  for (uint32_t scale : {2u, 4u}) {
    for (int call = 0; call < 2; ++call) {
      Lines out(4, 14 * int(scale), false);
      Separate(MemberOf(3, Family::LowInk, Role::Row, 4), sets, nullptr, out, input, 0x2468ACE1,
               scale, 0, 14);
      for (int i = 0; i < 14; ++i) {
        // At scale 4 the second pair of a pixel has its key and takes the kept values.
        for (int x = i * int(scale); x < (i + 1) * int(scale); ++x)
          ASSERT_EQ(out.At(0, 0, x), Again(row[size_t(i)].c[0], kOffsets[i], 0))
              << "scale " << scale << " pixel " << i << " x " << x;
      }
    }
  }
}

TEST(ThreeChannelLowInk, OnlyLightPlanesChange) {
  // Plane 2 alone is light: plane 0 and every other plane keep the plain member's values.
  const GridSets low = LightSets(0, 255);
  const GridSets off = LightSets(0, 0);
  const std::vector<HostPixel> row = Changing(10);
  const Input input(3, {row, row}, Layout::Interleaved8, false);
  Lines plain(4, 20, false);
  Lines light(4, 20, false);
  Separate(MemberOf(3, Family::Plain, Role::Row, 4), off, nullptr, plain, input, 99, 2, 0, 10);
  Separate(MemberOf(3, Family::LowInk, Role::Row, 4), low, nullptr, light, input, 99, 2, 0, 10);
  for (int x = 0; x < 20; ++x) {
    for (int p : {0, 1, 3}) EXPECT_EQ(light.At(p, 0, x), plain.At(p, 0, x)) << p << " " << x;
    EXPECT_EQ(light.At(2, 0, x), Again(row[size_t(x / 2)].c[0], kOffsets[x / 2], 2)) << x;
  }
}

// The low-ink members keep state, so they look up every unit: with thresholds of 0 they hold the
// plain members' runs of paper and solid ink, written without look-ups, to the look-up path.
TEST(ThreeChannelLowInk, ThresholdsOfZeroGiveThePlainMembers) {
  std::vector<HostPixel> top = Changing(32), bottom = Changing(32);
  const HostPixel paper{{255, 255, 255, 0}, 0}, ink{{0, 0, 0, 0}, 0}, green{{0, 170, 85, 0}, 1};
  for (int x = 3; x < 11; ++x) top[size_t(x)] = bottom[size_t(x)] = paper;
  for (int x = 12; x < 17; ++x) top[size_t(x)] = bottom[size_t(x)] = ink;
  for (int x = 17; x < 22; ++x) top[size_t(x)] = green;
  for (int x = 24; x < 32; ++x) top[size_t(x)] = bottom[size_t(x)] = x < 28 ? green : paper;
  const Input input(3, {top, bottom}, Layout::Interleaved8, true);
  const struct {
    SeparateLineFn plain, low;
    uint32_t scale;
  } pairs[] = {
      {MemberOf(3, Family::Plain, Role::Row, 7), MemberOf(3, Family::LowInk, Role::Row, 7), 2},
      {MemberOf(3, Family::Plain, Role::Row, 7), MemberOf(3, Family::LowInk, Role::Row, 7), 8},
      {MemberOf(3, Family::Plain, Role::Block, 7), MemberOf(3, Family::LowInk, Role::Block, 7), 1},
      {MemberOf(3, Family::Plain, Role::Block, 7), MemberOf(3, Family::LowInk, Role::Block, 7), 4},
      {MemberOf(3, Family::Plain, Role::Halve, 7), MemberOf(3, Family::LowInk, Role::Halve, 7),
       0x20001},
      {MemberOf(3, Family::Plain, Role::Direct, 7), MemberOf(3, Family::LowInk, Role::Direct, 7),
       2}};
  GridSets sets7(7, Rising);
  std::vector<uint32_t> words(256 * 2, 0x01020304);
  const DirectInkTable table{words.data(), 2};
  for (const auto& pair : pairs) {
    for (int32_t first : {0, 4, 12}) {
      Lines a(7, OutputWidth(pair.scale, 32), true), b(7, OutputWidth(pair.scale, 32), true);
      Separate(pair.plain, sets7, &table, a, input, 3, pair.scale, first, 31);
      Separate(pair.low, sets7, &table, b, input, 3, pair.scale, first, 31);
      EXPECT_EQ(a.block, b.block) << pair.scale << " from " << first;
    }
  }
}

// Blocks at scale 1: A A | A far | A A, where the middle block is not uniform.
TEST(ThreeChannelLowInk, ABlockThatIsNotUniformEndsTheReuse) {
  const GridSets sets = LightSets(255, 0);
  const HostPixel a{{100, 50, 50, 0}, 0};
  const HostPixel far{{250, 250, 250, 0}, 0};
  for (bool cornerBetween : {false, true}) {
    const std::vector<HostPixel> row = {a, a, a, cornerBetween ? far : a, a, a};
    const Input input(3, {row, row}, Layout::Interleaved8, false);
    for (SeparateLineFn kernel : {MemberOf(3, Family::LowInk, Role::Block, 4),
                                  MemberOf(3, Family::LowInk, Role::Halve, 4)}) {
      const bool halve = kernel == MemberOf(3, Family::LowInk, Role::Halve, 4);
      Lines out(4, 6, false);
      Separate(kernel, sets, nullptr, out, input, 0x13579BDF, halve ? 0x20001 : 1, 0, 6);
      const int third = halve ? 2 : 4;
      EXPECT_EQ(out.At(0, 0, 0), Again(100, 96, 0));
      // Reuse keeps the first re-look-up; after a corner block the next one halves again.
      EXPECT_EQ(out.At(0, 0, third), Again(100, cornerBetween ? 48 : 96, 0))
          << (halve ? "Halve" : "Block") << (cornerBetween ? " with a corner block" : "");
      EXPECT_EQ(out.At(0, 1, third), out.At(0, 0, third));
    }
  }
  static_assert(Again(100, 96, 0) != Again(100, 48, 0));
}

// The Direct member: a block with a direct pixel takes the corner path, so it writes its entry's
// light plane-0 byte as it is and ends the reuse; the next uniform block of the same colour looks
// up again, at half the offset.
TEST(ThreeChannelLowInk, ADirectPixelEndsTheReuseAndKeepsItsLightEntry) {
  const GridSets sets = LightSets(255, 0);
  constexpr uint32_t kLightEntry = 7;  // plane 0 of every entry, within the threshold
  static_assert(kLightEntry != Again(100, 96, 0) && kLightEntry != Again(100, 48, 0));
  std::vector<uint32_t> words(256, 0x01020300 | kLightEntry);
  const DirectInkTable table{words.data(), 1};
  const HostPixel a{{100, 50, 50, 0}, 0};
  const HostPixel direct{{100, 50, 50, 0}, 0x04};
  for (bool directBetween : {false, true}) {
    const std::vector<HostPixel> row = {a, a, directBetween ? direct : a, a, a, a};
    const Input input(3, {row, row}, Layout::Interleaved8, true);
    Lines out(4, 6, true);
    Separate(MemberOf(3, Family::LowInk, Role::Direct, 4), sets, &table, out, input, 0x13579BDF, 1,
             0, 6);
    const std::string where = directBetween ? "with a direct pixel" : "without";
    EXPECT_EQ(out.At(0, 0, 0), Again(100, 96, 0)) << where;
    if (directBetween) {
      EXPECT_EQ(out.At(0, 0, 2), kLightEntry);
      EXPECT_EQ(out.At(0, 1, 2), kLightEntry);
    } else {
      EXPECT_EQ(out.At(0, 0, 2), Again(100, 96, 0));
    }
    EXPECT_EQ(out.At(0, 0, 4), Again(100, directBetween ? 48 : 96, 0)) << where;
    EXPECT_EQ(out.At(0, 1, 4), out.At(0, 0, 4)) << where;
  }
}

}  // namespace
}  // namespace zav::testing
