/*
 * Checks the shapes put on 256-entry curves, the range checks on adjustment words and duty-factor
 * records, and the changes these make to a source grid in place. The CurveShapes cases call the
 * shape functions straight on an identity curve, where each result can be read as a mapping of its
 * index. The AdjustmentTest cases build a small grid, hand it to an adjusting call and read its
 * entries back. Refusals are seen in the return value and, for adjustment words, in the last-error
 * code, which is state shared between calls and so has to be reset before it is read.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "tables/adjustment.h"
#include "tables_fixture.h"

namespace zav {
namespace {

// Entry i holds i, so after one shape has run, entry i is the shape's output for input i.
std::vector<int32_t> Identity() {
  std::vector<int32_t> curve(256);
  for (int32_t i = 0; i < 256; ++i) curve[static_cast<size_t>(i)] = i;
  return curve;
}

// Indexes without a bounds check, so the entries asked for must lie within the curve, 0 to 255
// here.
std::vector<int32_t> At(const std::vector<int32_t>& curve, std::initializer_list<int> entries) {
  std::vector<int32_t> out;
  for (int e : entries) out.push_back(curve[static_cast<size_t>(e)]);
  return out;
}

// The rows for the mid-tone shape at -50 can be checked by hand: the values fit 64 + x / 2, so 64
// gives 96, 128 stays, 192 gives 160 and 255 gives 191 after truncation. Strength 0 has to return
// the curve as it was.
TEST(CurveShapes, ShapeTheIdentityAsWorkedOut) {
  const struct {
    void (*shape)(int32_t*, int32_t);
    int32_t strength;
    std::vector<int32_t> expected;  // at 0, 64, 128, 192, 255
  } cases[] = {
      {ShapeCurveByStrength, -50, {0, 4, 37, 128, 254}},
      {ShapeCurveByStrength, 50, {0, 129, 219, 252, 255}},
      {ShapeCurveMidtone, -50, {64, 96, 128, 160, 191}},
      {ShapeCurveMidtone, 50, {0, 18, 128, 238, 255}},
      {ShapeCurveMidtone, 0, {0, 64, 128, 192, 255}},
  };
  for (const auto& c : cases) {
    std::vector<int32_t> curve = Identity();
    c.shape(curve.data(), c.strength);
    EXPECT_EQ(At(curve, {0, 64, 128, 192, 255}), c.expected) << c.strength;
  }
}

TEST(CurveShapes, TheMidtoneShapeOfAShapedCurveStaysMonotone) {
  // After the tone shape the values no longer equal their entries; the mid-tone shape picks its
  // segment by the value, so the curve keeps rising.
  for (const int32_t tone : {-50, -20, 20, 50}) {
    for (const int32_t midtone : {10, 30, 50}) {
      std::vector<int32_t> curve = Identity();
      ShapeCurveByStrength(curve.data(), tone);
      ShapeCurveMidtone(curve.data(), midtone);
      // Equal neighbours pass, since a strong shape can flatten stretches of the curve; only a
      // falling step is an error.
      for (size_t i = 1; i < 256; ++i) {
        ASSERT_GE(curve[i], curve[i - 1])
            << "tone " << tone << ", mid-tone " << midtone << " at " << i;
      }
    }
  }
}

// The expected values are 5000 ln p, rounded for each prime p and then added with multiplicity.
// The order of rounding shows: 512 is 9 x 3466 = 31194, while 5000 ln 512 rounds to 31192. A prime
// beyond 509 gives 0, the same result as n = 1, so a caller cannot tell the two apart by the log.
TEST(CurveShapes, LogarithmsAreSumsOverPrimeFactors) {
  const struct {
    uint32_t n, log;
  } cases[] = {{1, 0},
               {2, 3466},
               {3, 5493},
               {12, 2 * 3466 + 5493},
               {509, 31162},
               {29, 16836},
               {527, 14166 + 17170} /* 17 x 31 */,
               {512, 9 * 3466},
               {1018, 3466 + 31162},
               {521, 0} /* a prime beyond 509 */};
  for (const auto& c : cases) EXPECT_EQ(IntegerLogByPrimes(c.n), c.log) << c.n;
}

