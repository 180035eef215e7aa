// A pool over the stand-in host's memory, checked for leaks when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/bytes.h"
#include "core/last_error.h"
#include "core/pool.h"
#include "host/callbacks.h"

namespace zav::testing {

class PoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::ResetMemoryLedger();
    ResetLastError();
    callbacks_ = host::StandardCallbacks();
    pool_ = CreatePool(callbacks_.allocate, callbacks_.free);
    ASSERT_NE(pool_, nullptr);
  }
  void TearDown() override {
    host::StopFailingAllocations();
    EXPECT_EQ(DestroyPool(pool_), 0u);
    EXPECT_EQ(host::Ledger().liveBlocks, 0u) << "blocks left after the pool was destroyed";
    EXPECT_EQ(host::Ledger().unknownFrees, 0u);
  }

  ClientCallbacks callbacks_{};
  MemoryPool* pool_ = nullptr;
};

inline std::vector<uint8_t> BytesOf(std::string_view text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

inline std::vector<uint8_t> ViewBytes(Bytes view) {
  return std::vector<uint8_t>(view.data(), view.data() + view.size());
}

// The tail of zero bytes that follows a resource in its pool block.
inline bool ZeroTail(Bytes view, uint64_t tail) {
  for (uint64_t i = 0; i < tail; ++i) {
    if (view.data()[view.size() + i] != 0) return false;
  }
  return true;
}

}  // namespace zav::testing
