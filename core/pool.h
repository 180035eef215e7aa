// The instance's memory pool: every object is a block of it, chained in allocation order and
// handed back to the host when the instance is deleted.
#pragma once

#include <stdint.h>

#include <new>
#include <type_traits>

#include "zav.h"

namespace zav {

using AllocateFn = ZAV_AllocateFn;
using FreeFn = ZAV_FreeFn;

// The host gets size + kBlockHeaderSize bytes for each block; the header comes first.
struct BlockHeader {
  BlockHeader* next;
  void* data;
  uint32_t size;
  uint32_t unused;
  uint64_t reserved;
};
inline constexpr uint32_t kBlockHeaderSize = 32;
static_assert(sizeof(BlockHeader) == kBlockHeaderSize);

// The pool record itself is a bare host allocation of three pointers, not a block of its chain.
struct MemoryPool {
  BlockHeader* first;
  AllocateFn allocate;
  FreeFn free;
};
inline constexpr uint32_t kPoolRecordSize = 24;
static_assert(sizeof(MemoryPool) == kPoolRecordSize);

enum class PoolError : uint32_t {
  NoPool = 3101,
  NotABlock = 3102,
};

// Makes a pool over the host's two memory entries; null when either is missing or the record
// cannot be allocated.
MemoryPool* CreatePool(AllocateFn allocate, FreeFn free);

// The block's data, zero-filled by the host, or null. A size whose request (size + 32) does not
// fit the host's 32-bit count fails.
void* AllocateBlock(MemoryPool* pool, uint64_t size);
uint32_t FreeBlock(MemoryPool* pool, const void* data);
uint32_t DestroyPool(MemoryPool* pool);

// Pool objects are never destroyed: the pool returns their bytes. So they must be plain.
template <class T>
concept PoolObject = std::is_trivially_destructible_v<T>;

template <PoolObject T>
T* New(MemoryPool* pool) {
  void* bytes = AllocateBlock(pool, sizeof(T));
  return bytes ? ::new (bytes) T{} : nullptr;
}

// count objects; the byte count is worked out in 64 bits, so it cannot wrap.
template <PoolObject T>
T* NewArray(MemoryPool* pool, uint64_t count) {
  if (count > UINT64_MAX / sizeof(T)) return nullptr;
  void* bytes = AllocateBlock(pool, count * sizeof(T));
  if (!bytes) return nullptr;
  T* items = static_cast<T*>(bytes);
  for (uint64_t i = 0; i < count; ++i) ::new (items + i) T{};
  return items;
}

// A temporary block that goes back to the pool when it leaves scope, unless released.
template <class T>
class Owned {
 public:
  Owned() = default;
  Owned(MemoryPool* pool, T* object) : pool_(pool), object_(object) {}
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  Owned(Owned&& other) noexcept : pool_(other.pool_), object_(other.Release()) {}
  Owned& operator=(Owned&& other) noexcept {
    if (this != &other) {
      Reset();
      pool_ = other.pool_;
      object_ = other.Release();
    }
    return *this;
  }
  ~Owned() { Reset(); }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }

  T* Release() {
    T* object = object_;
    object_ = nullptr;
    return object;
  }
  void Reset() {
    if (object_) FreeBlock(pool_, object_);
    object_ = nullptr;
  }

 private:
  MemoryPool* pool_ = nullptr;
  T* object_ = nullptr;
};

template <PoolObject T>
Owned<T> NewOwned(MemoryPool* pool) {
  return Owned<T>(pool, New<T>(pool));
}

template <PoolObject T>
Owned<T> NewOwnedArray(MemoryPool* pool, uint64_t count) {
  return Owned<T>(pool, NewArray<T>(pool, count));
}

}  // namespace zav