TEST(CurveShapes, EqualGammasShiftTheCurvesByTheirOffsetsOnly) {
  int32_t curves[3][256];
  for (auto& c : curves)
    for (int32_t i = 0; i < 256; ++i) c[i] = i;
  const int32_t offsets[3] = {10, -5, 0};
  // With target and table gamma equal, only the offsets act, and results are held to 0..255: 250 +
  // 10 = 260 becomes 255, and 0 - 5 becomes 0, while 100 - 5 = 95 needs no capping.
  ShiftChannelCurves(curves, offsets, 180, 180);
  EXPECT_EQ(curves[0][0], 10);
  EXPECT_EQ(curves[0][100], 110);
  EXPECT_EQ(curves[0][250], 255);
  EXPECT_EQ(curves[1][0], 0);
  EXPECT_EQ(curves[1][100], 95);
  EXPECT_EQ(curves[2][77], 77);
}

TEST(CurveShapes, AGammaChangeKeepsTheEndsAndTheOrder) {
  for (const auto& [target, table] : {std::pair{200, 100}, {50, 300}, {300, 50}, {120, 180}}) {
    int32_t curves[3][256];
    for (auto& c : curves)
      for (int32_t i = 0; i < 256; ++i) c[i] = i;
    const int32_t offsets[3] = {0, 0, 0};
    ShiftChannelCurves(curves, offsets, target, table);
    EXPECT_EQ(curves[0][0], 0);
    EXPECT_EQ(curves[0][255], 255);
    for (int i = 1; i < 256; ++i)
      ASSERT_GE(curves[0][i], curves[0][i - 1]) << target << "/" << table << " at " << i;
  }
  // The loop above would also pass for a call that ignored the gammas. These two curves fix the
  // direction: a target below the table's gamma raises the middle, a target above it lowers it.
  int32_t brighter[3][256], darker[3][256];
  for (int32_t i = 0; i < 256; ++i)
    brighter[0][i] = brighter[1][i] = brighter[2][i] = darker[0][i] = darker[1][i] = darker[2][i] =
        i;
  const int32_t none[3] = {0, 0, 0};
  ShiftChannelCurves(brighter, none, 50, 100);
  ShiftChannelCurves(darker, none, 200, 100);
  EXPECT_GT(brighter[0][128], 128);
  EXPECT_LT(darker[0][128], 128);
}

// A code of 0 marks words that are accepted, and these must leave the last error at 0. The first
// word accepts -1 as well as a gamma in range, so -1 passes where 0 and 49 are refused. In mono, a
// saturation in words[3] is refused, but the tone shapes in words[1] and words[2] are not.
TEST(ColourAdjustWords, RefusedWordsRecordTheirCause) {
  const struct {
    const char* why;
    int32_t words[7];
    uint32_t mono;
    uint32_t code;
  } cases[] = {
      {"neutral", {-1, 0, 0, 0, 0, 0, 0}, 0, 0},
      {"extremes", {300, -50, 50, -50, 50, -50, 50}, 0, 0},
      {"strength 51", {-1, 51, 0, 0, 0, 0, 0}, 0, 9031},
      {"offset -51", {-1, 0, 0, 0, 0, 0, -51}, 0, 9031},
      {"gamma 49", {49, 0, 0, 0, 0, 0, 0}, 0, 9032},
      {"gamma 0", {0, 0, 0, 0, 0, 0, 0}, 0, 9032},
      {"mono saturation", {-1, 10, 10, 5, 0, 0, 0}, 1, 9033},
      {"mono tone shapes", {150, 10, 10, 0, 0, 0, 0}, 1, 0},
  };
  for (const auto& c : cases) {
    // Without this, an accepted case that follows a refused one would read the code left by its
    // predecessor.
    ResetLastError();
    EXPECT_EQ(CheckColorAdjustParams(c.words, c.mono), c.code == 0) << c.why;
    EXPECT_EQ(LastErrorCode(), c.code) << c.why;
  }
  ResetLastError();
}

