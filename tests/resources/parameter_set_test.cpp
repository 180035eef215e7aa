/*
 * Checks how a whole parameter set is built from a host's resources, shared between its rows and
 * released again. ParameterSetBuild fills a resource store, writes a mode table and goes through
 * BuildParameterSet, so row selection, loading and the ink set are tested together.
 * ModeResourceLoading skips the selection and gives rows straight to LoadModeResources, which
 * makes the loader's own codes reachable. After each test the fixture checks that the host's
 * memory is back at its starting level and that fetched resources were returned.
 */
#include "resources/parameter_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/last_error.h"
#include "host/callbacks.h"
#include "host/colour_table_writer.h"
#include "host/dot_separation_writer.h"
#include "host/ink_param_writer.h"
#include "host/ink_value_writer.h"
#include "host/matrix_writer.h"
#include "host/mode_table_writer.h"
#include "host/resource_store.h"
#include "resources/resource_source.h"

namespace {

using zav::ResourceKind;
using zav::host::ModeRow;
using zav::host::ModeTableDescription;

constexpr uint32_t Kind(ResourceKind kind) { return static_cast<uint32_t>(kind); }

// Ink set 1: inks 1, 2, 3 and 0.
const std::vector<uint8_t> kInks = {1, 2, 3, 0};

// These values have to fit ModeRow's defaults, since the tests expect a default row to be selected
// for this output. Changing one here without the other makes the builds fail at selection.
OutputFormat Output() {
  OutputFormat output{};
  output.inkSet = 1;
  output.media = 0;
  output.hRes = 360;
  output.vRes = 360;
  output.outBit = 1;
  return output;
}

std::vector<uint8_t> DotSeparation() {
  zav::host::DotSeparationDescription description;
  for (uint8_t ink : kInks) description.channels.push_back(zav::host::SimpleDotChannel(ink, 1));
  return zav::host::WriteDotSeparation(description);
}

std::vector<uint8_t> MatrixIds(uint16_t matrix) {
  zav::host::MatrixIdTableDescription description;
  // One table with an entry for each ink, all naming the same matrix. Its length follows kInks, as
  // do the dot channels and the offset entries, so the resources of a mode agree in their number
  // of inks.
  description.tables = {std::vector<uint16_t>(kInks.size(), matrix)};
  return zav::host::WriteMatrixIdTable(description);
}

std::vector<uint8_t> Matrix() {
  // A small 2 x 2 matrix with the samples 0, 1000 in the first line and 2000, 3000 in the second.
  return zav::host::WriteSampleMatrix(zav::host::SampleMatrix(
      2, 2, [](uint32_t x, uint32_t y) { return uint16_t(x * 1000 + y * 2000); }));
}

std::vector<uint8_t> Offsets() {
  zav::host::OffsetRecordDescription description;
  description.entries.assign(kInks.size(), {0, 1, 0, 0, 1, 0});
  return zav::host::WriteOffsetRecord(description);
}

// The resources that rows name by default (ModeRow's ids), and a second copy of each under other
// ids for rows that differ.
class ParameterSetBuild : public ::testing::Test {
 protected:
  void SetUp() override {
    zav::ResetLastError();
    // Taken before the pool exists, so that TearDown can expect exactly this count once the pool
    // is gone.
    liveBefore_ = zav::host::Ledger().liveBlocks;
    const ModeRow row;
    AddResources(row, 0);
    AddResources(row, 100);
    // Ink parameter tables are added apart from AddResources, since a default row isn't expected
    // to name one. Tests that want a table set inkParamId to 3, or to 103 for the second copy.
    store_.Add(3, Kind(ResourceKind::InkParams), zav::host::WriteInkParamTable({}));
    store_.Add(103, Kind(ResourceKind::InkParams), zav::host::WriteInkParamTable({}));
    callbacks_ = store_.Callbacks();
    pool_ = zav::CreatePool(callbacks_.allocate, callbacks_.free);
    ASSERT_NE(pool_, nullptr);
    // Pass 0 asks for document type 0, "text". The -1 in pass 1 switches the second pass off, so a
    // set has one row unless a test puts 1 there, which asks for "photo" as well.
    options_[zav::OptionWord::DocTypePass0] = 0;
    options_[zav::OptionWord::DocTypePass1] = static_cast<uint32_t>(-1);
  }
  // The pool goes first, because what a test left in it still counts as live until then. Sets that
  // were refused or never freed are covered by this step. The balance of the store is a separate
  // matter: destroying the pool gives no resource back to the host, so the code under test must
  // have done so.
  void TearDown() override {
    if (pool_) zav::DestroyPool(pool_);
    EXPECT_EQ(zav::host::Ledger().liveBlocks, liveBefore_);
    EXPECT_TRUE(store_.Balanced()) << "every fetched resource goes back to the host";
  }

