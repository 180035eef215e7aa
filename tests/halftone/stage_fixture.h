// What the halftone stage tests share: a pool that must come back empty, hand-made threshold
// matrices and dot-size tables, and a reference of the matrix walk worked out from its definition.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/core/ink_sets.h"
#include "engine/core/last_error.h"
#include "engine/core/pool.h"
#include "halftone/dot_size_tables.h"
#include "halftone/screen_matrices.h"
#include "host/callbacks.h"

namespace zav::testing {

class StagePoolTest : public ::testing::Test {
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
  uint64_t LiveBlocks() const { return host::Ledger().liveBlocks - liveAtStart_; }

  ClientCallbacks callbacks_{};
  MemoryPool* pool_ = nullptr;
  uint64_t liveAtStart_ = 0;
};

// A row-layout matrix of 16-bit cells: value(x, y) + 8192, each stored row continued by four cells
// into the tile to the right.
struct TestMatrix {
  std::vector<uint16_t> cells;
  std::vector<uint16_t> values;  // width x height matrix values, row by row
  ThresholdMatrix matrix{};

  TestMatrix(uint32_t width, uint32_t height, uint32_t shiftX, uint32_t shiftY,
             std::vector<uint16_t> matrixValues)
      : values(std::move(matrixValues)) {
    const uint32_t stride = width + 4;
    cells.resize(uint64_t{stride} * height);
    for (uint32_t y = 0; y < height; ++y) {
      for (uint32_t x = 0; x < stride; ++x) {
        // The continuation: as many tiles to the right as it needs, each one shiftY further down.
        const uint32_t tiles = x / width;
        const uint32_t row = static_cast<uint32_t>((y + uint64_t{tiles} * shiftY) % height);
        cells[uint64_t{y} * stride + x] =
            static_cast<uint16_t>(values[uint64_t{row} * width + x % width] + kThresholdBias);
      }
    }
    matrix = ThresholdMatrix{width, height, shiftX, shiftY, cells.data(), stride, 2};
  }
  uint16_t Value(uint64_t x, uint64_t y) const { return values[y * matrix.width + x]; }
};

// A random number below n.
inline uint32_t Below(std::mt19937& random, uint64_t n) {
  return static_cast<uint32_t>(random() % n);
}

inline std::vector<uint16_t> RandomMatrixValues(uint32_t count, std::mt19937& random) {
  std::vector<uint16_t> values(count);
  for (uint16_t& v : values) v = static_cast<uint16_t>(Below(random, 4096));
  return values;
}

// The matrix value of dot x on matrix line v, for a walk that starts at dot start: the start is
// placed by the tile shifts, and from there each tile edge the walk crosses moves it shiftY rows
// down. Worked in 128 bits.
inline uint16_t ReferenceMatrixValue(const TestMatrix& m, MatrixOffset offset, int64_t v,
                                     int64_t start, int64_t x) {
  using Wide = __int128;
  const Wide w = m.matrix.width, h = m.matrix.height;
  const Wide across = Wide{offset.x} + start;
  const Wide down = Wide{offset.y} + v;
  const Wide col0 = ((down / h) * m.matrix.shiftX + across) % w;
  const Wide row0 = ((across / w) * m.matrix.shiftY + down) % h;
  const Wide c = col0 + (x - start);
  const Wide row = (row0 + (c / w) * m.matrix.shiftY) % h;
  return m.Value(static_cast<uint64_t>(c % w), static_cast<uint64_t>(row));
}

// A table of levels rows, sizes columns, from amount(level, size); the amounts are a block of pool.
template <class Amount>
DotSeparationTable MakeTable(uint32_t levels, uint32_t sizes, Amount amount, MemoryPool* pool) {
  DotSeparationTable table{};
  table.levels = levels;
  table.sizes = sizes;
  for (uint32_t k = 0; k < sizes; ++k) table.sizeId[k] = k + 1;
  table.amounts = NewArray<uint32_t>(pool, table.AmountCount());
  for (uint32_t l = 0; l < levels; ++l) {
    for (uint32_t k = 0; k < sizes; ++k) table.Row(l)[k] = amount(l, k);
  }
  return table;
}

// Three cumulative amounts a level (a0 >= a1 >= a2), random below 4080, level 0 carrying none.
inline DotSeparationTable RandomCumulativeTable(uint32_t levels, std::mt19937& random,
                                                MemoryPool* pool) {
  std::vector<uint32_t> a(uint64_t{levels} * 3);
  for (uint32_t l = 1; l < levels; ++l) {
    uint32_t top = Below(random, 4081);
    for (uint32_t j = 0; j < 3; ++j) {
      a[l * 3 + j] = top;
      top = top == 0 ? 0 : static_cast<uint32_t>(Below(random, top + 1));
    }
  }
  return MakeTable(levels, 3, [&](uint32_t l, uint32_t k) { return a[l * 3 + k]; }, pool);
}

// An ink set whose planes carry the given ink ids, each with the given dot levels, in one order.
struct StageInks {
  InkList list{};
  InkSetRecord record{};

  StageInks(std::initializer_list<int32_t> ids, uint32_t levels) {
    for (const int32_t id : ids) {
      const int32_t p = list.count++;
      list.ids[p] = id;
      record.dotLevels[p] = levels;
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
  StageInks(const StageInks&) = delete;
  StageInks& operator=(const StageInks&) = delete;
  const InkSetRecord* get() const { return &record; }
};

}  // namespace zav::testing
