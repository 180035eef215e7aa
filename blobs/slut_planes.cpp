// Plane chunks: per ink its dot-size table, its value lists and dot-size weights when the mode has
// a directory entry, and the inverse of its ink curve when that is not the identity.
#include "blobs/slut_stream.h"

#include "core/ink_sets.h"
#include "halftone/ink_curves.h"
#include "halftone/setup.h"
#include "resources/ink_param_table.h"
#include "resources/ink_value_directory.h"
#include "resources/parameter_set.h"
#include "tables/table_set.h"

namespace zav {
namespace {

constexpr SlutInkTag kSlutInkTagTable[] = {
    {1, 0x10001}, {2, 0x10002},  {3, 0x10003},  {12, 0x10004}, {4, 0x10005}, {5, 0x10006},
    {7, 0x10007}, {11, 0x10008}, {14, 0x10009}, {15, 0x1000A}, {9, 0x1000B}, {13, 0x1000C},
    {0, 0x10004}, {21, 0x1000D}, {23, 0x1000E}, {-1, 0},
};

// Offsets of the plane chunk body's fields.
enum PlaneField : uint32_t {
  kAmountsOffsetField = 12,
  kListsOffsetField = 16,
  kWeightsOffsetField = 20,
  kCurveOffsetField = 24,
  kFixedFields = 28,
};
inline constexpr uint32_t kSizeIdScale = 10;
inline constexpr uint32_t kWeightsVersion = 1;
inline constexpr uint32_t kCurveEntries = 256;
inline constexpr uint32_t kCurveFractionBits = 16;
inline constexpr uint32_t kIdentityStep = 256;  // the identity inverse curve: entry i = i x 256

// The weight line {x0, y0, x1, y1} that a dot size gets without a record of its own.
constexpr InkWeightRecord kDefaultWeights = {0, 128, 255, 128};

// What every plane chunk shares: the directory entry of the mode, or none.
struct PlaneChunkContext {
  const DotSet* set;
  const DotSeparationSet* tables;  // the dot set's own, or its expanded set for a level table
  Bytes entry;                     // the directory's value table; empty: no list sections
  uint32_t valueWidth;             // 1 or 2 bytes a list value
  const InkParamTable* weights;    // null: no list sections
  const InkSetRecord* inks;
};

void WriteDotSizeLists(ByteWriter& out, const PlaneChunkContext& c, uint8_t inkId, uint32_t n) {
  const uint32_t filler = c.valueWidth == 2 ? 0xFFFF : 0xFF;
  InkValueList list;
  uint32_t longest = 0;
  for (uint32_t s = 0; s < n; ++s) {
    ReadInkValueList(list, c.entry, inkId, static_cast<int32_t>(s), c.valueWidth, c.inks);
    if (list.count > longest) longest = list.count;
  }
  if (out.Measuring()) {
    out.Advance(2 + uint64_t{longest} * c.valueWidth * n);
    return;
  }
  out.U8(longest);
  out.U8(c.valueWidth);
  for (uint32_t s = 0; s < n; ++s) {
    ReadInkValueList(list, c.entry, inkId, static_cast<int32_t>(s), c.valueWidth, c.inks);
    for (uint32_t v = 0; v < longest; ++v) {
      const uint32_t value = v < list.count ? list.values[v] : filler;
      if (c.valueWidth == 2)
        out.U16(value);
      else
        out.U8(value);
    }
  }
}

// The weight line of every dot size. An offset that leaves the resource counts as none.
void WriteDotSizeWeights(ByteWriter& out, const InkParamTable& table, uint8_t inkId, uint32_t n) {
  if (out.Measuring()) {
    out.Advance(2 + 8 * uint64_t{n});
    return;
  }
  out.U16(kWeightsVersion);
  for (uint32_t s = 0; s < n; ++s) {
    const int32_t offset = GetInkParam(&table, inkId, static_cast<int32_t>(s));
    InkWeightRecord line = kDefaultWeights;
    if (offset != 0 && !ReadInkWeightRecord(table, offset, &line)) line = kDefaultWeights;
    for (const int16_t value : {line.x0, line.y0, line.x1, line.y1})
      out.U16(static_cast<uint16_t>(value));
  }
}

bool IsIdentity(const uint32_t (&curve)[kToneTableSize]) {
  for (uint32_t i = 0; i < kToneTableSize; ++i)
    if (curve[i] != i * kIdentityStep) return false;
  return true;
}

uint64_t WriteSlutPlaneChunk(uint8_t*& position, const PlaneChunkContext& c, uint32_t k) {
  return WriteSlutChunk(position, [&](ByteWriter& out) -> uint32_t {
    if (k >= kMaxPlanes) return kNoChunk;
    const DotSeparationTable& table = c.tables->tables[k];
    const uint32_t n = table.sizes;
    if (n > kDotSizeColumns || (!table.amounts && table.AmountCount() != 0)) return kNoChunk;
    out.U32(kSlutPlaneBodyVersion);
    out.U8(n);
    out.U8(2);
    out.U16(0);
    out.U16(kFullLevelAmount);
    out.U16(table.levels);
    out.U32(kFixedFields + 2 * n);
    out.Zeros(12);  // the offsets of the optional sections, filled in below
    for (uint32_t s = 0; s < n; ++s) out.U16(table.sizeId[s] * kSizeIdScale);
    for (uint64_t a = 0; a < table.AmountCount(); ++a) out.U16(table.amounts[a] & 0xFFFF);

    const InkSetRecord* inks = c.inks;
    if (!inks || static_cast<int32_t>(k) >= inks->PlaneCount()) return kNoChunk;
    const int32_t inkId = inks->inkList->ids[k];
    const auto ink = static_cast<uint8_t>(inkId);
    if (c.entry && c.weights) {
      out.PatchU32(kListsOffsetField, static_cast<uint32_t>(out.Length()));
      WriteDotSizeLists(out, c, ink, n);
      if (out.Length() % 2 != 0) out.U8(0);
      out.PatchU32(kWeightsOffsetField, static_cast<uint32_t>(out.Length()));
      WriteDotSizeWeights(out, *c.weights, ink, n);
    }
    // Asked in both passes: whether the curve is the identity decides the length.
    uint32_t curve[kToneTableSize];
    if (!GetInverseInkCurve(c.set, curve, ink)) return kNoChunk;
    if (!IsIdentity(curve)) {
      out.PatchU32(kCurveOffsetField, static_cast<uint32_t>(out.Length()));
      out.U16(kCurveEntries);
      out.U16(kCurveFractionBits);
      for (const uint32_t v : curve) out.U16(v & 0xFFFF);
    }
    return FindSlutInkTag(kSlutInkTagTable, inkId);
  });
}

}  // namespace

uint64_t WriteSlutPlaneChunks(uint8_t*& position, const DotSet* set, uint32_t inkCount,
                              const SlutStreamInputs& inputs) {
  const ParameterSet& params = *inputs.params;
  PlaneChunkContext c{set, nullptr, {}, 0, nullptr, inputs.inks};
  const InkValueDirectory* directory = params.directory;
  if (directory && params.inkParams[0]) {
    const SelectedMode* mode = params.selected[0];
    if (mode)
      c.entry =
          FindDirectoryEntry(directory, inputs.inkSetId, inputs.outputMode,
                             ModeName(mode->microText), ModeName(mode->inkSetText), inputs.compare);
    c.valueWidth = directory->valueWidth;
    if (c.valueWidth != 1 && c.valueWidth != 2) return 0;
    // Without an entry no plane carries lists or weights.
    if (c.entry) c.weights = params.inkParams[0];
  }
  if (!set) return 0;
  c.tables = inputs.stageTag == static_cast<uint32_t>(ConverterTag::LevelTable) ? set->expanded
                                                                                : set->separation;
  if (!c.tables) return 0;
  uint64_t total = 0;
  for (uint32_t k = 0; k < inkCount; ++k) {
    const uint64_t chunk = WriteSlutPlaneChunk(position, c, k);
    if (chunk == 0) return 0;
    total += chunk;
  }
  return total;
}

}  // namespace zav