  void AddResources(const ModeRow& row, uint32_t shift) {
    store_.Add(row.colorTableId + shift, Kind(ResourceKind::ColorTable),
               zav::host::WriteColourTable(zav::host::SimpleColourTable(3, kInks)));
    store_.Add(row.colourDotSeparationId + shift, Kind(ResourceKind::DotSeparation),
               DotSeparation());
    // The matrix-id table has to name a matrix that is stored under the shifted id too: shift 0
    // names matrix 10, and shift 100 names matrix 110.
    store_.Add(row.matrixIdTableId + shift, Kind(ResourceKind::MatrixIdTable),
               MatrixIds(static_cast<uint16_t>(10 + shift)));
    store_.Add(10 + shift, Kind(ResourceKind::ThresholdMatrix), Matrix());
    store_.Add(row.offsetRecordId + shift, Kind(ResourceKind::MatrixOffsets), Offsets());
  }

  // A mode table of these rows: the second ("photo") answers the second document type.
  void Table(const std::vector<ModeRow>& rows) {
    ModeTableDescription description;
    description.colourDocTypes = {"text", "photo"};
    description.rows = rows;
    store_.Add(zav::kModeTableId, static_cast<uint32_t>(zav::ResourceKind::ModeTable),
               zav::host::WriteModeTable(description));
  }
  static ModeRow Photo() {
    ModeRow row;
    row.docType = "photo";
    return row;
  }

  // The ink set comes back through inkSet_ and not as part of the returned set, so tests check it
  // on the fixture. A null result means failure, and the last error may then hold the cause.
  zav::ParameterSet* Build() {
    const OutputFormat output = Output();
    ParameterRecord record{};
    return zav::BuildParameterSet(&inkSet_, output, record, options_, callbacks_, pool_);
  }

  zav::host::ResourceStore store_;
  ClientCallbacks callbacks_{};
  zav::MemoryPool* pool_ = nullptr;
  zav::SeparationOptions options_{};
  zav::InkSetRecord* inkSet_ = nullptr;
  uint64_t liveBefore_ = 0;
};

TEST_F(ParameterSetBuild, OneRowLoadsEverythingItNames) {
  ModeRow row;
  // Code 0 stands at index 3 of the ink set's codes, and the row's number 7 is expected in its
  // place below.
  row.inkSet = "7";
  row.inkParamId = 3;
  Table({row});
  zav::ParameterSet* set = Build();
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->rowCount, 1);
  EXPECT_NE(set->colorTable[0], nullptr);
  EXPECT_NE(set->dotSeparation[0], nullptr);
  EXPECT_EQ(set->secondDotSeparation[0], nullptr);
  EXPECT_NE(set->inkParams[0], nullptr);
  EXPECT_NE(set->matrixSet[0], nullptr);
  EXPECT_EQ(set->directory, nullptr) << "the host has no directory";
  // A missing directory is tolerated: the host is asked once, answers with nothing, and the set is
  // built with a null directory.
  EXPECT_EQ(store_.Requests(zav::kInkValueDirectoryId, Kind(ResourceKind::InkValueDirectory)), 1u);
  EXPECT_EQ(set->pool, pool_);
  EXPECT_EQ(set->toInteger, callbacks_.toInteger);

  ASSERT_NE(inkSet_, nullptr);
  EXPECT_EQ(inkSet_->outputCodes[3], 7) << "the row's ink-set number stands in for code 0";
  EXPECT_EQ(zav::LastErrorCode(), 0u);
  EXPECT_EQ(zav::FreeParameterSet(set), 0u);
}

