// Colour-table sections: per mode row the resampled grid, the padded source grid, the grey table,
// the grid levels, the gain pair and the byte table, each node with its inks in ink-list order;
// and the axis curve of row 0. For document type 7 only a level index per row.
#include "blobs/parameter_blob_sections.h"
#include "core/bytes.h"

#include <string.h>

#include "core/ink_sets.h"
#include "core/last_error.h"
#include "resources/colour_table_resource.h"
#include "resources/parameter_set.h"
#include "tables/node_layout.h"

namespace zav {
namespace {

enum class LutSectionError : uint32_t {
  InkCount = 7211,  // not 1, 4, 5, 6, 7 or 8 inks
  RowCount = 7212,
  LevelTableInkCount = 7213,  // document type 7 with other than 6 or 8 inks
  NoThreeInputTable = 7801,
  NoLevelTable = 7802,
};

constexpr int32_t kHalftoneBlobInkCounts[] = {1, 4, 5, 6, 7, 8, -1};
inline constexpr uint32_t kGridPoints = 64;
inline constexpr uint32_t kSourcePoints = 17;  // the source grid section holds 17 nodes an input
inline constexpr uint32_t kLevelIndexBytes = 256;
inline constexpr uint32_t kFractionMask = 0x7F;  // source index entry: 7-bit fraction,
inline constexpr uint32_t kSourceNodeShift = 7;  // then the source node

bool IsBlobInkCount(uint32_t n) {
  for (const int32_t* count = kHalftoneBlobInkCounts; *count != -1; ++count)
    if (static_cast<uint32_t>(*count) == n) return true;
  return false;
}

const SeparationTableSet* GetThreeInputTableSet(const ConverterHandle* handle) {
  const bool three = handle && handle->tag == static_cast<uint32_t>(ConverterTag::ThreeInputs);
  const SeparationTableSet* set = three ? handle->TableSet() : nullptr;
  if (!set) return Fail(LutSectionError::NoThreeInputTable);
  return set;
}

uint64_t NodeCount(uint32_t inputs, uint32_t points) {
  uint64_t nodes = 1;
  for (uint32_t i = 0; i < inputs; ++i) nodes *= points;
  return nodes;
}

// Nodes of nodeBytes bytes in ink-list order: byte k of a node is the grid's plane order[k].
void UnpackGridNodesByOrder(ByteWriter& out, uint64_t nodes, uint32_t nodeBytes,
                            const uint32_t (&order)[kBlobInks], const uint32_t* grid) {
  uint8_t* at = out.Here();
  out.Advance(nodes * nodeBytes);
  if (!at) return;
  const uint32_t words = nodeBytes / 4;
  for (uint64_t i = 0; i < nodes; ++i, at += nodeBytes)
    for (uint32_t k = 0; k < nodeBytes; ++k)
      at[k] = static_cast<uint8_t>(PlaneByte(grid + i * words, order[k]));
}

void GatherBytesByOrder(ByteWriter& out, uint64_t nodes, uint32_t nodeBytes,
                        const uint32_t (&order)[kBlobInks], const uint8_t* source) {
  uint8_t* at = out.Here();
  out.Advance(nodes * nodeBytes);
  if (!at) return;
  for (uint64_t i = 0; i < nodes; ++i, at += nodeBytes, source += nodeBytes)
    for (uint32_t k = 0; k < nodeBytes; ++k) at[k] = source[order[k]];
}

template <size_t N>
void WriteLowHalves(ByteWriter& out, const uint32_t (&values)[N]) {
  for (const uint32_t v : values) out.U16(v & 0xFFFF);
}

// Per grid node of an axis, the source index entry at its level as {u8 fraction, u8 source node}.
bool WriteGridLevels(ByteWriter& out, const SeparationTableSet& set) {
  uint32_t levels[kGridPoints];
  if (!GetGridNodeLevels(levels, kGridPoints, 3)) return false;
  for (const uint32_t level : levels) {
    const uint32_t entry = set.sourceIndex[level];
    out.U8(entry & kFractionMask);
    out.U8((entry >> kSourceNodeShift) & 0xFF);
  }
  return true;
}

// One section block into the header field at, adding its size to total; false when it fails.
template <class Fill>
bool Section(const ParameterBlobContext& c, uint64_t& field, uint64_t& total, Fill&& fill) {
  uint64_t size = 0;
  const uint8_t* block = MakeSection(c.pool, size, fill);
  if (!block) return false;
  field = AddressOf(block);
  total += size;
  return true;
}

// Two rows share one gain curve and one set of grid levels: their sections hold the same bytes.
bool RowsAgree(const SeparationTableSet& a, const SeparationTableSet& b) {
  uint8_t gainA[2 * kGainEntries], gainB[2 * kGainEntries];
  uint8_t levelsA[2 * kGridPoints], levelsB[2 * kGridPoints];
  ByteWriter ga(gainA), gb(gainB), la(levelsA), lb(levelsB);
  WriteLowHalves(ga, a.gain);
  WriteLowHalves(gb, b.gain);
  if (!WriteGridLevels(la, a) || !WriteGridLevels(lb, b)) return false;
  return SameBytes(gainA, gainB, sizeof(gainA)) && SameBytes(levelsA, levelsB, sizeof(levelsA));
}

uint64_t WriteLevelIndexSections(const ParameterBlobContext& c) {
  HalftoneBlobHeader& header = c.header;
  if (c.inkCount != 6 && c.inkCount != 8) return FailSections(LutSectionError::LevelTableInkCount);
  header.gridPoints = static_cast<int16_t>(kLevelTablePoints);
  uint64_t total = 0;
  for (uint32_t r = 0; r < c.rows; ++r) {
    // Every row's index stands on mode row 0's level table.
    const ConverterHandle* handle = c.sources.converter[0];
    if (!handle || !handle->Levels()) return FailSections(LutSectionError::NoLevelTable);
    if (!Section(c, header.levelIndex[r], total, [](ByteWriter& out) {
          for (uint32_t i = 0; i < kLevelIndexBytes; ++i) out.U8(i);
        }))
      return 0;
  }
  header.axisCurve = 0;
  header.rowCount = static_cast<uint8_t>(c.rows);
  return total;
}

bool WriteRowSections(const ParameterBlobContext& c, uint32_t r, uint32_t nodeBytes,
                      uint64_t& total) {
  HalftoneBlobHeader& header = c.header;
  const SeparationTableSet* set = GetThreeInputTableSet(c.sources.converter[r]);
  if (!set || !set->grid || !set->paddedSource) return false;
  const uint32_t(&order)[kBlobInks] = c.order;
  if (!Section(c, header.colourGrid[r], total, [&](ByteWriter& out) {
        UnpackGridNodesByOrder(out, NodeCount(3, kGridPoints), nodeBytes, order, set->grid);
      }))
    return false;
  if (!Section(c, header.sourceGrid[r], total, [&](ByteWriter& out) {
        GatherBytesByOrder(out, NodeCount(3, kSourcePoints), nodeBytes, order, set->paddedSource);
      }))
    return false;
  if (set->greyAxis && !Section(c, header.greyTable[r], total, [&](ByteWriter& out) {
        GatherBytesByOrder(out, kGridPoints, nodeBytes, order, set->greyAxis);
      }))
    return false;
  bool levelsKnown = true;
  if (!Section(c, header.gridLevels[r], total,
               [&](ByteWriter& out) { levelsKnown = WriteGridLevels(out, *set); }) ||
      !levelsKnown)
    return false;
  if (!Section(c, header.inverseGain[r], total,
               [&](ByteWriter& out) { WriteLowHalves(out, set->inverseGain); }) ||
      !Section(c, header.gain[r], total, [&](ByteWriter& out) { WriteLowHalves(out, set->gain); }))
    return false;
  header.levelIndex[r] = 0;
  const ByteTable* bytes = set->byteTable;
  if (bytes && bytes->bytes && bytes->size != 0 &&
      !Section(c, header.byteTable[r], total,
               [&](ByteWriter& out) { out.Copy(bytes->bytes, bytes->size); }))
    return false;
  return true;
}

// The padded source grid must have the section's geometry: 17 nodes an input, nodes as wide as
// the section's.
bool SourceGridFits(const ParameterBlobContext& c, uint32_t nodeBytes) {
  if (!c.inks || NodeBytes(static_cast<uint32_t>(c.inks->OrderCount())) != nodeBytes) return false;
  for (uint32_t r = 0; r < c.rows; ++r) {
    const ColorTableRecord* table = c.params.colorTable[r];
    if (table && table->grid.gridSize != static_cast<int32_t>(kSourcePoints)) return false;
  }
  return true;
}

}  // namespace

uint64_t WriteBlobLutSections(const ParameterBlobContext& c) {
  HalftoneBlobHeader& header = c.header;
  header.inkCount = static_cast<uint8_t>(c.inkCount);
  const uint32_t nodeBytes = NodeBytes(c.inkCount);
  if (!IsBlobInkCount(c.inkCount)) return FailSections(LutSectionError::InkCount);
  if (c.rows > kModeRows) return FailSections(LutSectionError::RowCount);
  if (c.docType == kDocTypeLevelTables) return WriteLevelIndexSections(c);
  if (!SourceGridFits(c, nodeBytes)) return 0;

  header.gridPoints = static_cast<int16_t>(kGridPoints);
  uint64_t total = 0;
  for (uint32_t r = 0; r < c.rows; ++r)
    if (!WriteRowSections(c, r, nodeBytes, total)) return 0;
  const SeparationTableSet* first = GetThreeInputTableSet(c.sources.converter[0]);
  if (!first || !Section(c, header.axisCurve, total,
                         [&](ByteWriter& out) { WriteLowHalves(out, first->axis); }))
    return 0;
  if (c.rows == 2) {
    const SeparationTableSet* second = GetThreeInputTableSet(c.sources.converter[1]);
    if (!second || !RowsAgree(*first, *second)) return 0;
  }
  header.rowCount = static_cast<uint8_t>(c.rows);
  return total;
}

}  // namespace zav
