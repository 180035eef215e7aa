// Which screen set and which switch layers a raster line is halftoned with.
//
// Switching positions: a host-given ascending list of line numbers at which the stage moves to the
// next screen set; ZAV_StartPage stores one, ZAV_ResetSwitchingPos overwrites it in place.
// Switch table: per line and ink, one or two layers, each with a switch value (the matrix line
// handed to the kernels and the key of the host's tone tables) and a density (a scale of the dot
// amounts). Creation installs the built-in table: one layer a line, value = the line number,
// density 255.
#pragma once

#include <stdint.h>

#include "core/options.h"
#include "core/pool.h"
#include "halftone/stage.h"

namespace zav {

enum class SwitchingError : uint32_t {
  TooManyPositions = 8301,   // more positions than screen sets - 1 (or a negative count)
  BadOrder = 8302,           // a negative first position or a decrease
  CountChanged = 8303,       // a reset whose count differs from the stored one
  LineOutsideTable = 10105,  // a line outside the switch table, or a table with a negative end
};

// A switch entry: 6 bytes {u16 value[2], u8 density[2]}; value 0xFFFF marks a missing layer.
inline constexpr int32_t kSwitchEntryBytes = 6;
inline constexpr uint16_t kNoSwitchLayer = 0xFFFF;
inline constexpr uint32_t kFullDensity = 255;
inline constexpr int32_t kBuiltInLastLine = 0x7FFFFFFF;

struct SwitchTable {
  uint32_t column[kMaxPlanes];  // per ink-list index, the entry within a line's row
  int32_t entriesPerLine;
  int32_t lastLine;
  int32_t entrySize;    // 0 marks the built-in table: the value is then the line itself
  const uint8_t* data;  // line L's row at data + entrySize x entriesPerLine x L
  uint8_t ownEntry[kSwitchEntryBytes];
};

// Makes table the built-in one. False for null.
bool InitSwitchTable(SwitchTable* table);
// Line's row, or null (recording LineOutsideTable) outside 0..last line.
const uint8_t* GetSwitchRow(const SwitchTable* table, int32_t line);
// Switch layers of the ink at ink-list index inkIndex on line: 0, 1 or 2.
int32_t CountSwitchLayers(const SwitchTable* table, int32_t line, int32_t inkIndex);

// Layer k of the ink's entry on line: its switch value (-1 without the layer or row) and density
// (0 without).
struct SwitchLayer {
  int32_t value;
  uint32_t density;
};
SwitchLayer GetSwitchLayer(const SwitchTable* table, int32_t line, int32_t inkIndex, int32_t k);

// Stores a host list {count, lines...} in the schedule, replacing (and freeing) the stored one; a
// null list keeps it. False for refusal (TooManyPositions or BadOrder recorded).
bool StoreSwitchingPositions(ScreenSchedule* schedule, const int32_t* list, MemoryPool* pool);
// Overwrites the stored list with one of the same count. False for refusal (a SwitchingError
// recorded); a refused list leaves the stored one as it was.
bool ResetSwitchingPositions(ScreenSchedule* schedule, const int32_t* list);

// The screen set of line: the number of leading positions at or below it.
uint32_t ScreenSetOfLine(const SwitchingPositions* positions, int32_t line);

}  // namespace zav
