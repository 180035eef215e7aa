// The level table of the grey-level stage: for every grey level the value of every ink plane.
// Rows are as wide as the ink set's order list. A table of fewer than 256 levels reads as if its
// last row repeated.
#pragma once

#include <stdint.h>

#include "core/pool.h"
#include "zav.h"

namespace zav {

struct ColorTableRecord;
struct InkSetRecord;

struct LevelTable {
  uint32_t* entries;    // levelCount x inkCount, entry [level x inkCount + ink]
  uint32_t levelCount;  // 1..256
  uint32_t inkCount;    // the order list's count
};

// The row every reader takes for grey level v.
constexpr uint32_t LevelRow(const LevelTable& table, uint32_t v) {
  return v < table.levelCount ? v : table.levelCount - 1;
}
// The value of ink (an order index) at grey level v. Planes of an ink list longer than its order
// list have no column and read 0.
constexpr uint32_t LevelValue(const LevelTable& table, uint32_t v, uint32_t ink) {
  return ink < table.inkCount ? table.entries[LevelRow(table, v) * table.inkCount + ink] : 0;
}

// Reads the level table of a colour-table record and applies the user's tone adjustments of
// ParameterRecord words 7..15 (levelWords points at word 7). format must be 1. Null on any
// failure; records no code.
LevelTable* BuildLevelTable(const ColorTableRecord* record, uint32_t format, uint32_t gridPoints,
                            uint32_t docType, const int32_t* levelWords, const InkSetRecord* inkSet,
                            MemoryPool* pool);

}  // namespace zav
