/*
 * Prints an RGB image through the engine and draws a test chart to print. PrintPage sets up a
 * sample driver in a resource store, creates an instance on it and halftones the image line by
 * line, keeping the dot rows of every plane. After the page has ended it reads the dot counts and
 * turns the kept rows into an RGB preview and the coverage of each ink. TestChart stands apart
 * from the engine and fills an image from top to bottom with ramps, colour fields and fine lines.
 */
#include "examples/print_page.h"

#include <algorithm>
#include <cmath>

#include "host/resource_store.h"
#include "zav.h"

namespace example {
namespace {

const char* InkName(uint8_t inkId) {
  switch (inkId) {
    case zav::host::kCyanInk:
      return "cyan";
    case zav::host::kMagentaInk:
      return "magenta";
    case zav::host::kYellowInk:
      return "yellow";
    case zav::host::kBlackInk:
      return "black";
    case zav::host::kLightCyanInk:
      return "light cyan";
    case zav::host::kLightMagentaInk:
      return "light magenta";
    default:
      return "?";
  }
}

// The size of dot x in a row of 1- or 2-bit dots, the first dot in the top bits; 0 is no dot.
uint32_t DotAt(const uint8_t* row, uint32_t bits, uint32_t x) {
  // Bits must be 1 or 2. With 2 bits and x = 5, a byte holds 4 dots, so the dot is in byte 1; the
  // shift is 8 - 2 * (1 + 1) = 4 and the mask 3, which picks the second pair from the top.
  const uint32_t perByte = 8 / bits;
  const uint32_t shift = 8 - bits * (x % perByte + 1);
  return (row[x / perByte] >> shift) & ((1u << bits) - 1);
}

std::string Failed(const char* call, uint32_t code) {
  return std::string(call) + " failed with code " + std::to_string(code);
}

// The store's fetch and release, telling each fetch as it goes.
struct TracedStore {
  ClientCallbacks store;
  FILE* trace;
};

void* FetchTraced(void* context, uint32_t* size, uint32_t id, uint32_t kind) {
  const TracedStore& traced = *static_cast<const TracedStore*>(context);
  void* bytes = traced.store.fetch(traced.store.context, size, id, kind);
  if (bytes)
    std::fprintf(traced.trace, "resource id %u kind %u: served, %u bytes\n", id, kind, *size);
  else
    std::fprintf(traced.trace, "resource id %u kind %u: not served\n", id, kind);
  return bytes;
}

void ReleaseTraced(void* context, void* bytes) {
  const TracedStore& traced = *static_cast<const TracedStore*>(context);
  traced.store.release(traced.store.context, bytes);
}

// Deletes the instance on every way out of PrintPage.
struct InstanceOwner {
  EngineInstance* instance = nullptr;
  ~InstanceOwner() { ZAV_DeleteInstance(instance); }
};

}  // namespace

const char* MethodName(Method method) {
  return method == Method::Screening ? "screening" : "error diffusion";
}

// Any ink number other than 6 selects the four-ink set, and a width of 0 keeps the configuration's
// default maxWidth.
zav::host::SampleConfiguration SampleConfigurationFor(const PrintSettings& settings,
                                                      uint32_t width) {
  zav::host::SampleConfiguration configuration;
  configuration.inkSet =
      settings.inks == 6 ? zav::host::kSampleSixInks : zav::host::kSampleFourInks;
  configuration.inputCode = ZAV_INPUT_THREE_CHANNEL;
  configuration.halftone = settings.method == Method::Screening ? zav::host::kSampleScreening
                                                                : zav::host::kSampleDiffusion;
  configuration.bitsPerDot = settings.bitsPerDot;
  configuration.resolution = settings.resolution;
  if (width > 0) configuration.maxWidth = width;
  return configuration;
}

// Returns an empty string on success and otherwise the name of the failed call with its code. The
// page is written only after the last engine call that can fail, so an error leaves it as the
// caller passed it.
std::string PrintPage(const Image& image, const PrintSettings& settings, PrintedPage& page,
                      const PrintHooks& hooks) {
  // The driver's resources for this configuration, kept by the host and fetched by the engine.
  const zav::host::SampleConfiguration configuration =
      SampleConfigurationFor(settings, image.width);
  zav::host::ResourceStore store;
  const zav::host::SampleFormats formats = zav::host::AddSampleDriver(configuration, store);
  TracedStore traced = {store.Callbacks(), hooks.trace};
  ClientCallbacks callbacks = traced.store;
  if (hooks.trace) {
    callbacks.fetch = FetchTraced;
    callbacks.release = ReleaseTraced;
    callbacks.context = &traced;
  }
  // Both passes share one scale: for 100 lines, halftoning reports 1 to 100 and the preview 101 to
  // 200, out of 200.
  const uint64_t steps = uint64_t{image.height} * 2;  // each line halftoned, then drawn
  const auto advance = [&](uint64_t done) {
    if (hooks.progress) hooks.progress(done, steps);
  };

  // Creation: the default adjustments, and every object that halftoning needs.
  ParameterRecord record;
  ZAV_GetDefaultValue(&record);
  // Declared after the store and the trace wrapper, so it is destroyed before them and the
  // callbacks still have their context while the instance is deleted. It also covers a failed
  // creation, which can leave a half-built instance behind.
  InstanceOwner owner;
  if (const uint32_t code = ZAV_CreateInstance(&owner.instance, &formats.input, &formats.output,
                                               &record, &callbacks, ZAV_MODE_HALFTONE))
    return Failed("ZAV_CreateInstance", code);
  EngineInstance* instance = owner.instance;

  // One output row a colour and line; the engine says how long.
  uint8_t colours[12];
  const uint32_t planes = ZAV_GetOutputColorOrder(instance, colours);
  uint32_t rowBytes[12];
  if (planes == 0) return "ZAV_GetOutputColorOrder answered no colours";
  if (const uint32_t code = ZAV_GetOutputBufferSize(instance, rowBytes))
    return Failed("ZAV_GetOutputBufferSize", code);

  // The page, line by line. Each channel is a row pointer with the input format's pixel stride.
  if (const uint32_t code = ZAV_StartPage(instance, nullptr)) return Failed("ZAV_StartPage", code);
  std::vector<std::vector<uint8_t>> dots(uint64_t{planes} * image.height);
  for (uint32_t y = 0; y < image.height; ++y) {
    std::vector<uint8_t*> rows(planes);
    for (uint32_t p = 0; p < planes; ++p) {
      std::vector<uint8_t>& row = dots[uint64_t{y} * planes + p];
      row.assign(rowBytes[p], 0);
      rows[p] = row.data();
    }
    const uint8_t* line = image.Pixel(0, y);
    // The samples are interleaved, so the three channels are the same line starting at bytes 0, 1
    // and 2.
    const void* channels[3] = {line, line + 1, line + 2};
    uint32_t anyDot = 0;
    if (const uint32_t code =
            ZAV_Halftone(instance, rows.data(), &anyDot, channels, nullptr,
                         static_cast<int32_t>(image.width), 0, 1, static_cast<int32_t>(y)))
      return Failed("ZAV_Halftone", code);
    advance(y + 1);
  }
  ZAV_EndPage(instance);

  // Three counts a colour: small, medium and large dots. Reading clears them.
  uint64_t counts[36];
  if (const uint32_t code = ZAV_GetDotCount64(instance, counts))
    return Failed("ZAV_GetDotCount64", code);

  // The preview: each pixel is the paper's light that passes the dots on it.
  const std::vector<uint8_t> inkList = zav::host::SampleOutputInks(configuration.inkSet);
  page.inks.assign(planes, {});
  page.preview.width = image.width;
  page.preview.height = image.height;
  page.preview.rgb.assign(uint64_t{image.width} * image.height * 3, 0);
  std::vector<double> covered(planes, 0.0);
  for (uint32_t y = 0; y < image.height; ++y) {
    for (uint32_t x = 0; x < image.width; ++x) {
      double light[3] = {1.0, 1.0, 1.0};
      for (uint32_t p = 0; p < planes; ++p) {
        const uint32_t size = DotAt(dots[uint64_t{y} * planes + p].data(), settings.bitsPerDot, x);
        if (size == 0) continue;
        const double area = zav::host::DotArea(settings.bitsPerDot, size);
        covered[p] += area;
        const zav::host::InkColour ink = zav::host::SampleInkColour(inkList[p]);
        // Each ink takes its share of the light that the inks before it left over, so the order of
        // the planes does not matter. Two dots that each absorb all of a channel on half the pixel
        // leave 0.5 * 0.5 = 0.25, stored as 64.
        for (int c = 0; c < 3; ++c) light[c] *= 1.0 - ink.absorbs[c] * area;
      }
      uint8_t* out = page.preview.Pixel(x, y);
      for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>(std::lround(light[c] * 255.0));
    }
    advance(image.height + y + 1);
  }
  const double pixels = double(image.width) * image.height;
  for (uint32_t p = 0; p < planes; ++p) {
    page.inks[p].name = InkName(inkList[p]);
    for (uint32_t s = 0; s < 3; ++s) page.inks[p].bySize[s] = counts[3 * p + s];
    // The mean dot area per pixel: full dots of area 1 on half of the pixels give 0.5. An image
    // without pixels gives 0 instead of a division by zero.
    page.inks[p].covered = pixels > 0 ? covered[p] / pixels : 0.0;
  }
  return "";
}

// ---- The test chart -----------------------------------------------------------------------------

namespace {

// The right and bottom edges are exclusive and are clipped to the image, so a caller may pass a
// rectangle that reaches beyond them.
void Fill(Image& image, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1,
          const std::array<uint8_t, 3>& colour) {
  for (uint32_t y = y0; y < std::min(y1, image.height); ++y)
    for (uint32_t x = x0; x < std::min(x1, image.width); ++x)
      std::copy_n(colour.data(), 3, image.Pixel(x, y));
}

// Falls from 255 at x0 to 0 at x1 - 1: over 0 to 256, x = 128 gives 255 - 128 = 127. The lower
// bound of 1 on the divisor covers a ramp one pixel wide. x must not be less than x0.
uint8_t Ramp(uint32_t x, uint32_t x0, uint32_t x1) {
  return static_cast<uint8_t>(255 - (uint64_t{x - x0} * 255) / std::max(1u, x1 - x0 - 1));
}

}  // namespace

// The running y marks the top of the next section, and most sizes derive from the margin and the
// band. At 800 by 1120 the margin is 20 and the band 80: colour ramps start at 20, grey ramps at
// 500, fields at 660 and fine lines at 1000, ending at 1100. The layout may be null.
Image TestChart(uint32_t width, uint32_t height, ChartLayout* layout) {
  Image chart;
  chart.width = width;
  chart.height = height;
  chart.rgb.assign(uint64_t{width} * height * 3, 255);
  const uint32_t margin = width / 40;
  const uint32_t left = margin, right = width - margin;
  const uint32_t band = height / 14;  // height of one ramp

  // Ink ramps from paper to full ink: cyan, magenta, yellow, then red, green and blue.
  const std::array<std::array<int, 3>, 6> ramps = {
      {{0, 1, 1}, {1, 0, 1}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  uint32_t y = margin;
  // A 1 holds the channel at 255 and a 0 lets it follow the ramp, so {0, 1, 1} takes away only red
  // and runs to cyan. The last sixth of the band stays white as a gap.
  for (const auto& keep : ramps) {
    for (uint32_t x = left; x < right; ++x) {
      const uint8_t v = Ramp(x, left, right);
      Fill(chart, x, y, x + 1, y + band - band / 6,
           {uint8_t(keep[0] ? 255 : v), uint8_t(keep[1] ? 255 : v), uint8_t(keep[2] ? 255 : v)});
    }
    y += band;
  }
  // The grey ramp, smooth above and in eleven steps below.
  if (layout) *layout = {margin, {left, y, right, y + band}};
  for (uint32_t x = left; x < right; ++x) {
    const uint8_t v = Ramp(x, left, right);
    Fill(chart, x, y, x + 1, y + band, {v, v, v});
    // x stays below right, so the step runs from 0 to 10 and the eleven greys reach both ends:
    // step 0 gives 255, step 5 gives 128 and step 10 gives 0.
    const uint32_t step = (x - left) * 11 / (right - left);
    const uint8_t s = static_cast<uint8_t>(255 - step * 255 / 10);
    Fill(chart, x, y + band, x + 1, y + 2 * band - band / 6, {s, s, s});
  }
  y += 2 * band;

  // Colour fields: primaries, secondaries and a few colours of daily life.
  const std::array<std::array<uint8_t, 3>, 12> fields = {{{220, 30, 40},
                                                          {40, 160, 60},
                                                          {30, 60, 190},
                                                          {0, 170, 220},
                                                          {210, 40, 140},
                                                          {250, 220, 30},
                                                          {230, 185, 150},  // skin
                                                          {120, 170, 230},  // sky
                                                          {90, 140, 50},    // grass
                                                          {240, 140, 30},   // orange
                                                          {110, 60, 150},   // violet
                                                          {110, 75, 50}}};  // brown
  const uint32_t fieldHeight = 2 * band;
  const uint32_t fieldWidth = (right - left) / 6;
  for (uint32_t i = 0; i < fields.size(); ++i) {
    // Six fields to a row: field 7 lands in column 1 of the second row. The inset of 2 pixels on
    // each side leaves 4 white pixels between neighbours.
    const uint32_t fx = left + (i % 6) * fieldWidth, fy = y + (i / 6) * fieldHeight;
    Fill(chart, fx + 2, fy + 2, fx + fieldWidth - 2, fy + fieldHeight - 2, fields[i]);
  }
  y += 2 * fieldHeight + band / 4;

  // Fine lines: black lines of one dot at spacings of 2 to 5 dots, upright and across, and a fan.
  const uint32_t linesBottom = std::min(height - margin, y + 3 * band);
  const uint32_t quarter = (right - left) / 4;
  for (uint32_t spacing = 2; spacing <= 5; ++spacing) {
    // Each of the four upright groups is half a quarter wide, less a gap of 4 pixels, so together
    // they fill the left half. The third quarter takes the lines across and the last one the fan.
    const uint32_t x0 = left + (spacing - 2) * quarter / 2;
    for (uint32_t x = x0; x < x0 + quarter / 2 - 4; x += spacing)
      Fill(chart, x, y, x + 1, linesBottom, {0, 0, 0});
  }
  for (uint32_t spacing = 2; spacing <= 5; ++spacing) {
    const uint32_t x0 = left + 2 * quarter, x1 = x0 + quarter;
    const uint32_t y0 = y + (spacing - 2) * (linesBottom - y) / 4;
    const uint32_t y1 = y0 + (linesBottom - y) / 4 - 2;
    for (uint32_t yy = y0; yy < y1; yy += spacing) Fill(chart, x0, yy, x1, yy + 1, {0, 0, 0});
  }
  const double cx = left + 3.5 * quarter, cy = linesBottom;
  for (int ray = 0; ray <= 24; ++ray) {
    const double angle = M_PI * ray / 24.0;
    // Steps of a quarter pixel are short enough that no pixel gap opens along a ray; painting a
    // pixel twice changes nothing. The radius is limited by half the quarter and by the section's
    // height, so the fan stays within its own space.
    for (double r = 0; r < std::min<double>(quarter / 2.0, linesBottom - y); r += 0.25) {
      const double px = cx + r * std::cos(angle), py = cy - r * std::sin(angle);
      // Tested while still floating point, because converting a negative value to uint32_t is
      // undefined and Fill clips only at the right and bottom.
      if (px >= 0 && py >= 0 && px < width && py < height) {
        const uint32_t ix = static_cast<uint32_t>(px), iy = static_cast<uint32_t>(py);
        Fill(chart, ix, iy, ix + 1, iy + 1, {0, 0, 0});
      }
    }
  }
  return chart;
}

}  // namespace example
