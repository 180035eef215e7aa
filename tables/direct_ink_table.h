// The direct ink table: ink bytes for pixels marked direct in their attribute byte, looked up by
// the 8-bit value of the pixel's last input channel. 256 entries, each packed like a grid node
// (node_layout.h); entries beyond the host's block hold 0.
#pragma once

#include <stdint.h>

#include "core/pool.h"
#include "tables/node_layout.h"

namespace zav {

struct InkSetRecord;

inline constexpr uint32_t kDirectEntries = 256;

struct DirectInkTable {
  uint32_t* words;         // kDirectEntries x wordsPerEntry
  uint32_t wordsPerEntry;  // NodeWords(plane count)
};

constexpr const uint32_t* DirectEntry(const DirectInkTable& table, uint32_t value) {
  return table.words + value * table.wordsPerEntry;
}

enum class DirectInkError : uint32_t {
  EntryCount = 5451,  // entry count outside 1..256
  PlaneCount = 6551,  // the block's plane count differs from the ink set's
};

// Builds the table from the record's direct ink block {u8 planes, u8, u16 LE entries, entries x
// planes bytes}; the block is the instance's copy, which holds all the bytes its header counts.
// variant is ParameterRecord word 34: 2 zeroes the ink-10 plane, 4 and 5 every other plane.
// Null for a null block, a plane count outside 1..12, entries outside 1..256 (EntryCount), an ink
// set of another plane count (PlaneCount) or no memory.
DirectInkTable* BuildDirectInkTable(const uint8_t* block, uint32_t variant,
                                    const InkSetRecord* inkSet, MemoryPool* pool);

}  // namespace zav