class AdjustmentTest : public testing::TablesTest {
 protected:
  // A three-input grid over the node levels; plane j of a node is f(levels, j).
  template <class Value>
  SourceGrid Grid(const std::vector<uint32_t>& levels, uint32_t planes, Value value) {
    SourceGrid grid{};
    const auto g = static_cast<uint32_t>(levels.size());
    // The first factor is widened to 64 bits so that the whole product is computed in 64 bits.
    grid.entries = NewArray<uint8_t>(pool_, uint64_t{planes} * g * g * g);
    grid.gridPoints = g;
    // Slots past the last grid point are marked as holding no level. A level list longer than
    // kMaxSourcePoints would be cut off here, though the entries would still be sized for all of
    // it.
    for (uint32_t i = 0; i < kMaxSourcePoints; ++i)
      grid.nodeLevels[i] = i < g ? levels[i] : kNoNodeLevel;
    grid.planes = planes;
    grid.inputs = 3;
    grid.gamma = 100;
    grid.ink10Index = -1;
    grid.dutyFactor = 1024;
    uint8_t* at = grid.entries;
    // The plane runs fastest and the first input slowest, so plane j of node (i0, i1, i2) lies at
    // ((i0 * g + i1) * g + i2) * planes + j. The index sums in the cases below depend on this
    // order.
    for (uint32_t i0 = 0; i0 < g; ++i0)
      for (uint32_t i1 = 0; i1 < g; ++i1)
        for (uint32_t i2 = 0; i2 < g; ++i2)
          for (uint32_t j = 0; j < planes; ++j)
            *at++ = value(levels[i0], levels[i1], levels[i2], j);
    return grid;
  }
  // Takes a copy, because the adjusting calls write into the grid's own entries and a
  // before-and-after comparison needs the old bytes. The size holds for three inputs only.
  static std::vector<uint8_t> Entries(const SourceGrid& grid) {
    const uint64_t n = uint64_t{grid.planes} * grid.gridPoints * grid.gridPoints * grid.gridPoints;
    return std::vector<uint8_t>(grid.entries, grid.entries + n);
  }
};

TEST_F(AdjustmentTest, NeutralAdjustmentsChangeNothing) {
  std::mt19937 random(5);
  // Random entries have no smooth run between nodes, so even a small shift of a coordinate would
  // show. The fixed seed gives the same grid on each run, and the levels 100 and 101 add a cell
  // only one level wide.
  SourceGrid grid = Grid({0, 30, 100, 101, 255}, 4, [&](uint32_t, uint32_t, uint32_t, uint32_t) {
    return static_cast<uint8_t>(random());
  });
  const std::vector<uint8_t> before = Entries(grid);
  GreyAxisTable grey{};
  grey.rows = NewArray<int32_t>(pool_, 3 * 4);
  for (int i = 0; i < 12; ++i) grey.rows[i] = (i * 37) % 256;
  grey.levelCount = 3;
  grey.nodeLevels[0] = 0;
  grey.nodeLevels[1] = 77;
  grey.nodeLevels[2] = 255;
  grey.planes = 4;
  grey.gamma = 100;
  const std::vector<int32_t> greyBefore(grey.rows, grey.rows + 12);
  const int32_t neutral[7] = {-1, 0, 0, 0, 0, 0, 0};
  ASSERT_TRUE(ApplyColorAdjustment(&grid, &grey, neutral, 0, pool_));
  EXPECT_EQ(Entries(grid), before);
  EXPECT_EQ(std::vector<int32_t>(grey.rows, grey.rows + 12), greyBefore);
}

TEST_F(AdjustmentTest, SaturationMovesTheOtherChannelsAwayFromTheLowest) {
  // A grid linear in its inputs shows the moved coordinates themselves.
  SourceGrid grid =
      Grid({0, 40, 120, 200, 255}, 3, [](uint32_t x, uint32_t y, uint32_t z, uint32_t j) {
        return static_cast<uint8_t>(j == 0 ? x : j == 1 ? y : z);
      });
  const int32_t words[7] = {-1, 0, 0, 50, 0, 0, 0};
  ASSERT_TRUE(ApplyColorAdjustment(&grid, nullptr, words, 0, pool_));
  const auto node = [&](uint32_t i0, uint32_t i1, uint32_t i2) {
    // Five points an axis and three planes: node (3, 2, 1) starts at ((3 x 5 + 2) x 5 + 1) x 3 =
    // 258. The move quoted below is taken from the lowest channel: 40 + 160 x 1.4 = 264 and 40 +
    // 80 x 1.4 = 152.
    const uint8_t* at = grid.entries + ((i0 * 5 + i1) * 5 + i2) * 3;
    return std::vector<uint32_t>{at[0], at[1], at[2]};
  };
  // (200, 120, 40): z is the lowest, the others move by 140 %: x to 264, capped, y to 152.
  EXPECT_EQ(node(3, 2, 1), (std::vector<uint32_t>{255, 152, 40}));
  // Grey nodes have no lowest channel and stay.
  EXPECT_EQ(node(2, 2, 2), (std::vector<uint32_t>{120, 120, 120}));
}

