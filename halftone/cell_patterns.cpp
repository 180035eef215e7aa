/*
 * Turns each halftone plane's dot amounts and threshold matrix into a table that gives, for every
 * cell of the matrix, the dot pattern to use at each input level. CreateCellPatternHolder checks
 * the screen set list and goes through the planes: amounts are prepared first, then compared with
 * those of earlier planes, and a table is built only if no earlier plane has the same matrix and
 * amounts. Building numbers the possible patterns, follows each cell through levels 1 to 255 and
 * merges its transitions until they fit a fixed number of slots. Failures return null, and the
 * memory status tells a shortage from a refusal.
 */
#include "halftone/cell_patterns.h"

#include <string.h>

#include "core/ink_sets.h"
#include "core/last_error.h"
#include "halftone/dot_size_tables.h"
#include "halftone/ink_curves.h"
#include "halftone/screen_matrices.h"
#include "tables/gain_curve.h"
#include "tables/table_set.h"

namespace zav {
namespace {

constexpr uint32_t kLastLevel = 255;
constexpr uint32_t kMaxTransitions = 255;  // one a level at most, before the end entry
constexpr uint32_t kOrderBytes = 8;        // packed sub-dot order of a cell

// The transitions of one cell: levels[i] the last input level of patterns[i].
struct TransitionList {
  // Entry i holds for the levels above levels[i - 1] up to levels[i]. The arrays have one place
  // more than the transitions for the end entry, whose level is 255.
  uint8_t levels[kMaxTransitions + 1];
  uint16_t patterns[kMaxTransitions + 1];
  uint32_t count;  // transitions; the end entry stands at count
};

// Slots per cell, the end entry included. Zero means an unsupported cell size or kind, and
// BuildCellPatternTable refuses it.
uint32_t LimitFor(uint32_t limitKind, uint32_t subDots) {
  switch (static_cast<TransitionLimit>(limitKind)) {
    case TransitionLimit::BySize:
      return subDots == 8 ? 32 : subDots == 16 ? 64 : 0;
    case TransitionLimit::Limit32:
      return 32;
    case TransitionLimit::Limit64:
      return 64;
  }
  // The kind is a plain number cast to the enum, so a value outside the enumerators arrives here.
  return 0;
}

// The level midway between two transition levels in the colour table's gain-linear space.
uint8_t MergedLevel(const uint32_t* inverseGain, const uint32_t* gain, uint8_t a, uint8_t b) {
  // The mean is taken of the gains, not of the levels, and a half rounds up: gains 100 and 103
  // give 102, which is then looked up backwards.
  const uint32_t mid = (gain[b] + gain[a] + 1) >> 1;
  return static_cast<uint8_t>(LookUpInverseGain(inverseGain, mid));
}

// One pass: the first keep entries stay, the following pairs become one entry each, the end entry
// closes the list of size entries.
void MergeOnce(const uint32_t* inverseGain, const uint32_t* gain, TransitionList& list,
               uint32_t size) {
  const uint32_t count = list.count;
  // Chosen so that the kept entries and the merged pairs fill size - 1 places. With 40 transitions
  // and size 32, 22 stay and the other 18 become 9, 31 in all. It needs size <= count <= 2 * size
  // - 2; a longer list would wrap below zero.
  const uint32_t keep = 2 * size - count - 2;
  TransitionList merged;
  for (uint32_t i = 0; i < keep; ++i) {
    merged.levels[i] = list.levels[i];
    merged.patterns[i] = list.patterns[i];
  }
  for (uint32_t i = keep; i + 1 < size; ++i) {
    const uint32_t j = keep + 2 * (i - keep);
    // The lower pattern of the pair survives and now lasts to the midpoint; the upper one is
    // dropped, and the levels above the midpoint pass to the next entry.
    merged.patterns[i] = list.patterns[j];
    merged.levels[i] = MergedLevel(inverseGain, gain, list.levels[j], list.levels[j + 1]);
  }
  // The end entry is never merged, so the darkest pattern of the cell and level 255 survive each
  // pass.
  merged.levels[size - 1] = static_cast<uint8_t>(kLastLevel);
  merged.patterns[size - 1] = list.patterns[count];
  merged.count = size - 1;
  list = merged;
}

// Writes a cell's list into its limit slots, merging while it has too many transitions.
void StoreCell(const uint32_t* inverseGain, const uint32_t* gain, TransitionList& list,
               uint8_t* levels, uint16_t* patterns, uint32_t limit) {
  // The end entry needs a slot too, so a list fits only while count is below limit. With limit 32,
  // 100 transitions go to 50 (size 51) and then to 31 (size 32).
  while (list.count >= limit) {
    // One pass reaches the limit from at most 2 x limit - 2 transitions; longer lists are halved
    // first.
    const uint32_t half = (list.count + 3) / 2;
    MergeOnce(inverseGain, gain, list, half > limit ? half : limit);
  }
  // Slots after the end entry stay zero.
  memset(levels, 0, limit);
  memset(patterns, 0, limit * sizeof(uint16_t));
  for (uint32_t i = 0; i <= list.count; ++i) {
    levels[i] = list.levels[i];
    patterns[i] = list.patterns[i];
  }
}

// Positions from `from` on whose threshold lies below amount.
uint32_t CountBelow(const uint32_t* thresholds, uint32_t from, uint32_t n, uint32_t amount) {
  // The scan stops at the first threshold that is not below the amount, so the count is complete
  // only when the thresholds of a cell ascend.
  uint32_t i = from;
  while (i < n && thresholds[i] < amount) ++i;
  return i - from;
}

// Maps the counts of large, medium and small dots in a cell to a pattern number. Each count runs
// from 0 to N, hence the side of N + 1.
struct PatternCube {
  const uint32_t* index;
  uint32_t side;  // N + 1
  uint32_t At(uint32_t l, uint32_t m, uint32_t s) const { return index[(l * side + m) * side + s]; }
};

// Numbers the combinations that fit in a cell of n sub-dots, in rising order of l, then m, then s.
// The empty cell comes first and gets number 0, which BuildTransitions relies on.
void EnumerateCellPatterns(uint32_t n, uint32_t* cube, uint32_t* codes) {
  uint32_t next = 0;
  for (uint32_t l = 0; l <= n; ++l)
    for (uint32_t m = 0; m <= n; ++m)
      for (uint32_t s = 0; s <= n; ++s) {
        uint32_t& entry = cube[(l * (n + 1) + m) * (n + 1) + s];
        if (l + m + s > n) {
          // More dots than sub-dots cannot occur: BuildTransitions counts three consecutive runs
          // within n. The entry is filled only to leave nothing undefined.
          entry = 0;
          continue;
        }
        entry = next;
        codes[next++] = PatternCode(l, m, s);
      }
}

void PackCellOrder(const BlockMatrix& cells, uint8_t* out) {
  const uint32_t n = cells.CellSize();
  // Sixteen ranks of 4 bits fill both words; eight ranks of 3 bits take 24 bits of the first and
  // leave the second zero. No rank straddles the words, but each must be below n or it spills into
  // its neighbour.
  const uint32_t bits = n == 16 ? 4 : 3;
  for (uint64_t c = 0; c < cells.CellCount(); ++c) {
    uint32_t words[2] = {0, 0};
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t at = i * bits;
      words[at >> 5] |= cells.ranks[c * n + i] << (at & 31);
    }
    PutU32(out + c * kOrderBytes, words[0]);
    PutU32(out + c * kOrderBytes + 4, words[1]);
  }
}

// The cell's transitions as the input level rises from 1 to 255: the sub-dots whose thresholds
// lie below the level's amounts of large, medium-or-larger and any dots.
void BuildTransitions(const uint32_t* inverseGain, const uint32_t* gain,
                      const DotSeparationTable& prepared, const BlockMatrix& cells,
                      CellPatternTable& table, const PatternCube& cube) {
  const uint32_t n = cells.CellSize();
  const bool threeSizes = prepared.sizes == 3;
  for (uint64_t c = 0; c < cells.CellCount(); ++c) {
    const uint32_t* t = cells.values + c * n;
    // Zeroed, so patterns[0] is number 0, the empty cell, which holds from level 0 up to the first
    // transition.
    TransitionList list{};
    uint32_t previousKey = 0;
    uint32_t previousTotal = 0;
    for (uint32_t v = 1; v <= kLastLevel; ++v) {
      const uint32_t* row = prepared.Row(v);
      uint32_t l = 0, m = 0, s;
      if (threeSizes) {
        // Each scan starts where the last one ended, so a sub-dot counts once, at its largest
        // size. For thresholds 10, 20 to 80 and a row of 65, 45, 25, the result is 2 large, 2
        // medium and 2 small.
        l = CountBelow(t, 0, n, row[2]);
        m = CountBelow(t, l, n, row[1]);
        s = CountBelow(t, l + m, n, row[0]);
      } else {
        s = CountBelow(t, 0, n, row[0]);
      }
      // Counts reach 16 at most, so five bits each suffice, and larger dots weigh more: one large
      // dot (1024) outranks sixteen small ones (16).
      const uint32_t key = (l * 32 + m) * 32 + s;
      const uint32_t total = l + m + s;
      // A step must move towards larger dots without losing any. From 4 small dots, 1 large and 2
      // small is skipped because the total falls to 3; later levels are still compared with the
      // last accepted step.
      if (key > previousKey && total >= previousTotal) {
        // The old pattern ends one level before the new one starts: a first dot at level 5 gives
        // levels[0] = 4 and puts its pattern in entry 1.
        list.levels[list.count] = static_cast<uint8_t>(v - 1);
        list.patterns[list.count + 1] = static_cast<uint16_t>(cube.At(l, m, s));
        ++list.count;
        previousKey = key;
        previousTotal = total;
      }
    }
    list.levels[list.count] = static_cast<uint8_t>(kLastLevel);
    StoreCell(inverseGain, gain, list, table.levels + c * table.limit,
              table.patterns + c * table.limit, table.limit);
  }
}

bool SameTable(const DotSeparationTable& a, const DotSeparationTable& b) {
  if (a.sizes != b.sizes || a.levels != b.levels) return false;
  for (uint32_t k = 0; k < a.sizes; ++k)
    if (a.sizeId[k] != b.sizeId[k]) return false;
  // The library fills and copies memory but compares it itself.
  for (uint64_t i = 0; i < a.AmountCount(); ++i)
    if (a.amounts[i] != b.amounts[i]) return false;
  return true;
}

// Zero stands for a missing record or a count out of range. Callers refuse it, which also keeps
// plane indices within arrays of kMaxPlanes.
uint32_t HalftonePlaneCount(const InkSetRecord* inks) {
  const int32_t count = inks ? inks->halftonePlaneCount : 0;
  return count >= 1 && count <= kMaxPlanes ? static_cast<uint32_t>(count) : 0;
}

// Halftone plane h's dot-size table as cumulated one- or three-size amounts, in a new block.
bool PreparePlaneSeparation(const DotSet& set, DotSeparationTable& table, uint32_t h,
                            uint32_t relinearise, const InkSetRecord& inks, MemoryPool* pool,
                            MemoryStatus& memory) {
  if (h >= HalftonePlaneCount(&inks) || !set.separation) return false;
  const int32_t id = inks.halftonePlanes[h];
  const int32_t plane = FindPlaneOfInk(&inks, static_cast<uint8_t>(id));
  if (plane < 0) return false;
  // Every ink's table of a built set is a block of the pool that holds its whole shape, so the
  // copy fails only when memory runs out.
  if (!CopyDotSeparationTable(*set.separation, table, static_cast<uint32_t>(plane), pool)) {
    memory = MemoryStatus::OutOfMemory;
    return false;
  }
  // Relinearising works on the amounts of the single sizes, so it comes before they are cumulated.
  // If a step from here on fails, the copy stays in table and the caller's PreparedTables frees
  // it.
  if (relinearise == 1 &&
      (!set.curves || !RelineariseForPlane(table.amounts, *set.curves, static_cast<uint8_t>(id))))
    return false;
  const int32_t variant = GetInkVariantFlag(&inks, id);
  return AccumulateDotSizes(table) && variant >= 0 &&
         ReduceToThreeSizes(table, static_cast<uint32_t>(variant));
}

// The prepared copies are temporaries of one build.
struct PreparedTables {
  DotSeparationTable table[kMaxPlanes] = {};
  MemoryPool* pool;
  explicit PreparedTables(MemoryPool* owner) : pool(owner) {}
  PreparedTables(const PreparedTables&) = delete;
  PreparedTables& operator=(const PreparedTables&) = delete;
  // Runs on every way out of BuildCellPatternTables, early returns included. Copying is deleted
  // because two owners would free the same blocks.
  ~PreparedTables() {
    for (DotSeparationTable& t : table) FreeBlock(pool, t.amounts);
  }
};

CellPatternTables* BuildCellPatternTables(const ConverterHandle* handle, const DotSet* set,
                                          const ScreenSetList* list, uint32_t screenSet,
                                          CellPatternOptions options, uint32_t& tableCount,
                                          const InkSetRecord* inks, MemoryPool* pool,
                                          MemoryStatus& memory) {
  const uint32_t planes = HalftonePlaneCount(inks);
  if (planes == 0 || screenSet > 1 || options.mustBeOne != 1) return nullptr;
  CellPatternTables* tables = New<CellPatternTables>(pool);
  if (Starved(tables, memory)) return nullptr;
  const SeparationTableSet* gains = handle ? handle->TableSet() : nullptr;
  if (!gains) return Fail(CellPatternError::NoGainCurves);
  // A list with a single set serves either screen set number.
  const uint32_t set0 = list->setCount == 1 ? 0 : screenSet;
  if (!set || set0 >= list->setCount || !list->matrices[set0]) return nullptr;
  const PlaneMatrixTable& matrices = *list->matrices[set0];

  PreparedTables prepared(pool);
  const BlockMatrix* blocks[kMaxPlanes] = {};
  for (uint32_t h = 0; h < planes; ++h) {
    if (!PreparePlaneSeparation(*set, prepared.table[h], h, options.relinearise, *inks, pool,
                                memory))
      return nullptr;
    const int32_t plane = FindPlaneOfHalftonePlane(inks, static_cast<int32_t>(h));
    if (plane < 0 || plane >= kMaxPlanes || !matrices.blockMatrix[plane]) return nullptr;
    blocks[h] = matrices.blockMatrix[plane];
    // The matrix is compared by address and the amounts by value. A match shares the earlier
    // plane's table, so several planes may point to one table and tableCount counts only the
    // distinct ones.
    for (uint32_t q = 0; q < h && !tables->plane[h]; ++q)
      if (blocks[q] == blocks[h] && SameTable(prepared.table[q], prepared.table[h]))
        tables->plane[h] = tables->plane[q];
    if (tables->plane[h]) continue;
    tables->plane[h] = BuildCellPatternTable(gains->inverseGain, gains->gain, prepared.table[h],
                                             *blocks[h], options.limitKind, pool, memory);
    if (!tables->plane[h]) return nullptr;
    ++tableCount;
  }
  return tables;
}

}  // namespace

