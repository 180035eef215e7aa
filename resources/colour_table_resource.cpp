#include "resources/colour_table_resource.h"

#include "core/last_error.h"

namespace zav {
namespace {

constexpr uint8_t kMagic[2] = {'W', 'Q'};
constexpr uint64_t kVersionOffset = 16;
constexpr uint64_t kVersionLength = 4;
constexpr uint64_t kDirectoryCountOffset = 20;
constexpr uint64_t kDirectoryOffset = 24;
constexpr uint64_t kDirectoryEntrySize = 8;
constexpr uint64_t kTagSize = 4;

// The known chunks, in the order in which a directory entry's tag is tried.
enum Chunk : int { Clut, Mlut, Egry, Cdbg, Mdbg, Gama, Encd, Inkd, Abwp, Ctcn, kChunkCount };
constexpr uint8_t kChunkTags[kChunkCount][kTagSize] = {
    {'c', 'l', 'u', 't'}, {'m', 'l', 'u', 't'}, {'e', 'g', 'r', 'y'}, {'c', 'd', 'b', 'g'},
    {'m', 'd', 'b', 'g'}, {'g', 'a', 'm', 'a'}, {'e', 'n', 'c', 'd'}, {'i', 'n', 'k', 'd'},
    {'a', 'b', 'w', 'p'}, {'c', 't', 'c', 'n'}};

// Each located chunk runs from its tag to the end of the resource; its parser checks that what
// its counts describe lies inside. An absent chunk is an empty view.
struct ChunkViews {
  Bytes of[kChunkCount];
};

// A resource that its own directory or counts lead out of is refused as no colour table.
constexpr ColorTableError kLeadsOutside = ColorTableError::Magic;

constexpr uint8_t kInkLimitCode = 20;
constexpr uint32_t kWidthCodes = sizeof kWidthCodeLargest / sizeof kWidthCodeLargest[0];
constexpr uint32_t kMaxLevelInks = 12;
constexpr uint32_t kLevelTableVersion = 1;
constexpr uint32_t kCtcnFormat = 4;

// Chunk fields, as byte offsets from the chunk's tag.
// The grids and the grey axis begin alike: input count, output (ink) count, a kept byte, and the
// node count (for "clut", the first of its grid sizes).
enum GridField : uint64_t { Inputs = 4, Outputs = 5, Byte6 = 6, Nodes = 7 };
constexpr uint64_t kClutSizes = 7;
constexpr uint64_t kMlutNodeList = 8;
enum EgryField : uint64_t { GreyGamma = 8, GreyWidthCode = 11, GreyInkCodes = 14 };
enum PairField : uint64_t { PairFirst = 4, PairSecond = 6, PairEnd = 8 };
enum GamaField : uint64_t { GammaValue = 4, GammaEnd = 6 };
enum InkdField : uint64_t { InkdCount = 5, InkdCodes = 6 };
enum AbwpField : uint64_t {
  LevelVersion = 4,
  LevelInks = 5,
  LevelCount = 7,
  LevelGamma = 9,
  LevelWidthCode = 12,
  LevelInkCodes = 15,
};
// "ctcn": entry count, format, variant, entry types, three limit pairs, then per entry four
// limited values (8 bytes) and, after all of them, per entry six values (12 bytes).
enum CtcnField : uint64_t { CtcnEntries = 4, CtcnFormatByte = 6, CtcnVariant = 7, CtcnTypes = 8 };
constexpr uint64_t kCtcnPairsSize = 12;
constexpr uint64_t kCtcnQuadSize = 8;
constexpr uint64_t kCtcnValuesSize = 12;

// Records the cause and refuses the chunk.
bool Reject(ColorTableError code) {
  RecordError(CodeOf(code));
  return false;
}

bool Equal(ZAV_CompareFn compare, const uint8_t* a, const uint8_t* b, uint64_t size) {
  return compare(a, b, static_cast<uint32_t>(size)) == 0;
}

// A node list starts at level 0, ends at 255 and never decreases.
bool IsNodeList(Bytes list) {
  if (list.size() == 0 || list.U8(0) != 0 || list.U8(list.size() - 1) != 255) return false;
  for (uint64_t i = 1; i < list.size(); ++i) {
    if (list.U8(i) < list.U8(i - 1)) return false;
  }
  return true;
}

// Locates the known chunks. A later entry of a tag replaces an earlier one; an entry counts only
// when its chunk starts with its tag.
bool ReadChunkDirectory(Bytes resource, ZAV_CompareFn compareBytes, ChunkViews& chunks) {
  const uint64_t count = resource.U32(kDirectoryCountOffset);
  const Bytes directory =
      resource.Slice(kDirectoryOffset, count * kDirectoryEntrySize);  // count < 2^32: no wrap
  if (!directory) return Reject(kLeadsOutside);
  for (uint64_t entry = 0; entry < count; ++entry) {
    const Bytes tag = directory.Slice(entry * kDirectoryEntrySize, kTagSize);
    const uint32_t offset = directory.U32(entry * kDirectoryEntrySize + kTagSize);
    for (int chunk = 0; chunk < kChunkCount; ++chunk) {
      if (!Equal(compareBytes, tag.data(), kChunkTags[chunk], kTagSize)) continue;
      const Bytes start = resource.Slice(offset, kTagSize);
      if (!start) return Reject(kLeadsOutside);
      if (!Equal(compareBytes, start.data(), kChunkTags[chunk], kTagSize)) continue;
      chunks.of[chunk] = resource.From(offset);
      break;
    }
  }
  return true;
}

bool ParseClutChunk(ColorGridPart& part, Bytes chunk, ZAV_CompareFn compareMemory) {
  part = {-1, -1, -1, -1, nullptr, nullptr, nullptr};
  if (!chunk) return true;
  if (!chunk.Holds(0, kClutSizes)) return Reject(kLeadsOutside);
  const uint32_t inputs = chunk.U8(Inputs);
  const uint32_t outputs = chunk.U8(Outputs);
  if (inputs != 3 && inputs != 4) return Reject(ColorTableError::GridInputs);
  if (!chunk.Holds(kClutSizes, inputs)) return Reject(kLeadsOutside);
  const uint32_t size = chunk.U8(kClutSizes);
  for (uint32_t i = 1; i < inputs; ++i) {
    if (chunk.U8(kClutSizes + i) != size) return Reject(ColorTableError::GridSizes);
  }
  uint64_t entries = 1;
  for (uint32_t i = 0; i < inputs; ++i) entries *= size;  // at most 255^4
  const uint64_t codesAt = kClutSizes + inputs;
  const uint64_t nodesAt = codesAt + outputs;
  const uint64_t gridAt = nodesAt + uint64_t{inputs} * size;
  if (!chunk.Holds(gridAt, entries * outputs)) return Reject(kLeadsOutside);
  for (uint32_t i = 1; i < inputs; ++i) {
    if (!Equal(compareMemory, chunk.data() + nodesAt + uint64_t{i} * size, chunk.data() + nodesAt,
               size)) {
      return Reject(ColorTableError::GridNodeListsDiffer);
    }
  }
  if (!IsNodeList(chunk.Slice(nodesAt, size))) return Reject(ColorTableError::GridNodeList);
  part = {static_cast<int32_t>(inputs), static_cast<int32_t>(outputs), chunk.U8(Byte6),
          static_cast<int32_t>(size),   chunk.data() + codesAt,        chunk.data() + nodesAt,
          chunk.data() + gridAt};
  return true;
}

bool ParseMlutChunk(MonoGridPart& part, Bytes chunk) {
  part = {-1, -1, -1, -1, 0, nullptr, nullptr};
  if (!chunk) return true;
  if (!chunk.Holds(0, kMlutNodeList)) return Reject(kLeadsOutside);
  const uint32_t outputs = chunk.U8(Outputs);
  const uint32_t nodes = chunk.U8(Nodes);
  const uint64_t dataAt = kMlutNodeList + nodes;
  if (!chunk.Holds(dataAt, uint64_t{nodes} * outputs)) return Reject(kLeadsOutside);
  if (!IsNodeList(chunk.Slice(kMlutNodeList, nodes))) return Reject(ColorTableError::MonoNodeList);
  part = {chunk.U8(Inputs),
          static_cast<int32_t>(outputs),
          chunk.U8(Byte6),
          static_cast<int32_t>(nodes),
          0,
          chunk.data() + kMlutNodeList,
          chunk.data() + dataAt};
  return true;
}

bool ParseEgryChunk(GreyAxisPart& part, Bytes chunk) {
  part = {-1, -1, -1, -1, -1, -1, nullptr, nullptr, nullptr};
  if (!chunk) return true;
  if (!chunk.Holds(0, GreyInkCodes)) return Reject(kLeadsOutside);
  const uint32_t inks = chunk.U8(Outputs);
  const uint32_t nodes = chunk.U8(Nodes);
  const uint32_t widthCode = chunk.U8(GreyWidthCode);
  if (widthCode >= kWidthCodes) return Reject(ColorTableError::GreyWidthCode);
  const uint64_t nodesAt = GreyInkCodes + inks;
  const uint64_t dataAt = nodesAt + nodes;
  if (!chunk.Holds(dataAt, uint64_t{nodes} * inks * 2)) return Reject(kLeadsOutside);
  if (!IsNodeList(chunk.Slice(nodesAt, nodes))) return Reject(ColorTableError::GreyNodeList);
  part = {chunk.U8(Inputs),
          static_cast<int32_t>(inks),
          chunk.U8(Byte6),
          static_cast<int32_t>(nodes),
          chunk.I16(GreyGamma),
          kWidthCodeLargest[widthCode],
          chunk.data() + GreyInkCodes,
          chunk.data() + nodesAt,
          chunk.data() + dataAt};
  return true;
}

bool ParseGainPair(GainPair& pair, Bytes chunk) {
  pair = {-1, -1};
  if (!chunk) return true;
  if (!chunk.Holds(0, PairEnd)) return Reject(kLeadsOutside);
  pair = {chunk.I16(PairFirst), chunk.I16(PairSecond)};
  return true;
}

bool ParseGamma(int32_t& gamma, Bytes chunk) {
  gamma = -1;
  if (!chunk) return true;
  if (!chunk.Holds(0, GammaEnd)) return Reject(kLeadsOutside);
  gamma = chunk.I16(GammaValue);
  return true;
}

// The value of ink code 20, the level table's total-ink limit.
bool ParseInkdChunk(int32_t& inkLimit, Bytes chunk) {
  inkLimit = -1;
  if (!chunk) return true;
  if (!chunk.Holds(0, InkdCodes)) return Reject(kLeadsOutside);
  const uint32_t count = chunk.U8(InkdCount);
  // count code bytes, then count 16-bit values
  if (!chunk.Holds(InkdCodes, uint64_t{count} * 3)) return Reject(kLeadsOutside);
  for (uint32_t i = 0; i < count; ++i) {
    if (chunk.U8(InkdCodes + i) == kInkLimitCode) {
      inkLimit = chunk.I16(InkdCodes + count + 2 * i);
      return true;
    }
  }
  return false;
}

bool ParseAbwpChunk(LevelTablePart& part, Bytes chunk) {
  part = {};
  if (!chunk) return true;
  if (!chunk.Holds(0, LevelInkCodes)) return Reject(kLeadsOutside);
  if (chunk.U8(LevelVersion) != kLevelTableVersion) {
    return Reject(ColorTableError::LevelTableVersion);
  }
  const uint32_t inks = chunk.U8(LevelInks);
  const int32_t levels = chunk.I16(LevelCount);
  const int32_t gamma = chunk.I16(LevelGamma);
  const uint32_t widthCode = chunk.U8(LevelWidthCode);
  if (inks > kMaxLevelInks || gamma <= 0 || widthCode >= kWidthCodes) return false;
  // A negative level count describes no rows; the level-table builder refuses it.
  const uint64_t rows = levels > 0 ? static_cast<uint64_t>(levels) : 0;
  const uint64_t keysAt = LevelInkCodes + inks;
  const uint64_t dataAt = keysAt + rows;
  if (!chunk.Holds(dataAt, rows * inks * 2)) return Reject(kLeadsOutside);
  part = {kLevelTableVersion,
          static_cast<int32_t>(inks),
          0,
          levels,
          gamma,
          kWidthCodeLargest[widthCode],
          chunk.data() + LevelInkCodes,
          chunk.data() + keysAt,
          chunk.data() + dataAt};
  return true;
}

// Each limit pair is stored maximum first and must be exactly (75, -75).
bool ReadCtcnLimits(CtcnLimitPair (&limits)[kCtcnLimitPairs], Bytes pairs) {
  for (uint64_t i = 0; i < kCtcnLimitPairs; ++i) {
    limits[i] = {pairs.I16(4 * i + 2), pairs.I16(4 * i)};
    if (limits[i].maximum != kCtcnLimit || limits[i].minimum != -kCtcnLimit) return false;
  }
  return true;
}

bool ReadCtcnQuad(int32_t (&quad)[4], Bytes values, CtcnLimitPair limit) {
  for (uint64_t i = 0; i < 4; ++i) {
    quad[i] = values.I16(2 * i);
    if (quad[i] < limit.minimum || quad[i] > limit.maximum) return false;
  }
  return true;
}

// Under balance variants 1 and 2 the third offset must be 0.
bool ReadCtcnValues(int32_t (&offsets)[6], Bytes values, int32_t variant) {
  for (uint64_t i = 0; i < 6; ++i) offsets[i] = values.I16(2 * i);
  return !((variant == 1 || variant == 2) && offsets[2] != 0);
}

// For each entry type, the limit pair (1 to 3) its four values keep to; 0 skips the entry and -1
// refuses the chunk, as does every type from 24 on.
// clang-format off
constexpr int8_t kCtcnLimitOfType[] = {
    0,                             // 0
    1, 2, 3, 1, 2,                 // 1-5: the five parameter sets
    -1,                            // 6
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 7-16
    -1, -1, -1,                    // 17-19
    0, 0,                          // 20, 21
    -1,                            // 22
    0,                             // 23
};
// clang-format on
constexpr uint32_t kCtcnKnownTypes = sizeof kCtcnLimitOfType;
static_assert(kCtcnKnownTypes == 24);

int CtcnLimitOfType(uint32_t type) { return type < kCtcnKnownTypes ? kCtcnLimitOfType[type] : -1; }

bool ParseCtcnChunk(AdjustmentPart& part, Bytes chunk) {
  part = {};
  if (!chunk) return true;
  if (!chunk.Holds(0, CtcnTypes)) return Reject(kLeadsOutside);
  const int32_t entries = chunk.I16(CtcnEntries);
  if (entries < 0) return false;
  const uint64_t count = static_cast<uint64_t>(entries);
  const uint64_t pairsAt = CtcnTypes + count;
  const uint64_t quadsAt = pairsAt + kCtcnPairsSize;
  const uint64_t valuesAt = quadsAt + kCtcnQuadSize * count;
  if (!chunk.Holds(0, valuesAt + kCtcnValuesSize * count)) return Reject(kLeadsOutside);
  part.format = chunk.U8(CtcnFormatByte);
  part.variant = chunk.U8(CtcnVariant);
  if (part.format != static_cast<int32_t>(kCtcnFormat)) return false;
  if (!ReadCtcnLimits(part.limits, chunk.From(pairsAt))) return false;
  for (uint64_t i = 0; i < count; ++i) {
    const uint32_t type = chunk.U8(CtcnTypes + i);
    const int limit = CtcnLimitOfType(type);
    if (limit < 0) return false;
    if (limit == 0) continue;
    const CtcnLimitPair pair = part.limits[limit - 1];
    if (!ReadCtcnQuad(part.breakpoints[type - 1], chunk.From(quadsAt + kCtcnQuadSize * i), pair)) {
      return false;
    }
    if (!ReadCtcnValues(part.offsets[type - 1], chunk.From(valuesAt + kCtcnValuesSize * i),
                        part.variant)) {
      return false;
    }
  }
  return true;
}

bool ParseColorTableChunks(ColorTableRecord& record, const ChunkViews& chunks,
                           ZAV_CompareFn compareMemory) {
  if (!ParseClutChunk(record.grid, chunks.of[Clut], compareMemory)) return false;
  if (!ParseMlutChunk(record.mono, chunks.of[Mlut])) return false;
  if (!ParseEgryChunk(record.greyAxis, chunks.of[Egry])) return false;
  if (!ParseGainPair(record.colourGain, chunks.of[Cdbg])) return false;
  if (!ParseGainPair(record.monoGain, chunks.of[Mdbg])) return false;
  if (!ParseGamma(record.gamma, chunks.of[Gama])) return false;
  // The ink value list and the adjustments belong to the level table and are read only with it.
  record.inkLimit = 0;
  if (!chunks.of[Abwp]) return true;
  return ParseInkdChunk(record.inkLimit, chunks.of[Inkd]) &&
         ParseAbwpChunk(record.levelTable, chunks.of[Abwp]) &&
         ParseCtcnChunk(record.adjustment, chunks.of[Ctcn]);
}

}  // namespace

ColorTableRecord* LoadColorTableResource(Bytes resource, ZAV_CompareFn compareBytes,
                                         ZAV_ToIntegerFn toInteger, ZAV_CompareFn compareMemory,
                                         MemoryPool* pool) {
  if (!resource.Holds(0, sizeof kMagic) ||
      !Equal(compareBytes, resource.data(), kMagic, sizeof kMagic)) {
    return Fail(ColorTableError::Magic);
  }
  ChunkViews chunks;
  if (!ReadChunkDirectory(resource, compareBytes, chunks)) return nullptr;
  ColorTableRecord* record = New<ColorTableRecord>(pool);
  if (!record) return nullptr;

  // The directory ends at 24 or later, so the version text lies inside.
  char version[kVersionLength + 1] = {};
  for (uint64_t i = 0; i < kVersionLength; ++i) {
    version[i] = static_cast<char>(resource.U8(kVersionOffset + i));
  }
  if (toInteger(version) != static_cast<int32_t>(kColorTableVersion)) {
    return Fail(ColorTableError::Version);
  }
  if (!ParseColorTableChunks(*record, chunks, compareMemory)) return nullptr;
  if (record->greyAxis.gamma != -1 && record->gamma != -1 &&
      record->greyAxis.gamma != record->gamma) {
    return Fail(ColorTableError::GammaMismatch);
  }
  return record;
}

}  // namespace zav
