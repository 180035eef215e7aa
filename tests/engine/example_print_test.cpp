// The example's print seen from a distance: blurred, it is the picture it was made from.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "examples/print_page.h"
#include "host/sample_driver.h"

namespace {

using example::Image;
using example::Method;
using example::PrintSettings;

constexpr uint32_t kWidth = 480, kHeight = 320;

// A Gaussian blur of sigma 3 dots (a eighth of a millimetre at 600 dpi: the dots are gone, the
// picture is not), per channel; the edges repeat their last pixel.
std::vector<double> Blur(const Image& image) {
  constexpr int kRadius = 9;
  constexpr double kSigma = 3.0;
  std::array<double, 2 * kRadius + 1> weights{};
  double total = 0;
  for (int i = -kRadius; i <= kRadius; ++i)
    total += weights[static_cast<size_t>(i + kRadius)] = std::exp(-i * i / (2 * kSigma * kSigma));
  const int w = static_cast<int>(image.width), h = static_cast<int>(image.height);
  const auto at = [&](int x, int y, int c) {
    return (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3 +
           static_cast<size_t>(c);
  };
  std::vector<double> across(image.rgb.size()), out(image.rgb.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) {
        double sum = 0;
        for (int i = -kRadius; i <= kRadius; ++i)
          sum += weights[static_cast<size_t>(i + kRadius)] *
                 image.rgb[at(std::clamp(x + i, 0, w - 1), y, c)];
        across[at(x, y, c)] = sum / total;
      }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) {
        double sum = 0;
        for (int i = -kRadius; i <= kRadius; ++i)
          sum += weights[static_cast<size_t>(i + kRadius)] *
                 across[at(x, std::clamp(y + i, 0, h - 1), c)];
        out[at(x, y, c)] = sum / total;
      }
  return out;
}

// The chart as the ink model would print it without halftoning: each pixel's separated ink levels
// laid on the paper as even films. Colours beyond the inks' reach come out as near as they can.
Image ContoneFilm(const Image& chart, uint32_t inkSet) {
  Image film = chart;
  std::map<std::array<uint8_t, 3>, std::array<uint8_t, 3>> known;
  const std::vector<uint8_t> inks = zav::host::SampleInkOrder(inkSet);
  for (size_t i = 0; i < chart.rgb.size(); i += 3) {
    const std::array<uint8_t, 3> rgb = {chart.rgb[i], chart.rgb[i + 1], chart.rgb[i + 2]};
    auto found = known.find(rgb);
    if (found == known.end()) {
      const std::vector<uint8_t> levels = zav::host::SeparateRgb(
          inkSet,
          {static_cast<double>(rgb[0]), static_cast<double>(rgb[1]), static_cast<double>(rgb[2])});
      std::array<double, 3> light = {1, 1, 1};
      for (size_t k = 0; k < inks.size(); ++k) {
        const zav::host::InkColour ink = zav::host::SampleInkColour(inks[k]);
        for (size_t c = 0; c < 3; ++c) light[c] *= 1.0 - ink.absorbs[c] * levels[k] / 255.0;
      }
      std::array<uint8_t, 3> out{};
      for (size_t c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>(std::lround(light[c] * 255));
      found = known.emplace(rgb, out).first;
    }
    std::copy_n(found->second.data(), 3, &film.rgb[i]);
  }
  return film;
}

std::string Describe(const PrintSettings& s) {
  return std::to_string(s.inks) + " inks, " + example::MethodName(s.method) + ", " +
         std::to_string(s.bitsPerDot) + " bits";
}

std::vector<PrintSettings> EverySetting() {
  std::vector<PrintSettings> all;
  for (const uint32_t inks : {4u, 6u})
    for (const Method method : {Method::Screening, Method::Diffusion})
      for (const uint32_t bits : {1u, 2u}) {
        PrintSettings s;
        s.inks = inks;
        s.method = method;
        s.bitsPerDot = bits;
        all.push_back(s);
      }
  return all;
}

class ExamplePrint : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { chart_ = example::TestChart(kWidth, kHeight, &layout_); }
  static Image chart_;
  static example::ChartLayout layout_;
};
Image ExamplePrint::chart_;
example::ChartLayout ExamplePrint::layout_;

TEST_F(ExamplePrint, BlurredPrintIsTheChartForEveryMethod) {
  for (const PrintSettings& settings : EverySetting()) {
    example::PrintedPage page;
    ASSERT_EQ(example::PrintPage(chart_, settings, page), "") << Describe(settings);
    const std::vector<double> want = Blur(ContoneFilm(chart_, settings.inks == 4 ? 1 : 3));
    const std::vector<double> got = Blur(page.preview);
    double sum = 0, worst = 0;
    for (size_t i = 0; i < want.size(); ++i) {
      sum += std::fabs(got[i] - want[i]);
      worst = std::max(worst, std::fabs(got[i] - want[i]));
    }
    // In levels of 255: the dots carry the tone everywhere, and nowhere (no band, no stripe, no
    // patch) does the print stray far from it.
    EXPECT_LT(sum / static_cast<double>(want.size()), 2.0) << Describe(settings);
    EXPECT_LT(worst, 25.0) << Describe(settings);
  }
}

TEST_F(ExamplePrint, GreysStayNeutralAndPaperStaysClean) {
  const example::Area ramp = layout_.greyRamp;
  for (const PrintSettings& settings : EverySetting()) {
    example::PrintedPage page;
    ASSERT_EQ(example::PrintPage(chart_, settings, page), "") << Describe(settings);
    const std::vector<double> got = Blur(page.preview);
    // Each step of 32 columns across the ramp, clear of its top and bottom where the blur mixes in
    // the paper: its mean colour is grey.
    double spread = 0;
    for (uint32_t x0 = ramp.x0; x0 + 32 <= ramp.x1; x0 += 32) {
      std::array<double, 3> mean{};
      for (uint32_t y = ramp.y0 + 4; y + 4 < ramp.y1; ++y)
        for (uint32_t x = x0; x < x0 + 32; ++x)
          for (size_t c = 0; c < 3; ++c) mean[c] += got[(uint64_t{y} * kWidth + x) * 3 + c];
      const auto [low, high] = std::minmax_element(mean.begin(), mean.end());
      spread = std::max(spread, (*high - *low) / (32.0 * (ramp.y1 - ramp.y0 - 8)));
    }
    EXPECT_LT(spread, 7.0) << Describe(settings);
    for (uint32_t yy = 0; yy < kHeight; ++yy)
      for (uint32_t x = 0; x < layout_.margin; ++x)
        for (int c = 0; c < 3; ++c)
          ASSERT_EQ(page.preview.Pixel(x, yy)[c], 255)
              << Describe(settings) << " at " << x << ", " << yy;
  }
}

TEST_F(ExamplePrint, CountsAgreeWithTheCoveredPaper) {
  for (const PrintSettings& settings : EverySetting()) {
    example::PrintedPage page;
    ASSERT_EQ(example::PrintPage(chart_, settings, page), "") << Describe(settings);
    ASSERT_EQ(page.inks.size(), settings.inks) << Describe(settings);
    for (const example::InkDots& ink : page.inks) {
      double area = 0;
      for (uint32_t s = 0; s < 3; ++s)
        area += static_cast<double>(ink.bySize[s]) * zav::host::DotArea(settings.bitsPerDot, s + 1);
      EXPECT_NEAR(area / (double{kWidth} * kHeight), ink.covered, 1e-9)
          << Describe(settings) << " " << ink.name;
      if (settings.bitsPerDot == 1) {
        EXPECT_EQ(ink.bySize[1] + ink.bySize[2], 0u) << ink.name;
      }
    }
  }
}

}  // namespace
