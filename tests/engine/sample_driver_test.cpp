// The sample driver's resources through the exports: every configuration creates, and flat
// colours print what the ink model says they should.
#include "host/sample_driver.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "host/callbacks.h"
#include "host/resource_store.h"
#include "zav.h"

namespace {

using zav::host::SampleConfiguration;

constexpr int32_t kWidth = 128;
constexpr uint32_t kLines = 64;

std::string Describe(const SampleConfiguration& c) {
  return "ink set " + std::to_string(c.inkSet) + ", input " + std::to_string(c.inputCode) +
         ", halftone " + std::to_string(c.halftone) + ", " + std::to_string(c.bitsPerDot) +
         " bits" + (c.packed ? ", packed" : "");
}

std::vector<SampleConfiguration> AllConfigurations() {
  std::vector<SampleConfiguration> all;
  for (const uint32_t inks : {zav::host::kSampleFourInks, zav::host::kSampleSixInks})
    for (const uint32_t input : {ZAV_INPUT_THREE_CHANNEL, ZAV_INPUT_FOUR_CHANNEL})
      for (const uint32_t halftone : {zav::host::kSampleScreening, zav::host::kSampleDiffusion})
        for (const uint32_t bits : {1u, 2u}) {
          SampleConfiguration c;
          c.inkSet = inks;
          c.inputCode = input;
          c.halftone = halftone;
          c.bitsPerDot = bits;
          c.maxWidth = kWidth;
          all.push_back(c);
        }
  return all;
}

// What a flat colour printed over kLines lines of kWidth pixels.
struct FlatPrint {
  uint32_t code = 0;  // the first export that failed, or 0
  uint32_t anyDot = 0;
  std::vector<std::vector<uint8_t>> rows;  // [line x planes + plane]
  std::array<uint64_t, 36> counts{};
  uint32_t planes = 0;
};

// One instance of the configuration prints the colour (channel values 0..255) line by line.
FlatPrint PrintFlat(const SampleConfiguration& config, const std::vector<uint8_t>& colour) {
  FlatPrint print;
  zav::host::ResourceStore store;
  const zav::host::SampleFormats formats = zav::host::AddSampleDriver(config, store);
  const ClientCallbacks callbacks = store.Callbacks();
  EngineInstance* instance = nullptr;
  print.code = ZAV_CreateInstance(&instance, &formats.input, &formats.output, nullptr, &callbacks,
                                  ZAV_MODE_HALFTONE);
  if (print.code != 0) {
    ZAV_DeleteInstance(instance);
    return print;
  }
  uint8_t order[12];
  print.planes = ZAV_GetOutputColorOrder(instance, order);
  uint32_t rowBytes[12];
  if (ZAV_GetOutputBufferSize(instance, rowBytes) != 0 || ZAV_StartPage(instance, nullptr) != 0) {
    print.code = 1;
    ZAV_DeleteInstance(instance);
    return print;
  }
  std::vector<uint8_t> pixels;
  for (int32_t x = 0; x < kWidth; ++x) pixels.insert(pixels.end(), colour.begin(), colour.end());
  print.rows.assign(uint64_t{kLines} * print.planes, std::vector<uint8_t>(rowBytes[0], 0));
  for (uint32_t line = 0; line < kLines && print.code == 0; ++line) {
    std::vector<uint8_t*> out;
    for (uint32_t p = 0; p < print.planes; ++p)
      out.push_back(print.rows[line * print.planes + p].data());
    // One pointer a channel into the interleaved pixels, whose stride the input format gives.
    const void* in[4] = {pixels.data(), pixels.data() + 1, pixels.data() + 2, pixels.data() + 3};
    uint32_t any = 0;
    print.code = ZAV_Halftone(instance, out.data(), &any, in, nullptr, kWidth, 0, 1,
                              static_cast<int32_t>(line));
    print.anyDot |= any;
  }
  if (print.code == 0) print.code = ZAV_GetDotCount64(instance, print.counts.data());
  ZAV_EndPage(instance);
  ZAV_DeleteInstance(instance);
  EXPECT_TRUE(store.Balanced()) << "every fetched resource goes back";
  return print;
}

// The dot size at dot x of a row: 1 or 2 bits a dot, the first dot in the top bits.
uint32_t DotAt(const std::vector<uint8_t>& row, uint32_t bits, uint32_t x) {
  const uint32_t perByte = 8 / bits;
  const uint32_t shift = 8 - bits * (x % perByte + 1);
  return (row[x / perByte] >> shift) & ((1u << bits) - 1);
}

// Share of the paper that plane p's dots cover, by the areas of the ink model.
double CoveredShare(const FlatPrint& print, uint32_t bits, uint32_t plane) {
  double covered = 0;
  for (uint32_t line = 0; line < kLines; ++line)
    for (uint32_t x = 0; x < kWidth; ++x)
      covered += zav::host::DotArea(bits, DotAt(print.rows[line * print.planes + plane], bits, x));
  return covered / (double{kWidth} * kLines);
}

std::vector<uint8_t> Paper(const SampleConfiguration& c) {
  return c.inputCode == ZAV_INPUT_THREE_CHANNEL ? std::vector<uint8_t>{255, 255, 255}
                                                : std::vector<uint8_t>{0, 0, 0, 0};
}
std::vector<uint8_t> Black(const SampleConfiguration& c) {
  return c.inputCode == ZAV_INPUT_THREE_CHANNEL ? std::vector<uint8_t>{0, 0, 0}
                                                : std::vector<uint8_t>{0, 0, 0, 255};
}

// Black is the fourth plane of both ink sets (cyan, magenta, yellow, black, then the light inks).
constexpr uint32_t kBlackPlane = 3;

TEST(SampleDriver, EveryConfigurationCreatesAndPaperPrintsNothing) {
  for (const SampleConfiguration& c : AllConfigurations()) {
    const FlatPrint print = PrintFlat(c, Paper(c));
    ASSERT_EQ(print.code, 0u) << Describe(c);
    EXPECT_EQ(print.planes, zav::host::SampleInkOrder(c.inkSet).size()) << Describe(c);
    EXPECT_EQ(print.anyDot, 0u) << Describe(c);
    for (const auto& row : print.rows)
      for (const uint8_t byte : row) ASSERT_EQ(byte, 0) << Describe(c);
    for (const uint64_t count : print.counts) EXPECT_EQ(count, 0u) << Describe(c);
  }
}

TEST(SampleDriver, SolidBlackCoversThePaperWithBlackAndTheCountsAgree) {
  for (const SampleConfiguration& c : AllConfigurations()) {
    const FlatPrint print = PrintFlat(c, Black(c));
    ASSERT_EQ(print.code, 0u) << Describe(c);
    EXPECT_EQ(print.anyDot, 1u) << Describe(c);
    EXPECT_GT(CoveredShare(print, c.bitsPerDot, kBlackPlane), 0.85) << Describe(c);
    // The counters hold the dots of the rows, three sizes per output colour.
    for (uint32_t p = 0; p < print.planes; ++p) {
      std::array<uint64_t, 4> bySize{};
      for (uint32_t line = 0; line < kLines; ++line)
        for (uint32_t x = 0; x < kWidth; ++x)
          ++bySize[DotAt(print.rows[line * print.planes + p], c.bitsPerDot, x)];
      for (uint32_t size = 1; size <= 3; ++size)
        EXPECT_EQ(print.counts[3 * p + size - 1], bySize[size]) << Describe(c) << " plane " << p;
    }
  }
}

// CMYK input reaches the four inks through an identity table, so a tint covers its own share.
TEST(SampleDriver, AFlatTintCoversItsShareOfThePaper) {
  for (SampleConfiguration c : AllConfigurations()) {
    if (c.inputCode != ZAV_INPUT_FOUR_CHANNEL || c.inkSet != zav::host::kSampleFourInks) continue;
    for (const uint8_t level : {uint8_t{32}, uint8_t{128}, uint8_t{200}}) {
      const FlatPrint print = PrintFlat(c, {0, 0, level, 0});  // yellow
      ASSERT_EQ(print.code, 0u) << Describe(c);
      EXPECT_NEAR(CoveredShare(print, c.bitsPerDot, 2), level / 255.0, 0.03)
          << Describe(c) << " level " << int{level};
      EXPECT_EQ(CoveredShare(print, c.bitsPerDot, 0), 0.0) << Describe(c);
    }
  }
}

TEST(SampleDriver, LightInksCarryPaleTintsAndDarkInksDeepOnes) {
  SampleConfiguration c;
  c.inkSet = zav::host::kSampleSixInks;
  c.inputCode = ZAV_INPUT_FOUR_CHANNEL;
  c.maxWidth = kWidth;
  constexpr uint32_t kCyanPlane = 0, kLightCyanPlane = 4;  // in output order: C M Y K Lc Lm
  const FlatPrint pale = PrintFlat(c, {40, 0, 0, 0});
  ASSERT_EQ(pale.code, 0u);
  EXPECT_GT(CoveredShare(pale, c.bitsPerDot, kLightCyanPlane), 0.3);
  EXPECT_EQ(CoveredShare(pale, c.bitsPerDot, kCyanPlane), 0.0);
  const FlatPrint deep = PrintFlat(c, {230, 0, 0, 0});
  ASSERT_EQ(deep.code, 0u);
  EXPECT_EQ(CoveredShare(deep, c.bitsPerDot, kLightCyanPlane), 0.0);
  EXPECT_GT(CoveredShare(deep, c.bitsPerDot, kCyanPlane), 0.8);
}

TEST(SampleDriver, PackedResourcesPrintTheSameDots) {
  for (SampleConfiguration c : AllConfigurations()) {
    if (c.bitsPerDot != 2 || c.inkSet != zav::host::kSampleSixInks) continue;
    const std::vector<uint8_t> colour = c.inputCode == ZAV_INPUT_THREE_CHANNEL
                                            ? std::vector<uint8_t>{90, 160, 210}
                                            : std::vector<uint8_t>{120, 40, 10, 30};
    const FlatPrint plain = PrintFlat(c, colour);
    c.packed = true;
    const FlatPrint packed = PrintFlat(c, colour);
    ASSERT_EQ(packed.code, 0u) << Describe(c);
    EXPECT_EQ(packed.rows, plain.rows) << Describe(c);
  }
}

TEST(SampleDriver, RgbGreysSeparateIntoBalancedInks) {
  // The model's own reflectance of a separated grey is neutral: the three channels agree.
  for (const double v : {30.0, 90.0, 160.0, 230.0}) {
    const std::vector<uint8_t> levels =
        zav::host::SeparateRgb(zav::host::kSampleFourInks, {v, v, v});
    std::array<double, 3> reflect = {1, 1, 1};
    for (size_t i = 0; i < levels.size(); ++i) {
      const zav::host::InkColour ink =
          zav::host::SampleInkColour(zav::host::SampleInkOrder(zav::host::kSampleFourInks)[i]);
      for (int ch = 0; ch < 3; ++ch) reflect[ch] *= 1.0 - ink.absorbs[ch] * levels[i] / 255.0;
    }
    for (int ch = 0; ch < 3; ++ch)
      EXPECT_NEAR(reflect[ch] * 255.0, v, 6.0) << v << " channel " << ch;
  }
  EXPECT_EQ(zav::host::SeparateRgb(zav::host::kSampleSixInks, {255, 255, 255}),
            std::vector<uint8_t>(6, 0));
}

// At the level table's own gamma the tone adjustments leave it as the host wrote it: every plane
// gets the inks the model gives the RGB grey of each pixel, (30 R + 59 G + 11 B) / 100.
TEST(SampleDriver, GreyLevelsHandBackTheInksOfEachPixelsGrey) {
  std::vector<std::array<uint8_t, 3>> pixels = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  const std::vector<uint8_t> primaries = {76, 150, 28};
  for (uint32_t g = 0; g < 256; ++g)
    pixels.push_back({static_cast<uint8_t>(g), static_cast<uint8_t>(g), static_cast<uint8_t>(g)});
  const auto width = static_cast<int32_t>(pixels.size());
  for (const uint32_t inkSet : {zav::host::kSampleFourInks, zav::host::kSampleSixInks}) {
    SampleConfiguration c;
    c.inkSet = inkSet;
    c.maxWidth = static_cast<uint32_t>(width);
    c.greyLevels = true;
    zav::host::ResourceStore store;
    const zav::host::SampleFormats formats = zav::host::AddSampleDriver(c, store);
    const ClientCallbacks callbacks = store.Callbacks();
    ParameterRecord record;
    ZAV_GetDefaultValue(&record);
    record.levelAdjust[2] = 100;  // word 9, the gamma of the sample's level table
    EngineInstance* instance = nullptr;
    ASSERT_EQ(ZAV_CreateInstance(&instance, &formats.input, &formats.output, &record, &callbacks,
                                 ZAV_MODE_HALFTONE),
              0u);
    const std::vector<uint8_t> order = zav::host::SampleInkOrder(inkSet);
    std::vector<std::vector<uint8_t>> rows(order.size(), std::vector<uint8_t>(2 * pixels.size()));
    std::vector<uint8_t*> out;
    for (auto& row : rows) out.push_back(row.data());
    const void* in[3] = {pixels[0].data(), pixels[0].data() + 1, pixels[0].data() + 2};
    uint32_t start = 1, count = 0;
    EXPECT_EQ(ZAV_ConvertColor(instance, out.data(), &start, &count, in, nullptr, width, 0, 1, 0),
              0u);
    ZAV_DeleteInstance(instance);
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(count, 2 * pixels.size()) << "in bytes";
    for (size_t x = 0; x < pixels.size(); ++x) {
      const double grey = x < primaries.size() ? primaries[x] : pixels[x][0];
      const std::vector<uint8_t> inks = zav::host::SeparateRgb(inkSet, {grey, grey, grey});
      for (size_t p = 0; p < order.size(); ++p)
        ASSERT_EQ(rows[p][2 * x] | rows[p][2 * x + 1] << 8, int{inks[p]})
            << "ink set " << inkSet << ", grey " << grey << ", plane " << p;
    }
  }
}

TEST(SampleDriver, BlueNoiseRanksAreAPermutationWithoutLowFrequencies) {
  constexpr uint32_t size = 32;
  const std::vector<uint32_t> ranks = zav::host::BlueNoiseRanks(size);
  std::vector<bool> seen(size * size, false);
  for (const uint32_t r : ranks) {
    ASSERT_LT(r, size * size);
    EXPECT_FALSE(seen[r]);
    seen[r] = true;
  }
  EXPECT_EQ(zav::host::BlueNoiseRanks(size), ranks) << "the same tile every time";
  // At every tint each 8 x 8 block of the tile holds close to its share of the dots.
  for (const uint32_t tint : {64u, 256u, 512u}) {
    for (uint32_t by = 0; by < size; by += 8)
      for (uint32_t bx = 0; bx < size; bx += 8) {
        uint32_t dots = 0;
        for (uint32_t y = by; y < by + 8; ++y)
          for (uint32_t x = bx; x < bx + 8; ++x) dots += ranks[y * size + x] < tint ? 1 : 0;
        EXPECT_NEAR(dots, tint / 16.0, 1.0 + tint / 64.0) << "tint " << tint;
      }
  }
}

}  // namespace
