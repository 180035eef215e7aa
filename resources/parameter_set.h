// The parameter set of a creation: the parsed print-mode table, the one or two selected mode rows
// and every resource they name. Creation builds it, the halftone set-up and the blob writers read
// it, and it is released, each shared object once, before creation returns.
#pragma once

#include <stdint.h>

#include "core/ink_sets.h"
#include "core/options.h"
#include "core/pool.h"
#include "resources/mode_selection.h"
#include "resources/mode_table.h"
#include "zav.h"

namespace zav {

struct ResourceSource;
struct ColorTableRecord;
struct DotSeparationSource;
struct InkParamTable;
struct MatrixSet;
struct InkValueDirectory;

inline constexpr int kMaxModeRows = 2;
inline constexpr uint32_t kInkValueDirectoryId = 991;

struct ParameterSet {
  ResourceSource* source;
  ModeTable* modeTable;
  int32_t rowCount;  // 1 or 2
  SelectedMode* selected[kMaxModeRows];
  ColorTableRecord* colorTable[kMaxModeRows];
  DotSeparationSource* dotSeparation[kMaxModeRows];
  DotSeparationSource* secondDotSeparation[kMaxModeRows];  // null without a second id
  InkParamTable* inkParams[kMaxModeRows];                  // null without an id
  MatrixSet* matrixSet[kMaxModeRows];
  InkValueDirectory* directory;  // null when the host has none
  ZAV_CompareFn compareBytes;
  ZAV_CompareStringsFn compareStrings;
  ZAV_ToIntegerFn toInteger;
  ZAV_CopyStringFn copyString;
  ZAV_CompareFn compareMemory;
  ZAV_StringLengthFn stringLength;
  MemoryPool* pool;
};

enum class ParameterSetError : uint32_t {
  // Returned by the resource loading, not recorded (the readers record their own causes).
  NoSet = 4111,
  NoRows = 4112,
  NoRow = 4113,
  ColorTableNotFetched = 4114,
  ColorTableRefused = 4115,
  DotSeparationNotFetched = 4116,
  DotSeparationRefused = 4117,
  SecondDotSeparationNotFetched = 4118,
  SecondDotSeparationRefused = 4119,
  InkParamsNotFetched = 4120,
  InkParamsRefused = 4121,
  MatrixSetRefused = 4122,
  DirectoryRefused = 4124,
  ColorTableMayNotDiffer = 4125,
  DotSeparationMayNotDiffer = 4126,
  SecondDotSeparationMayNotDiffer = 4127,
  InkParamsMayNotDiffer = 4128,
  MatricesMayNotDiffer = 4129,
  // Returned by the release.
  NullSet = 4141,
  NoWorkspace = 3202,
  NoSource = 3203,
  NoOffsetIndex = 5001,
  // Recorded.
  NoInkSet = 9012,
  NoResourceSource = 9023,
};

// Builds the set for the output format and the option words' document-type passes, and the
// ink-set record of the selected row into *inkSet. Null on any failure, with the first cause in
// the last-error word; what was allocated stays in the pool. The record is not read.
ParameterSet* BuildParameterSet(InkSetRecord** inkSet, const OutputFormat& output,
                                const ParameterRecord& record, const SeparationOptions& options,
                                const ClientCallbacks& callbacks, MemoryPool* pool);

// Selects the rows of both passes into the set: 0 or a SelectionError code.
uint32_t SelectModeRecords(ParameterSet* set, const ModeTable* table, const OutputFormat* output,
                           const SeparationOptions* options, MemoryPool* pool);

// Loads the resources the selected rows name: 0 or a ParameterSetError code.
uint32_t LoadModeResources(ParameterSet* set, InkSetRecord* inkSet);

// Frees the set and what it holds, each shared object once: 0 or the first failing code
// (returned, not recorded).
uint32_t FreeParameterSet(ParameterSet* set);

}  // namespace zav