// Two rows with equal ids must point to the same objects and not to equal copies, which is why
// pointers are compared. The selected rows themselves stay separate. The fetch count shows that
// the second row caused no second read of the colour table.
TEST_F(ParameterSetBuild, RowsWithTheSameIdsShareEveryObject) {
  ModeRow text;
  text.secondDotSeparationId = 2;
  text.inkParamId = 3;
  ModeRow photo = text;
  photo.docType = "photo";
  Table({text, photo});
  options_[zav::OptionWord::DocTypePass1] = 1;
  zav::ParameterSet* set = Build();
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->rowCount, 2);
  EXPECT_NE(set->selected[0], set->selected[1]);
  EXPECT_EQ(set->colorTable[0], set->colorTable[1]);
  EXPECT_EQ(set->dotSeparation[0], set->dotSeparation[1]);
  EXPECT_EQ(set->secondDotSeparation[0], set->secondDotSeparation[1]);
  EXPECT_EQ(set->inkParams[0], set->inkParams[1]);
  EXPECT_EQ(set->matrixSet[0], set->matrixSet[1]);
  EXPECT_EQ(store_.Fetches(1, Kind(ResourceKind::ColorTable)), 1u);
  // A shared object freed twice would make the pool answer that it has no such block.
  EXPECT_EQ(zav::FreeParameterSet(set), 0u);
}

// Differing ids lead to objects of the second row's own, while ids left equal are still shared, as
// with the matrix set. The second dot separation is optional for each row by itself, so here the
// first row has none.
TEST_F(ParameterSetBuild, SecondRowMayNameOtherColourTablesAndDotSeparations) {
  ModeRow photo = Photo();
  photo.colorTableId += 100;
  photo.colourDotSeparationId += 100;
  photo.secondDotSeparationId = 102;
  Table({ModeRow{}, photo});
  options_[zav::OptionWord::DocTypePass1] = 1;
  zav::ParameterSet* set = Build();
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->rowCount, 2);
  EXPECT_NE(set->colorTable[1], nullptr);
  EXPECT_NE(set->colorTable[0], set->colorTable[1]);
  EXPECT_NE(set->dotSeparation[0], set->dotSeparation[1]);
  EXPECT_NE(set->secondDotSeparation[1], nullptr);
  EXPECT_EQ(set->secondDotSeparation[0], nullptr);
  EXPECT_EQ(set->matrixSet[0], set->matrixSet[1]);
  EXPECT_EQ(zav::FreeParameterSet(set), 0u);
}

TEST_F(ParameterSetBuild, SecondRowMayNotNameOtherSharedResources) {
  const struct {
    const char* why;
    int32_t ModeRow::*id;
  } kForbidden[] = {
      {"ink parameter table", &ModeRow::inkParamId},
      {"matrix-id table", &ModeRow::matrixIdTableId},
      {"matrix offset record", &ModeRow::offsetRecordId},
  };
  for (const auto& f : kForbidden) {
    SCOPED_TRACE(f.why);
    zav::ResetLastError();
    ModeRow text;
    text.inkParamId = 3;
    ModeRow photo = text;
    photo.docType = "photo";
    // The ids become 103, 105 and 107, and the store holds a good resource under each. The refusal
    // therefore comes from the rule against differing rows and not from a resource that can't be
    // found.
    photo.*f.id += 100;
    Table({text, photo});
    options_[zav::OptionWord::DocTypePass1] = 1;
    EXPECT_EQ(Build(), nullptr);
    EXPECT_EQ(zav::LastErrorCode(), zav::CodeOf(zav::SelectionError::SharingForbidden));
  }
}

