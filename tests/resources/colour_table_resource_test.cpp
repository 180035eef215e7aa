/*
 * Exercises the loader that turns the bytes of a colour table, with its magic, chunk directory,
 * version text and tagged chunks, into a ColorTableRecord. Tests describe a table as a structure,
 * let the host writer produce the bytes, load them and compare the record with the description.
 * FullTable is the common valid start: refusal tests damage one detail of it, while others cut,
 * reorder or patch the written chunks. A loaded record points into its bytes, so these must
 * outlive it. The final tests send a table through the packed resource source before loading it.
 */
#include "resources/colour_table_resource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "host/colour_table_writer.h"
#include "host/packer.h"
#include "host/resource_store.h"
#include "resource_source_fixture.h"
#include "resources/packed_block.h"
#include "resources/resource_source.h"

namespace zav {
namespace {

using host::ColourTableDescription;

// Every chunk, each with contents that tell its fields apart.
ColourTableDescription FullTable() {
  ColourTableDescription description;
  host::ClutDescription clut;
  clut.inputs = 3;
  clut.byte6 = 9;
  clut.inkCodes = {1, 2};
  clut.nodeList = {0, 128, 255};
  // Three inputs of 3 nodes and two outputs give 27 * 2 = 54 bytes. The largest is 18 + 6 + 2 +
  // 100 = 126, so the cast loses nothing and the two outputs share no value.
  clut.grid = host::MakeGrid(3, 3, 2, [](const std::array<size_t, 4>& i, size_t j) {
    return static_cast<uint8_t>(i[0] * 9 + i[1] * 3 + i[2] + 100 * j);
  });
  description.clut = clut;
  description.mlut = host::MlutDescription{1, 1, 7, {0, 255}, {0, 200}};
  host::EgryDescription egry;
  egry.inkCodes = {1, 2};
  egry.nodeList = {0, 255};
  // Two nodes by two inks, one row per node. The negative last value makes an unsigned read show
  // up.
  egry.values = {0, 1, 250, -2};
  description.egry = egry;
  description.cdbg = host::GainPairDescription{10, 245};
  description.mdbg = host::GainPairDescription{-20, 235};
  // The grey axis carries a gamma as well, and the loader refuses the table if the two differ.
  description.gamma = 100;
  description.encd = true;
  // The value under code 20 becomes the record's ink limit, here 822. The entry for code 3 is
  // there to show that the code is searched for and the first value is not simply taken.
  description.inkd = host::InkdDescription{{{3, 77}, {20, 822}}};
  host::AbwpDescription abwp;
  abwp.gamma = 180;
  abwp.widthCode = 1;
  abwp.inkCodes = {1, 2, 3};
  abwp.levelKeys = {0, 1, 2, 3};
  // One row of three inks for each of the four level keys, so 12 values.
  abwp.levels = {0, 0, 0, 100, 200, 300, 1000, 2000, 3000, 4095, 4095, 4095};
  description.abwp = abwp;
  host::CtcnDescription ctcn;
  ctcn.variant = 1;
  // Each entry is a type, four breakpoints and six offsets. The type 3 entry reaches -75 and 75
  // exactly, so the limits themselves are allowed. The type 9 entry holds 99, beyond those limits,
  // and the table still loads, so a skipped entry's breakpoints are not held to them.
  ctcn.entries = {{1, {-10, 0, 10, 20}, {1, 2, 0, 4, 5, 6}},
                  {9, {99, 99, 99, 99}, {9, 9, 9, 9, 9, 9}},  // a skipped type
                  {3, {-75, -1, 1, 75}, {-7, -8, 0, -9, -10, -11}},
                  {5, {5, 6, 7, 8}, {11, 12, 0, 14, 15, 16}},
                  {1, {-20, -10, 0, 10}, {21, 22, 0, 24, 25, 26}}};  // replaces the first
  description.ctcn = ctcn;
  return description;
}

class ColourTableTest : public testing::PoolTest {
 protected:
  // The record refers to the caller's vector, which must stay alive and unchanged for as long as
  // the record is read.
  ColorTableRecord* Load(const std::vector<uint8_t>& bytes) {
    return LoadColorTableResource(Bytes(bytes.data(), bytes.size()), callbacks_.compareBytes,
                                  callbacks_.toInteger, callbacks_.compareMemory, pool_);
  }
  // The record points into the bytes, so they are kept until the test ends.
  ColorTableRecord* Load(const ColourTableDescription& description) {
    return Load(written_.emplace_back(host::WriteColourTable(description)));
  }

