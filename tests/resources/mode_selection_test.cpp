/*
 * Parses small mode tables written by the host writer and checks which row is selected for an
 * output format. Select tries a single search and returns the first fitting row, while
 * SelectRecords runs the passes named by the two document type options, stores the modes in set_
 * and refuses a pass that more than one row fits. Fitting describes an output that a default row
 * of Catalogue matches, and most tests change one side of that pair. The parsed tables and
 * selected modes come from the pool, which lives as long as the test.
 */
#include "resources/mode_selection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/last_error.h"
#include "host/callbacks.h"
#include "host/mode_table_writer.h"
#include "resources/parameter_set.h"

namespace {

using zav::host::ModeRow;
using zav::host::ModeTableDescription;

// Two halftone modes, three media from index 1, two colour document types and one mono one.
ModeTableDescription Catalogue(std::vector<ModeRow> rows) {
  // Rows name their entries by text, while an output format gives positions in these lists. Media
  // count from 1, so 1 is "plain", 3 is "matte" and 0 matches nothing; the other lists count from
  // 0.
  ModeTableDescription description;
  description.halftones = {"screen", "diffuse"};
  description.mediaStart = 1;
  description.media = {"plain", "glossy", "matte"};
  description.colourDocTypes = {"text", "photo"};
  description.monoDocTypes = {"grey"};
  description.rows = std::move(rows);
  return description;
}

// The output format that the default row of Catalogue fits, for document type 0.
OutputFormat Fitting() {
  OutputFormat output{};
  // 1 is a colour ink set, so docType below is a position in the colour list and means "text".
  // With 0 it would be looked up in the mono list.
  output.inkSet = 1;
  output.media = 1;
  output.docType = 0;
  output.subType = 0;
  output.halftone = 0;
  output.hRes = 360;
  output.vRes = 360;
  output.outBit = 1;
  return output;
}

class ModeSelection : public ::testing::Test {
 protected:
  void SetUp() override {
    pool_ = zav::CreatePool(callbacks_.allocate, callbacks_.free);
    ASSERT_NE(pool_, nullptr);
    // A code left by an earlier test would break the checks that nothing was recorded.
    zav::ResetLastError();
    // SelectModeRecords has no parameters for callbacks and takes these from the set.
    set_.copyString = callbacks_.copyString;
    set_.toInteger = callbacks_.toInteger;
    options_ = {};
    options_[zav::OptionWord::DocTypePass0] = 0;
    // -1 means no document type. The option words are unsigned, hence the cast.
    options_[zav::OptionWord::DocTypePass1] = static_cast<uint32_t>(-1);
  }
  void TearDown() override { zav::DestroyPool(pool_); }

  const zav::ModeTable* Table(const ModeTableDescription& description) {
    // Stored in the fixture because the parser gets only a view of the text.
    texts_.push_back(zav::host::WriteModeTableText(description));
    const std::string& text = texts_.back();
    return zav::ParseModeTable(
        zav::Bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size()), pool_,
        {callbacks_.compareStrings, callbacks_.copyString, callbacks_.toInteger,
         callbacks_.stringLength});
  }
  const zav::SelectedMode* Select(const zav::ModeTable* table, const OutputFormat& output) {
    return zav::SelectModeRow(*table, output, 1, pool_, callbacks_.copyString,
                              callbacks_.toInteger);
  }
  uint32_t SelectRecords(const zav::ModeTable* table, const OutputFormat& output) {
    return zav::SelectModeRecords(&set_, table, &output, &options_, pool_);
  }
  // Sets the document type of each pass, with -1 for none.
  void Passes(int32_t first, int32_t second) {
    options_[zav::OptionWord::DocTypePass0] = static_cast<uint32_t>(first);
    options_[zav::OptionWord::DocTypePass1] = static_cast<uint32_t>(second);
  }

  ClientCallbacks callbacks_ = zav::host::StandardCallbacks();
  zav::MemoryPool* pool_ = nullptr;
  zav::ParameterSet set_{};
  zav::SeparationOptions options_{};
  std::vector<std::string> texts_;
};

