// The S-LUT blob of creation mode bit 2: its sources, built for the colour stage's own table
// geometry, and the one pool block the stream is measured for and then written into.
#include "blobs/slut_stream.h"

#include "core/last_error.h"
#include "halftone/stage.h"
#include "resources/parameter_set.h"
#include "tables/duty_factor.h"

namespace zav {
namespace {

enum class SlutError : uint32_t {
  NotPlaneValues = 7151,  // neither per-plane values nor a duty-factor record
  DutyFactorRange = 7152,
};

// Per-plane values in both rows' option words (whatever the row count), else the duty-factor form.
bool ReadCurveScaling(const SetupInputs& setup, CurveScaling& scaling) {
  if (ArePlaneFactors(RowPlaneValues(*setup.options, 0), setup.inks) &&
      ArePlaneFactors(RowPlaneValues(*setup.options, 1), setup.inks)) {
    scaling = CurveScaling::PlaneValues;
    return true;
  }
  return ReadDutyFactorScaling(
      setup, {CodeOf(SlutError::NotPlaneValues), CodeOf(SlutError::DutyFactorRange)}, scaling);
}

// rowCount must already be checked against kModeRows, since variants holds that many entries;
// BuildSlutSources does so first. A row without a colour table is skipped here. Row 0 must end up
// with a handle, while a missing row 1 fails later, when WriteSlutGridChunk gets a null handle.
bool BuildConverters(BlobSources& sources, const BlobInputs& inputs,
                     const SetupPipeline& pipeline) {
  const ParameterSet& params = *inputs.params;
  const SetupInputs& setup = inputs.setup;
  const int32_t variants[kModeRows] = {setup.record->tableVariant0, setup.record->tableVariant1};
  for (int32_t t = 0; t < params.rowCount; ++t) {
    if (!params.colorTable[t]) continue;
    sources.converter[t] =
        CreateConverterHandle(params.colorTable[t], static_cast<int32_t>(pipeline.colourTableTag),
                              pipeline.gridPoints, 0, setup.out, setup.record, setup.dutyFactorKey,
                              static_cast<uint32_t>(variants[t]), setup.inks, inputs.pool);
    if (!sources.converter[t]) return false;
  }
  return sources.converter[0] != nullptr;
}

// Builds the converters, then the dot sets of both passes, then the screen sets. Null means that a
// step failed or that the mode cannot be stored as an S-LUT.
BlobSources* BuildSlutSources(const BlobInputs& inputs, const SetupPipeline& pipeline) {
  const SetupInputs& setup = inputs.setup;
  BlobSources* sources = New<BlobSources>(inputs.pool);
  if (!sources) return nullptr;
  CurveScaling scaling;
  if (!ReadCurveScaling(setup, scaling)) return nullptr;
  const ParameterSet* params = inputs.params;
  if (!params || params->rowCount < 1 || params->rowCount > kModeRows) return nullptr;
  const uint32_t tag = pipeline.colourTableTag;
  if (!pipeline.NeedsColourTable()) return nullptr;
  // Only three-input grids have a second chunk tag, so a mode of two rows is refused for any other
  // stage.
  if (params->rowCount == 2 && tag != static_cast<uint32_t>(ConverterTag::ThreeInputs))
    return nullptr;
  if (!BuildConverters(*sources, inputs, pipeline)) return nullptr;

  // The S-LUT's ink curves follow the curve record only, never the density record.
  ParameterRecord withoutDensity = *setup.record;
  // The change is made on a local copy, so the caller's record keeps its density block.
  // curveInputs points at that copy, which therefore has to stay in scope until both
  // BuildRowDotSets calls are done.
  withoutDensity.densityBlock = nullptr;
  SetupInputs curveInputs = setup;
  curveInputs.record = &withoutDensity;
  const bool stage = pipeline.holder && pipeline.holder->kind == kHalftoneHolderKind;
  const bool levelTable = tag == static_cast<uint32_t>(ConverterTag::LevelTable);
  const uint32_t levels = stage ? kLevels256 : 0;
  // A level table's dot sets are read at 512 levels.
  const DotSetPass pass0{.pass = 0, .levelCount = levels, .expandTo512 = levelTable};
  const DotSetPass pass1{.pass = 1, .levelCount = levels, .expandTo512 = levelTable};
  // Row 0's pass 0 set must exist because the plane chunks are written from it. Pass 1 only has to
  // build without failure; the stream does not read its sets.
  if (!BuildRowDotSets(inputs, curveInputs, pass0, scaling, sources->pass0) || !sources->pass0[0])
    return nullptr;
  if (!BuildRowDotSets(inputs, curveInputs, pass1, scaling, sources->pass1)) return nullptr;
  if (!stage) return nullptr;

  // Row pairs of 16-bit thresholds, threshold matrices only (the extra columns do not apply).
  const MatrixBuildOptions rowPairs{.layout = ScreenLayout::RowPairs,
                                    .bias = 0,
                                    .cellBytes = 2,
                                    .extraColumns = 2,
                                    .blockKind = BlockKind::CellTable,
                                    .matrixKinds = kRowMatrices};
  // Both rows report into the same status, which is tested once after the loop. Only row 0's list
  // has to exist, and it is the only one the stream reads.
  MemoryStatus memory = MemoryStatus::Enough;
  for (int32_t t = 0; t < params->rowCount; ++t)
    if (params->matrixSet[t])
      sources->screens[t] =
          BuildScreenSetList(params, t, rowPairs, setup.inks, inputs.pool, memory);
  const ScreenSetList* list = sources->screens[0];
  if (!list || memory == MemoryStatus::OutOfMemory || !HasEveryScreenSet(*list)) return nullptr;
  return sources;
}

SlutBlobRecord* MakeSlutBlob(const BlobSources& sources, const BlobInputs& inputs,
                             const SetupPipeline& pipeline) {
  const SetupInputs& setup = inputs.setup;
  // The values are matched to the fields by position, and several are plain u32, so a swapped pair
  // such as inkSet and outBit would still compile.
  const SlutStreamInputs stream{&sources,
                                inputs.params,
                                setup.inks,
                                pipeline.gridPoints,
                                setup.out->inkSet,
                                setup.out->outBit,
                                pipeline.colourTableTag,
                                setup.callbacks->compareBytes};
  const uint64_t size = WriteSlutBlob(nullptr, stream);
  // The record keeps the size in 32 bits, so a longer stream is refused before anything is
  // allocated for it.
  if (size == 0 || size > UINT32_MAX) return nullptr;
  auto* blob = static_cast<uint8_t*>(AllocateBlock(inputs.pool, size));
  if (!blob) return nullptr;
  // The block was sized by the measuring pass, so both passes must take the same branches. A
  // different count means the stream does not match its block, and no record is made.
  if (WriteSlutBlob(blob, stream) != size) return nullptr;
  SlutBlobRecord* record = New<SlutBlobRecord>(inputs.pool);
  if (!record) return nullptr;
  *record = {blob, static_cast<uint32_t>(size)};
  return record;
}

}  // namespace

SlutBlobRecord* BuildSlutRecord(const BlobInputs& inputs, const SetupPipeline& pipeline) {
  BlobSources* sources = BuildSlutSources(inputs, pipeline);
  if (!sources) return nullptr;
  SlutBlobRecord* record = MakeSlutBlob(*sources, inputs, pipeline);
  if (!record) return nullptr;
  // The record refers only to the blob, so the sources can go once it is written. An error while
  // freeing them still costs the caller the finished record.
  if (FreeBlobSources(sources, inputs.pool) != 0) return nullptr;
  return record;
}

}  // namespace zav
