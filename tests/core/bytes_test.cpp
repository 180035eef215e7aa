#include "engine/core/bytes.h"

#include <gtest/gtest.h>

namespace {

constexpr uint8_t kData[] = {0x01, 0x02, 0x03, 0x04, 0xFF, 0xFF, 0xFF, 0x7F};

TEST(Bytes, ReadsLittleEndian) {
  const zav::Bytes bytes(kData, sizeof kData);
  EXPECT_EQ(bytes.U16(0), 0x0201u);
  EXPECT_EQ(bytes.U32(0), 0x04030201u);
  EXPECT_EQ(bytes.I32(4), 0x7FFFFFFF);
  EXPECT_EQ(bytes.I16(4), -1);
}

TEST(Bytes, SlicesThatLeaveTheViewAreEmpty) {
  const zav::Bytes bytes(kData, sizeof kData);
  EXPECT_TRUE(bytes.Slice(8, 0));
  EXPECT_FALSE(bytes.Slice(9, 0));
  EXPECT_FALSE(bytes.Slice(4, 5));
  EXPECT_FALSE(bytes.Slice(1, UINT64_MAX));
  EXPECT_FALSE(bytes.Slice(UINT64_MAX, 2));
  EXPECT_EQ(bytes.Slice(2, 4).U16(2), 0xFFFFu);
  EXPECT_EQ(bytes.U32(6), 0u) << "a read past the end gives 0";
  EXPECT_FALSE(zav::Bytes());
}

}  // namespace
