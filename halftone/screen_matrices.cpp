/*
 * Builds, per screen set and plane, the matrices that the kernels read, the start offsets into
 * them, and the list that owns both. BuildScreenSetList walks the sets in ascending order; for
 * each plane BuildPlaneMatrices first looks for an object already built from the same source and
 * only then builds a new one, so the tables of lower sets must be in place before a higher set is
 * built. A refusal shows as a null pointer, and a failed allocation also marks the shared
 * MemoryStatus. FreeScreenSetList undoes it all and must see the whole list at once, because
 * tables may point at each other's matrices.
 */
#include "halftone/screen_matrices.h"

#include "core/ink_sets.h"
#include "core/last_error.h"
#include "resources/parameter_set.h"

namespace zav {
namespace {

// A null record, a count below 1 and a count above kMaxPlanes all give 0, which the callers take
// as a refusal. A non-zero result can therefore index the per-plane arrays without a further
// check.
uint32_t InkCount(const InkSetRecord* inks) {
  const int32_t count = inks ? inks->PlaneCount() : 0;
  return count >= 1 && count <= kMaxPlanes ? static_cast<uint32_t>(count) : 0;
}

int32_t Signed(uint32_t value) { return static_cast<int32_t>(value); }

// The tile geometry of a plane's matrix; false when the resource lacks any of it.
struct TileGeometry {
  uint32_t width, height, shiftX, shiftY;
};
bool ReadGeometry(const MatrixSet& set, uint32_t screenSet, uint32_t plane, TileGeometry& out) {
  const int64_t width = GetMatrixWidth(&set, Signed(screenSet), Signed(plane));
  const int64_t height = GetMatrixHeight(&set, Signed(screenSet), Signed(plane));
  const int64_t shiftX = GetMatrixShiftX(&set, Signed(screenSet), Signed(plane));
  const int64_t shiftY = GetMatrixShiftY(&set, Signed(screenSet), Signed(plane));
  // The getters answer in 64 bits, so a negative answer stays apart from a large unsigned one. All
  // four fields must fit uint32_t before out is written; a zero passes.
  const int64_t fields[] = {width, height, shiftX, shiftY};
  for (const int64_t field : fields)
    if (field < 0 || field > UINT32_MAX) return false;
  out = {static_cast<uint32_t>(width), static_cast<uint32_t>(height), static_cast<uint32_t>(shiftX),
         static_cast<uint32_t>(shiftY)};
  return true;
}

// The biased threshold at (x, y), or -1.
int64_t Cell(const MatrixSet& set, uint32_t screenSet, uint32_t plane, uint64_t x, uint64_t y,
             uint32_t bias) {
  const int32_t threshold = GetMatrixThreshold(&set, Signed(screenSet), Signed(plane),
                                               static_cast<int64_t>(x), static_cast<int64_t>(y));
  // The miss has to be caught before the bias is added: -1 with a bias of 8192 would otherwise
  // become 8191 and look like a real threshold.
  return threshold < 0 ? -1 : int64_t{threshold} + bias;
}

// Row layout: each stored row is the tile row and then the start of the same row of the tile to
// the right, which is displaced by shiftY.
template <class CellType>
bool FillMatrixRows(CellType* data, const MatrixSet& set, const TileGeometry& tile, uint32_t stride,
                    uint32_t bias, uint32_t screenSet, uint32_t plane) {
  for (uint32_t y = 0; y < tile.height; ++y) {
    // One tile height is taken off; a shift of more leaves the resource and the matrix unbuilt.
    uint64_t continued = uint64_t{y} + tile.shiftY;
    // With height 8 and shiftY 3, stored row 6 continues with tile row 9 - 8 = 1, while row 2
    // continues with row 5.
    if (continued >= tile.height) continued -= tile.height;
    for (uint32_t x = 0; x < stride; ++x) {
      // Columns from tile.width on start again at column 0 of the continued row. With width 6 and
      // stride 8, stored columns 6 and 7 hold columns 0 and 1 of that row.
      const bool inRow = x < tile.width;
      const int64_t value =
          Cell(set, screenSet, plane, inRow ? x : x - tile.width, inRow ? y : continued, bias);
      if (value < 0) return false;
      *data++ = static_cast<CellType>(value);
    }
  }
  return true;
}

// Row-pair layout: for each pair of rows, the two cells of each column side by side.
template <class CellType>
bool FillMatrixRowPairs(CellType* data, const MatrixSet& set, const TileGeometry& tile,
                        uint32_t bias, uint32_t screenSet, uint32_t plane) {
  // The inner loop below reads row y + 1 for every even y, so an odd height would reach one row
  // past the tile.
  if (tile.width % 2 != 0 || tile.height % 2 != 0)
    return Fail(ScreenMatrixError::OddRowPairs), false;
  for (uint32_t y = 0; y < tile.height; y += 2) {
    for (uint32_t x = 0; x < tile.width; ++x) {
      // A 2 x 2 tile is written as (0,0), (0,1), (1,0), (1,1), given as (x, y). Cell (x, y) thus
      // lands at index (y / 2) * 2 * width + 2 * x + y % 2, and width * height cells are written
      // in all.
      for (uint32_t row = y; row < y + 2; ++row) {
        const int64_t value = Cell(set, screenSet, plane, x, row, bias);
        if (value < 0) return false;
        *data++ = static_cast<CellType>(value);
      }
    }
  }
  return true;
}

template <class CellType>
bool FillMatrix(CellType* data, const MatrixSet& set, const MatrixBuildOptions& options,
                const TileGeometry& tile, uint32_t stride, uint32_t screenSet, uint32_t plane) {
  // The second branch can only mean RowPairs, because BuildRowMatrix turns away every other layout
  // before any cells are allocated. The stride is not passed there, as it equals the tile width.
  return options.layout == ScreenLayout::Rows
             ? FillMatrixRows(data, set, tile, stride, options.bias, screenSet, plane)
             : FillMatrixRowPairs(data, set, tile, options.bias, screenSet, plane);
}

struct CellGeometry {
  uint32_t width, height;
  uint64_t count;
};

// The resource's own cells of a cell-table matrix.
bool CellTableGeometry(const MatrixSet& set, uint32_t screenSet, uint32_t plane,
                       CellGeometry& out) {
  const InkSetRecord* inks = set.inkSet;
  if (screenSet >= kMaxScreenSets || !inks || plane >= InkCount(inks)) return false;
  // Sources are stored by processing position, not by plane index, so the plane goes through
  // processingOrder first. The position is read from the ink record and is checked before it
  // indexes the array.
  const int32_t position = inks->processingOrder[plane];
  if (position < 0 || position >= kMaxMatrixPositions) return false;
  const MatrixSource* source = set.sources[screenSet][position];
  if (!source || source->layout != MatrixLayout::CellTable) return false;
  // BuildBlockMatrix divides the tile size by these two, so neither may be zero.
  if (source->cellWidth == 0 || source->cellHeight == 0) return false;
  out = {source->cellWidth, source->cellHeight, source->cellCount};
  return true;
}

struct FixedCells {
  BlockKind kind;
  uint32_t width, height;
};
constexpr FixedCells kFixedCells[] = {
    {BlockKind::Cells4x4, 4, 4}, {BlockKind::Cells4x2, 4, 2}, {BlockKind::Cells2x4, 2, 4}};

// The position of an earlier plane of this or an earlier screen set that names the same matrix.
struct Position {
  uint32_t set, plane;
};
bool FindSharedMatrix(const MatrixSet& set, PlaneMatrixTable* const* earlier, uint32_t screenSet,
                      uint32_t plane, uint32_t planes, Position& out) {
  // Sets below screenSet are searched over all their planes, the current set only over the planes
  // before this one. For set 1, plane 2 of four planes, that is planes 0 to 3 of set 0 and then
  // planes 0 and 1 of set 1.
  for (uint32_t t = 0; t <= screenSet; ++t) {
    // A set whose build failed has a null slot and no objects to share.
    if (!earlier[t]) continue;
    const uint32_t last = t < screenSet ? planes : plane;
    for (uint32_t q = 0; q < last; ++q) {
      // Only the answer 1 counts as a match; with any other answer the plane gets a matrix of its
      // own.
      if (SameMatrixSource(&set, Signed(t), Signed(q), Signed(screenSet), Signed(plane)) == 1) {
        out = {t, q};
        return true;
      }
    }
  }
  return false;
}

PlaneMatrixTable* BuildPlaneMatrices(const MatrixSet& set, PlaneMatrixTable** earlier,
                                     uint32_t screenSet, const MatrixBuildOptions& options,
                                     uint32_t& distinctCount, const InkSetRecord* inks,
                                     MemoryPool* pool, MemoryStatus& memory) {
  const uint32_t planes = InkCount(inks);
  const uint32_t kinds = options.matrixKinds;
  // The kMaxScreenSets test guards the slot of earlier written below, and kinds must lie between 1
  // and 3, so that at least one matrix is asked for.
  if (planes == 0 || screenSet >= kMaxScreenSets || screenSet > set.screenSetCount ||
      kinds < kRowMatrices || kinds > kBothMatrices)
    return nullptr;
  PlaneMatrixTable* table = New<PlaneMatrixTable>(pool);
  if (Starved(table, memory)) return nullptr;
  // The table goes into its slot before the planes are filled, so that FindSharedMatrix can also
  // find matches among the earlier planes of this same set.
  earlier[screenSet] = table;
  for (uint32_t p = 0; p < planes; ++p) {
    Position shared;
    if (FindSharedMatrix(set, earlier, screenSet, p, planes, shared)) {
      // Both pointers are copied as they stand, so a kind the first plane could not get is null
      // here too. The object now has more than one reference, which FreeMatrixLevels has to allow
      // for.
      table->rowMatrix[p] = earlier[shared.set]->rowMatrix[shared.plane];
      table->blockMatrix[p] = earlier[shared.set]->blockMatrix[shared.plane];
      continue;
    }
    if (kinds & kRowMatrices)
      table->rowMatrix[p] = BuildRowMatrix(set, options, screenSet, p, pool, memory);
    if (kinds & kBlockMatrices)
      table->blockMatrix[p] = BuildBlockMatrix(set, options, screenSet, p, pool, memory);
    // When both kinds are asked for, one is enough and the other may stay null, so a reader of
    // such a table must test each pointer. When a single kind is asked for, that one must exist.
    const bool built = kinds == kBothMatrices  ? table->rowMatrix[p] || table->blockMatrix[p]
                       : kinds == kRowMatrices ? table->rowMatrix[p] != nullptr
                                               : table->blockMatrix[p] != nullptr;
    if (!built) return nullptr;
    // Counts planes that got their own objects, not the objects: a plane with both a row and a
    // block matrix adds one, a sharing plane none. Four planes of which the last repeats the first
    // add three.
    ++distinctCount;
  }
  return table;
}

PlaneOffsets* ComputePlaneOffsets(const MatrixSet& set, uint32_t screenSet,
                                  const InkSetRecord* inks, MemoryPool* pool,
                                  MemoryStatus& memory) {
  const uint32_t planes = InkCount(inks);
  if (planes == 0 || screenSet > set.screenSetCount) return nullptr;
  PlaneOffsets* offsets = New<PlaneOffsets>(pool);
  if (Starved(offsets, memory)) return nullptr;
  for (uint32_t p = 0; p < planes; ++p) {
    // The matrix size is looked up by plane index, but the offset by processing position.
    const int32_t position = inks->processingOrder[p];
    const int64_t width = GetMatrixWidth(&set, Signed(screenSet), Signed(p));
    const int64_t height = GetMatrixHeight(&set, Signed(screenSet), Signed(p));
    const int64_t x =
        ComputeMatrixOffset(set.offsets, Signed(screenSet), position, width, OffsetAxis::X);
    const int64_t y =
        ComputeMatrixOffset(set.offsets, Signed(screenSet), position, height, OffsetAxis::Y);
    // One plane without an offset on either axis refuses the whole set. memory keeps its value
    // here, which tells this case from a failed allocation.
    if (x == -1 || y == -1) return nullptr;
    offsets->plane[p] = {static_cast<uint32_t>(x), static_cast<uint32_t>(y)};
  }
  return offsets;
}

// Frees every matrix of the tables once: later references to a freed object are cleared first.
uint32_t FreeMatrixLevels(PlaneMatrixTable** tables, MemoryPool* pool) {
  if (!tables) return CodeOf(ScreenMatrixError::FreeNullLevels);
  for (uint32_t s = 0; s < kMaxScreenSets; ++s) {
    if (!tables[s]) continue;
    for (uint32_t p = 0; p < kMaxPlanes; ++p) {
      ThresholdMatrix* row = tables[s]->rowMatrix[p];
      BlockMatrix* block = tables[s]->blockMatrix[p];
      // The scan starts at the current slot itself and runs over all later ones; the locals row
      // and block keep the pointers for the calls below. If set 0 plane 0 and set 1 plane 2 share
      // a matrix, it is freed at the first, and the second is already null when the walk gets
      // there.
      for (uint32_t t = s; t < kMaxScreenSets; ++t) {
        if (!tables[t]) continue;
        for (uint32_t q = t == s ? p : 0; q < kMaxPlanes; ++q) {
          if (row && tables[t]->rowMatrix[q] == row) tables[t]->rowMatrix[q] = nullptr;
          if (block && tables[t]->blockMatrix[q] == block) tables[t]->blockMatrix[q] = nullptr;
        }
      }
      if (row) {
        // The cells go before the record, since the record holds the only pointer to them. The
        // first non-zero code ends the walk and is handed to the caller.
        if (const uint32_t code = FreeBlock(pool, row->data)) return code;
        if (const uint32_t code = FreeBlock(pool, row)) return code;
      }
      if (block) {
        if (const uint32_t code = FreeBlock(pool, block->values)) return code;
        if (const uint32_t code = FreeBlock(pool, block->ranks)) return code;
        if (const uint32_t code = FreeBlock(pool, block)) return code;
      }
    }
  }
  // The tables go last, because the scan above reads every later table while matrices are being
  // freed.
  for (uint32_t s = 0; s < kMaxScreenSets; ++s)
    if (const uint32_t code = FreeBlock(pool, tables[s])) return code;
  return 0;
}

// The cells of a row matrix, filled; null when a cell is missing or memory runs out.
template <class CellType>
Owned<CellType> FilledCells(const MatrixSet& set, const MatrixBuildOptions& options,
                            const TileGeometry& tile, uint32_t stride, uint32_t screenSet,
                            uint32_t plane, MemoryPool* pool, MemoryStatus& memory) {
  // The product is taken in 64 bits, as two 32-bit factors can exceed 32. In the rounding below,
  // 15 cells of 16 bits become 16; the fill does not write the extra one.
  const uint64_t cells = uint64_t{stride} * tile.height;
  // 16-bit cells fill whole 32-bit words, two to a word with the first in the low half.
  const uint64_t count = sizeof(CellType) == 2 ? (cells + 1) / 2 * 2 : cells;
  Owned<CellType> data = NewOwnedArray<CellType>(pool, count);
  // A missing cell drops the array but leaves memory alone; only a failed allocation marks it.
  if (!Starved(data.get(), memory) &&
      !FillMatrix(data.get(), set, options, tile, stride, screenSet, plane))
    data.Reset();
  return data;
}

}  // namespace

// A record whose build fails goes back to the pool at once, with everything allocated for it.
ThresholdMatrix* BuildRowMatrix(const MatrixSet& set, const MatrixBuildOptions& options,
                                uint32_t screenSet, uint32_t plane, MemoryPool* pool,
                                MemoryStatus& memory) {
  Owned<ThresholdMatrix> matrix = NewOwned<ThresholdMatrix>(pool);
  TileGeometry tile;
  if (Starved(matrix.get(), memory) || !ReadGeometry(set, screenSet, plane, tile)) return nullptr;
  uint64_t stride;
  // The sum is rounded down to an even stride, so an odd sum loses one continuation column: width
  // 6 with 3 extra columns gives 9, then 8. As this needs at least 2 extra columns, the stride
  // stays above the width. An extraColumns of 0 or 1 adds no continuation.
  if (options.layout == ScreenLayout::Rows)
    stride = options.extraColumns > 1 ? (uint64_t{tile.width} + options.extraColumns) & ~uint64_t{1}
                                      : tile.width;
  else if (options.layout == ScreenLayout::RowPairs)
    stride = tile.width;
  else
    return nullptr;
  // The stride is worked out in 64 bits so that a sum too large for the record's 32-bit field is
  // refused here instead of wrapping.
  if (stride > UINT32_MAX) return nullptr;
  *matrix = {tile.width,       tile.height, tile.shiftX,
             tile.shiftY,      nullptr,     static_cast<uint32_t>(stride),
             options.cellBytes};
  if (options.cellBytes == 2) {
    Owned<uint16_t> data =
        FilledCells<uint16_t>(set, options, tile, matrix->stride, screenSet, plane, pool, memory);
    matrix->data = data.Release();
  } else if (options.cellBytes == 4) {
    Owned<uint32_t> data =
        FilledCells<uint32_t>(set, options, tile, matrix->stride, screenSet, plane, pool, memory);
    matrix->data = data.Release();
  }
  // data is still null after a failed fill and for a cellBytes other than 2 or 4. The record then
  // goes back to the pool with the Owned holder.
  return matrix->data ? matrix.Release() : nullptr;
}

BlockMatrix* BuildBlockMatrix(const MatrixSet& set, const MatrixBuildOptions& options,
                              uint32_t screenSet, uint32_t plane, MemoryPool* pool,
                              MemoryStatus& memory) {
  Owned<BlockMatrix> matrix = NewOwned<BlockMatrix>(pool);
  TileGeometry tile;
  if (Starved(matrix.get(), memory) || !ReadGeometry(set, screenSet, plane, tile)) return nullptr;
  CellGeometry cells{};
  if (options.blockKind == BlockKind::CellTable) {
    if (!CellTableGeometry(set, screenSet, plane, cells)) return nullptr;
  } else {
    for (const FixedCells& fixed : kFixedCells) {
      if (fixed.kind != options.blockKind) continue;
      // Only whole cells count: a 16 x 8 tile cut into 4 x 4 cells gives 4 * 2 = 8 cells, and a
      // remainder at the right or bottom edge gives none.
      cells = {fixed.width, fixed.height,
               uint64_t{tile.width / fixed.width} * (tile.height / fixed.height)};
    }
    // A blockKind missing from kFixedCells leaves the width at zero, which would be a divisor
    // further down.
    if (cells.width == 0) return nullptr;
  }
  const uint32_t size = cells.width * cells.height;
  const uint64_t entries = cells.count * size;
  Owned<uint32_t> values = NewOwnedArray<uint32_t>(pool, entries);
  Owned<uint32_t> ranks = NewOwnedArray<uint32_t>(pool, entries);
  // Block matrices exist for 2-byte options only, although their own entries are 32 bits wide.
  // With cellBytes 4 and both kinds asked for, a plane therefore has just its row matrix.
  if (Starved(values.get(), memory) || Starved(ranks.get(), memory) || options.cellBytes != 2)
    return nullptr;
  for (uint64_t c = 0; c < cells.count; ++c) {
    for (uint32_t k = 0; k < size; ++k) {
      int32_t rank = -1;
      const int32_t value =
          GetMatrixRank(&set, Signed(screenSet), Signed(plane), static_cast<int64_t>(c), k,
                        cells.width, cells.height, &rank);
      if (value < 0 || rank < 0) return nullptr;
      // Cell c occupies entries c * size to c * size + size - 1 in both arrays; with 4 x 2 cells,
      // cell 3 starts at entry 24. The values are stored without options.bias, unlike the cells of
      // a row matrix.
      values.get()[c * size + k] = static_cast<uint32_t>(value);
      ranks.get()[c * size + k] = static_cast<uint32_t>(rank);
    }
  }
  *matrix = {cells.width, cells.height, tile.width / cells.width, tile.height / cells.height,
             tile.shiftX, tile.shiftY,  values.Release(),         ranks.Release()};
  // The arrays pass to the record only once every cell has been read; until then each early return
  // gives all three blocks back.
  return matrix.Release();
}

ScreenSetList* BuildScreenSetList(const MatrixSet* set, const MatrixBuildOptions& options,
                                  const InkSetRecord* inks, MemoryPool* pool,
                                  MemoryStatus& memory) {
  ScreenSetList* list = New<ScreenSetList>(pool);
  // A null set still yields a list, so the caller can tell a row without matrices from a failed
  // allocation. The empty list relies on New handing back a zeroed record.
  if (Starved(list, memory) || !set) return list;
  // The count is cut to the length of the list's arrays, and sets beyond it are ignored.
  const uint32_t sets = set->screenSetCount < kMaxScreenSets ? set->screenSetCount : kMaxScreenSets;
  list->setCount = sets;
  uint32_t distinct = 0;
  for (uint32_t s = 0; s < sets; ++s) {
    // The callee has already put its table into this slot; after a failure the null result
    // replaces it, so later sets do not look for matches in a half-filled table. The loop goes on,
    // and HasEveryScreenSet reveals the gap.
    list->matrices[s] =
        BuildPlaneMatrices(*set, list->matrices, s, options, distinct, inks, pool, memory);
    list->offsets[s] = ComputePlaneOffsets(*set, s, inks, pool, memory);
  }
  list->distinctCount = distinct;
  return list;
}

ScreenSetList* BuildScreenSetList(const ParameterSet* params, int32_t row,
                                  const MatrixBuildOptions& options, const InkSetRecord* inks,
                                  MemoryPool* pool, MemoryStatus& memory) {
  // The row must be below both the resource's own count and the fixed length of the matrixSet
  // array. A null params or a row out of range, such as -1, gives the empty list.
  const bool hasRow = params && row >= 0 && row < params->rowCount && row < kMaxModeRows;
  return BuildScreenSetList(hasRow ? params->matrixSet[row] : nullptr, options, inks, pool, memory);
}

bool HasEveryScreenSet(const ScreenSetList& list) {
  // A list with setCount 0 passes, since there is nothing to test.
  for (uint32_t s = 0; s < list.setCount && s < kMaxScreenSets; ++s)
    if (!list.matrices[s] || !list.offsets[s]) return false;
  return true;
}

uint32_t FreeScreenSetList(ScreenSetList* list, MemoryPool* pool) {
  if (!list) return CodeOf(ScreenMatrixError::FreeNullList);
  // The list itself goes last, as it holds the pointers to the tables and offsets. Offsets belong
  // to one set each, so unlike matrices they need no search for second references.
  if (const uint32_t code = FreeMatrixLevels(list->matrices, pool)) return code;
  for (PlaneOffsets* offsets : list->offsets)
    if (const uint32_t code = FreeBlock(pool, offsets)) return code;
  return FreeBlock(pool, list);
}

}  // namespace zav
