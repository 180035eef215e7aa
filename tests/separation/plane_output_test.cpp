// Runs of one node and pairs of pixels land on every plane line at their place, whatever their
// length, and nothing is written before the line or past its end.
#include <gtest/gtest.h>

#include "separation/output.h"
#include "tests/separation/separation_fixture.h"

namespace zav::testing {
namespace {

template <int W>
Node<W> NodeOfBytes(uint32_t seed) {
  Node<W> node{};
  for (int p = 0; p < 4 * W; ++p) SetPlane(node, p, (seed * 41 + uint32_t(p) * 7 + 1) & 0xFF);
  return node;
}

template <int W>
void ExpectRunsLandInPlace() {
  constexpr int kPlanes = 4 * W - 1;  // the last byte of the node belongs to no plane
  constexpr int kWidth = 150;
  for (const int64_t start : {int64_t{-20}, int64_t{-1}, int64_t{0}, int64_t{3}, int64_t{140}}) {
    for (int64_t count = 1; count <= 90; ++count) {
      Lines lines(kPlanes, kWidth, false);
      lines.set.lineLength = kWidth;
      lines.set.linePresent[1][0] = 0;  // a plane without a line is left alone
      PlaneOutput<W> out(lines.set, kPlanes, 0, start);
      const Node<W> run = NodeOfBytes<W>(1), left = NodeOfBytes<W>(2), right = NodeOfBytes<W>(3);
      out.Repeat(run, count);
      out.RepeatPair(left, right);
      out.Put(left);  // a pixel gathered in the chunk, written by the next run
      out.Repeat(right, 2);
      out.Flush();
      for (int p = 0; p < kPlanes; ++p) {
        for (int x = 0; x < kWidth; ++x) {
          const int64_t i = x - start;
          uint32_t want = kSentinel;
          if (p != 1 && i >= 0 && i < count + 5) {
            const Node<W>& node = i < count        ? run
                                  : i == count     ? left
                                  : i == count + 1 ? right
                                  : i == count + 2 ? left
                                                   : right;
            want = PlaneOf(node, p);
          }
          ASSERT_EQ(lines.At(p, 0, x), want)
              << "start " << start << ", count " << count << ", plane " << p << ", x " << x;
        }
        EXPECT_EQ(lines.At(p, 1, 0), kSentinel) << "the other line is untouched";
      }
    }
  }
}

TEST(PlaneOutput, RunsAndPairsLandInPlaceAndStayOnTheLine) {
  ExpectRunsLandInPlace<1>();
  ExpectRunsLandInPlace<2>();
  ExpectRunsLandInPlace<3>();
}

}  // namespace
}  // namespace zav::testing
