/*
 * Parses a colour-table resource into a ColorTableRecord taken from the pool.
 * LoadColorTableResource checks the magic, has ReadChunkDirectory locate the chunks, checks the
 * version and then parses the chunks in a fixed order; each parser first sets its part to the
 * values that stand for an absent chunk. The tables are not copied: the record's pointers lead
 * into the resource, so its bytes must stay in place for as long as the record is used. A refused
 * resource yields null, and some refusals of chunk contents record no cause.
 */
#include "engine/resources/colour_table_resource.h"

#include "engine/core/last_error.h"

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
// The rows must keep the order of Chunk, because the index of the matching tag also selects the
// view in ChunkViews.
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

constexpr uint8_t kEndOfCodes = 0xFF;
constexpr uint8_t kInkLimitCode = 20;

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

// An entry is a 4-byte tag followed by a 4-byte offset from the start of the resource. An unknown
// tag is passed over with its offset unchecked, while a known tag whose offset leaves no room for
// a tag refuses the whole resource. If two entries name the same chunk, the later one replaces the
// earlier.
uint32_t ReadChunkDirectory(Bytes resource, ZAV_CompareFn compareBytes, ChunkViews& chunks) {
  const uint64_t count = resource.U32(kDirectoryCountOffset);
  const Bytes directory =
      resource.Slice(kDirectoryOffset, count * kDirectoryEntrySize);  // count < 2^32: no wrap
  if (!directory) return Fail(kLeadsOutside);
  for (uint64_t entry = 0; entry < count; ++entry) {
    const Bytes tag = directory.Slice(entry * kDirectoryEntrySize, kTagSize);
    const uint32_t offset = directory.U32(entry * kDirectoryEntrySize + kTagSize);
    for (int chunk = 0; chunk < kChunkCount; ++chunk) {
      if (!Equal(compareBytes, tag.data(), kChunkTags[chunk], kTagSize)) continue;
      const Bytes start = resource.Slice(offset, kTagSize);
      if (!start) return Fail(kLeadsOutside);
      // The chunk must repeat its tag where the entry points. If it does not, the entry has no
      // effect, and the chunk stays absent unless another entry supplies it.
      if (!Equal(compareBytes, start.data(), kChunkTags[chunk], kTagSize)) continue;
      chunks.of[chunk] = resource.From(offset);
      break;
    }
  }
  return 0;
}

// After the header come one size byte per input, one code byte per output, one node list per input
// and then the grid. With 3 inputs, 4 outputs and size 17, the sizes start at 7, the codes at 10,
// the nodes at 14 and the grid at 14 + 3 * 17 = 65, with 17^3 * 4 = 19652 bytes.
bool ParseClutChunk(ColorGridPart& part, Bytes chunk, ZAV_CompareFn compareMemory) {
  part = {-1, -1, -1, -1, nullptr, nullptr, nullptr};
  if (!chunk) return true;
  constexpr uint64_t kSizes = 7;
  if (!chunk.Holds(0, kSizes)) return Reject(kLeadsOutside);
  const uint32_t inputs = chunk.U8(4);
  const uint32_t outputs = chunk.U8(5);
  if (inputs != 3 && inputs != 4) return Reject(ColorTableError::GridInputs);
  if (!chunk.Holds(kSizes, inputs)) return Reject(kLeadsOutside);
  const uint32_t size = chunk.U8(kSizes);
  for (uint32_t i = 1; i < inputs; ++i) {
    if (chunk.U8(kSizes + i) != size) return Reject(ColorTableError::GridSizes);
  }
  uint64_t entries = 1;
  for (uint32_t i = 0; i < inputs; ++i) entries *= size;  // at most 255^4
  const uint64_t codesAt = kSizes + inputs;
  const uint64_t nodesAt = codesAt + outputs;
  const uint64_t gridAt = nodesAt + uint64_t{inputs} * size;
  // The grid lies last, so this one check also proves that the codes and node lists read below are
  // inside the chunk.
  if (!chunk.Holds(gridAt, entries * outputs)) return Reject(kLeadsOutside);
  // The part keeps a single node pointer for all inputs, which is only right if each further list
  // equals the first.
  for (uint32_t i = 1; i < inputs; ++i) {
    if (!Equal(compareMemory, chunk.data() + nodesAt + uint64_t{i} * size, chunk.data() + nodesAt,
               size)) {
      return Reject(ColorTableError::GridNodeListsDiffer);
    }
  }
  if (!IsNodeList(chunk.Slice(nodesAt, size))) return Reject(ColorTableError::GridNodeList);
  part = {static_cast<int32_t>(inputs), static_cast<int32_t>(outputs), chunk.U8(6),
          static_cast<int32_t>(size),  chunk.data() + codesAt,          chunk.data() + nodesAt,
          chunk.data() + gridAt};
  return true;
}

