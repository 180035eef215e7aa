/*
 * Checks how a halftone cell's thresholds and a dot-size table become lists of sub-dot patterns,
 * and how those lists are shortened and shared between planes. Test rows of cumulative amounts go
 * through a pooled table into the builder, whose result pairs two lists: a pattern holds up to and
 * including the level beside it, and level 255 ends the list. Pattern numbers index a code table
 * with two bits a sub-dot. The second fixture wires a whole set of inputs from its own members, so
 * its tests change one member and create again.
 */
#include "halftone/cell_patterns.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "halftone/screen_matrices.h"
#include "tables/table_set.h"
#include "tests/halftone/setup_fixture.h"

namespace zav {
namespace {

using testing::FillTable;
using testing::PoolTest;
using testing::TestInks;
using Rows = std::vector<std::vector<uint32_t>>;

// Gain curves of the identity pair: amount 256 a level, its inverse 32 a level.
struct IdentityGains {
  uint32_t gain[256];
  uint32_t inverse[257];
  IdentityGains() {
    for (uint32_t i = 0; i < 256; ++i) gain[i] = 256 * i;
    // Entry 256 repeats entry 255, 32 x 255 = 8160, so the curve stays flat past the last level.
    for (uint32_t i = 0; i < 257; ++i) inverse[i] = 32 * (i < 255 ? i : 255);
  }
};

// One cell of width x height sub-dots whose thresholds, in rank order, are given; the sub-dot at
// position k has rank ranks[k].
struct OneCell {
  // These vectors own what matrix points at, so a cell must outlive every use of its matrix, and a
  // copied OneCell would still point into the first one's vectors.
  std::vector<uint32_t> values, ranks;
  BlockMatrix matrix{};
  OneCell(uint32_t width, uint32_t height, std::vector<uint32_t> thresholds,
          std::vector<uint32_t> order)
      : values(std::move(thresholds)), ranks(std::move(order)) {
    matrix = {width, height, 1, 1, 0, 0, values.data(), ranks.data()};
  }
};

// 8, 24, 40, ...: the k-th threshold lies just below k x 16.
std::vector<uint32_t> Steps(uint32_t n) {
  std::vector<uint32_t> t(n);
  // For n = 8 this gives 8 to 120. With amounts of 16 a level, level v passes exactly v of them:
  // level 3 has 48, above 8, 24 and 40 but below 56.
  for (uint32_t k = 0; k < n; ++k) t[k] = 16 * (k + 1) - 8;
  return t;
}
std::vector<uint32_t> Identity(uint32_t n) {
  std::vector<uint32_t> r(n);
  for (uint32_t k = 0; k < n; ++k) r[k] = k;
  return r;
}

class CellPatterns : public PoolTest {
 protected:
  // The prepared table's descriptor lives only for this call, while its rows come from pool_. Null
  // means the builder refused the input or ran short, and memory_ tells which.
  const CellPatternTable* Build(const Rows& rows, std::initializer_list<uint32_t> ids,
                                const BlockMatrix& cells, uint32_t limitKind = 1) {
    DotSeparationTable prepared{};
    FillTable(prepared, rows, ids, pool_);
    return BuildCellPatternTable(gains_.inverse, gains_.gain, prepared, cells, limitKind, pool_,
                                 memory_);
  }
  // The lists of all cells lie back to back, limit entries to a cell. Entries are widened to
  // uint32_t so that they compare with Padded().
  static std::vector<uint32_t> Levels(const CellPatternTable& t, uint32_t cell = 0) {
    return {t.levels + cell * t.limit, t.levels + (cell + 1) * t.limit};
  }
  static std::vector<uint32_t> Patterns(const CellPatternTable& t, uint32_t cell = 0) {
    return {t.patterns + cell * t.limit, t.patterns + (cell + 1) * t.limit};
  }
  // The first entries of a list, then zeros up to limit.
  static std::vector<uint32_t> Padded(std::vector<uint32_t> head, uint32_t limit) {
    head.resize(limit, 0);
    return head;
  }
  IdentityGains gains_;
  MemoryStatus memory_ = MemoryStatus::Enough;  // what every build of the test reported
};

// Takes a plain function pointer, so a lambda passed here can capture nothing.
Rows OneSize(uint32_t (*amount)(uint32_t)) {
  Rows rows(256);
  for (uint32_t v = 0; v < 256; ++v) rows[v] = {amount(v)};
  return rows;
}

// Level 0 passes no threshold and level 8, with 128, passes the last one at 120. Patterns 0 to 7
// therefore end at their own level, and pattern 8 holds from level 8 to 255.
TEST_F(CellPatterns, OneSizeAddsASubDotAtEachThresholdItPasses) {
  OneCell cell(4, 2, Steps(8), Identity(8));
  const CellPatternTable* t = Build(OneSize([](uint32_t v) { return 16 * v; }), {1}, cell.matrix);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->limit, 32u);
  EXPECT_EQ(t->codeCapacity, 256u);
  EXPECT_EQ(Levels(*t), Padded({0, 1, 2, 3, 4, 5, 6, 7, 255}, 32));
  EXPECT_EQ(Patterns(*t), Padded({0, 1, 2, 3, 4, 5, 6, 7, 8}, 32));
  // n small sub-dots: n base-4 ones.
  EXPECT_EQ(t->codes[1], 1u);
  EXPECT_EQ(t->codes[3], 0x15u);
}

TEST_F(CellPatterns, LargeSubDotsReplaceSmallOnes) {
  OneCell cell(2, 4, Steps(8), Identity(8));
  Rows rows(256);
  for (uint32_t v = 0; v < 256; ++v) {
    const uint32_t large = v >= 100 ? 4080 : 0;
    // Below level 100 only the first column is filled, so the dots are small; from there all three
    // are equal, so they are large. Pattern 8 thus holds from level 8 to 99, and no pattern lies
    // between it and the solid one.
    rows[v] = {v >= 100 ? 4080 : 16 * v, large, large};  // cumulated: any, medium or large, large
  }
  const CellPatternTable* t = Build(rows, {1, 2, 3}, cell.matrix);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(Levels(*t), Padded({0, 1, 2, 3, 4, 5, 6, 7, 99, 255}, 32));
  EXPECT_EQ(Patterns(*t), Padded({0, 1, 2, 3, 4, 5, 6, 7, 8, 164}, 32));
  EXPECT_EQ(t->codes[164], 0xFFFFu) << "eight large sub-dots are the last pattern";
}

TEST_F(CellPatterns, EveryCountOfSubDotsHasItsOwnCode) {
  // Choosing how many of n sub-dots are small, medium and large gives (n+1)(n+2)(n+3)/6 patterns:
  // 9 x 10 x 11 / 6 = 165 and 17 x 18 x 19 / 6 = 969. Sixteen sub-dots at two bits fill a 32-bit
  // code exactly.
  for (const auto& [width, n, capacity, limit, patterns] :
       {std::tuple{4u, 8u, 256u, 32u, 165u}, std::tuple{4u, 16u, 1024u, 64u, 969u}}) {
    OneCell cell(width, n / width, Steps(n), Identity(n));
    const CellPatternTable* t = Build(OneSize([](uint32_t v) { return 16 * v; }), {1}, cell.matrix);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->codeCapacity, capacity);
    EXPECT_EQ(t->limit, limit);
    std::set<uint32_t> seen;
    for (uint32_t i = 0; i < patterns; ++i) {
      // Read from the least significant digit: threes, then twos, then ones, n at most.
      uint32_t code = t->codes[i], digits = 0, last = 3;
      // The walk ends only when no higher digit is left, so a gap is caught: 0x11 has the digits
      // 1, 0, 1 and fails at the second.
      for (; code != 0; code >>= 2, ++digits) {
        ASSERT_LE(code & 3, last) << i;
        ASSERT_NE(code & 3, 0u) << i;
        last = code & 3;
      }
      ASSERT_LE(digits, n);
      seen.insert(t->codes[i]);
    }
    EXPECT_EQ(seen.size(), patterns) << "no two patterns share a code";
    EXPECT_EQ(t->codes[0], 0u);
    for (uint32_t i = patterns; i < capacity; ++i) ASSERT_EQ(t->codes[i], 0u);
  }
}

