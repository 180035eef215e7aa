// Packed parameter blocks: a 16-byte header (signature, variant, packed and unpacked lengths) and a
// compressed stream. A block without the signature is used as it stands.
#pragma once

#include <stdint.h>

#include "core/bytes.h"
#include "core/pool.h"
#include "resources/decompressor.h"

namespace zav {

inline constexpr uint8_t kPackedSignature[7] = {0x7A, 0xCF, 0x86, 0x5C, 0x7D, 0x90, 0x3C};
enum class PackedVariant : uint8_t {
  Plain = 0xB9,
  PlaneMajorColourTable =
      0xBA,  // the colour table's grid is re-ordered entry by entry after unpacking
};
inline constexpr uint64_t kPackedLengthOffset = 8;
inline constexpr uint64_t kStreamOffset = 12;  // the stream begins with the unpacked length
inline constexpr uint64_t kPackedHeaderSize = 16;
// Every block the source keeps ends in this many zero bytes: the text readers stop at a 0 byte.
inline constexpr uint64_t kResourceTail = 24;

// Return values only; none is recorded.
enum class UnpackResult : int32_t {
  Ok = 0,
  BadBlock = -200,  // a missing argument, a header cut short, or a stream that does not decode
  NotColourTable = -300,  // a plane-major block whose contents are no re-orderable colour table
  NoMemory = 3201,
};

// The block to use: block itself when it is not packed, else its unpacked bytes (a pool block of
// the unpacked length + kResourceTail, zero-filled). Returns UnpackResult codes, or the code of
// freeing the re-ordering's temporary.
int32_t UnpackParameterBlock(DecompressorWorkspace* workspace, Bytes block, Bytes* out,
                             MemoryPool* pool);

// Re-orders the grid of the colour table in the first length bytes of table from n planes of m
// entries into m entries of n bytes.
int32_t InterleaveColorTable(uint8_t* table, uint64_t length, MemoryPool* pool);

}  // namespace zav
