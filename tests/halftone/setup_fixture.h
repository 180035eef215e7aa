// What the set-up tests share: a pool over the host's callbacks that must come back empty, ink
// sets written out by hand, and dot-size tables built from readable rows.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "core/ink_sets.h"
#include "core/last_error.h"
#include "core/pool.h"
#include "halftone/dot_size_tables.h"
#include "host/callbacks.h"

namespace zav::testing {

class PoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::ResetMemoryLedger();
    callbacks_ = host::StandardCallbacks();
    pool_ = CreatePool(callbacks_.allocate, callbacks_.free);
    ASSERT_NE(pool_, nullptr);
    liveAtStart_ = host::Ledger().liveBlocks;
    ResetLastError();
  }
  void TearDown() override {
    host::StopFailingAllocations();
    DestroyPool(pool_);
    ResetLastError();
  }
  // Blocks of the pool alive now, the pool record excluded.
  uint64_t LiveBlocks() const { return host::Ledger().liveBlocks - liveAtStart_; }

  ClientCallbacks callbacks_{};
  MemoryPool* pool_ = nullptr;
  uint64_t liveAtStart_ = 0;
};

// An ink set whose planes carry the given ink ids with the given dot-size counts, processed,
// separated and halftoned in ink-list order.
struct TestInks {
  InkList list{};
  InkSetRecord record{};

  TestInks(std::initializer_list<int32_t> ids, uint32_t sizes) {
    for (const int32_t id : ids) {
      const int32_t p = list.count++;
      list.ids[p] = id;
      record.dotLevels[p] = sizes;
      record.processingOrder[p] = p;
      record.outputCodes[p] = id;
      record.halftonePlanes[p] = id;
    }
    for (int32_t p = list.count; p < kMaxInks; ++p) {
      record.processingOrder[p] = -1;
      record.outputCodes[p] = -1;
      record.halftonePlanes[p] = -1;
    }
    record.inkList = &list;
    record.orderList = &list;
    record.outputCount = list.count;
    record.halftonePlaneCount = list.count;
  }
  TestInks(const TestInks&) = delete;
  TestInks& operator=(const TestInks&) = delete;
  const InkSetRecord* operator->() const { return &record; }
  const InkSetRecord* get() const { return &record; }
};

// rows[level][size] into table, with ids; the amounts are a block of pool.
inline void FillTable(DotSeparationTable& table, const std::vector<std::vector<uint32_t>>& rows,
                      std::initializer_list<uint32_t> ids, MemoryPool* pool) {
  table.levels = static_cast<uint32_t>(rows.size());
  table.sizes = static_cast<uint32_t>(ids.size());
  uint32_t k = 0;
  for (const uint32_t id : ids) table.sizeId[k++] = id;
  table.amounts = NewArray<uint32_t>(pool, table.AmountCount());
  for (uint32_t l = 0; l < table.levels; ++l)
    for (uint32_t s = 0; s < table.sizes; ++s) table.Row(l)[s] = rows[l][s];
}

// levels rows of one size whose amount at level l is amount(l).
template <class Amount>
std::vector<std::vector<uint32_t>> OneSizeRows(uint32_t levels, Amount amount) {
  std::vector<std::vector<uint32_t>> rows(levels);
  for (uint32_t l = 0; l < levels; ++l) rows[l] = {static_cast<uint32_t>(amount(l))};
  return rows;
}

inline std::vector<uint32_t> Amounts(const DotSeparationTable& table) {
  return std::vector<uint32_t>(table.amounts, table.amounts + table.AmountCount());
}

}  // namespace zav::testing
