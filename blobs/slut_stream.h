// The S-LUT blob: a little-endian stream of chunks {u32 tag, u32 body length, body}, each body
// padded with zeros to a multiple of 4 and, but for the plane chunks, opening with the u32 1. The
// stream runs: the grid chunk of each mode row, the axis chunk, a plane chunk per ink, the matrix
// count, matrix and matrix index chunks, an offset chunk per ink, and an end header {0, 0}.
//
// Every writer takes the position of the next chunk, null while the blob is measured, and returns
// the bytes it wrote (or would write), headers included; 0 means the blob fails.
#pragma once

#include <stdint.h>

#include "blobs/blob_sources.h"
#include "blobs/byte_writer.h"
#include "zav.h"

namespace zav {

struct InkSetRecord;
struct ParameterSet;

inline constexpr uint32_t kSlutChunkHeaderSize = 8;
inline constexpr uint32_t kSlutBodyVersion = 1;
inline constexpr uint32_t kSlutPlaneBodyVersion = 2;
inline constexpr uint32_t kNoChunk = 0;  // the answer of a body that fails

// Writes the header when at is not null; 8 either way.
uint32_t WriteSlutChunkHeader(uint8_t* at, uint32_t tag, uint32_t length);

// One chunk at position: body(writer) writes the body and answers the chunk's tag, or kNoChunk.
// The tag is asked for after the body, so a body that fails late still runs in the measuring pass.
template <class Body>
uint64_t WriteSlutChunk(uint8_t*& position, Body&& body) {
  ByteWriter writer(position ? position + kSlutChunkHeaderSize : nullptr);
  const uint32_t tag = body(writer);
  if (tag == kNoChunk) return 0;
  writer.PadTo4();
  if (writer.Length() > UINT32_MAX - kSlutChunkHeaderSize) return 0;
  const auto length = static_cast<uint32_t>(writer.Length());
  WriteSlutChunkHeader(position, tag, length);
  if (position) position += kSlutChunkHeaderSize + length;
  return uint64_t{kSlutChunkHeaderSize} + length;
}

// What the chunk writers read besides the sources.
struct SlutStreamInputs {
  const BlobSources* sources;
  const ParameterSet* params;
  const InkSetRecord* inks;
  uint32_t gridPoints;    // of the colour stage: 64, 32 or 256
  uint32_t inkSetId;      // OutputFormat word 0
  uint32_t outputMode;    // OutputFormat word 7
  uint32_t stageTag;      // 3, 4 or 17
  ZAV_CompareFn compare;  // callback slot 10
};

// The whole blob at blob (null: measure); its size, 0 on failure.
uint64_t WriteSlutBlob(uint8_t* blob, const SlutStreamInputs& inputs);

uint64_t WriteSlutGridChunk(uint8_t*& position, const ConverterHandle* handle,
                            const SlutStreamInputs& inputs, uint32_t inkCount, uint32_t row);
uint64_t WriteSlutAxisChunk(uint8_t*& position, const ConverterHandle* handle,
                            const SlutStreamInputs& inputs);
uint64_t WriteSlutPlaneChunks(uint8_t*& position, const DotSet* set, uint32_t inkCount,
                              const SlutStreamInputs& inputs);
uint64_t WriteSlutMatrixChunks(uint8_t*& position, const ScreenSetList* list,
                               const InkSetRecord* inks, int32_t inkCount);
uint64_t WriteSlutMatrixOffsetChunks(uint8_t*& position, const ScreenSetList* list,
                                     const InkSetRecord* inks, int32_t inkCount);

// A row of the ink-id tag tables: {ink id, tag}; the tables end with ink id -1.
struct SlutInkTag {
  int32_t inkId;
  uint32_t tag;
};
// The tag of the ink in table, or kNoChunk.
uint32_t FindSlutInkTag(const SlutInkTag* table, int32_t inkId);

}  // namespace zav
