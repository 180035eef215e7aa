#include "core/bytes.h"

#include <gtest/gtest.h>

#include <vector>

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

// Every length through two 64-byte steps and the tails, with one byte changed at every place
// (and in a neighbouring byte outside the compared range, which must not count).
TEST(Bytes, SameBytesFindsADifferenceAnywhere) {
  std::vector<uint8_t> a(200), b(200);
  for (size_t i = 0; i < a.size(); ++i) a[i] = b[i] = static_cast<uint8_t>(i * 37 + 5);
  for (uint64_t size = 0; size + 1 < a.size(); ++size) {
    b[size] ^= 0x80;
    EXPECT_TRUE(zav::SameBytes(a.data(), b.data(), size)) << size;
    b[size] ^= 0x80;
    for (uint64_t at = 0; at < size; ++at) {
      b[at] ^= 0x01;
      EXPECT_FALSE(zav::SameBytes(a.data(), b.data(), size)) << size << " " << at;
      b[at] ^= 0x01;
    }
  }
}

}  // namespace
