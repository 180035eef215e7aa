/*
 * Builds halftone parameter blobs from the fixture's resources and takes them apart through the
 * addresses in their headers. A test picks its inks, fills one or two mode rows, edits the fixture
 * and calls Build; SetInks has to come before FillRow, because the colour table, dot sizes and
 * matrices are made from the ink lists. SectionBytes works the expected size out again from the
 * header, and Shape reduces a blob to what two builds must have in common. A null result and the
 * error code are independent: some refusals record no code, and some built blobs leave one.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "blobs/blob_records.h"
#include "blobs/parameter_blob_layout.h"
#include "tests/blobs/blob_fixture.h"

namespace zav {
namespace {

using testing::BlobTest;
using testing::GridValue;
using testing::MatrixValue;
using testing::U16At;

// An address of 0, which the header holds for an absent section, becomes a null pointer, so
// presence can be checked on the result.
const uint8_t* At(uint64_t address) {
  return reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(address));
}

class ParameterBlobTest : public BlobTest {
 public:
  // Inputs hands over pointers to the fixture's own fields, so whatever a test changes before this
  // call reaches the builder.
  const HalftoneParameterBlob* Build() { return BuildHalftoneParameterBlob(Inputs()); }
};

// The bytes of every section the header points at, by the sizes its own fields give, as a host
// that reads the blob works them out.
uint64_t SectionBytes(const HalftoneBlobHeader& h, uint64_t byteTableSize = 0) {
  // A node's inks are padded to a multiple of four bytes: 4 inks take 4, and 6 take (6 + 3) / 4 *
  // 4 = 8.
  const uint64_t node = (h.inkCount + 3) / 4 * 4;
  uint64_t total = 0;
  // An absent section adds nothing, whatever sizes the fields beside it give; each address that is
  // set adds its full size.
  auto add = [&total](uint64_t address, uint64_t bytes) { total += address ? bytes : 0; };
  add(h.axisCurve, 512);
  for (const uint64_t a : h.inkCurve) add(a, 512);
  for (int r = 0; r < 2; ++r) {
    add(h.sourceGrid[r], 17 * 17 * 17 * node);
    // The length comes from the caller; left at 0, a table that is present adds nothing.
    add(h.byteTable[r], byteTableSize);
    add(h.greyTable[r], 64 * node);
    add(h.inverseGain[r], 514);
    add(h.gain[r], 512);
    add(h.gridLevels[r], 128);
    add(h.colourGrid[r], 64 * 64 * 64 * node);
    add(h.levelIndex[r], 256);
  }
  for (const uint64_t a : h.dotTriples) add(a, 256 * 6);
  for (int k = 0; k < 4; ++k) {
    add(h.matrixCells[k], 2ull * h.matrixWidth[k] * h.matrixHeight[k]);
    const uint64_t cells = uint64_t{h.cellColumns[k]} * h.cellRows[k];
    add(h.transitionLevels[k], 32 * cells);
    add(h.transitionPatterns[k], 64 * cells);
    // A cell of eight dots has 256 codes of four bytes.
    add(h.patternCodes[k], h.cellWidth[k] * h.cellHeight[k] == 8 ? 1024 : 4096);
    add(h.cellOrder[k], 8 * cells);
  }
  return total;
}

TEST_F(ParameterBlobTest, HeaderDescribesTheInkSetAndCountsEverySection) {
  FillRow(0);
  const HalftoneParameterBlob* blob = Build();
  ASSERT_NE(blob, nullptr);
  const HalftoneBlobHeader& h = *blob->header;
  EXPECT_EQ(h.inkCount, 4);
  EXPECT_EQ(h.rowCount, 1);
  EXPECT_EQ(h.gridPoints, 64);
  for (int j = 0; j < 8; ++j) {
    EXPECT_EQ(h.matrixStartX[j], j < 4 ? j : 0) << "each ink starts its own column in";
    EXPECT_EQ(h.dotClass[j], 0) << "no error diffusion";
    EXPECT_EQ(h.inkCurve[j] != 0, j < 4);
  }
  EXPECT_NE(h.axisCurve, 0u);
  EXPECT_NE(h.colourGrid[0], 0u);
  EXPECT_EQ(h.colourGrid[1], 0u) << "one mode row";
  EXPECT_EQ(h.levelIndex[0], 0u);
  EXPECT_EQ(h.matrixCount, 1) << "every ink shares the matrix";
  EXPECT_EQ(h.matrixWidth[0], 16);
  EXPECT_EQ(h.matrixHeight[0], 4);
  EXPECT_EQ(h.dotTableCount, 1) << "every ink has the same dot-size table";
  // The 600 bytes are what the blob holds besides its sections, whatever the ink set or row count
  // in these tests.
  EXPECT_EQ(blob->totalSize, 600 + SectionBytes(h));
  EXPECT_EQ(LastErrorCode(), 0u);
}

TEST_F(ParameterBlobTest, InkMapNamesTheInksByPositionAndByOrder) {
  SetInks({1, 2, 3, 12}, {12, 1, 2, 3});
  FillRow(0);
  // The 1000 comes back at index 2 of planeValue, ink 3's place in the ink list, although the
  // order list has that ink at index 3.
  record_.planeValues[2] = 1000;
  options_.words[2] = 1000;
  const HalftoneParameterBlob* blob = Build();
  ASSERT_NE(blob, nullptr);
  const HalftoneBlobInkMap& map = *blob->inkMap;
  EXPECT_EQ(std::vector<uint8_t>(map.inkOfPosition, map.inkOfPosition + 8),
            (std::vector<uint8_t>{1, 2, 3, 12, 0, 0, 0, 0}));
  EXPECT_EQ(std::vector<uint8_t>(map.inkOfOrder, map.inkOfOrder + 8),
            (std::vector<uint8_t>{12, 1, 2, 3, 0, 0, 0, 0}));
  EXPECT_EQ(map.gainAt0, 10) << "a colour ink set takes the colour gain pair";
  EXPECT_EQ(map.gainAt255, 240);
  EXPECT_EQ(map.gridInputs, 3);
  EXPECT_EQ(map.gridPoints, 64u);
  EXPECT_EQ(map.inkCount, 4);
  EXPECT_EQ(std::vector<uint32_t>(map.planeValue, map.planeValue + 8),
            (std::vector<uint32_t>{1024, 1024, 1000, 1024, 1024, 1024, 1024, 1024}));
}

TEST_F(ParameterBlobTest, MonoInkSetTakesTheMonoGainPair) {
  // Ink 0 alone makes ColourTable add a one-input table. That table carries both gain pairs, 10
  // and 240 for colour and 20 and 230 for mono, so the values show which was taken.
  SetInks({0}, {0});
  out_.inkSet = 0;
  FillRow(0);
  const HalftoneParameterBlob* blob = Build();
  ASSERT_NE(blob, nullptr) << LastErrorCode();
  EXPECT_EQ(blob->inkMap->gainAt0, 20);
  EXPECT_EQ(blob->inkMap->gainAt255, 230);
  EXPECT_EQ(blob->header->inkCount, 1);
}

TEST_F(ParameterBlobTest, ColourSectionsKeepTheGridsInInkListOrder) {
  SetInks({1, 2, 3, 12}, {12, 1, 2, 3});
  FillRow(0);
  const HalftoneParameterBlob* blob = Build();
  ASSERT_NE(blob, nullptr);
  const HalftoneBlobHeader& h = *blob->header;
  // Ink 1 has index 1 in the order list, and ink 12, last in the ink list, has index 0. At node
  // (1, 2, 3) the pattern starts at 3 + 10 + 21 = 34 and adds 40 an index, so the node's four
  // bytes read 74, 114, 154 and 34.
  const uint32_t order[4] = {1, 2, 3, 0};  // where the colour table keeps ink k of the ink list
  const uint8_t* source = At(h.sourceGrid[0]);
  for (const std::array<size_t, 4> node :
       {std::array<size_t, 4>{0, 0, 0}, {1, 2, 3}, {16, 0, 9}, {16, 16, 16}})
    for (uint32_t k = 0; k < 4; ++k)
      EXPECT_EQ(source[((node[0] * 17 + node[1]) * 17 + node[2]) * 4 + k],
                GridValue(node, order[k]))
          << node[0] << " " << node[1] << " " << node[2] << " ink " << k;
  // A separate conversion of the same colour table gives the expected words. The handle is left to
  // TearDown, which destroys the pool.
  const ConverterHandle* handle = CreateConverterHandle(params_.colorTable[0], 3, 64, 0, &out_,
                                                        &record_, kDutyFactorKey, 0, &inks_, pool_);
  ASSERT_NE(handle, nullptr);
  const uint32_t* words = handle->TableSet()->grid;
  const uint8_t* grid = At(h.colourGrid[0]);
  // The packed word keeps order index 1 in bits 16..23 and index 2 in bits 8..15, so the two
  // middle shifts are not in rising order. Ink 1 is therefore read with a shift of 16 and ink 12
  // with a shift of 0.
  constexpr uint32_t kShift[4] = {0, 16, 8, 24};
  for (const uint32_t node : {0u, 77u, 4096u, 262143u})
    for (uint32_t k = 0; k < 4; ++k)
      EXPECT_EQ(grid[node * 4 + k], (words[node] >> kShift[order[k]]) & 0xFF) << node << " " << k;
  // Grid node levels 0 and 255 stand on source nodes 0 and 16 with no fraction.
  const uint8_t* levels = At(h.gridLevels[0]);
  EXPECT_EQ(U16At(levels), 0u);
  // Byte 126 is entry 63, the last of the 64 node levels; the source node sits in the high byte
  // and its fraction in the low one.
  EXPECT_EQ(U16At(levels + 126), 16u << 8);
}

TEST_F(ParameterBlobTest, CurveSectionsHoldCumulativeTriplesAndToneCurves) {
  out_.halftone = 5;  // error diffusion: the header names each ink's smallest dot
  FillRow(0);
  // Half the unit factor of 1024. It shows in the second ink's tone curve only: the dot-size table
  // stays common to all four inks.
  options_.words[1] = 512;
  const HalftoneParameterBlob* blob = Build();
  ASSERT_NE(blob, nullptr);
  const HalftoneBlobHeader& h = *blob->header;
  ASSERT_EQ(h.dotTableCount, 1);
  const uint8_t* triples = At(h.dotTriples[0]);
  for (const uint32_t level : {0u, 1u, 100u, 255u}) {
    // The division rounds down before the shares are summed: level 100 gives 1600 / 3 = 533, so
    // its triple is 1599, 1066, 533 and not 1600 at the top.
    const uint32_t each = level * 16 / 3;  // the share of each of the three sizes
    EXPECT_EQ(U16At(triples + level * 6), 3 * each) << level;
    EXPECT_EQ(U16At(triples + level * 6 + 2), 2 * each) << level;
    EXPECT_EQ(U16At(triples + level * 6 + 4), each) << level;
  }
  for (int i = 0; i < 8; ++i) EXPECT_EQ(h.dotClass[i], i < 4 ? 1 : 0) << i;
  const uint8_t* unscaled = At(h.inkCurve[0]);
  for (const uint32_t k : {0u, 1u, 128u, 255u}) EXPECT_EQ(U16At(unscaled + 2 * k), 16 * k);
  const uint8_t* halved = At(h.inkCurve[1]);
  // Level 200 is 3200 in sixteenths and 1600 when halved; the tolerance of 8 allows half a level
  // of rounding.
  EXPECT_NEAR(U16At(halved + 2 * 200), 16 * 100, 8) << "half the ink: half the level";
}

TEST_F(ParameterBlobTest, MatrixSectionHoldsTheMatrixRowByRow) {
  FillRow(0);
  const HalftoneParameterBlob* blob = Build();
  ASSERT_NE(blob, nullptr);
  const HalftoneBlobHeader& h = *blob->header;
  const uint8_t* cells = At(h.matrixCells[0]);
  ASSERT_NE(cells, nullptr);
  for (uint32_t y = 0; y < 4; ++y)
    for (uint32_t x = 0; x < 16; ++x)
      EXPECT_EQ(U16At(cells + 2 * (y * 16 + x)),
                uint32_t(GetMatrixThreshold(params_.matrixSet[0], 0, 0, x, y)))
          << x << " " << y;
  EXPECT_EQ(std::vector<uint8_t>(h.matrixOfPlane, h.matrixOfPlane + 4), std::vector<uint8_t>(4, 0));
}

TEST_F(ParameterBlobTest, MatrixPairSectionsCarryEveryCellsPatterns) {
  FillRow(0);
  // Replaces the sample matrix of FillRow with a 16 x 4 one cut into cells of 4 x 2, hence 4
  // columns and 2 rows of cells.
  params_.matrixSet[0] = CellMatrices();
  const HalftoneParameterBlob* blob = Build();
  ASSERT_NE(blob, nullptr);
  const HalftoneBlobHeader& h = *blob->header;
  ASSERT_EQ(h.cellPatternCount, 1u) << "the inks share one table";
  EXPECT_EQ(h.cellColumns[0], 4);
  EXPECT_EQ(h.cellRows[0], 2);
  EXPECT_EQ(h.cellWidth[0], 4);
  EXPECT_EQ(h.cellHeight[0], 2);
  for (int j = 0; j < 4; ++j) EXPECT_EQ(h.cellPatternOfPlane[j], 0u);
  // The count of such triples is 11 * 10 * 9 / 6 = 165.
  constexpr uint32_t kCells = 8, kPatterns = 165;  // (l, m, s) with l + m + s <= 8
  const uint8_t* levels = At(h.transitionLevels[0]);
  const uint8_t* patterns = At(h.transitionPatterns[0]);
  for (uint32_t cell = 0; cell < kCells; ++cell) {
    const uint8_t* level = levels + 32 * cell;
    // Level 255 closes a list, so end is the index of its last entry. The bound of 32 keeps the
    // search inside this cell's own list.
    uint32_t end = 0;
    while (end < 32 && level[end] != 255) ++end;
    ASSERT_LT(end, 32u) << "every cell's list ends with level 255";
    for (uint32_t i = 1; i <= end; ++i) EXPECT_LT(level[i - 1], level[i]) << cell;
    for (uint32_t i = end + 1; i < 32; ++i) EXPECT_EQ(level[i], 0) << cell;
    // Pattern number i belongs to level i; 165 or more would point past the codes in use.
    for (uint32_t i = 0; i <= end; ++i) EXPECT_LT(U16At(patterns + 64 * cell + 2 * i), kPatterns);
  }
  const uint8_t* codes = At(h.patternCodes[0]);
  EXPECT_EQ(testing::U32At(codes), 0u) << "pattern 0 prints nothing";
  EXPECT_EQ(testing::U32At(codes + 4 * (kPatterns - 1)), 0xFFFFu) << "eight large dots";
  for (uint32_t i = kPatterns; i < 256; ++i) EXPECT_EQ(testing::U32At(codes + 4 * i), 0u);
  // Each cell's order: the eight sub-dots' ranks, three bits each, a permutation of 0..7.
  const uint8_t* order = At(h.cellOrder[0]);
  for (uint32_t cell = 0; cell < kCells; ++cell) {
    uint64_t packed = 0;
    // Joined from byte 7 down, so that byte 0 ends up in the lowest bits; the ranks fill the low 8
    // * 3 = 24 bits.
    for (int b = 7; b >= 0; --b) packed = packed << 8 | order[8 * cell + uint32_t(b)];
    uint32_t seen = 0;
    // Eight ranks can set all eight bits only when none occurs twice.
    for (uint32_t k = 0; k < 8; ++k) seen |= 1u << ((packed >> (3 * k)) & 7);
    EXPECT_EQ(seen, 0xFFu) << cell;
  }
  EXPECT_EQ(blob->totalSize, 600 + SectionBytes(h));
}

TEST_F(ParameterBlobTest, CellsInTwoScreenSetsGoWithoutCellPatterns) {
  FillRow(0);
  params_.matrixSet[0] = CellMatrices(2);
  const HalftoneParameterBlob* blob = Build();
  ASSERT_NE(blob, nullptr) << LastErrorCode();
  // The build succeeds and still leaves a code: the matrix stays, and only the cell patterns are
  // dropped.
  EXPECT_EQ(LastErrorCode(), 7551u) << "the cell patterns take one screen set";
  EXPECT_EQ(blob->header->matrixCount, 1);
  EXPECT_EQ(blob->header->cellPatternCount, 0u);
  EXPECT_EQ(blob->totalSize, 600 + SectionBytes(*blob->header));
}

TEST_F(ParameterBlobTest, LevelTablesGiveLevelIndexesAndResampledTriples) {
  out_.docType = 7;
  SetInks({1, 2, 3, 12, 4, 5}, {1, 2, 3, 12, 4, 5});
  FillRow(0);
  // FillRow made a colour table without levels, so the row gets a new one.
  params_.colorTable[0] = ColourTable(17, 4);  // four levels: the last stands for the rest
  const HalftoneParameterBlob* blob = Build();
  ASSERT_NE(blob, nullptr) << LastErrorCode();
  EXPECT_EQ(LastErrorCode(), 7651u) << "a level table makes no cell patterns";
  const HalftoneBlobHeader& h = *blob->header;
  EXPECT_EQ(h.gridPoints, 256);
  EXPECT_EQ(h.axisCurve, 0u);
  EXPECT_EQ(h.colourGrid[0], 0u);
  // The level index stands in for the grid sections. It runs on to 255 although the table has four
  // levels; the limit shows in the dot triples, which repeat level 3 from level 4 on.
  const uint8_t* index = At(h.levelIndex[0]);
  ASSERT_NE(index, nullptr);
  for (uint32_t i = 0; i < 256; ++i) EXPECT_EQ(index[i], i);
  for (int i = 0; i < 6; ++i) {
    const uint8_t* curve = At(h.inkCurve[i]);
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(U16At(curve + 2 * 255), 4080u) << "the identity, in sixteenths";
  }
  ASSERT_GE(h.dotTableCount, 1);
  for (uint32_t k = 0; k < h.dotTableCount; ++k) {
    const uint8_t* triples = At(h.dotTriples[k]);
    for (uint32_t level = 4; level < 256; ++level)
      EXPECT_EQ(memcmp(triples + 6 * level, triples + 6 * 3, 6), 0) << k << " " << level;
  }
  EXPECT_EQ(blob->totalSize, 600 + SectionBytes(h));
}

TEST_F(ParameterBlobTest, TwoModeRowsShareTheirEqualTables) {
  FillRow(0);
  // The second row loads resources of its own, so equal tables are recognised by content and not
  // by pointer. FillRow sets rowCount to row + 1, so rows are filled in rising order.
  FillRow(1);
  const HalftoneParameterBlob* blob = Build();
  ASSERT_NE(blob, nullptr);
  const HalftoneBlobHeader& h = *blob->header;
  EXPECT_EQ(h.rowCount, 2);
  EXPECT_NE(h.colourGrid[1], 0u);
  EXPECT_EQ(h.dotTableCount, 1);
  EXPECT_EQ(h.matrixCount, 1);
  for (int j = 0; j < 4; ++j) EXPECT_EQ(h.dotTableOfPlane[1][j], h.dotTableOfPlane[0][j]);
  // Both rows' colour grids count here, equal or not, while the shared dot-size and matrix tables
  // count once.
  EXPECT_EQ(blob->totalSize, 600 + SectionBytes(h));
}

TEST_F(ParameterBlobTest, RefusedAndThinnedBlobs) {
  struct Case {
    const char* why;
    void (*edit)(ParameterBlobTest&);
    // The code does not tell whether a blob was built: the 64-wide matrix gives a blob and 7703,
    // the 5-node grid gives null and 0.
    uint32_t code;
    bool built;
  };
  const Case cases[] = {
      {"no mode row", [](ParameterBlobTest& t) { t.params_.rowCount = 0; }, 7255, false},
      {"a plane value of 4097", [](ParameterBlobTest& t) { t.options_.words[0] = 4097; }, 7251,
       false},
      {"a duty factor of 100", [](ParameterBlobTest& t) { t.UseDutyFactor(100); }, 7253, false},
      {"a source grid of 5 nodes",
       [](ParameterBlobTest& t) { t.params_.colorTable[0] = t.ColourTable(5); }, 0, false},
      {"a matrix that starts below its first row",
       [](ParameterBlobTest& t) { t.params_.matrixSet[0] = t.Matrices(16, 4, 1); }, 7701, false},
      {"a matrix 64 wide", [](ParameterBlobTest& t) { t.params_.matrixSet[0] = t.Matrices(64, 4); },
       7703, true},
      {"no matrices", [](ParameterBlobTest& t) { t.params_.matrixSet[0] = nullptr; }, 0, false},
  };
  for (const Case& c : cases) {
    // gtest has already run SetUp and will run TearDown after the last case, so each pass closes
    // the old fixture before it opens a new one. This also clears the last error and checks that
    // the previous case left no block allocated.
    TearDown();
    SetUp();
    FillRow(0);
    c.edit(*this);
    const HalftoneParameterBlob* blob = Build();
    EXPECT_EQ(blob != nullptr, c.built) << c.why;
    EXPECT_EQ(LastErrorCode(), c.code) << c.why;
    if (blob) {
      EXPECT_EQ(blob->header->matrixCount, 0) << c.why;
      EXPECT_EQ(blob->header->matrixCells[0], 0u) << c.why;
      EXPECT_EQ(blob->totalSize, 600 + SectionBytes(*blob->header)) << c.why;
    }
  }
}

TEST_F(ParameterBlobTest, InkCountsTheHeaderCannotHoldAreRefused) {
  // The header's per-ink arrays have eight slots, one too few for nine inks. Two inks fail under
  // another code, although sets of one, four and six build in the tests above.
  struct Case {
    const char* why;
    std::vector<int32_t> inks;
    uint32_t code;
  };
  const Case cases[] = {
      {"nine inks", {1, 2, 3, 12, 4, 5, 7, 11, 14}, 7201},
      {"two inks", {1, 2}, 7211},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    SetInks(c.inks, c.inks);
    FillRow(0);
    EXPECT_EQ(Build(), nullptr) << c.why;
    EXPECT_EQ(LastErrorCode(), c.code) << c.why;
  }
}

TEST_F(ParameterBlobTest, ARowsByteTableIsCopiedOrCheckedAndLeftOut) {
  struct Case {
    const char* why;
    uint32_t docType;
    uint32_t size;  // 64 entries an ink on a grid, 256 on a level table
    bool built;
    uint32_t code;
  };
  const Case cases[] = {
      {"a table of four inks", 1, 4 * 64, true, 0},
      {"a table of the wrong size", 1, 4 * 64 - 1, false, 20403},
      {"a level table's", 7, 6 * 256, true, 7651},
      {"a level table's of the wrong size", 7, 6 * 64, false, 20403},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    out_.docType = c.docType;
    if (c.docType == 7) SetInks({1, 2, 3, 12, 4, 5}, {1, 2, 3, 12, 4, 5});
    FillRow(0);
    if (c.docType == 7) params_.colorTable[0] = ColourTable(17, 4);
    // The options carry only the address of these bytes, so the vector has to outlive Build.
    std::vector<uint8_t> bytes(c.size);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 13);
    const auto address = reinterpret_cast<uintptr_t>(bytes.data());
    options_.words[96] = c.size;
    options_.words[98] = static_cast<uint32_t>(address);
    // Widened first, because shifting a 32-bit uintptr_t by 32 would be undefined.
    options_.words[99] = static_cast<uint32_t>(uint64_t{address} >> 32);
    const HalftoneParameterBlob* blob = Build();
    EXPECT_EQ(blob != nullptr, c.built) << c.why;
    EXPECT_EQ(LastErrorCode(), c.code) << c.why;
    if (!blob) continue;
    const uint8_t* copy = At(blob->header->byteTable[0]);
    // With a level table the size is still checked, against 6 * 256 = 1536, but no section is
    // written.
    EXPECT_EQ(copy != nullptr, c.docType != 7) << c.why;
    if (copy) {
      // The options hold no duty-factor record here, so the bytes are expected back unscaled.
      EXPECT_EQ(memcmp(copy, bytes.data(), c.size), 0) << c.why;
    }
    EXPECT_EQ(blob->totalSize, 600 + SectionBytes(*blob->header, copy ? c.size : 0)) << c.why;
  }
}

TEST_F(ParameterBlobTest, RowsWithAnotherGainCurveAreRefused) {
  FillRow(0);
  FillRow(1);
  // Row 0 keeps the pair 10 and 240 from ColourTable; this refusal records no code.
  params_.colorTable[1]->colourGain = {30, 200};
  EXPECT_EQ(Build(), nullptr);
  EXPECT_EQ(LastErrorCode(), 0u);
}

TEST_F(ParameterBlobTest, RowsThatDisagreeOnPlaneValuesAreRefused) {
  FillRow(0);
  FillRow(1);
  // Words 12..23 are the second row's plane values, so its first is 5000 against 1024 in row 0.
  options_.words[12] = 5000;
  EXPECT_EQ(Build(), nullptr);
  EXPECT_EQ(LastErrorCode(), 7254u);
}

// The header with its addresses as 0 or 1, and the ink map: what a failed allocation may not
// change.
std::vector<uint8_t> Shape(const HalftoneParameterBlob& blob) {
  // Addresses may differ from build to build, so only their presence is kept. A new address field
  // in the header needs a place in these loops, or equal blobs could compare as different.
  HalftoneBlobHeader h = *blob.header;
  for (uint64_t* a : {&h.axisCurve}) *a = *a != 0;
  for (uint64_t& a : h.inkCurve) a = a != 0;
  // A braced list needs one pointer type, so fields are grouped by array length: two rows here,
  // four slots below.
  for (auto* row : {&h.sourceGrid, &h.byteTable, &h.greyTable, &h.inverseGain, &h.gain,
                    &h.gridLevels, &h.colourGrid, &h.levelIndex})
    for (uint64_t& a : *row) a = a != 0;
  for (auto* list :
       {&h.matrixCells, &h.transitionLevels, &h.transitionPatterns, &h.patternCodes, &h.cellOrder})
    for (uint64_t& a : *list) a = a != 0;
  for (uint64_t& a : h.dotTriples) a = a != 0;
  std::vector<uint8_t> bytes(sizeof(h) + sizeof(HalftoneBlobInkMap));
  memcpy(bytes.data(), &h, sizeof(h));
  memcpy(bytes.data() + sizeof(h), blob.inkMap, sizeof(HalftoneBlobInkMap));
  return bytes;
}

// A matrix or cell-pattern holder that memory cannot hold is no refusal: the blob fails rather
// than go without its sections, in either row.
TEST_F(ParameterBlobTest, EveryFailedAllocationFailsTheBlob) {
  struct Case {
    const char* why;
    int32_t rows;
    bool cells;
  };
  const Case cases[] = {
      {"a grid of samples", 1, false},
      {"a table of cells", 1, true},
      {"two rows over cells", 2, true},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    for (int32_t r = 0; r < c.rows; ++r) {
      FillRow(r);
      if (c.cells) params_.matrixSet[r] = CellMatrices();
    }
    const HalftoneParameterBlob* whole = Build();
    ASSERT_NE(whole, nullptr) << c.why;
    EXPECT_EQ(whole->header->matrixCount, 1) << c.why;
    EXPECT_EQ(whole->header->cellPatternCount, c.cells ? 1u : 0u) << c.why;
    const std::vector<uint8_t> expected = Shape(*whole);
    const uint64_t runs = host::ForEachFailingAllocation(
        [&](uint64_t n) {
          const HalftoneParameterBlob* blob = Build();
          // Null and a refused allocation must go together, so a build that carries on after a
          // failure with a section left out is caught.
          EXPECT_EQ(blob == nullptr, host::Ledger().failures > 0) << c.why << ", allocation " << n;
          if (blob) {
            EXPECT_EQ(Shape(*blob), expected) << c.why;
            EXPECT_EQ(blob->totalSize, whole->totalSize) << c.why;
          }
        },
        false);
    EXPECT_GT(runs, 1u) << c.why;
  }
}

}  // namespace
}  // namespace zav
