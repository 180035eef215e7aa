// Every member of the thirteen kernel tables, three- and four-channel, run from its table: the
// tables hold every plane count in order, on-node colours give their nodes' inks whatever the role,
// scale, layout, seed or span, and nothing leaves the written range. Then what only the
// four-channel members show: every layout gives the same bytes, a flat colour between nodes
// averages to its interpolated inks, and direct pixels take their entry.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <string>

#include "separation/fill.h"
#include "separation/four/four_channels.h"
#include "separation/kernel.h"
#include "tests/separation/separation_fixture.h"

namespace zav::four_testing {
namespace {

TEST(KernelTables, HoldEveryPlaneCountInOrderAndEachMemberOnce) {
  std::set<SeparateLineFn> seen;
  for (const Table& table : kKernelTables) {
    std::vector<int> keys;
    for (const SeparationKernelRow* row = table.rows; row->planeCount != kEndOfKernelTable; ++row) {
      keys.push_back(row->planeCount);
      const std::string where = std::string(table.name) + " P" + std::to_string(row->planeCount);
      // The low-ink family of three channels serves four planes and more.
      if (table.channels == 3 && table.family == Family::LowInk && row->planeCount == 1) {
        for (SeparateLineFn slot : row->slots) EXPECT_EQ(slot, nullptr) << where;
        continue;
      }
      for (SeparateLineFn slot : row->slots) EXPECT_NE(slot, nullptr) << where;
      const bool noOpThird = table.second || !Halves(table.family);
      EXPECT_EQ(row->slots[2] == &SeparateLineNoOp, noOpThird) << where;
      if (table.second) {
        EXPECT_EQ(row->slots[0], row->slots[1]) << where;
      }
      // No member stands in two tables or rows.
      for (int slot = 0; slot < (noOpThird ? 2 : 3); ++slot) {
        if (table.second && slot == 1) continue;
        EXPECT_TRUE(seen.insert(row->slots[slot]).second) << where << " slot " << slot + 1;
      }
    }
    EXPECT_EQ(keys, PlaneCountsOf(table.channels)) << table.name;
  }
  EXPECT_EQ(MembersOf(3).size(), 40u + 20u + 36u);
  EXPECT_EQ(MembersOf(4).size(), 4u * 9 * 4 - 2 * 9);  // no Halve in the blank-clearing families
  EXPECT_EQ(seen.size(), MembersOf().size());
}

// What differs between the channel counts: the values that lie on nodes (far enough apart that a
// block of two of them is never uniform), the attribute bytes drawn, and whether the two-line
// roles also run one-line steps.
struct ChannelCase {
  int channels;
  uint32_t seed;
  uint32_t onNode[4];
  uint32_t attributes;
  bool oneLineSteps;
};
constexpr ChannelCase kChannelCases[] = {
    {3, 5, {0, 85, 170, 255}, 16, false},
    {4, 11, {0, 80, 160, 248}, 32, true},
};

// The table sets, direct ink table and fill parameters of one member, and the inks it must give
// a pixel on nodes.
struct World {
  World(int channelCount, int planes)
      : channels(channelCount), sets(channelCount, planes), direct(planes) {
    // Light values would take the low-ink re-look-up, which for an on-node colour reads the same
    // node again.
    SetLowInkThresholds(sets.three ? sets.three->sets : sets.four->sets, 255, 255);
    fill.fillMode = int32_t(FillMode::AllPlanes);
    fill.fillFlags = 0;
    fill.fillPlane = 0;
  }
  const void* Aux(const Member& m) const {
    return m.family == Family::Fill ? static_cast<const void*>(&fill)
                                    : static_cast<const void*>(&direct.table);
  }
  uint32_t Expected(const HostPixel& px, int p, bool directRole) const {
    if (directRole && (px.attribute & 4)) return DirectByte(px.c[channels - 1], p);
    const int s = (px.attribute & 3) == 1 ? 1 : 0;
    if (sets.three) {
      const uint32_t c[3] = {px.c[0], px.c[1], px.c[2]};
      return sets.three->OnNode(s, c, p);
    }
    return sets.four->OnNode(s, px.c, p);
  }
  void Run(SeparateLineFn kernel, const void* aux, Lines& out, const Input& input, uint32_t seed,
           uint32_t scale, int32_t first, int32_t end) const {
    sets.Run(kernel, aux, out, input, seed, scale, first, end);
  }