// Interpolating within such a cell would divide by its width of 0. The checked entries are the
// first and the last of 4 x 4 x 4 = 64 nodes, which must keep 0 and 255.
TEST_F(AdjustmentTest, ACellOfNoWidthIsPassedOver) {
  // Node lists that start 0, 0 have an empty first cell.
  SourceGrid grid = Grid({0, 0, 128, 255}, 1, [](uint32_t x, uint32_t y, uint32_t z, uint32_t) {
    return static_cast<uint8_t>((x + y + z) / 3);
  });
  const int32_t words[7] = {-1, 20, 0, 0, 0, 0, 0};
  EXPECT_TRUE(ApplyColorAdjustment(&grid, nullptr, words, 0, pool_));
  EXPECT_EQ(grid.entries[0], 0);
  EXPECT_EQ(grid.entries[63], 255);
}

TEST_F(AdjustmentTest, FourInputGridsAreNotAdjusted) {
  SourceGrid grid{};
  grid.inputs = 4;
  // Each of these words would be refused for a three-input grid, so a true result with no error
  // code shows that the input count is tested before the words. The grid has no entries either, so
  // none may be touched.
  const int32_t outOfRange[7] = {7, 99, 99, 99, 99, 99, 99};
  EXPECT_TRUE(ApplyColorAdjustment(&grid, nullptr, outOfRange, 0, pool_));
  EXPECT_EQ(LastErrorCode(), 0u) << "not even checked";
}

// A factor of 1024 stands for one. With three inputs the factor is worked into the entries and the
// grid's own dutyFactor stays at 1024; with four inputs the entries are left alone and the factor
// is stored in the grid.
TEST_F(AdjustmentTest, TheDutyFactorScalesInkOrNodeLevels) {
  DutyFactorRecord record{};
  std::memcpy(record.key, "DUTY_FACTOR_MODE", 16);
  record.factor = 512;
  for (int32_t& w : record.reserved) w = -1;

  SourceGrid three = Grid({0, 255}, 1, [](uint32_t x, uint32_t, uint32_t, uint32_t) {
    return static_cast<uint8_t>(x);
  });
  ASSERT_TRUE(ApplyDutyFactor(&three, nullptr, &record));
  // Entry 7 is the last of the 2 x 2 x 2 nodes, where x is 255. Adding 512 before the shift rounds
  // to nearest: 127.5 becomes 128, where plain truncation would give 127.
  EXPECT_EQ(three.entries[7], 128) << "(255 x 512 + 512) >> 10";
  EXPECT_EQ(three.dutyFactor, 1024u);

  SourceGrid four{};
  four.inputs = 4;
  record.factor = 2048;
  ASSERT_TRUE(ApplyDutyFactor(&four, nullptr, &record));
  EXPECT_EQ(four.dutyFactor, 2048u);

  record.factor = 8193;
  EXPECT_FALSE(ApplyDutyFactor(&four, nullptr, &record));
  record.factor = 2048;
  // Unlike a factor out of range, which fails the call, a record that does not qualify counts as
  // absent: the call succeeds and the factor ends at 1024, not at the 2048 stored earlier.
  record.reserved[3] = 0;  // no duty-factor record: nothing changes
  EXPECT_TRUE(ApplyDutyFactor(&four, nullptr, &record));
  EXPECT_EQ(four.dutyFactor, 1024u);
}

TEST(DutyFactorRecord, IsCheckedKeyFactorAndReservedWords) {
  DutyFactorRecord valid{};
  std::memcpy(valid.key, "DUTY_FACTOR_MODE", 16);
  valid.factor = 1024;
  for (int32_t& w : valid.reserved) w = -1;
  // Each copy differs from the valid record in one field, so the verdict can be put down to that
  // field. A null record is valid too, since the record is optional.
  DutyFactorRecord badKey = valid, low = valid, high = valid, reserved = valid;
  badKey.key[0] = 'd';
  low.factor = 127;
  high.factor = 8193;
  reserved.reserved[6] = 0;
  EXPECT_EQ(CheckDutyFactorRecord(&valid, "DUTY_FACTOR_MODE"), DutyFactorCheck::Valid);
  EXPECT_EQ(CheckDutyFactorRecord(nullptr, "DUTY_FACTOR_MODE"), DutyFactorCheck::Valid);
  EXPECT_EQ(CheckDutyFactorRecord(&badKey, "DUTY_FACTOR_MODE"), DutyFactorCheck::NotARecord);
  EXPECT_EQ(CheckDutyFactorRecord(&low, "DUTY_FACTOR_MODE"), DutyFactorCheck::OutOfRange);
  EXPECT_EQ(CheckDutyFactorRecord(&high, "DUTY_FACTOR_MODE"), DutyFactorCheck::OutOfRange);
  EXPECT_EQ(CheckDutyFactorRecord(&reserved, "DUTY_FACTOR_MODE"), DutyFactorCheck::NotARecord);
}

}  // namespace
}  // namespace zav