// The node list starts at 8 and the values follow it, one byte per node and output: with 33 nodes
// and 4 outputs they start at 41 and take 132 bytes. A count of 0 nodes is refused by IsNodeList.
bool ParseMlutChunk(MonoGridPart& part, Bytes chunk) {
  part = {-1, -1, -1, -1, 0, nullptr, nullptr};
  if (!chunk) return true;
  constexpr uint64_t kNodesAt = 8;
  if (!chunk.Holds(0, kNodesAt)) return Reject(kLeadsOutside);
  const uint32_t outputs = chunk.U8(5);
  const uint32_t nodes = chunk.U8(7);
  if (!chunk.Holds(kNodesAt + nodes, uint64_t{nodes} * outputs)) return Reject(kLeadsOutside);
  if (!IsNodeList(chunk.Slice(kNodesAt, nodes))) return Reject(ColorTableError::MonoNodeList);
  part = {chunk.U8(4), static_cast<int32_t>(outputs), chunk.U8(6), static_cast<int32_t>(nodes),
          0,           chunk.data() + kNodesAt,       chunk.data() + kNodesAt + nodes};
  return true;
}

// Ink codes start at 14, then the node list, then two bytes per node and ink. With 4 inks and 17
// nodes, the nodes start at 18 and the data at 35, with 17 * 4 * 2 = 136 bytes.
bool ParseEgryChunk(GreyAxisPart& part, Bytes chunk) {
  part = {-1, -1, -1, -1, -1, -1, nullptr, nullptr, nullptr};
  if (!chunk) return true;
  constexpr uint64_t kCodesAt = 14;
  if (!chunk.Holds(0, kCodesAt)) return Reject(kLeadsOutside);
  const uint32_t inks = chunk.U8(5);
  const uint32_t nodes = chunk.U8(7);
  const uint32_t widthCode = chunk.U8(11);
  // The code indexes kWidthCodeLargest below, so it has to be checked before the part is filled.
  if (widthCode > 3) return Reject(ColorTableError::GreyWidthCode);
  const uint64_t nodesAt = kCodesAt + inks;
  const uint64_t dataAt = nodesAt + nodes;
  if (!chunk.Holds(dataAt, uint64_t{nodes} * inks * 2)) return Reject(kLeadsOutside);
  if (!IsNodeList(chunk.Slice(nodesAt, nodes))) return Reject(ColorTableError::GreyNodeList);
  part = {chunk.U8(4),
          static_cast<int32_t>(inks),
          chunk.U8(6),
          static_cast<int32_t>(nodes),
          chunk.I16(8),
          kWidthCodeLargest[widthCode],
          chunk.data() + kCodesAt,
          chunk.data() + nodesAt,
          chunk.data() + dataAt};
  return true;
}

bool ParseGainPair(GainPair& pair, Bytes chunk) {
  pair = {-1, -1};
  if (!chunk) return true;
  if (!chunk.Holds(0, 8)) return Reject(kLeadsOutside);
  pair = {chunk.I16(4), chunk.I16(6)};
  return true;
}

bool ParseGamma(int32_t& gamma, Bytes chunk) {
  // -1 stands for no gamma, so a stored -1 reads the same as an absent chunk and switches off the
  // comparison at the end of LoadColorTableResource.
  gamma = -1;
  if (!chunk) return true;
  if (!chunk.Holds(0, 6)) return Reject(kLeadsOutside);
  gamma = chunk.I16(4);
  return true;
}

// The value of ink code 20, the level table's total-ink limit.
bool ParseInkdChunk(int32_t& inkLimit, Bytes chunk) {
  inkLimit = -1;
  if (!chunk) return true;
  constexpr uint64_t kCodesAt = 6;
  if (!chunk.Holds(0, kCodesAt)) return Reject(kLeadsOutside);
  const uint32_t count = chunk.U8(5);
  if (!chunk.Holds(kCodesAt, uint64_t{count} * 3)) return Reject(kLeadsOutside);
  // The codes form one list and their 16-bit values a second one behind it. With 3 codes and code
  // 20 at index 1, the value is at 6 + 3 + 2 * 1 = 11. The first match counts.
  for (uint32_t i = 0; i < count; ++i) {
    if (chunk.U8(kCodesAt + i) == kInkLimitCode) {
      inkLimit = chunk.I16(kCodesAt + count + 2 * i);
      return true;
    }
  }
  // A chunk that is present must contain code 20; only an absent chunk may leave the limit at -1.
  return false;
}

// One code byte per ink starts at 15, then one key byte per level, then two bytes per level and
// ink. With 6 inks and 256 levels, the keys start at 21 and the data at 277, with 256 * 6 * 2 =
// 3072 bytes.
bool ParseAbwpChunk(LevelTablePart& part, Bytes chunk) {
  part = {};
  if (!chunk) return true;
  constexpr uint64_t kCodesAt = 15;
  if (!chunk.Holds(0, kCodesAt)) return Reject(kLeadsOutside);
  if (chunk.U8(4) != 1) return Reject(ColorTableError::LevelTableVersion);
  const uint32_t inks = chunk.U8(5);
  const int32_t levels = chunk.I16(7);
  const int32_t gamma = chunk.I16(9);
  const uint32_t widthCode = chunk.U8(12);
  if (inks > 12 || gamma <= 0 || widthCode > 3) return false;
  // A negative level count describes no rows; the level-table builder refuses it.
  const uint64_t rows = levels > 0 ? static_cast<uint64_t>(levels) : 0;
  const uint64_t keysAt = kCodesAt + inks;
  const uint64_t dataAt = keysAt + rows;
  if (!chunk.Holds(dataAt, rows * inks * 2)) return Reject(kLeadsOutside);
  part = {1,
          static_cast<int32_t>(inks),
          0,
          levels,
          gamma,
          kWidthCodeLargest[widthCode],
          chunk.data() + kCodesAt,
          chunk.data() + keysAt,
          chunk.data() + dataAt};
  return true;
}

