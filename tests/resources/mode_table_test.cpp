/*
 * Checks how ParseModeTable turns a mode table's text into rows, list indices and error codes.
 * Texts come from the host-side writer for a round trip, or from Table and CrLfLines where a test
 * needs odd or broken lines. The fixture clears the last error, makes a pool, and its Parse
 * overloads hand the kept text to the parser with the host's callbacks. A refused text gives a
 * null table; the last-error code then tells a crossed count limit from a format fault, which
 * records 0. Most limits are tried on both sides, and the last test makes allocations fail.
 */
#include "resources/mode_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/last_error.h"
#include "host/callbacks.h"
#include "host/mode_table_writer.h"

namespace {

using zav::host::CrLfLines;
using zav::host::ModeRow;
using zav::host::ModeTableDescription;

// Tables returned by Parse are not freed one by one. DestroyPool in TearDown takes back what the
// pool still holds, so a table pointer must not be used once the test body has ended. A test may
// parse several times into the same pool.
class ModeTableParse : public ::testing::Test {
 protected:
  // The last error is kept outside the fixture and would carry over from an earlier test, so it is
  // cleared here. Checks that compare LastErrorCode with 0 depend on this.
  void SetUp() override {
    pool_ = zav::CreatePool(callbacks_.allocate, callbacks_.free);
    ASSERT_NE(pool_, nullptr);
    zav::ResetLastError();
  }
  void TearDown() override { zav::DestroyPool(pool_); }

  const zav::ModeTable* Parse(const std::string& text) {
    // The view below is built on the kept copy and not on the argument, which is often a temporary
    // such as the result of Table(...). The bytes are passed with an explicit length, so a text
    // may also hold a zero byte.
    texts_.push_back(text);
    const std::string& kept = texts_.back();
    const zav::Bytes bytes(reinterpret_cast<const uint8_t*>(kept.data()), kept.size());
    return zav::ParseModeTable(bytes, pool_,
                               {callbacks_.compareStrings, callbacks_.copyString,
                                callbacks_.toInteger, callbacks_.stringLength});
  }
  const zav::ModeTable* Parse(const ModeTableDescription& description) {
    return Parse(zav::host::WriteModeTableText(description));
  }