// Some failures record no cause: an ink-set number of -1 and a missing mode table both leave the
// code at 0. A null result is thus the sign of failure, and a code of 0 alone does not mean
// success.
TEST_F(ParameterSetBuild, SelectionAndInkSetFailuresLeaveTheirCause) {
  const struct {
    const char* why;
    std::string inkSet;
    uint32_t outputInkSet;
    uint32_t recorded;
  } kFailures[] = {
      {"an ink-set number of -1", "-1", 1, 0},
      {"an ink set without a record", "1", 21, zav::CodeOf(zav::ParameterSetError::NoInkSet)},
  };
  for (const auto& f : kFailures) {
    SCOPED_TRACE(f.why);
    zav::ResetLastError();
    ModeRow row;
    row.inkSet = f.inkSet;
    Table({row});
    OutputFormat output = Output();
    output.inkSet = f.outputInkSet;
    EXPECT_EQ(
        zav::BuildParameterSet(&inkSet_, output, ParameterRecord{}, options_, callbacks_, pool_),
        nullptr);
    EXPECT_EQ(zav::LastErrorCode(), f.recorded);
  }
  // No mode table at all, and a table without a fitting row.
  store_.Remove(zav::kModeTableId, static_cast<uint32_t>(zav::ResourceKind::ModeTable));
  zav::ResetLastError();
  EXPECT_EQ(Build(), nullptr);
  EXPECT_EQ(zav::LastErrorCode(), 0u);
  // The table's one row is for "photo", while pass 0 asks for "text", so already the first pass
  // finds nothing.
  Table({Photo()});
  EXPECT_EQ(Build(), nullptr);
  EXPECT_EQ(zav::LastErrorCode(), zav::CodeOf(zav::SelectionError::NoMatchFirstPass));
}

TEST_F(ParameterSetBuild, NoResourceSourceIsRecorded) {
  Table({ModeRow{}});
  // The pool was made in SetUp from its own callbacks, so it still works and only the fetching
  // side is missing.
  callbacks_.fetch = nullptr;
  EXPECT_EQ(Build(), nullptr);
  EXPECT_EQ(zav::LastErrorCode(), zav::CodeOf(zav::ParameterSetError::NoResourceSource));
}

TEST_F(ParameterSetBuild, DirectoryIsReadWhenTheHostHasOne) {
  Table({ModeRow{}});
  zav::host::InkValueDirectoryDescription directory;
  directory.microNames = {{"normal", 1}};
  directory.inkSetNames = {{"1", 1}};
  store_.Add(zav::kInkValueDirectoryId, Kind(ResourceKind::InkValueDirectory),
             zav::host::WriteInkValueDirectory(directory));
  zav::ParameterSet* set = Build();
  ASSERT_NE(set, nullptr);
  EXPECT_NE(set->directory, nullptr);
  EXPECT_EQ(zav::FreeParameterSet(set), 0u);

  // One that is there but does not read fails the set.
  store_.Add(zav::kInkValueDirectoryId, Kind(ResourceKind::InkValueDirectory),
             {'H', 'L', '<', 'x'});
  EXPECT_EQ(Build(), nullptr);
  EXPECT_EQ(zav::LastErrorCode(), 4751u) << "the reader's own cause";
}

// The loading codes themselves, on a set whose rows are given directly.
class ModeResourceLoading : public ParameterSetBuild {
 protected:
  // Sets up by hand the members that loading uses, without selecting rows from a mode table. Each
  // call makes a new set and source in the same pool and doesn't free them; DestroyPool takes the
  // memory back later. The balance check in TearDown then holds LoadModeResources to returning
  // what it fetched, after success and failure alike.
  uint32_t Load(const zav::SelectedMode& first, const zav::SelectedMode* second = nullptr) {
    zav::ParameterSet* set = zav::New<zav::ParameterSet>(pool_);
    set->source = zav::CreateResourceSource(callbacks_.fetch, callbacks_.release,
                                            callbacks_.context, callbacks_.copy, pool_);
    set->compareBytes = callbacks_.compareBytes;
    set->compareMemory = callbacks_.compareMemory;
    set->toInteger = callbacks_.toInteger;
    set->pool = pool_;
    // The set stores pointers to the rows and not copies, so the rows are kept in the fixture and
    // stay alive after Load returns.
    modes_[0] = first;
    set->selected[0] = &modes_[0];
    set->rowCount = 1;
    if (second) {
      modes_[1] = *second;
      set->selected[1] = &modes_[1];
      set->rowCount = 2;
    }
    inkSet_ = zav::BuildInkSetRecord(1, 1, 0, pool_);
    return zav::LoadModeResources(set, inkSet_);
  }
  static zav::SelectedMode Mode() {
    zav::SelectedMode mode{};
    // The ids are those SetUp stores with shift 0. The two ids of -1 mean that the mode has no ink
    // parameter table and no second dot separation, which is no error.
    mode.colorTableId = 1;
    mode.inkParamId = -1;
    mode.dotSeparationId = 2;
    mode.secondDotSeparationId = -1;
    mode.matrixIdTableId = 5;
    mode.offsetRecordId = 7;
    return mode;
  }

