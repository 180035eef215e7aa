// The ink value directory (resource 991, kind 4): a key table that maps two small keys and the
// print mode's "Micro" and "ink_set" names to a value table, which holds for every plane of the ink
// set one row per dot level of one to four values.
#pragma once

#include <stdint.h>

#include <span>

#include "core/bytes.h"
#include "core/ink_sets.h"
#include "core/pool.h"
#include "resources/mode_table.h"
#include "zav.h"

namespace zav {

inline constexpr uint8_t kInkValueDirectoryMagic[4] = {'H', 'L', '<', 'c'};
inline constexpr uint8_t kAnyNameValue = 255;

// A name as the selected mode row holds it: a buffer of kModeTextSize bytes.
using ModeName = std::span<const char, kModeTextSize>;

struct InkValueDirectory {
  Bytes resource;     // the cached resource, valid while the parameter set lives
  Bytes microNames;   // name list 1, from its count byte to the end of the resource
  Bytes inkSetNames;  // name list 2
  Bytes keyTable;
  uint32_t valueWidth;  // bytes per value: 1 (version 2) or 2 (version 3)
};

enum class InkValueError : uint32_t {
  Magic = 4751,
  Version = 4752,              // also a header cut short
  DuplicateMicroName = 4753,   // also a name list 1 that runs past the end
  DuplicateInkSetName = 4754,  // also a name list 2 that runs past the end
  DuplicateKey = 4755,         // also a key table or value table that runs past the end
  ValuesPerRow = 4756,
  RowBeyondTable = 4757,
};

// The directory, or null: a code is recorded for a refused resource, none when memory runs out.
// Every list and table it points at is checked to lie inside the resource.
InkValueDirectory* OpenInkValueDirectory(Bytes resource, ZAV_CompareFn compareBytes,
                                         MemoryPool* pool);

// The value byte of the first entry whose text equals the start of name (the entry's length of
// bytes is compared); -1 when none matches. Entries longer than the name buffer never match.
int32_t FindNameValue(Bytes nameList, ModeName name, ZAV_CompareFn compare);

// The value table of the first key entry that matches both keys and both names (a name value of
// 255 matches any name), or an empty view. Records nothing.
Bytes FindDirectoryEntry(const InkValueDirectory* directory, uint32_t key1, uint32_t key2,
                         ModeName microName, ModeName inkSetName, ZAV_CompareFn compare);

inline constexpr uint32_t kMaxValuesPerRow = 4;

struct InkValueList {
  uint32_t count;
  uint32_t values[kMaxValuesPerRow];
};

// The values of dot level `level` of the ink, missing marks left out, in out (cleared first).
// Empty for an empty table, an ink not in the ink set, or a level outside the ink's dot levels;
// records ValuesPerRow for a row of 0 or more than 4 values and RowBeyondTable for a row beyond the
// table.
InkValueList& ReadInkValueList(InkValueList& out, Bytes table, uint8_t inkId, int32_t level,
                               uint32_t valueWidth, const InkSetRecord* inks);

}  // namespace zav