  ClientCallbacks callbacks_ = zav::host::StandardCallbacks();
  zav::MemoryPool* pool_ = nullptr;
  std::vector<std::string> texts_;
};

// A table of hand-made lines: version, comment, columns, rows, closing line, lists A to D.
std::string Table(const std::string& columns, const std::vector<std::string>& rows,
                  const std::string& media = "plain", const std::string& docTypes = "text") {
  // Table("CMM-ID", {"1"}) gives nine lines: "//5100", "comment", "CMM-ID", "1", "//", "screen",
  // "plain", "text", "text". The docTypes argument fills both list C and list D. The media
  // argument is list B and may carry its own CR LF, which is how tests spread that list over two
  // lines.
  std::vector<std::string> lines = {"//5100", "comment", columns};
  lines.insert(lines.end(), rows.begin(), rows.end());
  for (const std::string& line :
       {std::string("//"), std::string("screen"), media, docTypes, docTypes})
    lines.push_back(line);
  return CrLfLines(lines);
}

// Words(3, "k") gives "k0 k1 k2", and an empty stem gives bare numbers. Blanks go only between
// words, so count is exactly the number of words and can be set right at a limit.
std::string Words(int count, const std::string& stem) {
  std::string line;
  for (int i = 0; i < count; ++i) line += (i ? " " : "") + stem + std::to_string(i);
  return line;
}

// Nearly every field of the second row gets a value of its own, so two columns swapped between
// writer and parser show up as a wrong number instead of passing by chance.
TEST_F(ModeTableParse, WrittenRowsReadBack) {
  ModeTableDescription description;
  description.halftones = {"screen", "diffuse"};
  description.media = {"plain", "glossy"};
  description.colourDocTypes = {"text", "photo"};
  description.monoDocTypes = {"mono"};
  ModeRow row;
  row.colorTableId = 11;
  row.inkParamId = 12;
  row.colourDotSeparationId = 13;
  row.monoDotSeparationId = 14;
  row.dotSeparationId = 15;
  row.secondDotSeparationId = 16;
  row.matrixIdTableId = 17;
  row.offsetRecordId = 18;
  row.inkSet = "44";
  row.micro = "fine";
  row.halftone = "diffuse";
  row.media = "glossy";
  row.hRes = 720;
  row.vRes = 1440;
  row.docType = "photo";
  row.subType = 3;
  row.outBit = 34;
  row.colourDbg0 = 10;
  row.colourDbg255 = 240;
  row.monoDbg0 = 5;
  row.monoDbg255 = 250;
  // The default row goes first, which puts the checked row at index 1. Reading it correctly needs
  // the parser to advance from one row to the next.
  description.rows = {ModeRow{}, row};

  const zav::ModeTable* table = Parse(description);
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->rowCount, 2);
  const zav::ModeTableRow& r = table->rows[1];
  EXPECT_EQ(r.colorTableId, 11);
  EXPECT_EQ(r.inkParamId, 12);
  EXPECT_EQ(r.colourDotSeparationId, 13);
  EXPECT_EQ(r.monoDotSeparationId, 14);
  EXPECT_EQ(r.dotSeparationId, 15);
  EXPECT_EQ(r.secondDotSeparationId, 16);
  EXPECT_EQ(r.matrixIdTableId, 17);
  EXPECT_EQ(r.offsetRecordId, 18);
  EXPECT_STREQ(r.inkSetText, "44");
  EXPECT_STREQ(r.microText, "fine");
  // Names come back as zero-based positions in their lists. "diffuse", "glossy" and "photo" each
  // stand second in the description above, so all three read 1.
  EXPECT_EQ(r.halftone, 1);
  EXPECT_EQ(r.media, 1);
  EXPECT_EQ(r.hRes, 720);
  EXPECT_EQ(r.vRes, 1440);
  EXPECT_EQ(r.colourDocType, 1);
  EXPECT_EQ(r.monoDocType, -1) << "photo is no mono document type";
  EXPECT_EQ(r.subType, 3);
  EXPECT_EQ(r.outBit, 34);
  EXPECT_EQ(r.colourDbg0, 10);
  EXPECT_EQ(r.colourDbg255, 240);
  EXPECT_EQ(r.monoDbg0, 5);
  EXPECT_EQ(r.monoDbg255, 250);
  // The default row's document type is found first in the colour list and not at all in the mono
  // list. One DocType word is looked up in both lists, and a miss in one of them is no error.
  EXPECT_EQ(table->rows[0].monoDocType, -1);
  EXPECT_EQ(table->rows[0].colourDocType, 0);
  EXPECT_EQ(zav::LastErrorCode(), 0u);
}

// In the first row the words 2, x, 7, 8, plain fall under OUT_BIT, unknown, CMM-ID, CMM-ID, media,
// so outBit is 2, colorTableId is 7 and not 8, and "plain" is media 0. The second row stops after
// three words: its 1 still lands under the first CMM-ID, and media reads as absent.
TEST_F(ModeTableParse, ColumnsAreMatchedByPosition) {
  // Keys in any order, separated by runs of blanks and tabs; unknown keys are skipped, the first
  // of a repeated key wins, and absent keys read -1.
  const zav::ModeTable* table =
      Parse(Table("  OUT_BIT \t\tunknown CMM-ID CMM-ID   media", {"\t 2  x 7 8 plain  ", "9 x 1"}));
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->rowCount, 2);
  EXPECT_EQ(table->rows[0].outBit, 2);
  EXPECT_EQ(table->rows[0].colorTableId, 7);
  EXPECT_EQ(table->rows[0].media, 0);
  EXPECT_EQ(table->rows[0].inkParamId, -1);
  EXPECT_EQ(table->rows[0].halftone, -1);
  EXPECT_EQ(table->rows[0].colourDocType, -1);
  EXPECT_STREQ(table->rows[0].inkSetText, "");
  EXPECT_EQ(table->rows[1].colorTableId, 1);
  EXPECT_EQ(table->rows[1].media, -1) << "the row has no word there";
}