  zav::SelectedMode modes_[2];
};

TEST_F(ModeResourceLoading, EachMissingOrRefusedResourceHasItsCode) {
  // Ids 40 to 42 can be fetched but hold bytes their readers refuse, while id 30 is stored under
  // no kind. This separates the "not fetched" codes from the "refused" ones.
  store_.Add(40, Kind(ResourceKind::ColorTable), {'X', 'X', 0, 0});
  store_.Add(41, Kind(ResourceKind::DotSeparation), {0, 0, 0, 0, 0, 0, 0, 0});
  store_.Add(42, Kind(ResourceKind::InkParams), {0, 0, 0, 0, 0, 0, 0, 0});
  using E = zav::ParameterSetError;
  const struct {
    const char* why;
    int32_t zav::SelectedMode::*id;
    int32_t value;
    E code;
  } kCases[] = {
      {"no colour table", &zav::SelectedMode::colorTableId, 30, E::ColorTableNotFetched},
      {"a colour table that does not read", &zav::SelectedMode::colorTableId, 40,
       E::ColorTableRefused},
      {"no dot separation", &zav::SelectedMode::dotSeparationId, 30, E::DotSeparationNotFetched},
      {"a dot separation that does not read", &zav::SelectedMode::dotSeparationId, 41,
       E::DotSeparationRefused},
      {"no second dot separation", &zav::SelectedMode::secondDotSeparationId, 30,
       E::SecondDotSeparationNotFetched},
      {"a second dot separation that does not read", &zav::SelectedMode::secondDotSeparationId, 41,
       E::SecondDotSeparationRefused},
      {"no ink parameter table", &zav::SelectedMode::inkParamId, 30, E::InkParamsNotFetched},
      {"an ink parameter table that does not read", &zav::SelectedMode::inkParamId, 42,
       E::InkParamsRefused},
      {"no matrix-id table", &zav::SelectedMode::matrixIdTableId, 30, E::MatrixSetRefused},
      {"no offset record", &zav::SelectedMode::offsetRecordId, 30, E::MatrixSetRefused},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    zav::SelectedMode mode = Mode();
    // Changes a single id of a mode that otherwise loads, so the code can only come from that
    // resource. A missing matrix-id table and a missing offset record share one code, since both
    // belong to building the matrix set.
    mode.*c.id = c.value;
    EXPECT_EQ(Load(mode), zav::CodeOf(c.code));
  }
  // The unchanged mode has to load without error, otherwise the codes above could have come from a
  // fault common to all cases.
  EXPECT_EQ(Load(Mode()), 0u);
}

// The first row is complete here, and the second differs from it in one id. Ids 3, 105 and 107 do
// exist, so those cases are refused for differing and not for being missing. Naming an ink
// parameter table where the first row has none counts as a difference too. A missing second dot
// separation gives DotSeparationNotFetched, unlike in the first row, where it has its own code.
TEST_F(ModeResourceLoading, SecondRowCodes) {
  using E = zav::ParameterSetError;
  const struct {
    const char* why;
    int32_t zav::SelectedMode::*id;
    int32_t value;
    E code;
  } kCases[] = {
      {"another colour table that is missing", &zav::SelectedMode::colorTableId, 30,
       E::ColorTableNotFetched},
      {"another dot separation that is missing", &zav::SelectedMode::dotSeparationId, 30,
       E::DotSeparationNotFetched},
      {"another second dot separation that is missing", &zav::SelectedMode::secondDotSeparationId,
       30, E::DotSeparationNotFetched},
      {"another ink parameter table", &zav::SelectedMode::inkParamId, 3, E::InkParamsMayNotDiffer},
      {"another matrix-id table", &zav::SelectedMode::matrixIdTableId, 105,
       E::MatricesMayNotDiffer},
      {"another offset record", &zav::SelectedMode::offsetRecordId, 107, E::MatricesMayNotDiffer},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    zav::SelectedMode second = Mode();
    second.*c.id = c.value;
    EXPECT_EQ(Load(Mode(), &second), zav::CodeOf(c.code));
  }
}

