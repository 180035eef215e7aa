// Threshold-matrix resources: the matrix-id table (kind 5) that names a matrix per screen set and
// processing position, the threshold matrices themselves (kind 6: a grid of 16- or 12-bit samples,
// or a table of cells whose entries link each sub-dot to its threshold), and the matrix offset
// record (kind 7) that gives every position its start offset in the tile.
//
// A MatrixSet keeps all of it for one mode row. The halftone set-up reads matrices only through
// the accessors below, which take a plane number (an index into the ink set's ink list) and map it
// through the ink set's processing order. Every accessor answers -1 for a screen set outside 0..5.
#pragma once

#include <stdint.h>

#include "core/bytes.h"
#include "core/ink_sets.h"
#include "core/pool.h"
#include "zav.h"

namespace zav {

struct ResourceSource;

enum class MatrixError : uint32_t {
  Signature = 4951,
  Format = 4952,  // layout-A format bytes or layout-B version; also a header cut short
  // Sample grid (layout A).
  FullScale = 4953,
  Size = 4954,  // width or height below 1; also samples that leave the resource
  ShiftDirection = 4955,
  SampleFormat = 4956,
  ReservedByte = 4957,
  // Cell table (layout B).
  CellTableOffset = 4980,
  CellFullScale = 4981,
  CellMatrixSize = 4982,
  CellShape = 4983,
  CellEntries = 4984,
  CellWidthMultiple = 4985,
  CellHeightMultiple = 4986,
  CellCount = 4987,  // also a cell table that leaves the resource
  TwoShifts = 4988,
  ShiftXMultiple = 4989,
  ShiftYMultiple = 4990,
  CellReserved = 4991,
};

enum class OffsetRecordError : uint32_t {
  Signature = 5051,
  Version = 5052,  // also a table that leaves the record
  Position = 5053,
  ZeroDivisor = 5054,
};

enum class MatrixIdTableError : uint32_t {
  Signature = 5151,
  Layout = 5152,    // also tables that leave the resource
  TooShort = 5153,  // a table with fewer entries than the ink set has planes
  TooManyEntries = 5155,
  TooManyTables = 5156,
};

inline constexpr int kMaxScreenSets = 6;
inline constexpr int kMaxMatrixPositions = 12;
inline constexpr uint32_t kMatrixFullScale = 4080;
inline constexpr int32_t kMaxThreshold = 4095;

enum class MatrixLayout : uint32_t {
  SampleGrid = 0,  // layout A
  CellTable = 1,   // layout B
};

// One distinct matrix resource. The sample grid or cell table lies inside the resource.
struct MatrixSource {
  Bytes data;  // the samples or the cell table, to the resource's end
  uint32_t fullScale;
  uint32_t width;
  uint32_t height;
  uint32_t shiftX;
  uint32_t shiftY;
  MatrixLayout layout;
  uint32_t bitsPerSample;   // 12 or 16 (sample grid)
  uint32_t byte27;          // sample grid, 0
  uint32_t entriesPerCell;  // 8 or 16 (cell table)
  uint32_t cellWidth;
  uint32_t cellHeight;
  uint32_t cellCount;
  uint32_t word60;  // cell table, 0
};

// The tables of a matrix-id table, or the one table of an offset record under every screen set.
struct OffsetIndex {
  uint32_t entriesPerTable;
  uint32_t tableCount;
  Bytes tables[kMaxScreenSets];  // from the table's first byte; empty beyond the count
};

struct MatrixSet {
  uint32_t screenSetCount;  // 1 to 6
  // By screen set and processing position; null where no matrix is named. Equal ids share one.
  MatrixSource* sources[kMaxScreenSets][kMaxMatrixPositions];
  OffsetIndex* offsets;  // of the offset record
  const InkSetRecord* inkSet;
};

// Reads the id table, every matrix it names and the offset record into a new set, or null (the
// parameter set reports MatrixSetRefused). The set points into the resource source's cached blocks.
// The id-table reader sets the last-error word back to 0 once it has read its table.
MatrixSet* BuildMatrixSet(uint32_t idTableId, uint32_t offsetRecordId, const InkSetRecord* inkSet,
                          ZAV_CompareFn compareBytes, ResourceSource* source, MemoryPool* pool);

// Sample (x, y) of a sample-grid source, 0..4095; -1 for no sample grid, a point outside the grid
// or a 16-bit sample above 4095.
int32_t GetMatrixSample(const MatrixSource* source, int64_t x, int64_t y);

// Threshold 0..4095 at (x, y) of the plane's matrix in the screen set, or -1. A cell table wraps
// x around the width but not y.
int32_t GetMatrixThreshold(const MatrixSet* set, int32_t screenSet, int32_t plane, int64_t x,
                           int64_t y);

// The threshold whose rank in the cell equals position, with *rank the rank of the sub-dot that
// stands at position (ties take the lowest rank); -1 on failure (and *rank -1 for a cell table).
int32_t GetMatrixRank(const MatrixSet* set, int32_t screenSet, int32_t plane, int64_t cell,
                      int64_t position, int64_t cellWidth, int64_t cellHeight, int32_t* rank);

// The plane's matrix field, -1 for a missing set, ink set or matrix, or a plane outside the set.
int64_t GetMatrixWidth(const MatrixSet* set, int32_t screenSet, int32_t plane);
int64_t GetMatrixHeight(const MatrixSet* set, int32_t screenSet, int32_t plane);
int64_t GetMatrixShiftX(const MatrixSet* set, int32_t screenSet, int32_t plane);
int64_t GetMatrixShiftY(const MatrixSet* set, int32_t screenSet, int32_t plane);

// 1 when both slots hold the same matrix (also both none), 0 when not, -1 for a missing set or ink
// set or a plane outside the ink set.
int32_t SameMatrixSource(const MatrixSet* set, int32_t screenSet1, int32_t plane1,
                         int32_t screenSet2, int32_t plane2);

enum class OffsetAxis : uint32_t { X = 0, Y = 3 };

// Start offset (a x size) / b + c of a processing position (not a plane) along the axis, or -1
// with OffsetRecordError::Position or ZeroDivisor recorded.
int64_t ComputeMatrixOffset(const OffsetIndex* index, int32_t screenSet, int32_t position,
                            int64_t size, OffsetAxis axis);

}  // namespace zav
