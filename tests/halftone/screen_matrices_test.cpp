/*
 * Checks how stored threshold matrices become row matrices, block matrices and whole screen set
 * lists, and how a list gives its memory back. A test hands Set the stored matrices and a table of
 * matrix ids per set and plane; Set writes them to store_, opens a resource source over it and
 * returns the matrix set that the builders take. Options supplies the build settings. Refusals and
 * memory shortage are kept apart: both can leave a null result or entry, but only a shortage
 * changes memory_, which is why several tests that expect a refusal also check that memory_ is
 * still Enough.
 */
#include "halftone/screen_matrices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "host/matrix_writer.h"
#include "host/resource_store.h"
#include "resources/resource_source.h"
#include "resources/threshold_matrices.h"
#include "tests/halftone/setup_fixture.h"

namespace zav {
namespace {

using testing::PoolTest;
using testing::TestInks;

constexpr uint32_t kIdTable = 500;
constexpr uint32_t kOffsetRecord = 501;
constexpr uint32_t kKindIdTable = 5, kKindMatrix = 6, kKindOffsets = 7;

// v(x, y) of the sample grids: every cell its own threshold.
uint16_t Distinct(uint32_t x, uint32_t y) { return static_cast<uint16_t>(y * 64 + x); }

// source_ works through callbacks taken from store_ and allocates from the inherited pool, so it
// must be freed while both still exist; TearDown does so before the base fixture cleans up.
class ScreenMatrices : public PoolTest {
 protected:
  void SetUp() override {
    PoolTest::SetUp();
    callbacks_ = store_.Callbacks();
  }
  void TearDown() override {
    // Null in a test that never calls Set.
    if (source_) FreeResourceSource(source_);
    PoolTest::TearDown();
  }
  // The matrix set of an id table {tables} over matrices stored under ids 1, 2, ... and an
  // offset record of {1, 2, 3, 1, 4, 5} for every position.
  const MatrixSet* Set(const std::vector<std::vector<uint8_t>>& matrices,
                       const std::vector<std::vector<uint16_t>>& tables, const InkSetRecord* inks) {
    // Ids count from 1, so a table entry of 2 names matrices[1].
    for (uint32_t i = 0; i < matrices.size(); ++i) store_.Add(i + 1, kKindMatrix, matrices[i]);
    host::MatrixIdTableDescription ids;
    ids.tables = tables;
    store_.Add(kIdTable, kKindIdTable, host::WriteMatrixIdTable(ids));
    host::OffsetRecordDescription offsets;
    // Twelve equal entries, so the expected offsets do not depend on which position the build
    // picks.
    offsets.entries.assign(12, {1, 2, 3, 1, 4, 5});
    store_.Add(kOffsetRecord, kKindOffsets, host::WriteOffsetRecord(offsets));
    source_ = CreateResourceSource(callbacks_.fetch, callbacks_.release, callbacks_.context,
                                   callbacks_.copy, pool_);
    return BuildMatrixSet(kIdTable, kOffsetRecord, inks, callbacks_.compareBytes, source_, pool_);
  }
  // Cell (x, y) holds y * 64 + x, so a misplaced cell shows by its value; this is unique only up
  // to a width of 64. shiftY is how many rows further down a row continues after its right edge.
  static std::vector<uint8_t> Sample(uint16_t width, uint16_t height, uint16_t shiftY = 0) {
    host::SampleMatrixDescription resource = host::SampleMatrix(width, height, Distinct);
    resource.shift = shiftY;
    resource.shiftDirection = 0;
    return host::WriteSampleMatrix(resource);
  }
  // The 4 asks for four continuation cells right of the matrix. The block kind has an effect only
  // when kinds includes block matrices.
  static MatrixBuildOptions Options(uint32_t kinds = kRowMatrices, uint32_t cellBytes = 2,
                                    ScreenLayout layout = ScreenLayout::Rows) {
    return {layout, kThresholdBias, cellBytes, 4, BlockKind::CellTable, kinds};
  }
  static std::vector<uint32_t> Cells(const ThresholdMatrix& m) {
    const uint64_t count = uint64_t{m.stride} * m.height;
    std::vector<uint32_t> cells(count);
    for (uint64_t i = 0; i < count; ++i)
      cells[i] = m.cellBytes == 2 ? m.Cells16()[i] : m.Cells32()[i];
    return cells;
  }

