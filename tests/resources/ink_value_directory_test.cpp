/*
 * Follows an ink value from the directory down to the list for one dot level. The directory tests
 * open written resources and search them by two keys and two names, telling the value tables apart
 * by their offset in the bytes. The list tests then read one row of a found table, whose number
 * depends on the order in which the ink planes are processed. Opening checks the whole directory,
 * so damage and duplicates show up there as a null result with a code, not later in a search.
 */
#include "resources/ink_value_directory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/ink_value_writer.h"
#include "resource_source_fixture.h"

namespace zav {
namespace {

// A name as the selected mode row holds it: its text in a zero-filled 32-byte buffer.
struct Name {
  // Copies at most 32 characters and adds no terminator, so a text of exactly 32 characters fills
  // the buffer without a zero at its end.
  explicit Name(const std::string& text) { text.copy(bytes, sizeof bytes); }
  // The view points into this object. A temporary Name lasts until the end of the call it is
  // passed to, so the view must not be kept longer.
  operator ModeName() const { return ModeName(bytes, kModeTextSize); }
  // Zeroed before the constructor's body runs, which leaves zeros behind a shorter text.
  char bytes[kModeTextSize] = {};
};

class InkValueDirectoryTest : public testing::PoolTest {
 protected:
  InkValueDirectory* Open(const std::vector<uint8_t>& bytes) {
    return OpenInkValueDirectory(Bytes(bytes.data(), bytes.size()), callbacks_.compareBytes, pool_);
  }
  // The value table found for the keys and names, as an offset into bytes (-1 for none).
  int64_t Find(const std::vector<uint8_t>& bytes, uint32_t key1, uint32_t key2,
               const std::string& micro, const std::string& inkSet) {
    const InkValueDirectory* directory = Open(bytes);
    // The search may go on after a failure here, since FindDirectoryEntry answers a null directory
    // with an empty result.
    EXPECT_NE(directory, nullptr);
    const Bytes table = FindDirectoryEntry(directory, key1, key2, Name(micro), Name(inkSet),
                                           callbacks_.compareBytes);
    // Subtracting the pointers works because the found table is a view into bytes and not a copy.
    return table ? table.data() - bytes.data() : -1;
  }
};

// Tables 0, 1 and 2 are told apart by where they stand.
host::InkValueDirectoryDescription Directory() {
  // An entry holds key 1, key 2, the values of its two names and a table number. {5, 34, 3, 4, 0}
  // thus means keys 5 and 34 with "fine" and "7". The entry after it has the same keys and takes
  // any name, so it must stay second: the first fitting entry wins.
  host::InkValueDirectoryDescription description;
  description.microNames = {{"1", 1}, {"10", 2}, {"fine", 3}};
  description.inkSetNames = {{"7", 4}, {"8", 5}};
  description.tables = {{1, {{0}}}, {1, {{1}}}, {1, {{2}}}};
  description.entries = {
      {5, 34, 3, 4, 0}, {5, 34, host::kAnyName, host::kAnyName, 1}, {6, 1, 1, 5, 2}};
  return description;
}

// The writer puts the value tables right after the second name list, in order; each of
// Directory()'s takes 3 bytes.
std::vector<int64_t> TableOffsets(const std::vector<uint8_t>& bytes,
                                  const host::InkValueDirectoryDescription& description) {
  std::vector<int64_t> offsets;
  // The header holds the offset of the second name list, low byte first. The list takes one byte
  // for its count and two besides the text of each name: with "7" and "8" that is 1 + 3 + 3 = 7
  // bytes before the first table.
  int64_t at = bytes[20] | bytes[21] << 8;
  at += 1;
  for (const auto& name : description.inkSetNames) at += static_cast<int64_t>(name.text.size()) + 2;
  for (size_t i = 0; i < description.tables.size(); ++i)
    offsets.push_back(at + 3 * static_cast<int64_t>(i));
  return offsets;
}

TEST_F(InkValueDirectoryTest, FindsTheFirstEntryOfKeysAndNames) {
  const host::InkValueDirectoryDescription description = Directory();
  const std::vector<uint8_t> bytes = host::WriteInkValueDirectory(description);
  const std::vector<int64_t> table = TableOffsets(bytes, description);
  EXPECT_EQ(Find(bytes, 5, 34, "fine", "7"), table[0]);
  EXPECT_EQ(Find(bytes, 5, 34, "fine", "8"), table[1]) << "255 matches any name";
  EXPECT_EQ(Find(bytes, 5, 34, "coarse", "none"), table[1]) << "even names in neither list";
  // "1" stands before "10" in the list, so the search for "10" stops there and yields value 1, not
  // 2.
  EXPECT_EQ(Find(bytes, 6, 1, "10", "8"), table[2]) << "the entry of 1 matches the start of 10";
  EXPECT_EQ(Find(bytes, 6, 1, "2", "8"), -1);
  // 262 has 6 as its low byte, so cutting the key to a byte before comparing would wrongly find
  // the entry.
  EXPECT_EQ(Find(bytes, 6 + 256, 1, "1", "8"), -1) << "keys are single bytes";
  EXPECT_FALSE(
      FindDirectoryEntry(nullptr, 5, 34, Name("fine"), Name("7"), callbacks_.compareBytes));
}

TEST_F(InkValueDirectoryTest, NamesLongerThanTheModesBufferNeverMatch) {
  const std::string full(kModeTextSize, 'm');
  host::InkValueDirectoryDescription description = Directory();
  // The 33-character name comes first, so a comparison that ended after the 32 characters of the
  // buffer would answer 1 instead of 2.
  description.microNames = {{full + "m", 1}, {full, 2}};
  description.entries = {{1, 1, 1, host::kAnyName, 0}, {1, 1, 2, host::kAnyName, 1}};
  const std::vector<uint8_t> bytes = host::WriteInkValueDirectory(description);
  const InkValueDirectory* directory = Open(bytes);
  ASSERT_NE(directory, nullptr);
  EXPECT_EQ(FindNameValue(directory->microNames, Name(full), callbacks_.compareBytes), 2);
  EXPECT_EQ(Find(bytes, 1, 1, full, ""), TableOffsets(bytes, description)[1]);
}

TEST_F(InkValueDirectoryTest, RefusesDuplicatesAndDamage) {
  const std::vector<uint8_t> good = host::WriteInkValueDirectory(Directory());
  // Changes the description and writes it again, so offsets and counts still agree and the
  // duplicate is the only fault; poked damages finished bytes instead.
  auto edited = [](auto edit) {
    host::InkValueDirectoryDescription description = Directory();
    edit(description);
    return host::WriteInkValueDirectory(description);
  };
  auto poked = [&](size_t at, uint8_t value) {
    std::vector<uint8_t> bytes = good;
    bytes[at] = value;
    return bytes;
  };
  // The codes for duplicates also stand for damage to the same part, such as a list that runs past
  // the end. Directory() is small enough for its offsets to fit in one byte, so good[20] and
  // good[24] serve directly as positions.
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    InkValueError code;
  } cases[] = {
      {"magic", poked(2, '>'), InkValueError::Magic},
      {"version 4", poked(8, 4), InkValueError::Version},
      {"header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 27),
       InkValueError::Version},
      {"name twice in list 1", edited([](auto& s) {
         s.microNames.push_back({"10", 9});
       }),
       InkValueError::DuplicateMicroName},
      {"name twice in list 2", edited([](auto& s) {
         // The new "8" goes to the front, apart from the other one and with another value:
         // duplicates need not be neighbours, and the text alone decides.
         s.inkSetNames.insert(s.inkSetNames.begin(), {"8", 0});
       }),
       InkValueError::DuplicateInkSetName},
      {"keys and names twice", edited([](auto& s) {
         // Repeats the keys and names of the last entry with another table, which does not make it
         // a different entry.
         s.entries.push_back({6, 1, 1, 5, 0});
       }),
       InkValueError::DuplicateKey},
      {"name list 1 outside", poked(17, 0x40), InkValueError::DuplicateMicroName},
      {"name list 2 runs past the end", poked(good[20], 200), InkValueError::DuplicateInkSetName},
      {"key table outside", poked(26, 1), InkValueError::DuplicateKey},
      {"key count past the end", poked(good[24], 9), InkValueError::DuplicateKey},
      {"value table outside", poked(good.size() - 2, 1), InkValueError::DuplicateKey},
      {"value table rows past the end", poked(TableOffsets(good, Directory())[2], 200),
       InkValueError::DuplicateKey},
  };
  for (const auto& c : cases) {
    ResetLastError();
    EXPECT_EQ(Open(c.bytes), nullptr) << c.what;
    EXPECT_EQ(LastErrorCode(), CodeOf(c.code)) << c.what;
  }
}

TEST_F(InkValueDirectoryTest, NamesOfDifferentLengthsAreNoDuplicates) {
  host::InkValueDirectoryDescription description = Directory();
  // Each name is the beginning of a longer one, or empty. A search accepts such a partial match,
  // but the check for duplicates must compare whole names.
  description.microNames = {{"ab", 1}, {"abc", 2}, {"a", 3}, {"", 4}};
  EXPECT_NE(Open(host::WriteInkValueDirectory(description)), nullptr);
}

TEST_F(InkValueDirectoryTest, EveryTruncationIsRefused) {
  const std::vector<uint8_t> good = host::WriteInkValueDirectory(Directory());
  for (size_t size = 0; size < good.size(); ++size) {
    std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(size));
    // Asks for a buffer that ends with the cut, so that a memory checker can notice a read beyond
    // it.
    cut.shrink_to_fit();
    EXPECT_EQ(Open(cut), nullptr) << "cut at " << size;
  }
}

