// Threshold matrices laid out for the kernels: per screen set (at most six) and plane, a tiled
// matrix and a start offset into it. Planes that name the same matrix resource share one object,
// counted and freed once.
#pragma once

#include <stdint.h>

#include "core/options.h"
#include "core/pool.h"
#include "halftone/memory_status.h"
#include "resources/threshold_matrices.h"

namespace zav {

struct ParameterSet;

inline constexpr uint32_t kThresholdBias = 8192;  // added to every cell the screening kernels read

// How the cells of a run-time matrix are stored.
enum class ScreenLayout : uint32_t { Rows = 1, RowPairs = 2 };
enum class BlockKind : uint32_t { CellTable = 1, Cells4x4 = 2, Cells4x2 = 3, Cells2x4 = 4 };
// Which matrices a screen set list builds.
enum MatrixKinds : uint32_t { kRowMatrices = 1, kBlockMatrices = 2, kBothMatrices = 3 };

enum class ScreenMatrixError : uint32_t {
  OddRowPairs = 6951,     // a row-pair layout for an odd width or height
  FreeNullLevels = 6901,  // returned only
  FreeNullList = 7311,    // returned only
};

// A tile of width x height cells; the tile below is displaced by shiftX, the tile to the right by
// shiftY. Row layout: stored row y holds the tile row and then stride - width cells that continue
// it into the tile to the right (its row y + shiftY), so four cells read from any column stay in
// the stored row.
struct ThresholdMatrix {
  uint32_t width;
  uint32_t height;
  uint32_t shiftX;
  uint32_t shiftY;
  void* data;       // uint16_t cells (cellBytes 2) or uint32_t cells (cellBytes 4)
  uint32_t stride;  // cells per stored row
  uint32_t cellBytes;

  const uint16_t* Cells16() const { return static_cast<const uint16_t*>(data); }
  const uint32_t* Cells32() const { return static_cast<const uint32_t*>(data); }
};

// A matrix cut into cells of cellWidth x cellHeight sub-dots, cell by cell: values[k] of a cell is
// its threshold of rank k (ascending), ranks[k] the rank of the sub-dot at position k.
struct BlockMatrix {
  uint32_t cellWidth;
  uint32_t cellHeight;
  uint32_t columns;
  uint32_t rows;
  uint32_t shiftX;
  uint32_t shiftY;
  uint32_t* values;
  uint32_t* ranks;

  uint32_t CellSize() const { return cellWidth * cellHeight; }
  uint64_t CellCount() const { return uint64_t{columns} * rows; }
};

// One screen set, by plane index; null past the ink count.
struct PlaneMatrixTable {
  ThresholdMatrix* rowMatrix[kMaxPlanes];
  BlockMatrix* blockMatrix[kMaxPlanes];
};

struct MatrixOffset {
  uint32_t x;
  uint32_t y;
};
struct PlaneOffsets {
  MatrixOffset plane[kMaxPlanes];  // {0, 0} past the ink count
};

struct ScreenSetList {
  uint32_t setCount;                           // at most 6
  uint32_t distinctCount;                      // matrices built, shared ones once
  PlaneMatrixTable* matrices[kMaxScreenSets];  // null from setCount on, or when building failed
  PlaneOffsets* offsets[kMaxScreenSets];
};

struct MatrixBuildOptions {
  ScreenLayout layout;
  uint32_t bias;
  uint32_t cellBytes;     // 2 or 4
  uint32_t extraColumns;  // continuation cells of a stored row
  BlockKind blockKind;
  uint32_t matrixKinds;  // MatrixKinds
};

// The list of the mode row's screen sets; null only when its own allocation fails. A row without
// matrices gives an empty list (setCount 0); a set whose table fails keeps it null. memory becomes
// OutOfMemory when any allocation of the list, its tables, matrices or offsets fails.
ScreenSetList* BuildScreenSetList(const MatrixSet* set, const MatrixBuildOptions& options,
                                  const InkSetRecord* inks, MemoryPool* pool, MemoryStatus& memory);
// The list of mode row row of params.
ScreenSetList* BuildScreenSetList(const ParameterSet* params, int32_t row,
                                  const MatrixBuildOptions& options, const InkSetRecord* inks,
                                  MemoryPool* pool, MemoryStatus& memory);
uint32_t FreeScreenSetList(ScreenSetList* list, MemoryPool* pool);

// True when every screen set of the list has its plane matrices and offsets: a list that a row
// can screen with.
bool HasEveryScreenSet(const ScreenSetList& list);

// The plane's matrix in the layout of options; null when the resource cannot give it, or when
// memory runs out (memory then becomes OutOfMemory).
ThresholdMatrix* BuildRowMatrix(const MatrixSet& set, const MatrixBuildOptions& options,
                                uint32_t screenSet, uint32_t plane, MemoryPool* pool,
                                MemoryStatus& memory);
BlockMatrix* BuildBlockMatrix(const MatrixSet& set, const MatrixBuildOptions& options,
                              uint32_t screenSet, uint32_t plane, MemoryPool* pool,
                              MemoryStatus& memory);

}  // namespace zav
