/*
 * Brings resource bytes from the host into the pool and keeps them in a linked list that is
 * searched before the host is asked. A fetch goes through FindCached, the host's entry and
 * IntoPool, and a cache node is made once the bytes are in the pool. The host's block is held no
 * longer than that conversion. The cache owns the pool blocks, so the views handed out end with
 * FreeResourceSource.
 */
#include "resources/resource_source.h"

#include "core/last_error.h"
#include "resources/packed_block.h"

namespace zav {
namespace {

// Hands the host's block back when it leaves scope: exactly once, on every path after the fetch.
class HostBlock {
 public:
  HostBlock(const ResourceSource& source, void* block) : source_(source), block_(block) {}
  HostBlock(const HostBlock&) = delete;
  HostBlock& operator=(const HostBlock&) = delete;
  ~HostBlock() { source_.release(source_.context, block_); }

 private:
  const ResourceSource& source_;
  void* block_;
};

// A node whose data is null counts as a miss and ends the search, so the host is asked again.
const ResourceCacheNode* FindCached(const ResourceSource& source, uint32_t id) {
  for (const ResourceCacheNode* node = source.cache; node; node = node->next) {
    if (node->id == id) return node->data ? node : nullptr;
  }
  return nullptr;
}

// The resource's bytes as a pool block: unpacked, or copied with the host's copy entry. Both end in
// kResourceTail zero bytes.
Bytes IntoPool(ResourceSource& source, Bytes fetched) {
  Bytes unpacked;
  if (UnpackParameterBlock(source.workspace, fetched, &unpacked, source.pool) != 0) return {};
  // A view with the input's own address still points at the host's memory, so it has to be copied
  // before HostBlock gives that memory back.
  if (unpacked.data() != fetched.data()) return unpacked;
  // size + 24 is worked out in 64 bits; the pool refuses what does not fit its 32-bit request.
  auto* copy = static_cast<uint8_t*>(AllocateBlock(source.pool, fetched.size() + kResourceTail));
  if (!copy) return {};
  source.copy(copy, fetched.data(), static_cast<uint32_t>(fetched.size()));
  return Bytes(copy, fetched.size());
}

}  // namespace

ResourceSource* CreateResourceSource(ZAV_FetchFn fetch, ZAV_ReleaseFn release, void* context,
                                     ZAV_CopyFn copy, MemoryPool* pool) {
  if (!fetch || !release || !copy || !pool) return nullptr;
  Owned<ResourceSource> source = NewOwned<ResourceSource>(pool);
  if (!source) return nullptr;
  DecompressorWorkspace* workspace = New<DecompressorWorkspace>(pool);
  if (!workspace) return nullptr;
  *source = ResourceSource{nullptr, workspace, fetch, release, context, copy, pool};
  return source.Release();
}

FetchedResource FetchResourceOrAbsent(ResourceSource& source, uint32_t id, uint32_t kind) {
  if (const ResourceCacheNode* cached = FindCached(source, id)) {
    return {Bytes(cached->data, cached->size), false};
  }
  uint32_t size = 0;
  void* block = source.fetch(source.context, &size, id, kind);
  if (!block) return {Bytes(), true};
  Bytes data;
  {
    // The inner scope ends the loan before the cache node is allocated, so a failure there has
    // just the pool block to give back.
    const HostBlock lent(source, block);
    data = IntoPool(source, Bytes(static_cast<const uint8_t*>(block), size));
  }
  // absent stays false here: the host had the resource, but its bytes did not reach the pool.
  if (!data) return {};

  ResourceCacheNode* node = New<ResourceCacheNode>(source.pool);
  if (!node) {
    FreeBlock(source.pool, data.data());
    return {};
  }
  *node = ResourceCacheNode{source.cache, id, data.data(), data.size()};
  source.cache = node;
  return {data, false};
}

uint32_t FreeResourceSource(ResourceSource* source) {
  if (!source) return CodeOf(ResourceSourceError::NoSource);
  MemoryPool* pool = source->pool;
  if (!source->workspace || !pool) return CodeOf(ResourceSourceError::NoWorkspace);
  if (const uint32_t code = FreeBlock(pool, source->workspace)) return code;
  source->workspace = nullptr;
  // The head moves on before its node is freed, since next lives inside that node.
  while (ResourceCacheNode* node = source->cache) {
    if (const uint32_t code = FreeBlock(pool, node->data)) return code;
    source->cache = node->next;
    if (const uint32_t code = FreeBlock(pool, node)) return code;
  }
  return FreeBlock(pool, source);
}

}  // namespace zav