// The ranks run backwards so that an order packed without looking at them would fail.
TEST_F(CellPatterns, CellOrderPacksEachSubDotsRank) {
  OneCell cell(4, 2, Steps(8), {7, 6, 5, 4, 3, 2, 1, 0});
  const CellPatternTable* t = Build(OneSize([](uint32_t v) { return 16 * v; }), {1}, cell.matrix);
  ASSERT_NE(t, nullptr);
  uint32_t word = 0;
  // Eight ranks of three bits take 24 bits, low byte first, which leaves the other five bytes
  // zero. The first byte is 7 + (6 << 3) + the low two bits of 5 << 6 = 0x77.
  for (uint32_t i = 0; i < 8; ++i) word |= (7 - i) << (3 * i);
  EXPECT_EQ(std::vector<uint8_t>(t->cellOrder, t->cellOrder + 8),
            (std::vector<uint8_t>{uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), 0, 0, 0,
                                  0, 0}));
}

TEST_F(CellPatterns, RefusesCellsAndTablesItCannotDescribe) {
  OneCell eight(4, 2, Steps(8), Identity(8));
  OneCell nine(3, 3, Steps(9), Identity(9));
  const Rows one = OneSize([](uint32_t v) { return 16 * v; });
  Rows two(256, {0, 0});
  EXPECT_EQ(Build(one, {1}, nine.matrix), nullptr) << "nine sub-dots";
  EXPECT_EQ(Build(two, {1, 2}, eight.matrix), nullptr) << "two dot sizes";
  EXPECT_EQ(Build(one, {1}, eight.matrix, 4), nullptr) << "limit kind 4";
  EXPECT_EQ(Build(Rows(100, {0}), {1}, eight.matrix), nullptr) << "fewer than 256 levels";
  EXPECT_EQ(memory_, MemoryStatus::Enough) << "a refusal is no shortage of memory";
  // Kind 3 doubles the list for the same cell, which gets 32 entries with kind 1.
  const CellPatternTable* fixed = Build(one, {1}, eight.matrix, 3);
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(fixed->limit, 64u);
}