// A word counts as a number only if it consists of digits throughout. "12a" gives -1 and not 12,
// and a sign is refused, so "+3" gives -1 as well. Since -1 is also what an absent field reads,
// the two cases can't be told apart from the row.
TEST_F(ModeTableParse, NumbersAreDigitsOnly) {
  const struct {
    const char* word;
    int32_t value;
  } kWords[] = {{"0", 0}, {"1440", 1440}, {"007", 7}, {"-1", -1}, {"12a", -1}, {"+3", -1}};
  for (const auto& w : kWords) {
    SCOPED_TRACE(w.word);
    const zav::ModeTable* table = Parse(Table("H-RES", {w.word}));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows[0].hRes, w.value);
  }
  // A null word takes the same path as a bad one and gives -1.
  EXPECT_EQ(zav::ParseDecimalField(nullptr, callbacks_.toInteger), -1);
}

// An index is the list's start plus the name's position. "2 plain glossy matte" starts at 2, so
// matte is 4, and the number itself is no name. In "plain glossy @" the blank before the @ makes
// an empty third name that uses up index 2, so matte on the next line gets 3.
TEST_F(ModeTableParse, MediaIndicesFollowTheListsStart) {
  const struct {
    const char* why;
    std::vector<std::string> media;  // list B lines
    std::vector<std::pair<std::string, int32_t>> names;
  } kLists[] = {
      {"a leading number is the first index",
       {"2 plain glossy matte"},
       {{"plain", 2}, {"matte", 4}, {"2", -1}}},
      {"names alone start at 0", {"plain glossy"}, {{"plain", 0}, {"glossy", 1}}},
      {"a leading 0 is a name", {"0 plain"}, {{"0", 0}, {"plain", 1}}},
      {"an @ continues the list", {"plain glossy@", "matte"}, {{"plain", 0}, {"matte", 2}}},
      {"a blank before the @ leaves an empty name", {"plain glossy @", "matte"}, {{"matte", 3}}},
      {"continued twice", {"a@", "b@", "c"}, {{"a", 0}, {"b", 1}, {"c", 2}}},
  };
  for (const auto& c : kLists) {
    SCOPED_TRACE(c.why);
    std::vector<std::string> lines = {"//5100", "", "media DocType"};
    // Each name gets a row of its own in the order of c.names, so row i below answers for
    // names[i]. The fixed "text" lets the same row show that list C was found after however many
    // lines list B took.
    for (const auto& [name, index] : c.names) lines.push_back(name + " text");
    lines.push_back("//");
    lines.push_back("screen");
    lines.insert(lines.end(), c.media.begin(), c.media.end());
    lines.push_back("text");
    lines.push_back("mono");
    const zav::ModeTable* table = Parse(CrLfLines(lines));
    ASSERT_NE(table, nullptr);
    for (size_t i = 0; i < c.names.size(); ++i) {
      EXPECT_EQ(table->rows[i].media, c.names[i].second) << c.names[i].first;
      EXPECT_EQ(table->rows[i].colourDocType, 0) << "list C is the line after list B";
    }
  }
}

// A word of 31 characters is copied whole. One of 32 is not cut to fit: the field stays empty,
// while the parse and the row's other fields still succeed.
TEST_F(ModeTableParse, TextsOfUpTo31CharactersAreCopied) {
  const std::string fits(31, 'a');
  const std::string tooLong(32, 'b');
  const zav::ModeTable* table = Parse(Table("ink_set Micro", {fits + " " + tooLong}));
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(std::string(table->rows[0].inkSetText), fits);
  EXPECT_STREQ(table->rows[0].microText, "");
}

// No rows is a valid result, a non-null table with rowCount 0. Code that uses a table therefore
// has to look at the count before it reads rows[0].
TEST_F(ModeTableParse, ClosingLineRightAfterTheColumnsGivesNoRows) {
  const zav::ModeTable* table = Parse(Table("CMM-ID", {}));
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->rowCount, 0);
}