TEST_F(ModeSelection, SelectedModeCarriesTheRowsIdsAndTexts) {
  ModeRow other;
  // Fits in everything but the media, so the search has to pass over this row to reach the next
  // one.
  other.media = "glossy";
  other.colorTableId = 99;
  ModeRow row;
  row.colorTableId = 21;
  row.inkParamId = 22;
  row.colourDotSeparationId = 23;
  row.monoDotSeparationId = 24;
  row.secondDotSeparationId = 0;  // below 1: none
  row.matrixIdTableId = 25;
  row.offsetRecordId = 26;
  row.inkSet = std::to_string(7);
  row.micro = "fine";
  row.colourDbg0 = 10;
  row.colourDbg255 = 240;
  row.monoDbg0 = 3;
  row.monoDbg255 = 4;
  ModeRow later = row;
  // Fits as well as the row before it and differs in the id, which shows that the earlier one is
  // taken.
  later.colorTableId = 77;
  const zav::ModeTable* table = Table(Catalogue({other, row, later}));
  ASSERT_NE(table, nullptr);

  const zav::SelectedMode* mode = Select(table, Fitting());
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(mode->colorTableId, 21) << "the first fitting row";
  EXPECT_EQ(mode->inkParamId, 22);
  // The mono column holds 24, so the wrong column would be noticed; the gains below are likewise
  // 10 and 240 instead of 3 and 4.
  EXPECT_EQ(mode->dotSeparationId, 23) << "the colour column for a colour ink set";
  EXPECT_EQ(mode->secondDotSeparationId, -1);
  EXPECT_EQ(mode->matrixIdTableId, 25);
  EXPECT_EQ(mode->offsetRecordId, 26);
  EXPECT_EQ(mode->inkSetNumber, 7);
  EXPECT_STREQ(mode->inkSetText, "7");
  EXPECT_STREQ(mode->microText, "fine");
  EXPECT_EQ(mode->gainAt0, 10);
  EXPECT_EQ(mode->gainAt255, 240);
}

TEST_F(ModeSelection, FieldsByInkSetKind) {
  ModeRow row;
  row.colourDotSeparationId = 23;
  row.monoDotSeparationId = 24;
  row.colourDbg0 = 10;
  row.monoDbg0 = 3;
  ModeRow both = row;
  // When this shared column is filled, it goes before the colour and mono columns, 23 and 24.
  both.dotSeparationId = 30;
  both.secondDotSeparationId = 31;
  const zav::ModeTable* table = Table(Catalogue({row, both}));
  ASSERT_NE(table, nullptr);
  const auto field = [&](int r, bool colour, zav::ModeRowField f) {
    return zav::GetModeRowField({&table->rows[r], colour}, callbacks_.toInteger, f);
  };
  EXPECT_EQ(field(0, true, zav::ModeRowField::DotSeparationId), 23);
  EXPECT_EQ(field(0, false, zav::ModeRowField::DotSeparationId), 24);
  EXPECT_EQ(field(0, false, zav::ModeRowField::Dbg0), 3);
  EXPECT_EQ(field(1, false, zav::ModeRowField::DotSeparationId), 30) << "SMB-ID serves both";
  EXPECT_EQ(field(1, true, zav::ModeRowField::SecondDotSeparationId), 31);
  // A field number that is not known gives -1, as does a missing row below.
  EXPECT_EQ(field(0, true, static_cast<zav::ModeRowField>(7)), -1);
  EXPECT_EQ(
      zav::GetModeRowField({nullptr, true}, callbacks_.toInteger, zav::ModeRowField::ColorTableId),
      -1);
}

TEST_F(ModeSelection, EveryMatchedWordMustAgree) {
  const zav::ModeTable* table = Table(Catalogue({ModeRow{}}));
  ASSERT_NE(table, nullptr);
  // The unchanged output must fit first, so that each null result below can be put down to the one
  // changed word.
  ASSERT_NE(Select(table, Fitting()), nullptr);
  const struct {
    const char* why;
    // A pointer to member lets one loop change a different word of the output in each case.
    uint32_t OutputFormat::*word;
    uint32_t value;
  } kMismatches[] = {
      {"media", &OutputFormat::media, 2},
      {"media before the list's start", &OutputFormat::media, 0},
      {"document type", &OutputFormat::docType, 1},
      {"subtype", &OutputFormat::subType, 1},
      {"halftone mode", &OutputFormat::halftone, 1},
      {"horizontal resolution", &OutputFormat::hRes, 720},
      {"vertical resolution", &OutputFormat::vRes, 720},
      {"output mode", &OutputFormat::outBit, 2},
      {"mono ink set reads the mono document types", &OutputFormat::inkSet, 0},
  };
  for (const auto& m : kMismatches) {
    SCOPED_TRACE(m.why);
    OutputFormat output = Fitting();
    // The dot binds more tightly than the pointer-to-member operator, so m.word is read first and
    // then applied to output.
    output.*m.word = m.value;
    EXPECT_EQ(Select(table, output), nullptr);
  }
  // Words that are not matched.
  OutputFormat output = Fitting();
  output.scaleCode = 2;
  output.reserved8 = 5;
  EXPECT_NE(Select(table, output), nullptr);
}

TEST_F(ModeSelection, MonoInkSetMatchesItsOwnDocumentTypes) {
  ModeRow mono;
  mono.docType = "grey";
  mono.monoDotSeparationId = 8;
  const zav::ModeTable* table = Table(Catalogue({mono}));
  OutputFormat output = Fitting();
  // The same docType 0 now means "grey", the first mono document type, and the dot separation
  // comes from the mono column.
  output.inkSet = 0;
  const zav::SelectedMode* mode = Select(table, output);
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(mode->dotSeparationId, 8);
}