TEST_F(CellPatterns, MergesTheLastTransitionsInGainSpace) {
  const uint8_t levels[] = {10, 20, 30, 41, 255};
  const uint16_t patterns[] = {0, 1, 2, 3, 4};
  uint8_t outLevels[4];
  uint16_t outPatterns[4];
  // The last argument is the index of the end entry, the one before it the room in the output. In
  // gain space 30 and 41 are 7680 and 10496, whose mean 9088 is 35.5 levels. The pair before the
  // end merges although 10 and 20 lie closer together.
  MergeTransitions(gains_.inverse, gains_.gain, levels, patterns, outLevels, outPatterns, 4, 4);
  // 30 and 41 meet at 35.5, read back rounded; pattern 3 between them is dropped.
  EXPECT_EQ(std::vector<uint32_t>(outLevels, outLevels + 4),
            (std::vector<uint32_t>{10, 20, 36, 255}));
  EXPECT_EQ(std::vector<uint32_t>(outPatterns, outPatterns + 4),
            (std::vector<uint32_t>{0, 1, 2, 4}));

  // Four entries already fit in four, so they come through unchanged, and the fifth pattern of the
  // array must not appear.
  const uint8_t fits[] = {10, 20, 30, 255};
  MergeTransitions(gains_.inverse, gains_.gain, fits, patterns, outLevels, outPatterns, 4, 3);
  EXPECT_EQ(std::vector<uint32_t>(outLevels, outLevels + 4),
            (std::vector<uint32_t>{10, 20, 30, 255}));
  EXPECT_EQ(std::vector<uint32_t>(outPatterns, outPatterns + 4),
            (std::vector<uint32_t>{0, 1, 2, 3}));
}

// Twenty-one entries shrink to four. Only the two end patterns and the strict rise of both lists
// are pinned, not the levels at which the merges settle.
TEST_F(CellPatterns, LongListsMergeUntilTheyFitAndKeepTheirEnd) {
  std::vector<uint8_t> levels;
  std::vector<uint16_t> patterns = {0};
  for (uint32_t i = 0; i < 20; ++i) {
    levels.push_back(static_cast<uint8_t>(10 * i + 3));
    patterns.push_back(static_cast<uint16_t>(i + 1));
  }
  levels.push_back(255);
  uint8_t outLevels[4];
  uint16_t outPatterns[4];
  MergeTransitions(gains_.inverse, gains_.gain, levels.data(), patterns.data(), outLevels,
                   outPatterns, 4, 20);
  EXPECT_EQ(outLevels[3], 255);
  EXPECT_EQ(outPatterns[3], 20) << "the end entry's pattern";
  EXPECT_EQ(outPatterns[0], 0);
  for (uint32_t i = 1; i < 4; ++i) {
    EXPECT_LT(outLevels[i - 1], outLevels[i]);
    EXPECT_LT(outPatterns[i - 1], outPatterns[i]);
  }
}

