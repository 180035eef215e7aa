// Ink sets: the number a host passes as its ink-set id stands for a fixed list of inks. The record
// built from it tells every stage how many planes there are, which ink each carries, how many dot
// levels it has under the output mode, and in which orders the planes are processed, separated,
// reported to the host and halftoned.
#pragma once

#include <stdint.h>

#include "core/pool.h"

namespace zav {

inline constexpr int kMaxInks = 12;

// A counted list of ink ids (or output codes, or halftone plane ids); words beyond the count are 0
// in the built-in tables.
struct InkList {
  int32_t count;
  int32_t ids[kMaxInks];
};

// A row of the ink-set, order, output-code and halftone-plane tables: 56 bytes.
struct InkSetRow {
  int32_t inkSetId;
  InkList list;
};
static_assert(sizeof(InkSetRow) == 56);

// A row of the level table: the dot level count of every plane of an ink set under one output mode.
struct InkLevelRow {
  int32_t inkSetId;
  int32_t outputMode;
  int32_t count;
  uint32_t levels[kMaxInks];
};

// Low 8 bits of a halftone plane id are the ink id; this bit marks the second plane of an ink with
// more dot levels than one plane carries.
inline constexpr int32_t kHalftoneVariantFlag = 0x100;
inline constexpr int32_t kHalftoneInkMask = 0xFF;

struct InkSetRecord {
  const InkList* inkList;             // the planes and their ink ids
  uint32_t dotLevels[kMaxInks];       // per plane of the ink list; 0 beyond the count
  int32_t processingOrder[kMaxInks];  // per plane of the ink list; -1 beyond the count
  int32_t outputCount;
  int32_t outputCodes[kMaxInks];  // in output order; -1 beyond the count
  int32_t halftonePlaneCount;
  int32_t halftonePlanes[kMaxInks];  // kHalftoneVariantFlag | ink id; -1 beyond the count
  // The plane order of the separated plane lines. For a few ink sets it is shorter than the ink
  // list: the inks it leaves out have no separated plane.
  const InkList* orderList;

  int32_t PlaneCount() const { return inkList ? inkList->count : 0; }
  int32_t OrderCount() const { return orderList ? orderList->count : 0; }
};

// Output mode codes: the low 4 bits are the bits per dot; a mode with any of bits 4-7 set takes its
// dot levels from the level table.
inline constexpr uint32_t kOutputModeBitsMask = 0xF;
inline constexpr uint32_t kOutputModeLevelRowsMask = 0xF0;
inline constexpr uint32_t kOutputModeOneBit = 1;
inline constexpr uint32_t kOutputModeTwoBitLevels = 34;

// Builds the record of an ink set for an output mode from the built-in tables; output code 0 is
// replaced by replacement. Null (no code recorded) for an ink set without rows, a level row that is
// missing or of another count, an output-code row under a mode without level rows, or no memory.
InkSetRecord* BuildInkSetRecord(uint32_t inkSetId, uint32_t outputMode, uint32_t replacement,
                                MemoryPool* pool);
// The same from the loaded tables of the table source.
InkSetRecord* BuildInkSetRecordFromLoadedTables(uint32_t inkSetId, uint32_t outputMode,
                                                uint32_t replacement, MemoryPool* pool);
// The same from whatever the table source currently selects; null when it selects nothing.
InkSetRecord* BuildInkSetRecordFromSource(uint32_t inkSetId, uint32_t outputMode,
                                          uint32_t replacement, MemoryPool* pool);

// A counted table of loaded rows (no end row).
template <class Row>
struct LoadedRows {
  int32_t count;
  const Row* rows;
};

struct LoadedInkSetTables {
  LoadedRows<InkSetRow> inkSets;
  LoadedRows<InkSetRow> orders;
  LoadedRows<InkSetRow> outputCodes;
  LoadedRows<InkSetRow> halftonePlanes;
  LoadedRows<InkLevelRow> levels;
};

// Selector values of the table source.
enum class InkSetSource : uint32_t {
  BuiltIn = 0,
  Loaded = 9,
  LoadedAlternate = 31,
};

// The table source is shared by every instance of the loaded library. No export fills it: the
// built-in tables serve every instance until something installs loaded tables, which must then
// outlive their use; install them while no other thread builds a record. Deletion of any instance
// resets the source, which is safe at any time.
void InstallInkSetTables(uint32_t selector, const LoadedInkSetTables& tables);
void ResetInkSetTableSource();
uint32_t InkSetTableSelector();

// The payload of the first row whose ink-set id is key, or null.
const InkList* FindRecordByKey(LoadedRows<InkSetRow> table, int32_t key);

// Look-ups; -1 for a null record, an empty list or no match. The first match wins.
int32_t FindPlaneOfInk(const InkSetRecord* record, uint8_t inkId);
int32_t FindOrderIndexOfInk(const InkSetRecord* record, uint8_t inkId);
// Bit 8 of the plane id (0 or 1) when the id is in the halftone plane list, else -1.
int32_t GetInkVariantFlag(const InkSetRecord* record, int32_t planeId);
// Index in the ink list of the ink of halftone plane i, or -1.
int32_t FindPlaneOfHalftonePlane(const InkSetRecord* record, int32_t i);

}  // namespace zav