// The checks run in a fixed order: both pointers first, then the row count, then the row pointer
// itself. A null ink set gives the same code as a null set. The empty set has no source or pool,
// so these answers must come before either is used.
TEST_F(ModeResourceLoading, ArgumentsAndRows) {
  using E = zav::ParameterSetError;
  zav::ParameterSet empty{};
  EXPECT_EQ(zav::LoadModeResources(nullptr, nullptr), zav::CodeOf(E::NoSet));
  inkSet_ = zav::BuildInkSetRecord(1, 1, 0, pool_);
  EXPECT_EQ(zav::LoadModeResources(&empty, nullptr), zav::CodeOf(E::NoSet));
  EXPECT_EQ(zav::LoadModeResources(&empty, inkSet_), zav::CodeOf(E::NoRows));
  empty.rowCount = 1;
  EXPECT_EQ(zav::LoadModeResources(&empty, inkSet_), zav::CodeOf(E::NoRow));
}

// Releasing reports what is lacking through its return value: the set, its source, then its mode
// table. The refused sets stay in the pool, and TearDown's DestroyPool clears them away.
TEST_F(ParameterSetBuild, ReleaseRefusesIncompleteSets) {
  EXPECT_EQ(zav::FreeParameterSet(nullptr), zav::CodeOf(zav::ParameterSetError::NullSet));
  zav::ParameterSet* noSource = zav::New<zav::ParameterSet>(pool_);
  EXPECT_EQ(zav::FreeParameterSet(noSource), zav::CodeOf(zav::ParameterSetError::NoSource));
  zav::ParameterSet* noTable = zav::New<zav::ParameterSet>(pool_);
  noTable->pool = pool_;
  noTable->source = zav::CreateResourceSource(callbacks_.fetch, callbacks_.release,
                                              callbacks_.context, callbacks_.copy, pool_);
  EXPECT_EQ(zav::FreeParameterSet(noTable), zav::CodeOf(zav::ModeTableError::NoTable));
}

TEST_F(ParameterSetBuild, FailedAllocationsFailTheBuildAndReleaseEveryResource) {
  ModeRow text;
  text.inkParamId = 3;
  ModeRow photo = text;
  photo.docType = "photo";
  // A second colour table gives the build more objects to allocate, and so more places to fail
  // with the first row's objects already loaded. The directory below is empty but present, so that
  // its reading is covered as well.
  photo.colorTableId += 100;
  Table({text, photo});
  options_[zav::OptionWord::DocTypePass1] = 1;
  zav::host::InkValueDirectoryDescription directory;
  store_.Add(zav::kInkValueDirectoryId, Kind(ResourceKind::InkValueDirectory),
             zav::host::WriteInkValueDirectory(directory));
  zav::DestroyPool(pool_);
  // Each run below makes a pool of its own. The null pointer keeps TearDown from destroying the
  // fixture's pool a second time.
  pool_ = nullptr;

  const uint64_t runs = zav::host::ForEachFailingAllocation(
      [&](uint64_t) {
        // Counts start afresh for each run, so an imbalance is reported for the allocation that
        // caused it.
        store_.ResetCounts();
        const uint64_t before = zav::host::Ledger().liveBlocks;
        zav::MemoryPool* pool = zav::CreatePool(callbacks_.allocate, callbacks_.free);
        if (!pool) return;
        zav::InkSetRecord* inkSet = nullptr;
        zav::ParameterSet* set = zav::BuildParameterSet(&inkSet, Output(), ParameterRecord{},
                                                        options_, callbacks_, pool);
        if (zav::host::Ledger().failures) {
          EXPECT_EQ(set, nullptr);
        } else {
          ASSERT_NE(set, nullptr);
          EXPECT_EQ(set->rowCount, 2);
          EXPECT_NE(set->directory, nullptr);
          EXPECT_EQ(zav::FreeParameterSet(set), 0u);
        }
        // Checked before the pool is destroyed and for both outcomes: a build that fails halfway
        // must already have returned its fetched resources, and can't leave that to the caller,
        // who only gets a null pointer.
        EXPECT_TRUE(store_.Balanced());
        zav::DestroyPool(pool);
        EXPECT_EQ(zav::host::Ledger().liveBlocks, before);
      },
      /*fromThenOn=*/false);
  EXPECT_GT(runs, 10u);
}

}  // namespace
