/*
 * Checks the records that describe an ink set: its inks and their planes, the orders they are
 * taken in, their dot levels, and the output codes and halftone planes that belong to them. Worked
 * records are compared word by word, built-in sets are checked for rules that hold across them,
 * and the look-ups are tried on hits, misses and null. The later tests cover the shared table
 * source, where a selector decides between built-in and loaded tables. That source outlives a
 * test, so the fixture resets it each time.
 */
#include "core/ink_sets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "host/callbacks.h"

namespace {

using zav::InkSetRecord;

// Records are allocated from pool_, so a test may use them only until TearDown destroys the pool;
// the tests of this fixture do not free them one by one.
class InkSets : public ::testing::Test {
 protected:
  void SetUp() override {
    const ClientCallbacks callbacks = zav::host::StandardCallbacks();
    pool_ = zav::CreatePool(callbacks.allocate, callbacks.free);
    ASSERT_NE(pool_, nullptr);
  }
  void TearDown() override {
    // Loaded tables left installed here would go on serving the tests that follow.
    zav::ResetInkSetTableSource();
    zav::DestroyPool(pool_);
  }
  // The replacement takes the place of code 0 in the output codes. With the default of 0 that code
  // stays as it is.
  const InkSetRecord* Build(uint32_t id, uint32_t mode, uint32_t replacement = 0) {
    return zav::BuildInkSetRecord(id, mode, replacement, pool_);
  }