TEST_F(ModeSelection, OnePassWithoutASecondDocumentType) {
  const zav::ModeTable* table = Table(Catalogue({ModeRow{}}));
  for (int32_t second : {-1, 0}) {  // none, or the first again
    SCOPED_TRACE(second);
    // The first round filled in the row count and the selected mode, which would hide a second
    // round that did nothing. Clearing the set also removes the callbacks, so they are put back.
    set_ = {};
    set_.copyString = callbacks_.copyString;
    set_.toInteger = callbacks_.toInteger;
    Passes(0, second);
    EXPECT_EQ(SelectRecords(table, Fitting()), 0u);
    EXPECT_EQ(set_.rowCount, 1);
    EXPECT_NE(set_.selected[0], nullptr);
    EXPECT_EQ(set_.selected[1], nullptr);
  }
}

TEST_F(ModeSelection, SecondDocumentTypeSelectsASecondRow) {
  ModeRow text;
  ModeRow photo;
  photo.docType = "photo";
  photo.colorTableId = 40;
  const zav::ModeTable* table = Table(Catalogue({text, photo}));
  // The output format keeps docType 0 for both passes. The second row can be found only because
  // each pass uses the type from its own option word.
  Passes(0, 1);
  ASSERT_EQ(SelectRecords(table, Fitting()), 0u);
  ASSERT_EQ(set_.rowCount, 2);
  // The text row keeps the default id 1, which tells it from the 40 of the photo row.
  EXPECT_EQ(set_.selected[0]->colorTableId, 1);
  EXPECT_EQ(set_.selected[1]->colorTableId, 40);
}

TEST_F(ModeSelection, NoPassWhenTheFirstDocumentTypeIsNone) {
  const zav::ModeTable* table = Table(Catalogue({ModeRow{}}));
  Passes(-1, 0);
  // A first type of none ends the selection, even though the second is valid. Success therefore
  // does not promise a selected mode, and callers need rowCount.
  EXPECT_EQ(SelectRecords(table, Fitting()), 0u);
  EXPECT_EQ(set_.rowCount, 0);
  EXPECT_EQ(zav::LastErrorCode(), 0u);
}

TEST_F(ModeSelection, FailedPassesRecordTheirCause) {
  ModeRow photo;
  photo.docType = "photo";
  const struct {
    const char* why;
    std::vector<ModeRow> rows;
    int32_t second;
    // The return value gives the kind of failure, 4131 for no row and 4132 for several. The
    // recorded code is more exact for a missing row, 4151 in the first pass and 4153 in the
    // second, but is 4152 for several rows in either pass.
    uint32_t returned, recorded;
  } kFailures[] = {
      {"no row at all", {}, -1, 4131, 4151},
      {"no row for the first pass", {photo}, -1, 4131, 4151},
      {"no row for the second pass", {ModeRow{}}, 1, 4131, 4153},
      {"two rows for the first pass", {ModeRow{}, ModeRow{}}, -1, 4132, 4152},
      {"two rows for the second pass", {ModeRow{}, photo, photo}, 1, 4132, 4152},
  };
  for (const auto& f : kFailures) {
    SCOPED_TRACE(f.why);
    zav::ResetLastError();
    Passes(0, f.second);
    // set_ is not cleared between the cases, so only the two codes are compared and not its
    // contents.
    EXPECT_EQ(SelectRecords(Table(Catalogue(f.rows)), Fitting()), f.returned);
    EXPECT_EQ(zav::LastErrorCode(), f.recorded);
  }
}

TEST_F(ModeSelection, NullArgumentsAreRefused) {
  const zav::ModeTable* table = Table(Catalogue({ModeRow{}}));
  const OutputFormat output = Fitting();
  const uint32_t kNull = zav::CodeOf(zav::SelectionError::NullArgument);
  EXPECT_EQ(zav::SelectModeRecords(nullptr, table, &output, &options_, pool_), kNull);
  EXPECT_EQ(zav::SelectModeRecords(&set_, nullptr, &output, &options_, pool_), kNull);
  EXPECT_EQ(zav::SelectModeRecords(&set_, table, nullptr, &options_, pool_), kNull);
  EXPECT_EQ(zav::SelectModeRecords(&set_, table, &output, nullptr, pool_), kNull);
  // Null arguments show only in the return value; nothing is recorded.
  EXPECT_EQ(zav::LastErrorCode(), 0u);
}

TEST_F(ModeSelection, UnallocatedModeIsReported) {
  // The table is parsed before the failure is armed, so that the failing allocation falls into the
  // selection.
  const zav::ModeTable* table = Table(Catalogue({ModeRow{}}));
  zav::host::FailAllocationOnce(1);
  EXPECT_EQ(SelectRecords(table, Fitting()), zav::CodeOf(zav::SelectionError::NoSelectedMode));
  // Ends the arrangement here, so that no allocation in a later test can be made to fail by it.
  zav::host::StopFailingAllocations();
  EXPECT_EQ(zav::LastErrorCode(), 0u);
}

}  // namespace