  // Appending to a deque does not move the vectors already in it, so a record loaded earlier in a
  // test keeps valid pointers.
  std::deque<std::vector<uint8_t>> written_;
};

TEST_F(ColourTableTest, ReadsEveryChunkIntoItsPart) {
  const ColourTableDescription description = FullTable();
  const std::vector<uint8_t> bytes = host::WriteColourTable(description);
  const ColorTableRecord* r = Load(bytes);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(LastErrorCode(), 0u);

  EXPECT_EQ(r->grid.inputCount, 3);
  EXPECT_EQ(r->grid.outputCount, 2);
  EXPECT_EQ(r->grid.byte6, 9);
  EXPECT_EQ(r->grid.gridSize, 3);
  EXPECT_EQ(std::vector<uint8_t>(r->grid.inkCodes, r->grid.inkCodes + 2),
            description.clut->inkCodes);
  EXPECT_EQ(std::vector<uint8_t>(r->grid.nodeList, r->grid.nodeList + 3),
            description.clut->nodeList);
  EXPECT_EQ(std::vector<uint8_t>(r->grid.grid, r->grid.grid + 54), description.clut->grid);

  EXPECT_EQ(r->mono.inputCount, 1);
  EXPECT_EQ(r->mono.nodeCount, 2);
  EXPECT_EQ(r->mono.byte6, 7);
  EXPECT_EQ(r->mono.unused, 0);
  EXPECT_EQ(r->mono.data[1], 200);

  EXPECT_EQ(r->greyAxis.inkCount, 2);
  EXPECT_EQ(r->greyAxis.nodeCount, 2);
  EXPECT_EQ(r->greyAxis.gamma, 100);
  EXPECT_EQ(r->greyAxis.largestValue, 255);
  EXPECT_EQ(r->greyAxis.nodeList[1], 255);
  // Byte offset 6 is the fourth 16-bit value: node 1, ink 1.
  EXPECT_EQ(Bytes(r->greyAxis.data, 8).I16(6), -2) << "rows of little-endian 16-bit values";

  EXPECT_EQ(r->colourGain.first, 10);
  EXPECT_EQ(r->colourGain.second, 245);
  EXPECT_EQ(r->monoGain.first, -20) << "gain values are signed";
  EXPECT_EQ(r->gamma, 100);
  EXPECT_EQ(r->inkLimit, 822);

  EXPECT_EQ(r->levelTable.version, 1);
  EXPECT_EQ(r->levelTable.inkCount, 3);
  EXPECT_EQ(r->levelTable.levelCount, 4);
  EXPECT_EQ(r->levelTable.gamma, 180);
  EXPECT_EQ(r->levelTable.largestValue, 4095);
  EXPECT_EQ(r->levelTable.levelKeys[3], 3);
  // Index 7 is row 2, ink 1 in rows of three (2 * 3 + 1), and each value takes two bytes.
  EXPECT_EQ(Bytes(r->levelTable.levelData, 24).U16(2 * 7), 2000);

  const AdjustmentPart& a = r->adjustment;
  EXPECT_EQ(a.format, 4);
  EXPECT_EQ(a.variant, 1);
  for (const CtcnLimitPair& pair : a.limits) {
    EXPECT_EQ(pair.minimum, -75);
    EXPECT_EQ(pair.maximum, 75);
  }
  EXPECT_EQ(std::vector<int32_t>(a.Breakpoints(1), a.Breakpoints(1) + 4),
            (std::vector<int32_t>{-20, -10, 0, 10}))
      << "a later entry of a type replaces an earlier one";
  EXPECT_EQ(std::vector<int32_t>(a.Offsets(3), a.Offsets(3) + 6),
            (std::vector<int32_t>{-7, -8, 0, -9, -10, -11}));
  EXPECT_EQ(a.Breakpoints(5)[3], 8);
  EXPECT_EQ(a.Breakpoints(2)[0], 0) << "a type that no entry names stays zero";
}

TEST_F(ColourTableTest, MissingChunksReadAsAbsent) {
  const ColorTableRecord* r = Load(ColourTableDescription{});
  ASSERT_NE(r, nullptr);
  // Absence is not an error: numbers read as -1 and pointers as null. The ink limit differs, as
  // its value also depends on whether there is a level table.
  EXPECT_EQ(r->grid.inputCount, -1);
  EXPECT_EQ(r->grid.gridSize, -1);
  EXPECT_EQ(r->grid.grid, nullptr);
  EXPECT_EQ(r->mono.nodeCount, -1);
  EXPECT_EQ(r->mono.data, nullptr);
  EXPECT_EQ(r->greyAxis.gamma, -1);
  EXPECT_EQ(r->greyAxis.largestValue, -1);
  EXPECT_EQ(r->colourGain.first, -1);
  EXPECT_EQ(r->monoGain.second, -1);
  EXPECT_EQ(r->gamma, -1);
  EXPECT_EQ(r->inkLimit, 0) << "no level table";
  EXPECT_EQ(r->levelTable.levelData, nullptr);

  ColourTableDescription noInkList = FullTable();
  // Leaving the list out altogether still loads, whereas a list that is present but lacks code 20
  // is refused.
  noInkList.inkd.reset();
  const ColorTableRecord* withLevels = Load(noInkList);
  ASSERT_NE(withLevels, nullptr);
  EXPECT_EQ(withLevels->inkLimit, -1) << "a level table without its ink value list";
}

TEST_F(ColourTableTest, ReadsFourInputGridsAndNodeListsWithRepeatedLevels) {
  ColourTableDescription description = host::SimpleColourTable(4, {1, 2, 3, 0}, 3);
  // Node lists may repeat a level; only a decrease is refused.
  description.clut->nodeList = {0, 0, 255};
  const ColorTableRecord* r = Load(description);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->grid.inputCount, 4);
  // Four inputs of 3 nodes make 81 entries of four outputs. The last byte is at 80 * 4 + 3 = 323,
  // so the test touches the far end of the grid.
  EXPECT_EQ(r->grid.grid[(81 - 1) * 4 + 3], description.clut->grid.back());
}

struct Refusal {
  const char* why;
  // Applied to a fresh FullTable for each case, so damage from one case does not carry over to the
  // next.
  std::function<void(ColourTableDescription&)> damage;
  uint32_t code;  // 0: refused without a code
};

TEST_F(ColourTableTest, RefusedTablesRecordTheirCause) {
  // Faults in the version, grid, mono table, grey axis and level table version have codes of their
  // own. The other faults listed here, in the level table's fields, the ink value list and the
  // adjustments, return null and leave the code at 0.
  const std::vector<Refusal> refusals = {
      {"version 5101", [](ColourTableDescription& s) { s.version = "5101"; }, 4452},
      {"five inputs", [](ColourTableDescription& s) { s.clut->inputs = 5; }, 4454},
      {"grid sizes differ",
       [](ColourTableDescription& s) {
         // The file stores a size for each input, but the record has room for a single one, so
         // they must agree.
         s.clut->gridSizes = {3, 3, 2};
       },
       4455},
      {"node lists differ",
       [](ColourTableDescription& s) {
         s.clut->nodeLists = {{0, 128, 255}, {0, 128, 255}, {0, 127, 255}};
       },
       4456},
      {"grid nodes decrease",
       [](ColourTableDescription& s) {
         s.clut->nodeList = {0, 200, 128};
       },
       4457},
      {"grid nodes stop short of 255",
       [](ColourTableDescription& s) {
         // The last node has to be exactly 255; 254 is already refused.
         s.clut->nodeList = {0, 128, 254};
       },
       4457},
      {"grid of no nodes",
       [](ColourTableDescription& s) {
         // The grid data is emptied along with the nodes, so the chunk stays consistent and the
         // node count of 0 is the cause.
         s.clut->nodeList.clear();
         s.clut->grid.clear();
       },
       4457},
      {"mono nodes start above 0",
       [](ColourTableDescription& s) {
         s.mlut->nodeList = {1, 255};
       },
       4458},
      {"mono table of no nodes",
       [](ColourTableDescription& s) {
         s.mlut->nodeList.clear();
         s.mlut->data.clear();
       },
       4458},
      {"grey width code 4", [](ColourTableDescription& s) { s.egry->widthCode = 4; }, 4459},
      {"grey nodes decrease",
       [](ColourTableDescription& s) {
         s.egry->nodeList = {255, 0};
       },
       4460},
      {"grey axis of no nodes",
       [](ColourTableDescription& s) {
         s.egry->nodeList.clear();
         s.egry->values.clear();
       },
       4460},
      {"grey value and gamma disagree", [](ColourTableDescription& s) { s.egry->gamma = 120; },
       4453},
      {"level table version 2", [](ColourTableDescription& s) { s.abwp->version = 2; }, 4459},
      {"level table of 13 inks", [](ColourTableDescription& s) { s.abwp->inkCount = 13; }, 0},
      {"level table gamma 0", [](ColourTableDescription& s) { s.abwp->gamma = 0; }, 0},
      {"level table width code 4", [](ColourTableDescription& s) { s.abwp->widthCode = 4; }, 0},
      {"ink value list without code 20",
       [](ColourTableDescription& s) {
         s.inkd->entries = {{3, 77}};
       },
       0},
      {"empty ink value list", [](ColourTableDescription& s) { s.inkd->entries.clear(); }, 0},
      {"adjustment format 3", [](ColourTableDescription& s) { s.ctcn->format = 3; }, 0},
      {"limit pair (75, -74)",
       [](ColourTableDescription& s) {
         // One step away from the 75 and -75 of the full table, and only in the second pair, so a
         // check of the first pair alone would miss it.
         s.ctcn->limits[1] = {75, -74};
       },
       0},
      {"breakpoint beyond its limit",
       [](ColourTableDescription& s) { s.ctcn->entries[0].breakpoints[2] = 76; }, 0},
      {"third offset under variant 2",
       [](ColourTableDescription& s) {
         s.ctcn->variant = 2;
         // Index 2 is the third offset, which is 0 in the full table's entries apart from the
         // skipped type 9.
         s.ctcn->entries[0].offsets[2] = 1;
       },
       0},
      {"entry type 6", [](ColourTableDescription& s) { s.ctcn->entries[1].type = 6; }, 0},
      {"entry type 24", [](ColourTableDescription& s) { s.ctcn->entries[1].type = 24; }, 0},
  };
  for (const Refusal& refusal : refusals) {
    // Needed for the cases that expect 0, which would otherwise see the code left by an earlier
    // refusal.
    ResetLastError();
    ColourTableDescription description = FullTable();
    refusal.damage(description);
    EXPECT_EQ(Load(description), nullptr) << refusal.why;
    EXPECT_EQ(LastErrorCode(), refusal.code) << refusal.why;
  }

  // A third offset is free under other variants.
  ColourTableDescription variant3 = FullTable();
  variant3.ctcn->variant = 3;
  variant3.ctcn->entries[0].offsets[2] = 1;
  EXPECT_NE(Load(variant3), nullptr);
}

TEST_F(ColourTableTest, TheMagicComesFirstAndTheVersionAfterTheDirectory) {
  std::vector<uint8_t> bytes = host::WriteColourTable(FullTable());
  bytes[1] = 'R';
  EXPECT_EQ(Load(bytes), nullptr);
  EXPECT_EQ(LastErrorCode(), 4451u);

  ResetLastError();
  EXPECT_EQ(Load(std::vector<uint8_t>{'W'}), nullptr) << "too short for its magic";
  EXPECT_EQ(LastErrorCode(), 4451u);

  // A directory that leaves the resource is refused before the version is converted.
  ResetLastError();
  ColourTableDescription description = FullTable();
  // This version would give 4452 if it were looked at. Getting 4451 shows that the directory is
  // checked first.
  description.version = "0000";
  bytes = host::WriteColourTable(description);
  // Byte 20 enlarges the directory, whose entries begin at byte 24, until it runs past the end of
  // the resource.
  bytes[20] = 200;
  EXPECT_EQ(Load(bytes), nullptr);
  EXPECT_EQ(LastErrorCode(), 4451u);
}

// The loader trusts nothing the resource says about itself: with the chunk that ends the resource
// cut short anywhere, it refuses the table without reading past the end.
TEST_F(ColourTableTest, EveryChunkCutShortIsRefused) {
  const std::vector<host::ColourTableChunk> chunks = host::ColourTableChunks(FullTable());
  for (size_t last = 0; last < chunks.size(); ++last) {
    if (chunks[last].tag == "encd") continue;  // located, never parsed
    std::vector<host::ColourTableChunk> order = chunks;
    // Moves the chosen chunk to the end and keeps the others in order: with chunks A, B, C and
    // last = 0 the result is B, C, A. Cutting the tail then damages that chunk alone.
    std::rotate(order.begin() + static_cast<long>(last),
                order.begin() + static_cast<long>(last) + 1, order.end());
    const std::vector<uint8_t> full = host::WriteColourTableChunks("5100", order);
    // The reordered table must load uncut, or the refusals below could come from the order and not
    // from the cut.
    ASSERT_NE(Load(full), nullptr) << chunks[last].tag;
    const uint32_t start = host::ChunkOffset(full, chunks[last].tag);
    // Starts at the chunk's first byte, where nothing of it is left, and goes up to one byte short
    // of the full table.
    for (size_t size = start; size < full.size(); ++size) {
      ResetLastError();
      // Copied to a vector of just this size, so a read beyond the cut also leaves the vector.
      const std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<long>(size));
      EXPECT_EQ(Load(cut), nullptr) << chunks[last].tag << " cut to " << size;
      // A cut always records a code, unlike a wrong value in some chunks, which is refused with 0.
      EXPECT_NE(LastErrorCode(), 0u) << chunks[last].tag << " cut to " << size;
    }
  }
}

