// Every three-channel member, run from its kernel table: on-node colours give their nodes' inks,
// whatever the role, scale, layout, seed or span, and nothing leaves the written range.
#include <gtest/gtest.h>

#include <string>

#include "separation/fill.h"
#include "separation/kernel.h"
#include "separation/three/members.h"
#include "tests/separation/walk_fixture.h"

namespace zav::testing {
namespace {

// Gathers the kernels that the five tables hold, runs each over random bands of on-node colours
// and compares the output byte by byte with a value worked out here. Two formulas fill the node
// tables and the direct entries, and the same formulas give the expected inks, so a wrong set,
// node, entry or plane shows up as a wrong byte. Output lines start as sentinels, which lets the
// same loop check that bytes outside the span stay untouched. Smaller tests pin the table layout,
// the empty span, the span too long for its line and the no-op slot.
enum class Role { Row, Block, Halve, Direct };

// One kernel to run, with what a run needs to know: its role decides scales, line count and
// expected inks, and aux picks the pointer its untyped second argument must carry.
struct Member {
  std::string name;
  SeparateLineFn kernel;
  int planes;
  Role role;
  const void* (*aux)(const void* direct, const void* fill);
};

const void* NoAux(const void*, const void*) { return nullptr; }
const void* DirectAux(const void* direct, const void*) { return direct; }
const void* FillAux(const void*, const void* fill) { return fill; }

// Describes one kernel table. Slots at or past roleSlots must hold the no-op, so their entries in
// roles are never read.
struct Table {
  const char* name;
  const SeparationKernelRow* rows;
  std::array<Role, 3> roles;
  int roleSlots;
  const void* (*aux)(const void*, const void*);
};

const Table kTables[] = {
    {"SeparateThree first", kSeparateThreeFirst, {Role::Row, Role::Block, Role::Halve}, 3, NoAux},
    {"SeparateThree second",
     kSeparateThreeSecond,
     {Role::Direct, Role::Direct, Role::Direct},
     2,
     DirectAux},
    {"SeparateThree fill", kSeparateThreeFill, {Role::Row, Role::Block, Role::Block}, 2, FillAux},
    {"SeparateThreeLowInk first",
     kSeparateThreeLowInkFirst,
     {Role::Row, Role::Block, Role::Halve},
     3,
     NoAux},
    {"SeparateThreeLowInk second",
     kSeparateThreeLowInkSecond,
     {Role::Direct, Role::Direct, Role::Direct},
     2,
     DirectAux},
};

// Flattens the tables into a list of distinct kernels and checks the slots it leaves out on the
// way. Those checks are EXPECT and not ASSERT, because ASSERT returns without a value and cannot
// stand in a function that returns one.
std::vector<Member> AllMembers() {
  std::vector<Member> members;
  for (const Table& table : kTables) {
    // Nothing but the end marker stops this walk, so each table needs its closing row.
    for (const SeparationKernelRow* row = table.rows; row->planeCount != kEndOfKernelTable; ++row) {
      for (int slot = 0; slot < 3; ++slot) {
        const SeparateLineFn kernel = row->slots[slot];
        if (slot >= table.roleSlots) {
          if (row->slots[0]) {
            EXPECT_EQ(kernel, &SeparateLineNoOp) << table.name << " row " << row->planeCount;
          }
          continue;
        }
        // The one-plane rows of the low-ink tables have null slots, and calling one would crash.
        if (!kernel) continue;
        // The second tables hold their Direct member for two lines and for one alike.
        if (slot == 1 && table.roles[1] == Role::Direct) {
          // Slot 2 repeats slot 1 here, so it is compared and then dropped; listing it would run
          // the same kernel twice and change the count checked below.
          EXPECT_EQ(kernel, row->slots[0]) << table.name << " row " << row->planeCount;
          continue;
        }
        members.push_back({std::string(table.name) + " P" + std::to_string(row->planeCount) +
                               " slot " + std::to_string(slot + 1),
                           kernel, row->planeCount, table.roles[size_t(slot)], table.aux});
      }
    }
  }
  return members;
}

TEST(ThreeChannelTables, HoldEveryPlaneCountInOrder) {
  const std::vector<int> all = {1, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  for (const Table& table : kTables) {
    std::vector<int> keys;
    for (const SeparationKernelRow* row = table.rows; row->planeCount != kEndOfKernelTable; ++row)
      keys.push_back(row->planeCount);
    EXPECT_EQ(keys, all) << table.name;
  }
  // The low-ink family serves four planes and more.
  for (const SeparationKernelRow* rows : {kSeparateThreeLowInkFirst, kSeparateThreeLowInkSecond})
    for (SeparateLineFn slot : rows[0].slots) EXPECT_EQ(slot, nullptr);
  // Plane counts jump from 1 to 4, so from index 1 on a row's index is its plane count less 3:
  // index 2 holds 5 planes and index 9 holds 12.
  EXPECT_EQ(kSeparateThreeFirst[2].slots[0], SeparateThreeRowP5);
  EXPECT_EQ(kSeparateThreeSecond[9].slots[1], SeparateThreeDirectP12);
  EXPECT_EQ(kSeparateThreeFill[0].slots[1], SeparateThreeFillBlockP1);
  EXPECT_EQ(kSeparateThreeLowInkFirst[3].slots[2], SeparateThreeLowInkHalveP6);
  // The plain tables give 10 rows of 3 members and 10 of one Direct member, 40 in all; fill gives
  // 10 rows of 2; low ink gives 9 rows of 3 + 1, as its one-plane row is empty.
  EXPECT_EQ(AllMembers().size(), 40u + 20u + 36u);
}

// Scale codes to try for a role. 0x20001 is the halving code: OutputWidth takes a nonzero upper
// half to mean half the input width, and a plain code multiplies it.
std::vector<uint32_t> ScalesOf(Role role) {
  switch (role) {
    case Role::Row:
      return {2, 4, 8};
    case Role::Halve:
      return {0x20001};
    default:
      return {1, 2, 4, 8};
  }
}

// Colour (85, 170, 0) lies on node (21, 42, 0), so plane 0 of the primary set is (777 + 462) &
// 0xFF = 215, and the secondary set gives 60. Neighbouring planes differ by 23, so swapped planes
// show too.
uint32_t NodeByte(int s, uint32_t g0, uint32_t g1, uint32_t g2, int p) {
  return (g0 * 37 + g1 * 11 + g2 * 5 + uint32_t(p) * 23 + uint32_t(s) * 101) & 0xFF;
}

constexpr uint32_t DirectByte(uint32_t entry, int p) {
  return (entry * 3 + uint32_t(p) * 17 + 1) & 0xFF;
}

// Tables and aux data for one plane count. Don't copy a World: the set pointers in sets and the
// data pointer in direct would still point into the object copied from.
struct World {
  explicit World(int planes) : sets(planes, NodeByte) {
    // Light values would take the low-ink re-look-up, which for an on-node colour reads the
    // same node again.
    for (SeparationTableSet& set : sets.sets) set.lowInkThreshold[0] = set.lowInkThreshold[2] = 255;
    const uint32_t words = NodeWords(uint32_t(planes));
    directWords.assign(256 * words, 0);
    for (uint32_t e = 0; e < 256; ++e) {
      uint32_t values[kMaxPlanes] = {};
      for (int p = 0; p < planes; ++p) values[p] = DirectByte(e, p);
      PackGridNodeBytes(&directWords[e * words], values, uint32_t(planes));
    }
    // Taken after the vector has its final size, since a later growth could move the words and
    // leave this pointer dangling.
    direct = {directWords.data(), words};
    fill.fillMode = int32_t(FillMode::AllPlanes);
    fill.fillFlags = 0;
    fill.fillPlane = 0;
  }
  GridSets sets;
  std::vector<uint32_t> directWords;
  DirectInkTable direct{};
  FillInkParams fill{};
};

// The inks the property expects of one input pixel.
uint32_t Expected(const World& w, const HostPixel& px, int p, bool directRole) {
  // Bit 2 goes before the choice of set, and channel 2 is the entry number. Attribute 5 thus means
  // a direct entry to a Direct member, but the secondary set to the others.
  if (directRole && (px.attribute & 4)) return DirectByte(px.c[2], p);
  const uint32_t c[3] = {px.c[0], px.c[1], px.c[2]};
  return w.sets.OnNode((px.attribute & 3) == 1 ? 1 : 0, c, p);
}

// Works because distinct on-node values are at least 85 apart, too far to smooth together or to
// count as a uniform block, so averaging meets equal inks only and leaves them as they are.
TEST(ThreeChannelMembers, OnNodeColoursGiveTheirNodesInksAndStayInTheWrittenRange) {
  std::mt19937 rng(5);
  for (const Member& m : AllMembers()) {
    World world(m.planes);
    for (uint32_t scale : ScalesOf(m.role)) {
      for (int trial = 0; trial < 3; ++trial) {
        const bool halve = m.role == Role::Halve;
        const int width = halve ? 14 : 13;
        const int lines = m.role == Role::Row ? 1 : 2;
        std::vector<std::vector<HostPixel>> rows(static_cast<size_t>(lines),
                                                 std::vector<HostPixel>{});
        for (auto& row : rows)
          for (int x = 0; x < width; ++x) {
            HostPixel px{};
            // Runs of one colour make uniform blocks and smoothing runs as well as corners.
            const bool repeat = x > 0 && rng() % 2;
            for (int c = 0; c < 3; ++c)
              px.c[c] = repeat ? row.back().c[c] : kOnNodeValues[rng() % 4];
            px.attribute = repeat ? row.back().attribute : uint8_t(rng() % 16);
            row.push_back(px);
          }
        const Layout layout = kLayouts[rng() % 4];
        const Input input(3, rows, layout, true);
        // Halve takes input columns in pairs, so its span starts at 0 or 2 and ends at the even
        // width 14. The other roles get odd and even starts and ends.
        const int32_t first = halve ? int32_t(2 * (rng() % 2)) : int32_t(rng() % 3);
        const int32_t end = width - (halve ? 0 : int32_t(rng() % 2));
        const int outWidth = OutputWidth(scale, width);
        Lines out(m.planes, outWidth, true);
        out.set.mergeThroughCurves = uint32_t(trial % 2);
        const uint32_t seed = uint32_t(rng());
        Separate(m.kernel, world.sets, m.aux(&world.direct, &world.fill), out, input, seed, scale,
                 first, end);

        // The span in output columns: input 2..12 at scale 4 is 8..48, and input 2..14 halved is
        // 1..7.
        const int xs = halve ? first / 2 : first * int(scale);
        const int xe = halve ? end / 2 : end * int(scale);
        const std::string where = m.name + " scale " + std::to_string(scale) + " span " +
                                  std::to_string(first) + ".." + std::to_string(end);
        ASSERT_EQ(out.set.writtenStart, xs) << where;
        ASSERT_EQ(out.set.writtenEnd, xe) << where;
        // A block over an odd span at scale 1 ends on one input column and writes one byte on.
        const bool oddTail = scale == 1 && (xe - xs) % 2 == 1;
        for (int line = 0; line < 2; ++line) {
          for (int x = 0; x < out.set.lineLength; ++x) {
            const bool written = line < lines && x >= xs && (x < xe || (oddTail && x == xe));
            for (int p = 0; p < m.planes; ++p) {
              const uint8_t got = out.At(p, line, x);
              if (!written) {
                ASSERT_EQ(got, kSentinel)
                    << where << " plane " << p << " line " << line << " x " << x;
                continue;
              }
              uint32_t want;
              uint32_t attribute;
              if (halve) {
                // Each output column averages two neighbours on its own line, with
                // mergeThroughCurves as the rounding addend: inks 10 and 13 give 11 with 0 and 12
                // with 1. The attribute is the left pixel's.
                const HostPixel& left = rows[size_t(line)][size_t(2 * x)];
                const HostPixel& right = rows[size_t(line)][size_t(2 * x + 1)];
                const uint32_t a = Expected(world, left, p, false);
                const uint32_t b = Expected(world, right, p, false);
                want = (a + b + out.set.mergeThroughCurves) >> 1;
                attribute = left.attribute;
              } else {
                // The extra byte of an odd span repeats the last column. For span 0..13 at scale
                // 1, x 13 must read pixel 12, because x / scale would index past the 13-pixel row.
                const int pixel = x >= xe ? end - 1 : x / int(scale);
                const HostPixel& px = rows[size_t(line)][size_t(pixel)];
                want = Expected(world, px, p, m.role == Role::Direct);
                attribute = px.attribute;
              }
              ASSERT_EQ(got, want) << where << " plane " << p << " line " << line << " x " << x;
              // Attributes have no planes, so one check per column is enough.
              if (p == 0) {
                ASSERT_EQ(out.Attribute(line, x), attribute) << where << " x " << x;
              }
            }
            if (!written) {
              ASSERT_EQ(out.Attribute(line, x), kSentinel) << where << " x " << x;
            }
          }
        }
      }
    }
  }
}

// Columns 4..4 still set the range, to 8..8 at scale 2 and 2..2 when halved.
TEST(ThreeChannelMembers, EmptySpanStoresItsRangeAndWritesNothing) {
  World world(6);
  const std::vector<std::vector<HostPixel>> rows(2, std::vector<HostPixel>(8));
  const Input input(3, rows, Layout::Interleaved8, true);
  for (SeparateLineFn kernel : {SeparateThreeRowP6, SeparateThreeBlockP6, SeparateThreeHalveP6,
                                SeparateThreeDirectP6, SeparateThreeLowInkBlockP6}) {
    Lines out(6, 16, true);
    Separate(kernel, world.sets, &world.direct, out, input, 1,
             kernel == SeparateThreeHalveP6 ? 0x20001 : 2, 4, 4);
    EXPECT_EQ(out.set.writtenStart, kernel == SeparateThreeHalveP6 ? 2 : 8);
    EXPECT_EQ(out.set.writtenEnd, out.set.writtenStart);
    for (uint8_t byte : out.block) ASSERT_EQ(byte, kSentinel);
  }
}

// A span wider than the lines keeps the previous range, and no byte lands past a line's end.
TEST(ThreeChannelMembers, RangeBeyondTheLineIsNotStoredNorWritten) {
  World world(4);
  const std::vector<std::vector<HostPixel>> rows(2, std::vector<HostPixel>(8));
  const Input input(3, rows, Layout::Interleaved8, true);
  for (SeparateLineFn kernel : {SeparateThreeBlockP4, SeparateThreeRowP4}) {
    Lines out(4, 8, true);  // line length 16
    // Values that neither the Lines constructor (-1) nor this span (0 and 20) would give, so a
    // store of any kind shows.
    out.set.writtenStart = 3;
    out.set.writtenEnd = 5;
    Separate(kernel, world.sets, nullptr, out, input, 1, 4, 0, 5);  // 20 > 16
    EXPECT_EQ(out.set.writtenStart, 3);
    EXPECT_EQ(out.set.writtenEnd, 5);
    if (kernel == SeparateThreeRowP4) {
      // Row writes line 0 only: line 1, right behind it, keeps its bytes.
      for (int p = 0; p < 4; ++p)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(out.At(p, 1, x), kSentinel) << p << " " << x;
      for (int x = 0; x < 16; ++x) ASSERT_EQ(out.Attribute(1, x), kSentinel) << x;
    }
  }
}

// Unlike an empty span, the no-op leaves even the range alone, at its initial -1. Row index 1 is
// the four-plane row, and its third slot is the one Direct does not fill.
TEST(ThreeChannelMembers, NoOpWritesNothing) {
  World world(4);
  const std::vector<std::vector<HostPixel>> rows(2, std::vector<HostPixel>(8));
  const Input input(3, rows, Layout::Interleaved8, true);
  Lines out(4, 8, true);
  Separate(kSeparateThreeSecond[1].slots[2], world.sets, &world.direct, out, input, 1, 0x20001, 0,
           8);
  EXPECT_EQ(out.set.writtenStart, -1);
  for (uint8_t byte : out.block) ASSERT_EQ(byte, kSentinel);
}

}  // namespace
}  // namespace zav::testing
