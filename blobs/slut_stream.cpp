/*
 * Turns the built sources into the S-LUT chunk stream: the grid, axis and end chunks are written
 * here, the plane and matrix chunks by writers called from WriteSlutBlob. One position passes by
 * reference through the writers in stream order, and each moves it past its chunk. With a null
 * blob the same code only measures, so a caller runs it twice with unchanged inputs. The stage tag
 * decides whether the bodies draw on a separation grid or a level table.
 */
#include "blobs/slut_stream.h"

#include "core/ink_sets.h"
#include "resources/parameter_set.h"
#include "tables/level_table.h"
#include "tables/node_layout.h"
#include "tables/table_set.h"

namespace zav {
namespace {

enum SlutGridTag : uint32_t {
  kThreeInputRow0 = 0x10,
  kThreeInputRow1 = 0x11,
  kLevelTableGrid = 0x20,
  kFourInputGrid = 0x30,
};
inline constexpr uint32_t kAxisTag = 0x20001;
// Equal to kNoChunk, so the end header cannot go through WriteSlutChunk, which would take this tag
// for a failure.
inline constexpr uint32_t kEndTag = 0;
inline constexpr uint32_t kMaxAxisPoints = 64;

constexpr uint32_t Tag(ConverterTag tag) { return static_cast<uint32_t>(tag); }

// P^inputs nodes of inkCount bytes, straight from the packed words into the blob.
void UnpackGridNodeBytes(ByteWriter& out, uint32_t inputs, uint32_t points, uint32_t inkCount,
                         const uint32_t* grid) {
  uint64_t nodes = 1;
  for (uint32_t i = 0; i < inputs; ++i) nodes *= points;
  const uint64_t bytes = nodes * inkCount;
  uint8_t* at = out.Here();
  // Advancing before the null test counts the bytes in the measuring pass too. at is taken first
  // because it must be the start of the run.
  out.Advance(bytes);
  if (!at) return;
  const uint32_t words = NodeWords(inkCount);
  // Source nodes start every NodeWords(inkCount) words, while the blob packs inkCount bytes per
  // node without gaps.
  for (uint64_t node = 0; node < nodes; ++node, at += inkCount)
    for (uint32_t j = 0; j < inkCount; ++j)
      at[j] = static_cast<uint8_t>(PlaneByte(grid + node * words, j));
}

// The level table's 256 rows of inkCount values; a table of fewer levels repeats its last row.
void WriteLevelRows(ByteWriter& out, const LevelTable& table, uint32_t points, uint32_t inkCount) {
  // Bounds every read: 256 levels of 4 inks store 1024 entries, and row 255 reads 1020 to 1023.
  // Anything past the end is written as 0.
  const uint64_t stored = uint64_t{table.levelCount} * table.inkCount;
  for (uint32_t l = 0; l < points; ++l) {
    const uint64_t row = uint64_t{LevelRow(table, l)} * inkCount;
    for (uint32_t j = 0; j < inkCount; ++j)
      out.U16(row + j < stored ? table.entries[row + j] & 0xFFFF : 0);
  }
}

}  // namespace

uint32_t WriteSlutChunkHeader(uint8_t* at, uint32_t tag, uint32_t length) {
  if (at) {
    PutU32(at, tag);
    PutU32(at + 4, length);
  }
  return kSlutChunkHeaderSize;
}

// The end mark is tested before the id, so asking for -1 gives kNoChunk.
uint32_t FindSlutInkTag(const SlutInkTag* table, int32_t inkId) {
  for (; table->inkId != -1; ++table)
    if (table->inkId == inkId) return table->tag;
  return kNoChunk;
}

uint64_t WriteSlutGridChunk(uint8_t*& position, const ConverterHandle* handle,
                            const SlutStreamInputs& inputs, uint32_t inkCount, uint32_t row) {
  const uint32_t points = inputs.gridPoints;
  return WriteSlutChunk(position, [&](ByteWriter& out) -> uint32_t {
    out.U32(kSlutBodyVersion);
    out.U8(inkCount);
    out.U8(inputs.inkSetId);
    out.U16(points);
    out.Zeros(8);
    if (inputs.stageTag == Tag(ConverterTag::ThreeInputs) ||
        inputs.stageTag == Tag(ConverterTag::FourInputs)) {
      const SeparationTableSet* set = handle ? handle->TableSet() : nullptr;
      if (!set || !set->grid || points == 0 || inkCount == 0) return kNoChunk;
      // The handle's tag serves as the number of grid axes: 3 axes of 32 points make 32768 nodes,
      // so 4 inks take 131072 bytes after the 16 bytes of fields.
      const uint32_t inputCount = handle->tag;
      UnpackGridNodeBytes(out, inputCount, points, inkCount, set->grid);
      if (inputCount == Tag(ConverterTag::FourInputs)) return kFourInputGrid;
      return row == 0 ? kThreeInputRow0 : row == 1 ? kThreeInputRow1 : kNoChunk;
    }
    if (inputs.stageTag == Tag(ConverterTag::LevelTable)) {
      const LevelTable* table = handle ? handle->Levels() : nullptr;
      if (!table || !table->entries || table->levelCount == 0 || points == 0 || inkCount == 0)
        return kNoChunk;
      WriteLevelRows(out, *table, points, inkCount);
      return kLevelTableGrid;
    }
    return kNoChunk;
  });
}

uint64_t WriteSlutAxisChunk(uint8_t*& position, const ConverterHandle* handle,
                            const SlutStreamInputs& inputs) {
  const uint32_t points = inputs.gridPoints;
  return WriteSlutChunk(position, [&](ByteWriter& out) -> uint32_t {
    out.U32(kSlutBodyVersion);
    out.U16(points);
    if (inputs.stageTag == Tag(ConverterTag::ThreeInputs) ||
        inputs.stageTag == Tag(ConverterTag::FourInputs)) {
      // levels below holds kMaxAxisPoints entries, so a larger grid is refused before it is
      // filled.
      if (!handle || !handle->TableSet() || points == 0 || points > kMaxAxisPoints) return kNoChunk;
      uint32_t levels[kMaxAxisPoints];
      if (!GetGridNodeLevels(levels, static_cast<int32_t>(points), handle->tag)) return kNoChunk;
      for (uint32_t i = 0; i < points; ++i) out.U8(levels[i]);
      return kAxisTag;
    }
    if (inputs.stageTag == Tag(ConverterTag::LevelTable)) {
      // A level table's axis is the identity, 0 to 255 for 256 points; that body of 262 bytes is
      // padded to 264.
      if (!handle || !handle->Levels() || points != kLevelTablePoints) return kNoChunk;
      for (uint32_t i = 0; i < points; ++i) out.U8(i);
      return kAxisTag;
    }
    return kNoChunk;
  });
}

uint64_t WriteSlutBlob(uint8_t* blob, const SlutStreamInputs& inputs) {
  const ParameterSet* params = inputs.params;
  const int32_t inkCount = inputs.inks ? inputs.inks->PlaneCount() : 0;
  if (!params || params->rowCount < 1 || params->rowCount > kModeRows || inkCount < 0) return 0;
  const BlobSources& sources = *inputs.sources;
  const auto inks = static_cast<uint32_t>(inkCount);
  uint8_t* position = blob;
  // Summed in 64 bits so that MakeSlutBlob can refuse a size beyond UINT32_MAX.
  uint64_t total = 0;
  // The parts in stream order; the first that fails fails the blob.
  auto add = [&total](uint64_t bytes) {
    total += bytes;
    return bytes != 0;
  };
  for (int32_t t = 0; t < params->rowCount; ++t)
    if (!add(WriteSlutGridChunk(position, sources.converter[t], inputs, inks,
                                static_cast<uint32_t>(t))))
      return 0;
  // The mode rows share one axis chunk, taken from row 0's converter. The call order is the stream
  // order, and || stops at the first part that fails.
  if (!add(WriteSlutAxisChunk(position, sources.converter[0], inputs)) ||
      !add(WriteSlutPlaneChunks(position, sources.pass0[0], inks, inputs)) ||
      !add(WriteSlutMatrixChunks(position, sources.screens[0], inputs.inks, inkCount)) ||
      !add(WriteSlutMatrixOffsetChunks(position, sources.screens[0], inputs.inks, inkCount)))
    return 0;
  // The end header closes the stream; nothing follows it.
  return total + WriteSlutChunkHeader(position, kEndTag, 0);
}

}  // namespace zav
