// The colour stage: how one band step of host input becomes plane lines. Creation picks its kind
// once from the input code and the document type and builds the kind's implementation; later it
// binds the colour tables the halftone set-up built. Each band step runs the kind's line runner.
#pragma once

#include <stdint.h>

#include "colour/band_input.h"
#include "core/options.h"
#include "core/pool.h"
#include "tables/line_random.h"
#include "tables/plane_line_set.h"
#include "tables/table_set.h"
#include "zav.h"

namespace zav {

struct InkSetRecord;
struct DirectInkTable;

enum class ColorStageKind : uint32_t {
  None = 0,
  ThreeChannel = 1,    // input code 3; separation through a 64-point grid
  FourChannel = 2,     // input code 4; separation through a 32-point grid
  Reserved = 3,        // never built, unusable everywhere
  GreyLevel = 4,       // input code 3 with document type 7: one grey line and a level table
  PlaneCopy = 5,       // input codes 101, 104..112: one channel per ink
  PlaneCopyDense = 6,  // the same with document type 7
};

inline constexpr uint32_t kGreyLevelDocType = 7;

struct ColorStage {
  uint32_t kind;         // a ColorStageKind
  void* implementation;  // SeparationContext (1, 2), GreyLevelContext (4), PlaneCopyContext (5, 6)
};

enum class ColorStageError : uint32_t {
  InputFormat = 9001,      // a negative stride, attribute stride or width, or bytes not 1 or 2
  InputForDocType = 9002,  // an input code the document type does not take
  PlaneCopyPlanes = 9003,  // plane-copy input of code - 100 channels against another plane count
  ScaleCode = 9011,        // not 1, 2, 4, 8 or 0x20001
};

// Null for missing records (no code), a refused format (recorded), or a failing implementation.
ColorStage* CreateColorStage(const InputFormat* input, const OutputFormat* output,
                             SeparationOptions* options, const InkSetRecord* inkSet,
                             MemoryPool* pool);

// Binds the objects of the set-up's two converter handles and its direct ink table (any may be
// null). False when a separating stage gets no table set of its tag or the stage is unusable.
bool AttachColorTables(ColorStage* stage, const ConverterHandle* first,
                       const ConverterHandle* second, const DirectInkTable* directTable);

// True when the kind's writer ran, false when the step was refused before anything was written.
bool RunColorStage(ColorStage* stage, PlaneLineSet* lineSet, LineRandomState* random,
                   const BandInput& input);

// The converter tag the stage needs: 3, 4, 17, or 0 for kinds without a colour table.
uint32_t ColorTableTagForStage(const ColorStage* stage);
// Bytes per sample of the lines the stage writes: 1 or 2, 0 for an unusable stage.
uint32_t StageSampleBytes(const ColorStage* stage);
// Grid nodes per input axis of the stage's table: 64, 32, 256 or 0.
uint32_t StageGridPoints(const ColorStage* stage);

}  // namespace zav