// A method-4 mode row: two halftone planes over one block matrix, and their dot-size tables.
class CellPatternHolders : public CellPatterns {
 protected:
  // The base goes first because FillTable draws on pool_. The inputs are linked by pointers to
  // members, so a test may edit a member afterwards and the next Create() sees it.
  void SetUp() override {
    CellPatterns::SetUp();
    for (uint32_t p = 0; p < 2; ++p) {
      Rows rows(256);
      // Equal columns mean that all dots are of the largest size. Both planes get the same rows,
      // which lets them share a table until a test alters one.
      for (uint32_t v = 0; v < 256; ++v) rows[v] = {v * 4, v * 4, v * 4};
      FillTable(separation_.tables[p], rows, {1, 2, 3}, pool_);
    }
    dotSet_.separation = &separation_;
    for (uint32_t i = 0; i < 256; ++i) tableSet_.gain[i] = gains_.gain[i];
    for (uint32_t i = 0; i < 257; ++i) tableSet_.inverseGain[i] = gains_.inverse[i];
    handle_ = {&tableSet_, static_cast<uint32_t>(ConverterTag::ThreeInputs)};
    matrices_.blockMatrix[0] = matrices_.blockMatrix[1] = &cell_.matrix;
    list_.setCount = 1;
    list_.matrices[0] = &matrices_;
  }
  CellPatternHolder* Create(const ConverterHandle* handle = nullptr) {
    return CreateCellPatternHolder(handle ? handle : &handle_, &dotSet_, &list_, {1, 0, 1},
                                   inks_.get(), pool_, memory_);
  }
  TestInks inks_{{1, 2}, 3};
  DotSeparationSet separation_{};
  DotSet dotSet_{};
  SeparationTableSet tableSet_{};
  ConverterHandle handle_{};
  OneCell cell_{4, 2, Steps(8), Identity(8)};
  PlaneMatrixTable matrices_{};
  ScreenSetList list_{};
};

TEST_F(CellPatternHolders, EqualPlanesOnOneMatrixShareATable) {
  const CellPatternHolder* shared = Create();
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->count, 1u);
  EXPECT_EQ(shared->tableCount, 1u);
  EXPECT_EQ(shared->slots[0]->plane[0], shared->slots[0]->plane[1]);
  EXPECT_EQ(shared->slots[0]->plane[2], nullptr);

  // The amount was 4 x 255 = 1020. Both values lie far above the cell's highest threshold, 120,
  // yet the planes must count as different.
  separation_.tables[1].Row(255)[0] = 1000;  // differs only in its last level
  const CellPatternHolder* apart = Create();
  ASSERT_NE(apart, nullptr);
  EXPECT_EQ(apart->tableCount, 2u);
  EXPECT_NE(apart->slots[0]->plane[0], apart->slots[0]->plane[1]);
}

TEST_F(CellPatternHolders, NeedsOneScreenSetGainCurvesAndThreeSizes) {
  list_.setCount = 2;
  EXPECT_EQ(Create(), nullptr);
  EXPECT_EQ(LastErrorCode(), 7551u);
  list_.setCount = 1;

  // The code is cleared before the next case so that an earlier refusal cannot satisfy or spoil
  // its check.
  ResetLastError();
  const ConverterHandle levels{&tableSet_, static_cast<uint32_t>(ConverterTag::LevelTable)};
  EXPECT_EQ(Create(&levels), nullptr);
  EXPECT_EQ(LastErrorCode(), 7651u);

  ResetLastError();
  // These last two refusals set no error code, so the single check for 0 after them covers both.
  // The matrix is put back in between, or the second case would fail for the first one's reason.
  matrices_.blockMatrix[1] = nullptr;
  EXPECT_EQ(Create(), nullptr) << "a plane whose matrix has no cells";
  matrices_.blockMatrix[1] = &cell_.matrix;
  separation_.tables[1].sizes = 2;
  EXPECT_EQ(Create(), nullptr) << "an ink of two dot sizes";
  EXPECT_EQ(LastErrorCode(), 0u);
  EXPECT_EQ(memory_, MemoryStatus::Enough) << "a refusal is no shortage of memory";
}

TEST_F(CellPatternHolders, EveryFailedAllocationIsReportedAsMemory) {
  const uint64_t runs = host::ForEachFailingAllocation(
      [&](uint64_t n) {
        // An earlier run may have left OutOfMemory here, which would break the check in a run
        // where no allocation fails.
        memory_ = MemoryStatus::Enough;
        const CellPatternHolder* holder = Create();
        const bool starved = host::Ledger().failures > 0;
        // Tested both ways: a failed allocation must give null, and null must come from nothing
        // else.
        EXPECT_EQ(holder == nullptr, starved) << "allocation " << n;
        EXPECT_EQ(memory_ == MemoryStatus::OutOfMemory, starved) << "allocation " << n;
      },
      false);
  // A lower bound only, so that a further allocation in the builder does not break the test, while
  // a sweep that stops early does.
  EXPECT_GT(runs, 7u) << "the holder, its slots, two prepared copies and a table";
}

TEST_F(CellPatternHolders, PreparedCopiesGoBackToThePool) {
  // Counted after SetUp, so the fixture's own tables are left out. The sum below relies on the two
  // planes being equal and sharing one table.
  const uint64_t before = LiveBlocks();
  ASSERT_NE(Create(), nullptr);
  // The holder, its slot array and one table of five blocks remain.
  EXPECT_EQ(LiveBlocks(), before + 2 + 5);
}

}  // namespace
}  // namespace zav