TEST_F(ColourTableTest, AChunkOffsetBeyondTheEndIsRefused) {
  std::vector<uint8_t> bytes = host::WriteColourTable(FullTable());
  // An entry is a tag of four characters followed by the offset, hence + 4. Three bytes before the
  // end leaves too little room for the chunk's own tag.
  PutU32(bytes.data() + 24 + 4, static_cast<uint32_t>(bytes.size() - 3));  // the first entry
  EXPECT_EQ(Load(bytes), nullptr);
}

TEST_F(ColourTableTest, TheLevelTablesListsAreReadOnlyWithTheLevelTable) {
  ColourTableDescription description = FullTable();
  // Without the level table the two lists below are not parsed. Their damage would have the table
  // refused if they were.
  description.abwp.reset();
  description.inkd->entries.clear();
  description.ctcn->format = 0;
  description.ctcn->limits[0] = {1, 2};
  description.extra.push_back({"encd", {}, ""});  // an encd chunk of nothing but its tag
  std::vector<uint8_t> bytes = host::WriteColourTable(description);
  // Their counts would lead far outside the resource.
  bytes[host::ChunkOffset(bytes, "inkd") + 5] = 255;
  bytes[host::ChunkOffset(bytes, "ctcn") + 5] = 0x7F;
  const ColorTableRecord* r = Load(bytes);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->inkLimit, 0);
  EXPECT_EQ(r->adjustment.format, 0);
}

