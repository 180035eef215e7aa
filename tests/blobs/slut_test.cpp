/*
 * Builds blobs from the fixture's resources and checks them down to single offsets. A typical test
 * fills one or two mode rows, edits the fixture's options or tables, calls Build, splits the
 * record with ReadChunks and looks chunks up with Find. Edits have to come before the build,
 * because the inputs are gathered at that call. Chunks point into the record's blob and Find's
 * result points into the vector, so both must outlive the checks. Tests of refused input expect a
 * null record and then compare the last error code, which stays 0 for several causes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "blobs/blob_records.h"
#include "host/ink_param_writer.h"
#include "host/ink_value_writer.h"
#include "resources/ink_param_table.h"
#include "resources/ink_value_directory.h"
#include "tests/blobs/blob_fixture.h"

namespace zav {
namespace {

using testing::BlobTest;
using testing::U16At;
using testing::U32At;

// A view of one chunk: body points just past the 8-byte header, inside the record's blob, and owns
// nothing. The length covers the body with its padding but not the header.
struct Chunk {
  uint32_t tag;
  const uint8_t* body;
  uint32_t length;
};

// The chunks of a blob, as a host walks them; fails the test where the stream breaks its rules.
std::vector<Chunk> ReadChunks(const SlutBlobRecord& record) {
  std::vector<Chunk> chunks;
  // Kept in 64 bits so that adding 8 and a 32-bit length from a bad header can't wrap round and
  // slip past the bounds checks.
  uint64_t at = 0;
  while (true) {
    EXPECT_LE(at + 8, record.size);
    // The expectation above only reports, so the loop has to leave by itself before it reads a
    // header beyond the blob.
    if (at + 8 > record.size) break;
    const uint32_t tag = U32At(record.blob + at), length = U32At(record.blob + at + 4);
    EXPECT_EQ(length % 4, 0u) << "chunk " << std::hex << tag;
    // Tag 0 closes the stream, and its header counts towards the size: an end header at offset 100
    // means a record of exactly 108 bytes.
    if (tag == 0) {
      EXPECT_EQ(length, 0u);
      EXPECT_EQ(at + 8, record.size) << "nothing follows the end header";
      break;
    }
    // An overlong chunk is reported yet still kept; the bounds check of the next pass then ends
    // the loop.
    EXPECT_LE(at + 8 + length, record.size);
    chunks.push_back({tag, record.blob + at + 8, length});
    at += 8 + length;
  }
  return chunks;
}

// Gives the first chunk with the tag, or null if there is none. The pointer refers to an element
// of the vector, so a temporary must not be passed when the result is used after the statement.
const Chunk* Find(const std::vector<Chunk>& chunks, uint32_t tag) {
  for (const Chunk& c : chunks)
    if (c.tag == tag) return &c;
  return nullptr;
}

class SlutTest : public BlobTest {
 public:
  // Takes the fixture's state as it stands at the call and pairs it with the three-input stage.
  // Tests that need another stage call BuildSlutRecord directly.
  SlutBlobRecord* Build() { return BuildSlutRecord(Inputs(), ThreeChannelStage()); }
};

TEST_F(SlutTest, ChunksComeInStreamOrderAndEndWithAnEmptyHeader) {
  FillRow(0);
  const SlutBlobRecord* record = Build();
  ASSERT_NE(record, nullptr);
  std::vector<uint32_t> tags;
  for (const Chunk& c : ReadChunks(*record)) {
    tags.push_back(c.tag);
    // The first word of a body is 2 in the plane chunks, 0x10001 to 0x1000E, and 1 in the others
    // found here.
    EXPECT_EQ(U32At(c.body), c.tag >= 0x10001 && c.tag <= 0x1000E ? 2u : 1u);
  }
  // One mode row gives one grid, 0x10, and one axis, 0x20001. The four inks then account for four
  // plane chunks, twelve 0x401xx chunks in groups of three, and four 0x5000x chunks, with 0x40000
  // and 0x40010 between them: 24 in total.
  const std::vector<uint32_t> expected = {0x10,    0x20001, 0x10001, 0x10002, 0x10003, 0x10004,
                                          0x40000, 0x40010, 0x40110, 0x40111, 0x40112, 0x40120,
                                          0x40121, 0x40122, 0x40130, 0x40131, 0x40132, 0x40140,
                                          0x40141, 0x40142, 0x50001, 0x50002, 0x50003, 0x50004};
  EXPECT_EQ(tags, expected);
  EXPECT_EQ(LastErrorCode(), 0u);
}

TEST_F(SlutTest, GridChunkUnpacksTheColourStagesGrid) {
  FillRow(0);
  const SlutBlobRecord* record = Build();
  ASSERT_NE(record, nullptr);
  const std::vector<Chunk> chunks = ReadChunks(*record);
  const Chunk* grid = Find(chunks, 0x10);
  ASSERT_NE(grid, nullptr);
  // A 16-byte head, then one byte for each of four planes at 64 * 64 * 64 nodes: 1048592 bytes.
  ASSERT_EQ(grid->length, 16u + 64 * 64 * 64 * 4);
  EXPECT_EQ(grid->body[4], 4);  // inks
  EXPECT_EQ(grid->body[5], 1);  // ink set
  EXPECT_EQ(U16At(grid->body + 6), 64u);
  // The same table as the colour stage would build it, read node by node from its packed words.
  const ConverterHandle* handle = CreateConverterHandle(params_.colorTable[0], 3, 64, 0, &out_,
                                                        &record_, kDutyFactorKey, 0, &inks_, pool_);
  ASSERT_NE(handle, nullptr);
  const uint32_t* words = handle->TableSet()->grid;
  // The packed word holds planes 1 and 2 in swapped places: the shifts for planes 0 to 3 are 0,
  // 16, 8 and 24. A word of 0x44332211 must therefore appear in the chunk as 0x11, 0x33, 0x22,
  // 0x44. The nodes include both ends of the grid, 262143 being 64 * 64 * 64 - 1.
  for (const uint32_t node : {0u, 1u, 64u, 4095u, 100000u, 262143u})
    for (uint32_t j = 0; j < 4; ++j)
      EXPECT_EQ(grid->body[16 + node * 4 + j], (words[node] >> (j == 1   ? 16
                                                                : j == 2 ? 8
                                                                         : j * 8)) &
                                                   0xFF)
          << "node " << node << " plane " << j;
}

TEST_F(SlutTest, AxisChunkListsTheGridNodeLevels) {
  FillRow(0);
  const SlutBlobRecord* record = Build();
  ASSERT_NE(record, nullptr);
  const std::vector<Chunk> chunks = ReadChunks(*record);
  const Chunk* axis = Find(chunks, 0x20001);
  ASSERT_NE(axis, nullptr);
  // Four bytes of first word, two of node count and 64 levels make 70, which is padded to 72.
  ASSERT_EQ(axis->length, 72u);
  EXPECT_EQ(U16At(axis->body + 4), 64u);
  const std::vector<uint8_t> start(axis->body + 6, axis->body + 12);
  // Nodes 61 to 63. The steps shrink from 5 at the dark end of the list to 2 here, so the levels
  // can't be replaced by an even division of 255.
  const std::vector<uint8_t> end(axis->body + 6 + 61, axis->body + 6 + 64);
  EXPECT_EQ(start, (std::vector<uint8_t>{0, 5, 10, 15, 20, 24}));
  EXPECT_EQ(end, (std::vector<uint8_t>{251, 253, 255}));
}

TEST_F(SlutTest, PlaneChunksCarryTheDotSizeTablesThatWentIn) {
  FillRow(0);
  const SlutBlobRecord* record = Build();
  ASSERT_NE(record, nullptr);
  const std::vector<Chunk> chunks = ReadChunks(*record);
  // The first and the last of the four inks. The words at 12, 16, 20 and 24 are offsets from the
  // start of the body to the amounts, value lists, weight lines and inverse curve; 0 marks a
  // section that is absent.
  for (const uint32_t tag : {0x10001u, 0x10004u}) {
    const Chunk* plane = Find(chunks, tag);
    ASSERT_NE(plane, nullptr);
    const uint8_t* b = plane->body;
    // 28 fixed bytes, three size ids, 256 levels of three amounts, two bytes of padding.
    const uint32_t amountsEnd = 28 + 6 + 256 * 3 * 2;
    EXPECT_EQ(plane->length, amountsEnd + 2);
    EXPECT_EQ(b[4], 3);
    EXPECT_EQ(U16At(b + 8), 4080u);
    EXPECT_EQ(U16At(b + 10), 256u);
    EXPECT_EQ(U32At(b + 12), 34u);
    EXPECT_EQ(U32At(b + 16), 0u) << "no directory: no value lists";
    EXPECT_EQ(U32At(b + 20), 0u);
    EXPECT_EQ(U32At(b + 24), 0u) << "unit plane values: the inverse curve is the identity";
    EXPECT_EQ(U16At(b + 28), 10u);
    EXPECT_EQ(U16At(b + 30), 20u);
    EXPECT_EQ(U16At(b + 32), 40u);
    // Amounts are stored level by level with the three sizes side by side, so size 2 of level 128
    // sits at 34 + (128 * 3 + 2) * 2 = 806. The division truncates: level 128 gives 682 and level
    // 255 gives 1360.
    for (const uint32_t level : {0u, 1u, 128u, 255u})
      for (uint32_t s = 0; s < 3; ++s)
        EXPECT_EQ(U16At(b + 34 + (level * 3 + s) * 2), level * 16 / 3) << level << " " << s;
  }
}

TEST_F(SlutTest, ScaledInkCurvesAddTheirInverse) {
  FillRow(0);
  options_.words[1] = 512;  // ink 2 lays down half its ink
  // The same plane in mode row 1, whose values start 12 words after those of row 0.
  options_.words[13] = 512;
  const SlutBlobRecord* record = Build();
  ASSERT_NE(record, nullptr);
  const std::vector<Chunk> chunks = ReadChunks(*record);
  EXPECT_EQ(U32At(Find(chunks, 0x10001)->body + 24), 0u);
  const Chunk* plane = Find(chunks, 0x10002);
  const uint32_t at = U32At(plane->body + 24);
  // The curve follows the amounts directly, at 1570. It takes two 16-bit head values and 256
  // 16-bit entries, 516 bytes, so the chunk ends at 2086 and two bytes of padding bring it to
  // 2088. Entries count in 1/256 of a level, which makes the tolerance of 128 below half a level.
  ASSERT_EQ(at, 28u + 6 + 256 * 3 * 2);
  EXPECT_EQ(plane->length, at + 516 + 2) << "then padded to a multiple of 4";
  EXPECT_EQ(U16At(plane->body + at), 256u);
  EXPECT_EQ(U16At(plane->body + at + 2), 16u);
  // Half the ink at every level: the base curve reaches it at half the level.
  EXPECT_NEAR(U16At(plane->body + at + 4 + 2 * 200), 100 * 256, 128);
  EXPECT_EQ(U16At(plane->body + at + 4), 0u);
}

TEST_F(SlutTest, MatrixChunksHoldTheMatrixInRowPairsAndEveryInksStart) {
  FillRow(0);
  const SlutBlobRecord* record = Build();
  ASSERT_NE(record, nullptr);
  const std::vector<Chunk> chunks = ReadChunks(*record);
  EXPECT_EQ(Find(chunks, 0x40000)->body[4], 1) << "every ink shares one matrix";
  const Chunk* matrix = Find(chunks, 0x40010);
  ASSERT_NE(matrix, nullptr);
  const uint8_t* b = matrix->body;
  ASSERT_EQ(matrix->length, 16u + 2 * 16 * 4);
  EXPECT_EQ(U16At(b + 4), 16u);
  EXPECT_EQ(U16At(b + 6), 4u);
  EXPECT_EQ(std::vector<uint8_t>(b + 8, b + 12), (std::vector<uint8_t>{1, 1, 0, 0}));  // no shift
  for (uint32_t y = 0; y < 4; y += 2)
    for (uint32_t x = 0; x < 16; ++x) {
      // Two rows are interleaved column by column, the upper row's threshold first. For x = 3 and
      // y = 2 the pair starts at 16 + 2 * (32 + 6) = 92: the threshold of row 2 is at 92 and that
      // of row 3 at 94.
      const uint8_t* pair = b + 16 + 2 * (y * 16 + 2 * x);
      EXPECT_EQ(U16At(pair), uint32_t(GetMatrixThreshold(params_.matrixSet[0], 0, 0, x, y)));
      EXPECT_EQ(U16At(pair + 2),
                uint32_t(GetMatrixThreshold(params_.matrixSet[0], 0, 0, x, y + 1)));
    }
  for (const uint32_t tag : {0x40110u, 0x40122u, 0x40142u})
    EXPECT_EQ(Find(chunks, tag)->body[4], 0);
  // Each ink has its own start chunk, which repeats the zero-based plane index although the tag
  // counts from 1.
  for (uint32_t p = 0; p < 4; ++p) {
    const Chunk* start = Find(chunks, 0x50001 + p);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(U16At(start->body + 4), p);
    EXPECT_EQ(U16At(start->body + 6), 0u);
  }
}

TEST_F(SlutTest, LevelTableGridRepeatsTheLastOfFewerLevels) {
  // The document type, the four-level colour table and the grey stage have to agree, so they are
  // all set before the build. The stage's 17 and 256 are the same table tag and grid size that the
  // converter handle below is created with.
  out_.docType = 7;
  FillRow(0);
  params_.colorTable[0] = ColourTable(17, 4);
  const SetupPipeline grey{true, 4, 17, 256, &holder_};
  const SlutBlobRecord* record = BuildSlutRecord(Inputs(), grey);
  ASSERT_NE(record, nullptr) << LastErrorCode();
  const std::vector<Chunk> chunks = ReadChunks(*record);
  ASSERT_EQ(chunks[0].tag, 0x20u);
  // Entries are 16 bits wide here, against one byte in the three-input grid: 16 + 256 * 4 * 2 =
  // 2064.
  ASSERT_EQ(chunks[0].length, 16u + 256 * 4 * 2);
  const ConverterHandle* handle = CreateConverterHandle(params_.colorTable[0], 17, 256, 0, &out_,
                                                        &record_, kDutyFactorKey, 0, &inks_, pool_);
  ASSERT_NE(handle, nullptr);
  const LevelTable& table = *handle->Levels();
  ASSERT_EQ(table.levelCount, 4u);
  // The table holds four levels but the chunk has 256 rows, so levels from 4 up must repeat row 3.
  // Level 200, for example, is compared with table entries 12 to 15.
  const uint8_t* rows = chunks[0].body + 16;
  for (uint32_t level = 0; level < 256; ++level)
    for (uint32_t j = 0; j < 4; ++j)
      EXPECT_EQ(U16At(rows + 2 * (level * 4 + j)), table.entries[(level < 4 ? level : 3) * 4 + j])
          << level << " " << j;
  const Chunk* axis = Find(chunks, 0x20001);
  // Six bytes before the levels and 256 levels make 262, padded to 264. Each grid row stands for
  // its own level, hence 200 at index 200.
  ASSERT_EQ(axis->length, 264u);
  EXPECT_EQ(axis->body[6 + 200], 200);
  EXPECT_EQ(U16At(Find(chunks, 0x10001)->body + 10), 512u) << "the expanded set's levels";
}

TEST_F(SlutTest, TwoModeRowsGiveTwoGridsAndOneAxis) {
  FillRow(0);
  FillRow(1);
  const SlutBlobRecord* record = Build();
  ASSERT_NE(record, nullptr);
  const std::vector<Chunk> chunks = ReadChunks(*record);
  // Later elements are indexed directly, so a short stream has to stop the test here.
  ASSERT_GE(chunks.size(), 3u);
  EXPECT_EQ(chunks[0].tag, 0x10u);
  EXPECT_EQ(chunks[1].tag, 0x11u);
  EXPECT_EQ(chunks[2].tag, 0x20001u);
}

// Adds a weight table, and on request a value directory, to the plain blob inputs. SetUp already
// fills row 0, so the tests here need only AddDirectory before Build.
class SlutDirectoryTest : public SlutTest {
 public:
  // Ink 1's first size points at the weight line {1, 2, 3, 4}; ink 2's sizes at offsets that
  // leave the resource. Two columns, so the third size of every ink has none.
  void SetUp() override {
    SlutTest::SetUp();
    FillRow(0);
    weights_.columns = 2;
    weights_.weightRecords = {{1, 2, 3, 4}};
    weights_.rows = {{1, {0, 0}}, {2, {0, -2}}};
    // Offsets are asked for once columns, records and rows are in place. Only record 0 exists, so
    // the offset of record 1 is the end of the resource; a line starting 4 bytes before it runs
    // out of the data.
    weights_.rows[0].values[0] = weights_.WeightRecordOffset(0);
    weights_.rows[1].values[0] = static_cast<int16_t>(weights_.WeightRecordOffset(1) - 4);
    params_.inkParams[0] =
        ReadInkParamTable(Keep(host::WriteInkParamTable(weights_)), callbacks_.compareBytes, pool_);
    ASSERT_NE(params_.inkParams[0], nullptr);
    params_.selected[0] = &mode_;
  }
  // A directory whose entry for ink set 1 and output mode 2 lists, for every ink's three dot
  // levels, 2, 0 and 1 values.
  void AddDirectory(int16_t version, uint8_t outputMode = 2) {
    // Version 2 leads to one-byte values in the plane chunks and version 3 to two-byte values. An
    // output mode other than 2 gives an entry that doesn't match the build.
    host::InkValueDirectoryDescription directory;
    directory.version = version;
    directory.microNames = {{"M", 1}};
    directory.inkSetNames = {{"I", 1}};
    directory.entries = {{1, outputMode, host::kAnyName, host::kAnyName, 0}};
    host::InkValueTable table;
    table.valuesPerRow = 2;
    // Rows go in ink by ink, three per ink, twelve altogether.
    for (int ink = 0; ink < 4; ++ink)
      table.rows.insert(table.rows.end(), {{7, 8}, {host::kMissingValue}, {9}});
    directory.tables = {table};
    params_.directory = OpenInkValueDirectory(Keep(host::WriteInkValueDirectory(directory)),
                                              callbacks_.compareBytes, pool_);
    ASSERT_NE(params_.directory, nullptr);
  }
  // The plane chunk of an ink, and its weight lines: 4 values for each of the three sizes.
  std::vector<uint32_t> Weights(const Chunk& plane) const {
    // The offset must not be 0: that means no weights, and the reads would then start at the
    // chunk's own head. The section is one leading 16-bit word and twelve weights, 26 bytes.
    const uint8_t* w = plane.body + U32At(plane.body + 20);
    EXPECT_EQ(U16At(w), 1u);
    std::vector<uint32_t> line;
    for (int i = 1; i <= 12; ++i) line.push_back(U16At(w + 2 * i));
    return line;
  }

  host::InkParamTableDescription weights_;
  SelectedMode mode_{};
  static constexpr uint32_t kListsAt = 28 + 6 + 256 * 3 * 2;  // after the amounts
};

TEST_F(SlutDirectoryTest, OneByteListsAndTheWeightLines) {
  AddDirectory(2);
  const SlutBlobRecord* record = Build();
  ASSERT_NE(record, nullptr);
  const std::vector<Chunk> chunks = ReadChunks(*record);
  const Chunk* plane = Find(chunks, 0x10001);
  const uint8_t* b = plane->body;
  ASSERT_EQ(U32At(b + 16), kListsAt);
  // Two values per row and one byte per value, then three rows: 7 8, an empty row, and 9 with one
  // filler. The weights follow at 1570 + 8 = 1578 and end at 1604, already a multiple of 4.
  EXPECT_EQ(std::vector<uint8_t>(b + kListsAt, b + kListsAt + 8),
            (std::vector<uint8_t>{2, 1, 7, 8, 0xFF, 0xFF, 9, 0xFF}));
  ASSERT_EQ(U32At(b + 20), kListsAt + 8);
  EXPECT_EQ(Weights(*plane),
            (std::vector<uint32_t>{1, 2, 3, 4, 0, 128, 255, 128, 0, 128, 255, 128}));
  EXPECT_EQ(plane->length, kListsAt + 8 + 26) << "the sections end on a multiple of 4";
  EXPECT_EQ(LastErrorCode(), CodeOf(InkParamError::ColumnOutOfRange)) << "the third size";
}

TEST_F(SlutDirectoryTest, TwoByteListsFillWithFFFF) {
  AddDirectory(3);
  const SlutBlobRecord* record = Build();
  ASSERT_NE(record, nullptr);
  const std::vector<Chunk> chunks = ReadChunks(*record);
  const Chunk* plane = Find(chunks, 0x10003);
  const uint8_t* b = plane->body;
  ASSERT_EQ(U32At(b + 16), kListsAt);
  // Two bytes per value, low byte first. The section grows to 14 bytes, so the weights end at 1610
  // and the chunk needs two bytes of padding.
  EXPECT_EQ(std::vector<uint8_t>(b + kListsAt, b + kListsAt + 14),
            (std::vector<uint8_t>{2, 2, 7, 0, 8, 0, 0xFF, 0xFF, 0xFF, 0xFF, 9, 0, 0xFF, 0xFF}));
  EXPECT_EQ(U32At(b + 20), kListsAt + 14);
  EXPECT_EQ(plane->length, kListsAt + 14 + 26 + 2);
}

TEST_F(SlutDirectoryTest, WeightOffsetsThatLeaveTheResourceCountAsNone) {
  AddDirectory(2);
  const SlutBlobRecord* record = Build();
  ASSERT_NE(record, nullptr);
  const std::vector<Chunk> chunks = ReadChunks(*record);
  const std::vector<uint32_t> none = {0, 128, 255, 128};
  std::vector<uint32_t> expected;
  // Size 3 has no column either, so ink 2 ends up with the same default line three times and the
  // build still succeeds.
  for (int s = 0; s < 3; ++s) expected.insert(expected.end(), none.begin(), none.end());
  EXPECT_EQ(Weights(*Find(chunks, 0x10002)), expected) << "4 bytes before the end, and -2";
}

TEST_F(SlutDirectoryTest, WithoutAMatchingEntryNoPlaneCarriesListsOrWeights) {
  // Output mode 9 matches nothing. Even ink 1, which has a usable weight line, then gets no
  // weights, and the code stays 0 where a match would have left the missing column's error.
  AddDirectory(2, 9);
  const SlutBlobRecord* record = Build();
  ASSERT_NE(record, nullptr);
  for (const Chunk& c : ReadChunks(*record)) {
    if (c.tag < 0x10001 || c.tag > 0x1000E) continue;
    EXPECT_EQ(U32At(c.body + 16), 0u);
    EXPECT_EQ(U32At(c.body + 20), 0u);
  }
  EXPECT_EQ(LastErrorCode(), 0u);
}

TEST_F(SlutTest, RefusedSources) {
  struct Case {
    const char* why;
    void (*edit)(SlutTest&);
    uint32_t code;
  };
  const Case cases[] = {
      {"a plane value of 4097", [](SlutTest& t) { t.options_.words[2] = 4097; }, 7151},
      {"a plane value of -1 in row 1", [](SlutTest& t) { t.options_.words[12] = uint32_t(-1); },
       7151},
      {"a duty factor of 100", [](SlutTest& t) { t.UseDutyFactor(100); }, 7152},
      {"no matrices", [](SlutTest& t) { t.params_.matrixSet[0] = nullptr; }, 0},
      {"no pass-0 dot-size tables", [](SlutTest& t) { t.params_.dotSeparation[0] = nullptr; }, 0},
      {"no halftone stage", [](SlutTest& t) { t.holder_.kind = 0; }, 0},
  };
  for (const Case& c : cases) {
    // Every case starts from a new fixture, so that one edit can't carry over into the next. The
    // first pass tears down what the framework set up, and the last SetUp is left for the
    // framework's own TearDown.
    TearDown();
    SetUp();
    FillRow(0);
    // Edits come after FillRow, so that they act on an otherwise complete row and are the sole
    // cause of the refusal.
    c.edit(*this);
    EXPECT_EQ(Build(), nullptr) << c.why;
    EXPECT_EQ(LastErrorCode(), c.code) << c.why;
  }
}

TEST_F(SlutTest, AnInkWithoutAPlaneChunkTagFailsTheBlob) {
  // Ink 10 has no tag among the plane chunks, and one such ink costs the whole blob, not just its
  // own chunk.
  SetInks({1, 2, 3, 10}, {1, 2, 3, 10});
  FillRow(0);
  EXPECT_EQ(Build(), nullptr);
  EXPECT_EQ(LastErrorCode(), 0u);
}

TEST_F(SlutTest, ADutyFactorRecordLeavesTheCurvesUnscaled) {
  UseDutyFactor(2048);
  FillRow(0);
  const SlutBlobRecord* record = Build();
  ASSERT_NE(record, nullptr);
  for (const Chunk& c : ReadChunks(*record))
    if (c.tag >= 0x10001 && c.tag <= 0x1000E) {
      // An offset of 0 means that no inverse curve was written for the plane.
      EXPECT_EQ(U32At(c.body + 24), 0u);
    }
}

TEST_F(SlutTest, StagesWithoutAThreeInputTableForTwoRowsAreRefused) {
  FillRow(0);
  FillRow(1);
  // Four inputs with 32 grid points, then a plane copy with no table at all. Both give null
  // without an error code.
  const SetupPipeline four{true, 2, 4, 32, &holder_};
  EXPECT_EQ(BuildSlutRecord(Inputs(), four), nullptr);
  const SetupPipeline copy{true, 5, 0, 0, &holder_};
  EXPECT_EQ(BuildSlutRecord(Inputs(), copy), nullptr);
  EXPECT_EQ(LastErrorCode(), 0u);
}

// Row 1's screens are built and freed unread; memory that runs out for them fails the blob too.
TEST_F(SlutTest, EveryFailedAllocationFailsTheBlob) {
  FillRow(0);
  FillRow(1);
  const SlutBlobRecord* whole = Build();
  ASSERT_NE(whole, nullptr);
  // A copy, so that the comparison doesn't depend on the first record's memory during the later
  // builds.
  const std::vector<uint8_t> expected(whole->blob, whole->blob + whole->size);
  const uint64_t runs = host::ForEachFailingAllocation(
      [&](uint64_t n) {
        const SlutBlobRecord* record = Build();
        // Checked in both directions: a failed allocation must not yield a record, and without one
        // the build must not fail.
        EXPECT_EQ(record == nullptr, host::Ledger().failures > 0) << "allocation " << n;
        if (record) {
          EXPECT_EQ(std::vector<uint8_t>(record->blob, record->blob + record->size), expected);
        }
      },
      false);
  // Guards against a loop that ended before it had made an allocation fail.
  EXPECT_GT(runs, 1u);
}

}  // namespace
}  // namespace zav
