// What the halftone stage tests share beyond the set-up tests' pool: hand-made threshold matrices
// and dot-size tables, and a reference of the matrix walk worked out from its definition.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "core/ink_sets.h"
#include "core/last_error.h"
#include "core/pool.h"
#include "halftone/dot_set_bank.h"
#include "halftone/dot_size_tables.h"
#include "halftone/ink_curves.h"
#include "halftone/line_loop.h"
#include "halftone/screen_matrices.h"
#include "halftone/setup.h"
#include "halftone/stage.h"
#include "host/callbacks.h"
#include "tables/line_random.h"
#include "tables/plane_line_set.h"
#include "tests/halftone/setup_fixture.h"

namespace zav::testing {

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
  return MakeTable(
      levels, 3, [&](uint32_t l, uint32_t k) { return a[l * 3 + k]; }, pool);
}

// Three cumulative amounts a level that grow with the level, each column of them, random up to
// most, level 0 carrying none: the order statistics of three rising random columns.
inline DotSeparationTable GrowingCumulativeTable(uint32_t levels, uint32_t most,
                                                 std::mt19937& random, MemoryPool* pool) {
  std::vector<uint32_t> columns[3];
  for (std::vector<uint32_t>& column : columns) {
    column.resize(levels);
    // Now and then a run of levels with the same amounts.
    for (uint32_t l = 1; l < levels; ++l) {
      column[l] = Below(random, 8) == 0 ? column[l - 1] : Below(random, uint64_t{most} + 1);
    }
    std::sort(column.begin() + 1, column.end());
  }
  std::vector<uint32_t> a(uint64_t{levels} * 3);
  for (uint32_t l = 1; l < levels; ++l) {
    uint32_t three[3] = {columns[0][l], columns[1][l], columns[2][l]};
    std::sort(three, three + 3, std::greater<>());
    for (uint32_t j = 0; j < 3; ++j) a[l * 3 + j] = three[j];
  }
  return MakeTable(
      levels, 3, [&](uint32_t l, uint32_t k) { return a[l * 3 + k]; }, pool);
}

// The stage tests name the set-up tests' ink set by their own word.
using StageInks = TestInks;

// A whole halftone stage over hand-made set-up objects: one dot set of 256 levels whose amounts
// rise with the level, one or two screen sets, a plane line set of the given width, and the host's
// rows for two lines of every halftone plane.
//
// Sizes: 1-bit output has one dot size, amount 16 x level; 2-bit output three, amounts 8, 4 and 4
// times the level, so their cumulative amounts are 16, 8 and 4 times the level.
struct StageRig {
  struct Options {
    uint32_t outBit = 2;
    uint32_t halftone = 3;
    uint32_t colourKind = 1;
    int32_t width = 64;
    uint32_t inkSet = 1;
    int32_t hRes = 360;
    int32_t vRes = 360;
  };

  StageInks inks;
  Options options;
  OutputFormat out{};
  ParameterRecord record{};
  HalftoneStageHolder* holder = nullptr;
  PlaneLineSet* lines = nullptr;
  LineRandomState random{};
  DotSeparationSet separation{};
  DotSet dotSet{};
  std::vector<TestMatrix> matrices;
  PlaneMatrixTable tables[2]{};
  PlaneOffsets offsets[2]{};
  ScreenSetList screens{};
  HalftoneSetup setup{};
  std::vector<std::vector<uint8_t>> rows;
  std::vector<uint8_t*> rowPointers;