// Digits may be missing or followed by letters, but at most fifteen are taken. The limit is on
// their count and not on the value, since fourteen zeros and a 7 pass while sixteen ones fail.
TEST_F(ModeTableParse, VersionLine) {
  const struct {
    const char* why;
    std::string first;
    bool valid;
  } kVersions[] = {
      {"digits then letters", "//5100abc", true},
      {"no digits", "//", true},
      {"fifteen digits", "//" + std::string(14, '0') + "7", true},
      {"sixteen digits", "//" + std::string(16, '1'), false},
  };
  for (const auto& v : kVersions) {
    SCOPED_TRACE(v.why);
    const std::string text = CrLfLines({v.first, "", "CMM-ID", "1", "//", "a", "b", "c", "d"});
    EXPECT_EQ(Parse(text) != nullptr, v.valid);
  }
  // Lines before the version line are passed over.
  EXPECT_NE(Parse("junk\r\n" + Table("CMM-ID", {"1"})), nullptr);
}

TEST_F(ModeTableParse, InvalidTextsAreRefused) {
  // The text ends in "text" and CR LF. Cutting 2 characters leaves list D without its line end,
  // and cutting 6 removes list D altogether.
  const std::string good = Table("CMM-ID DocType", {"1 text"});
  std::string lineEnds = CrLfLines(std::vector<std::string>(2049, ""));
  std::string manyButFine = CrLfLines(std::vector<std::string>(2048, ""));
  // A continued list B counts one character for the join: 10000 + 1 + 10478 = 20479 is one more
  // than its buffer takes. With "plain@" the line meant as list C is drawn into list B, the line
  // for D becomes C, and nothing is left for D.
  const struct {
    const char* why;
    std::string text;
    uint32_t code;  // recorded, 0 for none
  } kTexts[] = {
      {"LF line ends", "//5100\ncomment\nCMM-ID\n//\na\nb\nc\nd\n", 0},
      {"a CR without LF", "//5100\r\ncomment\rx\r\nCMM-ID\r\n//\r\na\r\nb\r\nc\r\nd\r\n", 0},
      {"no version line", CrLfLines({"x", "comment", "CMM-ID", "1", "/", "a", "b", "c", "d"}), 0},
      {"no closing line", CrLfLines({"//1", "comment", "CMM-ID", "1", "a", "b", "c", "d"}), 0},
      {"list D without its CR LF", good.substr(0, good.size() - 2), 0},
      {"list D missing", good.substr(0, good.size() - 6), 0},
      {"a row too long", Table("CMM-ID", {std::string(1023, '1')}), 0},
      {"a text that ends in its column-name line", "//5100\r\ncomment\r\nCMM-ID", 0},
      {"2049 line ends", lineEnds, zav::CodeOf(zav::ModeTableError::TooManyLineEnds)},
      {"2048 line ends and no table", manyButFine, 0},
      {"64 column keys", Table(Words(64, "k"), {}), zav::CodeOf(zav::ModeTableError::TooManyWords)},
      {"64 row words", Table("CMM-ID", {Words(64, "")}),
       zav::CodeOf(zav::ModeTableError::TooManyWords)},
      {"256 media names", Table("CMM-ID", {}, Words(256, "m")),
       zav::CodeOf(zav::ModeTableError::TooManyMediaNames)},
      {"36 document types", Table("CMM-ID", {}, "plain", Words(36, "d")),
       zav::CodeOf(zav::ModeTableError::TooManyDocTypeNames)},
      {"a final @ counts as a row word", Table("CMM-ID", {Words(62, "") + " x@"}),
       zav::CodeOf(zav::ModeTableError::TooManyWords)},
      {"media names beyond their buffer", Table("CMM-ID", {}, std::string(20479, 'm')), 0},
      {"media continued over the buffer's end",
       Table("CMM-ID", {}, std::string(10000, 'm') + "@\r\n" + std::string(10478, 'n')), 0},
      {"media continued into list D's place", Table("CMM-ID", {}, "plain@"), 0},
  };
  for (const auto& t : kTexts) {
    SCOPED_TRACE(t.why);
    // The reset is needed for each case, because a code recorded by one text would otherwise still
    // be there for the next one that expects 0.
    zav::ResetLastError();
    EXPECT_EQ(Parse(t.text), nullptr);
    EXPECT_EQ(zav::LastErrorCode(), t.code);
  }
}

