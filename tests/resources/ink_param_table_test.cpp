/*
 * Checks the ink parameter table in two parts. The fixture tests write the table of ThreeInks,
 * whole or damaged, read it back and look up parameters and weight records in it. The InkWeight
 * tests need no resource: they hand records straight to InterpolateInkWeight and pin down its
 * scale, rounding and overflow. Failed lookups answer 0 and failed interpolations -1, so the last
 * error code is checked where the value alone does not tell the cause.
 */
#include "resources/ink_param_table.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/ink_param_writer.h"
#include "resource_source_fixture.h"

namespace zav {
namespace {

class InkParamTableTest : public testing::PoolTest {
 protected:
  // Passes a view, so each test holds the vector while it works with the table.
  InkParamTable* Read(const std::vector<uint8_t>& bytes) {
    return ReadInkParamTable(Bytes(bytes.data(), bytes.size()), callbacks_.compareBytes, pool_);
  }
};

// Four rows with three different keys. Key 1 comes twice with different values to show which row
// is used, and key -1 covers the sign of stored keys.
host::InkParamTableDescription ThreeInks() {
  host::InkParamTableDescription description;
  description.kept = -7;
  description.columns = 3;
  description.rows = {{1, {10, -20, 30}}, {2, {40, 50, 60}}, {1, {99, 99, 99}}, {-1, {-5, 0, 5}}};
  return description;
}

TEST_F(InkParamTableTest, LooksUpTheFirstRowOfAKey) {
  const std::vector<uint8_t> bytes = host::WriteInkParamTable(ThreeInks());
  const InkParamTable* table = Read(bytes);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->kept, -7);
  EXPECT_EQ(table->rowCount, 4u);
  EXPECT_EQ(table->columnCount, 3u);
  EXPECT_EQ(GetInkParam(table, 1, 1), -20) << "the first row of key 1 wins";
  EXPECT_EQ(GetInkParam(table, 2, 2), 60);
  EXPECT_EQ(GetInkParam(table, -1, 0), -5) << "a key stored as FF FF is -1";
  EXPECT_EQ(GetInkParam(table, 0xFFFF, 0), 0) << "keys are signed";
  EXPECT_EQ(GetInkParam(table, 3, 0), 0) << "no row";
  // A missing key is not an error. Its 0 looks the same as a stored 0, such as the one in column 1
  // of key -1.
  EXPECT_EQ(LastErrorCode(), 0u);
}

TEST_F(InkParamTableTest, ColumnsOutsideTheTableGiveZeroAndAreRecorded) {
  const std::vector<uint8_t> bytes = host::WriteInkParamTable(ThreeInks());
  const InkParamTable* table = Read(bytes);
  // The nearest columns on either side of the valid range 0 to 2. Key 1 exists, so the column
  // alone causes the code.
  for (int32_t column : {-1, 3}) {
    ResetLastError();
    EXPECT_EQ(GetInkParam(table, 1, column), 0);
    EXPECT_EQ(LastErrorCode(), CodeOf(InkParamError::ColumnOutOfRange));
  }
}

TEST_F(InkParamTableTest, RefusesDamagedTables) {
  const std::vector<uint8_t> good = host::WriteInkParamTable(ThreeInks());
  // Changes one byte in a copy, so each case made with it has a single fault and good stays intact
  // for the next.
  auto with = [&](size_t at, uint8_t value) {
    std::vector<uint8_t> bytes = good;
    bytes[at] = value;
    return bytes;
  };
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    InkParamError code;
  } cases[] = {
      {"signature", with(3, 0), InkParamError::Signature},
      {"shorter than the signature", std::vector<uint8_t>(good.begin(), good.begin() + 7),
       InkParamError::Signature},
      {"version 2", with(8, 2), InkParamError::Version},
      {"header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 31),
       InkParamError::Version},
      {"format 0", with(20, 0), InkParamError::Format},
      {"rows past the end", with(18, 5), InkParamError::Format},
      {"columns past the end", with(19, 4), InkParamError::Format},
  };
  for (const auto& c : cases) {
    // Neighbouring cases expect the same code, so without the reset a case that recorded nothing
    // could pass on the code before it.
    ResetLastError();
    EXPECT_EQ(Read(c.bytes), nullptr) << c.what;
    EXPECT_EQ(LastErrorCode(), CodeOf(c.code)) << c.what;
  }
}

