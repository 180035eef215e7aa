// The fast paths of the block walks give the bytes of the slow ones. Blocks read from consecutive
// columns sixteen pixels to a vector are the blocks read one by one, in every layout, scale and
// span, and the reads stay on the pixels of the call: every buffer here is exactly as long as its
// samples, so a read past them shows under the sanitizer. Whole kernels give the same bytes from
// 8-bit input, read in vectors, as from the same pixels in 16-bit samples, read one by one. And
// batches of uniform blocks, looked up without testing each block, give what the Direct role, which
// tests every block, gives where no pixel is marked direct.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "separation/four/four_channels.h"
#include "separation/kernel.h"
#include "separation/three/three_channels.h"
#include "separation/walk.h"
#include "tests/separation/separation_fixture.h"

namespace zav::testing {
namespace {

// Pixels of a photograph: a slow ramp with grain, now and then a run of one colour, and attribute
// bytes of both types.
template <int C>
std::vector<Pixel<C>> PhotoLine(std::mt19937& random, uint64_t width) {
  std::vector<Pixel<C>> line(width);
  for (uint64_t x = 0; x < width; ++x) {
    Pixel<C>& p = line[x];
    if (x > 0 && random() % 8 == 0) {
      p = line[x - 1];
      continue;
    }
    for (int c = 0; c < C; ++c)
      p.c[c] = uint32_t(int(x * uint64_t(c + 1)) % 256 ^ int(random() % 8)) & 0xFF;
    p.attribute = random() % 5 == 0 ? uint32_t(random() % 8) : 0;
    p.type = PixelType(p.attribute);
  }
  return line;
}

template <int C>
void ExpectColumnsReadAsBlocks(const SampleLayout& layout, bool loads) {
  std::mt19937 random(C * 100 + layout.stride);
  using Batch = BlockBatch<C>;
  for (const uint64_t width : {31u, 32u, 33u, 64u, 65u, 66u, 97u, 130u}) {
    const std::vector<Pixel<C>> pixels[2] = {PhotoLine<C>(random, width),
                                             PhotoLine<C>(random, width)};
    for (const bool attributes : {false, true}) {
      const ExactBand<C> band(pixels, layout, attributes);
      const InputPixels<C> input(band.args, 2);
      EXPECT_EQ(input.LoadsColumns(), loads) << layout.name;
      for (const int64_t scale : {1, 2}) {
        for (const int64_t left : {0, 1, 3, 32}) {
          for (const int blocks : {Batch::kBlocks, 16, 5}) {
            const int64_t end = int64_t(width);
            Batch loaded(input), read(input);
            const int n = loaded.ReadColumns(input, blocks, left, scale, end);
            for (int j = 0; j < n; ++j) {
              const int64_t l = scale == 1 ? left + 2 * j : left + j;
              read.Read(input, j, l, scale == 1 ? l + 1 : l);
            }
            SCOPED_TRACE(::testing::Message()
                         << layout.name << ", width " << width << ", attributes " << attributes
                         << ", scale " << scale << ", left " << left << ", blocks " << blocks);
            // Every whole load that lies before the end is read, and nothing more.
            const int perLoad = scale == 1 ? 16 : 32;
            const auto fits = [&](int count) {
              const int64_t columns = scale == 1 ? 2 * count : count;
              const int64_t reach = C == 3 && layout.stride == 4 ? columns + 1 : columns;
              return count <= blocks && left + reach <= end;
            };
            EXPECT_EQ(n % perLoad, 0);
            if (loads) {
              if (n > 0) {
                EXPECT_TRUE(fits(n));
              }
              EXPECT_FALSE(fits(n + perLoad));
            } else {
              EXPECT_EQ(n, 0);
            }
            for (int j = 0; j < n; ++j) {
              for (int k = 0; k < 4; ++k) {
                const Pixel<C> a = loaded.At(k, j), b = read.At(k, j);
                for (int c = 0; c < C; ++c)
                  ASSERT_EQ(a.c[c], b.c[c]) << "block " << j << " corner " << k << " channel " << c;
                ASSERT_EQ(a.attribute, b.attribute) << "block " << j << " corner " << k;
                ASSERT_EQ(a.type, b.type) << "block " << j << " corner " << k;
              }
            }
          }
        }
      }
    }
  }
}

TEST(ColumnReads, BlocksEqualTheBlocksReadOneByOne) {
  // Whether the layout lets the walk load columns sixteen pixels at a time.
  const struct {
    void (*expect)(const SampleLayout&, bool);
    const SampleLayout& layout;
    bool loads;
  } cases[] = {
      {ExpectColumnsReadAsBlocks<3>, kPacked3, true},
      {ExpectColumnsReadAsBlocks<3>, kPacked4, true},
      {ExpectColumnsReadAsBlocks<3>, kPlanar, true},
      {ExpectColumnsReadAsBlocks<3>, kPacked5, false},
      {ExpectColumnsReadAsBlocks<3>, kWide, false},
      {ExpectColumnsReadAsBlocks<4>, kPacked4, true},
      {ExpectColumnsReadAsBlocks<4>, kPlanar, true},
      {ExpectColumnsReadAsBlocks<4>, kPacked5, false},
      {ExpectColumnsReadAsBlocks<4>, kWide, false},
  };
  for (const auto& c : cases) c.expect(c.layout, c.loads);
}

struct Kernel {
  const char* name;
  int slot;  // in the first tables: Block, Halve; in the second: Direct
  bool second;
};
constexpr Kernel kKernels[] = {
    {"Block", kBlockSlot, false}, {"Halve", kHalveSlot, false}, {"Direct", kDirectSlot, true}};

template <int C>
void ExpectEightBitInputGivesTheBytesOfSixteenBit(const SeparationKernelRow* first,
                                                  const SeparationKernelRow* second,
                                                  const std::vector<SampleLayout>& layouts) {
  std::mt19937 random(C);
  constexpr int64_t kWidth = 300;
  for (const int planes : {4, 6, 12}) {
    const RandomTables tables(C, planes);
    const std::vector<Pixel<C>> pixels[2] = {PhotoLine<C>(random, kWidth),
                                             PhotoLine<C>(random, kWidth)};
    for (const Kernel& kernel : kKernels) {
      const SeparateLineFn separate = SlotOf(kernel.second ? second : first, planes, kernel.slot);
      ASSERT_NE(separate, nullptr);
      const bool halve = kernel.slot == kHalveSlot && !kernel.second;
      for (const uint32_t scale :
           halve ? std::vector<uint32_t>{0x20001} : std::vector<uint32_t>{1, 2, 3}) {
        for (const bool attributes : {false, true}) {
          const int32_t spans[][2] = {{0, 300}, {1, 299}, {7, 140}, {64, 97}, {2, 35}};
          for (const auto& span : spans) {
            const int64_t outWidth = halve ? kWidth / 2 : kWidth * scale;
            const uint32_t seed = uint32_t(random());
            const auto run = [&](const SampleLayout& layout) {
              const ExactBand<C> band(pixels, layout, attributes);
              Lines out(planes, int(outWidth), true);
              separate(tables.pair, &tables.direct, &out.set, seed, band.args.pixelStride,
                       band.args.bytesPerSample, scale, band.frame, band.attributeFrame,
                       band.args.attributeStride, span[0], span[1]);
              return out.block;
            };
            const std::vector<uint8_t> reference = run(kWide);
            for (const SampleLayout& layout : layouts)
              ASSERT_EQ(run(layout), reference)
                  << kernel.name << " P" << planes << " " << layout.name << " scale " << scale
                  << " span " << span[0] << ".." << span[1] << " attributes " << attributes;
          }
        }
      }
    }
  }
}

TEST(ColumnReads, KernelsGiveTheBytesOfSixteenBitInput) {
  const struct {
    void (*expect)(const SeparationKernelRow*, const SeparationKernelRow*,
                   const std::vector<SampleLayout>&);
    const SeparationKernelRow* first;
    const SeparationKernelRow* second;
    std::vector<SampleLayout> layouts;
  } cases[] = {
      {ExpectEightBitInputGivesTheBytesOfSixteenBit<3>,
       kSeparateThreeFirst,
       kSeparateThreeSecond,
       {kPacked3, kPacked4, kPlanar}},
      {ExpectEightBitInputGivesTheBytesOfSixteenBit<4>,
       kSeparateFourFirst,
       kSeparateFourSecond,
       {kPacked4, kPlanar}},
  };
  for (const auto& c : cases) c.expect(c.first, c.second, c.layouts);
}

// A smooth field with grain of +-3 and one attribute byte, so that whole batches are uniform and
// none of their blocks solid; and now and then a hard edge or a run of one colour, which are not.
template <int C>
std::vector<Pixel<C>> SmoothLine(std::mt19937& random, uint64_t width, uint32_t attribute) {
  std::vector<Pixel<C>> line(width);
  for (uint64_t x = 0; x < width; ++x) {
    Pixel<C>& p = line[x];
    const bool patch = x % 200 >= 150, flat = x % 300 >= 280;
    for (int c = 0; c < C; ++c) {
      const uint32_t field = 60 + uint32_t(x / 4 + 20 * uint64_t(c)) % 120;
      p.c[c] = flat ? 200 : (patch ? 230 - field : field) + uint32_t(random() % 7) - 3;
    }
    p.attribute = attribute;
    p.type = PixelType(attribute);
  }
  return line;
}

struct Pair {
  const char* name;
  const SeparationKernelRow* blockTable;
  const SeparationKernelRow* directTable;
};

template <int C>
void ExpectBlockEqualsDirectWithoutDirectPixels(const std::vector<Pair>& pairs) {
  std::mt19937 random(C + 40);
  constexpr int64_t kWidth = 700;
  for (const Pair& pair : pairs) {
    for (const int planes : {4, 6, 12}) {
      const RandomTables tables(C, planes);
      const SeparateLineFn block = SlotOf(pair.blockTable, planes, kBlockSlot);
      const SeparateLineFn direct = SlotOf(pair.directTable, planes, kDirectSlot);
      ASSERT_TRUE(block && direct) << pair.name << " P" << planes;
      for (const uint32_t attribute : {0u, 1u}) {
        const std::vector<Pixel<C>> pixels[2] = {SmoothLine<C>(random, kWidth, attribute),
                                                 SmoothLine<C>(random, kWidth, attribute)};
        for (const bool attributes : {false, true}) {
          const ExactBand<C> band(pixels, kPacked3.stride == C ? kPacked3 : kPacked4, attributes);
          {
            // The field holds batches that take the untested path.
            const InputPixels<C> input(band.args, 2);
            BlockBatch<C> batch(input);
            uint32_t state[BlockBatch<C>::kBlocks] = {};
            ASSERT_EQ(batch.ReadColumns(input, BlockBatch<C>::kBlocks, 0, 1, kWidth),
                      BlockBatch<C>::kBlocks);
            using Look = std::conditional_t<C == 3, ThreeChannels<1>, FourChannels<1>>;
            batch.Classify(Look::kSmoothLimits, state);
            ASSERT_TRUE(batch.Plain(BlockBatch<C>::kBlocks));
          }
          for (const uint32_t scale : {1u, 2u}) {
            const uint32_t seed = uint32_t(random());
            const auto run = [&](SeparateLineFn kernel) {
              Lines out(planes, int(kWidth * scale), true);
              kernel(tables.pair, &tables.direct, &out.set, seed, band.args.pixelStride,
                     band.args.bytesPerSample, scale, band.frame, band.attributeFrame,
                     band.args.attributeStride, 3, int32_t(kWidth));
              return out.block;
            };
            ASSERT_EQ(run(block), run(direct))
                << pair.name << " P" << planes << " scale " << scale << " attribute " << attribute
                << " attribute plane " << attributes;
          }
        }
      }
    }
  }
}

TEST(PlainBatches, BlockGivesTheBytesOfDirectWithoutDirectPixels) {
  const struct {
    void (*expect)(const std::vector<Pair>&);
    std::vector<Pair> pairs;
  } cases[] = {
      {ExpectBlockEqualsDirectWithoutDirectPixels<3>,
       {{"plain", kSeparateThreeFirst, kSeparateThreeSecond},
        {"low ink", kSeparateThreeLowInkFirst, kSeparateThreeLowInkSecond}}},
      {ExpectBlockEqualsDirectWithoutDirectPixels<4>,
       {{"plain", kSeparateFourFirst, kSeparateFourSecond},
        {"low ink", kSeparateFourLowInkFirst, kSeparateFourLowInkSecond},
        {"blank clear", kSeparateFourBlankClearFirst, kSeparateFourBlankClearSecond}}},
  };
  for (const auto& c : cases) c.expect(c.pairs);
}

}  // namespace
}  // namespace zav::testing
