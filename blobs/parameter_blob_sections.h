// The section writers of the halftone-parameter blob and what they share. Each section is measured
// with no destination, then written into a pool block of exactly that size, by the same code.
#pragma once

#include <stdint.h>

#include "blobs/blob_sources.h"
#include "blobs/byte_writer.h"
#include "blobs/parameter_blob_layout.h"
#include "core/last_error.h"

namespace zav {

struct InkSetRecord;
struct ParameterSet;

inline constexpr uint32_t kDocTypeLevelTables = 7;

// What every section writer reads. The maps are filled by the header before any writer runs.
struct ParameterBlobContext {
  HalftoneBlobHeader& header;
  const BlobSources& sources;
  const ParameterSet& params;
  const InkSetRecord* inks;
  uint32_t inkCount;    // n, at most 8
  uint32_t planeCount;  // m, halftone planes, at most 8
  uint32_t rows;        // 1 or 2
  uint32_t docType;
  MemoryPool* pool;
  uint32_t order[kBlobInks];         // packed-grid plane of each ink position; k itself past n
  uint8_t planePosition[kBlobInks];  // first halftone plane with the same plane id
  uint8_t inkPlane[kBlobInks];       // ink-list index of each halftone plane's ink
};

// A section's block, or null (when its size is 0 or memory runs out); size gets its byte count.
// fill(writer) writes the section; it runs twice, measuring and writing.
template <class Fill>
uint8_t* MakeSection(MemoryPool* pool, uint64_t& size, Fill&& fill) {
  ByteWriter measure(nullptr);
  fill(measure);
  size = measure.Length();
  if (size == 0) return nullptr;
  auto* block = static_cast<uint8_t*>(AllocateBlock(pool, size));
  if (!block) return nullptr;
  ByteWriter write(block);
  fill(write);
  return write.Length() == size ? block : nullptr;
}

// Records code and answers that nothing was written (a bare Fail would answer the code itself).
template <class Code>
uint64_t FailSections(Code code) {
  RecordError(code);
  return 0;
}

inline uint64_t AddressOf(const void* block) { return reinterpret_cast<uintptr_t>(block); }

// A writer's answer: the bytes of the sections it wrote, and whether the blob must fail (a writer
// that only finds nothing to write leaves the blob standing).
struct SectionsWritten {
  uint64_t bytes;
  bool failed;
};
inline constexpr SectionsWritten kNoSections = {0, false};
inline constexpr SectionsWritten kBlobFails = {0, true};

// Colour tables: the row's grids, curves and tables and the shared axis curve. 0 fails the blob.
uint64_t WriteBlobLutSections(const ParameterBlobContext& c);
// Dot-size triples, ink curves and the error-diffusion classes. 0 fails the blob.
uint64_t WriteBlobCurveSections(const ParameterBlobContext& c);
uint64_t WriteBlobLevelTableCurveSections(const ParameterBlobContext& c);
// Threshold matrices and cell patterns; these may write nothing and leave the blob standing.
SectionsWritten WriteBlobMatrixSections(const ParameterBlobContext& c);
SectionsWritten WriteBlobMatrixPairSections(const ParameterBlobContext& c);

}  // namespace zav
