/*
 * Turns three kinds of resource blocks into a MatrixSet and answers questions about it by
 * coordinate, cell or position. BuildMatrixSet reads the ids, loads the named matrices through
 * ReadMatrixResource, which picks the parser by signature, and opens the offset record last. The
 * parsers check sizes and shapes once, and the accessors count on that when they divide or index.
 * Plane-based accessors reach a matrix through PlaneSource, while ComputeMatrixOffset takes the
 * processing position directly. Slots with equal ids share one source, whose bytes stay in the
 * resource source's cache.
 */
#include "resources/threshold_matrices.h"

#include "core/last_error.h"
#include "resources/resource_source.h"

namespace zav {
namespace {

constexpr uint64_t kSignatureOffset = 4;
constexpr uint64_t kSignatureSize = 4;
constexpr uint8_t kIdTableSignature[4] = {0xFC, 0xF9, 0x2E, 0xB8};
constexpr uint8_t kSampleGridSignature[4] = {0xCF, 0xF9, 0x2E, 0x47};
constexpr uint8_t kCellTableSignature[4] = {0xE7, 0xCB, 0x0D, 0x1E};
constexpr uint8_t kOffsetRecordSignature[4] = {0xE7, 0xCB, 0x0D, 0xFF};

// Matrix-id table.
constexpr uint64_t kIdLayoutOffset = 8;
constexpr uint64_t kIdEntriesOffset = 9;
constexpr uint64_t kIdTableCountOffset = 10;
constexpr uint64_t kIdTablesOffset = 16;
enum IdTableLayout : uint32_t { OneTable = 1, SeveralTables = 2 };

// Sample grid (layout A).
constexpr uint64_t kSampleGridHeaderSize = 28;
// Byte positions from the start of the block. The enum is unscoped so that its names pass straight
// to the Bytes readers as offsets.
enum SampleGridField : uint64_t {
  FormatA = 8,
  FormatB = 9,
  SamplesOffset = 10,
  GridWidth = 12,
  GridHeight = 14,
  GridFullScale = 16,
  SampleFormat0 = 22,
  SampleFormat1 = 23,
  Shift = 24,
  ShiftDirection = 26,
  Reserved27 = 27,
};
constexpr uint32_t kSampleGridFormat = 3;
constexpr uint32_t kShiftIsHorizontal = 1;

// Cell table (layout B); every field is a u32.
constexpr uint64_t kCellTableHeaderSize = 72;
enum CellTableField : uint64_t {
  CellVersion = 8,
  CellTableAt = 12,
  EntriesPerCell = 16,
  CellWidth = 20,
  CellHeight = 24,
  CellCount = 28,
  CellMatrixWidth = 32,
  CellMatrixHeight = 36,
  CellFullScale = 40,
  CellShiftX = 52,
  CellShiftY = 56,
  Word60 = 60,
  AreaLength = 68,
};
constexpr uint32_t kCellTableVersion = 2;
// A 16-bit cell entry holds two values: the low twelve bits are a threshold, the top four a link
// to an entry of the same cell. 0x3A10 splits into link 3 and threshold 0xA10, which is 2576.
constexpr uint32_t kCellThresholdMask = 0xFFF;
constexpr uint32_t kCellLinkShift = 12;

// Offset record.
constexpr uint64_t kOffsetHeaderSize = 20;
constexpr uint64_t kOffsetVersionOffset = 8;
constexpr uint64_t kOffsetTableOffset = 12;
constexpr uint64_t kOffsetCountOffset = 16;
constexpr uint32_t kOffsetRecordVersion = 1;
constexpr uint64_t kOffsetEntrySize = 6;  // {a_x, b_x, c_x, a_y, b_y, c_y}

// Sizes the sort buffer in GetMatrixRank, so a larger cell has to be refused before the buffer is
// filled.
constexpr uint32_t kMaxCellEntries = 16;
// Ids read from a table are 16-bit values from 0 to 65535, so -1 cannot clash with one of them.
constexpr int32_t kNoMatrix = -1;

// Records the cause and fails a check.
template <class Code>
bool Reject(Code code) {
  RecordError(CodeOf(code));
  return false;
}

// The slice comes first, so the host's compare entry is called just when all four signature bytes
// are there.
bool HasSignature(Bytes block, const uint8_t (&signature)[4], ZAV_CompareFn compare) {
  const Bytes at = block.Slice(kSignatureOffset, kSignatureSize);
  return at && compare(at.data(), signature, kSignatureSize) == 0;
}

bool ValidScreenSet(int32_t screenSet) { return screenSet >= 0 && screenSet < kMaxScreenSets; }

// The source of the plane's matrix in the screen set; null when any link is missing.
const MatrixSource* PlaneSource(const MatrixSet* set, int32_t screenSet, int32_t plane) {
  // The mapping has two steps: the plane indexes processingOrder, and the position found there
  // indexes sources. If processingOrder[2] is 0, plane 2 reads column 0. Both indexes are checked,
  // because the position is data from the ink-set record.
  if (!set || !set->inkSet || !ValidScreenSet(screenSet)) return nullptr;
  if (plane < 0 || plane >= set->inkSet->PlaneCount() || plane >= kMaxInks) return nullptr;
  const int32_t position = set->inkSet->processingOrder[plane];
  if (position < 0 || position >= kMaxMatrixPositions) return nullptr;
  return set->sources[screenSet][position];
}

// Entry k of a cell of the cell table.
uint32_t CellEntry(const MatrixSource& source, uint64_t cell, uint64_t k) {
  // Entries lie cell after cell, two bytes each. With 16 entries per cell, entry 5 of cell 3 is
  // entry 53 of the table, at byte 106. The callers check cell and k against the source's counts
  // before they come here.
  return source.data.U16((cell * source.entriesPerCell + k) * 2);
}

// Probes the block as a matrix-id table; null (with a code) when it is none.
OffsetIndex* OpenOffsetIndexMulti(Bytes block, ZAV_CompareFn compare, MemoryPool* pool) {
  if (!HasSignature(block, kIdTableSignature, compare)) return Fail(MatrixIdTableError::Signature);
  if (!block.Holds(0, kIdTablesOffset)) return Fail(MatrixIdTableError::Layout);
  const uint32_t entries = block.U8(kIdEntriesOffset);
  if (entries > kMaxMatrixPositions) return Fail(MatrixIdTableError::TooManyEntries);
  const uint64_t tableSize = uint64_t{entries} * 2;

  Bytes tables[kMaxScreenSets];
  uint32_t count = 0;
  switch (block.U8(kIdLayoutOffset)) {
    // The single table starts right after the 16-byte header, with no offset list in between.
    case OneTable:
      count = 1;
      tables[0] = block.From(kIdTablesOffset);
      break;
    case SeveralTables:
      // A count of 0 passes here and is turned down by ReadMatrixIdTable, which wants at least one
      // table.
      count = block.U8(kIdTableCountOffset);
      if (count > kMaxScreenSets) return Fail(MatrixIdTableError::TooManyTables);
      for (uint32_t i = 0; i < count; ++i) {
        // The header is followed by one 32-bit offset per table, counted from the start of the
        // block. The offset of table 2 is at byte 16 + 4 x 2 = 24.
        const uint64_t entry = kIdTablesOffset + 4u * i;
        if (!block.Holds(entry, 4)) return Fail(MatrixIdTableError::Layout);
        tables[i] = block.From(block.U32(entry));
      }
      break;
    default:
      return Fail(MatrixIdTableError::Layout);
  }
  // Checking every table for its full length here lets ReadMatrixIdTable read ids without a bounds
  // check of its own. Twelve entries need 24 bytes.
  for (uint32_t i = 0; i < count; ++i) {
    if (!tables[i].Holds(0, tableSize)) return Fail(MatrixIdTableError::Layout);
  }

  OffsetIndex* index = New<OffsetIndex>(pool);
  if (!index) return nullptr;
  index->entriesPerTable = entries;
  index->tableCount = count;
  for (uint32_t i = 0; i < count; ++i) index->tables[i] = tables[i];
  return index;
}

// Opens the offset record in the same structure, but with other meanings: tableCount is the number
// of six-byte entries, one per processing position, and ComputeMatrixOffset uses it as the limit
// for the position.
OffsetIndex* OpenOffsetIndexSingle(Bytes block, ZAV_CompareFn compare, MemoryPool* pool) {
  if (!HasSignature(block, kOffsetRecordSignature, compare)) {
    return Fail(OffsetRecordError::Signature);
  }
  if (!block.Holds(0, kOffsetHeaderSize) ||
      block.U32(kOffsetVersionOffset) != kOffsetRecordVersion) {
    return Fail(OffsetRecordError::Version);
  }
  const uint32_t count = block.U32(kOffsetCountOffset);
  // The length is worked out in 64 bits, so a huge count cannot wrap to a small one that would fit
  // the record.
  const Bytes table = block.Slice(block.U32(kOffsetTableOffset), kOffsetEntrySize * count);
  if (!table) return Fail(OffsetRecordError::Version);
  OffsetIndex* index = New<OffsetIndex>(pool);
  if (!index) return nullptr;
  index->entriesPerTable = 1;
  index->tableCount = count;
  // The record knows no screen sets, so each of the six slots gets the same table and a lookup
  // gives the same entry whatever the screen set.
  for (Bytes& each : index->tables) each = table;
  return index;
}

using MatrixIds = int32_t[kMaxScreenSets][kMaxMatrixPositions];

// The ids of every screen set and position. A block that is no id table is itself the matrix of
// every plane: the cache is keyed by id alone, so its later fetch as a matrix returns this block.
bool ReadMatrixIdTable(MatrixIds& ids, uint32_t& screenSets, uint32_t id, int32_t planes,
                       ZAV_CompareFn compare, ResourceSource& source, MemoryPool* pool) {
  const Bytes block = FetchResource(source, id, CodeOf(ResourceKind::MatrixIdTable));
  if (!block) return false;
  // The caller's array arrives uninitialized. Slots beyond the planes or screen sets keep
  // kNoMatrix, which BuildMatrixSet takes as nothing to load.
  for (auto& row : ids) {
    for (int32_t& each : row) each = kNoMatrix;
  }
  // The index is needed just until the ids are copied out. Any null result takes the else branch,
  // so a damaged id table ends there too; ReadMatrixResource then refuses it, since it carries
  // neither matrix signature.
  Owned<OffsetIndex> index(pool, OpenOffsetIndexMulti(block, compare, pool));
  if (index) {
    if (index->tableCount < 1 || index->tableCount > kMaxScreenSets) return false;
    // A table may hold more entries than there are planes, and the surplus is not read: with 4
    // planes, a table of 12 gives its first 4 ids. This return skips the reset below, so TooShort
    // stays recorded.
    if (index->entriesPerTable < static_cast<uint32_t>(planes)) {
      return Reject(MatrixIdTableError::TooShort);
    }
    screenSets = index->tableCount;
    for (uint32_t s = 0; s < screenSets; ++s) {
      for (int32_t p = 0; p < planes; ++p) {
        ids[s][p] = index->tables[s].U16(2u * static_cast<uint32_t>(p));
      }
    }
  } else {
    screenSets = 1;
    for (int32_t p = 0; p < planes; ++p) ids[0][p] = static_cast<int32_t>(id);
  }
  // Clears what the probe recorded for a block that is no id table.
  ResetLastError();
  return true;
}

// Every check comes before the first write, so a refused header leaves the source as it was.
bool ParseMatrixHeaderA(MatrixSource& source, Bytes block) {
  if (!block.Holds(0, kSampleGridHeaderSize)) return Reject(MatrixError::Format);
  if (block.U32(GridFullScale) != kMatrixFullScale) return Reject(MatrixError::FullScale);
  const uint32_t width = block.U16(GridWidth);
  const uint32_t height = block.U16(GridHeight);
  if (width < 1 || height < 1) return Reject(MatrixError::Size);
  const uint32_t direction = block.U8(ShiftDirection);
  if (direction > kShiftIsHorizontal) return Reject(MatrixError::ShiftDirection);
  const uint32_t format0 = block.U8(SampleFormat0);
  const uint32_t format1 = block.U8(SampleFormat1);
  // The first format byte counts whole bytes and the second the extra bits: 2 and 0 make 8 x 2 + 0
  // = 16 bits, 1 and 4 make 8 x 1 + 4 = 12.
  const bool sixteenBit = format0 == 2 && format1 == 0;
  const bool twelveBit = format0 == 1 && format1 == 4;
  if (!sixteenBit && !twelveBit) return Reject(MatrixError::SampleFormat);
  if (block.U8(Reserved27) != 0) return Reject(MatrixError::ReservedByte);

  // Twelve-bit samples pack two into three bytes; the last one ends at byte ceil(3n / 2).
  const uint64_t samples = uint64_t{width} * height;
  // Five twelve-bit samples take (15 + 1) / 2 = 8 bytes and four take 6. Rounding up keeps the
  // two-byte read of a last, unpaired sample inside the data.
  const uint64_t bytes = sixteenBit ? samples * 2 : (3 * samples + 1) / 2;
  const Bytes data = block.Slice(block.U16(SamplesOffset), bytes);
  if (!data) return Reject(MatrixError::Size);

  const uint32_t shift = block.U16(Shift);
  source.data = data;
  source.fullScale = kMatrixFullScale;
  source.width = width;
  source.height = height;
  // The header has one shift and a direction, so one axis gets the value and the other gets 0. A
  // cell table keeps the same rule through its TwoShifts check.
  source.shiftX = direction == kShiftIsHorizontal ? shift : 0;
  source.shiftY = direction == kShiftIsHorizontal ? 0 : shift;
  source.layout = MatrixLayout::SampleGrid;
  source.bitsPerSample = 8 * format0 + format1;
  source.byte27 = 0;
  return true;
}

// Judges the shape just for the two accepted entry counts. Eight entries in a 3 x 3 cell fail as
// CellShape, while nine entries in a 3 x 3 cell pass here so that the caller can report
// CellEntries.
bool ValidCellShape(uint32_t entries, uint32_t cellWidth, uint32_t cellHeight) {
  if (entries == 8)
    return (cellWidth == 4 && cellHeight == 2) || (cellWidth == 2 && cellHeight == 4);
  if (entries == 16) return cellWidth == 4 && cellHeight == 4;
  return true;  // refused as an entry count of its own
}

bool ParseMatrixHeaderB(MatrixSource& source, Bytes block) {
  if (!block.Holds(0, kCellTableHeaderSize)) return Reject(MatrixError::Format);
  const uint32_t tableAt = block.U32(CellTableAt);
  // The table has to start right behind the header and the area whose length is given: a length of
  // 100 puts it at byte 172. The sum is taken in 64 bits, so a large length cannot wrap round to a
  // matching value.
  if (tableAt != kCellTableHeaderSize + uint64_t{block.U32(AreaLength)}) {
    return Reject(MatrixError::CellTableOffset);
  }
  if (block.U32(CellFullScale) != kMatrixFullScale) return Reject(MatrixError::CellFullScale);
  const uint32_t width = block.U32(CellMatrixWidth);
  const uint32_t height = block.U32(CellMatrixHeight);
  if (width < 1 || height < 1) return Reject(MatrixError::CellMatrixSize);
  const uint32_t entries = block.U32(EntriesPerCell);
  const uint32_t cellWidth = block.U32(CellWidth);
  const uint32_t cellHeight = block.U32(CellHeight);
  if (cellWidth >= 5 || cellHeight >= 5 || !ValidCellShape(entries, cellWidth, cellHeight)) {
    return Reject(MatrixError::CellShape);
  }
  // From here the cell is 4 x 2, 2 x 4 or 4 x 4, so nothing divides by zero.
  if (entries != 8 && entries != 16) return Reject(MatrixError::CellEntries);
  if (width % cellWidth != 0) return Reject(MatrixError::CellWidthMultiple);
  if (height % cellHeight != 0) return Reject(MatrixError::CellHeightMultiple);
  const uint32_t cells = block.U32(CellCount);
  // Both sides are multiples of the cell's, so the division is exact: a 64 x 32 matrix of 4 x 2
  // cells has 2048 / 8 = 256. GetMatrixThreshold relies on this to get the number of cell rows
  // from the count.
  if (cells != uint64_t{width} * height / (cellWidth * cellHeight)) {
    return Reject(MatrixError::CellCount);
  }
  const uint32_t shiftX = block.U32(CellShiftX);
  const uint32_t shiftY = block.U32(CellShiftY);
  if (shiftX >= 1 && shiftY >= 1) return Reject(MatrixError::TwoShifts);
  // A shift moves by whole cells: with cells 4 wide, 8 is accepted and 6 is not. Zero passes for
  // either axis.
  if (shiftX % cellWidth != 0) return Reject(MatrixError::ShiftXMultiple);
  if (shiftY % cellHeight != 0) return Reject(MatrixError::ShiftYMultiple);
  if (block.U32(Word60) != 0) return Reject(MatrixError::CellReserved);
  // For 256 cells of 8 entries the table takes 256 x 8 x 2 = 4096 bytes. Once this slice succeeds,
  // CellEntry stays inside it for any valid cell and entry.
  const Bytes table = block.Slice(tableAt, uint64_t{cells} * entries * 2);
  if (!table) return Reject(MatrixError::CellCount);

  source.data = table;
  source.fullScale = kMatrixFullScale;
  source.width = width;
  source.height = height;
  source.shiftX = shiftX;
  source.shiftY = shiftY;
  source.layout = MatrixLayout::CellTable;
  source.entriesPerCell = entries;
  source.cellWidth = cellWidth;
  source.cellHeight = cellHeight;
  source.cellCount = cells;
  source.word60 = 0;
  return true;
}

// The source of slot (s, p): an earlier slot's when the id repeats, else a new one.
MatrixSource* ReadMatrixResource(Bytes block, ZAV_CompareFn compare, MemoryPool* pool,
                                 const MatrixSet& set, const MatrixIds& ids, int s, int p) {
  // Looks through the slots that BuildMatrixSet has filled so far, in the same order: full rows
  // before s, then the columns before p. For slot (1, 2) that is twelve slots of row 0 and two of
  // row 1. SameMatrixSource compares pointers, so it depends on this sharing.
  for (int t = 0; t <= s; ++t) {
    for (int q = 0; q < (t < s ? kMaxMatrixPositions : p); ++q) {
      if (ids[t][q] == ids[s][p] && set.sources[t][q]) return set.sources[t][q];
    }
  }
  if (!block) return nullptr;
  MatrixSource* source = New<MatrixSource>(pool);
  if (!source) return nullptr;
  if (HasSignature(block, kSampleGridSignature, compare)) {
    // A known signature with the wrong format bytes is reported as Format. Signature is kept for
    // blocks that match neither layout.
    if (block.U8(FormatA) != kSampleGridFormat || block.U8(FormatB) != kSampleGridFormat) {
      return Fail(MatrixError::Format);
    }
    return ParseMatrixHeaderA(*source, block) ? source : nullptr;
  }
  if (HasSignature(block, kCellTableSignature, compare)) {
    if (block.U32(CellVersion) != kCellTableVersion) return Fail(MatrixError::Format);
    return ParseMatrixHeaderB(*source, block) ? source : nullptr;
  }
  return Fail(MatrixError::Signature);
}

// The 32-bit field is widened to 64 bits so that its whole range stays distinct from the -1 that
// means no matrix.
int64_t PlaneField(const MatrixSet* set, int32_t screenSet, int32_t plane,
                   uint32_t MatrixSource::*field) {
  const MatrixSource* source = PlaneSource(set, screenSet, plane);
  return source ? int64_t{source->*field} : -1;
}

}  // namespace

// On failure the parts already built are not freed here; they stay in the pool. The ink set is
// stored last, and PlaneSource finds no matrix in a set without one.
MatrixSet* BuildMatrixSet(uint32_t idTableId, uint32_t offsetRecordId, const InkSetRecord* inkSet,
                          ZAV_CompareFn compareBytes, ResourceSource* source, MemoryPool* pool) {
  if (!source) return nullptr;
  MatrixSet* set = New<MatrixSet>(pool);
  if (!set || !inkSet) return nullptr;
  const int32_t planes = inkSet->PlaneCount();
  // Keeps the plane loops of ReadMatrixIdTable inside the twelve columns of ids.
  if (planes < 1 || planes > kMaxMatrixPositions) return nullptr;

  MatrixIds ids;
  uint32_t screenSets = 0;
  if (!ReadMatrixIdTable(ids, screenSets, idTableId, planes, compareBytes, *source, pool)) {
    return nullptr;
  }
  set->screenSetCount = screenSets;
  // The order, row by row and left to right, is what the search for repeated ids in
  // ReadMatrixResource expects.
  for (int s = 0; s < kMaxScreenSets; ++s) {
    for (int p = 0; p < kMaxMatrixPositions; ++p) {
      if (ids[s][p] == kNoMatrix) continue;
      const Bytes block = FetchResource(*source, static_cast<uint32_t>(ids[s][p]),
                                        CodeOf(ResourceKind::ThresholdMatrix));
      set->sources[s][p] = ReadMatrixResource(block, compareBytes, pool, *set, ids, s, p);
      // One matrix that cannot be loaded fails the whole set, so in a finished set a null slot
      // means that no id was named for it.
      if (!set->sources[s][p]) return nullptr;
    }
  }
  const Bytes record = FetchResource(*source, offsetRecordId, CodeOf(ResourceKind::MatrixOffsets));
  if (!record) return nullptr;
  set->offsets = OpenOffsetIndexSingle(record, compareBytes, pool);
  if (!set->offsets) return nullptr;
  set->inkSet = inkSet;
  return set;
}

int32_t GetMatrixSample(const MatrixSource* source, int64_t x, int64_t y) {
  if (!source || source->layout != MatrixLayout::SampleGrid) return -1;
  if (x < 0 || y < 0 || x >= source->width || y >= source->height) return -1;
  const uint64_t i = uint64_t{source->width} * static_cast<uint64_t>(y) + static_cast<uint64_t>(x);
  if (source->bitsPerSample == 16) {
    const int32_t sample = source->data.U16(2 * i);
    return sample > kMaxThreshold ? -1 : sample;
  }
  // Two samples share three bytes. Sample 4 starts at byte 6 and is the low twelve bits of the
  // 16-bit value there; sample 5 starts at byte 7 and is the high twelve bits.
  const uint32_t pair = source->data.U16(3 * i / 2);
  return static_cast<int32_t>(((i & 1) ? pair >> 4 : pair) & 0xFFF);
}

// A cell table is read twice: the entry at the sub-dot's own place gives a link, and the entry
// with that number holds the threshold. Take cells 4 x 2 in a matrix 8 wide: point (5, 1) falls in
// cell 1, entry 1 x 4 + 1 = 5. If that entry links to 3, the result is the low twelve bits of
// entry 3.
int32_t GetMatrixThreshold(const MatrixSet* set, int32_t screenSet, int32_t plane, int64_t x,
                           int64_t y) {
  const MatrixSource* source = PlaneSource(set, screenSet, plane);
  if (!source) return -1;
  if (source->layout == MatrixLayout::SampleGrid) return GetMatrixSample(source, x, y);
  if (x < 0 || y < 0) return -1;
  const uint64_t cw = source->cellWidth;
  const uint64_t ch = source->cellHeight;
  const uint64_t perRow = source->width / cw;  // at least 1: the width is a multiple of cw
  const uint64_t ux = static_cast<uint64_t>(x);
  const uint64_t uy = static_cast<uint64_t>(y);
  // Cells below the last row lie beyond the count; asking first keeps the product small.
  if (uy / ch >= source->cellCount / perRow) return -1;
  // The modulo wraps the cell column: with two cells per row, x = 9 gives column 2, which becomes
  // 0.
  const uint64_t cell = (ux / cw) % perRow + (uy / ch) * perRow;
  if (cell >= source->cellCount) return -1;
  const uint32_t link = CellEntry(*source, cell, (uy % ch) * cw + ux % cw) >> kCellLinkShift;
  // Four bits can name 16 entries, so in a cell of 8 the links 8 to 15 would lead into the next
  // cell.
  if (link >= source->entriesPerCell) return -1;
  return static_cast<int32_t>(CellEntry(*source, cell, link) & kCellThresholdMask);
}

// The two layouts answer in different ways. A cell table already stores rank and threshold
// together in the entry at position, while a sample grid has no cells, so the caller's cell size
// cuts one out and its samples are sorted on the spot.
int32_t GetMatrixRank(const MatrixSet* set, int32_t screenSet, int32_t plane, int64_t cell,
                      int64_t position, int64_t cellWidth, int64_t cellHeight, int32_t* rank) {
  if (!rank || cell < 0 || position < 0 || cellWidth < 1 || cellHeight < 1) return -1;
  const MatrixSource* source = PlaneSource(set, screenSet, plane);
  if (!source) return -1;
  if (source->layout == MatrixLayout::CellTable) {
    *rank = -1;
    // The caller has to name the stored cell shape exactly; a 2 x 4 request on a 4 x 2 table fails
    // although both hold 8 entries.
    if (cellWidth != source->cellWidth || cellHeight != source->cellHeight ||
        cell >= source->cellCount || position >= source->entriesPerCell) {
      return -1;
    }
    const uint32_t entry =
        CellEntry(*source, static_cast<uint64_t>(cell), static_cast<uint64_t>(position));
    *rank = static_cast<int32_t>(entry >> kCellLinkShift);
    return static_cast<int32_t>(entry & kCellThresholdMask);
  }

  // Also keeps perRow at 1 or more, so the divisions by it below are defined. The sides of a
  // sample grid come from 16-bit fields, so the product on the next line cannot overflow.
  if (cellWidth > source->width || cellHeight > source->height) return -1;
  const int64_t count = cellWidth * cellHeight;
  if (count > kMaxCellEntries || position >= count) return -1;
  // Columns left over at the right edge belong to no cell: a grid 10 wide with cells 4 wide has
  // two per row and leaves two columns out.
  const int64_t perRow = source->width / cellWidth;
  // A cell whose first row lies below the grid holds no sample.
  if (cell / perRow >= source->height) return -1;
  const int64_t x0 = (cell % perRow) * cellWidth;
  const int64_t y0 = (cell / perRow) * cellHeight;
  int32_t sorted[kMaxCellEntries];
  for (int64_t row = 0; row < cellHeight; ++row) {
    for (int64_t column = 0; column < cellWidth; ++column) {
      // A place below the grid's last row comes back as -1 and sorts ahead of the real samples.
      sorted[row * cellWidth + column] = GetMatrixSample(source, x0 + column, y0 + row);
    }
  }
  // Has to be read before the sort moves the samples, because position means a place in the cell
  // here and a rank in the return value.
  const int32_t standing = sorted[position];
  for (int64_t i = 1; i < count; ++i) {  // insertion sort, ascending
    const int32_t value = sorted[i];
    int64_t j = i;
    for (; j > 0 && sorted[j - 1] > value; --j) sorted[j] = sorted[j - 1];
    sorted[j] = value;
  }
  // The search ends because the standing value is still among the sorted ones. For samples 40, 10,
  // 30, 10 and position 3, the standing value is 10, its rank is 0, and the value returned is the
  // last of 10, 10, 30, 40.
  int32_t first = 0;
  while (sorted[first] != standing) ++first;
  *rank = first;
  return sorted[position];
}

// The width counts samples, not cells, in both layouts.
int64_t GetMatrixWidth(const MatrixSet* set, int32_t screenSet, int32_t plane) {
  return PlaneField(set, screenSet, plane, &MatrixSource::width);
}
int64_t GetMatrixHeight(const MatrixSet* set, int32_t screenSet, int32_t plane) {
  return PlaneField(set, screenSet, plane, &MatrixSource::height);
}
// At most one of the two shifts is above zero, since both parsers see to that.
int64_t GetMatrixShiftX(const MatrixSet* set, int32_t screenSet, int32_t plane) {
  return PlaneField(set, screenSet, plane, &MatrixSource::shiftX);
}
int64_t GetMatrixShiftY(const MatrixSet* set, int32_t screenSet, int32_t plane) {
  return PlaneField(set, screenSet, plane, &MatrixSource::shiftY);
}

int32_t SameMatrixSource(const MatrixSet* set, int32_t screenSet1, int32_t plane1,
                         int32_t screenSet2, int32_t plane2) {
  if (!set || !set->inkSet || !ValidScreenSet(screenSet1) || !ValidScreenSet(screenSet2)) return -1;
  const int32_t planes = set->inkSet->PlaneCount();
  // Planes are checked here because PlaneSource answers null for a bad one, and two nulls would
  // compare as the same matrix.
  if (plane1 < 0 || plane1 >= planes || plane2 < 0 || plane2 >= planes) return -1;
  // Sharing goes by id, so two resources with equal bytes under different ids count as different.
  return PlaneSource(set, screenSet1, plane1) == PlaneSource(set, screenSet2, plane2) ? 1 : 0;
}

int64_t ComputeMatrixOffset(const OffsetIndex* index, int32_t screenSet, int32_t position,
                            int64_t size, OffsetAxis axis) {
  if (!index || !ValidScreenSet(screenSet) || size < 0) return -1;
  if (position < 0 || static_cast<uint32_t>(position) >= index->tableCount) {
    Reject(OffsetRecordError::Position);
    return -1;
  }
  // The axis value is the byte offset inside the entry. Position 2 along Y starts at 6 x 2 + 3 =
  // 15 and takes bytes 15 to 17.
  const Bytes entry = index->tables[screenSet].Slice(
      kOffsetEntrySize * static_cast<uint32_t>(position) + CodeOf(axis), 3);
  if (!entry) return -1;
  // The product is formed before the division, which drops the remainder: a = 3, b = 4, c = 1 and
  // size 10 give 30 / 4 = 7, plus 1, so 8. Dividing first would give 7.
  const uint64_t a = entry.U8(0);
  const uint64_t b = entry.U8(1);
  const uint64_t c = entry.U8(2);
  if (b == 0) {
    Reject(OffsetRecordError::ZeroDivisor);
    return -1;
  }
  // Sizes are matrix widths and heights, below 2^32, so the product stays far from wrapping.
  return static_cast<int64_t>(a * static_cast<uint64_t>(size) / b + c);
}

}  // namespace zav
