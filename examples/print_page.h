// One page through the engine, the way a driver prints it: resources from the sample driver,
// creation, a page of raster lines, the dot counts, deletion. Only zav.h reaches the engine.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "host/sample_driver.h"

namespace example {

// 8-bit RGB pixels, row by row.
struct Image {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgb;  // width x height x 3

  uint8_t* Pixel(uint32_t x, uint32_t y) { return &rgb[(uint64_t{y} * width + x) * 3]; }
  const uint8_t* Pixel(uint32_t x, uint32_t y) const { return &rgb[(uint64_t{y} * width + x) * 3]; }
};

enum class Method { Screening, Diffusion };

struct PrintSettings {
  uint32_t inks = 4;  // 4: cyan, magenta, yellow, black; 6: and light cyan, light magenta
  Method method = Method::Screening;
  uint32_t bitsPerDot = 2;  // 1: one dot size; 2: small, medium and large dots
  uint32_t resolution = 600;
};

struct InkDots {
  std::string name;
  std::array<uint64_t, 3> bySize{};  // small, medium, large (1 bit: all in the first)
  double covered = 0;                // share of the paper under this ink
};

struct PrintedPage {
  Image preview;              // the dots as they lie on the paper, one pixel a dot
  std::vector<InkDots> inks;  // in the engine's output colour order
};

// The sample driver's configuration for these settings and the widest line of the page.
zav::host::SampleConfiguration SampleConfigurationFor(const PrintSettings& settings,
                                                      uint32_t width);

// Where the parts of the test chart lie, in pixels: [x0, x1) x [y0, y1).
struct Area {
  uint32_t x0, y0, x1, y1;
};
struct ChartLayout {
  uint32_t margin;  // bare paper around the chart
  Area greyRamp;    // smooth from paper on the left to full black on the right
};

// The built-in test chart: ink ramps, a grey ramp, colour fields and fine lines.
Image TestChart(uint32_t width, uint32_t height, ChartLayout* layout = nullptr);

// What a print tells on its way, when asked.
struct PrintHooks {
  // Each resource that the engine asks for, in order, one line each: its id and kind and whether
  // it was served.
  FILE* trace = nullptr;
  // Called after each line halftoned and each line of the preview drawn: done of all.
  std::function<void(uint64_t done, uint64_t all)> progress;
};

// Prints the image at one dot a pixel. Returns an empty string, or what went wrong.
std::string PrintPage(const Image& image, const PrintSettings& settings, PrintedPage& page,
                      const PrintHooks& hooks = {});

const char* MethodName(Method method);

}  // namespace example
