/*
 * Turns an ink-set id and an output mode into an InkSetRecord. The matching rows are gathered
 * first, from the constexpr tables here or from tables installed at run time in the shared
 * gSource, and both routes then go through BuildRecord, which checks counts and fills the record.
 * The built-in tables are checked at compile time, so a bad edit there stops the build. A record
 * copies its levels, codes and plane ids but points into the rows for its ink list and order list,
 * so installed rows must outlive the records made from them. The look-ups that take a record read
 * that record alone and ignore later changes of gSource.
 */
#include "core/ink_sets.h"

#include <stddef.h>

#include <atomic>

namespace zav {
namespace {

// Counting the arguments keeps a row's count and ids in step. Unused ids become 0, which is also a
// real ink id, so readers must stop at count instead of looking for a zero.
template <class... Ids>
constexpr InkList Inks(Ids... ids) {
  static_assert(sizeof...(ids) <= kMaxInks);
  return InkList{static_cast<int32_t>(sizeof...(ids)), {static_cast<int32_t>(ids)...}};
}

// The ink list of an ink set beside its order list. The order list is the ink list regrouped so
// that each light ink follows its full-strength ink.
struct BuiltInInkSet {
  int32_t inkSetId;
  InkList inks;
  InkList order;
};

// Ids have gaps (21 to 23 and 32 are absent), so a row's position is not its id and rows are found
// by comparing ids.
constexpr BuiltInInkSet kInkSets[] = {
    {0, Inks(0), Inks(0)},
    {1, Inks(1, 2, 3, 0), Inks(1, 2, 3, 0)},
    {2, Inks(1, 2, 3), Inks(1, 2, 3)},
    {3, Inks(1, 2, 3, 0, 4, 5), Inks(1, 4, 2, 5, 3, 0)},
    {4, Inks(1, 2, 3, 0, 4, 5, 6), Inks(1, 4, 2, 5, 3, 0, 6)},
    {5, Inks(1, 2, 3, 0), Inks(1, 2, 3, 0)},
    {6, Inks(1, 2, 3, 0, 4, 5, 7), Inks(1, 4, 2, 5, 3, 0, 7)},
    {7, Inks(1, 2, 3, 0, 8, 9, 10), Inks(1, 8, 2, 9, 3, 0, 10)},
    {8, Inks(1, 2, 3, 0, 8, 9), Inks(1, 8, 2, 9, 3, 0)},
    {9, Inks(1, 2, 3, 0, 4, 5, 7, 11), Inks(1, 4, 2, 5, 3, 0, 7, 11)},
    {10, Inks(1, 2, 3, 12, 8, 9, 10, 13), Inks(1, 8, 2, 9, 3, 12, 10, 13)},
    {11, Inks(1, 2, 3, 0), Inks(1, 2, 3, 0)},
    {12, Inks(1, 2, 3, 0, 8, 14, 10), Inks(1, 8, 2, 14, 3, 0, 10)},
    {13, Inks(1, 2, 3, 0, 8, 14), Inks(1, 8, 2, 14, 3, 0)},
    {14, Inks(1, 2, 3, 12, 8, 14, 10, 13), Inks(1, 8, 2, 14, 3, 12, 10, 13)},
    {15, Inks(1, 2, 3, 0, 4, 5, 14, 15), Inks(1, 4, 2, 5, 3, 0, 14, 15)},
    {16, Inks(1, 2, 3, 0, 4, 5, 7, 11, 14, 15), Inks(1, 4, 2, 5, 3, 0, 7, 11, 14, 15)},
    {17, Inks(1, 2, 3, 0, 15, 14, 10), Inks(1, 15, 2, 14, 3, 0, 10)},
    {18, Inks(1, 2, 3, 12, 13), Inks(1, 2, 3, 12, 13)},
    {19, Inks(1, 2, 3, 12, 15, 14, 10, 13), Inks(1, 15, 2, 14, 3, 12, 10, 13)},
    {20, Inks(1, 2, 3, 0, 4, 5, 14, 15, 16), Inks(1, 4, 2, 5, 3, 0, 14, 15, 16)},
    {24, Inks(1, 2, 3, 0, 17), Inks(1, 2, 3, 0, 17)},
    // These three carry inks that their order list leaves out: those planes are never separated.
    {25, Inks(1, 2, 3, 0, 4, 5, 17), Inks(1, 2, 3, 0, 17)},
    {26, Inks(1, 2, 3, 0, 18), Inks(1, 2, 3, 0)},
    {27, Inks(1, 2, 3, 0, 8, 14, 9, 10), Inks(1, 8, 2, 14, 3, 0, 9, 10)},
    {28, Inks(1, 2, 3, 12, 4, 5, 13), Inks(1, 2, 3, 12, 13)},
    {29, Inks(1, 2, 3, 0, 4, 5, 14, 7), Inks(1, 4, 2, 5, 3, 0, 14, 7)},
    {30, Inks(1, 2, 3, 0, 4, 5, 14, 7, 19), Inks(1, 4, 2, 5, 3, 0, 14, 7, 19)},
    {31, Inks(1, 2, 3, 0, 4, 5, 14, 7, 16, 19), Inks(1, 4, 2, 5, 3, 0, 14, 7, 16, 19)},
    {33, Inks(1, 2, 3, 0, 15, 14, 10, 16), Inks(1, 15, 2, 14, 3, 0, 10, 16)},
    {34, Inks(1, 2, 3, 0, 16), Inks(1, 2, 3, 0, 16)},
    {35, Inks(1, 2, 3, 0, 16, 10), Inks(1, 2, 3, 0, 16, 10)},
    {36, Inks(1, 2, 3, 0, 16, 20, 10), Inks(1, 2, 3, 0, 16, 20, 10)},
    {37, Inks(1, 2, 3, 12, 4, 5, 7, 13), Inks(1, 4, 2, 5, 3, 12, 7, 13)},
    {38, Inks(1, 2, 3, 12, 4, 5, 7, 11, 14, 15, 9, 13),
     Inks(1, 4, 2, 5, 3, 12, 7, 11, 14, 15, 9, 13)},
    {39, Inks(1, 2, 3, 0, 4, 5, 7, 16), Inks(1, 4, 2, 5, 3, 0, 7, 16)},
    {40, Inks(1, 2, 3, 12, 4, 5, 7, 11, 13), Inks(1, 4, 2, 5, 3, 12, 7, 11, 13)},
    {41, Inks(1, 2, 3, 12, 4, 5, 14, 15, 9, 13), Inks(1, 4, 2, 5, 3, 12, 14, 15, 9, 13)},
    {42, Inks(1, 2, 3, 12, 4, 5, 7, 21, 11, 13), Inks(1, 4, 2, 5, 3, 12, 7, 21, 11, 13)},
    {43, Inks(1, 2, 3, 0, 8, 7), Inks(1, 8, 2, 7, 3, 0)},
    {44, Inks(1, 2, 3, 0, 8, 7), Inks(1, 8, 2, 7, 3, 0)},
    {45, Inks(1, 2, 3, 0, 8, 14, 9, 7), Inks(1, 8, 2, 14, 3, 0, 9, 7)},
    {46, Inks(1, 2, 3, 0, 14, 15), Inks(1, 14, 2, 15, 3, 0)},
    {47, Inks(1, 2, 3, 0, 8, 15, 16), Inks(1, 8, 2, 15, 3, 0, 16)},
    {48, Inks(1, 2, 3, 0, 4, 5, 7, 14, 8, 16), Inks(1, 4, 2, 5, 3, 0, 7, 14, 8, 16)},
    {49, Inks(1, 2, 3, 0, 4, 5, 22), Inks(1, 4, 2, 5, 3, 0, 22)},
    {50, Inks(1, 2, 3, 0, 4, 5, 7, 11, 14, 15, 9, 23),
     Inks(1, 4, 2, 5, 3, 0, 7, 11, 14, 15, 9, 23)},
    {51, Inks(1, 2, 3, 12, 4, 5, 7, 11, 9, 13, 23), Inks(1, 4, 2, 5, 3, 12, 7, 11, 9, 13, 23)},
    {52, Inks(1, 2, 3, 12, 21, 13), Inks(1, 2, 3, 12, 21, 13)},
};

// Inks 4 and 5 are the light forms of inks 1 and 2; the output mode of these sets halftones an
// ink of 5 levels as two planes.
constexpr InkLevelRow kLevelRows[] = {
    {11, 34, 4, {5, 5, 3, 3}},
    {44, 34, 6, {5, 5, 3, 3, 3, 3}},
};

// BuildRecord refuses an output-code row under a mode without level rows, so sets 11 and 44 can be
// built from these tables only with mode 34, the one mode kLevelRows gives them. The rows must
// stay in the same set order as kLevelRows and kHalftonePlaneRows, because ExtraRowsAreSound
// compares them by index.
constexpr InkSetRow kOutputCodeRows[] = {
    {11, Inks(1, 2, 3, 0, 4, 5)},
    {44, Inks(1, 2, 3, 0, 4, 5, 8, 7)},
};

// The flag sits above the ink mask: 0x101 & 0xFF gives ink 1 again, while the whole id stays
// distinct from the plain plane id 1.
constexpr int32_t kVariant1 = kHalftoneVariantFlag | 1;
constexpr int32_t kVariant2 = kHalftoneVariantFlag | 2;
// Set 11 has four inks but six halftone planes, since inks 1 and 2, the ones with 5 levels, appear
// a second time with the flag. Set 44 grows from six inks to eight planes in the same way.
constexpr InkSetRow kHalftonePlaneRows[] = {
    {11, Inks(1, 2, 3, 0, kVariant1, kVariant2)},
    {44, Inks(1, 2, 3, 0, kVariant1, kVariant2, 8, 7)},
};

constexpr bool Contains(const InkList& list, int32_t id) {
  for (int i = 0; i < list.count; ++i)
    if (list.ids[i] == id) return true;
  return false;
}

// Look-ups return the first match, so a repeated ink would leave its later plane unreachable.
constexpr bool HasDuplicates(const InkList& list) {
  for (int i = 0; i < list.count; ++i)
    for (int j = i + 1; j < list.count; ++j)
      if (list.ids[i] == list.ids[j]) return true;
  return false;
}

// Ids ascend, lists hold distinct inks, and every order list draws on its ink list; only the
// three sets that leave inks out have a shorter one.
constexpr bool InkSetsAreSound() {
  // Starts below the lowest id so that set 0 passes the ascent test.
  int32_t previous = -1;
  for (const BuiltInInkSet& set : kInkSets) {
    // Strict ascent also rules out a repeated id, whose second row FindBuiltIn could never return.
    if (set.inkSetId <= previous) return false;
    previous = set.inkSetId;
    if (set.inks.count < 1 || HasDuplicates(set.inks) || HasDuplicates(set.order)) return false;
    for (int i = 0; i < set.order.count; ++i)
      if (!Contains(set.inks, set.order.ids[i])) return false;
    const bool shorter = set.inkSetId == 25 || set.inkSetId == 26 || set.inkSetId == 28;
    // Both lists are already known to be distinct and the order list to draw on the ink list, so
    // equal counts prove a full regrouping. The test works both ways: a new set with a shorter
    // order list must be named above, and a named set must really be shorter.
    if (shorter != (set.order.count < set.inks.count)) return false;
  }
  return true;
}
static_assert(InkSetsAreSound());

// constexpr because ExtraRowsAreSound calls it at compile time as well as BuiltInRows at run time.
// The result points into the static table and stays valid for the whole run.
constexpr const BuiltInInkSet* FindBuiltIn(int32_t id) {
  for (const BuiltInInkSet& set : kInkSets)
    if (set.inkSetId == id) return &set;
  return nullptr;
}

// The two level-row sets have a level for every ink, as many output codes as halftone planes, and
// every halftone plane halftones an ink of the set.
constexpr bool ExtraRowsAreSound() {
  // The bound is the row count of the three small tables; raise it when a row is added, or the new
  // row goes unchecked.
  for (int r = 0; r < 2; ++r) {
    const BuiltInInkSet* set = FindBuiltIn(kLevelRows[r].inkSetId);
    if (!set || set->inks.count != kLevelRows[r].count) return false;
    if (kOutputCodeRows[r].inkSetId != set->inkSetId) return false;
    if (kHalftonePlaneRows[r].inkSetId != set->inkSetId) return false;
    if (kOutputCodeRows[r].list.count != kHalftonePlaneRows[r].list.count) return false;
    for (int i = 0; i < kHalftonePlaneRows[r].list.count; ++i)
      if (!Contains(set->inks, kHalftonePlaneRows[r].list.ids[i] & kHalftoneInkMask)) return false;
  }
  return true;
}
static_assert(ExtraRowsAreSound());

// Count and rows are loaded and stored as two separate words, not as one unit. The initial state,
// count 0 with null rows, reads as an empty table.
template <class Row>
class SharedRows {
 public:
  LoadedRows<Row> Load() const {
    return {count_.load(std::memory_order_relaxed), rows_.load(std::memory_order_relaxed)};
  }
  void Store(LoadedRows<Row> table) {
    count_.store(table.count, std::memory_order_relaxed);
    rows_.store(table.rows, std::memory_order_relaxed);
  }