TEST_F(ColourTableTest, DirectoryEntriesCountOnlyForTheirOwnChunk) {
  ColourTableDescription description;
  // A "clut" entry whose chunk starts with another tag, an unknown tag, then a grid of 2 nodes
  // and a later one of 3 nodes that replaces it.
  description.extra.push_back({"mlux", {1, 2, 3, 4}, "clut"});
  description.extra.push_back({"xyzw", {1, 2, 3, 4}, ""});
  for (size_t nodes : {size_t{2}, size_t{3}}) {
    const ColourTableDescription grid = host::SimpleColourTable(3, {1}, nodes);
    // Takes the first chunk that the host lists for a simple table, which has to be its grid.
    description.extra.push_back(host::ColourTableChunks(grid).front());
  }
  const ColorTableRecord* r = Load(description);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->grid.gridSize, 3);

  // Loaded on its own, because in the table above the later grids would hide whether the
  // mismatched entry had been used.
  ColourTableDescription mismatchOnly;
  mismatchOnly.extra.push_back({"mlux", {1, 2, 3, 4}, "clut"});
  const ColorTableRecord* none = Load(mismatchOnly);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->grid.inputCount, -1);
}

TEST_F(ColourTableTest, NoMemoryForTheRecordFailsWithoutACode) {
  host::FailAllocationOnce(1);
  EXPECT_EQ(Load(FullTable()), nullptr);
  // Some bad values also give null with code 0, so the code does not tell a lack of memory from
  // those.
  EXPECT_EQ(LastErrorCode(), 0u);
}