  host::ResourceStore store_;
  ResourceSource* source_ = nullptr;
  MemoryStatus memory_ = MemoryStatus::Enough;  // what every build of the test reported
};

// With a shift of 1, the cells past the right edge of row y are the first cells of row y + 1, and
// the last row goes back to row 0. For width 8, cell 8 of row 3 is therefore Distinct(0, 0) = 0
// plus the bias. The odd width is there to force the stride to round.
TEST_F(ScreenMatrices, StoredRowsContinueIntoTheTileToTheRight) {
  TestInks inks({1}, 1);
  for (const uint16_t width : {uint16_t{8}, uint16_t{7}}) {
    const MatrixSet* set = Set({Sample(width, 4, 1)}, {{1}}, inks.get());
    ASSERT_NE(set, nullptr);
    for (const uint32_t cellBytes : {2u, 4u}) {
      const ScreenSetList* list =
          BuildScreenSetList(set, Options(kRowMatrices, cellBytes), inks.get(), pool_, memory_);
      ASSERT_NE(list, nullptr);
      ASSERT_EQ(list->setCount, 1u);
      ASSERT_NE(list->matrices[0], nullptr);
      EXPECT_TRUE(HasEveryScreenSet(*list));
      const ThresholdMatrix& m = *list->matrices[0]->rowMatrix[0];
      // width + 4 rounded down to even: 12 cells, or 10 (three continuation cells) for 7.
      const uint32_t stride = width == 8 ? 12 : 10;
      EXPECT_EQ(m.stride, stride);
      EXPECT_EQ(m.shiftY, 1u);
      std::vector<uint32_t> expected;
      for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < stride; ++x)
          expected.push_back(kThresholdBias +
                             (x < width ? Distinct(x, y) : Distinct(x - width, (y + 1) % 4)));
      EXPECT_EQ(Cells(m), expected) << "width " << width << ", " << cellBytes << "-byte cells";
    }
  }
}

TEST_F(ScreenMatrices, NarrowMatrixContinuesOnlyWhereItsXWraps) {
  TestInks inks({1, 2}, 1);
  // Width 2 with four continuation cells: a grid of samples has no column 2 or 3, a table of
  // cells wraps x around its width.
  const MatrixSet* set =
      Set({Sample(2, 4), host::WriteCellMatrix(host::CellMatrix(2, 4, 2, 4, Distinct))}, {{1, 2}},
          inks.get());
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(BuildRowMatrix(*set, Options(), 0, 0, pool_, memory_), nullptr);
  const ThresholdMatrix* cells = BuildRowMatrix(*set, Options(), 0, 1, pool_, memory_);
  ASSERT_NE(cells, nullptr);
  EXPECT_EQ(cells->stride, 6u);
  const std::vector<uint32_t> all = Cells(*cells);
  const std::vector<uint32_t> row0(all.begin(), all.begin() + 6);
  const uint32_t a = kThresholdBias + Distinct(0, 0), b = kThresholdBias + Distinct(1, 0);
  EXPECT_EQ(row0, (std::vector<uint32_t>{a, b, a, b, a, b}));
  // Plane 1 could be built on its own above, yet the list drops the whole set: with row matrices
  // alone, one refused plane is enough.
  const ScreenSetList* list = BuildScreenSetList(set, Options(), inks.get(), pool_, memory_);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->matrices[0], nullptr) << "a plane without its matrix leaves the set without";
  EXPECT_FALSE(HasEveryScreenSet(*list)) << "a row cannot screen with a set it went without";
  EXPECT_EQ(memory_, MemoryStatus::Enough) << "a refusal is no shortage of memory";
}

// Sharing reaches across sets as well as planes: six table entries name two matrices, so two
// objects are built. Freeing once per entry would release the same object several times.
TEST_F(ScreenMatrices, PlanesNamingOneMatrixShareOneObjectFreedOnce) {
  TestInks inks({1, 2, 3}, 1);
  const MatrixSet* set = Set({Sample(8, 8), Sample(4, 4)}, {{1, 2, 1}, {2, 1, 1}}, inks.get());
  ASSERT_NE(set, nullptr);
  // Taken after the matrix set exists, so the comparison covers just the blocks of the list.
  const uint64_t before = LiveBlocks();
  ScreenSetList* list = BuildScreenSetList(set, Options(), inks.get(), pool_, memory_);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->setCount, 2u);
  EXPECT_EQ(list->distinctCount, 2u);
  const PlaneMatrixTable& s0 = *list->matrices[0];
  const PlaneMatrixTable& s1 = *list->matrices[1];
  EXPECT_EQ(s0.rowMatrix[0], s0.rowMatrix[2]);
  EXPECT_EQ(s0.rowMatrix[0], s1.rowMatrix[1]);
  EXPECT_EQ(s0.rowMatrix[1], s1.rowMatrix[0]);
  EXPECT_NE(s0.rowMatrix[0], s0.rowMatrix[1]);
  EXPECT_EQ(s0.rowMatrix[3], nullptr);
  EXPECT_EQ(FreeScreenSetList(list, pool_), 0u);
  EXPECT_EQ(LiveBlocks(), before);
  EXPECT_EQ(FreeScreenSetList(nullptr, pool_), 7311u);
}

