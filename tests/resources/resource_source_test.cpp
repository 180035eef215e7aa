/*
 * Exercises a source that fetches resources from a host by id and kind, copies or unpacks them
 * into pool memory, hands the host's block back and keeps the result for later requests. A
 * counting store plays the host, so the tests can compare requests, fetches and releases with what
 * the source returned. The fixture opens the pool before a source is made and checks the store's
 * balance before the pool is destroyed. Views returned by a fetch point into blocks owned by the
 * source, so they are read before the source is freed.
 */
#include "resources/resource_source.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/packer.h"
#include "host/resource_store.h"
#include "resource_source_fixture.h"
#include "resources/packed_block.h"

namespace zav {
namespace {

using testing::BytesOf;
using testing::ViewBytes;
using testing::ZeroTail;

class ResourceSourceTest : public testing::PoolTest {
 protected:
  void SetUp() override {
    PoolTest::SetUp();
    // Served buffers have no slack, so a read past the end of a resource leaves its allocation,
    // where a memory checker can see it.
    store_.ServeExactSize(true);
  }
  void TearDown() override {
    EXPECT_TRUE(store_.Balanced())
        << store_.Outstanding() << " outstanding, " << store_.BadReleases() << " bad releases";
    PoolTest::TearDown();
  }
  // Takes the callbacks from the store, not from callbacks_, so that fetches and releases are
  // counted there. The source lives in pool_, and the caller frees it.
  ResourceSource* Create() {
    const ClientCallbacks c = store_.Callbacks();
    return CreateResourceSource(c.fetch, c.release, c.context, c.copy, pool_);
  }

