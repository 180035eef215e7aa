// The one road by which resource bytes come in. The source asks the host's fetch entry for a
// resource by (id, kind), unpacks or copies it into the pool, hands the host's block back at once
// and keeps the result, so that a resource named many times is fetched once.
//
// The cache is keyed by id alone: a later fetch of the same id under another kind returns the first
// block without asking the host. The matrix-id reader relies on this.
#pragma once

#include <stdint.h>

#include "core/bytes.h"
#include "core/pool.h"
#include "resources/decompressor.h"
#include "zav.h"

namespace zav {

struct ResourceCacheNode {
  ResourceCacheNode* next;
  uint32_t id;
  const uint8_t* data;  // a pool block of size + kResourceTail bytes
  uint64_t size;        // what fetch reported, or the unpacked length
};

struct ResourceSource {
  ResourceCacheNode* cache;  // newest first
  DecompressorWorkspace* workspace;
  ZAV_FetchFn fetch;
  ZAV_ReleaseFn release;
  void* context;
  ZAV_CopyFn copy;
  MemoryPool* pool;
};

// Resource kinds as the host's fetch entry is asked for them.
enum class ResourceKind : uint32_t {
  ModeTable = 0,
  ColorTable = 1,
  DotSeparation = 2,
  InkParams = 3,
  InkValueDirectory = 4,
  MatrixIdTable = 5,
  ThresholdMatrix = 6,
  MatrixOffsets = 7,
};

enum class ResourceSourceError : uint32_t {
  NoWorkspace = 3202,
  NoSource = 3203,
};

// Null (nothing recorded) when fetch, release, copy or pool is missing or memory runs out; the
// context may be null.
ResourceSource* CreateResourceSource(ZAV_FetchFn fetch, ZAV_ReleaseFn release, void* context,
                                     ZAV_CopyFn copy, MemoryPool* pool);

// What a fetch came to. absent tells a resource the host does not have from one that it has but
// that could not be unpacked or copied.
struct FetchedResource {
  Bytes bytes;  // bounded by the size that fetch reported, or by the unpacked length
  bool absent;  // fetch returned null
};

// The resource's bytes in the pool (they stay valid while the source lives), or an empty view.
// Records nothing: the callers record their own codes.
FetchedResource FetchResourceOrAbsent(ResourceSource& source, uint32_t id, uint32_t kind);
inline Bytes FetchResource(ResourceSource& source, uint32_t id, uint32_t kind) {
  return FetchResourceOrAbsent(source, id, kind).bytes;
}

// Frees the workspace, every cached block and node, and the source record. Returns 0, NoSource for
// a null source, NoWorkspace for a source without workspace or pool, or the pool's code. Records
// nothing.
uint32_t FreeResourceSource(ResourceSource* source);

}  // namespace zav
