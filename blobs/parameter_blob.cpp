// The halftone-parameter blob of creation mode bit 4: its sources, built with the blob's own table
// geometry (64-point three-input grids, or 256-level tables for document type 7), the header that
// points at every section, and the ink map.
#include "blobs/parameter_blob_sections.h"

#include "core/ink_sets.h"
#include "core/last_error.h"
#include "resources/colour_table_resource.h"
#include "resources/parameter_set.h"
#include "tables/duty_factor.h"

namespace zav {
namespace {

enum class ParameterBlobError : uint32_t {
  InkCount = 7201,        // more than 8 inks or halftone planes, or an ink without order index
  NotPlaneValues = 7251,  // no row has per-plane values and there is no duty-factor record
  DutyFactorRange = 7253,
  MixedPlaneValues = 7254,  // some selected rows have per-plane values and others not
  RowCount = 7255,
  MatrixStartRow = 7701,  // a halftone plane's matrix starts below row 0
};

inline constexpr uint32_t kGridPoints = 64;
inline constexpr uint32_t kNeutralPlaneValue = 1024;
inline constexpr uint32_t kMonoInkSet = 0;
// Option words of a row's optional per-ink byte table: its byte count, then its 64-bit address.

constexpr bool DiffusesErrors(uint32_t halftoneMode) {
  return halftoneMode == 5 || halftoneMode == 6;
}

// Every selected row has per-plane values, or none has and the record carries the duty factor.
bool ReadCurveScaling(const SetupInputs& setup, int32_t rows, CurveScaling& scaling) {
  int32_t valid = 0;
  for (int32_t r = 0; r < rows; ++r)
    valid += ArePlaneFactors(RowPlaneValues(*setup.options, static_cast<uint32_t>(r)), setup.inks);
  if (valid == rows) {
    scaling = CurveScaling::PlaneValues;
    return true;
  }
  if (valid != 0) return Fail(ParameterBlobError::MixedPlaneValues), false;
  return ReadDutyFactorScaling(
      setup,
      {CodeOf(ParameterBlobError::NotPlaneValues), CodeOf(ParameterBlobError::DutyFactorRange)},
      scaling);
}

ByteTable RowByteTable(const SeparationOptions& options, uint32_t row) {
  const uint32_t offset = kByteTableRowWords * row;
  const void* bytes =
      options.Address(static_cast<OptionWord>(CodeOf(OptionWord::ByteTableAddress) + offset));
  return {options.At(OptionWord::ByteTableSize, offset),
          static_cast<uint8_t*>(const_cast<void*>(bytes))};
}

bool BuildConverters(BlobSources& sources, const BlobInputs& inputs) {
  const ParameterSet& params = *inputs.params;
  const SetupInputs& setup = inputs.setup;
  const bool levelTables = setup.out->docType == kDocTypeLevelTables;
  const auto tag =
      static_cast<int32_t>(levelTables ? ConverterTag::LevelTable : ConverterTag::ThreeInputs);
  const uint32_t points = levelTables ? kLevelTablePoints : kGridPoints;
  const int32_t variants[kModeRows] = {setup.record->tableVariant0, setup.record->tableVariant1};
  const auto* duty = reinterpret_cast<const DutyFactorRecord*>(setup.record->planeValues);
  for (int32_t r = 0; r < params.rowCount; ++r) {
    if (!params.colorTable[r]) continue;
    ConverterHandle* handle = CreateConverterHandle(
        params.colorTable[r], tag, points, 0, setup.out, setup.record, setup.dutyFactorKey,
        static_cast<uint32_t>(variants[r]), setup.inks, inputs.pool);
    sources.converter[r] = handle;
    if (!handle) return false;
    const ByteTable bytes = RowByteTable(*setup.options, static_cast<uint32_t>(r));
    if (bytes.size != 0) {
      ByteTable* copy =
          CopyDutyScaledTable(&bytes, points, duty, setup.dutyFactorKey, setup.inks, inputs.pool);
      if (!copy) return false;
      // A level table has no place for it: its size is checked and it is left out.
      if (SeparationTableSet* set = handle->TableSet()) set->byteTable = copy;
    }
    if (setup.out->inkSet == kMonoInkSet && (!setup.inks || setup.inks->PlaneCount() != 1))
      return false;
  }
  return sources.converter[0] != nullptr;
}

BlobSources* BuildHalftoneBlobSources(const BlobInputs& inputs) {
  const SetupInputs& setup = inputs.setup;
  BlobSources* sources = New<BlobSources>(inputs.pool);
  if (!sources) return nullptr;
  const ParameterSet* params = inputs.params;
  if (!params || params->rowCount < 1 || params->rowCount > kModeRows)
    return Fail(ParameterBlobError::RowCount);
  CurveScaling scaling;
  if (!ReadCurveScaling(setup, params->rowCount, scaling)) return nullptr;
  if (!BuildConverters(*sources, inputs)) return nullptr;
  if (!BuildRowDotSets(inputs, setup, {.pass = 0, .levelCount = kLevels256}, scaling,
                       sources->pass0) ||
      !sources->pass0[0])
    return nullptr;
  if (!BuildRowDotSets(inputs, setup, {.pass = 1, .levelCount = kLevels256}, scaling,
                       sources->pass1))
    return nullptr;

  const bool levelTables = setup.out->docType == kDocTypeLevelTables;
  // Rows as wide as the matrix, 16-bit thresholds, and block matrices beside them for grids.
  const MatrixBuildOptions rows{.layout = ScreenLayout::Rows,
                                .bias = 0,
                                .cellBytes = 2,
                                .extraColumns = 0,
                                .blockKind = BlockKind::CellTable,
                                .matrixKinds = levelTables ? kRowMatrices : kBothMatrices};
  // A matrix or a holder that the resources cannot give leaves its row without; one that memory
  // cannot hold fails the sources, whichever row it is for.
  MemoryStatus memory = MemoryStatus::Enough;
  for (int32_t r = 0; r < params->rowCount; ++r) {
    if (!params->matrixSet[r]) continue;
    sources->screens[r] = BuildScreenSetList(params, r, rows, setup.inks, inputs.pool, memory);
    if (memory == MemoryStatus::OutOfMemory) return nullptr;
  }
  const ScreenSetList* list = sources->screens[0];
  if (!list || !HasEveryScreenSet(*list)) return nullptr;

  // A row whose cell patterns are refused goes without; its builder's code stays recorded.
  const CellPatternOptions cells{CodeOf(TransitionLimit::Limit32), 0, 1};
  for (int32_t r = 0; r < params->rowCount; ++r) {
    sources->cellPatterns[r] =
        CreateCellPatternHolder(sources->converter[r], sources->pass0[r], sources->screens[r],
                                cells, setup.inks, inputs.pool, memory);
    if (memory == MemoryStatus::OutOfMemory) return nullptr;
  }
  return sources;
}

// The plane maps and order table every section writer reads; false (InkCount recorded where named)
// when the ink set does not fit the header.
bool MapPlanes(ParameterBlobContext& c, uint32_t halftoneMode) {
  const InkSetRecord* inks = c.inks;
  if (c.inkCount > kBlobInks || c.planeCount > kBlobInks)
    return Fail(ParameterBlobError::InkCount), false;
  for (uint32_t i = 0; i < c.inkCount; ++i) {
    const int32_t order = FindOrderIndexOfInk(inks, static_cast<uint8_t>(inks->inkList->ids[i]));
    c.header.dotClass[i] = DiffusesErrors(halftoneMode) ? 255 : 0;
    if (order < 0 || static_cast<uint32_t>(order) >= c.inkCount)
      return Fail(ParameterBlobError::InkCount), false;
    c.order[i] = static_cast<uint32_t>(order);
  }
  for (uint32_t i = c.inkCount; i < kBlobInks; ++i) c.order[i] = i;
  for (uint32_t j = 0; j < c.planeCount; ++j) {
    const int32_t id = inks->halftonePlanes[j];
    uint32_t first = 0;
    while (inks->halftonePlanes[first] != id) ++first;
    c.planePosition[j] = static_cast<uint8_t>(first);
    const int32_t plane = FindPlaneOfInk(inks, static_cast<uint8_t>(id));
    if (plane < 0) return false;
    c.inkPlane[j] = static_cast<uint8_t>(plane);
  }
  return true;
}

// The matrix start of every halftone plane, from mode row 0's first screen set: columns only.
bool WriteMatrixStarts(ParameterBlobContext& c) {
  const ScreenSetList* list = c.sources.screens[0];
  const PlaneOffsets* offsets = list && list->setCount > 0 ? list->offsets[0] : nullptr;
  if (!offsets) return false;
  for (uint32_t j = 0; j < c.planeCount; ++j) {
    const MatrixOffset start = offsets->plane[c.inkPlane[j]];
    if (start.y != 0) return Fail(ParameterBlobError::MatrixStartRow), false;
    c.header.matrixStartX[j] = static_cast<uint16_t>(start.x);
  }
  return true;
}

uint64_t FillHalftoneBlobHeader(HalftoneBlobHeader& header, const BlobSources& sources,
                                const BlobInputs& inputs) {
  const InkSetRecord* inks = inputs.setup.inks;
  const OutputFormat& out = *inputs.setup.out;
  ParameterBlobContext c{header,
                         sources,
                         *inputs.params,
                         inks,
                         static_cast<uint32_t>(inks ? inks->PlaneCount() : 0),
                         static_cast<uint32_t>(inks ? inks->halftonePlaneCount : 0),
                         static_cast<uint32_t>(inputs.params->rowCount),
                         out.docType,
                         inputs.pool,
                         {},
                         {},
                         {}};
  if (!MapPlanes(c, out.halftone)) return 0;
  const uint64_t luts = WriteBlobLutSections(c);
  if (luts == 0 || !WriteMatrixStarts(c)) return 0;
  const SectionsWritten matrices = WriteBlobMatrixSections(c);
  if (matrices.failed) return 0;
  const uint64_t curves = out.docType == kDocTypeLevelTables ? WriteBlobLevelTableCurveSections(c)
                                                             : WriteBlobCurveSections(c);
  if (curves == 0) return 0;
  const SectionsWritten cells = WriteBlobMatrixPairSections(c);
  if (cells.failed) return 0;
  return luts + matrices.bytes + curves + cells.bytes;
}

HalftoneBlobInkMap* BuildHalftoneBlobInkMap(const BlobInputs& inputs) {
  HalftoneBlobInkMap* map = New<HalftoneBlobInkMap>(inputs.pool);
  if (!map) return nullptr;
  const InkSetRecord* inks = inputs.setup.inks;
  const uint32_t n = inks ? static_cast<uint32_t>(inks->PlaneCount()) : 0;
  for (uint32_t& value : map->planeValue) value = kNeutralPlaneValue;
  map->inkCount = static_cast<uint8_t>(n);
  map->gridPoints = kGridPoints;
  const ParameterSet* params = inputs.params;
  const ColorTableRecord* table = params && params->rowCount >= 1 ? params->colorTable[0] : nullptr;
  if (!table) return nullptr;
  map->gridInputs = table->grid.inputCount;
  const GainPair pair =
      inputs.setup.out->inkSet != kMonoInkSet ? table->colourGain : table->monoGain;
  map->gainAt0 = pair.first;
  map->gainAt255 = pair.second;
  for (uint32_t i = 0; i < n && i < kBlobInks; ++i) {
    const int32_t id = inks->inkList->ids[i];
    const int32_t order = FindOrderIndexOfInk(inks, static_cast<uint8_t>(id));
    if (order < 0 || static_cast<uint32_t>(order) >= n || order >= kBlobInks) return nullptr;
    map->inkOfPosition[i] = static_cast<uint8_t>(id);
    map->inkOfOrder[order] = static_cast<uint8_t>(id);
    map->planeValue[i] = static_cast<uint32_t>(inputs.setup.record->planeValues[i]);
  }
  return map;
}

HalftoneParameterBlob* AssembleHalftoneParameterBlob(const BlobSources& sources,
                                                     const BlobInputs& inputs) {
  HalftoneBlobHeader* header = New<HalftoneBlobHeader>(inputs.pool);
  if (!header) return nullptr;
  const uint64_t sections = FillHalftoneBlobHeader(*header, sources, inputs);
  if (sections == 0 || sections > UINT32_MAX - kHalftoneBlobHeaderSize) return nullptr;
  HalftoneBlobInkMap* map = BuildHalftoneBlobInkMap(inputs);
  if (!map) return nullptr;
  HalftoneParameterBlob* blob = New<HalftoneParameterBlob>(inputs.pool);
  if (!blob) return nullptr;
  *blob = {header, map, static_cast<uint32_t>(sections) + kHalftoneBlobHeaderSize};
  return blob;
}

}  // namespace

HalftoneParameterBlob* BuildHalftoneParameterBlob(const BlobInputs& inputs) {
  BlobSources* sources = BuildHalftoneBlobSources(inputs);
  if (!sources) return nullptr;
  HalftoneParameterBlob* blob = AssembleHalftoneParameterBlob(*sources, inputs);
  if (!blob) return nullptr;
  // The cell-pattern holders stay: the sections hold copies, but nothing frees them before
  // deletion.
  if (FreeBlobSources(sources, inputs.pool) != 0) return nullptr;
  return blob;
}

}  // namespace zav