void MergeTransitions(const uint32_t* inverseGain, const uint32_t* gain, const uint8_t* levels,
                      const uint16_t* patterns, uint8_t* levelsOut, uint16_t* patternsOut,
                      uint32_t limit, uint32_t count) {
  // A limit below 2 would keep StoreCell looping: with limit 1, a single transition merges to a
  // single transition again. On refusal the outputs are left untouched.
  if (limit < 2 || count > kMaxTransitions) return;
  TransitionList list;
  // Reads count + 1 entries, the end entry included. Everything is copied before StoreCell writes,
  // so the outputs may be the input arrays.
  for (uint32_t i = 0; i <= count; ++i) {
    list.levels[i] = levels[i];
    list.patterns[i] = patterns[i];
  }
  list.count = count;
  StoreCell(inverseGain, gain, list, levelsOut, patternsOut, limit);
}

CellPatternTable* BuildCellPatternTable(const uint32_t* inverseGain, const uint32_t* gain,
                                        const DotSeparationTable& prepared,
                                        const BlockMatrix& cells, uint32_t limitKind,
                                        MemoryPool* pool, MemoryStatus& memory) {
  CellPatternTable* table = New<CellPatternTable>(pool);
  if (Starved(table, memory)) return nullptr;
  const uint32_t n = cells.CellSize();
  table->cellWidth = cells.cellWidth;
  table->cellHeight = cells.cellHeight;
  table->columns = cells.columns;
  table->rows = cells.rows;
  table->shiftX = cells.shiftX;
  table->shiftY = cells.shiftY;
  table->limit = LimitFor(limitKind, n);
  if (table->limit == 0 || (n != 8 && n != 16)) return nullptr;
  const uint64_t cellCount = cells.CellCount();
  table->levels = NewArray<uint8_t>(pool, cellCount * table->limit);
  table->patterns = NewArray<uint16_t>(pool, cellCount * table->limit);
  // The patterns that fit number 165 for 8 sub-dots and 969 for 16, so EnumerateCellPatterns stays
  // within the array.
  table->codeCapacity = n == 8 ? 256 : 1024;
  table->codes = NewArray<uint32_t>(pool, table->codeCapacity);
  Owned<uint32_t> cube = NewOwnedArray<uint32_t>(pool, uint64_t{n + 1} * (n + 1) * (n + 1));
  table->cellOrder = NewArray<uint8_t>(pool, cellCount * kOrderBytes);
  if (Starved(table->levels, memory) || Starved(table->patterns, memory) ||
      Starved(table->codes, memory) || Starved(cube.get(), memory) ||
      Starved(table->cellOrder, memory))
    return nullptr;
  // Transitions read the amounts of levels 1 to 255.
  if ((prepared.sizes != 1 && prepared.sizes != 3) || !prepared.amounts ||
      prepared.levels <= kLastLevel)
    return nullptr;
  PackCellOrder(cells, table->cellOrder);
  // Must come before BuildTransitions, which looks its pattern numbers up in the cube.
  EnumerateCellPatterns(n, cube.get(), table->codes);
  BuildTransitions(inverseGain, gain, prepared, cells, *table, PatternCube{cube.get(), n + 1});
  // Release gives up ownership first, so the cube is freed once and the result of freeing can be
  // checked.
  if (FreeBlock(pool, cube.Release()) != 0) return nullptr;
  return table;
}

// Accepts only a list of exactly one screen set and fills slot 0 from it. The counts are set after
// the tables exist, so a returned holder always has its first slot filled.
CellPatternHolder* CreateCellPatternHolder(const ConverterHandle* handle, const DotSet* set,
                                           const ScreenSetList* list, CellPatternOptions options,
                                           const InkSetRecord* inks, MemoryPool* pool,
                                           MemoryStatus& memory) {
  CellPatternHolder* holder = New<CellPatternHolder>(pool);
  if (Starved(holder, memory)) return nullptr;
  if (!list || list->setCount != 1) return Fail(CellPatternError::ScreenSetCount);
  uint32_t tableCount = 0;
  holder->slots[0] =
      BuildCellPatternTables(handle, set, list, 0, options, tableCount, inks, pool, memory);
  if (!holder->slots[0]) return nullptr;
  holder->count = 1;
  holder->tableCount = tableCount;
  return holder;
}

}  // namespace zav