// Each limit pair is stored maximum first and must be exactly (75, -75).
bool ReadCtcnLimits(CtcnLimitPair (&limits)[kCtcnLimitPairs], Bytes pairs) {
  for (int i = 0; i < kCtcnLimitPairs; ++i) {
    limits[i] = {pairs.I16(4u * i + 2), pairs.I16(4u * i)};
    if (limits[i].maximum != kCtcnLimit || limits[i].minimum != -kCtcnLimit) return false;
  }
  return true;
}

// Both ends of the limit pair are allowed, so -75 and 75 pass and 76 refuses the chunk.
bool ReadCtcnQuad(int32_t (&quad)[4], Bytes values, CtcnLimitPair limit) {
  for (int i = 0; i < 4; ++i) {
    quad[i] = values.I16(2u * i);
    if (quad[i] < limit.minimum || quad[i] > limit.maximum) return false;
  }
  return true;
}

// Under balance variants 1 and 2 the third offset must be 0.
bool ReadCtcnValues(int32_t (&offsets)[6], Bytes values, int32_t variant) {
  for (int i = 0; i < 6; ++i) offsets[i] = values.I16(2u * i);
  return !((variant == 1 || variant == 2) && offsets[2] != 0);
}

// Which limit pair an entry type uses: 0 skips the entry, -1 refuses the chunk.
int CtcnLimitOfType(uint32_t type) {
  // The result is one-based, so that 0 is free to mean skip. Only types 1 to 5 get a limit, which
  // keeps the index type - 1 in ParseCtcnChunk between 0 and 4. Types 6, 17 to 19, 22 and those
  // from 24 up refuse the chunk.
  switch (type) {
    case 1: case 4: return 1;
    case 2: case 5: return 2;
    case 3: return 3;
    case 0: case 20: case 21: case 23: return 0;
    default: return (type >= 7 && type <= 16) ? 0 : -1;
  }
}

bool ParseCtcnChunk(AdjustmentPart& part, Bytes chunk) {
  part = {};
  if (!chunk) return true;
  constexpr uint64_t kTypesAt = 8;
  if (!chunk.Holds(0, kTypesAt)) return Reject(kLeadsOutside);
  const int32_t entries = chunk.I16(4);
  if (entries < 0) return false;
  const uint64_t count = static_cast<uint64_t>(entries);
  // Behind the type bytes lie 12 bytes of limits, then 8 bytes of breakpoints and 12 bytes of
  // offsets per entry. With 2 entries the types start at 8, the limits at 10, the breakpoints at
  // 22 and the offsets at 38, and the chunk needs 62 bytes.
  const uint64_t quadsAt = 20 + count;
  const uint64_t valuesAt = 20 + 9 * count;
  if (!chunk.Holds(0, valuesAt + 12 * count)) return Reject(kLeadsOutside);
  part.format = chunk.U8(6);
  part.variant = chunk.U8(7);
  if (part.format != 4) return false;
  // The limits must be read before the loop, which tests each breakpoint against them.
  if (!ReadCtcnLimits(part.limits, chunk.From(kTypesAt + count))) return false;
  for (uint64_t i = 0; i < count; ++i) {
    const uint32_t type = chunk.U8(kTypesAt + i);
    const int limit = CtcnLimitOfType(type);
    if (limit < 0) return false;
    // A skipped entry still takes up its place in both arrays, which is why they are indexed by i
    // and not by a count of the entries used. If a type occurs twice, the later entry overwrites
    // the earlier.
    if (limit == 0) continue;
    const CtcnLimitPair pair = part.limits[limit - 1];
    if (!ReadCtcnQuad(part.breakpoints[type - 1], chunk.From(quadsAt + 8 * i), pair)) return false;
    if (!ReadCtcnValues(part.offsets[type - 1], chunk.From(valuesAt + 12 * i), part.variant)) {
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
  // Without a level table the ink limit stays 0; with one but no ink value list, ParseInkdChunk
  // makes it -1.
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
  if (ReadChunkDirectory(resource, compareBytes, chunks) != 0) return nullptr;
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
  // The two gammas are compared only if both are given; a -1 on either side lets the other stand.
  if (record->greyAxis.gamma != -1 && record->gamma != -1 &&
      record->greyAxis.gamma != record->gamma) {
    return Fail(ColorTableError::GammaMismatch);
  }
  return record;
}

}  // namespace zav
