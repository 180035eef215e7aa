/*
 * Builds whole separation tables from described source tables and compares the resampled nodes
 * with known values or with a slow reference. A description is loaded into a record, the record
 * and the fixture's output format, parameters and ink set go into a converter handle, and the
 * tests read the grid, curves and grey axis through that handle's table set. The fixture's members
 * are shared by successive builds in one test, so a changed parameter stays in force until it is
 * set again. The last group covers the direct ink table, which is packed from a byte block without
 * resampling.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "tables/direct_ink_table.h"
#include "tables/node_layout.h"
#include "tables/resample.h"
#include "tables/table_set.h"
#include "tables_fixture.h"

namespace zav {
namespace {

// The fixed grids' node levels, as the kernels address them.
std::vector<uint32_t> FixedLevels(int32_t points, uint32_t inputs) {
  std::vector<uint32_t> levels(256);
  // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void. A failed
  // call is reported, and the levels are still returned.
  EXPECT_TRUE(GetGridNodeLevels(levels.data(), points, inputs));
  levels.resize(static_cast<size_t>(points));
  return levels;
}

std::vector<uint8_t> AsBytes(const std::vector<uint32_t>& levels) {
  // Each level is narrowed to a byte, so the levels must lie in 0 to 255.
  return std::vector<uint8_t>(levels.begin(), levels.end());
}

// Parameters that leave a table as it is. The plane factors are fixed point with ten fraction
// bits, so 1024 means one: (200 * 1024 + 512) >> 10 is 200 again.
ParameterRecord NeutralRecord() {
  ParameterRecord r{};
  r.colourGamma = -1;
  r.levelAdjust[2] = 100;
  for (int32_t& v : r.planeValues) v = 1024;
  r.secondDocType = -1;
  return r;
}

void SetDutyFactor(ParameterRecord& r, int32_t factor) {
  // The 16 characters fill the first four 32-bit values exactly, without a terminator, and replace
  // the plane factors there. The same text is passed to the builders, and the factor follows it at
  // index 4.
  std::memcpy(r.planeValues, "DUTY_FACTOR_MODE", 16);
  r.planeValues[4] = factor;
  for (int i = 5; i < 12; ++i) r.planeValues[i] = -1;
}

class TableSetTest : public testing::TablesTest {
 protected:
  // Uses inks_ as it stands, so the caller must set it to the same ink set first. The input count
  // doubles as the handle's tag and picks the fixed grid: 64 points per input for three inputs, 32
  // for four.
  ConverterHandle* Build(const ColorTableRecord* record, uint32_t inputs, uint32_t inkSet,
                         uint32_t variant = 0, uint32_t docType = 0) {
    output_.inkSet = inkSet;
    output_.docType = docType;
    const uint32_t points = inputs == 3 ? kThreeInputGridPoints : kFourInputGridPoints;
    return CreateConverterHandle(record, static_cast<int32_t>(inputs), points, 1, &output_,
                                 &record_, "DUTY_FACTOR_MODE", variant, inks_, pool_);
  }
  ConverterHandle* Build(const host::ColourTableDescription& description, uint32_t inputs,
                         uint32_t inkSet, uint32_t variant = 0, uint32_t docType = 0) {
    inks_ = Inks(inkSet);
    const ColorTableRecord* record = Load(description);
    // A description that does not load gives null here, so a test that expects a refusal also
    // checks the error code to tell the causes apart.
    return record ? Build(record, inputs, inkSet, variant, docType) : nullptr;
  }

  // Node index of a three-input 64-point grid, and the byte of plane p there.
  static uint32_t PlaneAt(const SeparationTableSet& set, uint32_t planes, uint64_t node,
                          uint32_t p) {
    // planes must be the plane count of the ink set, since it fixes the stride: three planes take
    // one word per node, five to seven take two. A wrong count would read another node.
    return PlaneByte(set.grid + node * NodeWords(planes), p);
  }

  OutputFormat output_{};
  // A fresh fixture object serves each test, so edits to the record do not leak into the next
  // test.
  ParameterRecord record_ = NeutralRecord();
  const InkSetRecord* inks_ = nullptr;
};

host::ColourTableDescription RandomTable(uint8_t inputs, const std::vector<uint8_t>& codes,
                                         const std::vector<uint8_t>& nodeList, uint32_t seed) {
  // SimpleTable sizes the grid from the number of nodes; the levels and bytes are then replaced in
  // place, so nodeList decides only where the nodes lie.
  host::ColourTableDescription description = testing::SimpleTable(inputs, codes, nodeList.size());
  // The generator's sequence is fixed by the C++ standard and no distribution is used, so a seed
  // gives the same grid with any library and a failing node can be reproduced.
  std::mt19937 random(seed);
  description.clut->nodeList = nodeList;
  for (uint8_t& b : description.clut->grid) b = static_cast<uint8_t>(random());
  description.cdbg = testing::IdentityGain();
  description.mdbg = testing::IdentityGain();
  return description;
}

TEST_F(TableSetTest, AGridOnTheFixedNodesResamplesToItself) {
  // Source nodes at the fixed grid's own levels: every node is read at fraction 0.
  const std::vector<uint32_t> levels = FixedLevels(32, 3);
  inks_ = Inks(2);
  const host::ColourTableDescription description =
      RandomTable(3, OrderCodes(inks_), AsBytes(levels), 7);
  const ColorTableRecord* record = Load(description);
  ASSERT_NE(record, nullptr);
  output_.inkSet = 2;
  // Called directly because Build would ask for 64 points with three inputs, and the source has 32
  // nodes per input.
  ConverterHandle* handle = CreateConverterHandle(record, 3, 32, 1, &output_, &record_,
                                                  "DUTY_FACTOR_MODE", 0, inks_, pool_);
  ASSERT_NE(handle, nullptr) << LastErrorCode();
  const SeparationTableSet& set = *handle->TableSet();
  for (uint64_t node = 0; node < 32 * 32 * 32; ++node) {
    for (uint32_t p = 0; p < 3; ++p) {
      ASSERT_EQ(PlaneAt(set, 3, node, p), description.clut->grid[node * 3 + p]) << "node " << node;
    }
  }
}

TEST_F(TableSetTest, AGridLinearInItsInputsResamplesToTheSameLine) {
  // Output j of the source is the level of input j: every fixed node gets its own levels.
  ConverterHandle* handle = Build(testing::SimpleTable(3, {1, 2, 3}, 5), 3, 2);
  ASSERT_NE(handle, nullptr) << LastErrorCode();
  const SeparationTableSet& set = *handle->TableSet();
  const std::vector<uint32_t> levels = FixedLevels(64, 3);
  for (uint32_t i0 = 0; i0 < 64; ++i0) {
    for (uint32_t i1 = 0; i1 < 64; ++i1) {
      for (uint32_t i2 = 0; i2 < 64; ++i2) {
        // The first input varies slowest and the last fastest; the source grid uses the same
        // order.
        const uint64_t node = (i0 * 64 + i1) * 64 + i2;
        const uint32_t expected[3] = {levels[i0], levels[i1], levels[i2]};
        for (uint32_t p = 0; p < 3; ++p) {
          // One level of slack, because the cell fraction and the gain look-ups both round on the
          // way.
          ASSERT_NEAR(PlaneAt(set, 3, node, p), expected[p], 1) << i0 << " " << i1 << " " << i2;
        }
      }
    }
  }
}

TEST_F(TableSetTest, TheAxisCurveCarriesEveryLevelOntoTheFixedGrid) {
  ConverterHandle* handle = Build(testing::SimpleTable(3, {1, 2, 3}, 5), 3, 2);
  ASSERT_NE(handle, nullptr);
  const uint32_t* axis = handle->TableSet()->axis;
  EXPECT_EQ(axis[0], 0u);
  // The second fixed node lies at level 5, where the curve reaches 256. Level 1 is four levels
  // below it: 4 * 256 / 5 truncates to 204, and 256 - 204 = 52.
  EXPECT_EQ(axis[1], 52u);
  EXPECT_EQ(axis[5], 256u);
  EXPECT_EQ(axis[255], 63u * 256);
  // A falling step would put a higher level at a lower grid position.
  for (int v = 1; v < 256; ++v) EXPECT_GE(axis[v], axis[v - 1]);
}

// The four-input interpolation as the formulas state it, one node at a time.
struct Reference4 {
  // The curves and the source index come from the set under test, so an error in them would shift
  // both sides alike; this reference checks how they are combined. g is the number of source nodes
  // per input and k the number of planes per node.
  const SeparationTableSet& set;
  const uint8_t* grid;
  uint32_t g, k;

  struct Cell {
    uint32_t node, fraction;
  };
  Cell CellOf(uint32_t x) const {
    const uint32_t i = set.sourceIndex[x];
    // The top level is stored as the last node with fraction 0. Taken literally, the upper corner
    // would lie outside the grid, so the cell steps back and uses the full fraction: with g = 6,
    // entry 640 becomes node 4, fraction 128, which reads the same node 5.
    if ((i >> 7) == g - 1) return {g - 2, 128};
    return {i >> 7, i & 127};
  }
  // Sums in 64 bits, so that gain pairs below 100 % do not wrap.
  uint64_t Sum(uint64_t origin, const Tetrahedron& t, uint32_t j) const {
    // Grid bytes pass through the gain curve before they are weighted, so the mixing happens in
    // the linear space. The weights add up to 128, so the sum is 128 times the amount; Node
    // divides that out later.
    const uint32_t* G = set.gain;
    return uint64_t{G[grid[origin + j]]} * t.w[0] +
           uint64_t{G[grid[origin + t.o[0] + j]]} * t.w[1] +
           uint64_t{G[grid[origin + t.o[1] + j]]} * t.w[2] +
           uint64_t{G[grid[origin + t.o[2] + j]]} * t.w[3];
  }
  // Computes one fixed node from its scaled input levels, which may exceed 255. Only the first k
  // entries of out are written.
  void Node(uint32_t out[12], const int32_t in[4]) const {
    uint32_t x[4];
    int32_t sq = 0;
    bool over = false;
    for (int i = 0; i < 4; ++i) {
      x[i] = static_cast<uint32_t>(in[i] > 255 ? 255 : in[i]);
      if (in[i] > 255) {
        over = true;
        // Levels past 255 cannot be looked up, so they are clamped and their excess is collected
        // as a sum of squares for the boost at the end.
        sq += (in[i] - 255) * (in[i] - 255);
      }
    }
    const Cell a = CellOf(x[0]), b = CellOf(x[1]), c = CellOf(x[2]), d = CellOf(x[3]);
    // Byte offset of the cell's lowest corner, with the planes innermost. For g = k = 6 the
    // strides are 1296, 216, 36 and 6 bytes from the first input to the fourth.
    const uint64_t origin = (((uint64_t{a.node} * g + b.node) * g + c.node) * g + d.node) * k;
    const Tetrahedron t =
        SelectTetrahedron(a.fraction, b.fraction, c.fraction, k * g * g * g, k * g * g, k * g);
    for (uint32_t j = 0; j < k; ++j) {
      // The tetrahedron covers the first three inputs. The fourth is handled by evaluating it at
      // two neighbouring nodes, k bytes apart, and blending the two sums.
      const uint64_t T0 = Sum(origin, t, j), T1 = Sum(origin + k, t, j);
      const uint64_t v = T1 * d.fraction + T0 * (128 - d.fraction);
      // Two weightings of 128 each leave a factor of 16384, which the shift by 14 removes.
      const uint64_t amount =
          (v >> 14) > 65535 ? 65535 : v >> 14;  // the look-up stays on the curve
      // The high byte picks the curve segment and the low byte the position in it. After the clamp
      // i is at most 255, so the curve needs an entry 256 for i + 1.
      const auto i = static_cast<uint32_t>(amount >> 8), f = static_cast<uint32_t>(amount & 255);
      const uint32_t* I = set.inverseGain;
      // The inverse curve holds ink values with five fraction bits, and 16 rounds to the nearest.
      // With the identity curve, amount 65280 gives i = 255, f = 0 and (8160 + 16) >> 5 = 255.
      out[j] = (((I[i + 1] - I[i]) * f >> 8) + I[i] + 16) >> 5;
    }
    if (!over) return;
    const uint32_t r = IntegerSquareRoot(static_cast<uint32_t>(sq));
    for (uint32_t j = 0; j < k; ++j) {
      // With four planes all of them are boosted; with more, only planes 0, 2, 4 and 5, so planes
      // 1 and 3 keep the clamped result.
      if (k == 4 || j == 0 || j == 2 || j == 4 || j == 5) {
        // The factor is 1 + r / 255. A single input at 510 has an excess of 255, so r = 255 and an
        // ink of 100 becomes 200; the next line stops the result at 255.
        const uint32_t boosted = out[j] * (r + 255) / 255;
        out[j] = boosted > 255 ? 255 : boosted;
      }
    }
  }
};

class FourInputResampling
    : public TableSetTest,
      public ::testing::WithParamInterface<std::pair<host::GainPairDescription, int32_t>> {};

TEST_P(FourInputResampling, EqualsTheNodeByNodeFormula) {
  const auto [pair, duty] = GetParam();
  inks_ = Inks(13);
  host::ColourTableDescription description =
      RandomTable(4, OrderCodes(inks_), host::EvenNodeList(6), 11);
  // The pair must be replaced before Load, because the record is made from the description as it
  // is then.
  description.cdbg = pair;
  const ColorTableRecord* record = Load(description);
  ASSERT_NE(record, nullptr);
  SetDutyFactor(record_, duty);
  ConverterHandle* handle = Build(record, 4, 13);
  ASSERT_NE(handle, nullptr) << LastErrorCode();
  const SeparationTableSet& set = *handle->TableSet();
  const Reference4 reference{set, description.clut->grid.data(), 6, 6};
  const std::vector<uint32_t> levels = FixedLevels(32, 4);
  int32_t scaled[32];
  // With four inputs the duty factor scales the node levels, not the resulting ink. The top level
  // 255 becomes 510 at 2048, stays 255 at 1024 and falls to 174 at 700, where the upper end of the
  // source is not reached.
  for (int i = 0; i < 32; ++i) scaled[i] = static_cast<int32_t>((levels[i] * duty + 512) >> 10);
  uint64_t node = 0;
  for (int i0 = 0; i0 < 32; ++i0)
    for (int i1 = 0; i1 < 32; ++i1)
      for (int i2 = 0; i2 < 32; ++i2)
        for (int i3 = 0; i3 < 32; ++i3, ++node) {
          // The nested loops count in the grid's own node order, so node advances by one for each
          // set of inputs.
          const int32_t in[4] = {scaled[i0], scaled[i1], scaled[i2], scaled[i3]};
          uint32_t expected[12];
          reference.Node(expected, in);
          for (uint32_t p = 0; p < 6; ++p) {
            ASSERT_EQ(PlaneAt(set, 6, node, p), expected[p])
                << i0 << " " << i1 << " " << i2 << " " << i3;
          }
        }
}

// A falling pair with a duty factor that pushes node levels past 255; a pair whose amounts pass
// full ink; a rising pair.
INSTANTIATE_TEST_SUITE_P(GainPairs, FourInputResampling,
                         ::testing::Values(std::pair{host::GainPairDescription{300, 100}, 2048},
                                           std::pair{host::GainPairDescription{100, 50}, 1024},
                                           std::pair{host::GainPairDescription{10, 240}, 700}));

class ThreeInputResampling : public TableSetTest,
                             public ::testing::WithParamInterface<host::GainPairDescription> {};

TEST_P(ThreeInputResampling, EqualsTheNodeByNodeFormula) {
  // The source nodes are uneven on purpose of coverage: 30 and 31 enclose a cell one level wide,
  // next to one 169 levels wide.
  inks_ = Inks(3);
  host::ColourTableDescription description =
      RandomTable(3, OrderCodes(inks_), {0, 30, 31, 200, 255}, 13);
  description.cdbg = GetParam();
  ConverterHandle* handle = Build(Load(description), 3, 3);
  ASSERT_NE(handle, nullptr) << LastErrorCode();
  const SeparationTableSet& set = *handle->TableSet();
  const uint8_t* grid = description.clut->grid.data();
  const uint32_t g = 5, k = 6;
  const auto cell = [&](uint32_t x) {
    const uint32_t i = set.sourceIndex[x];
    // Same step back from the last node as in Reference4, so that the upper corners stay inside
    // the grid.
    return (i >> 7) == g - 1 ? std::pair{g - 2, 128u} : std::pair{i >> 7, i & 127};
  };
  const std::vector<uint32_t> levels = FixedLevels(64, 3);
  uint64_t node = 0;
  for (uint32_t i0 = 0; i0 < 64; ++i0)
    for (uint32_t i1 = 0; i1 < 64; ++i1)
      for (uint32_t i2 = 0; i2 < 64; ++i2, ++node) {
        const auto [na, fa] = cell(levels[i0]);
        const auto [nb, fb] = cell(levels[i1]);
        const auto [nc, fc] = cell(levels[i2]);
        // Here the tetrahedron covers all the inputs, so one sum is enough and a shift by 7
        // removes the weights. The strides are 150, 30 and 6 bytes.
        const uint64_t origin = ((na * g + nb) * g + nc) * k;
        const Tetrahedron t = SelectTetrahedron(fa, fb, fc, k * g * g, k * g, k);
        for (uint32_t j = 0; j < k; ++j) {
          const uint32_t* G = set.gain;
          const uint64_t v = (uint64_t{G[grid[origin + j]]} * t.w[0] +
                              uint64_t{G[grid[origin + t.o[0] + j]]} * t.w[1] +
                              uint64_t{G[grid[origin + t.o[1] + j]]} * t.w[2] +
                              uint64_t{G[grid[origin + t.o[2] + j]]} * t.w[3]) >>
                             7;
          // Some gain pairs give amounts above 65535; they are held at the end of the inverse
          // curve.
          const auto amount = static_cast<uint32_t>(v > 65535 ? 65535 : v);
          ASSERT_EQ(PlaneAt(set, k, node, j), LookUpInverseGain(set.inverseGain, amount))
              << i0 << " " << i1 << " " << i2;
        }
      }
}

INSTANTIATE_TEST_SUITE_P(GainPairs, ThreeInputResampling,
                         ::testing::Values(host::GainPairDescription{300, 100},
                                           host::GainPairDescription{100, 50}));

TEST_F(TableSetTest, PlanesBeyondTheOrderListReadZeroInNodesAsWideAsTheInkList) {
  // Ink set 26 separates four inks but its ink list has five planes.
  inks_ = Inks(26);
  ASSERT_EQ(inks_->PlaneCount(), 5);
  ASSERT_EQ(inks_->OrderCount(), 4);
  host::ColourTableDescription description =
      RandomTable(4, OrderCodes(inks_), host::EvenNodeList(3), 5);
  // Full ink in every separated plane makes the first word all ones, so a bit set in the second
  // word could come only from the fifth plane.
  for (uint8_t& b : description.clut->grid) b = 255;
  ConverterHandle* handle = Build(Load(description), 4, 26);
  ASSERT_NE(handle, nullptr) << LastErrorCode();
  const SeparationTableSet& set = *handle->TableSet();
  // 997 shares no factor with 32, so the samples move along all four inputs and do not stay on one
  // row.
  for (uint64_t node = 0; node < 32 * 32 * 32 * 32; node += 997) {
    EXPECT_EQ(set.grid[node * 2], 0xFFFFFFFFu);
    EXPECT_EQ(set.grid[node * 2 + 1], 0u) << "node " << node;
  }
}

TEST_F(TableSetTest, TheWhiteNodeClearsInk10UnderVariantsThreeAndFive) {
  // Ink set 7 carries ink 10 at order index 6.
  inks_ = Inks(7);
  host::ColourTableDescription description =
      RandomTable(4, OrderCodes(inks_), host::EvenNodeList(3), 3);
  // A constant grid resamples to 200 everywhere, so a zero can come only from the variant.
  for (uint8_t& b : description.clut->grid) b = 200;
  const ColorTableRecord* record = Load(description);
  ASSERT_NE(record, nullptr);
  const struct {
    uint32_t variant;
    uint32_t whiteInk10, otherInk10, whitePlane0;
  } cases[] = {
      {0, 200, 200, 200}, {3, 0, 200, 200}, {4, 200, 200, 0}, {5, 0, 200, 0}, {2, 0, 0, 200}};
  for (const auto& c : cases) {
    ConverterHandle* handle = Build(record, 4, 7, c.variant);
    ASSERT_NE(handle, nullptr) << "variant " << c.variant;
    const SeparationTableSet& set = *handle->TableSet();
    // With four inputs, node 0 is the white node and node 1 lies one step away on the fourth
    // input. Variants 3 and 5 clear ink 10 at white and leave node 1 alone; variant 2 clears it at
    // both.
    EXPECT_EQ(PlaneAt(set, 7, 0, 6), c.whiteInk10) << "variant " << c.variant;
    EXPECT_EQ(PlaneAt(set, 7, 1, 6), c.otherInk10) << "variant " << c.variant;
    EXPECT_EQ(PlaneAt(set, 7, 0, 0), c.whitePlane0) << "variant " << c.variant;
  }
}

TEST_F(TableSetTest, OnlyInk10KeepsNothingWithoutInk10) {
  ConverterHandle* handle = Build(testing::SimpleTable(3, {1, 2, 3}, 3), 3, 2, 4);
  ASSERT_NE(handle, nullptr);
  const SeparationTableSet& set = *handle->TableSet();
  // Variant 4 drops the inks other than ink 10. This ink set has no such ink, so whole nodes
  // become zero and the build still succeeds.
  for (uint64_t node = 0; node < 64 * 64 * 64; node += 101) EXPECT_EQ(set.grid[node], 0u);
}

TEST_F(TableSetTest, TheNeutralAxisIsTheGreyAxisResampled) {
  // A grey axis on the fixed grid's own levels: node (i, i, i) takes row i as it stands.
  const std::vector<uint32_t> levels = FixedLevels(64, 3);
  host::ColourTableDescription description = testing::SimpleTable(3, {1, 2, 3}, 5);
  description.cdbg = testing::IdentityGain();
  host::EgryDescription egry;
  egry.inkCodes = {1, 2, 3};
  egry.nodeList = AsBytes(levels);
  for (uint32_t i = 0; i < 64; ++i) {
    for (int16_t j = 0; j < 3; ++j)
      egry.values.push_back(static_cast<int16_t>((i * 3 + j * 50) % 256));
  }
  description.egry = egry;
  ConverterHandle* handle = Build(description, 3, 2);
  ASSERT_NE(handle, nullptr) << LastErrorCode();
  const SeparationTableSet& set = *handle->TableSet();
  ASSERT_NE(set.greyAxis, nullptr);
  for (uint32_t i = 0; i < 64; ++i) {
    for (uint32_t j = 0; j < 3; ++j) {
      const auto value = static_cast<uint32_t>(egry.values[i * 3 + j]);
      // Axis rows are padded to a multiple of four entries, so three planes use a stride of 4 and
      // seven planes a stride of 8.
      EXPECT_EQ(set.greyAxis[i * 4 + j], value) << "row " << i;
      // The diagonal nodes lie 4161 apart. The source grid alone would give the node's own level
      // here, so this value shows that the grey axis has replaced it: row 10 holds 30, 80 and 130.
      EXPECT_EQ(PlaneAt(set, 3, (i * 64 + i) * 64 + i, j), value) << "node " << i;
    }
  }
}

TEST_F(TableSetTest, GreyAxisRowsBetweenTwoLevelsAreReadInTheLinearSpace) {
  // Rows 0 and 255 at levels 0 and 255: with the identity gain every level reads as itself. Under
  // variant 3 the white end clears ink 10 (ink set 7 carries it at order index 6).
  inks_ = Inks(7);
  host::ColourTableDescription description = testing::SimpleTable(3, OrderCodes(inks_), 3);
  host::EgryDescription egry;
  egry.inkCodes = OrderCodes(inks_);
  egry.nodeList = {0, 255};
  egry.values = std::vector<int16_t>(7, 0);
  for (int j = 0; j < 7; ++j) egry.values.push_back(255);
  description.egry = egry;
  ConverterHandle* handle = Build(Load(description), 3, 7, 3);
  ASSERT_NE(handle, nullptr) << LastErrorCode();
  const SeparationTableSet& set = *handle->TableSet();
  const std::vector<uint32_t> levels = FixedLevels(64, 3);
  for (uint32_t i = 0; i < 64; ++i) {
    for (uint32_t j = 0; j < 7; ++j) {
      // With three inputs white is the last row, 63, whereas the four-input grids have it at node
      // 0.
      const uint32_t expected = i == 63 && j == 6 ? 0 : levels[i];
      EXPECT_EQ(set.greyAxis[i * 8 + j], expected) << "row " << i << ", plane " << j;
      EXPECT_EQ(PlaneAt(set, 7, (i * 64 + i) * 64 + i, j), expected)
          << "node " << i << ", plane " << j;
    }
  }
}

TEST_F(TableSetTest, SomeRecordsAndDocumentsBuildWithoutAGreyAxis) {
  host::ColourTableDescription description = testing::SimpleTable(3, {1, 2, 3}, 5);
  host::EgryDescription egry;
  egry.inkCodes = {1, 2, 3};
  egry.nodeList = {0, 255};
  egry.values = {0, 0, 0, 255, 255, 255};
  description.egry = egry;
  // The build still succeeds; the grey axis in the description is simply left out.
  ConverterHandle* withDocType4 = Build(description, 3, 2, 0, 4);
  ASSERT_NE(withDocType4, nullptr);
  EXPECT_EQ(withDocType4->TableSet()->greyAxis, nullptr);
  record_.colourAdjust[4] = 5;  // an offset of input 1
  // The document type falls back to 0 in this call, so the missing axis is due to the offset
  // alone.
  ConverterHandle* withOffset = Build(description, 3, 2);
  ASSERT_NE(withOffset, nullptr);
  EXPECT_EQ(withOffset->TableSet()->greyAxis, nullptr);
}

TEST_F(TableSetTest, AGreyAxisValueOutsideTheInkRangeFailsTheBuild) {
  for (const int16_t bad : {int16_t{-1}, int16_t{256}}) {
    host::ColourTableDescription description = testing::SimpleTable(3, {1, 2, 3}, 5);
    host::EgryDescription egry;
    egry.inkCodes = {1, 2, 3};
    egry.nodeList = {0, 255};
    // The value under test sits in the second row, at the middle ink; -1 and 256 are the nearest
    // values on either side of the byte range.
    egry.values = {0, 0, 0, 255, bad, 255};
    description.egry = egry;
    // The reset makes the zero below speak for this build and not for an earlier one.
    ResetLastError();
    EXPECT_EQ(Build(description, 3, 2), nullptr) << bad;
    EXPECT_EQ(LastErrorCode(), 0u) << "refused without a code";
  }
}

TEST_F(TableSetTest, RefusedTablesRecordTheirCause) {
  const auto withGamma = [](int16_t gamma) {
    host::ColourTableDescription description = testing::SimpleTable(3, {1, 2, 3}, 5);
    description.gamma = gamma;
    return description;
  };
  const auto withoutPair = [](bool first) {
    host::ColourTableDescription description = testing::SimpleTable(3, {1, 2, 3}, 5);
    description.cdbg =
        first ? host::GainPairDescription{-1, 100} : host::GainPairDescription{100, -1};
    return description;
  };
  // Each case departs from a table that ink set 2 accepts: three inputs and the inks 1, 2, 3. The
  // order of the inks counts, so 1, 3, 2 is refused although the same inks are present. In a gain
  // pair, -1 marks a missing value.
  const struct {
    const char* why;
    host::ColourTableDescription description;
    uint32_t inputs;
    uint32_t code;
  } cases[] = {
      {"four inputs asked as three", testing::SimpleTable(4, {1, 2, 3}, 3), 3, 6366},
      {"fewer inks than planes", testing::SimpleTable(3, {1, 2}, 3), 3, 6351},
      {"another ink", testing::SimpleTable(3, {1, 3, 2}, 3), 3, 6352},
      {"gamma 40", withGamma(40), 3, 6355},
      {"no first gain", withoutPair(true), 3, 6367},
      {"no second gain", withoutPair(false), 3, 6368},
  };
  for (const auto& c : cases) {
    // Without the reset, a build that failed silently could pass on the code left by the case
    // before it.
    ResetLastError();
    EXPECT_EQ(Build(c.description, c.inputs, 2), nullptr) << c.why;
    EXPECT_EQ(LastErrorCode(), c.code) << c.why;
  }
}

TEST_F(TableSetTest, TheMonoInkSetLaysItsOneInputTableOnTheDiagonal) {
  host::ColourTableDescription description = testing::SimpleTable(3, {0}, 4);
  host::MlutDescription mlut;
  mlut.nodeList = host::EvenNodeList(4);
  mlut.data = {10, 90, 170, 250};
  description.mlut = mlut;
  description.mdbg = testing::IdentityGain();
  ConverterHandle* handle = Build(description, 3, 0);
  ASSERT_NE(handle, nullptr) << LastErrorCode();
  const SeparationTableSet& set = *handle->TableSet();
  for (uint32_t node = 0; node < 64; ++node) {
    const uint32_t i0 = node / 16, i1 = node / 4 % 4, i2 = node % 4;
    // The four table values land on nodes 0, 21, 42 and 63, where all three inputs are equal; the
    // other 60 nodes hold zero. Each node takes four entries, with the single ink in the first.
    const uint32_t expected = i0 == i1 && i1 == i2 ? mlut.data[i0] : 0;
    EXPECT_EQ(set.paddedSource[node * 4], expected) << "node " << node;
  }
  EXPECT_EQ(PlaneAt(set, 1, 0, 0), 10u);
  // The first and last fixed nodes meet the ends of the diagonal, so they return 10 and 250
  // without interpolation.
  EXPECT_EQ(PlaneAt(set, 1, 64 * 64 * 64 - 1, 0), 250u);
}

TEST_F(TableSetTest, AHalvedDutyFactorHalvesTheInkOfAThreeInputTable) {
  const std::vector<uint32_t> levels = FixedLevels(32, 3);
  inks_ = Inks(2);
  const host::ColourTableDescription description =
      RandomTable(3, OrderCodes(inks_), AsBytes(levels), 9);
  const ColorTableRecord* record = Load(description);
  SetDutyFactor(record_, 512);
  output_.inkSet = 2;
  ConverterHandle* handle = CreateConverterHandle(record, 3, 32, 1, &output_, &record_,
                                                  "DUTY_FACTOR_MODE", 0, inks_, pool_);
  ASSERT_NE(handle, nullptr);
  for (uint64_t node = 0; node < 32 * 32 * 32; node += 7) {
    const uint32_t source = description.clut->grid[node * 3];
    // For three inputs the factor scales the ink itself, rounding halves up: 201 gives (102912 +
    // 512) >> 10 = 101. The source lies on the fixed nodes, so no interpolation blurs the
    // comparison.
    EXPECT_EQ(PlaneAt(*handle->TableSet(), 3, node, 0), (source * 512 + 512) >> 10);
  }
  SetDutyFactor(record_, 100);  // out of range: the build fails
  EXPECT_EQ(CreateConverterHandle(record, 3, 32, 1, &output_, &record_, "DUTY_FACTOR_MODE", 0,
                                  inks_, pool_),
            nullptr);
}

TEST_F(TableSetTest, FreeingAHandleReturnsItsGridObjectAndHandle) {
  ConverterHandle* handle = Build(testing::SimpleTable(3, {1, 2, 3}, 3), 3, 2);
  ASSERT_NE(handle, nullptr);
  // Counted after the build, so the difference of three covers just what the free returns.
  const uint64_t live = host::Ledger().liveBlocks;
  EXPECT_EQ(FreeConverterHandle(handle, pool_), 0u);
  EXPECT_EQ(host::Ledger().liveBlocks, live - 3);

  // These handles live on the stack, and each call must refuse with a code before anything goes
  // back to the pool. The unknown tag 5 carries a non-null pointer, so the tag alone is the reason
  // for 6202.
  ConverterHandle noTableSet{nullptr, 3}, noLevels{nullptr, 17}, otherTag{&noTableSet, 5};
  EXPECT_EQ(FreeConverterHandle(nullptr, pool_), 6201u);
  EXPECT_EQ(FreeConverterHandle(&otherTag, pool_), 6202u);
  EXPECT_EQ(FreeConverterHandle(&noTableSet, pool_), 6301u);
  EXPECT_EQ(FreeConverterHandle(&noLevels, pool_), 7401u);
}

TEST_F(TableSetTest, OtherTagsGiveNoHandle) {
  inks_ = Inks(2);
  const ColorTableRecord* record = Load(testing::SimpleTable(3, {1, 2, 3}, 3));
  // Only the tag changes here; the record would build under tag 3.
  for (const int32_t tag : {0, 1, 2, 5, -1}) {
    EXPECT_EQ(CreateConverterHandle(record, tag, 64, 1, &output_, &record_, "DUTY_FACTOR_MODE", 0,
                                    inks_, pool_),
              nullptr)
        << tag;
  }
}

TEST_F(TableSetTest, AGainOnlySetHoldsJustTheCurves) {
  inks_ = Inks(2);
  host::ColourTableDescription description = testing::SimpleTable(3, {1, 2, 3}, 3);
  description.cdbg = testing::IdentityGain();
  // The two pairs differ so that the flag shows which one is read: 1 takes cdbg and succeeds, 0
  // takes mdbg and fails on its missing first value.
  description.mdbg = host::GainPairDescription{-1, 100};
  const ColorTableRecord* record = Load(description);
  const SeparationTableSet* set = CreateGainOnlyTableSet(record, 1, pool_);
  ASSERT_NE(set, nullptr);
  // The identity curves show the two scales: 255 * 256 for amounts and 255 * 32 for inverse
  // values.
  EXPECT_EQ(set->gain[255], 65280u);
  EXPECT_EQ(set->inverseGain[255], 8160u);
  EXPECT_EQ(set->grid, nullptr);
  EXPECT_EQ(CreateGainOnlyTableSet(record, 0, pool_), nullptr);
  EXPECT_EQ(LastErrorCode(), 6367u);
}

TEST_F(TableSetTest, ADutyScaledByteTableIsACopyScaledByTheFactor) {
  inks_ = Inks(2);
  uint8_t bytes[6] = {0, 1, 100, 127, 128, 255};
  const ByteTable source{6, bytes};
  ParameterRecord duty = NeutralRecord();
  SetDutyFactor(duty, 2048);
  // This is a view into duty and not a copy, so the later SetDutyFactor call changes what it
  // shows.
  const auto* words = reinterpret_cast<const DutyFactorRecord*>(duty.planeValues);
  const ByteTable* doubled =
      CopyDutyScaledTable(&source, 2, words, "DUTY_FACTOR_MODE", inks_, pool_);
  ASSERT_NE(doubled, nullptr);
  // 127 doubles to 254, while 128 would give 256 and is held at 255.
  EXPECT_EQ(std::vector<uint8_t>(doubled->bytes, doubled->bytes + 6),
            (std::vector<uint8_t>{0, 2, 200, 254, 255, 255}));
  // The result has its own bytes, so the source table stays as it was.
  EXPECT_NE(doubled->bytes, bytes);

  const ParameterRecord plain = NeutralRecord();  // plane factors: no record, the copy stands
  const ByteTable* copy =
      CopyDutyScaledTable(&source, 2, reinterpret_cast<const DutyFactorRecord*>(plain.planeValues),
                          "DUTY_FACTOR_MODE", inks_, pool_);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->bytes[2], 100);

  EXPECT_EQ(CopyDutyScaledTable(&source, 3, words, "DUTY_FACTOR_MODE", inks_, pool_), nullptr);
  EXPECT_EQ(LastErrorCode(), 20403u);
  SetDutyFactor(duty, 9000);
  EXPECT_EQ(CopyDutyScaledTable(&source, 2, words, "DUTY_FACTOR_MODE", inks_, pool_), nullptr);
}

// ---- The direct ink table ------------------------------------------------------------------

std::vector<uint8_t> DirectBlock(uint8_t planes, uint16_t entries, uint8_t first = 1) {
  std::vector<uint8_t> block = {planes, 0, static_cast<uint8_t>(entries),
                                static_cast<uint8_t>(entries >> 8)};
  for (uint32_t i = 0; i < uint32_t{entries} * planes; ++i)
    block.push_back(static_cast<uint8_t>(first + i));
  return block;
}

using DirectInkTableTest = testing::TablesTest;

TEST_F(DirectInkTableTest, EntriesBeyondTheBlockAreZero) {
  const InkSetRecord* inks = Inks(3);  // six planes
  const std::vector<uint8_t> block = DirectBlock(6, 3);
  const DirectInkTable* table = BuildDirectInkTable(block.data(), 0, inks, pool_);
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->wordsPerEntry, 2u);
  for (uint32_t e = 0; e < 3; ++e) {
    for (uint32_t p = 0; p < 6; ++p)
      EXPECT_EQ(PlaneByte(DirectEntry(*table, e), p), block[4 + e * 6 + p]);
  }
  // The table has 256 entries whatever the block holds, so any byte can index it.
  for (uint32_t e = 3; e < 256; ++e) {
    EXPECT_EQ(DirectEntry(*table, e)[0] | DirectEntry(*table, e)[1], 0u) << "entry " << e;
  }
}

TEST_F(DirectInkTableTest, VariantsZeroTheInk10PlaneOrTheOthers) {
  const InkSetRecord* inks = Inks(7);  // ink 10 at order index 6
  const std::vector<uint8_t> block = DirectBlock(7, 2);
  // The table has no white node, so variant 3 changes nothing here, and variant 5 acts like
  // variant 4 and drops the other inks.
  const struct {
    uint32_t variant;
    bool ink10Kept, othersKept;
  } cases[] = {{0, true, true}, {1, true, true},  {2, false, true},
               {3, true, true}, {4, true, false}, {5, true, false}};
  for (const auto& c : cases) {
    const DirectInkTable* table = BuildDirectInkTable(block.data(), c.variant, inks, pool_);
    ASSERT_NE(table, nullptr);
    const uint32_t* entry = DirectEntry(*table, 1);
    EXPECT_EQ(PlaneByte(entry, 6) != 0, c.ink10Kept) << "variant " << c.variant;
    EXPECT_EQ(PlaneByte(entry, 0) != 0, c.othersKept) << "variant " << c.variant;
  }
}

TEST_F(DirectInkTableTest, TheBlockMustFitTheInkSet) {
  const InkSetRecord* six = Inks(3);
  const std::vector<uint8_t> fourPlanes = DirectBlock(4, 2);
  EXPECT_EQ(BuildDirectInkTable(fourPlanes.data(), 0, six, pool_), nullptr);
  EXPECT_EQ(LastErrorCode(), 6551u);
  ResetLastError();
  std::vector<uint8_t> noEntries = DirectBlock(6, 0);
  EXPECT_EQ(BuildDirectInkTable(noEntries.data(), 0, six, pool_), nullptr);
  EXPECT_EQ(LastErrorCode(), 5451u);
  std::vector<uint8_t> tooMany = DirectBlock(6, 1);
  // The header now claims 1 + 1 * 256 entries while the block holds data for one, so the count
  // must be refused before the data is read.
  tooMany[2] = 1;
  tooMany[3] = 1;  // 257 entries
  ResetLastError();
  EXPECT_EQ(BuildDirectInkTable(tooMany.data(), 0, six, pool_), nullptr);
  EXPECT_EQ(LastErrorCode(), 5451u);
  EXPECT_EQ(BuildDirectInkTable(nullptr, 0, six, pool_), nullptr);
}

TEST_F(DirectInkTableTest, ABlockOfTheOrderListFitsAnInkSetWithMorePlanes) {
  const InkSetRecord* inks = Inks(26);  // five planes, four separated
  // The block may follow the order list, four planes here, and not the full plane list. The bytes
  // 9 to 12 fill planes 0 to 3, and the fifth plane reads zero in an entry that is still two words
  // wide.
  const std::vector<uint8_t> block = DirectBlock(4, 1, 9);
  const DirectInkTable* table = BuildDirectInkTable(block.data(), 0, inks, pool_);
  ASSERT_NE(table, nullptr) << LastErrorCode();
  EXPECT_EQ(table->wordsPerEntry, 2u);
  EXPECT_EQ(PlaneByte(DirectEntry(*table, 0), 3), 12u);
  EXPECT_EQ(PlaneByte(DirectEntry(*table, 0), 4), 0u);
}

}  // namespace
}  // namespace zav