  zav::MemoryPool* pool_ = nullptr;
};

// A missing list becomes an empty vector, so it fails the comparison with expected ids instead of
// crashing the test.
std::vector<int32_t> List(const zav::InkList* list) {
  if (!list) return {};
  return std::vector<int32_t>(list->ids, list->ids + list->count);
}
// Taking the array by reference fixes its length at kMaxInks, so the unused words at the end are
// compared as well.
template <class T>
std::vector<T> Words(const T (&words)[zav::kMaxInks]) {
  return std::vector<T>(words, words + zav::kMaxInks);
}

// The rows of kRecords fill these fields by position, so their order matters. Unused words are 0
// in dotLevels and -1 in the three lists after it, because 0 is a valid ink, code and place there.
struct Expected {
  const char* why;
  uint32_t id, mode, replacement;
  // The index of an ink in this list is its plane.
  std::vector<int32_t> inks;
  std::vector<uint32_t> dotLevels;       // all 12 words
  std::vector<int32_t> processingOrder;  // all 12 words
  std::vector<int32_t> outputCodes;      // all 12 words
  std::vector<int32_t> halftonePlanes;   // all 12 words
  std::vector<int32_t> order;
};

// In the first row the replacement 7 shows up in the output codes alone; the ink list, halftone
// planes and order keep 0. In the level row of id 11, inks 1 and 2 have five levels and so get a
// second halftone plane each, 257 and 258, which is 256 plus the ink. These add the output codes 4
// and 5, so four inks end with six codes and six halftone planes.
const Expected kRecords[] = {
    {"four inks, black replaced by the row's number",
     1,
     1,
     7,
     {1, 2, 3, 0},
     {1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0},
     {1, 2, 3, 0, -1, -1, -1, -1, -1, -1, -1, -1},
     {1, 2, 3, 7, -1, -1, -1, -1, -1, -1, -1, -1},
     {1, 2, 3, 0, -1, -1, -1, -1, -1, -1, -1, -1},
     {1, 2, 3, 0}},
    {"three inks keep their own processing order",
     2,
     1,
     0,
     {1, 2, 3},
     {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     {0, 1, 2, -1, -1, -1, -1, -1, -1, -1, -1, -1},
     {1, 2, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1},
     {1, 2, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1},
     {1, 2, 3}},
    {"two bits a dot give three levels; light inks follow their full inks",
     3,
     2,
     0,
     {1, 2, 3, 0, 4, 5},
     {3, 3, 3, 3, 3, 3, 0, 0, 0, 0, 0, 0},
     {1, 2, 3, 0, 4, 5, -1, -1, -1, -1, -1, -1},
     {1, 2, 3, 0, 4, 5, -1, -1, -1, -1, -1, -1},
     {1, 2, 3, 0, 4, 5, -1, -1, -1, -1, -1, -1},
     {1, 4, 2, 5, 3, 0}},
    {"level rows split the five-level inks into two planes",
     11,
     34,
     9,
     {1, 2, 3, 0},
     {5, 5, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0},
     {1, 2, 3, 0, -1, -1, -1, -1, -1, -1, -1, -1},
     {1, 2, 3, 9, 4, 5, -1, -1, -1, -1, -1, -1},
     {1, 2, 3, 0, 257, 258, -1, -1, -1, -1, -1, -1},
     {1, 2, 3, 0}},
    {"the six-ink level set reports eight colours",
     44,
     34,
     0,
     {1, 2, 3, 0, 8, 7},
     {5, 5, 3, 3, 3, 3, 0, 0, 0, 0, 0, 0},
     {1, 2, 3, 0, 4, 5, -1, -1, -1, -1, -1, -1},
     {1, 2, 3, 0, 4, 5, 8, 7, -1, -1, -1, -1},
     {1, 2, 3, 0, 257, 258, 8, 7, -1, -1, -1, -1},
     {1, 8, 2, 7, 3, 0}},
    {"twelve inks",
     38,
     1,
     0,
     {1, 2, 3, 12, 4, 5, 7, 11, 14, 15, 9, 13},
     {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
     {1, 2, 3, 0, 4, 5, 6, 7, 8, 9, 10, 11},
     {1, 2, 3, 12, 4, 5, 7, 11, 14, 15, 9, 13},
     {1, 2, 3, 12, 4, 5, 7, 11, 14, 15, 9, 13},
     {1, 4, 2, 5, 3, 12, 7, 11, 14, 15, 9, 13}},
};

TEST_F(InkSets, RecordsOfWorkedSets) {
  for (const Expected& e : kRecords) {
    SCOPED_TRACE(e.why);
    const InkSetRecord* record = Build(e.id, e.mode, e.replacement);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(List(record->inkList), e.inks);
    EXPECT_EQ(Words(record->dotLevels), e.dotLevels);
    EXPECT_EQ(Words(record->processingOrder), e.processingOrder);
    EXPECT_EQ(Words(record->outputCodes), e.outputCodes);
    // The expected count is taken from the row as the number of words other than -1: four for the
    // first record, eight for id 44 although it has six inks.
    EXPECT_EQ(record->outputCount, std::count_if(e.outputCodes.begin(), e.outputCodes.end(),
                                                 [](int32_t c) { return c != -1; }));
    EXPECT_EQ(Words(record->halftonePlanes), e.halftonePlanes);
    EXPECT_EQ(record->halftonePlaneCount,
              std::count_if(e.halftonePlanes.begin(), e.halftonePlanes.end(),
                            [](int32_t c) { return c != -1; }));
    EXPECT_EQ(List(record->orderList), e.order);
  }
}

// Sets with level rows and modes that need them go together only: id 11 builds in mode 34 but not
// in mode 1, and id 1 the other way round. A refusal gives null, never a partly filled record.
TEST_F(InkSets, RefusedCombinationsBuildNothing) {
  const struct {
    const char* why;
    uint32_t id, mode;
  } kRefused[] = {
      {"a level set under a mode without level rows", 11, 1},
      {"an output-code set under a plain two-bit mode", 44, 2},
      {"level rows asked for a set that has none", 1, 34},
      {"level rows of another mode", 11, 50},
      {"an id between the rows", 21, 1},
      {"an id between the rows", 32, 1},
      {"an id past the last row", 53, 1},
  };
  for (const auto& c : kRefused) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(Build(c.id, c.mode), nullptr);
  }
}

TEST_F(InkSets, EveryBuiltInSetIsConsistent) {
  int built = 0;
  for (uint32_t id = 0; id < 64; ++id) {
    // These two have level rows and are asked for in a level mode. In mode 1 id 11 is refused, and
    // it would drop out of the check unnoticed but for the count at the end.
    const bool levelSet = id == 11 || id == 44;
    const InkSetRecord* record = Build(id, levelSet ? 34 : 1);
    if (!record) continue;
    ++built;
    SCOPED_TRACE(id);
    const int32_t n = record->PlaneCount();
    ASSERT_GE(n, 1);
    ASSERT_LE(n, 12);
    // Sorted, the places must read 0, 1, 2 and so on, which means that no plane is skipped or
    // processed twice.
    std::vector<int32_t> order(record->processingOrder, record->processingOrder + n);
    std::sort(order.begin(), order.end());
    for (int32_t k = 0; k < n; ++k) EXPECT_EQ(order[k], k) << "processing order is a permutation";
    // An ink in the order list must have a plane. The reverse does not hold, as the next test
    // shows.
    for (int32_t i = 0; i < record->OrderCount(); ++i)
      EXPECT_GE(zav::FindPlaneOfInk(record, static_cast<uint8_t>(record->orderList->ids[i])), 0);
    for (int32_t i = 0; i < record->halftonePlaneCount; ++i)
      EXPECT_GE(zav::FindPlaneOfHalftonePlane(record, i), 0);
  }
  // Refused ids are skipped above, so without this count a builder that refused every id would
  // pass.
  EXPECT_EQ(built, 49);
}

TEST_F(InkSets, SomeSetsLeaveInksOutOfTheOrderList) {
  const struct {
    uint32_t id;
    std::vector<uint8_t> leftOut;
  } kShort[] = {{25, {4, 5}}, {26, {18}}, {28, {4, 5}}};
  for (const auto& c : kShort) {
    SCOPED_TRACE(c.id);
    const InkSetRecord* record = Build(c.id, 1);
    ASSERT_NE(record, nullptr);
    // The inks named here make up the whole difference between the two counts.
    EXPECT_EQ(record->OrderCount() + static_cast<int32_t>(c.leftOut.size()), record->PlaneCount());
    for (uint8_t ink : c.leftOut) {
      EXPECT_GE(zav::FindPlaneOfInk(record, ink), 0);
      // Such an ink has a plane but no place in the order, so code that looks up the index has to
      // expect -1.
      EXPECT_EQ(zav::FindOrderIndexOfInk(record, ink), -1);
    }
  }
}

TEST_F(InkSets, LookUps) {
  // The inks of set 3 are 1, 2, 3, 0, 4, 5 and their order is 1, 4, 2, 5, 3, 0, so ink 4 is in
  // plane 4 but at order index 1.
  const InkSetRecord* six = Build(3, 1);
  EXPECT_EQ(zav::FindOrderIndexOfInk(six, 4), 1);
  EXPECT_EQ(zav::FindPlaneOfInk(six, 4), 4);
  EXPECT_EQ(zav::FindPlaneOfInk(six, 9), -1);

  const InkSetRecord* levels = Build(11, 34);
  // The halftone planes here are 1, 2, 3, 0, 257, 258. Index 4 leads to 257 and so to ink 1 in
  // plane 0, index 5 to ink 2 in plane 1, and index 6 is one past the end.
  EXPECT_EQ(zav::FindPlaneOfHalftonePlane(levels, 4), 0) << "257 halftones ink 1";
  EXPECT_EQ(zav::FindPlaneOfHalftonePlane(levels, 5), 1);
  EXPECT_EQ(zav::FindPlaneOfHalftonePlane(levels, 6), -1) << "past the halftone planes";
  EXPECT_EQ(zav::FindPlaneOfHalftonePlane(levels, -1), -1);
  EXPECT_EQ(zav::GetInkVariantFlag(levels, 257), 1);
  EXPECT_EQ(zav::GetInkVariantFlag(levels, 1), 0);
  // 259 has 3 as its low byte, and ink 3 is in this set. A comparison cut to eight bits would
  // therefore report a match.
  EXPECT_EQ(zav::GetInkVariantFlag(levels, 256 + 3), -1) << "the whole id is compared";

  // A null record gives the same -1 as an ink that is not found, so the result of a refused build
  // can be passed on to these look-ups.
  EXPECT_EQ(zav::FindPlaneOfInk(nullptr, 1), -1);
  EXPECT_EQ(zav::FindOrderIndexOfInk(nullptr, 1), -1);
  EXPECT_EQ(zav::GetInkVariantFlag(nullptr, 1), -1);
  EXPECT_EQ(zav::FindPlaneOfHalftonePlane(nullptr, 0), -1);
}

TEST_F(InkSets, FailedAllocationBuildsNothing) {
  zav::host::ForEachFailingAllocation(
      [&](uint64_t) {
        const InkSetRecord* record = Build(1, 1);
        // The last run fails no allocation and may well build a record, so null is demanded only
        // when a failure took place.
        if (zav::host::Ledger().failures) {
          EXPECT_EQ(record, nullptr);
        }
      },
      /*fromThenOn=*/false);
}

// Loaded tables: a set of id 100 with its own inks and orders, and a level set of id 101.
constexpr zav::InkSetRow kLoadedInks[] = {
    {100, {3, {7, 8, 9}}},
    {101, {2, {1, 0}}},
};
// Each order is the ink list reversed, so a builder that mixed up the two tables would be caught.
constexpr zav::InkSetRow kLoadedOrders[] = {
    {100, {3, {9, 8, 7}}},
    {101, {2, {0, 1}}},
};
// Set 101 has two inks but three codes and three halftone planes, because ink 1 has five levels
// and gets the second plane 257.
constexpr zav::InkSetRow kLoadedOutputCodes[] = {{101, {3, {1, 0, 6}}}};
constexpr zav::InkSetRow kLoadedHalftonePlanes[] = {{101, {3, {1, 0, 257}}}};
// A level row is found by id and mode together. Its levels follow the ink list: 5 for ink 1 and 3
// for ink 0.
constexpr zav::InkLevelRow kLoadedLevels[] = {{101, 0x22, 2, {5, 3}}};

// Four of the five arrays share one row type, so the compiler would not notice if two of them
// changed places. Each count must match the rows of its array.
zav::LoadedInkSetTables LoadedTables() {
  return {{2, kLoadedInks},
          {2, kLoadedOrders},
          {1, kLoadedOutputCodes},
          {1, kLoadedHalftonePlanes},
          {1, kLoadedLevels}};
}

TEST_F(InkSets, LoadedTablesServeWhileSelected) {
  // Both of these selectors are served from the loaded tables.
  for (uint32_t selector : {9u, 31u}) {
    SCOPED_TRACE(selector);
    zav::InstallInkSetTables(selector, LoadedTables());
    const InkSetRecord* plain = zav::BuildInkSetRecordFromSource(100, 1, 0, pool_);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(List(plain->inkList), (std::vector<int32_t>{7, 8, 9}));
    EXPECT_EQ(List(plain->orderList), (std::vector<int32_t>{9, 8, 7}));
    // The loaded tables bring no processing orders, and plane 2 is given place 2.
    EXPECT_EQ(plain->processingOrder[2], 2);

    const InkSetRecord* levels = zav::BuildInkSetRecordFromSource(101, 0x22, 4, pool_);
    ASSERT_NE(levels, nullptr);
    EXPECT_EQ(levels->dotLevels[0], 5u);
    EXPECT_EQ(levels->dotLevels[1], 3u);
    EXPECT_EQ(levels->outputCount, 3);
    // The row holds codes 1, 0, 6, and the replacement 4 passed above turns them into 1, 4, 6.
    EXPECT_EQ(levels->outputCodes[1], 4) << "code 0 replaced";
    EXPECT_EQ(zav::GetInkVariantFlag(levels, 257), 1);

    EXPECT_EQ(zav::BuildInkSetRecordFromSource(1, 1, 0, pool_), nullptr) << "built-ins unused";
    EXPECT_EQ(zav::BuildInkSetRecordFromSource(101, 1, 0, pool_), nullptr)
        << "an output-code row needs level rows";
    EXPECT_EQ(zav::BuildInkSetRecordFromSource(101, 0x12, 0, pool_), nullptr)
        << "no level row of that mode";
  }
}

TEST_F(InkSets, OtherSelectorsServeNothingAndResetRestoresTheBuiltIns) {
  // Under this selector neither source answers: id 1 is a built-in set and id 100 a loaded one,
  // and both are refused.
  zav::InstallInkSetTables(5, LoadedTables());
  EXPECT_EQ(zav::BuildInkSetRecordFromSource(1, 1, 0, pool_), nullptr);
  EXPECT_EQ(zav::BuildInkSetRecordFromSource(100, 1, 0, pool_), nullptr);

  zav::ResetInkSetTableSource();
  EXPECT_EQ(zav::InkSetTableSelector(), 0u);
  EXPECT_NE(zav::BuildInkSetRecordFromSource(1, 1, 0, pool_), nullptr);
  // Asks the loaded tables directly. Through the source, the selector is 0 again and the answer
  // would come from the built-in tables, which says nothing about the loaded ones.
  EXPECT_EQ(zav::BuildInkSetRecordFromLoadedTables(100, 1, 0, pool_), nullptr)
      << "the loaded tables are emptied";
}

TEST_F(InkSets, EmptyLoadedLevelTableRefusesLevelModes) {
  zav::LoadedInkSetTables tables = LoadedTables();
  // Only the level rows are taken away. Set 101 can no longer be built in its level mode, while
  // set 100 needs none in mode 2 and still builds.
  tables.levels = {0, nullptr};
  zav::InstallInkSetTables(9, tables);
  EXPECT_EQ(zav::BuildInkSetRecordFromSource(101, 0x22, 0, pool_), nullptr);
  EXPECT_NE(zav::BuildInkSetRecordFromSource(100, 2, 0, pool_), nullptr);
}

// Deletion resets the shared source while other instances build their records on other threads.
TEST(InkSetSource, ResetsRaceWithNoBuild) {
  const ClientCallbacks callbacks = zav::host::StandardCallbacks();
  std::vector<std::thread> builders;
  // One counter per thread, so the threads need no lock to count. The vector has its full size
  // before the first thread starts and does not move.
  std::vector<int> wrong(4, 0);
  for (int t = 0; t < 4; ++t) {
    builders.emplace_back([&, t] {
      // A pool of its own for each thread leaves the table source as the thing the threads share.
      zav::MemoryPool* pool = zav::CreatePool(callbacks.allocate, callbacks.free);
      for (int i = 0; i < 2000; ++i) {
        const InkSetRecord* record = zav::BuildInkSetRecordFromSource(3, 1, 0, pool);
        // Set 3 has six order entries with ink 4 at index 1. A reset puts the built-in tables back
        // in place, so this answer is right before, during and after one.
        if (!record || record->OrderCount() != 6 || record->orderList->ids[1] != 4) ++wrong[t];
        // Freed in each pass, so that 2000 records do not pile up in the pool.
        zav::FreeBlock(pool, record);
      }
      zav::DestroyPool(pool);
    });
  }
  for (int i = 0; i < 2000; ++i) zav::ResetInkSetTableSource();
  // The threads hold references to wrong and callbacks, so they must end before the counters are
  // read and the test returns.
  for (std::thread& builder : builders) builder.join();
  EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

TEST(InkSetRows, FindRecordByKeyTakesTheFirstRowOfItsCount) {
  // Key 5 occurs twice, and the first row has to win. The look-up returns the address of the list
  // inside the table, not a copy, so the result is good for as long as the table is.
  constexpr zav::InkSetRow kRows[] = {{5, {1, {1}}}, {6, {1, {2}}}, {5, {1, {3}}}};
  EXPECT_EQ(zav::FindRecordByKey({3, kRows}, 5), &kRows[0].list);
  EXPECT_EQ(zav::FindRecordByKey({3, kRows}, 6), &kRows[1].list);
  // Key 6 is in the second row, beyond a count of 1. A count of 0 or less, or a null array,
  // likewise finds nothing.
  EXPECT_EQ(zav::FindRecordByKey({1, kRows}, 6), nullptr) << "rows past the count are not read";
  EXPECT_EQ(zav::FindRecordByKey({0, kRows}, 5), nullptr);
  EXPECT_EQ(zav::FindRecordByKey({-1, kRows}, 5), nullptr);
  EXPECT_EQ(zav::FindRecordByKey({3, nullptr}, 5), nullptr);
}

}  // namespace