// Colour tables may arrive packed with their grid stored plane by plane, in the chunked or the
// old layout; after the source has re-ordered them, the grid reads entry by entry.
class PackedColourTableTest : public ColourTableTest {
 protected:
  // The source was created from the pool and holds what it fetched from the store. It has to be
  // freed before the store is checked for balance and before the base fixture is torn down.
  void TearDown() override {
    EXPECT_EQ(FreeResourceSource(source_), 0u);
    EXPECT_TRUE(store_.Balanced());
    ColourTableTest::TearDown();
  }
  // Stores the table plane by plane and packed, then fetches it back through a new source. Call it
  // once per test: a second call would overwrite source_, and TearDown frees only the one it finds
  // there. An empty result means that the source could not be created or that the fetch gave
  // nothing.
  Bytes Fetch(const std::vector<uint8_t>& entryMajor) {
    store_.Add(1, 1,
               host::PackBlock(host::ColourTableToPlaneMajor(entryMajor),
                               host::PackVariant::PlaneMajorColourTable));
    const ClientCallbacks c = store_.Callbacks();
    source_ = CreateResourceSource(c.fetch, c.release, c.context, c.copy, pool_);
    return source_ ? FetchResource(*source_, 1, 1) : Bytes();
  }

  host::ResourceStore store_;
  ResourceSource* source_ = nullptr;
};

