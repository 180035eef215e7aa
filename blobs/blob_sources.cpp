/*
 * Supplies the steps for building and freeing the objects a blob is written from. A builder first
 * settles how ink curves are scaled, then passes that choice to BuildRowDotSets once per pass, and
 * calls FreeBlobSources after the blob is written. Failures come back as false or a nonzero code.
 */
#include "blobs/blob_sources.h"

#include "core/last_error.h"
#include "halftone/ink_curves.h"
#include "resources/parameter_set.h"
#include "tables/duty_factor.h"

namespace zav {

// A view into the option words, not a copy, so options must outlive it. Row 1 starts kMaxPlanes
// words after row 0.
std::span<const uint32_t, kMaxPlanes> RowPlaneValues(const SeparationOptions& options,
                                                     uint32_t row) {
  const uint32_t first = CodeOf(OptionWord::PlaneValuesRow0) + kMaxPlanes * row;
  return std::span<const uint32_t, kMaxPlanes>(options.words + first, kMaxPlanes);
}

// Sets scaling before the check, so it has changed even when the result is false.
bool ReadDutyFactorScaling(const SetupInputs& setup, DutyFactorCodes codes, CurveScaling& scaling) {
  scaling = CurveScaling::DutyFactor;
  const auto* duty = reinterpret_cast<const DutyFactorRecord*>(setup.record->planeValues);
  switch (CheckDutyFactorRecord(duty, setup.dutyFactorKey)) {
    case DutyFactorCheck::Valid:
      return true;
    case DutyFactorCheck::NotARecord:
      return Fail(codes.notPlaneValues), false;
    case DutyFactorCheck::OutOfRange:
      return Fail(codes.outOfRange), false;
  }
  return false;
}

bool BuildRowDotSets(const BlobInputs& inputs, const SetupInputs& setup, DotSetPass pass,
                     CurveScaling scaling, DotSet* (&sets)[kModeRows]) {
  const ParameterSet& params = *inputs.params;
  for (int32_t r = 0; r < params.rowCount && r < kModeRows; ++r) {
    const DotSetRequest request{r, pass.pass, pass.levelCount, 1};
    uint32_t status = 0;
    DotSet* set = BuildDotSet(&params, request, setup, inputs.pool, status);
    sets[r] = set;
    // Status is tested before the null set: null with status 0 means no source, while a nonzero
    // status fails the whole pass.
    if (status != 0) return false;
    if (!set) continue;  // the row has no source for this pass
    if (pass.expandTo512 &&
        (!set->separation || !set->expanded ||
         !ExpandTo512Levels(*set->separation, *set->expanded, setup.inks, inputs.pool)))
      return false;
    if (scaling == CurveScaling::PlaneValues &&
        (!set->curves ||
         !ScaleInkCurves(*set->curves, RowPlaneValues(*setup.options, static_cast<uint32_t>(r)))))
      return false;
  }
  return true;
}

// Stops at the first failing code, leaving the remaining objects and the record itself in the
// pool.
uint32_t FreeBlobSources(BlobSources* sources, MemoryPool* pool) {
  for (int r = 0; r < kModeRows; ++r) {
    if (sources->converter[r])
      if (const uint32_t code = FreeConverterHandle(sources->converter[r], pool)) return code;
    if (sources->pass0[r])
      if (const uint32_t code = FreeDotSet(sources->pass0[r], pool)) return code;
    if (sources->pass1[r])
      if (const uint32_t code = FreeDotSet(sources->pass1[r], pool)) return code;
    if (sources->screens[r])
      if (const uint32_t code = FreeScreenSetList(sources->screens[r], pool)) return code;
  }
  return FreeBlock(pool, sources);
}

}  // namespace zav