// Four planes of 3 dot levels, processed in the order of planes 2, 0, 3, 1.
const InkList kFourInks{4, {1, 2, 3, 0}};
InkSetRecord FourInks() {
  InkSetRecord inks{};
  // The list is a constant at namespace scope, so the pointer stays valid in the returned copy.
  inks.inkList = &kFourInks;
  for (int p = 0; p < kMaxInks; ++p) {
    inks.dotLevels[p] = p < 4 ? 3 : 0;
    inks.processingOrder[p] = -1;
  }
  // Indexed by plane, giving its position: plane 2 holds 0 and comes first, plane 1 holds 3 and
  // comes last.
  const int32_t order[4] = {1, 3, 0, 2};
  for (int p = 0; p < 4; ++p) inks.processingOrder[p] = order[p];
  return inks;
}

class InkValueListTest : public testing::PoolTest {
 protected:
  // Writes a table with one row for each of the 4 x 3 dot levels and reads the row for the ink and
  // level. Row r holds 10r and 10r + 5, each followed by a missing mark, so a value tells which
  // row it came from.
  InkValueList Read(uint8_t ink, int32_t level, uint16_t version = 2) {
    host::InkValueDirectoryDescription description;
    description.version = static_cast<int16_t>(version);
    host::InkValueTable table{4, {}};
    for (uint16_t row = 0; row < 12; ++row) {
      table.rows.push_back({static_cast<uint16_t>(row * 10), host::kMissingValue,
                            static_cast<uint16_t>(row * 10 + 5), host::kMissingValue});
    }
    description.tables = {table};
    description.entries = {{1, 1, host::kAnyName, host::kAnyName, 0}};
    // Kept in the fixture because the directory and the found table are views into these bytes.
    bytes_ = host::WriteInkValueDirectory(description);
    const InkValueDirectory* directory =
        OpenInkValueDirectory(Bytes(bytes_.data(), bytes_.size()), callbacks_.compareBytes, pool_);
    EXPECT_NE(directory, nullptr);
    const Bytes found =
        FindDirectoryEntry(directory, 1, 1, Name(""), Name(""), callbacks_.compareBytes);
    InkValueList list{};
    ReadInkValueList(list, found, ink, level, directory->valueWidth, &inks_);
    return list;
  }
  InkSetRecord inks_ = FourInks();
  std::vector<uint8_t> bytes_;
};

