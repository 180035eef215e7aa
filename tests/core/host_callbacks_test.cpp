/*
 * Tests the host that other tests run against: an allocator that can be told to fail and keeps a
 * ledger of its blocks, the string and memory callbacks, and a store that lends resources through
 * fetch and release. The failure plan and the ledger live outside the fixture, so it resets the
 * ledger before a test and ends planned failures after it.
 */
#include "host/callbacks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/resource_store.h"

namespace zav::host {
namespace {

class HostCallbacks : public ::testing::Test {
 protected:
  void SetUp() override { ResetMemoryLedger(); }
  // Also runs after a failed assertion, so a planned failure does not carry over into the next
  // test.
  void TearDown() override { StopFailingAllocations(); }
  // Which of `calls` allocations succeed, as a string of '+' and '-'.
  std::string Pattern(int calls) {
    std::string pattern;
    std::vector<void*> blocks;
    for (int i = 0; i < calls; ++i) {
      void* block = callbacks_.allocate(16, 1);
      pattern += block ? '+' : '-';
      blocks.push_back(block);
    }
    // The list holds the nulls of failed calls too, and they are passed to free like the rest.
    for (void* block : blocks) callbacks_.free(block);
    return pattern;
  }
  ClientCallbacks callbacks_ = StandardCallbacks();
};

TEST_F(HostCallbacks, FailsTheNthAllocationOnceOrFromThenOn) {
  FailAllocationOnce(3);
  EXPECT_EQ(Pattern(5), "++-++");
  // Counting starts afresh with the new plan: five calls went before, yet the first of these four
  // succeeds.
  FailAllocationsFrom(2);
  EXPECT_EQ(Pattern(4), "+---");
  StopFailingAllocations();
  EXPECT_EQ(Pattern(2), "++");
  // Pattern asks for 16 bytes at a time, which is over this limit.
  LimitAllocationSize(8);
  EXPECT_EQ(Pattern(1), "-");
  LimitAllocationSize(0);
}

TEST_F(HostCallbacks, LedgerCountsLiveBlocksAcrossResets) {
  void* kept = callbacks_.allocate(100, 1);
  // The reset restarts the allocation count but keeps the live block, so freeing it later is not
  // counted as an unknown free.
  ResetMemoryLedger();
  EXPECT_EQ(Ledger().liveBlocks, 1u);
  EXPECT_EQ(Ledger().allocations, 0u);
  void* zeroed = callbacks_.allocate(64, 1);
  EXPECT_EQ(std::memcmp(zeroed, std::vector<uint8_t>(64).data(), 64), 0) << "allocate zero-fills";
  callbacks_.free(zeroed);
  callbacks_.free(kept);
  EXPECT_EQ(Ledger().liveBlocks, 0u);
  EXPECT_EQ(Ledger().liveBytes, 0u);
  EXPECT_EQ(Ledger().unknownFrees, 0u);
}

TEST_F(HostCallbacks, ForEachFailingAllocationStopsAtTheFirstRunWithoutAFailure) {
  std::vector<uint64_t> seen;
  const uint64_t n = ForEachFailingAllocation(
      [&](uint64_t failing) {
        // Pattern goes on after a failed call, so each run makes three allocations, and runs 1 to
        // 3 lose one each.
        seen.push_back(failing);
        Pattern(3);
      },
      false);
  EXPECT_EQ(n, 4u) << "three allocations, so the fourth run fails none";
  EXPECT_EQ(seen, (std::vector<uint64_t>{1, 2, 3, 4}));
}

TEST_F(HostCallbacks, EveryStringAndMemoryEntryFollowsTheCLibrary) {
  char text[8] = {};
  EXPECT_EQ(callbacks_.copyString(text, "abc"), text);
  EXPECT_STREQ(text, "abc");
  EXPECT_EQ(callbacks_.stringLength("abcd"), 4u);
  EXPECT_EQ(callbacks_.compareStrings("ab", "ab"), 0);
  EXPECT_NE(callbacks_.compareStrings("ab", "ac"), 0);
  // Two bytes are compared, so the differing third one is not reached; the next check compares all
  // three.
  EXPECT_EQ(callbacks_.compareBytes("abX", "abY", 2), 0);
  EXPECT_NE(callbacks_.compareMemory("abX", "abY", 3), 0);
  EXPECT_EQ(callbacks_.toInteger("1234"), 1234);
  EXPECT_NE(callbacks_.reserved, nullptr);
  EXPECT_EQ(callbacks_.fetch, nullptr);
}

TEST(ResourceStore, CountsFetchesAndReleasesAndCatchesBadReleases) {
  ResourceStore store;
  store.Add(5, 2, {1, 2, 3});
  const ClientCallbacks c = store.Callbacks();
  uint32_t size = 0;
  EXPECT_EQ(c.fetch(c.context, &size, 5, 1), nullptr) << "another kind";
  void* first = c.fetch(c.context, &size, 5, 2);
  void* second = c.fetch(c.context, &size, 5, 2);
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, second) << "each loan has its own address";
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(store.Outstanding(), 2u);
  c.release(c.context, first);
  c.release(c.context, second);
  EXPECT_TRUE(store.Balanced());
  // A second release of the same loan counts as bad and not as a release, which is why Releases
  // stays at 2 below.
  c.release(c.context, first);
  EXPECT_EQ(store.BadReleases(), 1u);
  EXPECT_EQ(store.Fetches(5, 2), 2u);
  EXPECT_EQ(store.Releases(5, 2), 2u);
  // A request is counted even though it found nothing.
  EXPECT_EQ(store.Requests(5, 1), 1u);
}

}  // namespace
}  // namespace zav::host
