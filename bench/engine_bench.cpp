// Pixels a second through the public exports, on 5760-pixel lines of a photo-like picture, with the
// sample driver's resources.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "host/resource_store.h"
#include "host/sample_driver.h"
#include "zav.h"

namespace {

using zav::host::SampleConfiguration;

constexpr int kWidth = 5760;
constexpr int kLines = 32;  // lines of the picture that the bands cycle through

// One benchmark's fixture: resources, engine instance, input picture and output rows, all made
// before timing starts. When creation fails, instance stays null and picture, rows and rowPointers
// stay empty, so a benchmark must test instance before its first band.
struct Job {
  zav::host::ResourceStore store;
  ClientCallbacks callbacks{};
  EngineInstance* instance = nullptr;
  uint32_t channels = 3;
  std::vector<uint8_t> picture;  // kLines lines of interleaved samples
  std::vector<std::vector<uint8_t>> rows;
  std::vector<uint8_t*> rowPointers;

  Job(const SampleConfiguration& configuration, uint32_t scale, uint32_t docType = 0) {
    zav::host::SampleFormats formats = zav::host::AddSampleDriver(configuration, store);
    formats.output.scaleCode = scale;
    // Zero keeps the document type that AddSampleDriver put into the formats.
    if (docType) formats.output.docType = docType;
    callbacks = store.Callbacks();
    if (ZAV_CreateInstance(&instance, &formats.input, &formats.output, nullptr, &callbacks,
                           ZAV_MODE_HALFTONE) != 0) {
      instance = nullptr;
      return;
    }
    channels = configuration.inputCode == ZAV_INPUT_FOUR_CHANNEL ? 4 : 3;
    // One byte a sample: 32 * 5760 * 3 = 552960 bytes for three channels, 737280 for four.
    picture.resize(size_t{kLines} * kWidth * channels);
    for (int y = 0; y < kLines; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        for (uint32_t c = 0; c < channels; ++c) {
          // Smooth gradients with a little texture, as a photograph has.
          const double v =
              127.5 + 120 * std::sin(x * 0.0011 * (c + 1) + y * 0.05) + 6 * std::sin(x * 0.9 + c);
          // The sum runs from 127.5 - 126 = 1.5 to 127.5 + 126 = 253.5, so the clamp does nothing
          // at these amplitudes; it keeps the narrowing to a byte in range if they are raised.
          picture[(size_t{uint32_t(y)} * kWidth + uint32_t(x)) * channels + c] =
              static_cast<uint8_t>(std::lround(std::fmin(255, std::fmax(0, v))));
        }
      }
    }
    uint32_t sizes[12] = {};
    ZAV_GetOutputBufferSize(instance, sizes);
    uint8_t order[12];
    const uint32_t colours = ZAV_GetOutputColorOrder(instance, order);
    // Separated planes take a byte a sample, up to eight samples an input pixel when doubling.
    const uint32_t rowBytes = std::max<uint32_t>(sizes[0], kWidth * 8);
    // Four buffers for each colour the engine reports, so six colours get 24. Each holds at least
    // 5760 * 8 + 64 = 46144 bytes.
    rows.assign(colours * 4, std::vector<uint8_t>(rowBytes + 64));
    // The pointers lead into the vectors of rows, so rows must keep its size and its buffers from
    // here on.
    for (auto& row : rows) rowPointers.push_back(row.data());
  }
  ~Job() { ZAV_DeleteInstance(instance); }

  const void* rowsOf(int line, const void* (&frame)[4]) const {
    const uint8_t* base = picture.data() + size_t{uint32_t(line % kLines)} * kWidth * channels;
    for (uint32_t c = 0; c < channels; ++c) frame[c] = base + c;
    return frame[0];
  }
};

// kIsRate makes the library divide the total by the measured time: 1000 lines are 5760000 pixels,
// which over two seconds gives 2880000 pixels/s.
void Report(benchmark::State& state, int64_t pixels) {
  state.counters["pixels/s"] = benchmark::Counter(double(pixels), benchmark::Counter::kIsRate);
}

// Times halftoning in bands of one line. The fixture and the page start lie outside the loop, so
// their cost is not in the rate. All bands belong to one page and write over the same output rows.
void Halftone(benchmark::State& state, SampleConfiguration configuration, uint32_t scale = 1,
              uint32_t docType = 0) {
  Job job(configuration, scale, docType);
  if (!job.instance) return state.SkipWithError("creation failed");
  ZAV_StartPage(job.instance, nullptr);
  int line = 0;
  int64_t pixels = 0;
  for (auto _ : state) {
    const void* frame[4];
    job.rowsOf(line, frame);
    uint32_t any = 0;
    const uint32_t code = ZAV_Halftone(job.instance, job.rowPointers.data(), &any, frame, nullptr,
                                       kWidth, 0, 1, line);
    // Leaving here skips Report, so a failed run shows an error and no rate.
    if (code != 0) return state.SkipWithError("band failed");
    pixels += kWidth;
    // The engine sees a line number that keeps rising, while rowsOf wraps it to stay inside the
    // picture.
    ++line;
  }
  Report(state, pixels);
}

