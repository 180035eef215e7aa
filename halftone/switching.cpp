/*
 * Decides which screen set and which switch layers a raster line uses, and keeps the list of lines
 * where the set changes. PreparePage stores or overwrites that list in the schedule, and
 * ScreenSetOfLine counts through it line by line. Layer lookups take a separate path, from
 * GetSwitchRow through SwitchEntry to the two layer functions. InitSwitchTable has to run before
 * any lookup, and the schedule needs its screen sets bound before it accepts a list.
 */
#include "halftone/switching.h"
#include "core/bytes.h"

#include <string.h>

#include "core/last_error.h"
#include "halftone/screen_matrices.h"

namespace zav {
namespace {

// {value 0, no second layer; density 255, 0}: one layer a line at full density.
constexpr uint8_t kBuiltInEntry[kSwitchEntryBytes] = {0, 0, 0xFF, 0xFF, 255, 0};

enum class TableVerdict { BuiltIn, Other, None };

// The built-in verdict needs every field and all six entry bytes to match, so a table with the
// built-in entry but a shorter line range counts as Other.
TableVerdict ClassifySwitchTable(const SwitchTable* table) {
  if (!table || !table->data) return TableVerdict::None;
  if (table->lastLine < 0) {
    RecordError(SwitchingError::LineOutsideTable);
    return TableVerdict::None;
  }
  const bool builtIn = table->entriesPerLine == 0 && table->lastLine == kBuiltInLastLine &&
                       table->entrySize == 0 &&
                       SameBytes(table->data, kBuiltInEntry, kSwitchEntryBytes);
  return builtIn ? TableVerdict::BuiltIn : TableVerdict::Other;
}

// With the built-in table the entry size is 0, so every ink and line lands on the same six bytes.
const uint8_t* SwitchEntry(const SwitchTable* table, int32_t line, int32_t inkIndex) {
  if (!table || inkIndex < 0 || inkIndex >= kMaxPlanes) return nullptr;
  const uint8_t* row = GetSwitchRow(table, line);
  if (!row) return nullptr;
  return row + int64_t{table->entrySize} * table->column[inkIndex];
}

// Values are stored low byte first whatever the host's byte order: bytes 0x34, 0x12 give 0x1234.
uint16_t EntryValue(const uint8_t* entry, int32_t k) {
  return static_cast<uint16_t>(entry[2 * k] | entry[2 * k + 1] << 8);
}

// The host's list is {count, lines...}; a count that no screen set list can use is refused.
bool CountFits(const ScreenSchedule& schedule, int32_t count) {
  if (count < 0) return false;
  // Without bound screen sets this is -1, which makes the limit below -2 and refuses even an empty
  // list.
  const int64_t sets = schedule.screenSets ? int64_t{schedule.screenSets->setCount} : -1;
  // Three sets allow at most two positions; a single set puts no limit on the count.
  return sets == 1 || count <= sets - 1;
}

bool Ascending(const int32_t* lines, int32_t count) {
  if (count >= 1 && lines[0] < 0) return false;
  for (int32_t i = 1; i < count; ++i) {
    if (lines[i] < lines[i - 1]) return false;
  }
  return true;
}

void FreePositions(SwitchingPositions* positions, MemoryPool* pool) {
  if (!positions) return;
  if (positions->lines) FreeBlock(pool, positions->lines);
  FreeBlock(pool, positions);
}

}  // namespace

bool InitSwitchTable(SwitchTable* table) {
  if (!table) return false;
  for (uint32_t& column : table->column) column = 0;
  table->entriesPerLine = 0;
  table->lastLine = kBuiltInLastLine;
  table->entrySize = 0;
  memcpy(table->ownEntry, kBuiltInEntry, kSwitchEntryBytes);
  // The table points into itself, so a bytewise copy would still read the entry of the original.
  table->data = table->ownEntry;
  return true;
}

const uint8_t* GetSwitchRow(const SwitchTable* table, int32_t line) {
  if (!table || line < 0 || line > table->lastLine) {
    RecordError(SwitchingError::LineOutsideTable);
    return nullptr;
  }
  return table->data + int64_t{table->entrySize} * table->entriesPerLine * line;
}

int32_t CountSwitchLayers(const SwitchTable* table, int32_t line, int32_t inkIndex) {
  const uint8_t* entry = SwitchEntry(table, line, inkIndex);
  if (!entry) return 0;
  // A missing first layer ends the count at 0, even if the second holds a value.
  if (EntryValue(entry, 0) == kNoSwitchLayer) return 0;
  return EntryValue(entry, 1) != kNoSwitchLayer ? 2 : 1;
}

SwitchLayer GetSwitchLayer(const SwitchTable* table, int32_t line, int32_t inkIndex, int32_t k) {
  const uint8_t* entry = SwitchEntry(table, line, inkIndex);
  if (!entry || k < 0 || k > 1) return {-1, 0};
  const uint16_t value = EntryValue(entry, k);
  // The two density bytes follow the two 16-bit values, hence offset 4.
  const uint32_t density = value == kNoSwitchLayer ? 0 : entry[4 + k];
  if (table->entrySize == 0) return {line, density};  // the built-in table: the line itself
  return {value == kNoSwitchLayer ? -1 : int32_t{value}, density};
}

uint32_t ScreenSetOfLine(const SwitchingPositions* positions, int32_t line) {
  if (!positions) return 0;
  uint32_t set = 0;
  while (set < static_cast<uint32_t>(positions->count) && positions->lines[set] <= line) ++set;
  return set;
}

bool StoreSwitchingPositions(ScreenSchedule* schedule, const int32_t* list, MemoryPool* pool) {
  if (!schedule) return false;
  // Positions therefore carry over to the next page until a list with count 0 replaces them.
  if (!list) return true;
  const int32_t count = list[0];
  if (!CountFits(*schedule, count)) {
    RecordError(SwitchingError::TooManyPositions);
    return false;
  }
  const int32_t* lines = list + 1;
  if (!Ascending(lines, count)) {
    RecordError(SwitchingError::BadOrder);
    return false;
  }
  Owned<SwitchingPositions> positions = NewOwned<SwitchingPositions>(pool);
  if (!positions) return false;
  if (count > 0) {
    positions->lines = NewArray<int32_t>(pool, static_cast<uint64_t>(count));
    if (!positions->lines) return false;
    memcpy(positions->lines, lines, static_cast<uint64_t>(count) * sizeof(int32_t));
  }
  positions->count = count;
  // The old list goes only once the new one is complete, so a failed allocation leaves the
  // schedule unchanged.
  FreePositions(schedule->positions, pool);
  schedule->positions = positions.Release();
  return true;
}

bool ResetSwitchingPositions(ScreenSchedule* schedule, const int32_t* list) {
  if (!schedule) return false;
  SwitchingPositions* stored = schedule->positions;
  if (!stored && !list) return true;
  // A list on one side only is refused without recording an error.
  if (!stored || !list) return false;
  const int32_t count = list[0];
  // The copy below reuses the stored array, which was allocated for exactly this count.
  if (count != stored->count) {
    RecordError(SwitchingError::CountChanged);
    return false;
  }
  if (!CountFits(*schedule, count)) {
    RecordError(SwitchingError::TooManyPositions);
    return false;
  }
  // Checked whole before anything is copied, so a refused list changes nothing.
  if (!Ascending(list + 1, count)) {
    RecordError(SwitchingError::BadOrder);
    return false;
  }
  if (count > 0) memcpy(stored->lines, list + 1, static_cast<uint64_t>(count) * sizeof(int32_t));
  return true;
}

bool PreparePage(HalftoneStage* stage, const int32_t* positions, uint32_t mode, MemoryPool* pool) {
  if (!stage || !stage->schedule) return false;
  if (mode == 1) return ResetSwitchingPositions(stage->schedule, positions);
  if (mode != 0) return false;
  const TableVerdict verdict = ClassifySwitchTable(stage->switchTable);
  // Positions mean nothing to a table that switches by itself.
  if (positions && positions[0] != 0 && verdict == TableVerdict::Other) return false;
  return StoreSwitchingPositions(stage->schedule, positions, pool);
}

bool ResetSwitchingPositions(HalftoneStage* stage, const int32_t* positions) {
  if (!stage) return false;
  return ResetSwitchingPositions(stage->schedule, positions);
}

}  // namespace zav
