// Where two four-channel members must write the same bytes: a family whose option cannot act
// writes what the family without it writes, and Direct without direct pixels is Block.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "separation/kernel.h"
#include "tests/separation/separation_fixture.h"

namespace zav::four_testing {
namespace {

// Two lines of colours in runs, with near neighbours, so that uniform blocks, smoothing and
// low-ink reuses all occur. No pixel is marked direct.
std::vector<PixelRow> Band(std::mt19937& rng, int width) {
  std::vector<PixelRow> rows(2);
  HostPixel px{};
  for (int x = 0; x < width; ++x) {
    for (PixelRow& row : rows) {
      switch (rng() % 4) {
        case 0:
          for (uint32_t& c : px.c) c = rng() % 256;
          break;
        // Adds 0 to 4 to each channel. The wrap makes an occasional hard edge: 254 + 4 gives 2.
        case 1:
          for (uint32_t& c : px.c) c = (c + rng() % 5) % 256;
          break;
        case 2:
          for (uint32_t& c : px.c) c = 0;
          break;
        // Keeps the last colour, which lengthens the run.
        default:
          break;
      }
      // Drawn for every pixel, also inside a run, so equal colours can meet with different
      // attribute bytes: about a quarter 0x01, the rest split between 0x10 and 0x00.
      px.attribute = uint8_t(rng() % 4 == 0 ? 0x01 : rng() % 2 ? 0x10 : 0x00);
      row.push_back(px);
    }
  }
  return rows;
}

// Two kernels that must agree: `family` and `role` pick one, `other` and `otherRole` the one it is
// held against. Both run on the same tables, input and seed.
struct Pairing {
  const char* what;
  Family family;
  Role role;
  Family other;
  Role otherRole;
  // The sweep of plane counts starts here and ends at 12; MemberOf must find both kernels at each
  // count in between.
  int fewestPlanes;
  uint32_t plane0, plane2;  // low-ink thresholds of both sets
  bool blankPlane;          // the lines name an ink-10 plane
  // For pairs whose low-ink option does act: thresholds of 255 may change planes 0 and 2, while
  // the others must stay equal.
  bool onlyOtherPlanes;     // planes 0 and 2 are not compared
};

// An option is put out of action by thresholds of 0 or by naming no blank plane. Halve stands only
// in pairs of the plain and low-ink families, as the blank-clearing tables have no such member.
const Pairing kPairings[] = {
    {"Direct without direct pixels is Block", Family::Plain, Role::Direct, Family::Plain,
     Role::Block, 4, 0, 0, false, false},
    {"low-ink Direct without direct pixels", Family::LowInk, Role::Direct, Family::LowInk,
     Role::Block, 4, 90, 255, false, false},
    {"blank-clearing Direct without direct pixels", Family::BlankClear, Role::Direct,
     Family::BlankClear, Role::Block, 4, 0, 0, true, false},
    {"both options, Direct without direct pixels", Family::LowInkBlankClear, Role::Direct,
     Family::LowInkBlankClear, Role::Block, 4, 90, 255, true, false},
    {"low ink with thresholds 0: Row", Family::LowInk, Role::Row, Family::Plain, Role::Row, 4, 0, 0,
     false, false},
    {"low ink with thresholds 0: Block", Family::LowInk, Role::Block, Family::Plain, Role::Block, 4,
     0, 0, false, false},
    {"low ink with thresholds 0: Halve", Family::LowInk, Role::Halve, Family::Plain, Role::Halve, 4,
     0, 0, false, false},
    {"low ink with thresholds 0: Direct", Family::LowInk, Role::Direct, Family::Plain, Role::Direct,
     4, 0, 0, false, false},
    {"low ink leaves planes other than 0 and 2: Row", Family::LowInk, Role::Row, Family::Plain,
     Role::Row, 4, 255, 255, false, true},
    {"low ink leaves planes other than 0 and 2: Block", Family::LowInk, Role::Block, Family::Plain,
     Role::Block, 4, 255, 255, false, true},
    {"low ink leaves planes other than 0 and 2: Halve", Family::LowInk, Role::Halve, Family::Plain,
     Role::Halve, 4, 255, 255, false, true},
    {"no ink-10 plane: Row", Family::BlankClear, Role::Row, Family::Plain, Role::Row, 4, 0, 0,
     false, false},
    {"no ink-10 plane: Block", Family::BlankClear, Role::Block, Family::Plain, Role::Block, 4, 0, 0,
     false, false},
    {"no ink-10 plane: Direct", Family::BlankClear, Role::Direct, Family::Plain, Role::Direct, 4, 0,
     0, false, false},
    {"both options, thresholds 0: Row", Family::LowInkBlankClear, Role::Row, Family::BlankClear,
     Role::Row, 4, 0, 0, true, false},
    {"both options, thresholds 0: Block", Family::LowInkBlankClear, Role::Block, Family::BlankClear,
     Role::Block, 4, 0, 0, true, false},
    {"both options, thresholds 0: Direct", Family::LowInkBlankClear, Role::Direct,
     Family::BlankClear, Role::Direct, 4, 0, 0, true, false},
    // The low-ink family keys its blocks by their top-left pixel from ten planes on, as the
    // blank-clearing one does at every count; Row keys agree at every count.
    {"both options, no ink-10 plane: Row", Family::LowInkBlankClear, Role::Row, Family::LowInk,
     Role::Row, 4, 90, 255, false, false},
    {"both options, no ink-10 plane: Block", Family::LowInkBlankClear, Role::Block, Family::LowInk,
     Role::Block, 10, 90, 255, false, false},
    {"both options, no ink-10 plane: Direct", Family::LowInkBlankClear, Role::Direct,
     Family::LowInk, Role::Direct, 10, 90, 255, false, false},
};

TEST(FourChannelFamilies, WriteTheSameBytesWhereTheirOptionsCannotAct) {
  // One generator feeds all pairs in turn, so adding or moving a pair changes the input of those
  // after it.
  std::mt19937 rng(31);
  for (const Pairing& pairing : kPairings) {
    for (int planes = pairing.fewestPlanes; planes <= 12; ++planes) {
      Sets sets(planes);
      sets.SetLowInkThresholds(pairing.plane0, pairing.plane2);
      const Direct direct(planes);
      // The scales come from the first role, so the other role must take them too; Direct and
      // Block share 1, 2, 4 and 8.
      for (uint32_t scale : ScalesOf(pairing.role)) {
        // Even, as halving gives 24 / 2 = 12 output pixels; scale 8 gives 192.
        const int width = 24;
        const std::vector<PixelRow> rows = Band(rng, width);
        const Input input(rows, kLayouts[rng() % 4], true);
        const uint32_t seed = uint32_t(rng());
        // Without a blank plane -1 is passed, which matches no plane index.
        const int blank = pairing.blankPlane ? int(rng() % uint32_t(planes)) : -1;
        // Both line sets start out filled with the same sentinel, so a byte that only one kernel
        // writes shows as a difference unless it happens to equal the sentinel.
        Lines a(planes, OutputWidth(scale, width), true, blank);
        Lines b(planes, OutputWidth(scale, width), true, blank);
        // The span starts at pixel 2, not 0, so the comparison also covers output columns to the
        // left of it.
        Separate(MemberOf(pairing.family, pairing.role, planes), sets, &direct.table, a, input,
                 seed, scale, 2, width);
        Separate(MemberOf(pairing.other, pairing.otherRole, planes), sets, &direct.table, b, input,
                 seed, scale, 2, width);
        const std::string where = std::string(pairing.what) + ", " + std::to_string(planes) +
                                  " planes, scale " + std::to_string(scale);
        if (!pairing.onlyOtherPlanes) {
          // Compares the whole buffer: both lines of every plane, the padding behind the width and
          // the two attribute lines. With 4 planes at scale 1 that is 10 lines of 32 bytes.
          ASSERT_EQ(a.block, b.block) << where;
          continue;
        }
        // Plane by plane here, padding included, since planes 0 and 2 may differ; the attribute
        // lines are not part of this comparison.
        for (int p = 0; p < planes; ++p) {
          if (p == 0 || p == 2) continue;
          for (int line = 0; line < 2; ++line)
            for (int x = 0; x < a.set.lineLength; ++x)
              ASSERT_EQ(a.At(p, line, x), b.At(p, line, x)) << where << " plane " << p;
        }
      }
    }
  }
}

}  // namespace
}  // namespace zav::four_testing