// These are the counterparts of the refused texts, mostly one step below them. For the final @, 61
// numbers, "x" and the "@" make 63 words, and for the continued media list 10000 + 1 + 10477 =
// 20478 characters just fill the buffer.
TEST_F(ModeTableParse, LimitsThemselvesAreAccepted) {
  const struct {
    const char* why;
    std::string text;
  } kTexts[] = {
      {"63 column keys", Table(Words(63, "k"), {})},
      {"63 row words", Table("CMM-ID", {Words(63, "")})},
      {"a row of 1021 characters", Table("CMM-ID", {std::string(1021, '1')})},
      {"255 media names", Table("CMM-ID", {}, Words(255, "m"))},
      {"35 document types", Table("CMM-ID", {}, "plain", Words(35, "d"))},
      {"a final @ as the 63rd row word", Table("CMM-ID", {Words(61, "") + " x@"})},
      {"media names filling their buffer", Table("CMM-ID", {}, std::string(20478, 'm'))},
      {"media continued up to the buffer's end",
       Table("CMM-ID", {}, std::string(10000, 'm') + "@\r\n" + std::string(10477, 'n'))},
  };
  for (const auto& t : kTexts) {
    SCOPED_TRACE(t.why);
    EXPECT_NE(Parse(t.text), nullptr);
  }
}

TEST_F(ModeTableParse, TextEndsAtItsFirstZeroByte) {
  std::string text = Table("CMM-ID", {"1"});
  // Cutting 3 characters takes the last "t" and the CR LF. The line end added again after the zero
  // byte doesn't count, so list D stays unended and the text is refused. In the first check the
  // junk after the zero byte is ignored for the same reason.
  const std::string cut = text.substr(0, text.size() - 3);
  EXPECT_NE(Parse(text + std::string(1, '\0') + "junk\n"), nullptr);
  EXPECT_EQ(Parse(cut + std::string(1, '\0') + "\r\n"), nullptr);
}

TEST_F(ModeTableParse, FailedAllocationsFailTheParseAndLeaveNoTemporaries) {
  ModeTableDescription description;
  description.rows = {ModeRow{}};
  const std::string text = zav::host::WriteModeTableText(description);
  const uint64_t runs = zav::host::ForEachFailingAllocation(
      [&](uint64_t) {
        // The count is taken before this run's own pool is made, so it already includes the
        // fixture's pool. A run whose failing allocation is the pool itself has nothing to parse
        // and returns early.
        const uint64_t before = zav::host::Ledger().liveBlocks;
        zav::MemoryPool* pool = zav::CreatePool(callbacks_.allocate, callbacks_.free);
        if (!pool) return;
        const zav::Bytes bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
        const zav::ModeTable* table =
            zav::ParseModeTable(bytes, pool,
                                {callbacks_.compareStrings, callbacks_.copyString,
                                 callbacks_.toInteger, callbacks_.stringLength});
        // Ledger().failures tells whether the chosen allocation was really reached. If it was, the
        // parse must fail as a whole, whichever step asked for the memory; a half-filled table is
        // never an acceptable result.
        if (zav::host::Ledger().failures) {
          EXPECT_EQ(table, nullptr);
          // Only the pool record is left: every temporary went back.
          EXPECT_EQ(zav::host::Ledger().liveBlocks, before + 1);
        } else {
          ASSERT_NE(table, nullptr);
          EXPECT_EQ(table->rowCount, 1);
        }
        zav::DestroyPool(pool);
        EXPECT_EQ(zav::host::Ledger().liveBlocks, before);
      },
      /*fromThenOn=*/false);
  // Guards the test itself: with very few runs the parser's own allocations would hardly have been
  // covered.
  EXPECT_GT(runs, 8u);
}

}  // namespace
