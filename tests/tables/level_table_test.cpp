/*
 * Builds level tables from small descriptions and compares the resulting rows of ink values with
 * ones worked out by hand. Each case picks its source rows and adjustment words, and Build turns
 * them into a colour table record, loads it and calls the table builder. Entries are laid out
 * level by level with the inks side by side, and a refused build shows as a null table.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tables/level_table.h"
#include "tables_fixture.h"

namespace zav {
namespace {

// Words 7..15: balance x, y, gamma, contrast, mid-tone, shadow, highlight, lift, density.
struct Words {
  // Index i is word 7 + i. These defaults are the neutral setting, where gamma rests at 100 and
  // the others at 0, so a case sets only what it tries.
  int32_t w[9] = {0, 0, 100, 0, 0, 0, 0, 0, 0};
};

host::CtcnDescription FlatParameters(int16_t offset) {
  // Every ink factor offset is `offset` except the one that variant 1 requires to be 0, which
  // stands at a breakpoint beyond every balance value used here.
  host::CtcnDescription ctcn;
  ctcn.variant = 1;
  for (uint8_t type = 1; type <= 3; ++type) {
    host::CtcnEntry e;
    e.type = type;
    e.breakpoints = {74, 60, 65, 68};
    e.offsets = {offset, offset, 0, offset, offset, offset};
    ctcn.entries.push_back(e);
  }
  return ctcn;
}

class LevelTableTest : public testing::TablesTest {
 protected:
  // A level table for ink set 1 (inks 1, 2, 3, 0) whose level k holds rows[k].
  const LevelTable* Build(const std::vector<std::vector<uint16_t>>& rows, const Words& words,
                          int16_t inkLimit = -1, uint8_t widthCode = 2,
                          const host::CtcnDescription& ctcn = FlatParameters(0),
                          uint32_t inkSet = 1, std::vector<uint8_t> codes = {1, 2, 3, 0}) {
    host::ColourTableDescription description;
    host::AbwpDescription abwp;
    abwp.inkCodes = codes;
    abwp.widthCode = widthCode;
    // A level's key is its row number cast to 8 bits, so more than 256 rows would repeat keys.
    // Each row needs as many values as there are ink codes.
    for (size_t k = 0; k < rows.size(); ++k) {
      abwp.levelKeys.push_back(static_cast<uint8_t>(k));
      for (uint16_t v : rows[k]) abwp.levels.push_back(v);
    }
    description.abwp = abwp;
    description.ctcn = ctcn;
    // A negative limit leaves the ink limit record out altogether, which differs from a limit of
    // 0.
    if (inkLimit >= 0) description.inkd = host::InkdDescription{{{20, inkLimit}}};
    const ColorTableRecord* record = Load(description);
    // A description that fails to load also gives null, so a case expecting a refusal cannot tell
    // the two apart by the result.
    if (!record) return nullptr;
    return BuildLevelTable(record, 1, 256, 7, words.w, Inks(inkSet), pool_);
  }
  // Reads the entries directly, so the level must be below levelCount; LevelValue is the reader
  // that copes with levels beyond it.
  static std::vector<uint32_t> Row(const LevelTable& t, uint32_t level) {
    return std::vector<uint32_t>(t.entries + level * t.inkCount,
                                 t.entries + (level + 1) * t.inkCount);
  }
};

// The top value, (levels - 1) x step, must fit 16 bits. Divisions truncate: 256 levels with step
// 16 end in 4080, 2040, 1360 and 1020.
std::vector<std::vector<uint16_t>> Ramp(uint32_t levels, uint32_t step) {
  std::vector<std::vector<uint16_t>> rows;
  for (uint32_t k = 0; k < levels; ++k) {
    const auto v = static_cast<uint16_t>(k * step);
    rows.push_back({v, static_cast<uint16_t>(v / 2), static_cast<uint16_t>(v / 3),
                    static_cast<uint16_t>(v / 4)});
  }
  return rows;
}

TEST_F(LevelTableTest, NeutralWordsWithoutAnInkLimitChangeNothing) {
  const auto rows = Ramp(256, 1);
  const LevelTable* table = Build(rows, Words{});
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->levelCount, 256u);
  ASSERT_EQ(table->inkCount, 4u);
  for (uint32_t k = 0; k < 256; ++k) {
    EXPECT_EQ(Row(*table, k), std::vector<uint32_t>(rows[k].begin(), rows[k].end()))
        << "level " << k;
  }
}

TEST_F(LevelTableTest, TheInkLimitHoldsAtEveryLevel) {
  for (const int16_t limit : {int16_t{200}, int16_t{300}, int16_t{500}}) {
    const auto rows = Ramp(256, 16);  // sums up to 255 x 16 x 25 / 12, in 4080ths
    const LevelTable* table = Build(rows, Words{}, limit, 0);
    ASSERT_NE(table, nullptr) << limit;
    // Turns a limit in 255ths into the table's 4080ths, a factor of 16: 500 becomes 8000. The top
    // row sums to 8500, so even the largest limit tried has to cut something.
    const auto cap = static_cast<uint64_t>(limit / 255.0 * 4080);
    for (uint32_t k = 0; k < 256; ++k) {
      uint64_t sum = 0;
      for (uint32_t ink = 0; ink < 4; ++ink) {
        sum += table->entries[k * 4 + ink];
        EXPECT_LE(table->entries[k * 4 + ink], rows[k][ink]) << "values only shrink";
      }
      EXPECT_LE(sum, cap) << "limit " << limit << ", level " << k;
    }
  }
}

TEST_F(LevelTableTest, AGammaChangeReadsTheTableThroughTheCurve) {
  // A linear table under twice its gamma: level 128 reads x = 128^2 / 255 = 64.25.
  auto rows = Ramp(256, 16);
  Words words;
  words.w[2] = 200;
  const LevelTable* table = Build(rows, words);
  ASSERT_NE(table, nullptr);
  // Row 64 holds 1024 and row 65 holds 1040, so a quarter of the way between them is 1028. Levels
  // 0 and 255 map to themselves under any gamma, hence the unchanged ends.
  EXPECT_EQ(table->entries[128 * 4], 1028u);
  EXPECT_EQ(table->entries[255 * 4], 255u * 16);
  EXPECT_EQ(table->entries[0], 0u);
}

TEST_F(LevelTableTest, AShortTableReadsItsLastRowBeyondItsLevels) {
  // Gamma 50 takes level 1 to x = 255 sqrt(1 / 255) = 16: rows 16 and 17, both the last row.
  Words words;
  words.w[2] = 50;
  const LevelTable* table = Build({{0, 0, 0, 0}, {100, 200, 300, 400}}, words);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(Row(*table, 1), (std::vector<uint32_t>{100, 200, 300, 400}));
  EXPECT_EQ(LevelValue(*table, 200, 2), 300u) << "readers take the last row beyond the levels";
  EXPECT_EQ(LevelValue(*table, 1, 4), 0u) << "a plane beyond the order list";
}

TEST_F(LevelTableTest, TheColourBalanceSaturatesAtTheLargestLevel) {
  Words words;
  words.w[1] = 60;  // balance values -30, -30, 60: all on the flat offsets of 50 %
  const LevelTable* table = Build({{65000, 40000, 100, 7}}, words, -1, 3, FlatParameters(50));
  ASSERT_NE(table, nullptr);
  // Adding 50 % takes 65000 to 97500, which is held at 65535 instead of wrapping in 16 bits; 40000
  // becomes 60000 and 100 becomes 150. Ink 0 takes no part in the balance and keeps its 7.
  EXPECT_EQ(Row(*table, 0), (std::vector<uint32_t>{65535, 60000, 150, 7}));
}

TEST_F(LevelTableTest, RefusesWordsOutsideTheirRanges) {
  const struct {
    const char* why;
    int word;
    int32_t value;
    bool built;
  } cases[] = {{"balance on the circle", -1, 0, true},
               {"balance beyond the circle", 0, 60, false},
               {"balance x 76", 0, 76, false},
               {"gamma -1", 2, -1, false},
               {"contrast 26", 3, 26, false},
               {"highlight -26", 6, -26, false},
               {"lift 1", 7, 1, false},
               {"lift -50", 7, -50, true},
               {"density 2", 8, 2, false}};
  for (const auto& c : cases) {
    Words words;
    // 45 and 60 lie exactly on the circle of radius 75, as 2025 + 3600 = 5625, so the edge itself
    // is accepted. Raising x to 60 gives 7200 and is refused, although 60 alone is in range for y.
    words.w[0] = 45;
    words.w[1] = 60;
    if (c.word >= 0) words.w[c.word] = c.value;
    EXPECT_EQ(Build(Ramp(4, 10), words) != nullptr, c.built) << c.why;
  }
}

TEST_F(LevelTableTest, TheInksMustBeTheOrderList) {
  // The same inks in another order are refused too, so codes are compared place by place and not
  // as a set.
  EXPECT_EQ(Build(Ramp(2, 1), Words{}, -1, 2, FlatParameters(0), 1, {1, 3, 2, 0}), nullptr);
  // Ink set 3 orders 1, 4, 2, 5, 3, 0; a table that names ink 4 without ink 5 is refused.
  const std::vector<std::vector<uint16_t>> six = {{1, 2, 3, 4, 5, 6}};
  EXPECT_NE(Build(six, Words{}, -1, 2, FlatParameters(0), 3, {1, 4, 2, 5, 3, 0}), nullptr);
  EXPECT_EQ(Build({{1, 2, 3, 4}}, Words{}, -1, 2, FlatParameters(0), 1, {1, 4, 2, 0}), nullptr);
}

TEST_F(LevelTableTest, WithoutAnInkLimitTheCmyInksAreNotNeeded) {
  // The mono ink set has only ink 0.
  const LevelTable* table = Build({{0}, {4080}}, Words{}, -1, 0, FlatParameters(0), 0, {0});
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(Row(*table, 1), (std::vector<uint32_t>{4080}));
  // The same table as above, with only the limit added, so the refusal comes from the limit.
  EXPECT_EQ(Build({{0}, {4080}}, Words{}, 100, 0, FlatParameters(0), 0, {0}), nullptr)
      << "a limit needs inks 1, 2 and 3";
}

}  // namespace
}  // namespace zav
