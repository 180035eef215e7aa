// Cell pattern tables of method-4 planes: for each cell of a plane's block matrix (8 or 16
// sub-dots), the input levels at which its sub-dot pattern changes and which combination of
// large, medium and small sub-dots it shows up to each of them. Built at creation when every
// halftone plane uses method 4, and by the halftone-parameter blob writer; no kernel reads them.
#pragma once

#include <stdint.h>

#include "core/options.h"
#include "core/pool.h"
#include "halftone/memory_status.h"

namespace zav {

struct BlockMatrix;
struct ConverterHandle;
struct DotSet;
struct DotSeparationTable;
struct InkSetRecord;
struct ScreenSetList;

enum class CellPatternError : uint32_t {
  ScreenSetCount = 7551,  // the screen set list has not exactly one set
  NoGainCurves = 7651,    // no converter handle, or a level-table handle, for the row
};

// Limit of transitions a cell keeps: 1 by the cell size, 2 thirty-two, 3 sixty-four.
enum class TransitionLimit : uint32_t { BySize = 1, Limit32 = 2, Limit64 = 3 };

// Cell c's transitions: levels[c * limit + i] is the last input level at which
// patterns[c * limit + i] holds; the list ends with level 255 and is 0 after it.
struct CellPatternTable {
  uint8_t* levels;
  uint16_t* patterns;
  uint32_t* codes;     // codeCapacity sub-dot codes by pattern index, 0 past the last
  uint8_t* cellOrder;  // 8 bytes a cell: the rank of each sub-dot, log2(N) bits each
  uint32_t cellWidth;
  uint32_t cellHeight;
  uint32_t columns;
  uint32_t rows;
  uint32_t shiftX;
  uint32_t shiftY;
  uint32_t codeCapacity;  // 256 for 8 sub-dots, 1024 for 16
  uint32_t limit;         // entries a cell: 32 or 64
};

struct CellPatternTables {
  CellPatternTable* plane[kMaxPlanes];  // by halftone plane index; shared tables repeat
};

struct CellPatternHolder {
  uint32_t count;               // screen sets covered: always 1
  uint32_t tableCount;          // distinct tables
  CellPatternTables* slots[6];  // slot 0: screen set 0
};

struct CellPatternOptions {
  uint32_t limitKind;    // a TransitionLimit
  uint32_t relinearise;  // 1: follow the ink's current curve instead of the base
  uint32_t mustBeOne;    // the builder refuses any other value
};

// The holder of the mode row: handle gives the gain curves for merging, set the dot sizes, list
// the block matrices (exactly one screen set). Null when the row cannot have one (ScreenSetCount
// or NoGainCurves recorded, or a plane without a block matrix) or when memory runs out; only the
// latter makes memory OutOfMemory.
CellPatternHolder* CreateCellPatternHolder(const ConverterHandle* handle, const DotSet* set,
                                           const ScreenSetList* list, CellPatternOptions options,
                                           const InkSetRecord* inks, MemoryPool* pool,
                                           MemoryStatus& memory);

// One plane's table from its cumulated one- or three-size amounts. inverseGain has 257 entries in
// 1/32 level, gain 256 in 8.8. Null for a cell or limit it has no table for, or, with memory
// OutOfMemory, when an allocation fails.
CellPatternTable* BuildCellPatternTable(const uint32_t* inverseGain, const uint32_t* gain,
                                        const DotSeparationTable& prepared,
                                        const BlockMatrix& cells, uint32_t limitKind,
                                        MemoryPool* pool, MemoryStatus& memory);

// Pattern index and code of every (large, medium, small) count with l + m + s <= n.
inline constexpr uint32_t PatternCount(uint32_t n) {
  uint32_t count = 0;
  for (uint32_t l = 0; l <= n; ++l)
    for (uint32_t m = 0; l + m <= n; ++m) count += n - l - m + 1;
  return count;
}
static_assert(PatternCount(8) == 165 && PatternCount(16) == 969);

// Base-4 code of l threes, m twos and s ones read from the least significant digit.
inline constexpr uint32_t PatternCode(uint32_t l, uint32_t m, uint32_t s) {
  uint32_t code = 0;
  for (uint32_t i = 0; i < s; ++i) code = code * 4 + 1;
  for (uint32_t i = 0; i < m; ++i) code = code * 4 + 2;
  for (uint32_t i = 0; i < l; ++i) code = code * 4 + 3;
  return code;
}
static_assert(PatternCode(1, 0, 2) == 23);

// Merges neighbouring transitions through the gain curves until the cell's list fits limit,
// keeping the end entry. count transitions, the end entry at count.
void MergeTransitions(const uint32_t* inverseGain, const uint32_t* gain, const uint8_t* levels,
                      const uint16_t* patterns, uint8_t* levelsOut, uint16_t* patternsOut,
                      uint32_t limit, uint32_t count);

}  // namespace zav
