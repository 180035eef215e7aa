/*
 * Builds the tables a halftone run works from, for up to kModeRows rows of a parameter set: colour
 * converters, dot sets for two passes, screen matrices, cell patterns and low-ink thresholds.
 * BuildHalftoneSetup runs the steps in dependency order and collects the results in one
 * HalftoneSetup, which the later steps read back: cell patterns take the converters, first-pass
 * dot sets and screen sets of their row, and the low-ink thresholds are written into the
 * converters' table sets. Row 0 must end up complete in each step that runs, while a later row may
 * lack a source. The remaining public functions check plane factors, compare, free or query dot
 * sets, and describe the pipeline.
 */
#include "halftone/setup.h"

#include <string.h>

#include "colour/colour_stage.h"
#include "core/ink_sets.h"
#include "core/last_error.h"
#include "halftone/stage.h"
#include "resources/mode_selection.h"
#include "resources/parameter_set.h"
#include "tables/direct_ink_table.h"
#include "tables/duty_factor.h"
#include "tables/table_set.h"

namespace zav {
namespace {

constexpr uint32_t kHalftoneLevels = 256;  // level count every table needs with a stage
constexpr uint32_t kMaxLowInkLevel = 255;
// Row 0 reads its values from word 0 and row 1 from word kMaxPlanes, so the two blocks lie back to
// back.
constexpr uint32_t kRowWord[kModeRows] = {0, kMaxPlanes};  // a row's plane values in the options

// Zero stands for a null set as well as for a count outside 1..kMaxPlanes, so loops bounded by the
// result stay inside arrays of kMaxPlanes entries.
uint32_t InkCount(const InkSetRecord* inks) {
  const int32_t count = inks ? inks->PlaneCount() : 0;
  return count >= 1 && count <= kMaxPlanes ? static_cast<uint32_t>(count) : 0;
}

// Reads the halftone plane count, which is kept apart from PlaneCount(); the same ink can fill
// several halftone planes.
uint32_t HalftonePlaneCount(const InkSetRecord* inks) {
  const int32_t count = inks ? inks->halftonePlaneCount : 0;
  return count >= 1 && count <= kMaxPlanes ? static_cast<uint32_t>(count) : 0;
}

bool IsHalftoneHolder(const HalftoneStageHolder* holder) {
  return holder && holder->kind == kHalftoneHolderKind;
}

// The kind is tested before the stage pointer is read, so a holder of another kind counts as
// having no stage.
const HalftoneStage* StageOf(const HalftoneStageHolder* holder) {
  return IsHalftoneHolder(holder) ? holder->stage : nullptr;
}

std::span<const uint32_t, kMaxPlanes> RowPlaneValues(const SeparationOptions& options,
                                                     uint32_t row) {
  return std::span<const uint32_t, kMaxPlanes>(options.words + kRowWord[row], kMaxPlanes);
}

// The kModeRows test holds even when rowCount is larger, because the per-row arrays are indexed
// with the row afterwards.
bool HasRow(const ParameterSet* params, int32_t row) {
  return params && row >= 0 && row < params->rowCount && row < kModeRows;
}

// Plane factors in both halves of the option words, or a valid duty-factor record in the
// adjustment record (which then leaves the curves unscaled). Records NotPlaneFactors or
// DutyFactorRange.
bool ReadPlaneValueMode(const SetupInputs& inputs, bool& planeFactors) {
  // Both halves must pass whatever number of rows the parameter set has, since it is not consulted
  // here. One bad value in either half sends the check on to the duty-factor record.
  planeFactors = ArePlaneFactors(RowPlaneValues(*inputs.options, 0), inputs.inks) &&
                 ArePlaneFactors(RowPlaneValues(*inputs.options, 1), inputs.inks);
  if (planeFactors) return true;
  DutyFactorRecord duty;
  // The copy has to fill the record exactly; copying the bytes also avoids reading the value array
  // through a pointer of another type.
  static_assert(sizeof duty == sizeof inputs.record->planeValues);
  memcpy(&duty, inputs.record->planeValues, sizeof duty);
  switch (CheckDutyFactorRecord(&duty, inputs.dutyFactorKey)) {
    case DutyFactorCheck::Valid:
      return true;
    case DutyFactorCheck::NotARecord:
      return Fail(SetupError::NotPlaneFactors), false;
    case DutyFactorCheck::OutOfRange:
      return Fail(SetupError::DutyFactorRange), false;
  }
  return false;
}

// Colour-converter handles of every row with a colour table, and the direct ink table.
bool BuildConverters(HalftoneSetup& setup, const ParameterSet& params,
                     const SetupPipeline& pipeline, const SetupInputs& inputs, MemoryPool* pool) {
  const ParameterRecord& record = *inputs.record;
  const uint32_t variants[kModeRows] = {static_cast<uint32_t>(record.tableVariant0),
                                        static_cast<uint32_t>(record.tableVariant1)};
  const uint32_t hasTaggedStage = pipeline.colourStageKind != 0 && pipeline.NeedsColourTable();
  for (int32_t r = 0; r < params.rowCount && r < kModeRows; ++r) {
    if (!params.colorTable[r]) continue;
    setup.converter[r] =
        CreateConverterHandle(params.colorTable[r], static_cast<int32_t>(pipeline.colourTableTag),
                              pipeline.gridPoints, hasTaggedStage, inputs.out, inputs.record,
                              inputs.dutyFactorKey, variants[r], inputs.inks, pool);
    if (!setup.converter[r]) return false;
  }
  // Catches a row 0 without a colour table, which the loop passes over without failing.
  if (!setup.converter[0]) return false;
  if (record.directInkBlock) {
    // There is one direct ink table for the whole setup, so it takes the variant of row 0.
    setup.directTable = BuildDirectInkTable(record.directInkBlock, variants[0], inputs.inks, pool);
    if (!setup.directTable) return false;
  }
  return true;
}

// Method-4 planes of a stage without a colour table still merge through a gain pair.
bool BuildGainOnlyConverters(HalftoneSetup& setup, const ParameterSet& params,
                             const SetupPipeline& pipeline, const SetupInputs& inputs,
                             MemoryPool* pool) {
  constexpr ColorStageKind kGainStageKinds[] = {
      ColorStageKind::ThreeChannel, ColorStageKind::FourChannel, ColorStageKind::PlaneCopy};
  bool gainStage = false;
  for (const ColorStageKind kind : kGainStageKinds)
    gainStage |= pipeline.colourStageKind == static_cast<uint32_t>(kind);
  for (int32_t r = 0; r < params.rowCount && r < kModeRows; ++r) {
    if (!params.colorTable[r]) continue;
    // A colour table under any other stage kind fails the setup, as no gain pair is built for it.
    if (!gainStage) return false;
    SeparationTableSet* gains =
        CreateGainOnlyTableSet(params.colorTable[r], inputs.out->inkSet, pool);
    ConverterHandle* handle = gains ? New<ConverterHandle>(pool) : nullptr;
    if (!handle) return false;
    *handle = {gains, static_cast<uint32_t>(ConverterTag::ThreeInputs)};
    setup.converter[r] = handle;
  }
  return setup.converter[0] != nullptr;
}

// Fills one pass for every row. A null entry with status 0 means that the row has no source for
// this pass and is not an error here; the caller decides whether row 0 may be empty. Curves are
// scaled in place right after they are built, so whatever reads them later sees the scaled form.
bool BuildDotSets(const ParameterSet& params, int32_t pass, DotSet* (&sets)[kModeRows],
                  const SetupPipeline& pipeline, const SetupInputs& inputs, bool planeFactors,
                  MemoryPool* pool) {
  // With a halftone holder every separation table is requested with 256 levels; without one the
  // request carries 0. The row is filled in for each pass of the loop.
  const DotSetRequest request{0, pass, IsHalftoneHolder(pipeline.holder) ? kHalftoneLevels : 0,
                              pipeline.NeedsColourTable() ? 1u : 0u};
  for (int32_t r = 0; r < params.rowCount && r < kModeRows; ++r) {
    DotSetRequest row = request;
    row.row = r;
    uint32_t status = 0;
    sets[r] = BuildDotSet(&params, row, inputs, pool, status);
    if (status != 0) return false;
    if (sets[r] && planeFactors &&
        !ScaleInkCurves(*sets[r]->curves,
                        RowPlaneValues(*inputs.options, static_cast<uint32_t>(r))))
      return false;
  }
  return true;
}

// A single plane with a method other than CellPattern switches the whole stage to row matrices;
// block matrices need every plane to use CellPattern. No stage, or no usable plane count, gives 0.
uint32_t MatrixKindsFor(const HalftoneStage* stage) {
  if (!stage || HalftonePlaneCount(stage->inks) == 0) return 0;
  for (uint32_t h = 0; h < HalftonePlaneCount(stage->inks); ++h)
    if (stage->method[h] != HalftoneMethod::CellPattern) return kRowMatrices;
  return kBlockMatrices;
}

// The kernels read 16-bit cells four at a step, so every stored row carries four more.
constexpr uint32_t kKernelCellBytes = 2;
constexpr uint32_t kKernelStepCells = 4;

bool BuildScreenSets(HalftoneSetup& setup, const ParameterSet& params, const HalftoneStage* stage,
                     const SetupInputs& inputs, MemoryPool* pool) {
  // The bias goes in only when threshold kernels will read the cells, because their dot test
  // depends on it. A matrix value of 100 is stored as 8292: amount 101 leaves 8191, whose bit 12
  // is set and makes a dot, while amount 100 leaves 8192, whose bit 12 is clear.
  const MatrixBuildOptions options{
      ScreenLayout::Rows,   stage && stage->thresholdMethod ? kThresholdBias : 0,
      kKernelCellBytes,     kKernelStepCells,
      BlockKind::CellTable, MatrixKindsFor(stage)};
  MemoryStatus memory = MemoryStatus::Enough;
  for (int32_t r = 0; r < params.rowCount && r < kModeRows; ++r)
    setup.screenSets[r] = BuildScreenSetList(&params, r, options, inputs.inks, pool, memory);
  const ScreenSetList* list = setup.screenSets[0];
  // Completeness is asked of row 0 alone, but a memory shortage reported through the shared status
  // fails the whole step.
  return list && memory == MemoryStatus::Enough && HasEveryScreenSet(*list);
}

// Runs after the converters, first-pass dot sets and screen sets, since it takes all three for
// each row. Row 0 must yield exactly one pattern, in slot 0.
bool BuildCellPatterns(HalftoneSetup& setup, const ParameterSet& params,
                       const SetupPipeline& pipeline, const SetupInputs& inputs, MemoryPool* pool) {
  const uint32_t holderFlag = IsHalftoneHolder(pipeline.holder) ? 1 : 0;
  const CellPatternOptions options{holderFlag, 0, holderFlag};
  MemoryStatus memory = MemoryStatus::Enough;
  for (int32_t r = 0; r < params.rowCount && r < kModeRows; ++r)
    setup.cellPatterns[r] =
        CreateCellPatternHolder(setup.converter[r], setup.dotSetPass0[r], setup.screenSets[r],
                                options, inputs.inks, pool, memory);
  const CellPatternHolder* holder = setup.cellPatterns[0];
  return memory == MemoryStatus::Enough && holder && holder->count == 1 && holder->slots[0];
}

// Adds the amounts of all dot sizes at one level, giving a single figure by which levels of two
// tables can be compared.
uint32_t LevelTotal(const DotSeparationTable& table, uint32_t level) {
  uint32_t total = 0;
  for (uint32_t k = 0; k < table.sizes; ++k) total += table.Row(level)[k];
  return total;
}

// Finds the level whose total lies closest to the target, relying on totals that do not fall as
// the level rises. With totals 0, 10 and 30, target 18 is 12 below 30 and 8 above 10, so level 1
// wins; target 20 is equally far from both and takes the higher level 2. In a run of equal totals
// the first level is returned, and a target above every total gives the last level.
int32_t NearestLevel(const DotSeparationTable& relinearised, uint32_t target) {
  uint32_t previous = 0;
  for (uint32_t l = 0; l < relinearised.levels; ++l) {
    const uint32_t sum = LevelTotal(relinearised, l);
    if (target == sum) return static_cast<int32_t>(l);
    if (target < sum)
      return sum - target > target - previous ? static_cast<int32_t>(l) - 1
                                              : static_cast<int32_t>(l);
    previous = sum;
  }
  return static_cast<int32_t>(relinearised.levels) - 1;
}

// A working copy of a plane's table that goes back to the pool with the step.
struct TableCopy {
  DotSeparationTable table = {};
  MemoryPool* pool;
  explicit TableCopy(MemoryPool* owner) : pool(owner) {}
  TableCopy(const TableCopy&) = delete;
  TableCopy& operator=(const TableCopy&) = delete;
  // Covers the early returns of the threshold step too, so a failed copy or curve does not keep
  // the other copy allocated.
  ~TableCopy() { FreeBlock(pool, table.amounts); }
};

// The low-ink threshold of every halftone plane: the input level at which the plane's ink, once
// re-linearised through its curve, lays down what its table lays down at the option's level.
bool SetLowInkThresholds(HalftoneSetup& setup, const ParameterSet& params,
                         const SetupInputs& inputs, MemoryPool* pool) {
  const InkSetRecord* inks = inputs.inks;
  const uint32_t planes = HalftonePlaneCount(inks);
  for (int32_t r = 0; r < params.rowCount && r < kModeRows; ++r) {
    for (uint32_t j = 0; j < planes; ++j) {
      const int32_t id = inks->halftonePlanes[j];
      // Finds the first halftone plane with the same ink, whose option word then serves all its
      // repeats. With inks 5, 7, 5 the third plane reads the word of plane 0. The search ends at j
      // at the latest, because that entry matches itself.
      uint32_t first = 0;
      while (inks->halftonePlanes[first] != id) ++first;
      const uint8_t ink = static_cast<uint8_t>(id);
      const int32_t plane = FindPlaneOfInk(inks, ink);
      const int32_t order = FindOrderIndexOfInk(inks, ink);
      if (plane < 0) return false;
      // A level outside 0..255 counts as 0 (creation sets 0).
      const uint32_t word = inputs.options->LowInkThreshold(r, static_cast<int>(first));
      // The word is unsigned, so a stored -1 reads as 4294967295 and also falls back to level 0.
      const uint32_t level = word <= kMaxLowInkLevel ? word : 0;
      const DotSet* set = setup.dotSetPass0[r];
      if (!set || !set->separation || !set->curves) return false;
      // The plane's table is copied twice because one copy is re-linearised in place while the
      // other must keep the original amounts for comparison; the dot set's own table stays
      // unchanged.
      TableCopy a(pool), b(pool);
      if (!CopyDotSeparationTable(*set->separation, a.table, static_cast<uint32_t>(plane), pool) ||
          !CopyDotSeparationTable(*set->separation, b.table, static_cast<uint32_t>(plane), pool) ||
          !RelineariseForPlane(b.table.amounts, *set->curves, ink))
        return false;
      const int32_t threshold = LowInkThresholdLevel(a.table, b.table, level);
      SeparationTableSet* tables = setup.converter[r] ? setup.converter[r]->TableSet() : nullptr;
      if (!tables) return false;
      // An ink without a separated plane has no threshold to keep.
      if (order >= 0 && order < kMaxPlanes)
        tables->lowInkThreshold[order] = static_cast<uint32_t>(threshold);
    }
  }
  return true;
}

}  // namespace

SetupPipeline DescribePipeline(const ColorStage* stage, const HalftoneStageHolder* holder) {
  return {true, stage ? stage->kind : 0, ColorTableTagForStage(stage), StageGridPoints(stage),
          holder};
}

// Takes the total ink of the original table at the given level and looks it up in the
// re-linearised one. A result of -1 is returned when either table has no amounts or the original
// has no levels.
int32_t LowInkThresholdLevel(const DotSeparationTable& table,
                             const DotSeparationTable& relinearised, uint32_t level) {
  if (!table.amounts || !relinearised.amounts || table.levels == 0) return -1;
  // A level the table does not have counts as 0, like one outside 0..255.
  return NearestLevel(relinearised, LevelTotal(table, level < table.levels ? level : 0));
}

// An unusable ink count fails the check, so a true result means at least one plane was tested.
// Entries past the plane count are ignored.
bool ArePlaneFactors(std::span<const uint32_t, kMaxPlanes> values, const InkSetRecord* inks) {
  const uint32_t planes = InkCount(inks);
  if (planes == 0) return false;
  for (uint32_t p = 0; p < planes; ++p) {
    // Read as signed, so a word with its top bit set is refused as negative.
    const int32_t value = static_cast<int32_t>(values[p]);
    if (value < 0 || value > kMaxPlaneFactor) return false;
  }
  return true;
}

// A null pointer passes, even without inks. Only as many values as there are planes are read, so
// the caller's array may be shorter than kMaxPlanes.
bool ArePlaneFactors(const int32_t* values, const InkSetRecord* inks) {
  if (!values) return true;
  uint32_t words[kMaxPlanes] = {};
  for (uint32_t p = 0; p < InkCount(inks); ++p) words[p] = static_cast<uint32_t>(values[p]);
  return ArePlaneFactors(std::span<const uint32_t, kMaxPlanes>(words), inks);
}

bool AllPlanesUseMethod4(const HalftoneStageHolder* holder) {
  const HalftoneStage* stage = StageOf(holder);
  return stage && MatrixKindsFor(stage) == kBlockMatrices;
}

// Tells whether both passes of a row can be used with the same table layout. A row without a
// second pass agrees trivially, but a second pass without a usable first one does not. All
// kMaxPlanes tables and all size columns are compared, including those beyond the planes and sizes
// in use.
bool CompareDotSetShapes(const HalftoneSetup* setup, uint32_t row) {
  if (!setup || row >= kModeRows) return false;
  const DotSet* second = setup->dotSetPass1[row];
  if (!second) return true;
  const DotSet* first = setup->dotSetPass0[row];
  if (!first || !first->separation || !second->separation) return false;
  for (uint32_t p = 0; p < kMaxPlanes; ++p) {
    const DotSeparationTable& a = first->separation->tables[p];
    const DotSeparationTable& b = second->separation->tables[p];
    if (a.levels != b.levels || a.sizes != b.sizes) return false;
    for (uint32_t k = 0; k < kDotSizeColumns; ++k)
      if (a.sizeId[k] != b.sizeId[k]) return false;
  }
  return true;
}

// The status, not the pointer, tells failure from absence: null with status 0 means the row or
// pass has no source, null with any other status means a part could not be built.
DotSet* BuildDotSet(const ParameterSet* params, const DotSetRequest& request,
                    const SetupInputs& inputs, MemoryPool* pool, uint32_t& status) {
  // Set up front so that each early return below reports failure without setting it again.
  status = CodeOf(SetupError::DotSetFailed);
  const bool known = HasRow(params, request.row) && (request.pass == 0 || request.pass == 1);
  const DotSeparationSource* source = !known ? nullptr
                                      : request.pass == 0
                                          ? params->dotSeparation[request.row]
                                          : params->secondDotSeparation[request.row];
  if (!source) {
    status = 0;
    return nullptr;
  }
  DotSet made{};
  // Comes first because both the expanded set and the ink curves are built from this separation.
  made.separation = BuildDotSeparationSet(source, request.levelCount, inputs.inks, pool);
  if (!made.separation) return nullptr;
  // The expanded set exists for grey-level output only; otherwise the pointer stays null, which
  // FreeDotSet allows for.
  if (inputs.out->docType == kGreyLevelDocType) {
    made.expanded =
        CreateExpandedSeparationSet(*made.separation, request.expandFlag, inputs.inks, pool);
    if (!made.expanded) return nullptr;
  }
  const SelectedMode* mode = params->selected[request.row];
  const InkCurveSources sources{CurveRecordOf(*inputs.record),
                                DensityRecordOf(*inputs.record),
                                params->directory,
                                mode ? mode->microText : nullptr,
                                mode ? mode->inkSetText : nullptr,
                                inputs.out->inkSet,
                                inputs.out->outBit,
                                inputs.callbacks->compareBytes,
                                params->inkParams[request.row]};
  made.curves = BuildInkCurves(*made.separation, sources, inputs.inks, pool);
  if (!made.curves) return nullptr;
  DotSet* set = New<DotSet>(pool);
  if (!set) return nullptr;
  *set = made;
  status = 0;
  return set;
}

// A set without curves is refused before anything is released. After that the first nonzero code
// ends the work, leaving the later parts and the set itself allocated; the set's own block goes
// last because its pointers are needed until then.
uint32_t FreeDotSet(DotSet* set, MemoryPool* pool) {
  if (!set) return CodeOf(SetupError::FreeNullDotSet);
  if (!set->curves) return CodeOf(InkCurveError::FreeNullSet);
  if (const uint32_t code = FreeDotSeparationSet(set->separation, pool)) return code;
  if (const uint32_t code = FreeInkCurves(set->curves, pool)) return code;
  if (set->expanded)
    if (const uint32_t code = FreeDotSeparationSet(set->expanded, pool)) return code;
  return FreeBlock(pool, set);
}

// Inverts the curve currently selected for the ink's plane, relative to that plane's base. When
// false is returned, out has not been written.
bool GetInverseInkCurve(const DotSet* set, uint32_t (&out)[kToneTableSize], uint8_t inkId) {
  const InkCurveSet* curves = set ? set->curves : nullptr;
  if (!curves || InkCount(curves->inks) == 0) return false;
  const int32_t plane = FindPlaneOfInk(curves->inks, inkId);
  if (plane < 0) return false;
  const uint32_t* current = curves->Selected(static_cast<uint32_t>(plane), curves->current[plane]);
  if (!current) return false;
  BuildInverseCurve256(out, std::span<const uint32_t>(current, curves->points),
                       curves->Base(static_cast<uint32_t>(plane)));
  return true;
}

// Returns null as soon as a step fails. The plane value mode is settled before any table is built,
// because it decides whether the dot set curves get scaled.
HalftoneSetup* BuildHalftoneSetup(const ParameterSet* params, const SetupPipeline& pipeline,
                                  const SetupInputs& inputs, MemoryPool* pool) {
  HalftoneSetup* setup = New<HalftoneSetup>(pool);
  if (!setup) return nullptr;
  bool planeFactors = false;
  if (!ReadPlaneValueMode(inputs, planeFactors)) return nullptr;
  if (!params || params->rowCount < 1 || params->rowCount > kModeRows) return nullptr;
  const bool method4 = AllPlanesUseMethod4(pipeline.holder);
  if (pipeline.NeedsColourTable()) {
    if (!BuildConverters(*setup, *params, pipeline, inputs, pool)) return nullptr;
  } else if (method4) {
    if (!BuildGainOnlyConverters(*setup, *params, pipeline, inputs, pool)) return nullptr;
  }
  // The first pass must give row 0 a dot set, whereas the second pass may be empty in every row.
  if (!BuildDotSets(*params, 0, setup->dotSetPass0, pipeline, inputs, planeFactors, pool) ||
      !setup->dotSetPass0[0])
    return nullptr;
  if (!BuildDotSets(*params, 1, setup->dotSetPass1, pipeline, inputs, planeFactors, pool))
    return nullptr;
  if (IsHalftoneHolder(pipeline.holder) &&
      !BuildScreenSets(*setup, *params, StageOf(pipeline.holder), inputs, pool))
    return nullptr;
  if (method4 && !BuildCellPatterns(*setup, *params, pipeline, inputs, pool)) return nullptr;
  const uint32_t tag = pipeline.colourTableTag;
  const bool gridStage = tag == static_cast<uint32_t>(ConverterTag::ThreeInputs) ||
                         tag == static_cast<uint32_t>(ConverterTag::FourInputs);
  // Has to follow the converters, which receive the thresholds, and the first-pass dot sets, whose
  // curves must already carry the plane factors. Converter tags other than the three- and
  // four-input ones get no thresholds.
  if (pipeline.NeedsColourTable() && gridStage &&
      !SetLowInkThresholds(*setup, *params, inputs, pool))
    return nullptr;
  return setup;
}

}  // namespace zav