 private:
  std::atomic<int32_t> count_{0};
  std::atomic<const Row*> rows_{nullptr};
};

// Shared by every instance. Relaxed is enough: the words are only ever swapped between whole
// tables that outlive their use, and a reader that catches a count without its rows finds nothing.
struct InkSetTableSource {
  std::atomic<uint32_t> selector{0};
  SharedRows<InkSetRow> inkSets;
  SharedRows<InkSetRow> orders;
  SharedRows<InkSetRow> outputCodes;
  SharedRows<InkSetRow> halftonePlanes;
  SharedRows<InkLevelRow> levels;
};
// Constant initialisation means the source is usable before any dynamic initialiser runs, and it
// starts with selector 0, the built-in tables.
constinit InkSetTableSource gSource;

// Where a record's lists come from: the built-in tables or the loaded ones.
struct InkSetRows {
  // Null when the id has no row, which makes BuildRecord fail; the same holds for order.
  const InkList* inks;
  const InkList* order;
  const InkList* outputCodes;     // null: the ink list
  const InkList* halftonePlanes;  // null: the ink list
  const InkLevelRow* levels;      // the row of (id, mode), or null
};

// Null is a normal answer here: ids other than 11 and 44 have no such row, and BuildRecord then
// falls back to the ink list.
template <class Row, size_t N>
constexpr const InkList* FindBuiltInRow(const Row (&rows)[N], int32_t id) {
  for (const Row& row : rows)
    if (row.inkSetId == id) return &row.list;
  return nullptr;
}

// An unknown id is not reported here; it leaves inks and order null for BuildRecord to refuse. The
// level row must match the whole mode word, so set 11 finds its row for mode 34 but not for 33.
InkSetRows BuiltInRows(int32_t id, int32_t mode) {
  InkSetRows rows{};
  if (const BuiltInInkSet* set = FindBuiltIn(id)) {
    rows.inks = &set->inks;
    rows.order = &set->order;
  }
  rows.outputCodes = FindBuiltInRow(kOutputCodeRows, id);
  rows.halftonePlanes = FindBuiltInRow(kHalftonePlaneRows, id);
  for (const InkLevelRow& row : kLevelRows)
    if (row.inkSetId == id && row.outputMode == mode) {
      rows.levels = &row;
      break;
    }
  return rows;
}

// Does not consult the selector. A table that is not installed gives the same null as a missing
// row, so BuildRecord needs no separate case for it.
InkSetRows LoadedTableRows(int32_t id, int32_t mode) {
  InkSetRows rows{};
  rows.inks = FindRecordByKey(gSource.inkSets.Load(), id);
  rows.order = FindRecordByKey(gSource.orders.Load(), id);
  rows.outputCodes = FindRecordByKey(gSource.outputCodes.Load(), id);
  rows.halftonePlanes = FindRecordByKey(gSource.halftonePlanes.Load(), id);
  const LoadedRows<InkLevelRow> levels = gSource.levels.Load();
  if (levels.rows)
    for (int32_t i = 0; i < levels.count; ++i)
      if (levels.rows[i].inkSetId == id && levels.rows[i].outputMode == mode) {
        rows.levels = &levels.rows[i];
        break;
      }
  return rows;
}

// A list of count words taken from a table row; the count must fit the record.
bool ValidCount(const InkList* list) { return list && list->count >= 0 && list->count <= kMaxInks; }

// Each failed check returns null, so a caller never receives a partly filled record. Arrays are
// filled to kMaxInks, with 0 or -1 past the count. Set 3 in mode 1 gives six planes of 1 level
// each and output codes 1, 2, 3, replacement, 4, 5.
InkSetRecord* BuildRecord(const InkSetRows& rows, uint32_t mode, uint32_t replacement,
                          MemoryPool* pool) {
  InkSetRecord* record = New<InkSetRecord>(pool);
  if (!record || !ValidCount(rows.inks)) return nullptr;
  record->inkList = rows.inks;
  const int32_t n = rows.inks->count;
  // Mode 34 is 0x22, so its upper bits select the level table; mode 2 has none of them set and
  // uses the plain count.
  const bool levelRows = (mode & kOutputModeLevelRowsMask) != 0;

  // The counts must agree because the loop below reads one level for each of the n planes.
  if (levelRows && (!rows.levels || rows.levels->count != n)) return nullptr;
  // Without level rows every ink has as many levels as the bits per dot can name, paper aside.
  const uint32_t plain = (uint32_t{1} << (mode & kOutputModeBitsMask)) - 1;
  for (int32_t k = 0; k < kMaxInks; ++k) {
    // Mode 2 gives (1 << 2) - 1 = 3 for every plane; mode 34 with set 11 gives 5, 5, 3, 3.
    record->dotLevels[k] = k >= n ? 0 : levelRows ? rows.levels->levels[k] : plain;
    // With four or more inks the black plane is processed last of the first four.
    const int32_t position = n >= 4 && k < 4 ? (k + 1) % 4 : k;
    // Only the first four entries rotate: six inks give 1, 2, 3, 0, 4, 5 and then -1, while three
    // inks give 0, 1, 2.
    record->processingOrder[k] = k < n ? position : -1;
  }

  // Set 11 in mode 2 ends here, although its ink list was found.
  if (rows.outputCodes && !levelRows) return nullptr;
  const InkList* codes = rows.outputCodes ? rows.outputCodes : rows.inks;
  if (!ValidCount(codes)) return nullptr;
  record->outputCount = codes->count;
  for (int32_t i = 0; i < kMaxInks; ++i) {
    // Slots past the count also hold 0 and pass through the replacement, but the next line
    // overwrites them with -1. The ink list itself keeps its 0, so look-ups by ink id must still
    // ask for 0, not for the replacement.
    const int32_t code = codes->ids[i] == 0 ? static_cast<int32_t>(replacement) : codes->ids[i];
    record->outputCodes[i] = i < codes->count ? code : -1;
  }

  // Only the count is checked here. That the order list draws on the ink list is proved at compile
  // time for built-in rows, so installed rows must arrive that way.
  if (!ValidCount(rows.order)) return nullptr;
  record->orderList = rows.order;

  // Ids are copied with their variant flag, and unlike the output codes an id of 0 is not
  // replaced.
  const InkList* planes = rows.halftonePlanes ? rows.halftonePlanes : rows.inks;
  if (!ValidCount(planes)) return nullptr;
  record->halftonePlaneCount = planes->count;
  for (int32_t i = 0; i < kMaxInks; ++i)
    record->halftonePlanes[i] = i < planes->count ? planes->ids[i] : -1;
  return record;
}

// The second bound keeps the read inside ids even when a count is larger than the array.
int32_t IndexIn(const InkList* list, int32_t id) {
  if (!list) return -1;
  for (int32_t i = 0; i < list->count && i < kMaxInks; ++i)
    if (list->ids[i] == id) return i;
  return -1;
}

}  // namespace

// Uses the built-in tables whatever the selector says. An id too large for int32_t turns negative
// and matches no row, so the result is null.
InkSetRecord* BuildInkSetRecord(uint32_t inkSetId, uint32_t outputMode, uint32_t replacement,
                                MemoryPool* pool) {
  const InkSetRows rows =
      BuiltInRows(static_cast<int32_t>(inkSetId), static_cast<int32_t>(outputMode));
  return BuildRecord(rows, outputMode, replacement, pool);
}

// Also ignores the selector; with nothing installed every look-up is empty and the result is null.
InkSetRecord* BuildInkSetRecordFromLoadedTables(uint32_t inkSetId, uint32_t outputMode,
                                                uint32_t replacement, MemoryPool* pool) {
  const InkSetRows rows =
      LoadedTableRows(static_cast<int32_t>(inkSetId), static_cast<int32_t>(outputMode));
  return BuildRecord(rows, outputMode, replacement, pool);
}

// Selectors 9 and 31 share one path. Any value outside the enumeration, such as 5, matches no case
// and yields null.
InkSetRecord* BuildInkSetRecordFromSource(uint32_t inkSetId, uint32_t outputMode,
                                          uint32_t replacement, MemoryPool* pool) {
  switch (static_cast<InkSetSource>(InkSetTableSelector())) {
    case InkSetSource::BuiltIn:
      return BuildInkSetRecord(inkSetId, outputMode, replacement, pool);
    case InkSetSource::Loaded:
    case InkSetSource::LoadedAlternate:
      return BuildInkSetRecordFromLoadedTables(inkSetId, outputMode, replacement, pool);
  }
  return nullptr;
}

namespace {

// The selector is switched away from the loaded tables before they change and towards them only
// after.
void StoreLoadedTables(const LoadedInkSetTables& tables) {
  gSource.inkSets.Store(tables.inkSets);
  gSource.orders.Store(tables.orders);
  gSource.outputCodes.Store(tables.outputCodes);
  gSource.halftonePlanes.Store(tables.halftonePlanes);
  gSource.levels.Store(tables.levels);
}

}  // namespace

// Copies counts and row pointers, not the rows. The selector is stored unchecked, and a value that
// names no source makes BuildInkSetRecordFromSource return null.
void InstallInkSetTables(uint32_t selector, const LoadedInkSetTables& tables) {
  gSource.selector.store(0, std::memory_order_relaxed);
  StoreLoadedTables(tables);
  gSource.selector.store(selector, std::memory_order_relaxed);
}

// The empty tables drop the pointers to the caller's rows from gSource, but records built earlier
// still point into those rows.
void ResetInkSetTableSource() {
  gSource.selector.store(0, std::memory_order_relaxed);
  StoreLoadedTables(LoadedInkSetTables{});
}

uint32_t InkSetTableSelector() { return gSource.selector.load(std::memory_order_relaxed); }

// The rows need no particular order, since the search is linear.
const InkList* FindRecordByKey(LoadedRows<InkSetRow> table, int32_t key) {
  if (!table.rows || table.count < 1) return nullptr;
  for (int32_t i = 0; i < table.count; ++i)
    if (table.rows[i].inkSetId == key) return &table.rows[i].list;
  return nullptr;
}

// The result indexes the ink list and so also dotLevels, which has one entry per plane of that
// list.
int32_t FindPlaneOfInk(const InkSetRecord* record, uint8_t inkId) {
  return record ? IndexIn(record->inkList, inkId) : -1;
}

// Indexes the separated planes, which differ from the ink list: in set 3 ink 4 is plane 4 but
// order index 1. In set 25 it is plane 4 but gives -1 here, as the order list leaves it out.
int32_t FindOrderIndexOfInk(const InkSetRecord* record, uint8_t inkId) {
  return record ? IndexIn(record->orderList, inkId) : -1;
}

// Compares the whole id, flag included: for set 11, id 1 gives 0, 0x101 gives 1, and 4 gives -1.
int32_t GetInkVariantFlag(const InkSetRecord* record, int32_t planeId) {
  if (!record) return -1;
  for (int32_t i = 0; i < record->halftonePlaneCount && i < kMaxInks; ++i)
    if (record->halftonePlanes[i] == planeId) return (planeId & kHalftoneVariantFlag) ? 1 : 0;
  return -1;
}

// Masking off the flag maps both planes of an ink to one entry: in set 11, halftone planes 0 and 4
// (ids 1 and 0x101) both give 0. In set 44, halftone plane 6 carries ink 8 and gives 4.
int32_t FindPlaneOfHalftonePlane(const InkSetRecord* record, int32_t i) {
  if (!record || i < 0 || i >= record->halftonePlaneCount || i >= kMaxInks) return -1;
  return IndexIn(record->inkList, record->halftonePlanes[i] & kHalftoneInkMask);
}

}  // namespace zav
