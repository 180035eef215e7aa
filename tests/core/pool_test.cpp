/*
 * Runs the memory pool against a counting host, which sees the requests the pool makes and the
 * blocks it gives back. The host's map and last request are static, so the tests share them, and
 * each test must destroy its pool to leave the map empty for the next.
 */
#include "core/pool.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

namespace {

// A host that remembers every block it handed out and what it was asked for.
struct CountingHost {
  static inline std::map<void*, uint32_t> live;
  static inline uint32_t lastRequest = 0;
  static void* Allocate(uint32_t bytes, uint32_t one) {
    lastRequest = bytes;
    void* block = calloc(bytes, one);
    live[block] = bytes;
    return block;
  }
  static void Free(void* block) {
    // erase returns 0 for a block that is no longer in the map, so a second free shows up here.
    EXPECT_EQ(live.erase(block), 1u) << "freed twice or never allocated";
    free(block);
  }
};

TEST(MemoryPool, EmptyBlockAsksForItsHeaderAndIsDistinct) {
  zav::MemoryPool* pool = zav::CreatePool(CountingHost::Allocate, CountingHost::Free);
  void* a = zav::AllocateBlock(pool, 0);
  EXPECT_EQ(CountingHost::lastRequest, zav::kBlockHeaderSize);
  void* b = zav::AllocateBlock(pool, 0);
  EXPECT_NE(a, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(zav::DestroyPool(pool), 0u);
  EXPECT_TRUE(CountingHost::live.empty());
}

TEST(MemoryPool, FreeingTheMiddleBlockKeepsTheChain) {
  zav::MemoryPool* pool = zav::CreatePool(CountingHost::Allocate, CountingHost::Free);
  void* first = zav::AllocateBlock(pool, 8);
  void* second = zav::AllocateBlock(pool, 8);
  void* third = zav::AllocateBlock(pool, 8);
  EXPECT_EQ(zav::FreeBlock(pool, second), 0u);
  // The pool itself must notice the repeated free; passing it on would trip the host's check.
  EXPECT_EQ(zav::FreeBlock(pool, second), 3102u);
  EXPECT_EQ(zav::FreeBlock(pool, nullptr), 0u);
  EXPECT_EQ(zav::FreeBlock(nullptr, first), 3101u);
  EXPECT_NE(third, nullptr);
  EXPECT_EQ(zav::DestroyPool(pool), 0u);
  EXPECT_TRUE(CountingHost::live.empty());
  EXPECT_EQ(zav::DestroyPool(nullptr), 3101u);
}

TEST(MemoryPool, RequestsThatDoNotFitThirtyTwoBitsFail) {
  zav::MemoryPool* pool = zav::CreatePool(CountingHost::Allocate, CountingHost::Free);
  // Creating the pool already made a request, so the value is cleared to show that neither call
  // below reaches the host.
  CountingHost::lastRequest = 0;
  // With the 32-byte header this makes 4294967264 + 32 = 2^32, which wraps to 0 in 32 bits.
  EXPECT_EQ(zav::AllocateBlock(pool, UINT32_MAX - 31), nullptr);
  EXPECT_EQ(zav::NewArray<uint64_t>(pool, UINT64_MAX / 4), nullptr);
  EXPECT_EQ(CountingHost::lastRequest, 0u) << "the host was asked for a wrapped size";
  zav::DestroyPool(pool);
}

TEST(MemoryPool, OwnedTemporaryGoesBackToThePool) {
  zav::MemoryPool* pool = zav::CreatePool(CountingHost::Allocate, CountingHost::Free);
  {
    auto scratch = zav::NewOwnedArray<uint32_t>(pool, 16);
    ASSERT_TRUE(scratch);
    // The pool's own record and the array; leaving the scope returns only the array.
    EXPECT_EQ(CountingHost::live.size(), 2u);
  }
  EXPECT_EQ(CountingHost::live.size(), 1u);
  zav::DestroyPool(pool);
}

}  // namespace
