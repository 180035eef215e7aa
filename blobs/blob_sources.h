// The private objects a blob is written from. Each builder makes them afresh from the parameter
// set with its own table geometry, so nothing is shared with the halftone set-up, and frees them
// once its blob is written. What is built before a failure stays in the pool until deletion.
#pragma once

#include <stdint.h>

#include <span>

#include "blobs/blob_records.h"
#include "core/options.h"
#include "halftone/cell_patterns.h"
#include "halftone/dot_size_tables.h"
#include "halftone/screen_matrices.h"
#include "tables/table_set.h"

namespace zav {

struct BlobSources {
  ConverterHandle* converter[kModeRows];
  DotSet* pass0[kModeRows];
  DotSet* pass1[kModeRows];  // null when the row names no second source
  ScreenSetList* screens[kModeRows];
  CellPatternHolder* cellPatterns[kModeRows];  // halftone-parameter blob only; never freed
};

// How the ink curves follow the adjustment record: scaled by the per-plane values, or left alone
// because the record carries the duty-factor form (which acts on the colour tables instead).
enum class CurveScaling { PlaneValues, DutyFactor };

// The per-plane values of mode row row in the option words: one word per plane, 1024 = unity.
std::span<const uint32_t, kMaxPlanes> RowPlaneValues(const SeparationOptions& options,
                                                     uint32_t row);

// The codes a blob fails with when its rows have no per-plane values and the record carries no
// usable duty-factor form.
struct DutyFactorCodes {
  uint32_t notPlaneValues;  // the record is not of the duty-factor form either
  uint32_t outOfRange;      // its factor lies outside 128..8192
};

// The duty-factor form of the adjustment record: true when the record carries a valid one (a null
// record is valid), else false with the blob's code recorded. scaling becomes DutyFactor.
bool ReadDutyFactorScaling(const SetupInputs& setup, DutyFactorCodes codes, CurveScaling& scaling);

// The pass's dot set of every selected row into sets; in the per-plane mode each set's curves are
// scaled by its row's values. A row without that pass's source keeps null. False when a build
// fails; expandTo512 also runs every built set's expanded set through ExpandTo512Levels.
struct DotSetPass {
  int32_t pass;
  uint32_t levelCount;
  bool expandTo512 = false;
};
bool BuildRowDotSets(const BlobInputs& inputs, const SetupInputs& setup, DotSetPass pass,
                     CurveScaling scaling, DotSet* (&sets)[kModeRows]);

// Frees the converter, the dot sets of both passes and the screen sets of each row (row 0 first),
// then the record: 0 or the first failing code.
uint32_t FreeBlobSources(BlobSources* sources, MemoryPool* pool);

}  // namespace zav
