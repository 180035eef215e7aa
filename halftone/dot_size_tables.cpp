/*
 * Turns the dot channels of a resource into one amounts table per ink plane, then copies,
 * accumulates, narrows or stretches such tables. BuildDotSeparationSet makes and checks the set
 * that the copying and expanding functions start from. CreateExpandedSeparationSet only allocates,
 * so one of the expanding or resampling functions has to fill its blocks afterwards.
 * AccumulateDotSizes and ReduceToThreeSizes rewrite a table in place, so they belong on a working
 * copy, not on the built set. No state is kept between calls: the results live in the tables and
 * in blocks of the caller's pool.
 */
#include "halftone/dot_size_tables.h"

#include <string.h>

#include "core/ink_sets.h"
#include "core/last_error.h"
#include "resources/dot_separation_source.h"

namespace zav {
namespace {

// A missing ink set and a count outside 1 to kMaxPlanes both give 0, so callers need one test
// before they index the per-plane arrays.
uint32_t InkCount(const InkSetRecord* inks) {
  const int32_t count = inks ? inks->PlaneCount() : 0;
  return count >= 1 && count <= kMaxPlanes ? static_cast<uint32_t>(count) : 0;
}

const DotChannelRecord* ChannelOfInk(const DotSeparationSource* source, int32_t inkId) {
  if (!source) return nullptr;
  // The stored count is capped at the array size, so a larger count in the source cannot lead the
  // search past inkIds.
  const uint32_t count =
      source->channelCount < kMaxDotChannels ? source->channelCount : kMaxDotChannels;
  for (uint32_t c = 0; c < count; ++c)
    if (source->inkIds[c] == inkId) return &source->channels[c];
  return nullptr;
}

// The byte size the pool recorded for a block, or 0 for an address that is no block of it.
uint64_t BlockSize(const MemoryPool* pool, const void* data) {
  if (!pool || !data) return 0;
  for (const BlockHeader* block = pool->first; block; block = block->next)
    if (block->data == data) return block->size;
  return 0;
}

void CopyRow(uint32_t* to, const uint32_t* from, uint32_t count) {
  memcpy(to, from, uint64_t{count} * sizeof(uint32_t));
}

uint32_t RowSum(const uint32_t* row, uint32_t sizes) {
  uint32_t sum = 0;
  for (uint32_t k = 0; k < sizes; ++k) sum += row[k];
  return sum;
}

// a + d x t / 256 rounded half away from zero, d = b - a taken as signed.
uint32_t Interpolate256(uint32_t a, uint32_t b, uint32_t t) {
  // Widening to signed 64 bits lets a falling pair give a negative step. From 10 to 7 at t = 128
  // the step is (-384 - 128) / 256 = -2, so the result is 8.
  const int64_t d = int64_t{b} - int64_t{a};
  const int64_t scaled = d * t;
  const int64_t step = d >= 0 ? (scaled + 128) / 256 : (scaled - 128) / 256;
  return static_cast<uint32_t>(int64_t{a} + step);
}

// Reads plane p's table from its channel; the codes are those of the first check that fails.
DotSeparationTable* ReadPlaneTable(DotSeparationTable& table, const DotChannelRecord* channel,
                                   uint32_t& levelCount, uint32_t dotLevels, MemoryPool* pool) {
  if (!channel || channel->levels == 0) return Fail(DotSizeError::NoChannel);
  // levelCount is a reference shared by the planes of one build: when the caller passes 0, the
  // first plane's count is stored here and becomes the count the later planes must match.
  if (levelCount == 0) levelCount = channel->levels;
  if (channel->levels != levelCount) return Fail(DotSizeError::LevelCount);
  if (channel->fullScale != kFullLevelAmount) return Fail(DotSizeError::FullScale);
  // The last test keeps the sizes within sizeId and within the row buffers of six words used
  // elsewhere.
  if (channel->sizeCount == 0 || channel->sizeCount != dotLevels ||
      channel->sizeCount > kDotSizeColumns)
    return Fail(DotSizeError::SizeCount);
  table.levels = levelCount;
  table.sizes = channel->sizeCount;
  for (uint32_t k = 0; k < kDotSizeColumns; ++k)
    table.sizeId[k] = k < table.sizes ? static_cast<uint32_t>(channel->sizeIds[k]) : 0;
  table.amounts = NewArray<uint32_t>(pool, table.AmountCount());
  if (!table.amounts) return nullptr;
  for (uint32_t l = 0; l < table.levels; ++l) {
    uint32_t* row = table.Row(l);
    for (uint32_t k = 0; k < table.sizes; ++k) row[k] = DotAmount(*channel, k, l);
    // An overfull row fails the build like the other checks, but no DotSizeError is recorded for
    // it.
    if (RowSum(row, table.sizes) > kFullLevelAmount) return nullptr;
  }
  // Ids may repeat but not fall, and columns of id 0 are skipped: 1, 0, 2, 2 passes, while 2, 0, 1
  // fails because the 2 is still remembered across the gap.
  uint32_t previousId = 0;
  for (uint32_t k = 0; k < table.sizes; ++k) {
    if (table.sizeId[k] == 0) continue;
    if (table.sizeId[k] < previousId) return Fail(DotSizeError::SizeOrder);
    previousId = table.sizeId[k];
  }
  // ComputeInkAmounts multiplies by the size id, so dots in a column of id 0 would be printed
  // without counting as ink. This pass refuses them.
  for (uint32_t k = 0; k < table.sizes; ++k) {
    if (table.sizeId[k] != 0) continue;
    for (uint32_t l = 0; l < table.levels; ++l)
      if (table.Row(l)[k] != 0) return Fail(DotSizeError::EmptySizeCarriesDots);
  }
  return &table;
}

}  // namespace

DotSeparationSet* BuildDotSeparationSet(const DotSeparationSource* source, uint32_t levelCount,
                                        const InkSetRecord* inks, MemoryPool* pool) {
  const uint32_t planes = InkCount(inks);
  if (planes == 0) return nullptr;
  DotSeparationSet* set = New<DotSeparationSet>(pool);
  if (!set) return nullptr;
  // The table's address goes into the set directly, so tables past the plane count are left as New
  // made them.
  for (uint32_t p = 0; p < planes; ++p) {
    const DotChannelRecord* channel = ChannelOfInk(source, inks->inkList->ids[p]);
    if (!ReadPlaneTable(set->tables[p], channel, levelCount, inks->dotLevels[p], pool))
      return nullptr;
  }
  // Every plane's ink must carry the first one's channel values.
  const int32_t valueA = GetChannelValueA(source, inks->inkList->ids[0]);
  const int32_t valueB = GetChannelValueB(source, inks->inkList->ids[0]);
  if (valueA == -1 || valueB == -1) return nullptr;
  for (uint32_t p = 1; p < planes; ++p) {
    if (GetChannelValueA(source, inks->inkList->ids[p]) != valueA ||
        GetChannelValueB(source, inks->inkList->ids[p]) != valueB)
      return Fail(DotSizeError::ChannelValues);
  }
  return set;
}

uint32_t FreeDotSeparationSet(DotSeparationSet* set, MemoryPool* pool) {
  if (!set) return CodeOf(DotSizeError::FreeNullSet);
  // The amounts go before the set because their addresses are stored in it. The first failing
  // block ends the work, and the set itself is then still allocated.
  for (DotSeparationTable& table : set->tables)
    if (const uint32_t code = FreeBlock(pool, table.amounts)) return code;
  return FreeBlock(pool, set);
}

bool CopyDotSeparationTable(const DotSeparationSet& set, DotSeparationTable& out, uint32_t plane,
                            MemoryPool* pool) {
  if (plane >= kMaxPlanes) return false;
  const DotSeparationTable& source = set.tables[plane];
  // The size comes from a walk over the pool's block list, so amounts must be the exact start of a
  // block; an address inside one is not found.
  const uint64_t bytes = BlockSize(pool, source.amounts);
  // The copy must hold at least the table, whatever the block the pool knows.
  if (bytes == 0 || bytes < source.AmountCount() * sizeof(uint32_t)) return false;
  uint32_t* amounts = static_cast<uint32_t*>(AllocateBlock(pool, bytes));
  if (!amounts) return false;
  // Only the table's own words are copied. When the source block is larger than levels x sizes,
  // the extra room is allocated too but not filled here.
  memcpy(amounts, source.amounts, source.AmountCount() * sizeof(uint32_t));
  // The pointer out held before is replaced, not freed. All failing exits lie above this line, so
  // out is untouched when the copy fails.
  out.amounts = amounts;
  for (uint32_t k = 0; k < source.sizes && k < kDotSizeColumns; ++k)
    out.sizeId[k] = source.sizeId[k];
  out.sizes = source.sizes;
  out.levels = source.levels;
  return true;
}

// Nothing is allocated here: the destination keeps its own block. The shape and id checks make the
// byte count of the copy valid for both sides.
bool CopySeparationData(const DotSeparationTable& source, DotSeparationTable& destination) {
  if (!source.amounts || !destination.amounts) return false;
  if (source.sizes != destination.sizes || source.levels != destination.levels) return false;
  for (uint32_t k = 0; k < source.sizes && k < kDotSizeColumns; ++k)
    if (source.sizeId[k] != destination.sizeId[k]) return false;
  memcpy(destination.amounts, source.amounts, source.AmountCount() * sizeof(uint32_t));
  return true;
}

bool AccumulateDotSizes(DotSeparationTable& table) {
  if (!table.amounts) return false;
  // One column is already its own total. The test also keeps sizes - 1 from wrapping when there
  // are no columns.
  if (table.sizes < 2) return true;
  for (uint32_t l = 0; l < table.levels; ++l) {
    uint32_t* row = table.Row(l);
    // Going from the last column to the first, each sum uses a neighbour that is already
    // cumulated: 10, 20, 30 becomes 60, 50, 30. A second call would add the amounts again.
    for (uint32_t k = table.sizes - 1; k-- > 0;) row[k] += row[k + 1];
  }
  return true;
}

// When the table was cumulated first, selector 1 loses no dots, since its third column already
// includes the larger sizes. Cutting before cumulating would drop them.
bool ReduceToThreeSizes(DotSeparationTable& table, uint32_t selector) {
  constexpr uint32_t kKept = 3;
  if (!table.amounts || selector > 1 || table.sizes > kDotSizeColumns) return false;
  // A table that is already narrow enough stays as it is, whatever the selector.
  if (table.sizes <= kKept) return true;
  const uint32_t sizes = table.sizes;
  // Selector 1 keeps the first three columns, selector 0 those from the fourth on.
  const uint32_t first = selector == 1 ? 0 : kKept;
  // Selector 0 can find fewer than three columns: with four sizes one column is kept and the other
  // two are filled with zeros, with five sizes two are kept.
  const uint32_t kept = selector == 1 ? kKept : sizes - kKept;
  // The packing works in place. Row l moves down from word l x sizes to word l x 3, so a write
  // does not reach a row that is still to be read; the row being moved is held in a local copy.
  for (uint32_t l = 0; l < table.levels; ++l) {
    uint32_t row[kDotSizeColumns];
    CopyRow(row, table.Row(l), sizes);
    uint32_t* out = table.amounts + uint64_t{l} * kKept;
    for (uint32_t k = 0; k < kKept; ++k) out[k] = k < kept ? row[first + k] : 0;
  }
  // The rows now packed three to a level leave the tail of the old rows.
  const uint64_t packed = uint64_t{table.levels} * kKept;
  memset(table.amounts + packed, 0, (uint64_t{table.levels} * sizes - packed) * sizeof(uint32_t));
  uint32_t ids[kKept];
  for (uint32_t k = 0; k < kKept; ++k) ids[k] = k < kept ? table.sizeId[first + k] : 0;
  for (uint32_t k = 0; k < kDotSizeColumns; ++k) table.sizeId[k] = k < kKept ? ids[k] : 0;
  // Set last, because Row and the tail size above depend on the old column count.
  table.sizes = kKept;
  return true;
}

DotSeparationSet* CreateExpandedSeparationSet(const DotSeparationSet& set, uint32_t expandFlag,
                                              const InkSetRecord* inks, MemoryPool* pool) {
  const uint32_t planes = InkCount(inks);
  if (planes == 0) return nullptr;
  DotSeparationSet* expanded = New<DotSeparationSet>(pool);
  if (!expanded) return nullptr;
  for (uint32_t p = 0; p < planes; ++p) {
    const DotSeparationTable& source = set.tables[p];
    DotSeparationTable& table = expanded->tables[p];
    table.sizes = source.sizes;
    for (uint32_t k = 0; k < kDotSizeColumns; ++k) table.sizeId[k] = source.sizeId[k];
    // With expandFlag 1 the level count stays the source's although the block has room for 512
    // rows. ExpandTo512Levels reads this count to choose between copying and doubling.
    table.levels = expandFlag == 1 ? source.levels : kLevels65535;
    const uint32_t rows = expandFlag == 1 ? kLevels512 : kLevels65535;
    table.amounts = NewArray<uint32_t>(pool, uint64_t{rows} * table.sizes);
    if (!table.amounts) return nullptr;
  }
  return expanded;
}

bool ResampleByLevelMap(const DotSeparationTable& source, uint32_t plane, LevelMap map,
                        DotSeparationSet& destination) {
  if (!source.amounts || !map.entries || plane >= kMaxPlanes) return false;
  DotSeparationTable& out = destination.tables[plane];
  const uint32_t levels = source.levels;
  const uint32_t sizes = source.sizes;
  if (!out.amounts || levels == 0) return false;
  // Positions grow with r, so testing the last one covers them all. With 256 levels, offset 1 and
  // stride 4 it is 1 + 255 x 4 = 1021, which needs at least 1022 entries.
  const uint64_t lastEntry = map.offset + uint64_t{levels - 1} * map.stride;
  if (lastEntry >= map.entryCount) return false;
  for (uint32_t r = 0; r < levels; ++r) {
    // An entry of 0x0A40 means level 10 and fraction 64, a quarter of the way from row 10 to row
    // 11. The upper two bytes are ignored.
    const uint32_t entry = map.entries[map.offset + uint64_t{r} * map.stride];
    const uint32_t fraction = entry & 0xFF;
    const uint32_t level = (entry >> 8) & 0xFF;
    // Rows are addressed with the source's column count, since out.sizes is set only after the
    // loop. The two tables must not share a block: later entries may read rows already
    // overwritten.
    uint32_t* row = out.amounts + uint64_t{r} * sizes;
    // At the top level there is no row above to blend with, so the last row is taken whole and the
    // fraction dropped. Positions past the table end here as well.
    if (level >= levels - 1) {
      CopyRow(row, source.Row(levels - 1), sizes);
      continue;
    }
    const uint32_t* below = source.Row(level);
    const uint32_t* above = source.Row(level + 1);
    for (uint32_t k = 0; k < sizes; ++k) row[k] = Interpolate256(below[k], above[k], fraction);
  }
  out.levels = levels;
  out.sizes = sizes;
  for (uint32_t k = 0; k < sizes; ++k) out.sizeId[k] = source.sizeId[k];
  return true;
}

bool ExpandTo65535Levels(const DotSeparationTable& source, uint32_t plane,
                         DotSeparationSet& destination) {
  constexpr uint32_t kStep = 256;
  if (!source.amounts || plane >= kMaxPlanes) return false;
  DotSeparationTable& out = destination.tables[plane];
  const uint32_t levels = source.levels;
  const uint32_t sizes = source.sizes;
  // 256 rows a source step fit 65535 rows only for at most 256 levels; the block is made for
  // 65535 rows of the same sizes.
  if (!out.amounts || out.levels != kLevels65535 || out.sizes != sizes || levels < 2 ||
      levels > kLevels256)
    return false;
  // Source row i lands unchanged on row 256 x i, where t is 0. The loop stops one short because
  // each step needs the row above.
  for (uint32_t i = 0; i + 1 < levels; ++i) {
    const uint32_t* below = source.Row(i);
    const uint32_t* above = source.Row(i + 1);
    for (uint32_t t = 0; t < kStep; ++t) {
      uint32_t* row = out.amounts + (uint64_t{i} * kStep + t) * sizes;
      for (uint32_t k = 0; k < sizes; ++k) row[k] = Interpolate256(below[k], above[k], t);
    }
  }
  // From 256 (L - 1) on every row repeats the last interpolated one.
  const uint64_t top = uint64_t{levels - 1} * kStep;
  // The repeated row stands at 255/256 of the last step. Rounding usually closes the gap: from
  // 4064 to 4080 the step is (16 x 255 + 128) / 256 = 16, so 4080 is reached.
  const uint32_t* last = out.amounts + (top - 1) * sizes;
  for (uint64_t r = top; r < kLevels65535; ++r) CopyRow(out.amounts + r * sizes, last, sizes);
  out.levels = kLevels65535;
  for (uint32_t k = 0; k < sizes; ++k) out.sizeId[k] = source.sizeId[k];
  return true;
}

bool ExpandTo512Levels(const DotSeparationSet& source, DotSeparationSet& destination,
                       const InkSetRecord* inks, MemoryPool* pool) {
  const uint32_t planes = InkCount(inks);
  for (uint32_t p = 0; p < planes; ++p) {
    const DotSeparationTable& from = source.tables[p];
    DotSeparationTable& to = destination.tables[p];
    const uint32_t sizes = to.sizes;
    if (!from.amounts || !to.amounts || from.sizes != sizes) return false;
    // The level count, not the size of the block, tells whether the plane is copied or doubled.
    if (to.levels == kLevels512) {
      if (from.levels < kLevels512) return false;
      memcpy(to.amounts, from.amounts, uint64_t{kLevels512} * sizes * sizeof(uint32_t));
      continue;
    }
    if (to.levels != kLevels256 || from.levels < kLevels256) return false;
    uint32_t* block = NewArray<uint32_t>(pool, uint64_t{kLevels512} * sizes);
    if (!block) return false;
    auto row = [&](uint32_t r) { return block + uint64_t{r} * sizes; };
    // The last source row has no successor to average with, so both of its output rows repeat it.
    CopyRow(row(510), from.Row(255), sizes);
    CopyRow(row(511), from.Row(255), sizes);
    // Even rows are source rows and odd rows truncated means. Rows (10, 5) and (11, 4) give (10,
    // 4), whose sum of 14 is one below 15, so (10, 5) is repeated instead.
    for (uint32_t i = 255; i-- > 0;) {
      CopyRow(row(2 * i), from.Row(i), sizes);
      for (uint32_t k = 0; k < sizes; ++k)
        row(2 * i + 1)[k] = (from.Row(i)[k] + from.Row(i + 1)[k]) >> 1;
      // A mean one short of the row below it keeps that row: the halving lost one sixteenth.
      if (RowSum(row(2 * i), sizes) == RowSum(row(2 * i + 1), sizes) + 1)
        CopyRow(row(2 * i + 1), row(2 * i), sizes);
    }
    // The old block is given up only after the new one is filled, and the pointer and level count
    // change only once the free has succeeded.
    if (FreeBlock(pool, to.amounts) != 0) return false;
    to.amounts = block;
    to.levels = kLevels512;
  }
  return true;
}

}  // namespace zav
