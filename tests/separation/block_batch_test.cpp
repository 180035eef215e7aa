// The batch tests of the Block and Halve walks give, block for block, what the tests of one block
// give: the uniform test and the means, the top-left pixel and its type, four equal pixels, and the
// smoothing comparison of Row. Its scan for repeated pixels never counts past a run, nor reads past
// the pixels it may read; and a chunk of nodes spreads over the plane lines byte for byte; skipping
// the generator over a run, or drawing a batch, is stepping it.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "separation/four/four_channels.h"
#include "separation/three/three_channels.h"
#include "separation/walk.h"

namespace zav {
namespace {

// The tests of one block, as the kernels describe them: channels near along TL-BR, TR-TL and
// TR-BL, one type; and the rounded means with TL's attribute byte.
template <int C>
bool IsUniform(const Pixel<C> (&q)[4]) {
  for (int c = 0; c < C; ++c) {
    if (!Within(q[0].c[c], q[3].c[c], kUniformLimit) ||
        !Within(q[1].c[c], q[0].c[c], kUniformLimit) ||
        !Within(q[1].c[c], q[2].c[c], kUniformLimit))
      return false;
  }
  return q[0].type == q[1].type && q[0].type == q[2].type && q[0].type == q[3].type;
}
template <int C>
Pixel<C> BlockMeans(const Pixel<C> (&q)[4], uint32_t addend) {
  Pixel<C> m = q[0];
  for (int c = 0; c < C; ++c)
    m.c[c] = (q[0].c[c] + q[1].c[c] + q[2].c[c] + q[3].c[c] + addend) >> 2;
  return m;
}

// Pixels near one another, so that every test comes out both ways: channels within 40 of a
// shared level, often equal, and attribute bytes of both types.
template <int C>
Pixel<C> NearbyPixel(std::mt19937& random, const Pixel<C>& around) {
  Pixel<C> p = around;
  for (int c = 0; c < C; ++c) {
    const int step = static_cast<int>(random() % 5) == 0 ? 0 : static_cast<int>(random() % 41) - 20;
    p.c[c] = static_cast<uint32_t>(std::clamp(static_cast<int>(around.c[c]) + step, 0, 255));
  }
  constexpr uint32_t kAttributes[] = {0, 1, 4, 5};
  if (random() % 6 == 0) p.attribute = kAttributes[random() % 4];
  p.type = PixelType(p.attribute);
  return p;
}

template <class Look>
void ExpectBatchMatchesSingleBlocks(uint32_t seed) {
  constexpr int C = Look::kChannels;
  using Batch = BlockBatch<C>;
  std::mt19937 random(seed);
  Batch batch;
  Pixel<C> level{};
  for (int c = 0; c < C; ++c) level.c[c] = 128;
  Pixel<C> previousTopLeft{};
  for (int round = 0; round < 200; ++round) {
    // Short last batches leave stale blocks behind, which must not change the blocks in front.
    const int blocks =
        round % 3 == 2 ? 1 + static_cast<int>(random() % Batch::kBlocks) : Batch::kBlocks;
    Pixel<C> q[Batch::kBlocks][4];
    uint32_t addend[Batch::kBlocks];
    uint32_t state[Batch::kBlocks] = {};
    for (int j = 0; j < blocks; ++j) {
      level = NearbyPixel(random, level);
      for (int k = 0; k < 4; ++k) {
        q[j][k] = random() % 4 == 0 ? level : NearbyPixel(random, level);
        batch.Set(k, j, q[j][k]);
      }
      // The addend is bits 23 and 24 of the generator's state.
      state[j] = static_cast<uint32_t>(random());
      addend[j] = state[j] >> 23 & 3;
    }
    batch.Classify(Look::kSmoothLimits, state);
    for (int j = 0; j < blocks; ++j) {
      SCOPED_TRACE(testing::Message() << "round " << round << ", block " << j);
      EXPECT_EQ(batch.Uniform(j), IsUniform(q[j]));
      const Pixel<C> expected = BlockMeans(q[j], addend[j]);
      const Pixel<C> means = batch.Means(j);
      for (int c = 0; c < C; ++c) EXPECT_EQ(means.c[c], expected.c[c]);
      EXPECT_EQ(means.attribute, expected.attribute);
      EXPECT_EQ(means.type, expected.type);
      const Pixel<C> topLeft = batch.TopLeft(j);
      EXPECT_TRUE(SamePixel(topLeft, q[j][0]) && topLeft.type == q[j][0].type);
      EXPECT_EQ(batch.Solid(j), SamePixel(q[j][0], q[j][1]) && SamePixel(q[j][0], q[j][2]) &&
                                    SamePixel(q[j][0], q[j][3]));
      // Row's smoothing run, after a unit of the block before's top-left pixel.
      const Pixel<C>& before = j == 0 ? previousTopLeft : q[j - 1][0];
      if (round == 0 && j == 0) continue;
      Smoother<Look> smoother;
      Node<Look::kWords> first{}, second{};
      for (uint32_t& w : second.w) w = 0x02020202;
      smoother.Apply(first, before, 0);
      smoother.Apply(second, q[j][0], 0);
      EXPECT_EQ(batch.Near(j), second.w[0] == 0x01010101u);
      EXPECT_EQ(batch.NearMask(j), batch.Near(j) ? ~uint64_t{0} : 0);
    }
    previousTopLeft = q[blocks - 1][0];
    batch.Carry(blocks);
  }
}

TEST(BlockBatch, BlocksMatchTheSingleBlockTests) {
  for (void (*expect)(uint32_t) : {ExpectBatchMatchesSingleBlocks<ThreeChannels<1>>,
                                   ExpectBatchMatchesSingleBlocks<FourChannels<2>>})
    for (uint32_t seed = 1; seed <= 4; ++seed) expect(seed);
}

// Every block whose corners take values at the edges of the uniform limit and of the byte range,
// in one channel at a time: differences of 0, 1, 25, 26, 229, 230, 254 and 255 either way.
template <int C>
void ExpectEdgeBlocksMatchTheSingleBlockTests() {
  constexpr uint32_t kValues[] = {0, 1, 25, 26, 229, 230, 254, 255};
  constexpr int kCount = sizeof kValues / sizeof kValues[0];
  using Batch = BlockBatch<C>;
  const uint32_t state[Batch::kBlocks] = {};
  const uint32_t smoothLimits[C] = {};
  for (int c = 0; c < C; ++c) {
    Batch batch;
    Pixel<C> q[Batch::kBlocks][4];
    int j = 0;
    for (int combination = 0; combination < kCount * kCount * kCount * kCount; ++combination) {
      int digits = combination;
      for (int k = 0; k < 4; ++k, digits /= kCount) {
        for (int other = 0; other < C; ++other) q[j][k].c[other] = 128;
        q[j][k].c[c] = kValues[digits % kCount];
        q[j][k].attribute = 0;
        q[j][k].type = 0;
        batch.Set(k, j, q[j][k]);
      }
      if (++j < Batch::kBlocks) continue;
      batch.Classify(smoothLimits, state);
      for (j = 0; j < Batch::kBlocks; ++j) {
        SCOPED_TRACE(testing::Message() << "channel " << c << ", block " << combination);
        EXPECT_EQ(batch.Uniform(j), IsUniform(q[j]));
        EXPECT_EQ(batch.Solid(j), q[j][0].c[c] == q[j][1].c[c] && q[j][0].c[c] == q[j][2].c[c] &&
                                      q[j][0].c[c] == q[j][3].c[c]);
      }
      j = 0;
    }
  }
}

TEST(BlockBatch, BlocksAtTheEdgesOfTheLimitAndTheByteRangeMatchTheSingleBlockTests) {
  ExpectEdgeBlocksMatchTheSingleBlockTests<3>();
  ExpectEdgeBlocksMatchTheSingleBlockTests<4>();
}

// Without an attribute plane each line has one attribute byte, which the batch tests once: its
// blocks are classified as blocks whose pixels carry those bytes one by one.
TEST(BlockBatch, OneAttributeByteALineClassifiesAsEveryPixelCarryingIt) {
  std::mt19937 random(5);
  const uint8_t kBytes[][2] = {{0, 0}, {1, 1}, {0, 1}, {1, 5}, {4, 0}, {3, 7}};
  for (const auto& bytes : kBytes) {
    std::vector<uint8_t> samples[2];
    // Runs of one colour, so that some blocks are solid and some not.
    for (std::vector<uint8_t>& line : samples) {
      uint32_t level = 100;
      for (int x = 0; x < 2 * BlockBatch<3>::kBlocks; ++x) {
        if (random() % 3 == 0) level = 90 + static_cast<uint32_t>(random() % 20);
        for (uint32_t c = 0; c < 3; ++c) line.push_back(static_cast<uint8_t>(level + c));
      }
    }
    const uint8_t* frame[6];
    for (int l = 0; l < 2; ++l)
      for (int c = 0; c < 3; ++c) frame[l * 3 + c] = samples[l].data() + c;
    const uint8_t* attributeFrame[2] = {&bytes[0], &bytes[1]};
    KernelArgs args{};
    args.pixelStride = 3;
    args.bytesPerSample = 1;
    args.inputFrame = frame;
    args.attributeFrame = attributeFrame;
    args.attributeStride = 0;
    const InputPixels<3> input(args, 2);
    BlockBatch<3> fixed(input), set;
    uint32_t state[BlockBatch<3>::kBlocks];
    for (int j = 0; j < BlockBatch<3>::kBlocks; ++j) {
      state[j] = static_cast<uint32_t>(random());
      fixed.Read(input, j, 2 * j, 2 * j + 1);
      for (int k = 0; k < 4; ++k) set.Set(k, j, input.At(k / 2, 2 * j + k % 2));
    }
    fixed.Classify(ThreeChannels<1>::kSmoothLimits, state);
    set.Classify(ThreeChannels<1>::kSmoothLimits, state);
    for (int j = 1; j < BlockBatch<3>::kBlocks; ++j) {
      SCOPED_TRACE(testing::Message()
                   << "bytes " << int(bytes[0]) << ", " << int(bytes[1]) << ", block " << j);
      EXPECT_EQ(fixed.Uniform(j), set.Uniform(j));
      EXPECT_EQ(fixed.Solid(j), set.Solid(j));
      EXPECT_EQ(fixed.Near(j), set.Near(j));
      const Pixel<3> a = fixed.Means(j), b = set.Means(j);
      EXPECT_TRUE(SamePixel(a, b) && a.type == b.type);
      EXPECT_EQ(fixed.TopLeft(j).type, set.TopLeft(j).type);
    }
  }
}

// Bytes of a repeated unit of `period` bytes, with the byte at `change` altered.
std::vector<uint8_t> RepeatedUnits(uint64_t period, int64_t units, int64_t change) {
  std::vector<uint8_t> bytes(static_cast<size_t>(period * static_cast<uint64_t>(units)));
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(7 + i % period * 31);
  if (change >= 0) bytes[static_cast<size_t>(change)] ^= 0x40;
  return bytes;
}

TEST(RepeatedBytes, CountsTheUnitsBeforeTheFirstChangeAndReadsNoFurtherThanTheLastUnit) {
  for (const uint64_t period : {1u, 2u, 3u, 4u, 6u, 8u, 16u, 17u}) {
    for (const int64_t units : {1, 2, 5, 16, 17, 22, 40, 64, 65, 200}) {
      for (const int64_t changedUnit : {int64_t{-1}, int64_t{0}, int64_t{1}, int64_t{5},
                                        int64_t{16}, int64_t{21}, int64_t{33}, units - 1}) {
        if (changedUnit >= units) continue;
        for (const uint64_t changedByte : {uint64_t{0}, period - 1}) {
          const int64_t change = changedUnit < 0 ? -1
                                                 : changedUnit * static_cast<int64_t>(period) +
                                                       static_cast<int64_t>(changedByte);
          // Sized to the bytes that may be read, so that a read past them shows under the
          // sanitizer.
          const uint64_t readable = (static_cast<uint64_t>(units) - 1) * period + 1;
          if (change >= static_cast<int64_t>(readable)) continue;
          std::vector<uint8_t> bytes = RepeatedUnits(period, units, change);
          bytes.resize(readable);
          bytes.shrink_to_fit();
          SCOPED_TRACE(testing::Message() << "period " << period << ", units " << units
                                          << ", changed byte " << change);
          // Unit 0 always counts, and the last one only when all of it can be read; a changed
          // unit ends the count (a changed unit 0 differs from every other).
          const int64_t readUnits = period == 1 ? units : std::max<int64_t>(units - 1, 1);
          const int64_t run = changedUnit < 0    ? readUnits
                              : changedUnit == 0 ? 1
                                                 : std::min(changedUnit, readUnits);
          EXPECT_EQ(RepeatedBytes(bytes.data(), period, units), run);
        }
      }
    }
  }
  const uint8_t byte = 9;
  EXPECT_EQ(RepeatedBytes(&byte, 0, 300), 300) << "one byte serves every unit";
}

// Three-channel lines of one colour but for one byte of one pixel on one line: a sample, or the
// attribute byte. The scan stops at that pixel, and runs on past it.
TEST(RepeatedPixels, StopAtTheFirstPixelThatDiffersOnEitherLine) {
  struct Layout {
    const char* why;
    uint32_t stride;  // in samples
    uint32_t bytesPerSample;
  };
  const Layout layouts[] = {
      {"interleaved bytes", 3, 1}, {"padded bytes", 4, 1}, {"interleaved 16-bit", 3, 2}};
  constexpr int64_t kPixels = 300;
  for (const Layout& layout : layouts) {
    for (const int line : {0, 1}) {
      for (const uint32_t changed : {0u, 1u, 2u, 3u}) {  // channel, or 3 for the attribute
        const uint64_t step = uint64_t{layout.stride} * layout.bytesPerSample;
        std::vector<uint8_t> samples[2], attributes[2];
        for (int l = 0; l < 2; ++l) {
          samples[l].assign(static_cast<size_t>(step * kPixels), 200);
          attributes[l].assign(kPixels, 1);
        }
        constexpr int64_t kOdd = 150;
        if (changed == 3) {
          attributes[line][kOdd] = 2;
        } else {
          samples[line][static_cast<size_t>(kOdd * step + changed * layout.bytesPerSample +
                                            layout.bytesPerSample - 1)] = 100;
        }
        const uint8_t* frame[6];
        for (int l = 0; l < 2; ++l)
          for (int c = 0; c < 3; ++c)
            frame[l * 3 + c] = samples[l].data() + static_cast<size_t>(c) * layout.bytesPerSample;
        const uint8_t* attributeFrame[2] = {attributes[0].data(), attributes[1].data()};
        KernelArgs args{};
        args.pixelStride = layout.stride;
        args.bytesPerSample = layout.bytesPerSample;
        args.inputFrame = frame;
        args.attributeFrame = attributeFrame;
        args.attributeStride = 1;
        const InputPixels<3> input(args, 2);
        SCOPED_TRACE(testing::Message()
                     << layout.why << ", line " << line << ", channel " << changed);
        EXPECT_EQ(input.Repeats(10, kPixels - 10), kOdd - 10);
        // Pixels whose samples lie more than a byte apart count up to the last one.
        EXPECT_GE(input.Repeats(kOdd + 1, kPixels - kOdd - 1), kPixels - kOdd - 2);
      }
    }
  }
}

// Skipping a run leaves the generator and the held base as stepping unit by unit does: the next
// unit, paired or not, gets the same base and state.
TEST(Dither, SkippingUnitsEqualsSteppingThem) {
  std::mt19937 random(7);
  for (int round = 0; round < 400; ++round) {
    const uint32_t seed = static_cast<uint32_t>(random());
    const int64_t x = static_cast<int64_t>(random() % 9);
    const int64_t units = round < 40 ? round : static_cast<int64_t>(random() % 5000);
    Dither stepped(seed), skipped(seed);
    // Both start from a unit already drawn, as a run does.
    stepped.Base(x - 2, kPairedBit);
    skipped.Base(x - 2, kPairedBit);
    for (int64_t k = 0; k < units; ++k) {
      stepped.Base(x + 2 * k, kPairedBit);
      stepped.Advance();
    }
    skipped.Skip(x, units, kPairedBit);
    const int64_t next = x + 2 * units;
    SCOPED_TRACE(testing::Message() << "x " << x << ", units " << units);
    EXPECT_EQ(skipped.state(), stepped.state());
    EXPECT_EQ(skipped.Base(next, kPairedBit), stepped.Base(next, kPairedBit));
  }
}

// Drawing a batch hands out what Base and state give unit by unit, for units two output pixels
// apart (pairs) or one apart (Halve), from either phase of the paired bit, and leaves the generator
// as stepping does.
TEST(Dither, DrawingABatchEqualsSteppingItsUnits) {
  std::mt19937 random(11);
  for (int round = 0; round < 300; ++round) {
    const uint32_t seed = static_cast<uint32_t>(random());
    const bool halve = round % 2 == 1;
    const uint32_t pairedBit = halve ? kHalvePairedBit : kPairedBit;
    const int64_t step = halve ? 1 : 2;
    const int64_t x = static_cast<int64_t>(random() % 9);
    const int units =
        round < 2 * kMaxDrawn ? round / 2 + 1 : 1 + static_cast<int>(random() % kMaxDrawn);
    Dither stepped(seed), drawn(seed);
    // Both start from a unit already drawn, as in the middle of a line.
    stepped.Base(x - step, pairedBit);
    drawn.Base(x - step, pairedBit);
    uint32_t base[kMaxDrawn], state[kMaxDrawn];
    drawn.Draw(x, units, pairedBit, base, state);
    SCOPED_TRACE(testing::Message() << "x " << x << ", units " << units << ", step " << step);
    for (int j = 0; j < units; ++j) {
      EXPECT_EQ(base[j], stepped.Base(x + step * j, pairedBit)) << "unit " << j;
      EXPECT_EQ(state[j], stepped.state()) << "unit " << j;
      stepped.Advance();
    }
    const int64_t next = x + step * units;
    EXPECT_EQ(drawn.state(), stepped.state());
    EXPECT_EQ(drawn.Base(next, pairedBit), stepped.Base(next, pairedBit));
    EXPECT_EQ(drawn.Base(next + step, pairedBit), stepped.Base(next + step, pairedBit));
  }
}

// Every plane byte of every node lands at its pixel, and nothing outside [0, limit) nor on a plane
// without a line is written, wherever the chunk starts; spread on two sets of lines at once, each
// set gets what a spread of its own gives it, and a doubled spread writes node i at pixels 2i and
// 2i + 1.
template <int W>
void ExpectChunkSpreadsByteForByte() {
  std::mt19937 random(W);
  NodeChunk<W> chunk{};
  Node<W> nodes[kChunkPixels];
  for (int i = 0; i < kChunkPixels; ++i) {
    for (uint32_t& word : nodes[i].w) word = static_cast<uint32_t>(random());
    chunk.Set(i, nodes[i]);
  }
  constexpr int64_t kLimit = 100;
  constexpr uint8_t kSentinel = 0xA5;
  const int planes = 4 * W;
  enum Spread { kOneSet, kTwoSets, kTwoSetsDoubled };
  for (const Spread spread : {kOneSet, kTwoSets, kTwoSetsDoubled}) {
    const int sets = spread == kOneSet ? 1 : 2;
    for (const int count : {1, 15, 16, 17, 33, kChunkPixels}) {
      for (const int64_t x0 : {int64_t{0}, int64_t{3}, int64_t{-5}, int64_t{-16}, int64_t{60}}) {
        // Set s leaves plane s + 1 without a line.
        std::vector<std::vector<uint8_t>> lines[2];
        ByteLines<W> byteLines[2];
        for (int s = 0; s < 2; ++s) {
          lines[s].assign(static_cast<size_t>(planes), std::vector<uint8_t>(kLimit, kSentinel));
          uint8_t* pointers[kMaxPlanes] = {};
          for (int p = 0; p < planes; ++p)
            pointers[p] = p == s + 1 ? nullptr : lines[s][size_t(p)].data();
          byteLines[s] = ByteLinesOf<W>(pointers, planes);
        }
        if (spread == kOneSet) {
          SpreadNodes<W>(chunk, count, byteLines[0], x0, kLimit);
        } else if (spread == kTwoSets) {
          SpreadNodesTwice<W>(chunk, count, byteLines[0], byteLines[1], x0, kLimit);
        } else {
          SpreadDoubledNodesTwice<W>(chunk, count, byteLines[0], byteLines[1], x0, kLimit);
        }
        for (int s = 0; s < 2; ++s) {
          for (int p = 0; p < planes; ++p) {
            for (int64_t x = 0; x < kLimit; ++x) {
              const int64_t i = x - x0;
              const bool written = s < sets && p != s + 1 && i >= 0 && i < count;
              const int64_t node = spread == kTwoSetsDoubled ? i / 2 : i;
              const uint32_t expected = written ? PlaneOf(nodes[size_t(node)], p) : kSentinel;
              ASSERT_EQ(lines[s][size_t(p)][size_t(x)], expected)
                  << "spread " << spread << ", count " << count << ", start " << x0 << ", set " << s
                  << ", plane " << p << ", x " << x;
            }
          }
        }
      }
    }
  }
}

TEST(NodeChunk, SpreadsEveryPlaneByteToItsPixelAndNoFurther) {
  ExpectChunkSpreadsByteForByte<1>();
  ExpectChunkSpreadsByteForByte<2>();
  ExpectChunkSpreadsByteForByte<3>();
}

}  // namespace
}  // namespace zav
