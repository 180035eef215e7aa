/*
 * Follows tables of dot amounts, one row per level and one column per dot size, from a written
 * resource through the steps that reshape them. The first tests write a description, parse it with
 * Source and build a set for the planes of an ink record. The later ones fill tables by hand with
 * FillTable, so that copying, cumulating, reducing, resampling and expanding can be checked on a
 * few numbers. Tables take their blocks from the fixture's pool, and the tests on freeing and
 * copying depend on that.
 */
#include "halftone/dot_size_tables.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "host/dot_separation_writer.h"
#include "resources/dot_separation_source.h"
#include "tests/halftone/setup_fixture.h"

namespace zav {
namespace {

using Rows = std::vector<std::vector<uint32_t>>;
using testing::Amounts;
using testing::FillTable;
using testing::PoolTest;
using testing::TestInks;

class DotSizeTables : public PoolTest {
 protected:
  // The parsed source of a written resource; its bytes live as long as the test.
  const DotSeparationSource* Source(const host::DotSeparationDescription& resource) {
    bytes_.push_back(host::WriteDotSeparation(resource));
    const std::vector<uint8_t>& bytes = bytes_.back();
    return ReadDotSeparationSource(Bytes(bytes.data(), bytes.size()), callbacks_.compareBytes,
                                   pool_);
  }
  // Copies the amounts out using the table's current level and size counts, so after a reduction
  // the rows are read at their new width.
  static Rows RowsOf(const DotSeparationTable& table) {
    Rows rows(table.levels);
    for (uint32_t l = 0; l < table.levels; ++l)
      rows[l].assign(table.Row(l), table.Row(l) + table.sizes);
    return rows;
  }
  // When the outer vector grows, the inner vectors are moved and keep their buffers, so sources
  // parsed earlier still point at valid bytes.
  std::vector<std::vector<uint8_t>> bytes_;
};

TEST_F(DotSizeTables, ReadsEveryPlaneOfTheInkSetFromItsChannel) {
  // Plane 0 is ink 3 and plane 1 is ink 1, while the channels are stored in the order 1, 3. A
  // build that matched by position instead of ink id would swap the tables.
  TestInks inks({3, 1}, 3);
  host::DotSeparationDescription resource;
  resource.channels = {host::SimpleDotChannel(1, 3), host::SimpleDotChannel(3, 3)};
  resource.channels[1].amounts[2][255] = 0;  // ink 3 differs from ink 1 at its last level
  const DotSeparationSet* set = BuildDotSeparationSet(Source(resource), 256, inks.get(), pool_);
  ASSERT_NE(set, nullptr);
  for (uint32_t p = 0; p < 2; ++p) {
    const DotSeparationTable& table = set->tables[p];
    const host::DotChannelDescription& channel = resource.channels[p == 0 ? 1 : 0];
    EXPECT_EQ(table.levels, 256u);
    EXPECT_EQ(table.sizes, 3u);
    EXPECT_EQ(std::vector<uint32_t>(table.sizeId, table.sizeId + 6),
              (std::vector<uint32_t>{1, 2, 4, 0, 0, 0}));
    for (uint32_t l = 0; l < 256; ++l)
      for (uint32_t k = 0; k < 3; ++k) ASSERT_EQ(table.Row(l)[k], channel.amounts[k][l]);
  }
  EXPECT_EQ(set->tables[2].amounts, nullptr) << "past the ink count";
}

TEST_F(DotSizeTables, RefusesSourcesThatDoNotFitTheInkSet) {
  using Change = std::function<void(host::DotSeparationDescription&)>;
  struct Case {
    const char* why;
    Change change;
    uint32_t levelCount;
    uint32_t code;  // 0: refused without a code
  };
  // Each case spoils one thing in a resource that otherwise fits two inks of two sizes, so the
  // code it expects can come from one check only.
  const Case cases[] = {
      {"no channel for ink 2", [](auto& s) { s.channels[1].inkId = 9; }, 0, 6751},
      {"128 levels where 256 are required",
       [](auto& s) {
         s.levels = 128;
         // Both channels are shortened together with the level count, so the resource agrees with
         // itself and only the required 256 is missed.
         for (auto& c : s.channels)
           for (auto& a : c.amounts) a.resize(128);
       },
       256, 6752},
      {"full scale 4000", [](auto& s) { s.channels[1].fullScale = 4000; }, 0, 6753},
      {"three sizes for an ink of two",
       [](auto& s) { s.channels[0] = host::SimpleDotChannel(1, 3); }, 0, 6754},
      {"ids out of order",
       [](auto& s) {
         s.channels[1].sizeIds = {5, 3};
       },
       0, 6755},
      {"a size of id 0 carries a dot",
       [](auto& s) {
         // An id of 0 after 1 is not reported as out of order, unlike {5, 3} above; what is
         // refused is the amount 1 that the size of id 0 carries at level 7.
         s.channels[1].sizeIds = {1, 0};
         s.channels[1].amounts[1][7] = 1;
       },
       0, 6756},
      {"channel values differ", [](auto& s) { s.channels[1].valueB = 9; }, 0, 6758},
      {"a level above 4080", [](auto& s) { s.channels[1].amounts[0][255] += 1; }, 0, 0},
  };
  TestInks inks({1, 2}, 2);
  for (const Case& c : cases) {
    // Needed for the last case: it expects code 0 and would otherwise find the 6758 of the case
    // before.
    ResetLastError();
    host::DotSeparationDescription resource;
    resource.channels = {host::SimpleDotChannel(1, 2), host::SimpleDotChannel(2, 2)};
    c.change(resource);
    EXPECT_EQ(BuildDotSeparationSet(Source(resource), c.levelCount, inks.get(), pool_), nullptr)
        << c.why;
    EXPECT_EQ(LastErrorCode(), c.code) << c.why;
  }
}

TEST_F(DotSizeTables, AcceptsEqualSizeIds) {
  TestInks inks({1}, 3);
  host::DotSeparationDescription resource;
  resource.channels = {host::SimpleDotChannel(1, 3)};
  // Ids may repeat but not fall: 3, 3, 5 passes where 5, 3 is refused with 6755.
  resource.channels[0].sizeIds = {3, 3, 5};
  const DotSeparationSet* set = BuildDotSeparationSet(Source(resource), 0, inks.get(), pool_);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->tables[0].sizeId[1], 3u);
}

TEST_F(DotSizeTables, FreeingTheSetReturnsEveryBlock) {
  TestInks inks({1, 2}, 2);
  host::DotSeparationDescription resource;
  resource.channels = {host::SimpleDotChannel(1, 2), host::SimpleDotChannel(2, 2)};
  const DotSeparationSource* source = Source(resource);
  // Counted after parsing, because the source may hold pool blocks of its own that stay live
  // through the build and the free.
  const uint64_t before = LiveBlocks();
  DotSeparationSet* set = BuildDotSeparationSet(source, 0, inks.get(), pool_);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(FreeDotSeparationSet(set, pool_), 0u);
  EXPECT_EQ(LiveBlocks(), before);
  // Returns 0 on success, so a null set is reported as an error and not passed over.
  EXPECT_EQ(FreeDotSeparationSet(nullptr, pool_), 6701u);
}

TEST_F(DotSizeTables, CopyHasItsOwnBlockAndRefusesStrangers) {
  DotSeparationSet set{};
  FillTable(set.tables[4], {{1, 2}, {3, 4}}, {1, 2}, pool_);
  DotSeparationTable copy{};
  // A marker beyond the two sizes of the table, to show that the copy writes only the ids in use.
  copy.sizeId[5] = 77;
  ASSERT_TRUE(CopyDotSeparationTable(set, copy, 4, pool_));
  EXPECT_NE(copy.amounts, set.tables[4].amounts);
  EXPECT_EQ(Amounts(copy), (std::vector<uint32_t>{1, 2, 3, 4}));
  EXPECT_EQ(copy.sizeId[1], 2u);
  EXPECT_EQ(copy.sizeId[5], 77u) << "ids past the sizes are left";

  uint32_t outside[4] = {};
  // Table 5 matches table 4 in everything but its amounts, which lie on the stack, so the refusal
  // can only be due to where they lie.
  set.tables[5] = set.tables[4];
  set.tables[5].amounts = outside;
  EXPECT_FALSE(CopyDotSeparationTable(set, copy, 5, pool_)) << "not a block of the pool";
  EXPECT_FALSE(CopyDotSeparationTable(set, copy, 6, pool_)) << "no amounts";
  EXPECT_FALSE(CopyDotSeparationTable(set, copy, 12, pool_));
}

TEST_F(DotSizeTables, CumulatedSizesReduceToThreeBySelector) {
  for (const uint32_t selector : {0u, 1u}) {
    // Filled anew for each selector, since both steps below change the table in place.
    DotSeparationTable table{};
    FillTable(table, {{1, 2, 3, 4, 5}, {10, 0, 0, 0, 7}}, {1, 2, 3, 4, 5}, pool_);
    ASSERT_TRUE(AccumulateDotSizes(table));
    // Each column becomes the sum of itself and the columns to its right: 1 + 2 + 3 + 4 + 5 = 15,
    // then 14, 12, 9 and 5. Rows therefore never rise from left to right.
    EXPECT_EQ(RowsOf(table), (Rows{{15, 14, 12, 9, 5}, {17, 7, 7, 7, 7}}));
    // Selector 0 keeps the last two of the five columns and adds an empty third, while selector 1
    // keeps the first three. The ids move along with their columns.
    ASSERT_TRUE(ReduceToThreeSizes(table, selector));
    EXPECT_EQ(table.sizes, 3u);
    const std::vector<uint32_t> ids(table.sizeId, table.sizeId + 6);
    if (selector == 0) {
      EXPECT_EQ(RowsOf(table), (Rows{{9, 5, 0}, {7, 7, 0}}));
      EXPECT_EQ(ids, (std::vector<uint32_t>{4, 5, 0, 0, 0, 0}));
    } else {
      EXPECT_EQ(RowsOf(table), (Rows{{15, 14, 12}, {17, 7, 7}}));
      EXPECT_EQ(ids, (std::vector<uint32_t>{1, 2, 3, 0, 0, 0}));
    }
    // The block holds 2 x 5 = 10 words. The reduced rows are packed to 2 x 3 = 6, which leaves
    // words 6 to 9 to be cleared.
    EXPECT_EQ(std::vector<uint32_t>(table.amounts + 6, table.amounts + 10),
              (std::vector<uint32_t>(4, 0)))
        << "the rest of the block is cleared";
  }
  DotSeparationTable three{};
  FillTable(three, {{1, 2, 3}}, {1, 2, 3}, pool_);
  // A table that already has three sizes is left as it is, although selector 0 would otherwise
  // shift columns. An unknown selector is refused even then.
  ASSERT_TRUE(ReduceToThreeSizes(three, 0));
  EXPECT_EQ(RowsOf(three), (Rows{{1, 2, 3}}));
  EXPECT_FALSE(ReduceToThreeSizes(three, 2));
}

TEST_F(DotSizeTables, LevelMapResamplesRoundingHalfAwayFromZero) {
  DotSeparationTable source{};
  FillTable(source, {{0}, {10}, {5}, {7}}, {1}, pool_);
  DotSeparationSet destination{};
  FillTable(destination.tables[2], {{0}, {0}, {0}, {0}}, {0}, pool_);
  // Entries of two inks interleaved; this ink's are the odd words: {fraction, level}.
  auto entry = [](uint32_t level, uint32_t fraction) { return level << 8 | fraction; };
  const uint32_t map[] = {0, entry(0, 64), 0, entry(1, 128), 0, entry(3, 0), 0, entry(9, 200)};
  ASSERT_TRUE(ResampleByLevelMap(source, 2, {map, 8, 1, 2}, destination));
  // 2.5 rounds up to 3; 10 - 2.5 rounds down to 7; a level at or past the last gives the last row.
  EXPECT_EQ(Amounts(destination.tables[2]), (std::vector<uint32_t>{3, 7, 7, 7}));
  EXPECT_EQ(destination.tables[2].sizeId[0], 1u);
  // The four entries sit at words 1, 3, 5 and 7, so a map of 7 words ends just before the last
  // one.
  EXPECT_FALSE(ResampleByLevelMap(source, 2, {map, 7, 1, 2}, destination)) << "map too short";
}

TEST_F(DotSizeTables, Expands256LevelsTo65535) {
  TestInks inks({1}, 2);
  DotSeparationSet set{};
  Rows rows(256);
  // One column rises and the other falls by 16 a level, so rounding is tested on both positive and
  // negative steps.
  for (uint32_t l = 0; l < 256; ++l) rows[l] = {16 * l, 4080 - 16 * l};
  FillTable(set.tables[0], rows, {1, 2}, pool_);
  DotSeparationSet* expanded = CreateExpandedSeparationSet(set, 0, inks.get(), pool_);
  ASSERT_NE(expanded, nullptr);
  ASSERT_TRUE(ExpandTo65535Levels(set.tables[0], 0, *expanded));
  const DotSeparationTable& table = expanded->tables[0];
  EXPECT_EQ(table.levels, 65535u);
  auto row = [&](uint32_t r) { return std::vector<uint32_t>(table.Row(r), table.Row(r) + 2); };
  // Row r stands for level r / 256 plus r % 256 parts of 256. Row 768 is exactly level 3 and must
  // hold its amounts unchanged: 48 and 4080 - 48 = 4032.
  EXPECT_EQ(row(256 * 3), (std::vector<uint32_t>{48, 4032}));
  // 16 x 100 / 256 = 6.25 and -6.25 round to 6 and -6.
  EXPECT_EQ(row(256 * 3 + 100), (std::vector<uint32_t>{54, 4026}));
  // 8 / 256 of a step short of the top; the rows from 255 x 256 on repeat the last of them.
  const std::vector<uint32_t> top = {4080, 0};
  // Row 65279 is level 254 plus 255 parts: 4064 + 15.94 rounds to 4080 and 16 - 15.94 rounds to 0.
  EXPECT_EQ(row(255 * 256 - 1), top);
  // Level 255 has no next level to blend with, so the last 255 rows, 65280 to 65534, are all
  // alike.
  for (uint32_t r = 255 * 256; r < 65535; ++r) ASSERT_EQ(row(r), top) << r;
}

TEST_F(DotSizeTables, DoublesLevelsKeepingEachMeanUnlessItLosesOne) {
  TestInks inks({1}, 3);
  DotSeparationSet source{};
  Rows rows(256, {0, 0, 0});
  // Levels 10 and 11 step down by one and levels 20 and 21 step up by one. Both means are 10.5,
  // cut to 10, yet only the falling pair ends below its first row.
  rows[10] = {11, 0, 0};
  rows[11] = {10, 0, 0};
  rows[20] = {10, 0, 0};
  rows[21] = {11, 0, 0};
  rows[255] = {1, 2, 3};
  FillTable(source.tables[0], rows, {1, 2, 3}, pool_);
  DotSeparationSet destination{};
  FillTable(destination.tables[0], rows, {1, 2, 3}, pool_);
  ASSERT_TRUE(ExpandTo512Levels(source, destination, inks.get(), pool_));
  const Rows doubled = RowsOf(destination.tables[0]);
  ASSERT_EQ(doubled.size(), 512u);
  // Level l fills row 2l unchanged, and row 2l + 1 takes the mean of levels l and l + 1, or
  // repeats level l when that mean is one less.
  EXPECT_EQ(doubled[20], (std::vector<uint32_t>{11, 0, 0}));
  EXPECT_EQ(doubled[21], (std::vector<uint32_t>{11, 0, 0})) << "the mean 10 lost one of 11";
  EXPECT_EQ(doubled[40], (std::vector<uint32_t>{10, 0, 0}));
  EXPECT_EQ(doubled[41], (std::vector<uint32_t>{10, 0, 0})) << "the mean of 10 and 11";
  EXPECT_EQ(doubled[510], (std::vector<uint32_t>{1, 2, 3}));
  // The last level has no successor, so its second row repeats it.
  EXPECT_EQ(doubled[511], (std::vector<uint32_t>{1, 2, 3}));

  // The source still has its 256 levels; only the destination is replaced, so the refusal comes
  // from the destination's size.
  FillTable(destination.tables[0], {{1, 2, 3}}, {1, 2, 3}, pool_);
  EXPECT_FALSE(ExpandTo512Levels(source, destination, inks.get(), pool_)) << "one level";
}

}  // namespace
}  // namespace zav