  int channels;
  EitherSets sets;
  Direct direct;
  FillInkParams fill{};
};

std::vector<PixelRow> RandomRows(std::mt19937& rng, int channels, int lines, int width,
                                 const uint32_t* onNode, uint32_t attributes) {
  std::vector<PixelRow> rows(size_t(lines), PixelRow{});
  for (PixelRow& row : rows)
    for (int x = 0; x < width; ++x) {
      HostPixel px{};
      // Runs of one colour make uniform blocks, smoothing runs and low-ink reuses as well as
      // corners.
      const bool repeat = x > 0 && rng() % 2;
      for (int c = 0; c < channels; ++c)
        px.c[c] = repeat ? row.back().c[c] : onNode ? onNode[rng() % 4] : uint32_t(rng() % 256);
      px.attribute = repeat ? row.back().attribute : uint8_t(rng() % attributes);
      row.push_back(px);
    }
  return rows;
}

TEST(KernelMembers, OnNodeColoursGiveTheirNodesInksAndStayInTheWrittenRange) {
  for (const ChannelCase& cc : kChannelCases) {
    std::mt19937 rng(cc.seed);
    for (const Member& m : MembersOf(cc.channels)) {
      const World world(cc.channels, m.planes);
      for (uint32_t scale : ScalesOf(m.role)) {
        for (int trial = 0; trial < 3; ++trial) {
          const bool halve = m.role == Role::Halve;
          const int width = halve ? 14 : 13;
          const int lines = m.role == Role::Row ? 1 : cc.oneLineSteps ? 1 + trial % 2 : 2;
          const std::vector<PixelRow> rows =
              RandomRows(rng, cc.channels, lines, width, cc.onNode, cc.attributes);
          const Input input(cc.channels, rows, kLayouts[rng() % 4], true);
          const int32_t first = halve ? int32_t(2 * (rng() % 2)) : int32_t(rng() % 3);
          const int32_t end = width - (halve ? 0 : int32_t(rng() % 2));
          Lines out(m.planes, OutputWidth(scale, width), true);
          out.set.mergeThroughCurves = uint32_t(trial % 2);
          const uint32_t seed = uint32_t(rng());
          world.Run(m.kernel, world.Aux(m), out, input, seed, scale, first, end);

          const int xs = halve ? first / 2 : first * int(scale);
          const int xe = halve ? end / 2 : end * int(scale);
          const std::string where = m.name + " scale " + std::to_string(scale) + " span " +
                                    std::to_string(first) + ".." + std::to_string(end);
          ASSERT_EQ(out.set.writtenStart, xs) << where;
          ASSERT_EQ(out.set.writtenEnd, xe) << where;
          // A block over an odd span at scale 1 ends on one input column and writes one byte on.
          const bool oddTail = scale == 1 && (xe - xs) % 2 == 1;
          const int outLines = m.role == Role::Row ? 1 : 2;
          for (int line = 0; line < 2; ++line) {
            const int inLine = lines == 1 ? 0 : line;
            if (out.set.singleLine && line == 1) {
              // Line 1 reads as line 0, so its own memory is never written.
              for (int x = 0; x < out.set.lineLength; ++x) {
                for (int p = 0; p < m.planes; ++p)
                  ASSERT_EQ(out.Raw(p, 1, x), kSentinel) << where << " plane " << p << " x " << x;
                ASSERT_EQ(out.RawAttribute(1, x), kSentinel) << where << " x " << x;
              }
              continue;
            }
            for (int x = 0; x < out.set.lineLength; ++x) {
              const bool written = line < outLines && x >= xs && (x < xe || (oddTail && x == xe));
              if (!written) {
                for (int p = 0; p < m.planes; ++p)
                  ASSERT_EQ(out.At(p, line, x), kSentinel)
                      << where << " plane " << p << " line " << line << " x " << x;
                ASSERT_EQ(out.Attribute(line, x), kSentinel) << where << " x " << x;
                continue;
              }
              const PixelRow& row = rows[size_t(inLine)];
              for (int p = 0; p < m.planes; ++p) {
                uint32_t want;
                if (halve) {
                  const uint32_t a = world.Expected(row[size_t(2 * x)], p, false);
                  const uint32_t b = world.Expected(row[size_t(2 * x + 1)], p, false);
                  want = (a + b + out.set.mergeThroughCurves) >> 1;
                } else {
                  const int pixel = x >= xe ? end - 1 : x / int(scale);
                  want = world.Expected(row[size_t(pixel)], p, m.role == Role::Direct);
                }
                ASSERT_EQ(out.At(p, line, x), want)
                    << where << " plane " << p << " line " << line << " x " << x;
              }
              const int source = halve ? 2 * x : x >= xe ? end - 1 : x / int(scale);
              ASSERT_EQ(out.Attribute(line, x), row[size_t(source)].attribute)
                  << where << " x " << x;
            }
          }
        }
      }
    }
  }
}

TEST(KernelMembers, EmptySpanStoresItsRangeAndWritesNothing) {
  for (const int channels : {3, 4}) {
    const World world(channels, 6);
    const std::vector<PixelRow> rows(2, PixelRow(8, HostPixel{{1, 2, 3, 4}, 0}));
    const Input input(channels, rows, Layout::Interleaved8, true);
    for (const Member& m : MembersOf(channels)) {
      if (m.planes != 6) continue;
      const bool halve = m.role == Role::Halve;
      Lines out(6, 16, true);
      world.Run(m.kernel, world.Aux(m), out, input, 1, halve ? 0x20001 : 2, 4, 4);
      EXPECT_EQ(out.set.writtenStart, halve ? 2 : 8) << m.name;
      EXPECT_EQ(out.set.writtenEnd, out.set.writtenStart) << m.name;
      for (uint8_t byte : out.block) ASSERT_EQ(byte, kSentinel) << m.name;
    }
  }
}

// A span wider than the lines keeps the previous range, and no byte lands past a line's end.
TEST(KernelMembers, RangeBeyondTheLineIsNotStoredAndNothingLeavesTheLine) {
  const struct {
    int channels, planes;
    bool attributes;
  } cases[] = {{3, 4, true}, {4, 5, false}};
  for (const auto& c : cases) {
    const World world(c.channels, c.planes);
    const std::vector<PixelRow> rows(2, PixelRow(8, HostPixel{{1, 2, 3, 4}, 0}));
    const Input input(c.channels, rows, Layout::Interleaved8, c.attributes);
    for (Role role : {Role::Row, Role::Block}) {
      const std::string where =
          std::to_string(c.channels) + " channels, role " + std::to_string(int(role));
      Lines out(c.planes, 8, c.attributes);  // line length 16
      out.set.writtenStart = 3;
      out.set.writtenEnd = 5;
      world.Run(MemberOf(c.channels, Family::Plain, role, c.planes), nullptr, out, input, 1, 4, 0,
                5);  // 20 > 16
      EXPECT_EQ(out.set.writtenStart, 3) << where;
      EXPECT_EQ(out.set.writtenEnd, 5) << where;
      if (c.attributes && role == Role::Row) {
        // Row writes line 0 only: line 1, right behind it, keeps its bytes.
        for (int p = 0; p < c.planes; ++p)
          for (int x = 0; x < 16; ++x) ASSERT_EQ(out.At(p, 1, x), kSentinel) << p << " " << x;
        for (int x = 0; x < 16; ++x) ASSERT_EQ(out.Attribute(1, x), kSentinel) << x;
      }
      if (!c.attributes) {
        // Plane lines of the set and the spare attribute pair after them: nothing past them.
        for (size_t at = size_t(2 * c.planes * 16); at < out.block.size(); ++at)
          ASSERT_EQ(out.block[at], kSentinel) << where;
      }
    }
  }
}

TEST(KernelMembers, NoOpWritesNothing) {
  for (const Table& table : kKernelTables) {
    const SeparateLineFn noOp = table.rows[1].slots[kHalveSlot];
    if (noOp != &SeparateLineNoOp) continue;
    const int planes = table.rows[1].planeCount;
    const World world(table.channels, planes);
    const std::vector<PixelRow> rows(2, PixelRow(8, HostPixel{{1, 2, 3, 4}, 0}));
    const Input input(table.channels, rows, Layout::Interleaved8, true);
    Lines out(planes, 8, true);
    world.Run(noOp, &world.direct.table, out, input, 1, 0x20001, 0, 8);
    EXPECT_EQ(out.set.writtenStart, -1) << table.name;
    for (uint8_t byte : out.block) ASSERT_EQ(byte, kSentinel) << table.name;
  }
}

TEST(FourChannelMembers, EveryInputLayoutGivesTheSameBytes) {
  std::mt19937 rng(23);
  for (const Member& m : AllMembers()) {
    Sets sets(m.planes);
    sets.SetLowInkThresholds(60, 90);
    const Direct direct(m.planes);
    for (uint32_t scale : ScalesOf(m.role)) {
      const int width = 18;
      const std::vector<PixelRow> rows =
          RandomRows(rng, 4, m.role == Role::Row ? 1 : 2, width, nullptr, 32);
      const uint32_t seed = uint32_t(rng());
      std::vector<uint8_t> reference;
      for (Layout layout : kLayouts) {
        const Input input(rows, layout, true);
        Lines out(m.planes, OutputWidth(scale, width), true, m.planes - 1);
        Separate(m.kernel, sets, &direct.table, out, input, seed, scale, 2, width);
        if (layout == kLayouts[0]) {
          reference = out.block;
        } else {
          ASSERT_EQ(out.block, reference)
              << m.name << " scale " << scale << " layout " << int(layout);
        }
      }
    }
  }
}

// A flat colour between nodes averages, over a long line, to its interpolated inks: the jitter
// and rounding addends of the dithered look-up are unbiased. Three channels: inks that rise along
// channel 0 only, 3 x g0 + p, at colours a part of the way from one node to the next. Four: inks
// linear in the node numbers, at fractions of 1/4, 1/2, 3/4 and 1/8 of the way to the next node.
uint32_t Ramp(int, uint32_t g0, uint32_t, uint32_t, int p) { return 3 * g0 + uint32_t(p); }

TEST(KernelMembers, FlatColourBetweenNodesAveragesToItsInterpolatedInks) {
  const struct {
    int channels;
    std::vector<int> planeCounts;
    std::vector<HostPixel> colours;
    double (*interpolated)(const HostPixel&, int p);
    double tolerance;
    uint32_t blockScale;
    int rowLines;
  } cases[] = {
      {3,
       {6},
       {{{87, 40, 40, 0}, 0}, {{130, 40, 40, 0}, 0}, {{201, 40, 40, 0}, 0}},
       [](const HostPixel& px, int p) { return 3 * (px.c[0] * 63 * 256 / 255) / 256.0 + p; },
       0.75,
       2,
       2},
      {4,
       {4, 7, 12},
       {{{8 * 5 + 2, 8 * 7 + 4, 8 * 3 + 6, 8 * 10 + 1}, 0}},
       [](const HostPixel& px, int p) {
         double sum = 0;
         for (int i = 0; i < 4; ++i) sum += kWeights[p][i] * (px.c[i] / 8.0);
         return sum;
       },
       0.5,
       1,
       1},
  };
  const int width = 2048;
  for (const auto& c : cases) {
    for (int planes : c.planeCounts) {
      const EitherSets sets(c.channels, planes, Ramp);
      for (const HostPixel& colour : c.colours) {
        for (Role role : {Role::Row, Role::Block, Role::Halve}) {
          const uint32_t scale = role == Role::Row     ? 2
                                 : role == Role::Halve ? 0x20001
                                                       : c.blockScale;
          const std::vector<PixelRow> rows(role == Role::Row ? size_t(c.rowLines) : 2,
                                           PixelRow(size_t(width), colour));
          const Input input(c.channels, rows, Layout::Interleaved8, false);
          Lines out(planes, OutputWidth(scale, width), false);
          sets.Run(members::MemberOf(c.channels, Family::Plain, role, planes), nullptr, out, input,
                   77, scale, 0, width);
          for (int p = 0; p < planes; ++p) {
            double sum = 0;
            for (int x = out.set.writtenStart; x < out.set.writtenEnd; ++x) sum += out.At(p, 0, x);
            const double mean = sum / (out.set.writtenEnd - out.set.writtenStart);
            EXPECT_NEAR(mean, c.interpolated(colour, p), c.tolerance)
                << c.channels << " channels, " << planes << " planes, role " << int(role)
                << ", colour " << colour.c[0] << ", plane " << p;
          }
        }
      }
    }
  }
}

// A coordinate a quarter, half or three quarters of the way to the next node puts exactly that
// share of the samples on it, whatever the jitter: with inks linear in the node numbers the
// look-up gives the interpolated value without rounding.
TEST(FourChannelLookUp, SharesOfTheSamplesFollowTheFraction) {
  Sets sets(4);
  const KernelArgs args{sets.pair, nullptr, nullptr, 0, 0, 1, 1, nullptr, nullptr, 0, 0, 0};
  const FourChannels<1> look(args, 4);
  for (uint32_t quarters = 0; quarters < 4; ++quarters) {
    // Plane 3 holds 8 x g3, so 8k + 2q on channel 3 has the interpolated value 8k + 2q.
    const Pixel<4> p{{0, 0, 0, 8 * 9 + 2 * quarters}, 0, 0};
    for (uint32_t base = 0; base < 256; base += 2) {
      EXPECT_EQ(PlaneOf(look.Blend(p, base, 0), 3), 8 * 9 + 2 * quarters) << "base " << base;
      if (quarters % 2 == 0) {
        EXPECT_EQ(PlaneOf(look.Corner(p, base, 0), 3), 8 * 9 + 2 * quarters) << "base " << base;
      }
    }
  }
  // An eighth of the way: one of the four samples reaches the next node only where the offset
  // makes up the rest, and the rounding addend never lifts a sum of four equal nodes.
  const Pixel<4> between{{0, 0, 0, 8 * 9 + 1}, 0, 0};
  EXPECT_EQ(PlaneOf(look.Quad(between, 32, 0), 3), 8 * 9 + 2);  // 32 + 32 + 192 reaches node 10
  EXPECT_EQ(PlaneOf(look.Quad(between, 0, 0), 3), 8 * 9);       // 32 + 192 < 256: none
  EXPECT_EQ(PlaneOf(look.Quad(between, 31, 3), 3), 8 * 9);      // still none: (4 x 72 + 3) / 4
  EXPECT_EQ(PlaneOf(look.Quad(between, 32, 3), 3), 8 * 9 + 2);
}

TEST(FourChannelLookUp, SecondaryGridServesTypeOnePixelsFromThePrimaryAxis) {
  Sets sets(4);
  sets.sets[1].axis[0] = 31 * 256;  // never read: both types take the primary axis
  const KernelArgs args{sets.pair, nullptr, nullptr, 0, 0, 1, 1, nullptr, nullptr, 0, 0, 0};
  const FourChannels<1> look(args, 4);
  const uint32_t c[4] = {0, 80, 160, 248};
  const Pixel<4> primary{{c[0], c[1], c[2], c[3]}, 0, 0};
  const Pixel<4> secondary{{c[0], c[1], c[2], c[3]}, 1, 1};
  for (int p = 0; p < 4; ++p) {
    EXPECT_EQ(PlaneOf(look.Blend(primary, 100, 7), p), sets.OnNode(0, c, p));
    EXPECT_EQ(PlaneOf(look.Blend(secondary, 100, 7), p), sets.OnNode(1, c, p));
  }
}

TEST(FourChannelMembers, DirectPixelsTakeTheirEntryWhateverTheirOtherBits) {
  Sets sets(5);
  const Direct direct(5);
  // Direct pixels of any colour, type and layout take the entry of channel 3; the others are
  // looked up. Entry 200 in both lines' corners, and a looked-up pixel among them.
  const PixelRow line0 = {
      {{0, 0, 0, 200}, 0x04}, {{255, 17, 90, 200}, 0x05}, {{80, 80, 80, 80}, 0x00}};
  const PixelRow line1 = {{{3, 1, 4, 200}, 0x0C}, {{80, 80, 80, 80}, 0x01}, {{9, 9, 9, 9}, 0x14}};
  for (Layout layout : kLayouts) {
    const Input input({line0, line1}, layout, true);
    for (uint32_t scale : {1u, 2u}) {
      Lines out(5, OutputWidth(scale, 3), true);
      Separate(MemberOf(Family::Plain, Role::Direct, 5), sets, &direct.table, out, input, 99, scale,
               0, 2);
      for (int p = 0; p < 5; ++p) {
        EXPECT_EQ(out.At(p, 0, 0), DirectByte(200, p));
        EXPECT_EQ(out.At(p, 1, 0), DirectByte(200, p));
        if (scale == 1) {
          EXPECT_EQ(out.At(p, 0, 1), DirectByte(200, p));
          EXPECT_EQ(out.At(p, 1, 1), sets.OnNode(1, {80, 80, 80, 80}, p));
        } else {
          EXPECT_EQ(out.At(p, 0, 1), DirectByte(200, p));
          EXPECT_EQ(out.At(p, 0, 2), DirectByte(200, p));
        }
      }
      EXPECT_EQ(out.Attribute(0, 0), 0x04);
      EXPECT_EQ(out.Attribute(1, 0), 0x0C);
    }
  }
}

TEST(FourChannelMembers, HalveMergesCornerValuesPlainlyOrThroughTheGainCurves) {
  Sets sets(4);
  // Plane 0 is g0 + 2 g1 + 3 g2 + 2 g3: 200 at nodes (31, 31, 31, 7), 101 at (31, 20, 0, 15).
  const PixelRow line = {{{248, 248, 248, 56}, 0}, {{248, 160, 0, 120}, 0}};
  ASSERT_EQ(sets.OnNode(0, line[0].c, 0), 200u);
  ASSERT_EQ(sets.OnNode(0, line[1].c, 0), 101u);
  const Input input({line}, Layout::Planar8, false);
  for (uint32_t merge : {0u, 1u}) {
    Lines out(4, 1, false);
    out.set.mergeThroughCurves = merge;
    Separate(MemberOf(Family::Plain, Role::Halve, 4), sets, nullptr, out, input, 5, 0x20001, 0, 2);
    EXPECT_EQ(out.At(0, 0, 0), merge ? 151 : 150);
  }
}

}  // namespace
}  // namespace zav::four_testing
