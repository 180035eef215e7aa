// The two table blobs that creation can leave in an instance, and their builders.
#pragma once

#include <stdint.h>

#include "engine/core/options.h"
#include "engine/core/pool.h"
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

// Null on any failure; creation then fails.
SlutBlobRecord* BuildSlutRecord(const BlobInputs& inputs, const SetupPipeline& pipeline);
HalftoneParameterBlob* BuildHalftoneParameterBlob(const BlobInputs& inputs);

}  // namespace zav
