/*
 * Checks ink curves from single lookups up to whole curve sets. The first tests run EvaluateCurve
 * and InvertCurve on plain vectors, with positions in 1/256 of a point, so point 255 is 255 << 8.
 * The fixture tests then fill dot tables in a pool, let BuildInkCurves derive a base curve and a
 * curve A per plane, and scale, bend or invert the result. Those later steps change the curve set
 * in place and depend on its current and next markers, so the order of calls within a test
 * matters. The last fixture adds density weights, writing a directory and a parameter table to
 * bytes and opening them again before the build.
 */
#include "halftone/ink_curves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <tuple>
#include <vector>

#include "host/ink_param_writer.h"
#include "host/ink_value_writer.h"
#include "resources/ink_param_table.h"
#include "resources/ink_value_directory.h"
#include "tests/halftone/setup_fixture.h"

namespace zav {
namespace {

using testing::FillTable;
using testing::OneSizeRows;
using testing::PoolTest;
using testing::TestInks;

// With 256 points and slope 16 the curve ends at 4080, not 4095, which is why several cases below
// deal with values past the last point.
std::vector<uint32_t> Linear(uint32_t points, uint32_t slope, uint32_t start = 0) {
  std::vector<uint32_t> y(points);
  for (uint32_t i = 0; i < points; ++i) y[i] = start + slope * i;
  return y;
}

// Positions carry eight fraction bits: 0x180 is point 1.5, giving 16 x 1.5 = 24 on the rising
// curve and 4080 - 24 = 4056 on the falling one. Past the end the slope goes on: 4095 x 16 = 65520
// lies 240 beyond 255 << 8, which adds 240 x 16 / 256 = 15 and gives 4095. Before the start the
// first value holds.
TEST(EvaluateCurve, InterpolatesAndExtendsAlongTheEndSlope) {
  const std::vector<uint32_t> rising = Linear(256, 16);
  std::vector<uint32_t> falling(256);
  for (uint32_t i = 0; i < 256; ++i) falling[i] = 4080 - 16 * i;
  struct Case {
    const char* why;
    const std::vector<uint32_t>& curve;
    int32_t position;
    uint32_t expected;
  };
  const Case cases[] = {
      {"between points 1 and 2", rising, 0x180, 24},
      {"a falling stretch falls", falling, 0x180, 4056},
      {"the last point itself", rising, 255 << 8, 4080},
      {"two and a half points past the end: 4080 + 2.5 x 16", rising, (255 << 8) + 640, 4120},
      {"a record value of 4095 lies past the last point", rising, 4095 * 16, 4095},
      {"a negative position", rising, -1, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(EvaluateCurve(c.curve, c.position), c.expected) << c.why;
}

TEST(EvaluateCurve, StaysAtTheEndWhereNoSlopeCanBeMeasured) {
  // A flat tail that leaves fewer than nine points, and an end that drops: no slope past the end.
  std::vector<uint32_t> shortRise(256, 70);
  // Values climb 0, 10, ..., 60 and reach 70 at point 7, so just eight points come before the flat
  // tail repeats its value.
  for (uint32_t i = 0; i < 7; ++i) shortRise[i] = 10 * i;
  std::vector<uint32_t> drop = Linear(256, 16);
  // Point 254 is 4064, so the last segment falls steeply. The inversion below asks for 600, a
  // value the curve does pass between points 37 and 38, yet from hint 255 the answer stays at the
  // last point.
  drop[255] = 100;
  for (const auto& curve : {shortRise, drop}) {
    EXPECT_EQ(EvaluateCurve(curve, (255 << 8) + 1000), curve[255]);
    EXPECT_EQ(InvertCurve(curve, curve[255] + 500, 255), 255u << 8);
  }
}

TEST(InvertCurve, UndoesEvaluateCurveEverywhereFromEveryHint) {
  // At 256 a point, every position has its own value.
  const std::vector<uint32_t> y = Linear(256, 256);
  // The hint is the point where the search starts. It may change the work but not the answer, and
  // hints outside 0 to 255, here -3 and 4000, must be accepted too.
  for (const int32_t hint : {-3, 0, 17, 128, 254, 255, 4000}) {
    // The step of 37 shares no factor with 256, so the samples run through many different
    // fractions of a point instead of landing on the points themselves.
    for (int32_t position = 0; position <= 255 << 8; position += 37) {
      const uint32_t value = EvaluateCurve(y, position);
      ASSERT_EQ(InvertCurve(y, value, hint), static_cast<uint32_t>(position))
          << "hint " << hint << " position " << position;
    }
  }
}

// Beyond the last point the answer does depend on the hint. A search that starts at point 255 or
// above extends along the end slope, while one that walks up from a lower point stops at 255 << 8.
// Callers that pass the previous result as the hint will therefore see a step here.
TEST(InvertCurve, FollowsTheEndSlopeOnlyFromTheLastPoint) {
  const std::vector<uint32_t> y = Linear(256, 256);
  for (int32_t position = (255 << 8) + 1; position < (255 << 8) + 2048; position += 37) {
    const uint32_t value = EvaluateCurve(y, position);
    for (const int32_t hint : {255, 4000})
      ASSERT_EQ(InvertCurve(y, value, hint), static_cast<uint32_t>(position)) << "hint " << hint;
    for (const int32_t hint : {-3, 0, 17, 254})
      ASSERT_EQ(InvertCurve(y, value, hint), 255u << 8) << "walking up from " << hint;
  }
}

// Half a segment is 8 of 16 units: 18 = 10 + 8 gives position 128, and 4082 = 4074 + 8 gives 128
// less than the last point. Above the end, 40 / 16 = 2.5 points give the extra 640.
TEST(InvertCurve, InterpolatesInTheFirstAndLastSegments) {
  const std::vector<uint32_t> y = Linear(256, 16, 10);  // 10, 26, ..., 4090
  EXPECT_EQ(InvertCurve(y, 18, 5), 128u) << "walking down into the first segment";
  EXPECT_EQ(InvertCurve(y, 18, 0), 128u);
  EXPECT_EQ(InvertCurve(y, 4082, 0), (255u << 8) - 128) << "walking up into the last segment";
  EXPECT_EQ(InvertCurve(y, 10, 200), 0u) << "at y[0]";
  EXPECT_EQ(InvertCurve(y, 3, 0), 0u) << "below y[0]";
  EXPECT_EQ(InvertCurve(y, 4090 + 40, 255), (255u << 8) + 640) << "above y[n - 1], from there";
  EXPECT_EQ(InvertCurve(y, 4090 + 40, 0), 255u << 8) << "above y[n - 1], walking up";
}

class InkCurves : public PoolTest {
 protected:
  // Plane p's table: one size of id 1 carrying amount(l).
  template <class Amount>
  DotSeparationSet* OneSizeSet(const InkSetRecord* inks, Amount amount, uint32_t id = 1) {
    DotSeparationSet* set = New<DotSeparationSet>(pool_);
    for (int32_t p = 0; p < inks->PlaneCount(); ++p)
      FillTable(set->tables[p], OneSizeRows(256, amount), {id}, pool_);
    return set;
  }
  // An empty record, the default, leaves curve A equal to the base curve, so tests without a
  // record start from a known shape.
  InkCurveSet* Build(const DotSeparationSet& set, const InkSetRecord* inks, Bytes record = {}) {
    InkCurveSources sources{};
    sources.curveRecord = record;
    return BuildInkCurves(set, sources, inks, pool_);
  }
  // Copies the values out, so that comparing two results compares the points and not the addresses
  // of two arrays.
  static std::vector<uint32_t> Curve(const InkCurveSet& curves, uint32_t plane, uint32_t index) {
    return {curves.curve[plane][index], curves.curve[plane][index] + curves.points};
  }
};

// The ink-amount curve record: per listed ink 256 positions on a scale of 4096.
struct CurveRecordLayout {
  std::vector<std::pair<uint32_t, std::vector<int16_t>>> inks;  // ink id, values
  int16_t tag = 0x190;
  uint32_t points = 256;
  uint32_t capacity = 12;
  int64_t inkCount = -1;    // else the number of inks
  int64_t size = -1;        // stored size; else the bytes written
  int64_t offsetShift = 0;  // added to every data offset
};
// Numbers are stored low byte first. The directory starts at byte 32 with eight bytes an ink, an
// offset and then the id, so twelve entries end at 32 + 96 = 128, where the data begins; a longer
// list would run into it. Each ink needs 256 values.
std::vector<uint8_t> WriteCurveRecord(const CurveRecordLayout& resource) {
  const uint32_t count = static_cast<uint32_t>(resource.inks.size());
  std::vector<uint8_t> bytes(128 + 512 * count, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  put32(0, static_cast<uint32_t>(resource.size >= 0 ? resource.size
                                                    : static_cast<int64_t>(bytes.size())));
  bytes[8] = static_cast<uint8_t>(resource.tag);
  bytes[9] = static_cast<uint8_t>(resource.tag >> 8);
  put32(16, resource.points);
  put32(20, resource.capacity);
  // A false count changes this field alone. The loop below still writes the inks really given, so
  // the record can claim more curves than it holds.
  put32(24, static_cast<uint32_t>(resource.inkCount >= 0 ? resource.inkCount : count));
  for (uint32_t e = 0; e < count; ++e) {
    const uint32_t offset = 128 + 512 * e;
    put32(32 + 8 * e, static_cast<uint32_t>(offset + resource.offsetShift));
    put32(36 + 8 * e, resource.inks[e].first);
    for (uint32_t i = 0; i < 256; ++i) {
      const uint16_t v = static_cast<uint16_t>(resource.inks[e].second[i]);
      bytes[offset + 2 * i] = static_cast<uint8_t>(v);
      bytes[offset + 2 * i + 1] = static_cast<uint8_t>(v >> 8);
    }
  }
  return bytes;
}

// On the scale of 4096 a step of 16 puts level l at its own place, ending at 4080, and a step of 8
// at half of it.
std::vector<int16_t> Positions(int16_t step) {
  std::vector<int16_t> values(256);
  for (int16_t i = 0; i < 256; ++i) values[i] = static_cast<int16_t>(i * step);
  return values;
}

// An id serves as the weight of its dot size: amounts l and 2 l with ids 1 and 3 add up to l + 6 l
// = 7 l. The set has one plane, so plane 1 must report no curve.
TEST_F(InkCurves, BaseCurveWeighsEachSizeByItsId) {
  TestInks inks({1}, 2);
  DotSeparationSet* set = New<DotSeparationSet>(pool_);
  std::vector<std::vector<uint32_t>> rows(256);
  for (uint32_t l = 0; l < 256; ++l) rows[l] = {l, 2 * l};
  FillTable(set->tables[0], rows, {1, 3}, pool_);
  InkCurveSet* curves = Build(*set, inks.get());
  ASSERT_NE(curves, nullptr);
  EXPECT_EQ(curves->points, 256u);
  for (uint32_t l = 0; l < 256; ++l) {
    ASSERT_EQ(curves->curve[0][kBaseCurve][l], l * 1 + 2 * l * 3);
    ASSERT_EQ(curves->curve[0][kCurveAIndex][l], l * 7);
  }
  EXPECT_EQ(curves->current[0], kCurveA);
  EXPECT_EQ(curves->next[0], kCurveA);
  EXPECT_EQ(curves->current[1], kNoCurve);
}

TEST_F(InkCurves, RefusesBaseCurvesThatFallOrGrowTooLarge) {
  TestInks inks({1}, 1);
  // The unary plus turns each lambda into a plain function pointer, giving both tuples the same
  // type as the list needs. In the second case 16 l x 2000 passes 0x3FFFFF from level 132 on,
  // where it is 4224000.
  for (const auto& [why, id, amount] :
       {std::tuple{"falls", 1u, +[](uint32_t l) { return l == 100 ? 0u : l; }},
        std::tuple{"above 0x3FFFFF", 2000u, +[](uint32_t l) { return l * 16; }}}) {
    ResetLastError();
    const DotSeparationSet* set = OneSizeSet(inks.get(), amount, id);
    EXPECT_EQ(Build(*set, inks.get()), nullptr) << why;
    EXPECT_EQ(LastErrorCode(), 6852u) << why;
  }
}

// A record value is a position on the base curve, not an amount. At level 100 a step of 8 gives
// 800, which is point 50, and the base curve 16 l holds 800 there instead of 1600.
TEST_F(InkCurves, CurveRecordBendsTheInksItNames) {
  TestInks inks({1, 2, 3, 4}, 1);
  const DotSeparationSet* set = OneSizeSet(inks.get(), [](uint32_t l) { return 16 * l; });
  // Inks 1 and 3 at half their level, ink 2 at its own level; ink 4 is not in the record.
  const std::vector<uint8_t> record =
      WriteCurveRecord({.inks = {{1, Positions(8)}, {2, Positions(16)}, {3, Positions(8)}}});
  InkCurveSet* curves = Build(*set, inks.get(), Bytes(record.data(), record.size()));
  ASSERT_NE(curves, nullptr);
  for (uint32_t l = 0; l < 256; ++l) {
    ASSERT_EQ(curves->curve[0][kCurveAIndex][l], 8 * l);
    ASSERT_EQ(curves->curve[1][kCurveAIndex][l], 16 * l);
    ASSERT_EQ(curves->curve[2][kCurveAIndex][l], 8 * l);
    ASSERT_EQ(curves->curve[3][kCurveAIndex][l], 16 * l) << "keeps its own curve";
  }
}

// Each case breaks one field and expects its own code. The one-ink record has 128 + 512 = 640
// bytes: shifting the offset by 2 ends the data at 642, and listing two inks calls for 1152. With
// the far offset, adding 512 in signed 32 bits would overflow, so the bounds check must not rely
// on that sum.
TEST_F(InkCurves, CurveRecordIsReadOnlyWithinItself) {
  TestInks inks({1}, 1);
  const std::vector<std::pair<uint32_t, std::vector<int16_t>>> one = {{1, Positions(16)}};
  struct Case {
    const char* why;
    CurveRecordLayout resource;
    uint32_t code;
  };
  const Case cases[] = {
      {"tag", {.inks = one, .tag = 0x191}, 5251},
      {"points", {.inks = one, .points = 512}, 5252},
      {"directory capacity", {.inks = one, .capacity = 11}, 5253},
      {"no inks", {.inks = one, .inkCount = 0}, 5254},
      {"thirteen inks", {.inks = one, .inkCount = 13}, 5254},
      {"size below the curves it lists", {.inks = one, .size = 128 + 511}, 5255},
      {"two inks listed in the room of one", {.inks = one, .inkCount = 2}, 5255},
      {"a data offset past the end", {.inks = one, .offsetShift = 2}, 5255},
      {"a data offset far outside", {.inks = one, .offsetShift = 0x7FFFFF00}, 5255},
  };
  const DotSeparationSet* set = OneSizeSet(inks.get(), [](uint32_t l) { return 16 * l; });
  for (const Case& c : cases) {
    // Clears the code of the previous case, which could otherwise make a refusal that sets none
    // look right.
    ResetLastError();
    std::vector<uint8_t> record = WriteCurveRecord(c.resource);
    // The record is handed over within the length its first word gives.
    const uint64_t length = std::min<uint64_t>(record.size(), Bytes(record.data(), 4).U32(0));
    EXPECT_EQ(Build(*set, inks.get(), Bytes(record.data(), length)), nullptr) << c.why;
    EXPECT_EQ(LastErrorCode(), c.code) << c.why;
  }
}

// A factor of 1024 leaves a curve unchanged. The expected value splits 1000 into 3 x 256 + 232:
// for v = 1000 that is 906 + 3000 + 2 = 3908, and 3908 >> 2 = 977.
TEST_F(InkCurves, PlaneFactorsScaleTheCurrentCurveRounded) {
  TestInks inks({1, 2, 3}, 1);
  const DotSeparationSet* set = OneSizeSet(inks.get(), [](uint32_t l) { return 4 * l; });
  InkCurveSet* curves = Build(*set, inks.get());
  ASSERT_NE(curves, nullptr);
  const std::array<uint32_t, 12> factors = {1024, 512, 1000};
  ASSERT_TRUE(ScaleInkCurves(*curves, factors));
  for (uint32_t l = 0; l < 256; ++l) {
    const uint32_t v = 4 * l;
    ASSERT_EQ(curves->curve[0][kCurveAIndex][l], v) << "unity";
    ASSERT_EQ(curves->curve[1][kCurveAIndex][l], (2 * v + 2) >> 2);
    ASSERT_EQ(curves->curve[2][kCurveAIndex][l], (((v * 232) >> 8) + 3 * v + 2) >> 2);
  }
  EXPECT_EQ(curves->curve[2][kCurveAIndex][250], 977u) << "1000 x 1000 / 1024 = 976.6";
}

// Table entries are positions in 1/256 of a point, so i << 8 changes nothing and i << 7 halves the
// level. The call is refused until next names curve B, and on success it moves current to B.
TEST_F(InkCurves, ToneTableBendsCurveAIntoCurveB) {
  TestInks inks({5}, 1);
  const DotSeparationSet* set = OneSizeSet(inks.get(), [](uint32_t l) { return 16 * l; });
  InkCurveSet* curves = Build(*set, inks.get());
  ASSERT_NE(curves, nullptr);
  uint32_t identity[kToneTableSize], half[kToneTableSize];
  for (uint32_t i = 0; i < kToneTableSize; ++i) {
    identity[i] = i << 8;
    half[i] = i << 7;
  }
  EXPECT_FALSE(ApplyToneTable(*curves, identity, 5)) << "the next curve is still A";
  EXPECT_EQ(curves->current[0], kCurveA);

  curves->next[0] = kCurveB;
  ASSERT_TRUE(ApplyToneTable(*curves, identity, 5));
  EXPECT_EQ(curves->current[0], kCurveB);
  EXPECT_EQ(Curve(*curves, 0, kCurveBIndex), Curve(*curves, 0, kCurveAIndex));

  // The first call left current at B. Setting it back to A gives the second table the same
  // starting point as the first.
  curves->current[0] = kCurveA;
  ASSERT_TRUE(ApplyToneTable(*curves, half, 5));
  for (uint32_t l = 0; l < 256; ++l) ASSERT_EQ(curves->curve[0][kCurveBIndex][l], 8 * l);
  EXPECT_FALSE(ApplyToneTable(*curves, half, 6)) << "an ink the set does not have";
}

TEST_F(InkCurves, ToneTableHoldsTheFirstLevelPastTheBaseCurveAtItsTop) {
  TestInks inks({5}, 1);
  const DotSeparationSet* set = OneSizeSet(inks.get(), [](uint32_t l) { return 16 * l; });
  InkCurveSet* curves = Build(*set, inks.get());
  ASSERT_NE(curves, nullptr);
  // 1100 / 1024 lifts the upper levels above the base curve's last value: level 237 becomes 3792 x
  // 1100 / 1024 = 4073 and level 238 becomes 4091, past 4080. This matches InvertCurve stopping at
  // the last point when it walks up from below.
  const std::array<uint32_t, 12> factor = {1100};
  ASSERT_TRUE(ScaleInkCurves(*curves, factor));
  ASSERT_EQ(curves->curve[0][kCurveAIndex][237], 4073u) << "below the base curve's 4080";
  ASSERT_EQ(curves->curve[0][kCurveAIndex][238], 4091u) << "the first level past it";
  uint32_t host[kToneTableSize];  // the host's table 12 i, in sixteenths
  for (uint32_t i = 0; i < kToneTableSize; ++i) host[i] = 16 * 12 * i;
  curves->next[0] = kCurveB;
  ASSERT_TRUE(ApplyToneTable(*curves, host, 5));
  // Level 238 inverts to the base curve's last point, 255 << 8; the table takes it to 48960, where
  // a quarter of the way from the base curve's 3056 to its 3072.
  EXPECT_EQ(curves->curve[0][kCurveBIndex][238], 3060u);
}

// The result uses the same unit as a tone table, i << 8 for no change. Inverting a curve against
// itself must give back each position without a rounding error.
TEST_F(InkCurves, InverseOfTheBaseCurveIsTheIdentity) {
  TestInks inks({1}, 1);
  const DotSeparationSet* set = OneSizeSet(inks.get(), [](uint32_t l) { return 16 * l; });
  InkCurveSet* curves = Build(*set, inks.get());
  ASSERT_NE(curves, nullptr);
  uint32_t inverse[kToneTableSize];
  BuildInverseCurve256(inverse, curves->Base(0), curves->Base(0));
  for (uint32_t i = 0; i < kToneTableSize; ++i) ASSERT_EQ(inverse[i], i << 8);
}

TEST_F(InkCurves, RelinearisedTableFollowsTheCurrentCurve) {
  TestInks inks({1}, 1);
  const DotSeparationSet* set = OneSizeSet(inks.get(), [](uint32_t l) { return 16 * l; });
  InkCurveSet* curves = Build(*set, inks.get());
  ASSERT_NE(curves, nullptr);
  std::vector<uint32_t> out(256);
  // The last argument is the ink's id and not a plane index: the single plane is 0, yet 1 is
  // accepted and 2 is refused at the end.
  ASSERT_TRUE(RelineariseForPlane(out.data(), *curves, 1));
  EXPECT_EQ(out, testing::Amounts(set->tables[0])) << "curve A is still the base";

  const std::array<uint32_t, 12> half = {512};
  ASSERT_TRUE(ScaleInkCurves(*curves, half));
  ASSERT_TRUE(RelineariseForPlane(out.data(), *curves, 1));
  for (uint32_t l = 0; l < 256; ++l) ASSERT_EQ(out[l], 8 * l) << "half the ink at every level";
  EXPECT_FALSE(RelineariseForPlane(out.data(), *curves, 2));
}

// Two inks of two dot sizes (ids 1 and 2, amounts 8 L and 4 L: a base curve of 16 L), the density
// values {0, 128, 255}, and the dot levels the directory lists for each size.
class DensityWeights : public InkCurves {
 protected:
  void SetUp() override {
    InkCurves::SetUp();
    set_ = New<DotSeparationSet>(pool_);
    std::vector<std::vector<uint32_t>> rows(256);
    for (uint32_t l = 0; l < 256; ++l) rows[l] = {8 * l, 4 * l};
    for (uint32_t p = 0; p < 2; ++p) FillTable(set_->tables[p], rows, {1, 2}, pool_);
    density_ = {0x20, 4, 0, 0, 128, 255};
    // Ink 1: size 0 at density 255, size 1 at 0. Ink 2: size 0 at 128, size 1 at 128 and 255.
    directory_.entries = {{.key1 = 7, .key2 = 2, .table = 0}};
    directory_.tables = {{2, {{2}, {0}, {1}, {1, 2}}}};
    // The weight record {0, 0, 255, 255} gives 0x8000 + 256 x density.
    params_.columns = 2;
    params_.weightRecords = {{0, 0, 255, 255}};
    // Both rows must be present before the offset of the weight record is asked for, since that
    // record follows them. Their values are filled in afterwards, because they hold this offset.
    params_.rows = {{1, {}}, {2, {}}};
    const int16_t record = params_.WeightRecordOffset(0);  // after the two rows
    params_.rows[0].values = {record, record};
    params_.rows[1].values = {-5, static_cast<int16_t>(record + 4)};
  }
  // Writes both descriptions anew on each call, so a test may change the members first. The byte
  // vectors stay in bytes_; when that list grows, their heap buffers do not move, and views taken
  // earlier remain valid.
  InkCurveSet* Build() {
    bytes_.push_back(host::WriteInkValueDirectory(directory_));
    const InkValueDirectory* directory = OpenInkValueDirectory(
        Bytes(bytes_.back().data(), bytes_.back().size()), callbacks_.compareBytes, pool_);
    bytes_.push_back(host::WriteInkParamTable(params_));
    const InkParamTable* params = ReadInkParamTable(
        Bytes(bytes_.back().data(), bytes_.back().size()), callbacks_.compareBytes, pool_);
    // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
    // returns a pointer.
    EXPECT_NE(directory, nullptr);
    EXPECT_NE(params, nullptr);
    InkCurveSources sources{};
    sources.densityRecord = Bytes(density_.data(), density_.size());
    sources.directory = directory;
    sources.params = params;
    sources.inkSetId = 7;
    sources.outputCode = 2;
    sources.compareBytes = callbacks_.compareBytes;
    return BuildInkCurves(*set_, sources, inks_.get(), pool_);
  }
  TestInks inks_{{1, 2}, 2};
  DotSeparationSet* set_ = nullptr;
  std::vector<uint8_t> density_;
  host::InkValueDirectoryDescription directory_;
  host::InkParamTableDescription params_;
  std::vector<std::vector<uint8_t>> bytes_;
};

// A unit weight is 0x10000, or 256 in 1/256. For ink 1 the sizes weigh 383 and 128, so level 100
// gives (408800 + 128) >> 8 = 1597 against 1600 on the base curve.
TEST_F(DensityWeights, WeighEachSizeByTheDensityOfItsLevels) {
  const InkCurveSet* curves = Build();
  ASSERT_NE(curves, nullptr);
  for (uint32_t l = 0; l < 256; ++l) {
    ASSERT_EQ(curves->curve[0][kBaseCurve][l], 16 * l);
    // Weights 0x17F00 and 0x8000: 8 L x 383 x 1 + 4 L x 128 x 2, in 1/256.
    ASSERT_EQ(curves->curve[0][kCurveAIndex][l], (4088 * l + 128) >> 8);
    // A negative offset and one too near the end name no record: unit weights.
    ASSERT_EQ(curves->curve[1][kCurveAIndex][l], 16 * l);
  }
}

// Zero is not treated as an ordinary density here: by the formula each weight would be 0x8000,
// halving the curve to 8 l. With nothing but zeros no weighting takes place and 16 l remains.
TEST_F(DensityWeights, LeaveTheCurvesForDensitiesOfZero) {
  density_ = {0x20, 4, 0, 0, 0, 0};
  const InkCurveSet* curves = Build();
  ASSERT_NE(curves, nullptr);
  for (uint32_t l = 0; l < 256; ++l) ASSERT_EQ(curves->curve[0][kCurveAIndex][l], 16 * l);
}

TEST_F(DensityWeights, RefuseRecordsTheirListsDoNotFit) {
  struct Case {
    const char* why;
    std::vector<uint8_t> density;
    uint32_t code;
  };
  std::vector<uint8_t> many = {0x30, 0, 1, 0};  // 256 values for one-byte indexes
  many.resize(4 + 255, 1);
  // The directory lists index 2, but the second record holds just two values of 9. The last case
  // is refused without setting a code, so a null result does not always come with an error.
  const Case cases[] = {
      {"one density value", {0x20, 1, 0}, 5351},
      {"a listed index past the values", {0x20, 3, 0, 9, 9}, 6851},
      {"255 values for one-byte indexes", many, 6857},
      {"another format", {0x31, 4, 0, 0, 1, 2}, 0},
  };
  for (const Case& c : cases) {
    ResetLastError();
    density_ = c.density;
    EXPECT_EQ(Build(), nullptr) << c.why;
    EXPECT_EQ(LastErrorCode(), c.code) << c.why;
  }
}

}  // namespace
}  // namespace zav