// Times colour conversion alone, with the same one-line bands as Halftone but without starting a
// page. Input pixels are counted, so doubled and halved runs compare directly with unscaled ones.
void Separate(benchmark::State& state, SampleConfiguration configuration, uint32_t scale = 1) {
  Job job(configuration, scale);
  if (!job.instance) return state.SkipWithError("creation failed");
  int line = 0;
  int64_t pixels = 0;
  for (auto _ : state) {
    const void* frame[4];
    job.rowsOf(line, frame);
    uint32_t start = 0, count = 0;
    const uint32_t code = ZAV_ConvertColor(job.instance, job.rowPointers.data(), &start, &count,
                                           frame, nullptr, kWidth, 0, 1, line);
    if (code != 0) return state.SkipWithError("band failed");
    pixels += kWidth;
    ++line;
  }
  Report(state, pixels);
}

// Times a creation and deletion pair. The resources and callbacks are made once before the loop,
// so building them is not measured, and deleting in each pass keeps instances from piling up.
void Create(benchmark::State& state, SampleConfiguration configuration) {
  zav::host::ResourceStore store;
  const zav::host::SampleFormats formats = zav::host::AddSampleDriver(configuration, store);
  const ClientCallbacks callbacks = store.Callbacks();
  for (auto _ : state) {
    EngineInstance* instance = nullptr;
    if (ZAV_CreateInstance(&instance, &formats.input, &formats.output, nullptr, &callbacks,
                           ZAV_MODE_HALFTONE) != 0) {
      return state.SkipWithError("creation failed");
    }
    ZAV_DeleteInstance(instance);
  }
}

SampleConfiguration Inks(uint32_t inkSet, uint32_t inputCode = ZAV_INPUT_THREE_CHANNEL,
                         uint32_t halftone = zav::host::kSampleScreening, uint32_t bits = 2) {
  SampleConfiguration configuration;
  configuration.inkSet = inkSet;
  configuration.inputCode = inputCode;
  configuration.halftone = halftone;
  configuration.bitsPerDot = bits;
  // Must cover the width of the bands, which are kWidth pixels wide.
  configuration.maxWidth = kWidth;
  return configuration;
}

using zav::host::kSampleDiffusion;
using zav::host::kSampleFourInks;
using zav::host::kSampleScreening;
using zav::host::kSampleSixInks;

BENCHMARK_CAPTURE(Separate, RgbToFourInks, Inks(kSampleFourInks));
BENCHMARK_CAPTURE(Separate, RgbToSixInks, Inks(kSampleSixInks));
BENCHMARK_CAPTURE(Separate, CmykToSixInks, Inks(kSampleSixInks, ZAV_INPUT_FOUR_CHANNEL));
BENCHMARK_CAPTURE(Separate, RgbToSixInksDoubled, Inks(kSampleSixInks), ZAV_SCALE_2);
BENCHMARK_CAPTURE(Separate, RgbToSixInksHalved, Inks(kSampleSixInks), ZAV_SCALE_HALF);
BENCHMARK_CAPTURE(Halftone, SixInksScreenedTwoBits, Inks(kSampleSixInks));
// Differs from the run above only in bits per dot, 1 against 2, and the diffused run below differs
// from that two-bit run only in the halftone method, so each pair isolates one cost.
BENCHMARK_CAPTURE(Halftone, SixInksScreenedOneBit,
                  Inks(kSampleSixInks, ZAV_INPUT_THREE_CHANNEL, kSampleScreening, 1));
BENCHMARK_CAPTURE(Halftone, SixInksDiffusedTwoBits,
                  Inks(kSampleSixInks, ZAV_INPUT_THREE_CHANNEL, kSampleDiffusion, 2));
BENCHMARK_CAPTURE(Halftone, CmykSixInksScreened, Inks(kSampleSixInks, ZAV_INPUT_FOUR_CHANNEL));
BENCHMARK_CAPTURE(Create, RgbToSixInks, Inks(kSampleSixInks))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Create, CmykToSixInks, Inks(kSampleSixInks, ZAV_INPUT_FOUR_CHANNEL))
    ->Unit(benchmark::kMillisecond);

}  // namespace
