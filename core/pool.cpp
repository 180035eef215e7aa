/*
 * Keeps every block on a singly linked chain that starts in the pool record, with the header
 * directly before the data. Adding and freeing a block both walk that chain, so their cost grows
 * with the number of live blocks.
 */
#include "core/pool.h"

namespace zav {

MemoryPool* CreatePool(AllocateFn allocate, FreeFn free) {
  if (!allocate || !free) return nullptr;
  void* record = allocate(kPoolRecordSize, 1);
  if (!record) return nullptr;
  return ::new (record) MemoryPool{nullptr, allocate, free};
}

void* AllocateBlock(MemoryPool* pool, uint64_t size) {
  if (!pool) return nullptr;
  // Comparing before adding keeps the sum from wrapping: 4294967263 is the largest size that
  // passes.
  if (size > UINT32_MAX - kBlockHeaderSize) return nullptr;
  // The chain is kept in allocation order: the new block goes after the last one.
  BlockHeader** tail = &pool->first;
  while (*tail) tail = &(*tail)->next;
  void* bytes = pool->allocate(static_cast<uint32_t>(size + kBlockHeaderSize), 1);
  if (!bytes) return nullptr;
  auto* header = ::new (bytes) BlockHeader{};
  header->next = nullptr;
  header->size = static_cast<uint32_t>(size);
  header->data = static_cast<uint8_t*>(bytes) + kBlockHeaderSize;
  *tail = header;
  return header->data;
}

uint32_t FreeBlock(MemoryPool* pool, const void* data) {
  if (!data) return 0;
  if (!pool) return static_cast<uint32_t>(PoolError::NoPool);
  // Walking the links rather than the blocks lets the first block be unlinked like the others.
  for (BlockHeader** link = &pool->first; *link; link = &(*link)->next) {
    BlockHeader* block = *link;
    if (block->data != data) continue;
    *link = block->next;
    pool->free(block);
    return 0;
  }
  return static_cast<uint32_t>(PoolError::NotABlock);
}

uint32_t DestroyPool(MemoryPool* pool) {
  if (!pool) return static_cast<uint32_t>(PoolError::NoPool);
  for (BlockHeader* block = pool->first; block;) {
    // The link lies inside the block, so it is read before the block is freed.
    BlockHeader* next = block->next;
    pool->free(block);
    block = next;
  }
  pool->free(pool);
  return 0;
}

}  // namespace zav