  host::ResourceStore store_;
};

TEST_F(ResourceSourceTest, NeedsFetchReleaseCopyAndPoolButNoContext) {
  const ClientCallbacks c = store_.Callbacks();
  // Each refused call leaves out one argument and keeps the other four, so the null result can be
  // laid to that argument.
  EXPECT_EQ(CreateResourceSource(nullptr, c.release, c.context, c.copy, pool_), nullptr);
  EXPECT_EQ(CreateResourceSource(c.fetch, nullptr, c.context, c.copy, pool_), nullptr);
  EXPECT_EQ(CreateResourceSource(c.fetch, c.release, c.context, nullptr, pool_), nullptr);
  EXPECT_EQ(CreateResourceSource(c.fetch, c.release, c.context, c.copy, nullptr), nullptr);
  ResourceSource* source = CreateResourceSource(c.fetch, c.release, nullptr, c.copy, pool_);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(FreeResourceSource(source), 0u);
}

TEST_F(ResourceSourceTest, CopiesAResourceAndHandsTheHostsBlockBack) {
  const std::vector<uint8_t> text = BytesOf("Halftone,Media\n1,2\n");
  store_.Add(0, 0, text);
  ResourceSource* source = Create();
  const FetchedResource fetched = FetchResourceOrAbsent(*source, 0, 0);
  ASSERT_TRUE(fetched.bytes);
  EXPECT_FALSE(fetched.absent);
  EXPECT_EQ(ViewBytes(fetched.bytes), text);
  EXPECT_TRUE(ZeroTail(fetched.bytes, kResourceTail)) << "text readers need a 0 after the resource";
  EXPECT_EQ(store_.Fetches(0, 0), 1u);
  // The release is counted while the source is still alive: the host gets its block back during
  // the fetch, not when the source is freed.
  EXPECT_EQ(store_.Releases(0, 0), 1u);
  EXPECT_EQ(FreeResourceSource(source), 0u);
}

// The second request names another kind but gets the bytes of the first, and the host is not
// asked. Resources of two kinds under one id therefore cannot both be read through one source.
TEST_F(ResourceSourceTest, CacheIsKeyedByIdAlone) {
  store_.Add(40, 5, BytesOf("matrix-id table"));
  store_.Add(40, 6, BytesOf("a matrix"));
  ResourceSource* source = Create();
  const Bytes first = FetchResource(*source, 40, 5);
  const Bytes again = FetchResource(*source, 40, 6);
  EXPECT_EQ(first.data(), again.data());
  EXPECT_EQ(first.size(), again.size());
  EXPECT_EQ(store_.Requests(40, 6), 0u);
  EXPECT_EQ(store_.TotalFetches(), 1u);
  FreeResourceSource(source);
}

TEST_F(ResourceSourceTest, UnpacksPackedResources) {
  const std::vector<uint8_t> table = BytesOf("a table that packs, a table that packs well");
  store_.Add(7, 1, host::PackBlock(table));
  ResourceSource* source = Create();
  const Bytes bytes = FetchResource(*source, 7, 1);
  EXPECT_EQ(ViewBytes(bytes), table);
  EXPECT_TRUE(ZeroTail(bytes, kResourceTail));
  EXPECT_EQ(store_.Releases(7, 1), 1u);
  FreeResourceSource(source);
}

// Absent and failed both give no bytes; only absent means the host has none. Neither is cached.
TEST_F(ResourceSourceTest, TellsAbsentFromFailedAndAsksAgainAfterEither) {
  std::vector<uint8_t> broken = host::PackBlock(BytesOf("x"));
  // Keeps the first 16 bytes of a real packed block and replaces what follows, so the host's fetch
  // succeeds and it is the unpacking that fails.
  broken.resize(16);
  broken.insert(broken.end(), {0xBC, 0x00});  // the refusal symbol
  store_.Add(991, 4, broken);
  ResourceSource* source = Create();
  // A kept result would answer the second attempt without the host, so the counts of 2 below show
  // that neither outcome was cached.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const FetchedResource missing = FetchResourceOrAbsent(*source, 5, 1);
    EXPECT_FALSE(missing.bytes);
    EXPECT_TRUE(missing.absent);
    const FetchedResource failed = FetchResourceOrAbsent(*source, 991, 4);
    EXPECT_FALSE(failed.bytes);
    EXPECT_FALSE(failed.absent);
  }
  // Requests also counts calls the host could not serve, which is why the missing resource is
  // followed by it and the broken one by Fetches.
  EXPECT_EQ(store_.Requests(5, 1), 2u);
  EXPECT_EQ(store_.Fetches(991, 4), 2u);
  EXPECT_EQ(store_.Releases(991, 4), 2u);
  EXPECT_EQ(LastErrorCode(), 0u) << "the source records nothing";
  FreeResourceSource(source);
}

// A host whose reported size does not fit the pool's 32-bit request once the tail is added.
uint8_t gSmallBlock[16] = "not packed";
uint32_t gSmallReleases = 0;
// Reports 4294967280 bytes for a block of 16. That is 16 short of 2^32, so adding a tail of 16 or
// more wraps a 32-bit sum to a tiny number.
void* FetchHuge(void*, uint32_t* size, uint32_t, uint32_t) {
  *size = 0xFFFFFFF0u;
  return gSmallBlock;
}
void ReleaseSmall(void*, void*) { ++gSmallReleases; }

TEST_F(ResourceSourceTest, SizesThatWrapFailTheFetch) {
  ResourceSource* source =
      CreateResourceSource(FetchHuge, ReleaseSmall, nullptr, callbacks_.copy, pool_);
  ASSERT_NE(source, nullptr);
  gSmallReleases = 0;
  // Taken after the source exists, so an allocation made by the fetch itself would show.
  const uint64_t allocations = host::Ledger().allocations;
  const FetchedResource fetched = FetchResourceOrAbsent(*source, 1, 1);
  EXPECT_FALSE(fetched.bytes);
  EXPECT_FALSE(fetched.absent);
  EXPECT_EQ(gSmallReleases, 1u);
  EXPECT_EQ(host::Ledger().allocations, allocations) << "the host was asked for a wrapped size";
  FreeResourceSource(source);
}

// Fail allocation 1, 2, 3, ... once and from then on: every fetch either gives the whole resource
// or nothing, every fetched block goes back once, and the pool holds everything else.
TEST_F(ResourceSourceTest, RunningOutOfMemoryFailsCleanly) {
  const std::vector<uint8_t> plain = BytesOf("plain bytes of a resource");
  const std::vector<uint8_t> packed = BytesOf("packed bytes, packed bytes, packed bytes");
  store_.Add(1, 1, plain);
  store_.Add(2, 2, host::PackBlock(packed));
  const uint64_t baseline = host::Ledger().liveBlocks;
  for (const bool fromThenOn : {false, true}) {
    const uint64_t calls = host::ForEachFailingAllocation(
        [&](uint64_t) {
          // A pool for each round puts its creation among the allocations that can fail, and
          // destroying it must bring the ledger back to the baseline.
          MemoryPool* pool = CreatePool(callbacks_.allocate, callbacks_.free);
          if (!pool) return;
          const ClientCallbacks c = store_.Callbacks();
          if (ResourceSource* source =
                  CreateResourceSource(c.fetch, c.release, c.context, c.copy, pool)) {
            const Bytes first = FetchResource(*source, 1, 1);
            const Bytes second = FetchResource(*source, 2, 2);
            if (first) {
              EXPECT_EQ(ViewBytes(first), plain);
            }
            if (second) {
              EXPECT_EQ(ViewBytes(second), packed);
            }
            // Without this check a source that returned nothing in every round would pass.
            if (host::Ledger().failures == 0) {
              EXPECT_TRUE(first && second);
            }
            EXPECT_EQ(FreeResourceSource(source), 0u);
          }
          EXPECT_TRUE(store_.Balanced());
          DestroyPool(pool);
          EXPECT_EQ(host::Ledger().liveBlocks, baseline);
        },
        fromThenOn);
    EXPECT_GT(calls, 5u);
  }
}

// Each cut of a packed block, served from a buffer of exactly its size, gives nothing or bytes of
// the unpacked length: the decoder reads no byte past the block, whatever its header says.
TEST_F(ResourceSourceTest, EveryTruncatedPackedBlockIsRefusedOrWhole) {
  const std::vector<uint8_t> data = BytesOf("WQ truncated table, truncated table, truncated");
  for (const auto variant : {host::PackVariant::Plain, host::PackVariant::PlaneMajorColourTable}) {
    const std::vector<uint8_t> block = host::PackBlock(data, variant);
    for (size_t size = 0; size < block.size(); ++size) {
      store_.Add(3, 1,
                 std::vector<uint8_t>(block.begin(), block.begin() + static_cast<long>(size)));
      // A new source for each cut, since the id stays the same and a cached result would hide the
      // next cut.
      ResourceSource* source = Create();
      const Bytes bytes = FetchResource(*source, 3, 1);
      // A cut shorter than the header may not be recognised as packed and can come back as it
      // stands, so its length is not compared.
      if (size >= kPackedHeaderSize && bytes) {
        EXPECT_EQ(bytes.size(), data.size()) << "cut at " << size;
      }
      FreeResourceSource(source);
    }
  }
}

TEST_F(ResourceSourceTest, FreeingFreesEveryBlockOfTheSource) {
  store_.Add(1, 1, BytesOf("one"));
  store_.Add(2, 1, host::PackBlock(BytesOf("two two two")));
  // Taken before the source is made, so the source's own blocks count as well as the two cached
  // copies.
  const uint64_t before = host::Ledger().liveBlocks;
  ResourceSource* source = Create();
  FetchResource(*source, 1, 1);
  FetchResource(*source, 2, 1);
  EXPECT_EQ(FreeResourceSource(source), 0u);
  EXPECT_EQ(host::Ledger().liveBlocks, before);
  EXPECT_EQ(FreeResourceSource(nullptr), CodeOf(ResourceSourceError::NoSource));
}

}  // namespace
}  // namespace zav
