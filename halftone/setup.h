// The halftone set-up: every table the colour stage and the halftone stage read for the life of
// an instance, built once at creation for each selected mode row: the colour-converter handle, the
// dot sets of two passes with their ink-amount curves, the screen sets, the cell patterns of
// method-4 planes and the direct ink table. It also writes the low-ink thresholds of the colour
// table sets. Everything is a block of the instance's pool.
#pragma once

#include <stdint.h>

#include <span>

#include "core/options.h"
#include "core/pool.h"
#include "halftone/cell_patterns.h"
#include "halftone/dot_size_tables.h"
#include "halftone/ink_curves.h"
#include "halftone/screen_matrices.h"
#include "zav.h"

namespace zav {

struct ColorStage;
struct ConverterHandle;
struct DirectInkTable;
struct HalftoneStageHolder;
struct InkSetRecord;
struct ParameterSet;

enum class SetupError : uint32_t {
  NotPlaneFactors = 6151,  // neither plane factors nor a duty-factor record
  DutyFactorRange = 6152,
  DotSetFailed = 6601,    // BuildDotSet's status word only
  FreeNullDotSet = 6611,  // returned only; a set without curves gives InkCurveError::FreeNullSet
};

struct HalftoneSetup {
  ConverterHandle* converter[kModeRows];
  DotSet* dotSetPass0[kModeRows];
  DotSet* dotSetPass1[kModeRows];  // null when the row names no second dot-separation source
  ScreenSetList* screenSets[kModeRows];
  CellPatternHolder* cellPatterns[kModeRows];  // only when every halftone plane uses method 4
  DirectInkTable* directTable;                 // only when the adjustment record carries block C
};

// What the set-up needs to know of the line pipeline (the pipeline lives above this layer).
struct SetupPipeline {
  bool exists;                        // a pipeline was built (the facts below are all 0 without)
  uint32_t colourStageKind;           // 0 without a colour stage
  uint32_t colourTableTag;            // the converter tag the colour stage needs: 3, 4, 17 or 0
  uint32_t gridPoints;                // grid nodes per input axis of that table
  const HalftoneStageHolder* holder;  // null without one

  bool NeedsColourTable() const { return colourTableTag != 0; }
};

// The facts of a pipeline with this colour stage and halftone stage holder (either may be null).
SetupPipeline DescribePipeline(const ColorStage* stage, const HalftoneStageHolder* holder);

// All the set-up reads besides the parameter set.
struct SetupInputs {
  const OutputFormat* out;
  const ParameterRecord* record;     // the instance's copy
  const SeparationOptions* options;  // the instance's option words
  const ClientCallbacks* callbacks;
  const InkSetRecord* inks;
  const char* dutyFactorKey;  // the 16 characters "DUTY_FACTOR_MODE"
};

HalftoneSetup* BuildHalftoneSetup(const ParameterSet* params, const SetupPipeline& pipeline,
                                  const SetupInputs& inputs, MemoryPool* pool);

// The holder has kind 1 and every halftone plane of its stage uses method 4.
bool AllPlanesUseMethod4(const HalftoneStageHolder* holder);

// True when the row's pass-1 set is absent or has the pass-0 set's shapes (levels, sizes, ids) in
// all twelve tables; false otherwise, or when either set is missing.
bool CompareDotSetShapes(const HalftoneSetup* setup, uint32_t row);

// The dot set of mode row row and pass (0 or 1). status is 0 with a set, and also with no set to
// build; SetupError::DotSetFailed when building failed.
struct DotSetRequest {
  int32_t row;
  int32_t pass;
  uint32_t levelCount;  // every table must have it; 0 = any common count
  uint32_t expandFlag;  // kind of expanded set: 1 room for 512 levels, 0 65535 levels
};
DotSet* BuildDotSet(const ParameterSet* params, const DotSetRequest& request,
                    const SetupInputs& inputs, MemoryPool* pool, uint32_t& status);
uint32_t FreeDotSet(DotSet* set, MemoryPool* pool);

// The 256-entry inverse of the ink's current curve against its base; false when there is none.
bool GetInverseInkCurve(const DotSet* set, uint32_t (&out)[kToneTableSize], uint8_t inkId);

// The first ink-count values lie in 0..4096 (or values is null).
bool ArePlaneFactors(std::span<const uint32_t, kMaxPlanes> values, const InkSetRecord* inks);
bool ArePlaneFactors(const int32_t* values, const InkSetRecord* inks);
inline constexpr int32_t kMaxPlaneFactor = 4096;

// The low-ink threshold of a plane: the level of its re-linearised table whose total ink is
// nearest the total of its own table at level (the higher on equal distance); -1 when level 0 of
// the re-linearised table lies more than twice as far; the last level when none reaches it. A
// level the table does not have counts as 0.
int32_t LowInkThresholdLevel(const DotSeparationTable& table,
                             const DotSeparationTable& relinearised, uint32_t level);

}  // namespace zav