TEST_F(PackedColourTableTest, AChunkedTableStoredPlaneByPlaneLoadsEntryByEntry) {
  const ColourTableDescription description = FullTable();
  const std::vector<uint8_t> table = host::WriteColourTable(description);
  // If both orders gave the same bytes, the test would pass without any re-ordering.
  ASSERT_NE(host::ColourTableToPlaneMajor(table), table);
  const Bytes fetched = Fetch(table);
  ASSERT_TRUE(fetched);
  const ColorTableRecord* r = LoadColorTableResource(
      fetched, callbacks_.compareBytes, callbacks_.toInteger, callbacks_.compareMemory, pool_);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(r->grid.grid, r->grid.grid + description.clut->grid.size()),
            description.clut->grid);
}

TEST_F(PackedColourTableTest, AnOldLayoutTableIsReorderedButIsNoChunkedTable) {
  host::OldColourTableDescription old;
  old.nodeLists = {std::vector<uint8_t>{0, 255}, {0, 255}, {0, 255}};
  old.outputs = 2;
  // Three inputs of two nodes give 8 entries of two outputs, so 16 bytes. Stored plane by plane
  // they run 0, 2, ... 14 and then 1, 3, ... 15, and the fetch must interleave them again.
  for (uint8_t i = 0; i < 16; ++i) old.grid.push_back(i);  // entry e holds 2e, 2e + 1
  const std::vector<uint8_t> table = host::WriteOldColourTable(old);
  const Bytes fetched = Fetch(table);
  ASSERT_TRUE(fetched);
  EXPECT_EQ(std::vector<uint8_t>(fetched.data(), fetched.data() + fetched.size()), table);

  EXPECT_EQ(LoadColorTableResource(fetched, callbacks_.compareBytes, callbacks_.toInteger,
                                   callbacks_.compareMemory, pool_),
            nullptr);
  // The code is 4452 and not 4451, so the old layout gets past the checks of the magic and the
  // directory and is stopped only at the version.
  EXPECT_EQ(LastErrorCode(), 4452u) << "its bytes 16-19 are no version text";
}

}  // namespace
}  // namespace zav
