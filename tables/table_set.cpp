/*
 * Builds the tables of a converter from a colour table record and releases them again. A build
 * checks the record against the ink set, copies its grid into a scratch SourceGrid, hands that to
 * colour adjustment and duty factor, and derives the padded copy, the source index and the packed
 * fixed grid from the result. Order matters: the gain pair and the source index must be filled
 * before ResampleColorTable reads them, and the scratch grid is freed last. Blocks come from the
 * caller's MemoryPool. A failed step gives null, false or a non-zero code; some failures record a
 * cause, others, such as a missing gamma, do not.
 */
#include "tables/table_set.h"

#include "core/ink_sets.h"
#include "core/last_error.h"
#include "resources/colour_table_resource.h"
#include "tables/adjustment.h"
#include "tables/node_layout.h"
#include "tables/resample.h"

namespace zav {
namespace {

constexpr uint8_t kBlankInkId = 10;
constexpr uint8_t kMonoInkId = 0;
constexpr uint8_t kEndOfInkCodes = 0xFF;
constexpr int32_t kMonoInkSet = 0;
constexpr int32_t kDocTypeWithoutGreyAxis = 4;
// A record field of -1 counts as missing. Gammas, gain words and the grey axis's input count are
// compared with it before their range or use is considered.
constexpr int32_t kAbsent = -1;
constexpr int32_t kLowestGamma = 50;
constexpr int32_t kHighestGamma = 300;
constexpr int32_t kGreyAxisLargest = 255;

// A refusal of a build step that answers true or false: false, with the cause recorded.
bool Refused(TableSetError cause) {
  RecordError(CodeOf(cause));
  return false;
}

// How a table variant copies the grid's channels.
enum class CopyVariant : uint32_t {
  AllInks = 0,
  WithoutInk10 = 1,  // the ink-10 channel reads 0
  OnlyInk10 = 2,     // every other channel reads 0
};

struct VariantCopy {
  CopyVariant copy;
  uint32_t whiteFlag;  // 1: ink 10 reads 0 at the white node
};

constexpr VariantCopy kVariantCopies[] = {
    {CopyVariant::AllInks, 0}, {CopyVariant::WithoutInk10, 0}, {CopyVariant::WithoutInk10, 0},
    {CopyVariant::AllInks, 1}, {CopyVariant::OnlyInk10, 0},    {CopyVariant::OnlyInk10, 1},
};

// Variant 3 copies every ink and blanks ink 10 at the white node, while 5 keeps ink 10 alone with
// the same white rule. A number of 6 or more falls back to a plain copy instead of reading past
// the table.
VariantCopy CopyOfVariant(uint32_t variant) {
  return variant < 6 ? kVariantCopies[variant] : VariantCopy{CopyVariant::AllInks, 0};
}

// The byte of channel j under the copy variant; k is the ink-10 channel (-1 none).
uint8_t CopiedByte(uint8_t value, CopyVariant copy, uint32_t j, int32_t k) {
  // With k = -1 no channel matches, so WithoutInk10 then copies every channel unchanged and
  // OnlyInk10 zeroes every channel.
  const bool ink10 = static_cast<int32_t>(j) == k;
  if (copy == CopyVariant::WithoutInk10 && ink10) return 0;
  if (copy == CopyVariant::OnlyInk10 && !ink10) return 0;
  return value;
}

// Codes before the first 0xFF, at most count of them.
uint32_t CountInkCodes(const uint8_t* codes, int32_t count) {
  // A null list or a count of zero or less, which would turn huge in the unsigned loop below,
  // reads as no inks. The codes 1, 2, 0xFF, 3 with count 4 give 2; without an end code the result
  // is count itself.
  if (!codes || count <= 0) return 0;
  uint32_t n = 0;
  while (n < static_cast<uint32_t>(count) && codes[n] != kEndOfInkCodes) ++n;
  return n;
}

// 0 when the codes are the order list, else the count or the id error.
uint32_t MatchOrderList(const uint8_t* codes, int32_t count, const InkSetRecord& inks,
                        TableSetError countError, TableSetError idError) {
  // The codes must agree with the order list in sequence as well as in number, because the copies
  // that follow take column j as order index j without remapping. Against the list 1, 2, 3 the
  // codes 1, 3, 2 fail at j = 1 with the id error. Callers have already made sure that the order
  // list is not empty.
  const uint32_t n = CountInkCodes(codes, count);
  if (n != static_cast<uint32_t>(inks.OrderCount())) return Fail(countError);
  for (uint32_t j = 0; j < n; ++j) {
    if (codes[j] != inks.orderList->ids[j]) return Fail(idError);
  }
  return 0;
}

uint64_t NodeCount(uint32_t points, uint32_t inputs) {
  // The product is kept in 64 bits; the largest source grid, 32 points with four inputs, has
  // 1,048,576 nodes before the planes are multiplied in.
  uint64_t nodes = 1;
  for (uint32_t i = 0; i < inputs; ++i) nodes *= points;
  return nodes;
}

// 0 for a gamma in range; a missing gamma fails without a code.
uint32_t CheckGamma(int32_t gamma, TableSetError error) {
  // Tested ahead of the range, since -1 also lies below 50 and would otherwise be recorded as an
  // out-of-range gamma. Both 50 and 300 are accepted.
  if (gamma == kAbsent) return 1;
  if (gamma < kLowestGamma || gamma > kHighestGamma) return Fail(error);
  return 0;
}

// Widens the byte levels to 32 bits, which leaves room for kNoNodeLevel, a value no byte can have,
// in the slots past count.
void CopyNodeLevels(uint32_t* out, uint32_t capacity, const uint8_t* list, uint32_t count) {
  for (uint32_t i = 0; i < capacity; ++i) out[i] = i < count ? list[i] : kNoNodeLevel;
}

bool CopyColorTableChannels(SourceGrid& out, const ColorTableRecord& record, VariantCopy variant,
                            const InkSetRecord* inkSet, MemoryPool* pool) {
  if (!inkSet || inkSet->OrderCount() < 1) return false;
  const ColorGridPart& clut = record.grid;
  if (MatchOrderList(clut.inkCodes, clut.outputCount, *inkSet, TableSetError::InkCount,
                     TableSetError::InkId) != 0) {
    return false;
  }
  const int32_t k = FindOrderIndexOfInk(inkSet, kBlankInkId);
  if (clut.inputCount != 3 && clut.inputCount != 4) return Refused(TableSetError::InputCount);
  if (clut.gridSize < 1 || clut.gridSize > static_cast<int32_t>(kMaxSourcePoints)) {
    return Refused(TableSetError::GridPoints);
  }
  // The conversions to unsigned come after the range checks, so a negative size or count never
  // reaches the node arithmetic.
  const auto planes = static_cast<uint32_t>(inkSet->OrderCount());
  const auto inputs = static_cast<uint32_t>(clut.inputCount);
  const auto g = static_cast<uint32_t>(clut.gridSize);
  const uint64_t nodes = NodeCount(g, inputs);
  if (!clut.grid || !clut.nodeList) return false;
  uint8_t* entries = NewArray<uint8_t>(pool, nodes * planes);
  if (!entries) return false;
  // The record's nodes lie outputCount bytes apart even when an end code shortens the ink list.
  // With outputCount 6 and four codes before 0xFF, each step is 6 bytes and the first 4 are
  // copied. The order list match guarantees planes <= stride.
  const auto stride = static_cast<uint64_t>(clut.outputCount);
  for (uint64_t node = 0; node < nodes; ++node) {
    const uint8_t* in = clut.grid + node * stride;
    for (uint32_t j = 0; j < planes; ++j)
      entries[node * planes + j] = CopiedByte(in[j], variant.copy, j, k);
  }
  out.entries = entries;
  out.gridPoints = g;
  CopyNodeLevels(out.nodeLevels, kMaxSourcePoints, clut.nodeList, g);
  out.planes = planes;
  out.inputs = inputs;
  if (CheckGamma(record.gamma, TableSetError::Gamma) != 0) return false;
  out.gamma = static_cast<uint32_t>(record.gamma);
  out.whiteFlag = variant.whiteFlag;
  out.ink10Index = k;
  // 1024 leaves the node levels unscaled. ResampleGrid4 takes the factor from this field, while
  // ResampleGrid3 works with the unit factor whatever stands here.
  out.dutyFactor = kUnitDutyFactor;
  return true;
}

// The mono ink set's one-input table, laid on the grey diagonal of a three-input grid.
bool CopyOneInputTable(SourceGrid& out, const ColorTableRecord& record, const InkSetRecord* inkSet,
                       MemoryPool* pool) {
  const MonoGridPart& mlut = record.mono;
  if (!inkSet || inkSet->OrderCount() != 1 || mlut.outputCount < 1) {
    return Refused(TableSetError::MonoPlanes);
  }
  if (inkSet->orderList->ids[0] != kMonoInkId) return Refused(TableSetError::MonoInk);
  if (mlut.inputCount != 1) return Refused(TableSetError::MonoInputs);
  if (mlut.nodeCount < 1 || mlut.nodeCount > static_cast<int32_t>(kMaxSourcePoints)) {
    return Refused(TableSetError::MonoPoints);
  }
  // The node count becomes the side of a three-input grid, so the same resampling code serves the
  // mono table.
  const auto m = static_cast<uint32_t>(mlut.nodeCount);
  if (!mlut.data || !mlut.nodeList) return false;
  uint8_t* entries = NewArray<uint8_t>(pool, NodeCount(m, 3));
  if (!entries) return false;
  const auto stride = static_cast<uint64_t>(mlut.outputCount);
  // Node (i, i, i) has index i * (m * m + m + 1): for m = 3 the step is 13 and the nodes written
  // are 0, 13 and 26 of 27. An input with three equal levels has three equal fractions f, which
  // gives the corner weights 128 - f, 0, 0, f, so its interpolation draws on two diagonal nodes
  // and nothing beside them. Of several outputs in the record, the first is used.
  for (uint32_t i = 0; i < m; ++i) entries[uint64_t{i} * (m * m + m + 1)] = mlut.data[i * stride];
  out.entries = entries;
  out.gridPoints = m;
  CopyNodeLevels(out.nodeLevels, kMaxSourcePoints, mlut.nodeList, m);
  out.planes = 1;
  out.inputs = 3;
  if (CheckGamma(record.gamma, TableSetError::Gamma) != 0) return false;
  out.gamma = static_cast<uint32_t>(record.gamma);
  // The copy variant is not applied to a mono table: there is no ink 10 to blank, and no white
  // rule.
  out.whiteFlag = 0;
  out.ink10Index = -1;
  out.dutyFactor = kUnitDutyFactor;
  return true;
}

// Absent is kept apart from Failed because a record without a grey axis still builds, with the
// neutral nodes left as interpolated, whereas Failed ends the whole build.
enum class GreyAxisBuild { Failed, Built, Absent };

// Row row of the grey-axis data: column j the signed 16-bit value, with the copy variant applied
// at column (mode 1: zero there; mode 2: zero everywhere else). A column of -1 names no column.
bool ReadConverterRow(const ColorTableRecord& record, uint32_t row, CopyVariant mode,
                      int32_t column, int32_t* out) {
  const GreyAxisPart& egry = record.greyAxis;
  if (row >= static_cast<uint32_t>(egry.nodeCount) || !egry.data || !egry.inkCodes) return false;
  const uint32_t inks = CountInkCodes(egry.inkCodes, egry.inkCount);
  // The grey axis may not name more inks than the colour grid has outputs. A negative outputCount
  // is refused first, as the cast would make it a huge limit.
  if (record.grid.outputCount < 0 || inks > static_cast<uint32_t>(record.grid.outputCount))
    return false;
  // Rows are spaced by the full inkCount, including any columns after an end code, although just
  // the columns before it are read.
  const auto columns = static_cast<uint64_t>(egry.inkCount);
  for (uint32_t j = 0; j < inks; ++j) {
    const uint8_t* at = egry.data + (row * columns + j) * 2;
    // Low byte first, so the bytes 2C 01 give 300 and FF FF give -1. Assembling the value from
    // bytes makes it independent of the data's alignment and the machine's byte order.
    const auto value = static_cast<int16_t>(at[0] | at[1] << 8);
    const bool here = static_cast<int32_t>(j) == column;
    const bool zero =
        (mode == CopyVariant::WithoutInk10 && here) || (mode == CopyVariant::OnlyInk10 && !here);
    out[j] = zero ? 0 : value;
  }
  return true;
}

GreyAxisBuild GreyRefused(TableSetError cause) {
  RecordError(CodeOf(cause));
  return GreyAxisBuild::Failed;
}

GreyAxisBuild BuildGreyAxisTable(GreyAxisTable& out, const ColorTableRecord& record,
                                 VariantCopy variant, const InkSetRecord* inkSet,
                                 MemoryPool* pool) {
  const GreyAxisPart& egry = record.greyAxis;
  // A missing grey axis is an ordinary case and is answered before any check that could record an
  // error.
  if (egry.inputCount == kAbsent || !egry.data) return GreyAxisBuild::Absent;
  if (!inkSet || inkSet->OrderCount() < 1) return GreyAxisBuild::Failed;
  if (MatchOrderList(egry.inkCodes, egry.inkCount, *inkSet, TableSetError::GreyInkCount,
                     TableSetError::GreyInkId) != 0) {
    return GreyAxisBuild::Failed;
  }
  if (egry.inputCount != 1) return GreyRefused(TableSetError::GreyInputs);
  if (egry.nodeCount < 1 || egry.nodeCount > static_cast<int32_t>(kMaxGreyLevels)) {
    return GreyRefused(TableSetError::GreyLevels);
  }
  if (egry.largestValue != kGreyAxisLargest) return GreyRefused(TableSetError::GreyWidth);
  const auto levels = static_cast<uint32_t>(egry.nodeCount);
  const auto planes = static_cast<uint32_t>(inkSet->OrderCount());
  const int32_t k = FindOrderIndexOfInk(inkSet, kBlankInkId);
  int32_t* rows = NewArray<int32_t>(pool, uint64_t{levels} * planes);
  if (!rows) return GreyAxisBuild::Failed;
  for (uint32_t l = 0; l < levels; ++l) {
    int32_t* row = rows + uint64_t{l} * planes;
    // The copy variant acts before the range test below, so a value outside 0..255 in a column the
    // variant zeroes does not fail the build. The surviving values index the 256-entry gain curve
    // in GreyValueAt.
    if (!ReadConverterRow(record, l, variant.copy, k, row)) return GreyAxisBuild::Failed;
    // The values are ink bytes: anything else cannot be carried through the gain curve.
    for (uint32_t j = 0; j < planes; ++j) {
      if (row[j] < 0 || row[j] > 255) return GreyAxisBuild::Failed;
    }
  }
  if (!egry.nodeList) return GreyAxisBuild::Failed;
  out.rows = rows;
  out.levelCount = levels;
  CopyNodeLevels(out.nodeLevels, kMaxGreyLevels, egry.nodeList, levels);
  out.planes = planes;
  // The grey axis carries its own gamma, separate from the colour grid's, and a missing one fails
  // the build once the axis itself is present.
  if (CheckGamma(egry.gamma, TableSetError::GreyGamma) != 0) return GreyAxisBuild::Failed;
  out.gamma = static_cast<uint32_t>(egry.gamma);
  out.whiteFlag = variant.whiteFlag;
  out.ink10Index = k;
  return GreyAxisBuild::Built;
}

// The source grid with each node's planes padded to whole words, over the nodes that the record's
// grid describes (nodes beyond the source grid read 0).
uint8_t* PadColorTableEntries(const SourceGrid& source, const ColorTableRecord& record,
                              const InkSetRecord* inkSet, MemoryPool* pool) {
  if (!inkSet || inkSet->OrderCount() < 1) return nullptr;
  const ColorGridPart& clut = record.grid;
  if (clut.inputCount != 3 && clut.inputCount != 4) return Fail(TableSetError::InputCount);
  if (clut.gridSize < 1 || clut.gridSize > static_cast<int32_t>(kMaxSourcePoints)) {
    return Fail(TableSetError::GridPoints);
  }
  // The size comes from the record's colour grid, not from the source. The mono ink set takes this
  // path too, so its record also needs a colour grid part with 3 or 4 inputs and 1..32 points.
  const uint64_t nodes =
      NodeCount(static_cast<uint32_t>(clut.gridSize), static_cast<uint32_t>(clut.inputCount));
  const uint64_t sourceNodes = NodeCount(source.gridPoints, source.inputs);
  const uint32_t planes = source.planes;
  const uint32_t rowBytes = NodeBytes(planes);
  uint8_t* padded = NewArray<uint8_t>(pool, nodes * rowBytes);
  if (!padded) return nullptr;
  // The two counts can differ for a mono source: with 5 mono nodes the source has 125 nodes, while
  // a record grid of 17 points has 4913. Nodes are matched by running number, and the smaller
  // count ends the loop, so neither block is overrun.
  for (uint64_t node = 0; node < nodes && node < sourceNodes; ++node) {
    __builtin_memcpy(padded + node * rowBytes, source.entries + node * planes, planes);
  }
  return padded;
}

// 0, or the gain pair's error.
uint32_t BuildGainPair(SeparationTableSet& set, const GainPair& pair) {
  if (pair.first == kAbsent) return Fail(TableSetError::FirstGain);
  if (pair.second == kAbsent) return Fail(TableSetError::SecondGain);
  // Both curves come from the same pair. Resampling goes through the gain curve, interpolates, and
  // returns through the inverse, so curves of different pairs would shift even a level that lies
  // exactly on a node.
  if (!BuildGainCurve(set.gain, pair.first, pair.second)) return 1;
  return BuildInverseGainCurve(set.inverseGain, pair.first, pair.second) ? 0 : 1;
}

DutyFactorRecord DutyWordsOf(const ParameterRecord& params) {
  DutyFactorRecord duty;
  static_assert(sizeof(duty) == sizeof(params.planeValues));
  // The duty words occupy the same bytes as planeValues. Copying them out, with the sizes asserted
  // equal, avoids reading one type through a pointer to another.
  __builtin_memcpy(&duty, params.planeValues, sizeof(duty));
  return duty;
}

bool AnyChannelOffset(const ParameterRecord* params) {
  return params && (params->colourAdjust[3] != 0 || params->colourAdjust[4] != 0 ||
                    params->colourAdjust[5] != 0);
}

// The seven colour adjustment words 0..6.
void ColourAdjustWords(int32_t out[kColourAdjustWords], const ParameterRecord* params) {
  // The gamma goes in front, so parameter word i - 1 lands in out[i]: the channel offsets 3, 4 and
  // 5 that AnyChannelOffset tests become words 4, 5 and 6. Without parameters the words are -1 and
  // six zeros.
  out[0] = params ? params->colourGamma : -1;
  for (int i = 1; i < kColourAdjustWords; ++i) out[i] = params ? params->colourAdjust[i - 1] : 0;
}

}  // namespace

SeparationTableSet* BuildSeparationTableSet(const ColorTableRecord* record, uint32_t inputs,
                                            uint32_t gridPoints, int32_t inkSetId, int32_t docType,
                                            const ParameterRecord* params,
                                            const DutyFactorRecord* duty, const char* /*key*/,
                                            uint32_t variant, const InkSetRecord* inkSet,
                                            MemoryPool* pool) {
  if (!record || !inkSet) return nullptr;
  const VariantCopy copy = CopyOfVariant(variant);
  const bool mono = inkSetId == kMonoInkSet;
  SourceGrid source{};
  GreyAxisTable greyTable{};
  GreyAxisTable* grey = nullptr;
  uint8_t* greyOut = nullptr;
  if (mono) {
    if (!CopyOneInputTable(source, *record, inkSet, pool)) return nullptr;
  } else {
    if (!CopyColorTableChannels(source, *record, copy, inkSet, pool)) return nullptr;
    // Document type 4 or a non-zero channel offset leaves grey null, and the neutral nodes then
    // keep the values interpolated from the colour grid. A null params counts as no offset.
    if (docType != kDocTypeWithoutGreyAxis && !AnyChannelOffset(params)) {
      switch (BuildGreyAxisTable(greyTable, *record, copy, inkSet, pool)) {
        case GreyAxisBuild::Failed:
          return nullptr;
        case GreyAxisBuild::Built:
          grey = &greyTable;
          // One padded row for each fixed-grid level, not for each level of the record's table.
          // grey and greyOut are set together, so resampling sees both or neither.
          greyOut = NewArray<uint8_t>(pool, uint64_t{NodeBytes(source.planes)} * gridPoints);
          if (!greyOut) return nullptr;
          break;
        case GreyAxisBuild::Absent:
          break;
      }
    }
  }
  // Compared after the copy because a mono table becomes a three-input grid: a mono request for 4
  // inputs is refused here.
  if (source.inputs != inputs) return Fail(TableSetError::RequestedInputs);

  int32_t words[kColourAdjustWords];
  ColourAdjustWords(words, params);
  // Adjustment and duty factor get the source and the grey axis before anything is derived from
  // them, so the padded copy, the source index and the fixed grid below all describe the same
  // state of the source.
  if (!ApplyColorAdjustment(&source, grey, words, mono ? 1 : 0, pool)) return nullptr;
  if (!ApplyDutyFactor(&source, grey, duty)) return nullptr;

  SeparationTableSet* set = New<SeparationTableSet>(pool);
  if (!set) return nullptr;
  if (BuildGainPair(*set, mono ? record->monoGain : record->colourGain) != 0) return nullptr;
  set->paddedSource = PadColorTableEntries(source, *record, inkSet, pool);
  if (!set->paddedSource) return nullptr;
  if (!BuildGridIndexTable(set->sourceIndex, source.gridPoints, source.nodeLevels)) return nullptr;
  uint32_t levels[256];
  if (!GetGridNodeLevels(levels, static_cast<int32_t>(gridPoints), inputs)) return nullptr;
  // Grid nodes are as wide as the kernels read them: the ink list's planes, those beyond the
  // order list reading 0.
  const uint32_t nodePlanes = static_cast<uint32_t>(inkSet->PlaneCount());
  // A node must have room for every source plane, and kMaxPlanes bounds the per-node arrays in the
  // resampler. An order list of 4 with an ink list of 6 passes and leaves the last two planes 0.
  if (nodePlanes < source.planes || nodePlanes > kMaxPlanes) return nullptr;
  const ResampleInputs resample{&source,          grey,       set->gain, set->inverseGain,
                                set->sourceIndex, gridPoints, levels,    nodePlanes};
  set->grid = ResampleColorTable(resample, pool, greyOut);
  if (!set->grid) return nullptr;
  set->greyAxis = greyOut;
  const bool pointsFit = inputs == 3 ? gridPoints == kThreeInputGridPoints || gridPoints == 32
                                     : gridPoints == kFourInputGridPoints;
  if (!pointsFit) return nullptr;
  // BuildAxisCurve divides by the distance to the node before, so the levels must start at 0, rise
  // strictly and end at 255. The grid size is checked just above, before the curve is built.
  BuildAxisCurve(set->axis, levels);
  // The set holds no pointer to the source entries or the grey rows: its padded copy, grid and
  // grey axis are blocks of their own. A block that cannot be freed fails the build.
  if (FreeBlock(pool, source.entries) != 0) return nullptr;
  if (grey && FreeBlock(pool, grey->rows) != 0) return nullptr;
  return set;
}

ConverterHandle* CreateConverterHandle(const ColorTableRecord* record, int32_t tag,
                                       uint32_t gridPoints, uint32_t /*unused*/,
                                       const OutputFormat* output, const ParameterRecord* params,
                                       const char* key, uint32_t variant,
                                       const InkSetRecord* inkSet, MemoryPool* pool) {
  ConverterHandle* handle = New<ConverterHandle>(pool);
  if (!handle) return nullptr;
  const auto kind = static_cast<ConverterTag>(tag);
  handle->tag = static_cast<uint32_t>(tag);
  if (kind == ConverterTag::ThreeInputs || kind == ConverterTag::FourInputs) {
    if (!output || !params) return nullptr;
    const DutyFactorRecord duty = DutyWordsOf(*params);
    // For these two kinds the tag doubles as the number of inputs, and BuildSeparationTableSet
    // checks the source against it.
    handle->object = BuildSeparationTableSet(
        record, static_cast<uint32_t>(tag), gridPoints, static_cast<int32_t>(output->inkSet),
        static_cast<int32_t>(output->docType), params, &duty, key, variant, inkSet, pool);
  } else if (kind == ConverterTag::LevelTable) {
    if (!output || !params) return nullptr;
    handle->object =
        BuildLevelTable(record, 1, gridPoints, output->docType, params->levelAdjust, inkSet, pool);
  }
  // A builder that returned null makes the whole call null, so callers never get a handle without
  // an object.
  return handle->object ? handle : nullptr;
}

uint32_t FreeConverterHandle(ConverterHandle* handle, MemoryPool* pool) {
  if (!handle) return CodeOf(ConverterFreeError::NoHandle);
  const auto kind = static_cast<ConverterTag>(handle->tag);
  const void* first = nullptr;
  if (kind == ConverterTag::ThreeInputs || kind == ConverterTag::FourInputs) {
    // The inner pointer is fetched while its owner is still allocated; the blocks are then
    // released from the inside out: table, object, handle. The first non-zero code stops the
    // sequence and is returned, and an unknown tag returns before anything is freed.
    if (!handle->object) return CodeOf(ConverterFreeError::NoTableSet);
    first = static_cast<const SeparationTableSet*>(handle->object)->grid;
  } else if (kind == ConverterTag::LevelTable) {
    if (!handle->object) return CodeOf(ConverterFreeError::NoLevelTable);
    first = static_cast<const LevelTable*>(handle->object)->entries;
  } else {
    return CodeOf(ConverterFreeError::Tag);
  }
  if (const uint32_t code = FreeBlock(pool, first)) return code;
  if (const uint32_t code = FreeBlock(pool, handle->object)) return code;
  return FreeBlock(pool, handle);
}

SeparationTableSet* CreateGainOnlyTableSet(const ColorTableRecord* record, uint32_t colourFlag,
                                           MemoryPool* pool) {
  SeparationTableSet* set = New<SeparationTableSet>(pool);
  if (!set) return nullptr;
  // A null record gives the same error as a missing first gain word.
  if (!record) return Fail(TableSetError::FirstGain);
  return BuildGainPair(*set, colourFlag ? record->colourGain : record->monoGain) == 0 ? set
                                                                                      : nullptr;
}

ByteTable* CopyDutyScaledTable(const ByteTable* source, uint32_t entriesPerInk,
                               const DutyFactorRecord* dutyWords, const char* key,
                               const InkSetRecord* inkSet, MemoryPool* pool) {
  if (!source || !inkSet || inkSet->OrderCount() < 1) return nullptr;
  const uint64_t n = uint64_t(inkSet->OrderCount()) * entriesPerInk;
  // The table must hold exactly entriesPerInk bytes for each ink of the order list: 4 inks with
  // 256 entries need 1024.
  if (source->size != n) return Fail(TableSetError::ByteTableSize);
  ByteTable* copy = New<ByteTable>(pool);
  if (!copy) return nullptr;
  copy->bytes = NewArray<uint8_t>(pool, n);
  if (!copy->bytes) return nullptr;
  copy->size = source->size;
  if (n != 0 && source->bytes) __builtin_memcpy(copy->bytes, source->bytes, n);
  // Scaling works on the copy, so the source table stays as it was. Words that are not a duty
  // record give an unscaled copy, while a record out of range gives null.
  switch (CheckDutyFactorRecord(dutyWords, key ? key : kDutyFactorKey)) {
    case DutyFactorCheck::OutOfRange:
      return nullptr;
    case DutyFactorCheck::NotARecord:
      return copy;
    case DutyFactorCheck::Valid:
      break;
  }
  // The unit factor returns early with the bytes exactly as copied.
  if (!dutyWords || dutyWords->factor == kUnitDutyFactor) return copy;
  const auto f = static_cast<uint32_t>(dutyWords->factor);
  for (uint64_t i = 0; i < n; ++i)
    copy->bytes[i] = static_cast<uint8_t>(ScaleByDutyFactor(copy->bytes[i], f));
  return copy;
}

}  // namespace zav
