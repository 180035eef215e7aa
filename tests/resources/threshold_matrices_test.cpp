/*
 * Builds matrix sets from resources written in memory and checks what the accessors read back. A
 * build starts from an id table, which names a matrix for each screen set and position, reads
 * those matrices and an offset record through a resource source, and ties planes to positions
 * through the ink set's processing order. SetUp stores a valid trio of resources; many tests
 * replace or remove one and build again. Build makes a new source each time, so nothing cached by
 * an earlier build hides the change. A refusal shows as a null set, and the last error word tells
 * the reason when the refusing check records a code.
 */
#include "resources/threshold_matrices.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "host/matrix_writer.h"
#include "host/resource_store.h"
#include "resource_source_fixture.h"
#include "resources/resource_source.h"

namespace zav {
namespace {

constexpr uint32_t kIdTable = 501;
constexpr uint32_t kOffsets = 701;
// The store files a resource under an id and a kind, so 601 can be stored as an id table and as a
// matrix independently.
constexpr uint32_t kIdKind = 5;
constexpr uint32_t kMatrixKind = 6;
constexpr uint32_t kOffsetKind = 7;

// Thresholds that tell every matrix and point apart.
uint16_t ValueOf(uint32_t id, uint32_t x, uint32_t y) {
  // For id 601 the point (0, 0) gives 78731 % 4096 = 907 and (1, 1) gives 953. The modulus keeps
  // values at 4095 or less, the largest sample that does not read back as -1.
  return static_cast<uint16_t>((id * 131 + x * 17 + y * 29) % 4096);
}
std::function<uint16_t(uint32_t, uint32_t)> ValuesOf(uint32_t id) {
  // The id is captured by value because the returned function outlives this call.
  return [id](uint32_t x, uint32_t y) { return ValueOf(id, x, y); };
}

class MatrixSetTest : public testing::PoolTest {
 protected:
  void SetUp() override {
    PoolTest::SetUp();
    store_.ServeExactSize(true);
    // Four planes processed in the order 1, 0, 3, 2.
    inks_.count = 4;
    for (int i = 0; i < 4; ++i) inks_.ids[i] = i + 1;
    inkSet_.inkList = &inks_;
    // Both lists are the same object, so a test that sets inks_.count changes them together.
    inkSet_.orderList = &inks_;
    // Indexed by plane, giving a position in the id table: plane 0 uses position 1 and plane 1
    // uses position 0. The order differs from the identity so that mixing up plane and position
    // shows; -1 fills the slots after the four planes.
    const int32_t order[kMaxInks] = {1, 0, 3, 2, -1, -1, -1, -1, -1, -1, -1, -1};
    for (int i = 0; i < kMaxInks; ++i) inkSet_.processingOrder[i] = order[i];
    OneMatrixForEveryPlane(host::WriteSampleMatrix(host::SampleMatrix(8, 4, ValuesOf(601))));
  }
  void TearDown() override {
    EXPECT_TRUE(store_.Balanced());
    PoolTest::TearDown();
  }

  // An id table naming matrix 601 at every position, that matrix, and an offset record.
  void OneMatrixForEveryPlane(std::vector<uint8_t> matrix) {
    store_.Add(kIdTable, kIdKind, host::WriteMatrixIdTable({1, {{601, 601, 601, 601}}, {}, {}}));
    store_.Add(601, kMatrixKind, std::move(matrix));
    // One entry for each of the four planes. Each gives a fraction of 0/1 and an addend of 0 for
    // both axes, so the start offsets are 0.
    store_.Add(kOffsets, kOffsetKind,
               host::WriteOffsetRecord(
                   {1, std::vector<std::array<uint8_t, 6>>(4, {0, 1, 0, 0, 1, 0}), {}}));
  }

  // Nothing here frees the source or the set; their memory goes back when TearDown destroys the
  // pool. A null result can also mean that the source could not be made.
  MatrixSet* Build(uint32_t idTable = kIdTable) {
    const ClientCallbacks c = store_.Callbacks();
    ResourceSource* source = CreateResourceSource(c.fetch, c.release, c.context, c.copy, pool_);
    if (!source) return nullptr;
    return BuildMatrixSet(idTable, kOffsets, &inkSet_, callbacks_.compareBytes, source, pool_);
  }

