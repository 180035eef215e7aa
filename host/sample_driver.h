// A sample driver: the whole set of resources of one print configuration, computed from a small
// ink model, and the creation records that go with them.
//
//   zav::host::ResourceStore store;
//   const zav::host::SampleFormats formats = zav::host::AddSampleDriver({}, store);
//   const ClientCallbacks callbacks = store.Callbacks();
//   ZAV_CreateInstance(&instance, &formats.input, &formats.output, nullptr, &callbacks,
//                      ZAV_MODE_HALFTONE);
//
// What it holds, by resource:
//   print-mode table   one row per ink set, halftone mode and bits per dot at the resolution asked
//   colour table       a grid from RGB (or CMYK) to the inks: grey balance, black generation with
//                      under-colour removal, light cyan and magenta for the highlights, an ink
//                      limit
//   dot sizes          one size at 1 bit; small, medium and large at 2 bits, which together cover
//                      exactly the level's share of the paper in the preview's model (DotArea)
//   threshold matrix   blue noise by void-and-cluster, one 64 x 64 tile; each ink starts at its own
//                      offset in it
//   on request         a level table in the colour table (grey levels), an ink-parameter table and
//                      the ink value directory (ink parameters)
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "host/resource_store.h"
#include "zav.h"

namespace zav::host {

// Ink sets of the sample driver and their inks (ink ids of the engine).
inline constexpr uint32_t kSampleFourInks = 1;   // cyan, magenta, yellow, black
inline constexpr uint32_t kSampleSixInks = 3;    // and light cyan, light magenta
inline constexpr uint32_t kSampleScreening = 3;  // halftone mode index
inline constexpr uint32_t kSampleDiffusion = 5;

enum SampleInk : uint8_t {
  kBlackInk = 0,
  kCyanInk = 1,
  kMagentaInk = 2,
  kYellowInk = 3,
  kLightCyanInk = 4,
  kLightMagentaInk = 5,
};

struct SampleConfiguration {
  uint32_t inkSet = kSampleFourInks;             // kSampleFourInks or kSampleSixInks
  uint32_t inputCode = ZAV_INPUT_THREE_CHANNEL;  // RGB, or ZAV_INPUT_FOUR_CHANNEL for CMYK
  uint32_t halftone = kSampleScreening;          // or kSampleDiffusion
  uint32_t bitsPerDot = 2;                       // 1: one dot size; 2: small, medium, large
  uint32_t resolution = 600;                     // dots per inch, both directions
  uint32_t maxWidth = 4096;                      // longest input line, in pixels
  bool packed = false;                           // store every resource as a packed block
  uint32_t bytesPerSample = 1;                   // 1, or 2 for 16-bit samples
  // Document type kSampleGreyDocType: the mode table's rows name it, and the colour table holds
  // the level table and adjustment parameters that RGB input of that type separates through. A
  // host that passes one plane an ink instead (input codes 104..112) gets the dense plane copy.
  bool greyLevels = false;
  // An ink-parameter table named by every row, and the ink value directory.
  bool inkParameters = false;
};

// The document type of grey-level separation and of dense plane copies.
inline constexpr uint32_t kSampleGreyDocType = 7;

struct SampleFormats {
  InputFormat input;    // samples of bytesPerSample, channels interleaved: pass one row pointer a
                        // channel, each at its channel's first sample
  OutputFormat output;  // scale 1: one dot per input pixel
};

// Fills the store with the resources of the configuration (replacing any under the same keys) and
// returns the creation records. Throws std::invalid_argument for a configuration it has no
// resources for.
SampleFormats AddSampleDriver(const SampleConfiguration& configuration, ResourceStore& store);

// The same resources as bytes, and the same records, for a host that keeps them elsewhere.
struct SampleResource {
  uint32_t id;
  uint32_t kind;
  std::vector<uint8_t> bytes;
};
std::vector<SampleResource> SampleResources(const SampleConfiguration& configuration);
SampleFormats SampleFormatsFor(const SampleConfiguration& configuration);

// The inks of an ink set in the engine's plane order (the order of the colour table's outputs).
std::vector<uint8_t> SampleInkOrder(uint32_t inkSet);
// The inks of an ink set in its output colour order: the order of the dot rows and dot counts.
std::vector<uint8_t> SampleOutputInks(uint32_t inkSet);

// The ink model shared by the tables and the preview.
struct InkColour {
  uint8_t inkId;
  std::array<double, 3> absorbs;  // share of red, green and blue light that a full dot takes
};
// The colours of the sample inks; light inks absorb a third of their dark ink.
InkColour SampleInkColour(uint8_t inkId);

// The share of a pixel that a dot of size 1 (1 bit), or of sizes 1..3 (2 bits), covers.
double DotArea(uint32_t bitsPerDot, uint32_t size);

// Ink levels (0..255, in SampleInkOrder) that lay down this RGB colour (0..255 each).
std::vector<uint8_t> SeparateRgb(uint32_t inkSet, const std::array<double, 3>& rgb);
// Ink levels for a CMYK colour (0..255 each, 255 = full ink).
std::vector<uint8_t> SeparateCmyk(uint32_t inkSet, const std::array<double, 4>& cmyk);

// Ranks 0 .. size x size - 1 of a blue-noise tile by void-and-cluster (Gaussian of sigma 1.5 on a
// torus), the same for every seed-equal call.
std::vector<uint32_t> BlueNoiseRanks(uint32_t size, uint32_t seed = 1);

}  // namespace zav::host
