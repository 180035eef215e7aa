// The halftone stage: the per-instance context that turns the separated plane lines of a band into
// dot rows. The line pipeline builds its holder at creation; creation then binds the dot sets and
// screens of the halftone set-up into it and makes the error-diffusion planes. Pages and bands only
// read it, except for the tone tables, the error rows, the switching positions and the counters.
//
// This header is the stage's manual for the engine layer: every function the exports and the
// creation steps call is declared here. The pieces behind them live in line_loop.h,
// dot_set_bank.h, switching.h, screening.h, diffusion_planes.h and dot_counts.h.
#pragma once

#include <stdint.h>

#include "core/options.h"
#include "core/pool.h"
#include "zav.h"

namespace zav {

struct InkSetRecord;
struct LevelTable;
struct PlaneLineSet;
struct LineRandomState;
struct HalftoneSetup;
struct ScreenSetList;
struct DotSetBank;
struct SwitchTable;
struct ErrorDiffusionPlane;
struct ThresholdMethod;
struct LevelScreen;

// How a halftone plane is screened. Method 4 (cell patterns) is built by the set-up; the stage's
// own plane tables give only 1 and 2.
enum class HalftoneMethod : uint32_t {
  None = 0,
  Threshold = 1,
  Diffusion = 2,
  CellPattern = 4,
};

// Output codes of OutputFormat.outBit that the stage accepts.
enum class OutputCode : uint32_t {
  OneBit = 1,
  TwoBit = 2,
  TwoBitFiveLevels = 34,  // inks of five dot levels are halftoned as two planes
};

// Halftone modes of OutputFormat.halftone.
enum class HalftoneMode : uint32_t {
  Screen = 3,
  DiffuseMode5 = 5,
  DiffuseMode6 = 6,
};

// The colour-stage kinds that change how the stage reads its lines.
inline constexpr uint32_t kStageKindGreyLevel = 4;  // one plane of grey levels for every ink
inline constexpr uint32_t kStageKindPlaneCopyDense = 6;

inline constexpr uint32_t kHalftoneHolderKind = 1;
inline constexpr int kDotCounterCodes = 6;  // counter j counts dots of code j + 1

enum class HalftoneStageError : uint32_t {
  DenseTwoBitFiveLevels = 8401,  // output code 34 with a grey-level or dense plane-copy stage
  FiveLevelsNeedScreen = 8402,   // output code 34 with a halftone mode other than 3
};

// The ascending line numbers at which the screen set changes within a page.
struct SwitchingPositions {
  int32_t count;
  int32_t* lines;
};

struct ScreenSchedule {
  const ScreenSetList* screenSets;  // mode row 0's list, bound by BindDotSets
  SwitchingPositions* positions;    // null until a page stores a list
};

// counter[p][j]: dots of code j + 1 set in halftone plane p since the last read.
struct DotCounters {
  uint64_t counter[kMaxPlanes][kDotCounterCodes];
};

struct HalftoneStage {
  HalftoneMethod method[kMaxPlanes];  // per halftone plane (index in the halftone plane list)
  ThresholdMethod* thresholdMethod;
  ErrorDiffusionPlane* diffusion[kMaxPlanes];  // method-2 planes only, made at the end of creation
  ScreenSchedule* schedule;
  DotSetBank* bank;
  const InkSetRecord* inks;  // the instance's, not owned
  SwitchTable* switchTable;
  DotCounters* counters;
  uint32_t bitsPerDot;                    // of the output rows, as the holder's
  uint32_t rowLength;                     // dots a host row holds
  LevelScreen* levelScreens[kMaxPlanes];  // the fast road of screened 8-bit planes, or null
};

struct HalftoneStageHolder {
  uint32_t kind;  // kHalftoneHolderKind; the exports refuse any other
  HalftoneStage* stage;
  uint32_t bitsPerDot;  // 1 or 2
  uint32_t rowLength;   // output dots a row, rounded up to a multiple of 8
};

// ---- Creation --------------------------------------------------------------------------------

// Checks the output format against the colour stage and makes the holder with its stage. Records
// the HalftoneStageError codes; any other refusal gives null without a code. record is only tested
// for presence. outputWidth is the pipeline's output width in dots; sampleBytes the colour stage's
// (1 or 2).
HalftoneStageHolder* CreateHalftoneStageHolder(const OutputFormat* output,
                                               const ParameterRecord* record,
                                               uint32_t colourStageKind, int32_t outputWidth,
                                               uint32_t sampleBytes, const InkSetRecord* inks,
                                               MemoryPool* pool);

// The stage alone, and the methods of its planes (false for a halftone mode other than 3, 5 and 6
// or an ink set without halftone planes).
HalftoneStage* CreateHalftoneStage(uint32_t halftoneMode, uint32_t inkSet, uint32_t outputCode,
                                   uint32_t colourStageKind, uint32_t sampleBytes,
                                   const InkSetRecord* inks, MemoryPool* pool);
bool AssignPlaneMethods(HalftoneMethod (&method)[kMaxPlanes], uint32_t halftoneMode,
                        uint32_t inkSet, const InkSetRecord* inks);

// Binds mode row 0's screen sets and the dot sets of both mode rows and both passes, and makes the
// level screens of the screened planes of 8-bit lines. False on any failure (also without memory).
bool BindDotSets(HalftoneStage* stage, const HalftoneSetup* setup, const InkSetRecord* inks,
                 MemoryPool* pool);

enum class DiffusionSetupError : uint32_t {
  MissingArgument = 1,  // null input format, output format or ink-set record
  Failed = 8200,        // no stage of kind 1, no sample size, no plane could be made, no memory
  NoPipeline = 8201,    // for the caller, which holds the pipeline
};

// Makes the error-diffusion planes of every method-2 plane (halftone modes 5 and 6), after
// BindDotSets. The pipeline's parts are handed in: its holder, plane line set and random state,
// and the colour stage's kind and sample size. 0, or a DiffusionSetupError code (not recorded).
uint32_t CreateErrorDiffusionForPipeline(HalftoneStageHolder* holder, uint32_t colourStageKind,
                                         uint32_t sampleBytes, PlaneLineSet* lines,
                                         LineRandomState* random, const InputFormat* input,
                                         const OutputFormat* output, const InkSetRecord* inks,
                                         MemoryPool* pool);

// ---- Callback, pages, bands, counts ------------------------------------------------------------

// Registers the host's tone-table callback, or unregisters it for a null function. False when the
// stage has no dot-set bank.
bool SetToneTableCallback(HalftoneStage* stage, DvmFunc function, void* context);

// Stores a page's switching positions (mode 0, ZAV_StartPage) or replaces them in place (mode 1).
// positions is the host's list {count, line...} or null (keep the stored list). False for refusal;
// the cause is recorded (a SwitchingError).
bool PreparePage(HalftoneStage* stage, const int32_t* positions, uint32_t mode, MemoryPool* pool);

// ZAV_ResetSwitchingPos: overwrites the stored positions with a list of the same count. False for
// refusal (no stage, no schedule, or a list refused with a SwitchingError); a refused list leaves
// the stored one as it was.
bool ResetSwitchingPositions(HalftoneStage* stage, const int32_t* positions);

// Restarts the noise of every error-diffusion plane for line 0 of a new page. False for a null
// holder.
bool ResetPlaneNoiseForPage(HalftoneStageHolder* holder, LineRandomState* random);

// Halftones the one or two lines of a band that the colour stage has just written. rows is the
// host's array: entry ((lines x k) + i) x n + p is the row of switch layer k, line i and halftone
// plane p (n halftone planes). *anyDot (when given) becomes 1 when some dot was set. levelMap is
// the grey-level stage's primary level table, or null. False on any failure (the rows and
// counters written before it stay written).
bool HalftoneLines(HalftoneStage* stage, PlaneLineSet* lines, LineRandomState* random,
                   uint8_t* const* rows, uint32_t* anyDot, int32_t lineCount, int32_t firstLine,
                   const LevelTable* levelMap);

// Hands out three counts per output colour (out must hold 36) and clears the counters. Returns the
// number of values written, or 0 on failure (nothing is cleared then).
uint32_t ReadDotCounts(HalftoneStage* stage, uint64_t* out);

// Bytes of one output row: the row length in dots over the dots a byte holds. 0 without a stage.
uint32_t OutputRowBytes(const HalftoneStageHolder* holder);

}  // namespace zav
