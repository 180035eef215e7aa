// The roads by which a block walk writes a batch whose blocks put one pair on both lines: the top
// line's chunk spread on both lines at once, and a chunk holding one node a pair spread doubled on
// both, give the bytes of each line's chunk written on its own, at every start, length and width.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "separation/output.h"
#include "tests/separation/separation_fixture.h"

namespace zav::testing {
namespace {

template <int W>
Node<W> RandomNode(std::mt19937& rng) {
  Node<W> node{};
  for (uint32_t& word : node.w) word = uint32_t(rng());
  return node;
}

enum class Road { BothLinesFromOneChunk, DoubledNodesOnBothLines };

template <int W>
void ExpectRoadWritesWhatEachLineWrites(Road road) {
  constexpr int kPlanes = 4 * W - 1;
  std::mt19937 rng(W * 10 + int(road));
  for (const int width : {7, 64, 200}) {
    for (const int64_t start : {int64_t{-3}, int64_t{0}, int64_t{5}, int64_t{width - 4}}) {
      for (int count = 2; count <= kChunkPixels; count += 2 + int(rng() % 9) * 2) {
        std::vector<Node<W>> pairs(size_t(count / 2));
        for (Node<W>& node : pairs) node = RandomNode<W>(rng);
        Lines both(kPlanes, width, false), each(kPlanes, width, false);
        for (Lines* lines : {&both, &each}) {
          lines->set.lineLength = width;
          lines->set.linePresent[2][1] = 0;  // a plane without a line is left alone
        }
        PlaneOutput<W> top(both.set, kPlanes, 0, start), bottom(both.set, kPlanes, 1, start);
        PlaneOutput<W> top1(each.set, kPlanes, 0, start), bottom1(each.set, kPlanes, 1, start);
        for (int j = 0; j < count / 2; ++j) {
          if (road == Road::BothLinesFromOneChunk) {
            top.SetPair(j, pairs[size_t(j)], pairs[size_t(j)]);
          } else {
            top.SetPixel(j, pairs[size_t(j)]);
          }
          top1.SetPair(j, pairs[size_t(j)], pairs[size_t(j)]);
          bottom1.SetPair(j, pairs[size_t(j)], pairs[size_t(j)]);
        }
        if (road == Road::BothLinesFromOneChunk) {
          top.EmitWith(bottom, count);
        } else {
          top.EmitPairsWith(bottom, count);
        }
        top1.Emit(count);
        bottom1.Emit(count);
        ASSERT_EQ(both.block, each.block)
            << "width " << width << ", start " << start << ", count " << count;
      }
    }
  }
}

TEST(BlockOutput, BothLinesFromOneChunkAreEachLineWrittenOnItsOwn) {
  ExpectRoadWritesWhatEachLineWrites<1>(Road::BothLinesFromOneChunk);
  ExpectRoadWritesWhatEachLineWrites<2>(Road::BothLinesFromOneChunk);
  ExpectRoadWritesWhatEachLineWrites<3>(Road::BothLinesFromOneChunk);
}

TEST(BlockOutput, DoubledNodesOnBothLinesAreEachLineWrittenOnItsOwn) {
  ExpectRoadWritesWhatEachLineWrites<1>(Road::DoubledNodesOnBothLines);
  ExpectRoadWritesWhatEachLineWrites<2>(Road::DoubledNodesOnBothLines);
  ExpectRoadWritesWhatEachLineWrites<3>(Road::DoubledNodesOnBothLines);
}

}  // namespace
}  // namespace zav::testing
