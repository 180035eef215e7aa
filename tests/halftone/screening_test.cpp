/*
 * Screens lines of samples into 1-bit and 2-bit dots with the threshold kernels and compares them
 * with results worked out dot by dot. CheckSpan holds that slow definition and is fed random
 * spans, while other tests pin down span edges, empty spans, lines cut into pieces and flat tints.
 * The level screen is measured against the kernels on the same input, and MatrixCursor against
 * ReferenceMatrixValue. Random input comes from fixed seeds, so a failure can be repeated.
 */
#include "halftone/screening.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "halftone/level_screen.h"
#include "halftone/stage.h"
#include "tests/halftone/stage_fixture.h"

namespace zav {
namespace {

using testing::Below;
using testing::RandomCumulativeTable;
using testing::RandomMatrixValues;
using testing::ReferenceMatrixValue;
using testing::TestMatrix;

// Pairs a kernel with what the definition must know of it: the bits per dot, whether it evaluates
// blank groups too (dense) and how wide its samples are.
struct KernelCase {
  const char* name;
  ThresholdKernelFn kernel;
  uint32_t bits;
  bool dense;
  bool wide;  // 16-bit samples
};

constexpr KernelCase kKernels[] = {
    {"B2In8", ThresholdLineB2In8, 2, false, false},
    {"B1In8", ThresholdLineB1In8, 1, false, false},
    {"B2In8Dense", ThresholdLineB2In8Dense, 2, true, false},
    {"B1In8Dense", ThresholdLineB1In8Dense, 1, true, false},
    {"B2In16", ThresholdLineB2In16, 2, false, true},
    {"B1In16", ThresholdLineB1In16, 1, false, true},
};

// Reads one dot back from a packed row, where the leftmost dot sits in the highest bits. With 2
// bits, dot 5 lies in byte 1 at shift 2 * (3 - 1) = 4, so a byte of 0x7F gives 3.
uint32_t DotOf(const std::vector<uint8_t>& row, uint32_t bits, int64_t x) {
  const uint32_t dots = 8 / bits;
  const uint32_t shift = bits * (dots - 1 - static_cast<uint32_t>(x % dots));
  return (row[static_cast<size_t>(x / dots)] >> shift) & ((1u << bits) - 1);
}

class ScreeningTest : public testing::PoolTest {
 protected:
  // Screens [x0, x0 + width) of samples and checks every byte and count against the definition:
  // a dot's code is the number of its level's amounts above its matrix value (a blank group of
  // four stays empty for the skipping kernels); the first byte keeps its earlier dots before x0,
  // the last byte is clear after the span, the other bytes are untouched, and the counts are the
  // span's dots.
  void CheckSpan(const KernelCase& k, const std::vector<uint16_t>& samples, const TestMatrix& m,
                 const DotSeparationTable& table, MatrixOffset offset, int32_t x0, int32_t width,
                 int32_t v, std::mt19937& random) {
    SCOPED_TRACE(::testing::Message() << k.name << " x0 " << x0 << " width " << width);
    const uint32_t dots = 8 / k.bits;
    std::vector<uint8_t> row(samples.size() / dots);
    // Random old contents expose both kinds of mistake: a write where the row should stay as it
    // was, and an old dot left where it should be cleared.
    for (uint8_t& b : row) b = static_cast<uint8_t>(Below(random, 256));
    const std::vector<uint8_t> before = row;
    // Values above 255 are cut off here, which does no harm because the 16-bit kernels read the
    // original samples.
    std::vector<uint8_t> samples8(samples.begin(), samples.end());
    uint32_t counts[kSpanCounts] = {};
    const KernelSpan span{row.data(),
                          counts,
                          table.amounts,
                          table.levels,
                          &m.matrix,
                          offset,
                          x0,
                          width,
                          v,
                          static_cast<uint32_t>(row.size())};
    k.kernel(span, k.wide ? static_cast<const void*>(samples.data()) : samples8.data());

    // The matrix is laid out from the first dot of the byte that holds x0, not from x0 itself, and
    // the reference value depends on that start. With four dots a byte, x0 = 5 gives 4.
    const int64_t start = x0 / int64_t{dots} * dots;
    const int64_t end = x0 + width;
    // One past the last byte written. Dots 5 to 10 end at 11, and (11 + 3) / 4 = 3, so bytes 1 and
    // 2 are written. An empty span at dot 4 gives 1, which leaves no byte between the limits.
    const int64_t lastByte = (end + dots - 1) / dots;
    uint32_t expectedCounts[4] = {};
    for (int64_t x = 0; x < static_cast<int64_t>(samples.size()); ++x) {
      const int64_t byte = x / dots;
      if (byte < x0 / int64_t{dots} || byte >= lastByte) {
        ASSERT_EQ(DotOf(row, k.bits, x), DotOf(before, k.bits, x)) << "untouched dot " << x;
        continue;
      }
      if (x < x0) {
        ASSERT_EQ(DotOf(row, k.bits, x), DotOf(before, k.bits, x)) << "kept dot " << x;
        continue;
      }
      if (x >= end) {
        ASSERT_EQ(DotOf(row, k.bits, x), 0u) << "cleared dot " << x;
        continue;
      }
      // Groups are aligned to the line and not to the span, so samples before x0 or past the end
      // also decide whether a group is blank.
      const auto group = static_cast<size_t>(x / 4 * 4);
      const bool blank = samples[group] == 0 && samples[group + 1] == 0 &&
                         samples[group + 2] == 0 && samples[group + 3] == 0;
      const uint32_t sample = samples[static_cast<size_t>(x)];
      const uint32_t level = sample < table.levels ? sample : table.levels - 1;
      const uint32_t value = ReferenceMatrixValue(m, offset, v, start, x);
      uint32_t code = 0;
      if (k.dense || !blank) {
        // The amounts are cumulative, so counting those above the matrix value gives the code
        // directly: 1000, 600 and 100 against a value of 500 give 2. Against 600 they give 1,
        // because an equal amount does not count.
        for (uint32_t j = 0; j < (k.bits == 2 ? 3u : 1u); ++j) {
          code += table.amounts[level * table.sizes + j] > value ? 1 : 0;
        }
      }
      ASSERT_EQ(DotOf(row, k.bits, x), code) << "dot " << x;
      ++expectedCounts[code];
    }
    // Code 0 is left out, so the comparison covers printed dots alone.
    for (int c = 1; c < 4; ++c) EXPECT_EQ(counts[c], expectedCounts[c]) << "code " << c;
  }
};

// The two matrices stress different paths: one is wider than several groups of four samples, while
// the other is 3 wide and crosses a tile edge within any group.
TEST_F(ScreeningTest, EveryKernelScreensTheSpanAsDefined) {
  std::mt19937 random(7);
  const TestMatrix wide(20, 12, 7, 5, RandomMatrixValues(20 * 12, random));
  const TestMatrix narrow(3, 5, 1, 2, RandomMatrixValues(3 * 5, random));
  for (const KernelCase& k : kKernels) {
    // 16-bit lines reach past the table's levels: those samples read the last level.
    const uint32_t levels = k.wide ? 300 : 256;
    // 1-bit kernels read one amount a level.
    const DotSeparationTable table =
        k.bits == 2
            ? RandomCumulativeTable(levels, random, pool_)
            : testing::MakeTable(
                  levels, 1,
                  [&](uint32_t l, uint32_t) { return l == 0 ? 0u : Below(random, 4081); }, pool_);
    for (int trial = 0; trial < 60; ++trial) {
      std::vector<uint16_t> samples(256);
      for (size_t x = 0; x < samples.size(); ++x) {
        // Runs of blank samples, so that groups and chunks of zeros are skipped.
        const bool blank = (x / 24 + static_cast<size_t>(trial)) % 3 == 0 || Below(random, 5) == 0;
        samples[x] = blank ? 0 : static_cast<uint16_t>(Below(random, k.wide ? 400 : 256));
      }
      const int32_t x0 = static_cast<int32_t>(Below(random, 100));
      // Keeps the end of the span at least 8 samples before the end of the line; a width of 0 is
      // allowed.
      const int32_t width =
          static_cast<int32_t>(Below(random, samples.size() - 8 - static_cast<size_t>(x0)));
      const int32_t v = static_cast<int32_t>(Below(random, 1000));
      const MatrixOffset offset{static_cast<uint32_t>(Below(random, 50)),
                                static_cast<uint32_t>(Below(random, 50))};
      CheckSpan(k, samples, trial % 2 ? wide : narrow, table, offset, x0, width, v, random);
    }
  }
}

// Follows the partly covered bytes at both ends of a span. In the first case byte 1 becomes 01 11
// 11 11 = 0x7F and byte 2 becomes 11 11 11 00 = 0xFC. The second case shows that an empty span
// starting inside a byte still clears that byte from x0 on, giving 01 01 00 00 = 0x50.
TEST_F(ScreeningTest, SpanEdgesKeepEarlierDotsAndClearLaterOnes) {
  // All thresholds 0 and every amount 4080: every evaluated dot gets code 3.
  const TestMatrix m(8, 8, 0, 0, std::vector<uint16_t>(64, 0));
  const DotSeparationTable table = testing::MakeTable(
      256, 3, [](uint32_t, uint32_t) { return 4080u; }, pool_);
  // The samples are not zero, because this kernel leaves blank groups empty whatever their
  // amounts.
  const std::vector<uint8_t> samples(32, 9);
  struct Edge {
    int32_t x0, width;
    std::array<uint8_t, 3> row;  // bytes 0..2 after screening over 0x55 (code 1 everywhere)
    uint32_t code3;
  };
  const Edge edges[] = {
      {5, 6, {0x55, 0x7F, 0xFC}, 6},  // dot 4 kept, dots 5..10 set, dot 11 cleared
      {2, 0, {0x50, 0x55, 0x55}, 0},  // the saved first two dots, then two clear dots
      {4, 0, {0x55, 0x55, 0x55}, 0},  // nothing to touch
  };
  for (const Edge& e : edges) {
    std::vector<uint8_t> row(8, 0x55);
    uint32_t counts[kSpanCounts] = {};
    const KernelSpan span{row.data(), counts, table.amounts, 256, &m.matrix,
                          {0, 0},     e.x0,   e.width,       0,   8};
    ThresholdLineB2In8(span, samples.data());
    EXPECT_EQ(row[0], e.row[0]) << e.x0;
    EXPECT_EQ(row[1], e.row[1]) << e.x0;
    EXPECT_EQ(row[2], e.row[2]) << e.x0;
    EXPECT_EQ(counts[3], e.code3);
    EXPECT_EQ(counts[1] + counts[2], 0u);
  }
}

TEST_F(ScreeningTest, EmptySpanPastTheRowTouchesNothing) {
  const TestMatrix m(8, 8, 0, 0, std::vector<uint16_t>(64, 0));
  const DotSeparationTable table = testing::MakeTable(
      256, 1, [](uint32_t, uint32_t) { return 4080u; }, pool_);
  // A row of two bytes; the span starts on dot 17, inside byte 2 that the row does not have.
  std::vector<uint8_t> storage(3, 0xAA);
  uint32_t counts[kSpanCounts] = {};
  // An empty span inside a byte normally rewrites that byte, so here only the row length of 2 can
  // hold the write back: 17 / 8 is byte 2. The third byte of storage is a guard that shows a stray
  // write. The samples are null, so the kernel must not read them either.
  const KernelSpan span{storage.data(), counts, table.amounts, 256, &m.matrix, {0, 0}, 17, 0, 0, 2};
  ThresholdLineB1In8(span, nullptr);
  EXPECT_EQ(storage[2], 0xAA);
}

TEST_F(ScreeningTest, LineIsTheSameWholeOrInAdjoiningSpans) {
  std::mt19937 random(11);
  const TestMatrix m(24, 16, 5, 3, RandomMatrixValues(24 * 16, random));
  const DotSeparationTable table = RandomCumulativeTable(256, random, pool_);
  std::vector<uint8_t> samples(160);
  for (uint8_t& s : samples)
    s = static_cast<uint8_t>(Below(random, 3) == 0 ? 0 : Below(random, 256));
  // Within the first tile row a span's start does not move the tile edges, so a line cut into
  // spans screens as a whole one. (Further down, each span's start places its own tile shift.)
  const MatrixOffset offset{3, 2};
  for (int32_t v = 0; static_cast<uint32_t>(v) + offset.y < 16; ++v) {
    std::vector<uint8_t> whole(40), pieces(40);
    uint32_t wholeCounts[kSpanCounts] = {}, pieceCounts[kSpanCounts] = {};
    ThresholdLineB2In8(
        {whole.data(), wholeCounts, table.amounts, 256, &m.matrix, offset, 0, 150, v, 40},
        samples.data());
    // The pieces meet at dots 37, 87 and 88, the first two inside a byte and the last on a byte
    // edge. They must run from left to right: a span clears the dots after its end in its last
    // byte, which would wipe out a right-hand neighbour printed earlier.
    for (const auto& [x0, width] : {std::pair{0, 37}, {37, 50}, {87, 1}, {88, 62}}) {
      ThresholdLineB2In8(
          {pieces.data(), pieceCounts, table.amounts, 256, &m.matrix, offset, x0, width, v, 40},
          samples.data());
    }
    EXPECT_EQ(whole, pieces) << v;
    EXPECT_EQ(std::memcmp(wholeCounts + 1, pieceCounts + 1, 3 * sizeof(uint32_t)), 0) << v;
  }
}

// A whole tile uses each threshold once, so the dots of each size can be counted from the values.
// For amounts of 1000, 600 and 100 the shares are 63, 38 and 7 of 256, and four tiles give 28 dots
// of code 3, 124 of code 2 and 100 of code 1.
TEST_F(ScreeningTest, FlatTintPrintsItsShareOfEachDotSize) {
  // A 16 x 16 tile holding 256 evenly spread values below 4080.
  std::vector<uint16_t> values(256);
  // 97 is odd, so i * 97 modulo 256 reaches each cell exactly once. The largest value is 255 *
  // 4080 / 256 = 4064, so an amount of 4080 prints every dot.
  for (uint32_t i = 0; i < 256; ++i) values[(i * 97) % 256] = static_cast<uint16_t>(i * 4080 / 256);
  const TestMatrix m(16, 16, 0, 0, values);
  // Uses the same strict comparison as the kernels: 2040 has a share of 128, because the value for
  // i = 128 is exactly 2040.
  const auto share = [&](uint32_t amount) {
    uint32_t n = 0;
    for (uint16_t value : values) n += amount > value ? 1 : 0;
    return n;
  };
  struct Tint {
    std::array<uint32_t, 3> amounts;  // cumulative: sizes 0.., 1.., 2
  };
  for (const Tint& tint :
       {Tint{{0, 0, 0}}, Tint{{1000, 600, 100}}, Tint{{4080, 4080, 4080}}, Tint{{4080, 2040, 0}}}) {
    const DotSeparationTable table = testing::MakeTable(
        256, 3, [&](uint32_t l, uint32_t k) { return l == 200 ? tint.amounts[k] : 0u; }, pool_);
    const std::vector<uint8_t> samples(64, 200);
    // Declared outside the line loop because the kernels add to the counts, which here sum up over
    // 16 lines.
    uint32_t counts[kSpanCounts] = {};
    for (int32_t v = 0; v < 16; ++v) {  // 4 tiles across, one tile down
      std::vector<uint8_t> row(16);
      ThresholdLineB2In8({row.data(), counts, table.amounts, 256, &m.matrix, {0, 0}, 0, 64, v, 16},
                         samples.data());
    }
    EXPECT_EQ(counts[3], 4 * share(tint.amounts[2]));
    EXPECT_EQ(counts[2], 4 * (share(tint.amounts[1]) - share(tint.amounts[2])));
    EXPECT_EQ(counts[1], 4 * (share(tint.amounts[0]) - share(tint.amounts[1])));
  }
}

// A table whose amounts rise with the level from 0, as the level screen needs.
DotSeparationTable RisingTable(uint32_t sizes, std::mt19937& random, MemoryPool* pool) {
  // Level 0 keeps the zeros the vector starts with. Each later level adds nothing or a multiple of
  // 16 to the one before, capped at 4080, so no column falls.
  std::vector<uint32_t> a(256 * 3);
  for (uint32_t l = 1; l < 256; ++l) {
    for (uint32_t j = 0; j < 3; ++j) {
      a[l * 3 + j] = std::min<uint32_t>(4080, a[(l - 1) * 3 + j] + Below(random, 3) * 16 * (3 - j));
    }
  }
  return testing::MakeTable(
      256, sizes, [&](uint32_t l, uint32_t k) { return a[l * 3 + k]; }, pool);
}

// One level screen result can match skipping and dense kernels alike because the amounts at level
// 0 are all 0: a blank group prints nothing whether it is evaluated or not.
TEST_F(ScreeningTest, LevelScreenPrintsWhatTheKernelsPrint) {
  std::mt19937 random(21);
  for (const KernelCase& k : kKernels) {
    if (k.wide) continue;
    SCOPED_TRACE(k.name);
    const TestMatrix m(24, 20, 7, 9, RandomMatrixValues(24 * 20, random));
    LevelScreen* screen = CreateLevelScreen(LevelTileCells(24, 20), k.bits, pool_);
    ASSERT_NE(screen, nullptr);
    const DotSeparationTable table = RisingTable(k.bits == 2 ? 3 : 1, random, pool_);
    int fast = 0;
    for (int trial = 0; trial < 40; ++trial) {
      std::vector<uint8_t> samples(256);
      for (size_t x = 0; x < samples.size(); ++x) {
        samples[x] = (x / 40 + static_cast<size_t>(trial)) % 4 == 0
                         ? 0
                         : static_cast<uint8_t>(Below(random, 256));
      }
      const int32_t x0 = static_cast<int32_t>(Below(random, 60));
      const int32_t width =
          static_cast<int32_t>(Below(random, static_cast<uint64_t>(256 - 8 - x0)));
      const int32_t v = static_cast<int32_t>(Below(random, 100000));
      // Offsets and line numbers run far past the 24 x 20 tile, so their wrapping is compared too.
      const MatrixOffset offset{Below(random, 90), Below(random, 90)};
      const uint32_t rowBytes = 256 / (8 / k.bits);
      std::vector<uint8_t> fromKernel(rowBytes), fromScreen(rowBytes);
      // Both rows need the same starting bytes, since the comparison includes the dots that
      // neither side may change.
      for (size_t b = 0; b < rowBytes; ++b)
        fromKernel[b] = fromScreen[b] = static_cast<uint8_t>(Below(random, 256));
      uint32_t kernelCounts[kSpanCounts] = {}, screenCounts[kSpanCounts] = {};
      k.kernel({fromKernel.data(), kernelCounts, table.amounts, 256, &m.matrix, offset, x0, width,
                v, rowBytes},
               samples.data());
      const bool took = ScreenThroughLevels(*screen,
                                            {fromScreen.data(), screenCounts, table.amounts, 256,
                                             &m.matrix, offset, x0, width, v, rowBytes},
                                            samples.data());
      if (!took) continue;  // the first sight of a table takes the kernel's road
      ++fast;
      ASSERT_EQ(fromScreen, fromKernel) << trial;
      for (int c = 1; c < 4; ++c) ASSERT_EQ(screenCounts[c], kernelCounts[c]) << trial;
    }
    // Of 40 trials just the first may be turned down. Without this count the test would pass even
    // if the screen took no span at all, as such trials are skipped above.
    EXPECT_EQ(fast, 39);
  }
}

// Begins with a pair the screen accepts, so each later refusal comes down to what was changed:
// amounts that fall, amounts above 0 at level 0, a matrix value of 8191, or a tile of 128 cells in
// a screen made for 64.
TEST_F(ScreeningTest, LevelScreenLeavesOtherTablesAndMatricesToTheKernels) {
  std::mt19937 random(22);
  LevelScreen* screen = CreateLevelScreen(LevelTileCells(8, 8), 2, pool_);
  ASSERT_NE(screen, nullptr);
  const std::vector<uint8_t> samples(64, 100);
  std::vector<uint8_t> row(16);
  uint32_t counts[kSpanCounts] = {};
  const auto takes = [&](const DotSeparationTable& table, const TestMatrix& m) {
    const KernelSpan span{row.data(), counts, table.amounts, 256, &m.matrix, {0, 0}, 0, 64, 0, 16};
    // A newly seen table is turned down whatever it holds, so only the second call tells whether
    // it qualifies.
    ScreenThroughLevels(*screen, span, samples.data());  // first sight
    return ScreenThroughLevels(*screen, span, samples.data());
  };
  const TestMatrix plain(8, 8, 0, 0, RandomMatrixValues(64, random));
  EXPECT_TRUE(takes(RisingTable(3, random, pool_), plain));
  // Jumps to 4079 at level 1 and then falls to 3825 at level 255.
  const DotSeparationTable falling = testing::MakeTable(
      256, 3, [](uint32_t l, uint32_t) { return l == 0 ? 0u : 4080 - l; }, pool_);
  EXPECT_FALSE(takes(falling, plain));
  const DotSeparationTable inkAtZero = testing::MakeTable(
      256, 3, [](uint32_t l, uint32_t) { return 100 + l; }, pool_);
  EXPECT_FALSE(takes(inkAtZero, plain));
  TestMatrix outOfRange(8, 8, 0, 0, RandomMatrixValues(64, random));
  outOfRange.cells[3] = 8191;
  EXPECT_FALSE(takes(RisingTable(3, random, pool_), outOfRange));
  const TestMatrix tooLarge(16, 8, 0, 0, RandomMatrixValues(128, random));
  EXPECT_FALSE(takes(RisingTable(3, random, pool_), tooLarge));
}

// The large numbers push 32-bit sums over their limits: x = 4000000 plus an offset of 0xFFFFFFF0
// passes 2^32, and x = 0x7FFFFFF8 leaves the signed range after 8 cells. The tiles include one of
// width 1, where each step crosses an edge.
TEST(MatrixCursor, WalksTheContinuedRowsExactlyForAnyLineAndX) {
  std::mt19937 random(3);
  for (const auto& [width, height, shiftX, shiftY] : {std::array<uint32_t, 4>{1, 3, 0, 1},
                                                      {2, 5, 1, 3},
                                                      {3, 4, 2, 1},
                                                      {17, 9, 4, 7},
                                                      {64, 64, 13, 50}}) {
    const TestMatrix m(width, height, shiftX, shiftY, RandomMatrixValues(width * height, random));
    for (const auto& [v, x, ox, oy] : {std::array<int64_t, 4>{0, 0, 0, 0},
                                       {5, 13, 2, 1},
                                       {0x7FFFFFFF, 4000000, 0xFFFFFFF0, 99},
                                       {123456789, 0x7FFFFFF8, 7, 0xFFFFFFFF}}) {
      const MatrixOffset offset{static_cast<uint32_t>(ox), static_cast<uint32_t>(oy)};
      // Skips within a tile row, onto its edge, over one edge and over several.
      for (const uint32_t skip : {0u, 1u, 37u, width - 1, width, 2 * width + 1}) {
        MatrixCursor cursor(m.matrix, offset, static_cast<int32_t>(v), static_cast<int32_t>(x));
        // Leaves a hole of skip entries between the two takes, so that index d stays the distance
        // from the starting x. The check below passes over the hole.
        std::vector<uint16_t> taken(263 + skip);
        cursor.Take(taken.data(), 100);
        cursor.Skip(skip);
        cursor.Take(taken.data() + 100 + skip, 163);
        for (int64_t d = 0; d < 263 + int64_t{skip}; ++d) {
          if (d >= 100 && d < 100 + int64_t{skip}) continue;
          // The cursor hands out cells with the bias included, while the reference value has none.
          ASSERT_EQ(taken[static_cast<size_t>(d)] - kThresholdBias,
                    ReferenceMatrixValue(m, offset, v, x, x + d))
              << width << " " << v << " " << d << " after skipping " << skip;
        }
      }
    }
  }
}

// The output code sets the bits per dot: 1 gives one bit, 2 and 34 give two. The sample size
// decides which of the two kernel pointers is filled, and the other stays null. Kinds 4 and 6 get
// a dense kernel for 8-bit samples, but kind 6 with 16-bit samples gets the ordinary one.
TEST_F(ScreeningTest, KernelPairFollowsOutputCodeStageKindAndSampleSize) {
  struct Choice {
    uint32_t kind, bytes, code;
    ThresholdKernelFn kernel8, kernel16;
  };
  for (const Choice& c :
       {Choice{1, 1, 1, ThresholdLineB1In8, nullptr}, Choice{2, 1, 2, ThresholdLineB2In8, nullptr},
        Choice{1, 1, 34, ThresholdLineB2In8, nullptr},
        Choice{4, 1, 2, ThresholdLineB2In8Dense, nullptr},
        Choice{6, 1, 1, ThresholdLineB1In8Dense, nullptr},
        Choice{5, 2, 2, nullptr, ThresholdLineB2In16},
        Choice{6, 2, 1, nullptr, ThresholdLineB1In16}}) {
    const ThresholdMethod* method = CreateThresholdMethod(c.kind, c.bytes, c.code, pool_);
    ASSERT_NE(method, nullptr);
    EXPECT_EQ(method->kernel8, c.kernel8);
    EXPECT_EQ(method->kernel16, c.kernel16);
    EXPECT_EQ(method->colourMethod, c.kind);
  }
  // An unknown code or sample size yields no method at all, rather than a method with two null
  // kernels.
  EXPECT_EQ(CreateThresholdMethod(1, 1, 3, pool_), nullptr);  // no such output code
  EXPECT_EQ(CreateThresholdMethod(1, 4, 2, pool_), nullptr);  // no such sample size
}

}  // namespace
}  // namespace zav
