/*
 * Repeats whole converter builds while one allocation after another is made to fail, and checks
 * that each failure ends in a null handle and leaves no block behind. FailEachAllocation drives
 * the runs; the cases supply the table bytes, the ink set and a lambda that does the build. The
 * table is written once and loaded afresh into a new pool for each run, so no run sees what
 * another left half built.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/ink_sets.h"
#include "core/last_error.h"
#include "core/pool.h"
#include "host/callbacks.h"
#include "host/colour_table_writer.h"
#include "resources/colour_table_resource.h"
#include "tables/direct_ink_table.h"
#include "tables/level_table.h"
#include "tables/table_set.h"
#include "tables_fixture.h"

namespace zav {
namespace {

// Every build runs in a pool of its own with allocation n failing (once, or from then on), for
// n = 1, 2, ... until one run meets no failure. A run that meets one builds nothing, and deleting
// the pool returns every block.
template <class Build>
void FailEachAllocation(const std::vector<uint8_t>& table, uint32_t inkSet, Build build) {
  const ClientCallbacks callbacks = host::StandardCallbacks();
  // The two modes reach different paths: after a single failure later allocations succeed, so a
  // build that overlooked the null would carry on, while lasting failure also hits whatever is
  // allocated after the first.
  for (const bool fromThenOn : {false, true}) {
    uint64_t n = 1;
    for (;; ++n) {
      // Stops the loop should a build keep meeting failures however large n grows.
      ASSERT_LT(n, 10000u);
      // Taken before the pool exists, so the comparison at the end covers the pool's own blocks as
      // well as the build's.
      const uint64_t live = host::Ledger().liveBlocks;
      MemoryPool* pool = CreatePool(callbacks.allocate, callbacks.free);
      ASSERT_NE(pool, nullptr);
      const ColorTableRecord* record =
          LoadColorTableResource(Bytes(table.data(), table.size()), callbacks.compareBytes,
                                 callbacks.toInteger, callbacks.compareMemory, pool);
      const InkSetRecord* inks = BuildInkSetRecord(inkSet, kOutputModeOneBit, 0, pool);
      ASSERT_NE(record, nullptr);
      ASSERT_NE(inks, nullptr);
      // Failures are armed only after the record and the ink set are in place, so that they strike
      // the build and not its preparation.
      host::ResetMemoryLedger();
      if (fromThenOn) {
        host::FailAllocationsFrom(n);
      } else {
        host::FailAllocationOnce(n);
      }
      const bool built = build(record, inks, pool);
      const bool failed = host::Ledger().failures > 0;
      // Has to come before the next round, whose CreatePool and loading must succeed; the failure
      // count is read first.
      host::StopFailingAllocations();
      DestroyPool(pool);
      ResetLastError();
      EXPECT_EQ(host::Ledger().liveBlocks, live) << "allocation " << n;
      // Exactly one of the two must hold: a handle despite a failure and a null handle without one
      // are both errors.
      EXPECT_NE(built, failed) << "allocation " << n;
      // A build with k allocations ends the loop at n = k + 1, so the check after the loop asks
      // for at least three allocations.
      if (!failed) break;
    }
    EXPECT_GT(n, 3u) << "the build allocates";
  }
}

TEST(FailingAllocations, LeaveNoBlockBehindInTableBuilds) {
  host::ColourTableDescription description = testing::SimpleTable(3, {1, 2, 3}, 5);
  host::EgryDescription egry;
  egry.inkCodes = {1, 2, 3};
  egry.nodeList = {0, 128, 255};
  egry.values = {0, 0, 0, 100, 110, 120, 255, 255, 255};
  description.egry = egry;
  const std::vector<uint8_t> table = host::WriteColourTable(description);
  ParameterRecord record{};
  record.colourGamma = 150;
  record.colourAdjust[0] = 10;
  record.colourAdjust[2] = 20;
  OutputFormat output{};
  // Must name the same ink set as the number handed to FailEachAllocation, which builds the ink
  // record from it.
  output.inkSet = 2;
  FailEachAllocation(
      table, 2, [&](const ColorTableRecord* colour, const InkSetRecord* inks, MemoryPool* pool) {
        return CreateConverterHandle(colour, 3, 64, 1, &output, &record, "DUTY_FACTOR_MODE", 0,
                                     inks, pool) != nullptr;
      });
}

}  // namespace
}  // namespace zav

namespace zav {
namespace {

TEST(FailingAllocations, LeaveNoBlockBehindInFourInputAndLevelTables) {
  const std::vector<uint8_t> four =
      host::WriteColourTable(testing::SimpleTable(4, {1, 2, 3, 0}, 3));
  ParameterRecord record{};
  record.colourGamma = -1;
  record.levelAdjust[2] = 200;
  OutputFormat output{};
  output.inkSet = 1;
  FailEachAllocation(
      four, 1, [&](const ColorTableRecord* colour, const InkSetRecord* inks, MemoryPool* pool) {
        return CreateConverterHandle(colour, 4, 32, 1, &output, &record, "DUTY_FACTOR_MODE", 0,
                                     inks, pool) != nullptr;
      });

  host::ColourTableDescription levels;
  host::AbwpDescription abwp;
  abwp.inkCodes = {1, 2, 3, 0};
  abwp.levelKeys = {0, 1, 2};
  abwp.levels = {0, 0, 0, 0, 100, 100, 100, 100, 255, 255, 255, 255};
  levels.abwp = abwp;
  levels.ctcn = host::CtcnDescription{};
  levels.inkd = host::InkdDescription{{{20, 200}}};
  // The lambdas capture the record by reference, so this change reaches the second build only, on
  // top of the words set for the first.
  record.levelAdjust[0] = 30;  // a colour balance
  const std::vector<uint8_t> grey = host::WriteColourTable(levels);
  FailEachAllocation(
      grey, 1, [&](const ColorTableRecord* colour, const InkSetRecord* inks, MemoryPool* pool) {
        return CreateConverterHandle(colour, 17, 256, 1, &output, &record, "DUTY_FACTOR_MODE", 0,
                                     inks, pool) != nullptr;
      });
}

}  // namespace
}  // namespace zav
