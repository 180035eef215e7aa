/*
 * Turns a packed parameter block into plain bytes and passes a block without the signature through
 * untouched. UnpackParameterBlock classifies the header, has DecompressBlock fill a pool buffer
 * and, for the plane-major variant, runs InterleaveColorTable on that buffer. The re-ordering
 * finds the grid by one of two layouts and rewrites it in place through a temporary block. Results
 * are codes, with 0 for success.
 */
#include "resources/packed_block.h"

#include <string.h>

namespace zav {
namespace {

constexpr uint64_t kSignatureSize = sizeof kPackedSignature;
constexpr uint64_t kUnpackedLengthOffset = kStreamOffset;

// What the re-ordering reads of a colour table.
constexpr uint8_t kColourTableMagic[2] = {'W', 'Q'};
constexpr uint64_t kFormatOffset = 14;  // " " or "2": the old layout
constexpr uint64_t kSubFormatOffset = 15;
constexpr uint64_t kVersionOffset = 16;       // the chunked layout's version text
constexpr uint64_t kOldGridSizesOffset = 72;  // a, b, c, then the output count
constexpr uint64_t kOldNodeListsOffset = 76;
constexpr uint8_t kChunkTag[4] = {'c', 'l', 'u', 't'};
constexpr uint64_t kChunkSizesOffset = 7;

enum class Variant { NotPacked, Plain, Reordered };

// Eight bytes decide: the seven of the signature and the variant byte. A shorter block or an
// unknown variant byte counts as not packed, so the caller gets the block back instead of an
// error.
Variant VariantOf(Bytes block) {
  if (!block.Holds(0, kSignatureSize + 1)) return Variant::NotPacked;
  if (memcmp(block.data(), kPackedSignature, kSignatureSize) != 0) return Variant::NotPacked;
  const uint8_t variant = block.U8(kSignatureSize);
  if (variant == static_cast<uint8_t>(PackedVariant::Plain)) return Variant::Plain;
  if (variant == static_cast<uint8_t>(PackedVariant::PlaneMajorColourTable))
    return Variant::Reordered;
  return Variant::NotPacked;
}

// Where the grid lies in a colour table, as planes: n planes of m entries.
struct PlaneGrid {
  uint64_t start;
  uint64_t planes;  // n
  uint64_t total;   // n x m
};

bool TagAt(Bytes table, uint64_t offset, const uint8_t (&tag)[4]) {
  return table.Holds(offset, 4) && memcmp(table.data() + offset, tag, 4) == 0;
}

// The node lists, a + b + c bytes, stand between the sizes and the grid. With sizes 17, 17, 17 and
// 4 outputs the grid starts at 76 + 51 = 127 and holds 4913 x 4 = 19652 bytes.
bool LocateOldGrid(Bytes table, PlaneGrid& grid) {
  const uint8_t sub = table.U8(kSubFormatOffset);
  if (sub != '1' && sub != '2' && sub != '3') return false;
  const uint64_t a = table.U8(kOldGridSizesOffset);
  const uint64_t b = table.U8(kOldGridSizesOffset + 1);
  const uint64_t c = table.U8(kOldGridSizesOffset + 2);
  grid.planes = table.U8(kOldGridSizesOffset + 3);
  grid.total = a * b * c * grid.planes;  // at most 255^4: no overflow
  grid.start = kOldNodeListsOffset + a + b + c;
  return true;
}

bool LocateChunkedGrid(Bytes table, PlaneGrid& grid) {
  if (table.U8(kSubFormatOffset) != '5' || table.U8(kVersionOffset) != '5') return false;
  // The search goes in steps of 4 from offset 16, so a tag at any other alignment is not seen. The
  // word after the tag is the chunk's offset from the start of the table, and the tag must stand
  // there again.
  uint64_t at = kVersionOffset;
  while (table.Holds(at, 4) && !TagAt(table, at, kChunkTag)) at += 4;
  if (!table.Holds(at, 4)) return false;
  const uint64_t chunkOffset = table.U32(at + 4);
  const Bytes chunk = table.From(chunkOffset);
  if (!TagAt(chunk, 0, kChunkTag)) return false;
  const uint32_t inputs = chunk.U8(4);
  if (inputs != 3 && inputs != 4) return false;
  grid.planes = chunk.U8(5);
  uint64_t sizeSum = 0;
  uint64_t entries = 1;
  for (uint32_t i = 0; i < inputs; ++i) {
    const uint64_t size = chunk.U8(kChunkSizesOffset + i);
    sizeSum += size;
    entries *= size;
  }
  grid.total = grid.planes * entries;  // at most 255^5: no overflow
  // Between the sizes and the grid lie one byte per output and the node lists. With 3 inputs of 9
  // nodes and 4 outputs the grid starts 7 + 3 + 4 + 27 = 41 bytes into the chunk.
  grid.start = chunkOffset + kChunkSizesOffset + inputs + grid.planes + sizeSum;
  return true;
}

}  // namespace

int32_t InterleaveColorTable(uint8_t* data, uint64_t length, MemoryPool* pool) {
  constexpr auto kRefused = static_cast<int32_t>(UnpackResult::NotColourTable);
  const Bytes table(data, length);
  if (!table.Holds(0, 2) || memcmp(data, kColourTableMagic, 2) != 0) return kRefused;
  const uint8_t format = table.U8(kFormatOffset);
  PlaneGrid grid{};
  const bool found = (format == ' ' || format == '2') ? LocateOldGrid(table, grid)
                                                      : LocateChunkedGrid(table, grid);
  // The test for zero planes has to precede the remainder here and the division below.
  if (!found || grid.total > length || grid.planes == 0 || grid.total % grid.planes != 0) {
    return kRefused;
  }
  if (!table.Holds(grid.start, grid.total)) return kRefused;
  const uint64_t entries = grid.total / grid.planes;

  Owned<uint8_t> scratch = NewOwnedArray<uint8_t>(pool, grid.total);
  if (!scratch) return static_cast<int32_t>(UnpackResult::NoMemory);
  const uint8_t* planes = data + grid.start;
  // Entry e of plane j moves from j * entries + e to e * planes + j. With 3 planes of 2 entries,
  // a0 a1 b0 b1 c0 c1 becomes a0 b0 c0 a1 b1 c1. Source and target share the same bytes, hence the
  // scratch block.
  for (uint64_t e = 0; e < entries; ++e) {
    for (uint64_t j = 0; j < grid.planes; ++j) {
      scratch.get()[e * grid.planes + j] = planes[j * entries + e];
    }
  }
  memcpy(data + grid.start, scratch.get(), grid.total);
  return static_cast<int32_t>(FreeBlock(pool, scratch.Release()));
}

int32_t UnpackParameterBlock(DecompressorWorkspace* workspace, Bytes block, Bytes* out,
                             MemoryPool* pool) {
  constexpr auto kBad = static_cast<int32_t>(UnpackResult::BadBlock);
  if (!workspace || !block || !out || !pool) return kBad;
  const Variant variant = VariantOf(block);
  // No copy is made here: out refers to the caller's own bytes, whereas a packed block yields a
  // new pool block.
  if (variant == Variant::NotPacked) {
    *out = block;
    return 0;
  }
  if (!block.Holds(0, kPackedHeaderSize)) return kBad;
  const uint32_t packedLength = block.U32(kPackedLengthOffset);
  const uint32_t unpackedLength = block.U32(kUnpackedLengthOffset);

  // The sum is worked out in 64 bits; the pool refuses what does not fit its 32-bit request.
  auto* buffer =
      static_cast<uint8_t*>(AllocateBlock(pool, uint64_t{unpackedLength} + kResourceTail));
  if (!buffer) return static_cast<int32_t>(UnpackResult::NoMemory);
  // The stream never reaches past the block that fetch reported, whatever the packed length says.
  const Bytes stream = block.From(kStreamOffset);
  const Bytes input(stream.data(), packedLength < stream.size() ? packedLength : stream.size());
  if (DecompressBlock(input, buffer, unpackedLength, *workspace) == 0) return kBad;

  if (variant == Variant::Reordered) {
    const int32_t code = InterleaveColorTable(buffer, unpackedLength, pool);
    if (code != 0) return code;
  }
  *out = Bytes(buffer, unpackedLength);
  return 0;
}

}  // namespace zav