  StageRig(std::initializer_list<int32_t> ids, const Options& o, MemoryPool* pool)
      : inks(ids, o.outBit == 1 ? 1 : 3), options(o) {
    out.inkSet = o.inkSet;
    out.halftone = o.halftone;
    out.outBit = o.outBit;
    out.hRes = static_cast<uint32_t>(o.hRes);
    out.vRes = static_cast<uint32_t>(o.vRes);
    holder = CreateHalftoneStageHolder(&out, &record, o.colourKind, o.width, 1, inks.get(), pool);
    const uint32_t zero[kMaxPlanes] = {};
    lines = CreatePlaneLineSet(inks.list.count, o.width, 1, 0, zero, -1, pool);
    const uint32_t sizes = o.outBit == 1 ? 1 : 3;
    for (int32_t p = 0; p < inks.list.count; ++p) {
      separation.tables[p] = MakeTable(
          256, sizes,
          [&](uint32_t l, uint32_t k) { return sizes == 1 ? 16 * l : (k == 0 ? 8 * l : 4 * l); },
          pool);
    }
    dotSet.separation = &separation;
    dotSet.curves = BuildInkCurves(separation, InkCurveSources{}, inks.get(), pool);
    // Grey levels and dense plane copies come with document type 7, which expands the tables.
    if (o.colourKind == kStageKindGreyLevel || o.colourKind == kStageKindPlaneCopyDense) {
      const uint32_t expandFlag = o.colourKind == kStageKindGreyLevel ? 1 : 0;
      dotSet.expanded = CreateExpandedSeparationSet(separation, expandFlag, inks.get(), pool);
    }
    setup.dotSetPass0[0] = &dotSet;
    rows.assign(2 * static_cast<size_t>(inks.list.count), std::vector<uint8_t>(RowBytes()));
    for (auto& row : rows) rowPointers.push_back(row.data());
  }
  StageRig(const StageRig&) = delete;
  StageRig& operator=(const StageRig&) = delete;

  // Screen set s uses one matrix for every plane.
  void AddScreenSet(TestMatrix matrix) { matrices.push_back(std::move(matrix)); }
  // Binds the screen sets and the dot set; call after the last AddScreenSet.
  bool Bind(MemoryPool* pool) {
    screens.setCount = static_cast<uint32_t>(matrices.size());
    for (size_t s = 0; s < matrices.size(); ++s) {
      for (int32_t p = 0; p < inks.list.count; ++p) tables[s].rowMatrix[p] = &matrices[s].matrix;
      screens.matrices[s] = &tables[s];
      screens.offsets[s] = &offsets[s];
    }
    setup.screenSets[0] = &screens;
    return holder && lines && dotSet.curves && BindDotSets(Stage(), &setup, inks.get(), pool);
  }
  HalftoneStage* Stage() const { return holder ? holder->stage : nullptr; }
  uint32_t RowBytes() const { return OutputRowBytes(holder); }

  // Writes line i of every plane: sample(plane, x) over [start, end).
  template <class Sample>
  void WriteLine(uint32_t i, int32_t start, int32_t end, Sample sample) {
    for (int32_t p = 0; p < inks.list.count; ++p) {
      uint8_t* line = GetPlaneLine8(lines, p, i);
      for (int32_t x = start; x < end; ++x) line[x] = static_cast<uint8_t>(sample(p, x));
    }
    lines->writtenStart = start;
    lines->writtenEnd = end;
  }
  bool Halftone(int32_t lineCount, int32_t firstLine, uint32_t* anyDot = nullptr) {
    return HalftoneLines(Stage(), lines, &random, rowPointers.data(), anyDot, lineCount, firstLine,
                         nullptr);
  }
  const std::vector<uint8_t>& Row(int32_t line, int32_t plane) const {
    return rows[static_cast<size_t>(line * inks.list.count + plane)];
  }
};

// Codes 1 to 3 (1-bit: code 1) in a packed row.
inline std::array<uint64_t, 3> CodesInRow(const std::vector<uint8_t>& row, uint32_t bits) {
  std::array<uint64_t, 3> n{};
  for (uint8_t byte : row) {
    for (uint32_t d = 0; d < 8 / bits; ++d) {
      const uint32_t code = (byte >> (8 - bits * (d + 1))) & ((1u << bits) - 1);
      if (code) ++n[code - 1];
    }
  }
  return n;
}

}  // namespace zav::testing
