// The two table blobs that creation can leave in an instance, and their builders.
#pragma once

#include <stdint.h>

#include "core/options.h"
#include "core/pool.h"
#include "halftone/setup.h"
#include "zav.h"

namespace zav {

struct ParameterSet;
struct InkSetRecord;
struct HalftoneBlobHeader;
struct HalftoneBlobInkMap;

// What ZAV_GetSlut hands out: the blob's address and size. Both live until deletion.
struct SlutBlobRecord {
  uint8_t* blob;
  uint32_t size;
};

// The halftone-parameter blob: its header, its ink map and the size of all its sections + 600.
struct HalftoneParameterBlob {
  HalftoneBlobHeader* header;
  HalftoneBlobInkMap* inkMap;
  uint32_t totalSize;
};

// Everything a blob builder reads. The blobs go into the instance's pool.
struct BlobInputs {
  const ParameterSet* params;
  SetupInputs setup;  // the same creation arguments the halftone set-up reads
  MemoryPool* pool;
};

// The S-LUT blob of the colour stage that pipeline describes: colour grids, axis, per-ink dot-size
// tables and inverse ink curves, threshold matrices and their starts (slut_stream.h has the
// layout). Records its NotPlaneValues or DutyFactorRange code when the per-plane values are neither
// plane factors nor a valid duty-factor record. Null on any failure; creation then fails.
SlutBlobRecord* BuildSlutRecord(const BlobInputs& inputs, const SetupPipeline& pipeline);

// The halftone-parameter blob (parameter_blob_layout.h has the layout): header, ink map and one
// pool block per section, built from 64-point grids, or from level tables for document type 7.
// Records 72xx, 77xx, 78xx, 79xx or 85xx for what it refuses. Null on any failure; creation then
// fails. Threshold matrices or cell patterns that it cannot write leave the blob without them.
HalftoneParameterBlob* BuildHalftoneParameterBlob(const BlobInputs& inputs);

}  // namespace zav