  host::ResourceStore store_;
  InkList inks_{};
  InkSetRecord inkSet_{};
};

TEST_F(MatrixSetTest, ReadsEveryNamedMatrixOnceAndMapsPlanesThroughTheProcessingOrder) {
  // Through the order 1, 0, 3, 2 the planes of set 0 get 602, 601, 603, 601 and those of set 1 get
  // 602, 602, 601, 604.
  const std::vector<std::vector<uint16_t>> ids = {{601, 602, 601, 603}, {602, 602, 604, 601}};
  store_.Add(kIdTable, kIdKind, host::WriteMatrixIdTable({2, ids, {}, {}}));
  host::SampleMatrixDescription twelveBit = host::SampleMatrix(6, 3, ValuesOf(602));
  twelveBit.twelveBit = true;
  twelveBit.shift = 2;
  // Direction 0 makes the shift of 2 a vertical one: the shapes below expect shift X 0 and shift Y
  // 2 for 602.
  twelveBit.shiftDirection = 0;
  store_.Add(602, kMatrixKind, host::WriteSampleMatrix(twelveBit));
  host::CellMatrixDescription cells = host::CellMatrix(8, 8, 4, 4, ValuesOf(603));
  cells.shiftX = 4;
  store_.Add(603, kMatrixKind, host::WriteCellMatrix(cells));
  store_.Add(604, kMatrixKind, host::WriteCellMatrix(host::CellMatrix(4, 4, 2, 4, ValuesOf(604))));

  const MatrixSet* set = Build();
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(LastErrorCode(), 0u);
  EXPECT_EQ(set->screenSetCount, 2u);
  // 601 and 602 are each named three times across the two tables, yet the host serves each once.
  for (uint32_t id : {601u, 602u, 603u, 604u}) EXPECT_EQ(store_.Fetches(id, kMatrixKind), 1u) << id;

  const std::map<uint32_t, std::array<int64_t, 4>> shapes = {
      {601, {8, 4, 0, 0}}, {602, {6, 3, 0, 2}}, {603, {8, 8, 4, 0}}, {604, {4, 4, 0, 0}}};
  for (int32_t s = 0; s < 2; ++s) {
    for (int32_t plane = 0; plane < 4; ++plane) {
      // The row of ids is indexed by position, so the plane goes through the processing order
      // first: set 0, plane 2 stands at position 3, which names 603.
      const uint32_t id =
          ids[static_cast<size_t>(s)][static_cast<size_t>(inkSet_.processingOrder[plane])];
      const std::array<int64_t, 4> shape = shapes.at(id);
      EXPECT_EQ(GetMatrixWidth(set, s, plane), shape[0]) << id;
      EXPECT_EQ(GetMatrixHeight(set, s, plane), shape[1]) << id;
      EXPECT_EQ(GetMatrixShiftX(set, s, plane), shape[2]) << id;
      EXPECT_EQ(GetMatrixShiftY(set, s, plane), shape[3]) << id;
      for (uint32_t y = 0; y < shape[1]; ++y) {
        for (uint32_t x = 0; x < shape[0]; ++x) {
          ASSERT_EQ(GetMatrixThreshold(set, s, plane, x, y), ValueOf(id, x, y))
              << "set " << s << " plane " << plane << " at " << x << "," << y;
        }
      }
    }
  }
  // Plane 1 stands at position 0 and plane 3 at position 2 (both 601); so does plane 3 of set 1.
  EXPECT_EQ(set->sources[0][0], set->sources[0][2]);
  EXPECT_EQ(SameMatrixSource(set, 0, 1, 0, 3), 1);
  // Plane 2 of set 1 stands at position 3, which names 601 as well, so sources are shared between
  // screen sets too.
  EXPECT_EQ(SameMatrixSource(set, 0, 1, 1, 2), 1);
  EXPECT_EQ(SameMatrixSource(set, 0, 0, 0, 1), 0);
  EXPECT_EQ(SameMatrixSource(set, 2, 0, 3, 1), 1) << "two empty slots hold the same (no) matrix";
  // An index out of range gives -1, which keeps it apart from the answers 0 and 1. Plane 4 lies
  // past the four inks.
  EXPECT_EQ(SameMatrixSource(set, 0, 4, 0, 0), -1);
  EXPECT_EQ(SameMatrixSource(set, 6, 0, 0, 0), -1);
}

TEST_F(MatrixSetTest, AMatrixNamedInPlaceOfAnIdTableServesEveryPlane) {
  store_.Remove(kIdTable, kIdKind);
  store_.Add(601, kIdKind, host::WriteSampleMatrix(host::SampleMatrix(8, 4, ValuesOf(601))));
  store_.Remove(601, kMatrixKind);
  // The block read as an id table turns out to be none and is then wanted as matrix 601. The
  // source's cache ignores the kind, so that second request finds the same block, although the
  // store no longer has 601 as a matrix.
  const MatrixSet* set = Build(601);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(LastErrorCode(), 0u) << "the probe's code is cleared";
  EXPECT_EQ(store_.Requests(601, kMatrixKind), 0u) << "the cached block serves as the matrix";
  EXPECT_EQ(set->screenSetCount, 1u);
  for (int p = 0; p < 4; ++p) EXPECT_EQ(set->sources[0][p], set->sources[0][0]);
  // Only the positions of the four planes are filled; the rest of the row and the next screen set
  // stay empty.
  EXPECT_EQ(set->sources[0][4], nullptr);
  EXPECT_EQ(set->sources[1][0], nullptr);
}

TEST_F(MatrixSetTest, TheIdReaderClearsTheLastErrorWordEvenOfEarlierCodes) {
  // A successful build wipes a code recorded before it, so a caller that still needs that code has
  // to read it before building.
  RecordError(1234);
  ASSERT_NE(Build(), nullptr);
  EXPECT_EQ(LastErrorCode(), 0u);
}

// One damaged resource and the code its refusal leaves behind; the label goes into the failure
// message.
struct Case {
  const char* why;
  std::vector<uint8_t> bytes;
  uint32_t code;  // 0: refused without a code
};

TEST_F(MatrixSetTest, RefusedIdTables) {
  std::vector<uint8_t> beyond = host::WriteMatrixIdTable({2, {{601, 601, 601, 601}}, {}, {}});
  // One byte less is enough to put the last entry past the end of the resource.
  beyond.resize(beyond.size() - 1);
  // Anything that is no id table is taken for the matrix itself, which it is not either (4951).
  const std::vector<Case> cases = {
      {"layout 3", host::WriteMatrixIdTable({3, {{601, 601, 601, 601}}, {}, {}}), 4951},
      {"13 entries", host::WriteMatrixIdTable({1, {std::vector<uint16_t>(13, 601)}, {}, {}}), 4951},
      {"7 tables",
       host::WriteMatrixIdTable(
           {2, std::vector<std::vector<uint16_t>>(7, {601, 601, 601, 601}), {}, {}}),
       4951},
      {"table beyond the end", beyond, 4951},
      {"three bytes", {0xFC, 0xF9, 0x2E}, 4951},
      {"fewer entries than planes", host::WriteMatrixIdTable({1, {{601, 601, 601}}, {}, {}}), 5153},
      {"no tables", host::WriteMatrixIdTable({2, {}, 4, {}}), 0},
  };
  for (const Case& c : cases) {
    // The code of the previous case would otherwise still stand, and the case that expects 0 would
    // fail.
    ResetLastError();
    store_.Add(kIdTable, kIdKind, c.bytes);
    EXPECT_EQ(Build(), nullptr) << c.why;
    EXPECT_EQ(LastErrorCode(), c.code) << c.why;
  }
}

TEST_F(MatrixSetTest, RefusedMatrices) {
  using host::CellMatrixDescription;
  using host::SampleMatrixDescription;
  // Both helpers start from a description that is accepted and alter it before writing, so the
  // code that comes back belongs to that alteration.
  auto grid = [](const std::function<void(SampleMatrixDescription&)>& damage) {
    SampleMatrixDescription description = host::SampleMatrix(4, 4, ValuesOf(601));
    damage(description);
    return host::WriteSampleMatrix(description);
  };
  auto cells = [](const std::function<void(CellMatrixDescription&)>& damage) {
    CellMatrixDescription description = host::CellMatrix(8, 8, 4, 4, ValuesOf(601));
    damage(description);
    return host::WriteCellMatrix(description);
  };
  std::vector<uint8_t> samplesBeyond = grid([](SampleMatrixDescription&) {});
  // Cuts the last byte of the sample data, leaving the header intact and describing more samples
  // than the resource holds.
  samplesBeyond.pop_back();
  std::vector<uint8_t> cellsBeyond = cells([](CellMatrixDescription&) {});
  cellsBeyond.pop_back();
  std::vector<uint8_t> signature = grid([](SampleMatrixDescription&) {});
  signature[7] = 0;

  const std::vector<Case> cases = {
      {"signature", signature, 4951},
      {"three bytes", {0, 0, 0}, 4951},
      {"format bytes", grid([](SampleMatrixDescription& s) {
         s.formatBytes = {3, 2};
       }),
       4952},
      {"header cut short", std::vector<uint8_t>(samplesBeyond.begin(), samplesBeyond.begin() + 20),
       4952},
      {"full scale", grid([](SampleMatrixDescription& s) { s.fullScale = 4095; }), 4953},
      {"no width", grid([](SampleMatrixDescription& s) {
         s.width = 0;
         // The samples go too, so that the data agrees with a width of 0 and the width itself is
         // what gets refused.
         s.samples.clear();
       }),
       4954},
      {"shift direction", grid([](SampleMatrixDescription& s) { s.shiftDirection = 2; }), 4955},
      {"sample format", grid([](SampleMatrixDescription& s) {
         s.sampleFormat = {{2, 1}};
       }),
       4956},
      {"byte 27", grid([](SampleMatrixDescription& s) { s.byte27 = 1; }), 4957},
      {"samples beyond the end", samplesBeyond, 4954},
      {"cell version", cells([](CellMatrixDescription& c) { c.version = 3; }), 4952},
      {"cell table offset", cells([](CellMatrixDescription& c) { c.tableAt = 76; }), 4980},
      {"cell full scale", cells([](CellMatrixDescription& c) { c.fullScale = 0; }), 4981},
      {"cell matrix height", cells([](CellMatrixDescription& c) { c.height = 0; }), 4982},
      {"cell 5 wide", cells([](CellMatrixDescription& c) { c.cellWidth = 5; }), 4983},
      {"8 entries in a 4 x 4 cell", cells([](CellMatrixDescription& c) { c.entriesPerCell = 8; }),
       4983},
      {"12 entries", cells([](CellMatrixDescription& c) {
         // A 4 x 3 cell does have 12 sub-dots, so the count agrees with the shape, unlike 8
         // entries in a 4 x 4 cell. It is refused by a separate check with a code of its own.
         c.entriesPerCell = 12;
         c.cellHeight = 3;
       }),
       4984},
      {"width 6", cells([](CellMatrixDescription& c) { c.width = 6; }), 4985},
      {"height 6", cells([](CellMatrixDescription& c) { c.height = 6; }), 4986},
      {"cell count", cells([](CellMatrixDescription& c) { c.cellCount = 3; }), 4987},
      {"two shifts", cells([](CellMatrixDescription& c) {
         // A shift X of 4 is accepted for cells of this size when it stands alone, as matrix 603
         // shows; it is the pair that is refused.
         c.shiftX = 4;
         c.shiftY = 4;
       }),
       4988},
      {"odd shift x", cells([](CellMatrixDescription& c) { c.shiftX = 2; }), 4989},
      {"odd shift y", cells([](CellMatrixDescription& c) { c.shiftY = 3; }), 4990},
      {"word 60", cells([](CellMatrixDescription& c) { c.word60 = 1; }), 4991},
      {"cells beyond the end", cellsBeyond, 4987},
  };
  for (const Case& c : cases) {
    ResetLastError();
    store_.Add(601, kMatrixKind, c.bytes);
    EXPECT_EQ(Build(), nullptr) << c.why;
    EXPECT_EQ(LastErrorCode(), c.code) << c.why;
  }
}

TEST_F(MatrixSetTest, RefusedOffsetRecordsAndMissingResources) {
  // The record holds no entries but announces 5, so its table would end past the resource.
  std::vector<uint8_t> beyond = host::WriteOffsetRecord({1, {}, 5});
  const std::vector<Case> cases = {
      {"signature", host::WriteMatrixIdTable({1, {{601}}, {}, {}}), 5051},
      {"version", host::WriteOffsetRecord({2, {}, {}}), 5052},
      {"table beyond the end", beyond, 5052},
  };
  for (const Case& c : cases) {
    ResetLastError();
    store_.Add(kOffsets, kOffsetKind, c.bytes);
    EXPECT_EQ(Build(), nullptr) << c.why;
    EXPECT_EQ(LastErrorCode(), c.code) << c.why;
  }
  for (const std::pair<uint32_t, uint32_t>& missing :
       {std::pair{kOffsets, kOffsetKind}, {601u, kMatrixKind}, {kIdTable, kIdKind}}) {
    ResetLastError();
    // Removals add up: the second pass lacks the offset record and the matrix, the third the id
    // table as well. A resource the host does not have fails the build without a code.
    store_.Remove(missing.first, missing.second);
    EXPECT_EQ(Build(), nullptr) << missing.first;
    EXPECT_EQ(LastErrorCode(), 0u) << missing.first;
  }
}

TEST_F(MatrixSetTest, SixteenBitSamplesAbove4095ReadAsMinusOne) {
  const std::vector<uint16_t> samples = {0, 4095, 4096, 65535};
  OneMatrixForEveryPlane(host::WriteSampleMatrix(
      host::SampleMatrix(4, 1, [&](uint32_t x, uint32_t) { return samples[x]; })));
  const MatrixSet* set = Build();
  ASSERT_NE(set, nullptr);
  const MatrixSource* source = set->sources[0][0];
  EXPECT_EQ(GetMatrixSample(source, 1, 0), 4095);
  // 4096 is the first value past the 12-bit range. The result is the same -1 as for a point
  // outside the grid, so a caller cannot tell the two apart.
  EXPECT_EQ(GetMatrixSample(source, 2, 0), -1);
  EXPECT_EQ(GetMatrixSample(source, 3, 0), -1);
  EXPECT_EQ(GetMatrixSample(source, 4, 0), -1) << "outside the grid";
  EXPECT_EQ(GetMatrixSample(source, 0, -1), -1);
  EXPECT_EQ(GetMatrixSample(nullptr, 0, 0), -1);
}

TEST_F(MatrixSetTest, TwelveBitSamplesPackTwoInThreeBytes) {
  host::SampleMatrixDescription description = host::SampleMatrix(3, 1, [](uint32_t x, uint32_t) {
    return static_cast<uint16_t>(std::array<uint16_t, 3>{0x321, 0x654, 0xABC}[x]);
  });
  description.twelveBit = true;
  const std::vector<uint8_t> bytes = host::WriteSampleMatrix(description);
  // Three samples of 12 bits take 36 bits, rounded up to 5 bytes after the 28-byte header.
  ASSERT_EQ(bytes.size(), 28u + 5u);
  // 0x321 and 0x654 become 0x21, 0x43, 0x65: the low byte of the first, then its high digit 3
  // below the low digit 4 of the second, then the upper two digits of the second.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 28, bytes.begin() + 31),
            (std::vector<uint8_t>{0x21, 0x43, 0x65}));
  OneMatrixForEveryPlane(bytes);
  const MatrixSet* set = Build();
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(GetMatrixSample(set->sources[0][0], 0, 0), 0x321);
  EXPECT_EQ(GetMatrixSample(set->sources[0][0], 1, 0), 0x654);
  EXPECT_EQ(GetMatrixSample(set->sources[0][0], 2, 0), 0xABC);
}

TEST_F(MatrixSetTest, CellTablesWrapXAroundTheWidthButNotY) {
  OneMatrixForEveryPlane(host::WriteCellMatrix(host::CellMatrix(8, 4, 4, 4, ValuesOf(601))));
  const MatrixSet* set = Build();
  ASSERT_NE(set, nullptr);
  // (9, 1) lies in cell 0 at position 5, where (1, 1) stands.
  EXPECT_EQ(GetMatrixThreshold(set, 0, 0, 9, 1), ValueOf(601, 1, 1));
  // 8005 modulo the width of 8 is 5, so the point reads as (5, 3), in the last row. One row
  // further down, y = 4 is refused rather than wrapped.
  EXPECT_EQ(GetMatrixThreshold(set, 0, 0, 8 * 1000 + 5, 3), ValueOf(601, 5, 3));
  EXPECT_EQ(GetMatrixThreshold(set, 0, 0, 0, 4), -1);
  EXPECT_EQ(GetMatrixThreshold(set, 0, 0, -1, 0), -1);
  // A product of this y and the width would overflow, so y has to be checked before an index is
  // computed from it.
  EXPECT_EQ(GetMatrixThreshold(set, 0, 0, 0, INT64_MAX), -1);
}

TEST_F(MatrixSetTest, RanksOfACellOfSamples) {
  // The 2 x 2 cell 0 holds 30, 10 / 20, 10.
  OneMatrixForEveryPlane(
      host::WriteSampleMatrix(host::SampleMatrix(4, 2, [](uint32_t x, uint32_t y) {
        return static_cast<uint16_t>(
            std::array<uint16_t, 8>{30, 10, 1, 2, 20, 10, 3, 4}[y * 4 + x]);
      })));
  const MatrixSet* set = Build();
  ASSERT_NE(set, nullptr);
  int32_t rank = 99;
  // The position argument has two uses. The return value is the threshold whose rank is 3, here
  // 30, while rank receives the rank of the sample standing at position 3.
  EXPECT_EQ(GetMatrixRank(set, 0, 0, 0, 3, 2, 2, &rank), 30) << "the largest has rank 3";
  EXPECT_EQ(rank, 0) << "the 10 at position 3 ties the smallest";
  // Sorted upwards the cell is 10, 10, 20, 30, so rank 0 gives 10, and the 30 at position 0 has
  // rank 3. Of the two tied 10s the one at the later position ranks lower.
  EXPECT_EQ(GetMatrixRank(set, 0, 0, 0, 0, 2, 2, &rank), 10);
  EXPECT_EQ(rank, 3);
  EXPECT_EQ(GetMatrixRank(set, 0, 0, 1, 2, 2, 2, &rank), 3) << "cell 1 holds 1, 2 / 3, 4";
  EXPECT_EQ(rank, 2);

  // A grid of 4 x 2 holds two cells of 2 x 2, numbered 0 and 1.
  EXPECT_EQ(GetMatrixRank(set, 0, 0, 2, 0, 2, 2, &rank), -1) << "a cell below the grid";
  EXPECT_EQ(GetMatrixRank(set, 0, 0, INT64_MAX, 0, 2, 2, &rank), -1);
  EXPECT_EQ(GetMatrixRank(set, 0, 0, 0, 4, 2, 2, &rank), -1) << "position outside the cell";
  EXPECT_EQ(GetMatrixRank(set, 0, 0, 0, 0, 5, 1, &rank), -1) << "wider than the matrix";
  EXPECT_EQ(GetMatrixRank(set, 0, 0, 0, 0, 0, 2, &rank), -1);
  EXPECT_EQ(GetMatrixRank(set, 0, 0, 0, 0, 2, 2, nullptr), -1);
}

// In a cell table, the threshold standing at a sub-dot is the one whose rank is that sub-dot's.
TEST_F(MatrixSetTest, RanksOfACellTableAgreeWithItsThresholds) {
  // Cells of 4 x 2 in a matrix of 8 x 4 make two cells across and two down, with eight positions
  // in each.
  OneMatrixForEveryPlane(host::WriteCellMatrix(host::CellMatrix(8, 4, 4, 2, ValuesOf(601))));
  const MatrixSet* set = Build();
  ASSERT_NE(set, nullptr);
  for (int64_t cell = 0; cell < 4; ++cell) {
    for (int64_t position = 0; position < 8; ++position) {
      int32_t rank = -1;
      // The threshold returned here belongs to rank number position and is only checked for
      // success; the rank written out is fed into the second call.
      ASSERT_GE(GetMatrixRank(set, 0, 0, cell, position, 4, 2, &rank), 0);
      int32_t unused = 0;
      // Cells and positions both run row by row: cell 3, position 5 is the point (4 + 1, 2 + 1) =
      // (5, 3).
      const int64_t x = cell % 2 * 4 + position % 4;
      const int64_t y = cell / 2 * 2 + position / 4;
      EXPECT_EQ(GetMatrixRank(set, 0, 0, cell, rank, 4, 2, &unused),
                GetMatrixThreshold(set, 0, 0, x, y));
    }
  }
  int32_t rank = 0;
  // A 2 x 4 cell has eight sub-dots like the stored 4 x 2 one, so the shape has to be compared,
  // not just the count. The rank starts at 0 here to show that a refusal writes -1.
  EXPECT_EQ(GetMatrixRank(set, 0, 0, 0, 0, 2, 4, &rank), -1) << "another cell shape";
  EXPECT_EQ(rank, -1);
  EXPECT_EQ(GetMatrixRank(set, 0, 0, 4, 0, 4, 2, &rank), -1) << "beyond the cell count";
}

TEST_F(MatrixSetTest, StartOffsetsScaleTheTileSize) {
  store_.Add(kOffsets, kOffsetKind,
             host::WriteOffsetRecord({1, {{1, 2, 3, 3, 4, 1}, {0, 0, 0, 0, 0, 0}}, {}}));
  // Brings the ink set down to the two entries of the record.
  inks_.count = 2;
  const MatrixSet* set = Build();
  ASSERT_NE(set, nullptr);
  // An entry holds numerator, denominator and addend for X, then the same for Y. X gives 64 * 1 /
  // 2 + 3 = 35. The index is the entry's own place in the record, not mapped through the
  // processing order.
  EXPECT_EQ(ComputeMatrixOffset(set->offsets, 0, 0, 64, OffsetAxis::X), 35);
  // Y gives 64 * 3 / 4 + 1 = 49. The record's single table also serves screen set 5, while 6 is
  // out of range below.
  EXPECT_EQ(ComputeMatrixOffset(set->offsets, 5, 0, 64, OffsetAxis::Y), 49);
  EXPECT_EQ(LastErrorCode(), 0u);
  // Entry 1 is all zeros, so its denominator is 0 and the division has to be refused; index 2
  // below lies past the two entries and gets a different code.
  EXPECT_EQ(ComputeMatrixOffset(set->offsets, 0, 1, 64, OffsetAxis::X), -1);
  EXPECT_EQ(LastErrorCode(), 5054u);
  ResetLastError();
  EXPECT_EQ(ComputeMatrixOffset(set->offsets, 0, 2, 64, OffsetAxis::X), -1);
  EXPECT_EQ(LastErrorCode(), 5053u);
  EXPECT_EQ(ComputeMatrixOffset(set->offsets, 6, 0, 64, OffsetAxis::X), -1);
}

TEST_F(MatrixSetTest, AccessorsRefuseWhatTheSetDoesNotHold) {
  const MatrixSet* set = Build();
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(GetMatrixWidth(set, 0, 3), 8);
  EXPECT_EQ(GetMatrixWidth(set, 0, 4), -1) << "plane beyond the ink set";
  // Screen set 1 is a valid index with an empty slot, so it gives -1 here, whereas
  // SameMatrixSource compares such slots as equal.
  EXPECT_EQ(GetMatrixWidth(set, 1, 0), -1) << "no matrix in screen set 1";
  EXPECT_EQ(GetMatrixHeight(set, -1, 0), -1);
  EXPECT_EQ(GetMatrixShiftX(set, 6, 0), -1);
  EXPECT_EQ(GetMatrixShiftY(nullptr, 0, 0), -1);
  EXPECT_EQ(GetMatrixThreshold(set, 0, -1, 0, 0), -1);
  int32_t rank = 0;
  EXPECT_EQ(GetMatrixRank(set, 7, 0, 0, 0, 2, 2, &rank), -1);
}

TEST_F(MatrixSetTest, NeedsAnInkSetOfOneToTwelvePlanes) {
  inks_.count = 0;
  EXPECT_EQ(Build(), nullptr);
  // One more than the twelve slots of the processing order set up above.
  inks_.count = 13;
  EXPECT_EQ(Build(), nullptr);
  // The count is checked before the host is asked for anything.
  EXPECT_EQ(store_.TotalFetches(), 0u);
}

TEST_F(MatrixSetTest, FailedAllocationsFailTheBuild) {
  // With false as the last argument just one allocation fails in a round and later ones succeed,
  // so a build that overlooked the failure would carry on and return a set.
  const uint64_t calls = host::ForEachFailingAllocation(
      [&](uint64_t n) {
        const MatrixSet* set = Build();
        if (host::Ledger().failures > 0) {
          EXPECT_EQ(set, nullptr) << "allocation " << n;
        } else {
          // ASSERT_NE leaves only this lambda, so the remaining rounds still run.
          ASSERT_NE(set, nullptr);
          EXPECT_EQ(GetMatrixThreshold(set, 0, 0, 1, 1), ValueOf(601, 1, 1));
        }
      },
      false);
  EXPECT_GT(calls, 1u);
}

}  // namespace
}  // namespace zav