// An offset is a fraction of the matrix size plus a constant. Unequal sides reveal a mix-up: with
// width and height swapped, x would be 1 x 16 / 2 + 3 = 11.
TEST_F(ScreenMatrices, OffsetsComeFromTheProcessingPosition) {
  TestInks inks({1, 2}, 1);
  const MatrixSet* set = Set({Sample(64, 16)}, {{1, 1}}, inks.get());
  ASSERT_NE(set, nullptr);
  const ScreenSetList* list = BuildScreenSetList(set, Options(), inks.get(), pool_, memory_);
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->offsets[0], nullptr);
  // x = 1 x 64 / 2 + 3, y = 1 x 16 / 4 + 5.
  EXPECT_EQ(list->offsets[0]->plane[1].x, 35u);
  EXPECT_EQ(list->offsets[0]->plane[1].y, 9u);
  EXPECT_EQ(list->offsets[0]->plane[2].x, 0u);
}

// With 16-bit cells, both thresholds of a column share a 32-bit word, the upper row in the low
// half: for x = 1 the halves are the bias plus 1 and the bias plus 65.
TEST_F(ScreenMatrices, RowPairsInterleaveTwoRowsAndNeedEvenSides) {
  TestInks inks({1, 2}, 1);
  const MatrixSet* set = Set({Sample(4, 2), Sample(4, 3)}, {{1, 2}}, inks.get());
  ASSERT_NE(set, nullptr);
  const MatrixBuildOptions pairs16 = Options(kRowMatrices, 2, ScreenLayout::RowPairs);
  const ThresholdMatrix* m = BuildRowMatrix(*set, pairs16, 0, 0, pool_, memory_);
  ASSERT_NE(m, nullptr);
  const uint32_t* words = static_cast<const uint32_t*>(m->data);
  for (uint32_t x = 0; x < 4; ++x)
    EXPECT_EQ(words[x], (kThresholdBias + Distinct(x, 0)) | (kThresholdBias + Distinct(x, 1))
                                                                << 16);
  const ThresholdMatrix* wide =
      BuildRowMatrix(*set, Options(kRowMatrices, 4, ScreenLayout::RowPairs), 0, 0, pool_, memory_);
  ASSERT_NE(wide, nullptr);
  // With 32-bit cells a pair lies in neighbouring cells: column x is at 2 * x for the upper row
  // and 2 * x + 1 for the lower.
  EXPECT_EQ(wide->Cells32()[2], kThresholdBias + Distinct(1, 0));
  EXPECT_EQ(wide->Cells32()[3], kThresholdBias + Distinct(1, 1));

  // Plane 1 has three rows, so the last one has no partner and the build is refused with an error
  // code.
  EXPECT_EQ(BuildRowMatrix(*set, pairs16, 0, 1, pool_, memory_), nullptr);
  EXPECT_EQ(LastErrorCode(), 6951u);
  EXPECT_EQ(memory_, MemoryStatus::Enough);
}

// For each cell, values holds the thresholds in ascending order and ranks holds, per position, the
// index of its threshold in that order. The first 4 x 2 cell has 0, 2220, 600, 2820 over 660,
// 2880, 1260, 3480, which gives the ranks 0, 4, 1, 5, 2, 6, 3, 7.
TEST_F(ScreenMatrices, BlockMatricesHoldEachCellsThresholdsByRank) {
  TestInks inks({1, 2}, 1);
  // An 8 x 8 grid whose thresholds fall and rise within every cell.
  auto scrambled = [](uint32_t x, uint32_t y) {
    // Thresholds differ within any cell tested here, so each ranking is unambiguous. Across the
    // grid they repeat: (0, 0) and (4, 4) both give 0.
    return static_cast<uint16_t>((x * 37 + y * 11) % 64 * 60);
  };
  const MatrixSet* set = Set({host::WriteSampleMatrix(host::SampleMatrix(8, 8, scrambled)),
                              host::WriteCellMatrix(host::CellMatrix(8, 8, 4, 2, scrambled))},
                             {{1, 2}}, inks.get());
  ASSERT_NE(set, nullptr);
  struct Case {
    BlockKind kind;
    uint32_t plane, width, height;
  };
  // The first three kinds cut the sample grid of plane 0 into cells of their own size; CellTable
  // takes the size from the stored cell matrix, so it needs plane 1.
  const Case cases[] = {{BlockKind::Cells4x4, 0, 4, 4},
                        {BlockKind::Cells4x2, 0, 4, 2},
                        {BlockKind::Cells2x4, 0, 2, 4},
                        {BlockKind::CellTable, 1, 4, 2}};
  for (const Case& c : cases) {
    MatrixBuildOptions options = Options(kBlockMatrices);
    options.blockKind = c.kind;
    const BlockMatrix* m = BuildBlockMatrix(*set, options, 0, c.plane, pool_, memory_);
    ASSERT_NE(m, nullptr) << int(c.kind);
    EXPECT_EQ(m->cellWidth, c.width);
    EXPECT_EQ(m->columns, 8 / c.width);
    EXPECT_EQ(m->rows, 8 / c.height);
    const uint32_t n = m->CellSize();
    for (uint32_t cell = 0; cell < m->CellCount(); ++cell) {
      std::vector<uint32_t> standing;
      for (uint32_t k = 0; k < n; ++k) {
        // Cells are numbered row by row, and so are the positions inside one. For 4 x 2 cells,
        // cell 3 and k = 5 give x = 1 * 4 + 1 = 5 and y = 1 * 2 + 1 = 3.
        const uint32_t x = cell % m->columns * c.width + k % c.width;
        const uint32_t y = cell / m->columns * c.height + k / c.width;
        standing.push_back(scrambled(x, y));
      }
      std::vector<uint32_t> sorted = standing;
      std::sort(sorted.begin(), sorted.end());
      const uint32_t* values = m->values + cell * n;
      const uint32_t* ranks = m->ranks + cell * n;
      // These are the plain thresholds: unlike row matrices, block matrices carry no bias,
      // although Options passes one.
      ASSERT_EQ(std::vector<uint32_t>(values, values + n), sorted) << int(c.kind) << " " << cell;
      for (uint32_t k = 0; k < n; ++k) ASSERT_EQ(values[ranks[k]], standing[k]);
    }
  }
  MatrixBuildOptions cellTable = Options(kBlockMatrices);
  EXPECT_EQ(BuildBlockMatrix(*set, cellTable, 0, 0, pool_, memory_), nullptr)
      << "a grid has no cells";
  EXPECT_EQ(memory_, MemoryStatus::Enough);
}