TEST_F(InkValueListTest, ReadsTheRowOfTheInksLevelAfterThePlanesProcessedBefore) {
  // Ink 1 is plane 1, processed fourth: rows 3 + 3 + 3 before it, level 2 is row 11.
  for (const uint16_t version : {uint16_t{2}, uint16_t{3}}) {
    const InkValueList list = Read(2, 2, version);
    ASSERT_EQ(list.count, 2u) << "missing marks are left out";
    // Row 11 holds 11 x 10 = 110 and 110 + 5 = 115.
    EXPECT_EQ(list.values[0], 110u);
    EXPECT_EQ(list.values[1], 115u);
  }
  const InkValueList first = Read(3, 0);  // plane 2, processed first
  ASSERT_EQ(first.count, 2u);
  EXPECT_EQ(first.values[0], 0u);
}

TEST_F(InkValueListTest, StaysEmptyOutsideTheInkSet) {
  EXPECT_EQ(Read(9, 0).count, 0u) << "ink not in the set";
  EXPECT_EQ(Read(1, 3).count, 0u) << "level beyond the ink's";
  EXPECT_EQ(Read(1, -1).count, 0u);
  // Plane 2 comes first in the order, so its level count is part of the row number of ink 2. With
  // 0 there, the list stays empty rather than starting at an earlier row.
  inks_.dotLevels[2] = 0;  // a plane processed before ink 2 has no levels
  EXPECT_EQ(Read(2, 0).count, 0u);
  EXPECT_EQ(LastErrorCode(), 0u);
}

TEST_F(InkValueListTest, RecordsRowsBeyondTheTableAndBadRowWidths) {
  // The rows of ink 2 start at 9, so level 4 is row 13. It is now a valid level of the ink, which
  // lets the check against the table's 12 rows be reached.
  inks_.dotLevels[1] = 5;  // ink 2's levels 3 and 4 lie past row 11
  EXPECT_EQ(Read(2, 4).count, 0u);
  EXPECT_EQ(LastErrorCode(), CodeOf(InkValueError::RowBeyondTable));

  for (const uint8_t perRow : {uint8_t{0}, uint8_t{5}}) {
    ResetLastError();
    // One row, then the values per row, then five values. There are enough bytes even for a width
    // of 5, so the width itself is what is refused.
    const uint8_t table[] = {1, perRow, 7, 7, 7, 7, 7};
    InkValueList list{};
    // Ink 1 is processed after the three levels of plane 2, so level 0 is row 3 of a table with
    // one row. The code expected below means that the width is checked before the row.
    ReadInkValueList(list, Bytes(table, sizeof table), 1, 0, 1, &inks_);
    EXPECT_EQ(list.count, 0u);
    EXPECT_EQ(LastErrorCode(), CodeOf(InkValueError::ValuesPerRow));
  }
}

}  // namespace
}  // namespace zav
