// What the colour-table tests share: a pool over the host's callbacks, the engine's ink sets, and
// colour tables written by the host's writer and loaded by the engine's reader.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/bytes.h"
#include "core/ink_sets.h"
#include "core/last_error.h"
#include "core/pool.h"
#include "host/callbacks.h"
#include "host/colour_table_writer.h"
#include "resources/colour_table_resource.h"

namespace zav::testing {

class TablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    callbacks_ = host::StandardCallbacks();
    pool_ = CreatePool(callbacks_.allocate, callbacks_.free);
    ASSERT_NE(pool_, nullptr);
    ResetLastError();
  }
  void TearDown() override {
    DestroyPool(pool_);
    ResetLastError();
  }

  const InkSetRecord* Inks(uint32_t inkSet) {
    const InkSetRecord* inks = BuildInkSetRecord(inkSet, kOutputModeOneBit, 0, pool_);
    EXPECT_NE(inks, nullptr) << "ink set " << inkSet;
    return inks;
  }

  // The order list's ink ids as colour-table ink codes.
  static std::vector<uint8_t> OrderCodes(const InkSetRecord* inks) {
    return std::vector<uint8_t>(inks->orderList->ids,
                                inks->orderList->ids + inks->orderList->count);
  }

  const ColorTableRecord* Load(const host::ColourTableDescription& description) {
    tables_.push_back(host::WriteColourTable(description));
    const std::vector<uint8_t>& bytes = tables_.back();
    const ColorTableRecord* record =
        LoadColorTableResource(Bytes(bytes.data(), bytes.size()), callbacks_.compareBytes,
                               callbacks_.toInteger, callbacks_.compareMemory, pool_);
    EXPECT_NE(record, nullptr) << "last error " << LastErrorCode();
    return record;
  }

  ClientCallbacks callbacks_{};
  MemoryPool* pool_ = nullptr;
  std::vector<std::vector<uint8_t>> tables_;  // the records point into these
};

// The identity gain pair: amounts are 256 a level.
inline host::GainPairDescription IdentityGain() { return {100, 100}; }

// The host's simple colour table with both gain pairs the identity. (Its own pairs start at 0 %,
// where the gain curve has no divisor.)
inline host::ColourTableDescription SimpleTable(uint8_t inputs,
                                                const std::vector<uint8_t>& inkCodes,
                                                size_t nodes) {
  host::ColourTableDescription description = host::SimpleColourTable(inputs, inkCodes, nodes);
  description.cdbg = IdentityGain();
  description.mdbg = IdentityGain();
  return description;
}

}  // namespace zav::testing