TEST_F(ScreenMatrices, BothKindsNeedOneOfThemAndFreeBoth) {
  TestInks inks({1, 2}, 1);
  const MatrixSet* set =
      Set({Sample(8, 4), host::WriteCellMatrix(host::CellMatrix(8, 4, 4, 2, Distinct))}, {{1, 2}},
          inks.get());
  ASSERT_NE(set, nullptr);
  const uint64_t before = LiveBlocks();
  ScreenSetList* list = BuildScreenSetList(set, Options(kBothMatrices), inks.get(), pool_, memory_);
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->matrices[0], nullptr);
  const PlaneMatrixTable& t = *list->matrices[0];
  EXPECT_NE(t.rowMatrix[0], nullptr);
  EXPECT_EQ(t.blockMatrix[0], nullptr) << "a grid of samples has no cell table";
  EXPECT_NE(t.rowMatrix[1], nullptr);
  EXPECT_NE(t.blockMatrix[1], nullptr);
  // Counts stored matrices, not built objects: there are three objects here, and the free below
  // has to release them all.
  EXPECT_EQ(list->distinctCount, 2u);
  EXPECT_EQ(memory_, MemoryStatus::Enough);
  EXPECT_EQ(FreeScreenSetList(list, pool_), 0u);
  EXPECT_EQ(LiveBlocks(), before);
}

// With both kinds a plane stands when either matrix does, so only the status tells that one of
// them, or an offset table, went missing for want of memory.
TEST_F(ScreenMatrices, EveryFailedAllocationIsReportedAsMemory) {
  TestInks inks({1, 2}, 1);
  const MatrixSet* set =
      Set({Sample(8, 4), host::WriteCellMatrix(host::CellMatrix(8, 4, 4, 2, Distinct))}, {{1, 2}},
          inks.get());
  ASSERT_NE(set, nullptr);
  const uint64_t runs = host::ForEachFailingAllocation(
      [&](uint64_t n) {
        // A status left over from an earlier run would hide a failure that goes unreported in this
        // one.
        memory_ = MemoryStatus::Enough;
        BuildScreenSetList(set, Options(kBothMatrices), inks.get(), pool_, memory_);
        EXPECT_EQ(memory_ == MemoryStatus::OutOfMemory, host::Ledger().failures > 0)
            << "allocation " << n;
      },
      false);
  // One list, one table, at least two blocks for each of three matrices and one offset table make
  // at least 9.
  EXPECT_GT(runs, 8u) << "the list, a table, three matrices of two blocks or three, the offsets";
}

// Having no matrix set is a valid case: the result is a readable list without sets, not null.
TEST_F(ScreenMatrices, ModeRowWithoutMatricesGivesAnEmptyList) {
  TestInks inks({1}, 1);
  const ScreenSetList* list = BuildScreenSetList(static_cast<const MatrixSet*>(nullptr), Options(),
                                                 inks.get(), pool_, memory_);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->setCount, 0u);
  EXPECT_EQ(list->matrices[0], nullptr);
}

}  // namespace
}  // namespace zav