TEST_F(InkParamTableTest, EveryTruncationIsRefused) {
  const std::vector<uint8_t> good = host::WriteInkParamTable(ThreeInks());
  for (size_t size = 0; size < good.size(); ++size) {
    // A buffer of exactly the cut's size, so a read past it is caught.
    std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(size));
    cut.shrink_to_fit();
    EXPECT_EQ(Read(cut), nullptr) << "cut at " << size;
  }
}

TEST_F(InkParamTableTest, WeightRecordsAreReadOnlyInsideTheResource) {
  host::InkParamTableDescription description = ThreeInks();
  description.weightRecords = {{0, 0, 255, 255}};
  const std::vector<uint8_t> bytes = host::WriteInkParamTable(description);
  const InkParamTable* table = Read(bytes);
  InkWeightRecord record{};
  ASSERT_TRUE(ReadInkWeightRecord(*table, description.WeightRecordOffset(0), &record));
  EXPECT_EQ(record.x1, 255);
  EXPECT_EQ(record.y1, 255);
  const int32_t end = static_cast<int32_t>(bytes.size());
  // A record is four 16-bit values, 8 bytes, so at end - 7 it is one byte short. The others start
  // at the end, before the resource and far behind it.
  for (int32_t offset : {end - 7, end, -2, 0x7FFF}) {
    EXPECT_FALSE(ReadInkWeightRecord(*table, offset, &record)) << offset;
  }
}

TEST(InkWeight, FollowsTheLineThroughTheRecordsPoints) {
  // The result is the height of the line times 256, plus 32768. For a height of 128 that is 32768
  // + 32768 = 0x10000, whatever x is.
  const InkWeightRecord flat{0, 128, 255, 128};
  for (uint32_t x = 0; x <= 255; ++x) EXPECT_EQ(InterpolateInkWeight(flat, x), 0x10000) << x;
  const InkWeightRecord rising{0, 0, 255, 255};
  EXPECT_EQ(InterpolateInkWeight(rising, 0), 0x8000);
  EXPECT_EQ(InterpolateInkWeight(rising, 128), 0x10000);
  // 255 x 256 + 32768 = 98048.
  EXPECT_EQ(InterpolateInkWeight(rising, 255), 98048);
  EXPECT_EQ(InterpolateInkWeight(rising, 256), -1);
  // (2 x -1) x 256 / 3 = -170.7 truncates toward zero.
  EXPECT_EQ(InterpolateInkWeight(InkWeightRecord{0, -1, 3, 0}, 1), -170 + 32768);
  // The mirrored record gives +170.7 and also loses its fraction. Rounding down would agree here
  // but give -171 for the record above.
  EXPECT_EQ(InterpolateInkWeight(InkWeightRecord{0, 1, 3, 0}, 1), 170 + 32768);
  ResetLastError();
  // Both points have x 5, so the division would be by zero. The answer is -1 as for x 256 above,
  // but here a code is recorded too.
  EXPECT_EQ(InterpolateInkWeight(InkWeightRecord{5, 0, 5, 255}, 5), -1);
  EXPECT_EQ(LastErrorCode(), CodeOf(InkParamError::ZeroWidthInterval));
}

// Records at the ends of the 16-bit range overflow 32 bits; the result wraps instead of being
// undefined. Here the line's numerator is (0 - 256) x -32768 x 256 = 2^31, divided by -1.
TEST(InkWeight, ExtremeRecordsWrapWithoutUndefinedBehaviour) {
  // Wrapped to 32 bits, 2^31 is INT32_MIN, and dividing that by -1 wraps to INT32_MIN again before
  // 32768 is added.
  EXPECT_EQ(InterpolateInkWeight(InkWeightRecord{256, 0, 255, -32768}, 0), INT32_MIN + 32768);
}

}  // namespace
}  // namespace zav
