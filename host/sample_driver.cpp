#include "host/sample_driver.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "host/colour_table_writer.h"
#include "host/dot_separation_writer.h"
#include "host/ink_param_writer.h"
#include "host/ink_value_writer.h"
#include "host/matrix_writer.h"
#include "host/mode_table_writer.h"
#include "host/packer.h"

namespace zav::host {
namespace {

// Resource ids of the sample driver, and the kinds the engine fetches them by.
enum : uint32_t {
  kModeTableId = 0,
  kColourTableId = 100,
  kDotSizesId = 200,
  kInkParamsId = 250,
  kMatrixIdsId = 300,
  kMatrixId = 301,
  kOffsetsId = 302,
};
enum : uint32_t {
  kModeTableKind = 0,
  kColourTableKind = 1,
  kDotSizesKind = 2,
  kInkParamsKind = 3,
  kMatrixIdsKind = 5,
  kMatrixKind = 6,
  kOffsetsKind = 7,
};

constexpr uint32_t kLevels = 256;
constexpr double kFullAmount = 4080.0;  // a level's whole share, in sixteenths
constexpr uint32_t kTileSize = 64;
constexpr size_t kRgbNodes = 17;
constexpr size_t kCmykNodes = 9;
constexpr double kInkLimit = 2.8;  // total coverage of all inks at one pixel
// A gain pair in percent at levels 0 and 255: (100, 100) keeps the table's ink amounts linear.
constexpr int16_t kLinearGain = 100;

// The halftone names of the print-mode table: a name's position is the output format's index.
const std::vector<std::string> kHalftoneNames = {"off",   "coarse",    "ordered",       "screen",
                                                 "cells", "diffusion", "diffusion-fine"};
const std::string kMedia = "plain";
const std::string kDocType = "photo";
// The document types of a grey-level configuration: the last one's position is
// kSampleGreyDocType.
const std::vector<std::string> kGreyDocTypes = {"photo", "text", "mixed", "draft",
                                                "logo",  "map",  "cad",   "grey"};
// The ink_set column: the output code that ink 0 (black) reports. 0 keeps every output code equal
// to its ink id.
constexpr int32_t kBlackOutputCode = 0;

double Clamp01(double v) { return std::min(1.0, std::max(0.0, v)); }
uint8_t Level(double coverage) {
  return static_cast<uint8_t>(std::lround(Clamp01(coverage) * 255.0));
}

// ---- The ink model ----------------------------------------------------------------------------

constexpr double kLightStrength = 1.0 / 3.0;

// Black starts at 30 % grey and reaches 90 % at full grey; the colour inks make up the rest.
double BlackFor(double grey) {
  if (grey <= 0.3) return 0.0;
  return 0.9 * std::pow((grey - 0.3) / 0.7, 1.3);
}

// Reflectance of red, green and blue under coverages of cyan, magenta, yellow and black.
std::array<double, 3> Reflectance(const std::array<double, 4>& cmyk) {
  const uint8_t inks[4] = {kCyanInk, kMagentaInk, kYellowInk, kBlackInk};
  std::array<double, 3> r = {1.0, 1.0, 1.0};
  for (int i = 0; i < 4; ++i) {
    const InkColour ink = SampleInkColour(inks[i]);
    for (int c = 0; c < 3; ++c) r[c] *= 1.0 - ink.absorbs[c] * cmyk[i];
  }
  return r;
}

// Cyan, magenta and yellow that, over black k, reflect the target: Newton steps on the three
// channels, kept inside 0..1 (colours outside the inks' reach end on the nearest edge).
std::array<double, 3> SolveColourInks(const std::array<double, 3>& target, double k) {
  std::array<double, 3> x = {1.0 - target[0], 1.0 - target[1], 1.0 - target[2]};
  for (int step = 0; step < 30; ++step) {
    const std::array<double, 3> r = Reflectance({x[0], x[1], x[2], k});
    double f[3], j[3][3];
    for (int c = 0; c < 3; ++c) f[c] = r[c] - target[c];
    constexpr double h = 1e-5;
    for (int i = 0; i < 3; ++i) {
      std::array<double, 4> moved = {x[0], x[1], x[2], k};
      moved[i] += h;
      const std::array<double, 3> rh = Reflectance(moved);
      for (int c = 0; c < 3; ++c) j[c][i] = (rh[c] - r[c]) / h;
    }
    // Cramer's rule on the 3 x 3 system J d = -f.
    const auto det = [](double a[3][3]) {
      return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
             a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
             a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    const double d = det(j);
    if (std::fabs(d) < 1e-12) break;
    double change = 0.0;
    for (int i = 0; i < 3; ++i) {
      double m[3][3];
      for (int r2 = 0; r2 < 3; ++r2)
        for (int c = 0; c < 3; ++c) m[r2][c] = c == i ? -f[r2] : j[r2][c];
      const double next = Clamp01(x[i] + det(m) / d);
      change = std::max(change, std::fabs(next - x[i]));
      x[i] = next;
    }
    if (change < 1e-7) break;
  }
  return x;
}

// Light ink takes a tint alone up to a quarter of full strength, then hands over to the dark ink,
// which works alone from 70 %. The dark ink makes up whatever the light ink leaves of the
// absorption on the ink's own channel.
std::array<double, 2> SplitLightInk(double coverage, double absorbs) {
  constexpr double kLightOnly = 0.25, kDarkOnly = 0.7;
  const double peak = kLightOnly / kLightStrength;
  double light = 0.0;
  if (coverage <= kLightOnly) {
    light = coverage / kLightStrength;
  } else if (coverage < kDarkOnly) {
    light = peak * (kDarkOnly - coverage) / (kDarkOnly - kLightOnly);
  }
  const double wanted = 1.0 - absorbs * coverage;
  const double lightPasses = 1.0 - absorbs * kLightStrength * light;
  const double dark = Clamp01((1.0 - wanted / lightPasses) / absorbs);
  return {dark, Clamp01(light)};
}

// Coverages of cyan, magenta, yellow and black in the ink set's plane order.
std::vector<uint8_t> InkLevels(uint32_t inkSet, std::array<double, 4> cmyk) {
  double total = cmyk[0] + cmyk[1] + cmyk[2] + cmyk[3];
  if (total > kInkLimit) {
    const double keep = std::max(0.0, (kInkLimit - cmyk[3]) / (total - cmyk[3]));
    for (int i = 0; i < 3; ++i) cmyk[i] *= keep;
  }
  std::vector<uint8_t> levels;
  for (const uint8_t ink : SampleInkOrder(inkSet)) {
    switch (ink) {
      case kCyanInk:
      case kLightCyanInk:
      case kMagentaInk:
      case kLightMagentaInk: {
        const bool cyan = ink == kCyanInk || ink == kLightCyanInk;
        const double c = cmyk[cyan ? 0 : 1];
        if (inkSet != kSampleSixInks) {
          levels.push_back(Level(c));
          break;
        }
        const double absorbs = SampleInkColour(cyan ? kCyanInk : kMagentaInk).absorbs[cyan ? 0 : 1];
        const std::array<double, 2> split = SplitLightInk(c, absorbs);
        const bool light = ink == kLightCyanInk || ink == kLightMagentaInk;
        levels.push_back(Level(split[light ? 1 : 0]));
        break;
      }
      case kYellowInk:
        levels.push_back(Level(cmyk[2]));
        break;
      default:
        levels.push_back(Level(cmyk[3]));
        break;
    }
  }
  return levels;
}

// ---- Resources --------------------------------------------------------------------------------

// The ink levels at one grid node: its input levels separated as RGB or as CMYK.
std::vector<uint8_t> NodeInks(const SampleConfiguration& config,
                              const std::vector<uint8_t>& nodeList,
                              const std::array<size_t, 4>& at) {
  const auto level = [&](int input) { return double(nodeList[at[input]]); };
  if (config.inputCode == ZAV_INPUT_THREE_CHANNEL)
    return SeparateRgb(config.inkSet, {level(0), level(1), level(2)});
  return SeparateCmyk(config.inkSet, {level(0), level(1), level(2), level(3)});
}

std::vector<uint8_t> ColourTable(const SampleConfiguration& config) {
  const std::vector<uint8_t> order = SampleInkOrder(config.inkSet);
  const bool rgb = config.inputCode == ZAV_INPUT_THREE_CHANNEL;
  const uint8_t inputs = rgb ? 3 : 4;
  const size_t nodes = rgb ? kRgbNodes : kCmykNodes;
  const std::vector<uint8_t> nodeList = EvenNodeList(nodes);
  // The grid asks for a node's outputs one after the other: separate each node once.
  std::array<size_t, 4> lastNode = {nodes, nodes, nodes, nodes};
  std::vector<uint8_t> inks;
  const auto grid =
      MakeGrid(inputs, nodes, order.size(), [&](const std::array<size_t, 4>& at, size_t j) {
        if (at != lastNode) {
          lastNode = at;
          inks = NodeInks(config, nodeList, at);
        }
        return inks[j];
      });
  ColourTableDescription description;
  ClutDescription clut;
  clut.inputs = inputs;
  clut.inkCodes = order;
  clut.nodeList = nodeList;
  clut.grid = grid;
  description.clut = clut;
  description.gamma = 100;
  description.cdbg = GainPairDescription{kLinearGain, kLinearGain};
  description.mdbg = GainPairDescription{kLinearGain, kLinearGain};
  if (config.greyLevels) {
    // The level table: the inks of the RGB grey of every level, row g for grey g.
    AbwpDescription levels;
    levels.inkCodes = order;
    for (uint32_t grey = 0; grey < kLevels; ++grey) {
      levels.levelKeys.push_back(static_cast<uint8_t>(grey));
      for (const uint8_t ink :
           SeparateRgb(config.inkSet, {double(grey), double(grey), double(grey)}))
        levels.levels.push_back(ink);
    }
    description.abwp = levels;
    description.ctcn = CtcnDescription{};
  }
  return WriteColourTable(description);
}

// Piecewise-linear share of the paper of each dot size at tint t (0..1): small dots alone up to
// 20 %, medium dots taking over to 50 %, large dots from there. Each stretch keeps the covered area
// (share x DotArea) equal to t, and the shares of a level never sum above 1.
std::array<double, 3> ThreeSizeShares(double t) {
  const double small = DotArea(2, 1), medium = DotArea(2, 2);
  std::array<double, 3> s = {0.0, 0.0, 0.0};
  if (t <= 0.2) {
    s[0] = t / small;
  } else if (t <= 0.5) {
    s[0] = (0.2 / small) * (0.5 - t) / 0.3;
    s[1] = (t - s[0] * small) / medium;
  } else {
    s[1] = (0.5 / medium) * (1.0 - t) / 0.5;
    s[2] = t - s[1] * medium;
  }
  return s;
}

std::vector<uint8_t> DotSizes(const SampleConfiguration& config) {
  DotSeparationDescription description;
  description.levels = kLevels;
  const uint32_t sizes = config.bitsPerDot == 1 ? 1 : 3;
  for (const uint8_t ink : SampleInkOrder(config.inkSet)) {
    DotChannelDescription channel;
    channel.inkId = ink;
    channel.amounts.assign(sizes, std::vector<uint16_t>(kLevels, 0));
    // Ids say how much ink a dot holds: a medium dot twice a small one, a large one four times.
    const int16_t ids[3] = {1, 2, 4};
    for (uint32_t k = 0; k < sizes; ++k) channel.sizeIds.push_back(ids[k]);
    for (uint32_t level = 0; level < kLevels; ++level) {
      const double t = level / 255.0;
      const std::array<double, 3> shares =
          sizes == 1 ? std::array<double, 3>{t, 0.0, 0.0} : ThreeSizeShares(t);
      // Rounded down, so a level's amounts never sum above the whole.
      for (uint32_t k = 0; k < sizes; ++k)
        channel.amounts[k][level] = static_cast<uint16_t>(std::floor(shares[k] * kFullAmount));
    }
    description.channels.push_back(channel);
  }
  return WriteDotSeparation(description);
}

std::vector<uint8_t> Matrix() {
  const std::vector<uint32_t> ranks = BlueNoiseRanks(kTileSize);
  constexpr uint32_t cells = kTileSize * kTileSize;
  return WriteSampleMatrix(SampleMatrix(kTileSize, kTileSize, [&](uint32_t x, uint32_t y) {
    // Ranks spread evenly over the thresholds below the full amount.
    return static_cast<uint16_t>(uint64_t{ranks[y * kTileSize + x]} * 4080 / cells);
  }));
}

std::vector<uint8_t> MatrixIds(size_t planes) {
  MatrixIdTableDescription description;
  description.tables = {std::vector<uint16_t>(planes, static_cast<uint16_t>(kMatrixId))};
  return WriteMatrixIdTable(description);
}

// Each processing position starts somewhere else in the tile, so no two inks share dot positions:
// steps of 5/13 and 8/13 of the tile visit far-apart points.
std::vector<uint8_t> Offsets(size_t planes) {
  OffsetRecordDescription description;
  for (size_t p = 0; p < planes; ++p) {
    description.entries.push_back(
        {static_cast<uint8_t>(5 * p % 13), 13, 0, static_cast<uint8_t>(8 * p % 13), 13, 0});
  }
  return WriteOffsetRecord(description);
}

// Per ink, in plane order, a row keyed by its ink id.
std::vector<uint8_t> InkParams(const SampleConfiguration& config) {
  InkParamTableDescription description;
  description.columns = 4;
  for (const uint8_t ink : SampleInkOrder(config.inkSet))
    description.rows.push_back({ink, {100, 0, static_cast<int16_t>(10 * ink), -1}});
  return WriteInkParamTable(description);
}

// One value table for every micro and ink-set name: per plane, one row a dot size.
std::vector<uint8_t> InkValues(const SampleConfiguration& config) {
  InkValueDirectoryDescription description;
  description.microNames = {{"normal", 1}};
  description.inkSetNames = {{std::to_string(kBlackOutputCode), 1}};
  InkValueTable table;
  table.valuesPerRow = 2;
  const uint16_t sizes = config.bitsPerDot == 1 ? 1 : 3;
  for (size_t p = 0; p < SampleInkOrder(config.inkSet).size(); ++p)
    for (uint16_t size = 0; size <= sizes; ++size) table.rows.push_back({size, uint16_t(4 * size)});
  description.tables = {table};
  description.entries = {{1, 1, kAnyName, kAnyName, 0}};
  return WriteInkValueDirectory(description);
}

std::vector<uint8_t> ModeTable(const SampleConfiguration& config) {
  ModeTableDescription description;
  description.halftones = kHalftoneNames;
  description.media = {kMedia};
  const std::vector<std::string> docTypes =
      config.greyLevels ? kGreyDocTypes : std::vector<std::string>{kDocType};
  description.colourDocTypes = docTypes;
  description.monoDocTypes = docTypes;
  {
    for (const uint32_t halftone : {kSampleScreening, kSampleDiffusion}) {
      for (const int32_t bits : {1, 2}) {
        ModeRow row;
        row.colorTableId = kColourTableId;
        row.colourDotSeparationId = kDotSizesId;
        row.monoDotSeparationId = kDotSizesId;
        row.matrixIdTableId = kMatrixIdsId;
        row.offsetRecordId = kOffsetsId;
        row.inkSet = std::to_string(kBlackOutputCode);
        row.halftone = kHalftoneNames[halftone];
        row.media = kMedia;
        row.docType = docTypes.back();
        if (config.inkParameters) row.inkParamId = kInkParamsId;
        row.hRes = row.vRes = static_cast<int32_t>(config.resolution);
        row.outBit = bits;
        row.colourDbg0 = row.colourDbg255 = kLinearGain;
        row.monoDbg0 = row.monoDbg255 = kLinearGain;
        description.rows.push_back(row);
      }
    }
  }
  return WriteModeTable(description);
}

void Check(const SampleConfiguration& config) {
  SampleInkOrder(config.inkSet);  // throws for another ink set
  if (config.inputCode != ZAV_INPUT_THREE_CHANNEL && config.inputCode != ZAV_INPUT_FOUR_CHANNEL)
    throw std::invalid_argument("the sample driver takes RGB or CMYK input");
  if (config.halftone != kSampleScreening && config.halftone != kSampleDiffusion)
    throw std::invalid_argument("the sample driver screens or diffuses");
  if (config.bitsPerDot != 1 && config.bitsPerDot != 2)
    throw std::invalid_argument("the sample driver prints 1 or 2 bits per dot");
  if (config.bytesPerSample != 1 && config.bytesPerSample != 2)
    throw std::invalid_argument("the sample driver takes samples of 1 or 2 bytes");
  if (config.greyLevels && config.inputCode != ZAV_INPUT_THREE_CHANNEL)
    throw std::invalid_argument("grey levels separate RGB input");
}

}  // namespace

std::vector<uint8_t> SampleInkOrder(uint32_t inkSet) {
  if (inkSet == kSampleFourInks) return {kCyanInk, kMagentaInk, kYellowInk, kBlackInk};
  if (inkSet == kSampleSixInks)
    return {kCyanInk, kLightCyanInk, kMagentaInk, kLightMagentaInk, kYellowInk, kBlackInk};
  throw std::invalid_argument("the sample driver has ink sets 1 and 3");
}

std::vector<uint8_t> SampleOutputInks(uint32_t inkSet) {
  if (inkSet == kSampleFourInks) return {kCyanInk, kMagentaInk, kYellowInk, kBlackInk};
  if (inkSet == kSampleSixInks)
    return {kCyanInk, kMagentaInk, kYellowInk, kBlackInk, kLightCyanInk, kLightMagentaInk};
  throw std::invalid_argument("the sample driver has ink sets 1 and 3");
}

InkColour SampleInkColour(uint8_t inkId) {
  switch (inkId) {
    case kCyanInk:
      return {inkId, {0.92, 0.28, 0.06}};
    case kMagentaInk:
      return {inkId, {0.10, 0.88, 0.32}};
    case kYellowInk:
      return {inkId, {0.02, 0.10, 0.90}};
    case kLightCyanInk:
      return {inkId, {0.92 * kLightStrength, 0.28 * kLightStrength, 0.06 * kLightStrength}};
    case kLightMagentaInk:
      return {inkId, {0.10 * kLightStrength, 0.88 * kLightStrength, 0.32 * kLightStrength}};
    default:
      return {kBlackInk, {0.94, 0.94, 0.94}};
  }
}

double DotArea(uint32_t bitsPerDot, uint32_t size) {
  if (bitsPerDot == 1) return size == 1 ? 1.0 : 0.0;
  constexpr double kAreas[4] = {0.0, 0.4, 0.7, 1.0};
  return size <= 3 ? kAreas[size] : 0.0;
}

std::vector<uint8_t> SeparateRgb(uint32_t inkSet, const std::array<double, 3>& rgb) {
  const std::array<double, 3> target = {Clamp01(rgb[0] / 255.0), Clamp01(rgb[1] / 255.0),
                                        Clamp01(rgb[2] / 255.0)};
  const double grey = 1.0 - std::max({target[0], target[1], target[2]});
  const double k = BlackFor(grey);
  const std::array<double, 3> cmy = SolveColourInks(target, k);
  return InkLevels(inkSet, {cmy[0], cmy[1], cmy[2], k});
}

std::vector<uint8_t> SeparateCmyk(uint32_t inkSet, const std::array<double, 4>& cmyk) {
  return InkLevels(inkSet, {Clamp01(cmyk[0] / 255.0), Clamp01(cmyk[1] / 255.0),
                            Clamp01(cmyk[2] / 255.0), Clamp01(cmyk[3] / 255.0)});
}

std::vector<uint32_t> BlueNoiseRanks(uint32_t size, uint32_t seed) {
  const uint32_t n = size * size;
  // Gaussian weight of every torus offset.
  std::vector<double> weight(n);
  for (uint32_t dy = 0; dy < size; ++dy) {
    for (uint32_t dx = 0; dx < size; ++dx) {
      const double x = std::min(dx, size - dx), y = std::min(dy, size - dy);
      weight[dy * size + dx] = std::exp(-(x * x + y * y) / (2.0 * 1.5 * 1.5));
    }
  }
  std::vector<uint8_t> on(n, 0);
  std::vector<double> energy(n, 0.0);
  const auto toggle = [&](uint32_t i, bool set, std::vector<double>& field) {
    const uint32_t ix = i % size, iy = i / size;
    const double sign = set ? 1.0 : -1.0;
    for (uint32_t y = 0; y < size; ++y) {
      for (uint32_t x = 0; x < size; ++x) {
        const uint32_t dx = (x + size - ix) % size, dy = (y + size - iy) % size;
        field[y * size + x] += sign * weight[dy * size + dx];
      }
    }
  };
  // Extremes of the field among pixels that are (or are not) set; ties go to the lowest index.
  const auto extreme = [&](const std::vector<double>& field, bool among, bool largest) {
    uint32_t best = n;
    for (uint32_t i = 0; i < n; ++i) {
      if ((on[i] != 0) != among) continue;
      if (best == n || (largest ? field[i] > field[best] : field[i] < field[best])) best = i;
    }
    return best;
  };

  // A tenth of the pixels, set by a fixed linear congruential sequence.
  uint32_t state = seed;
  const uint32_t initial = n / 10;
  for (uint32_t count = 0; count < initial;) {
    state = state * 69069u + 62003u;
    const uint32_t i = (state >> 8) % n;
    if (on[i]) continue;
    on[i] = 1;
    toggle(i, true, energy);
    ++count;
  }
  // Spread them out: move the tightest cluster into the largest void until that changes nothing.
  for (;;) {
    const uint32_t cluster = extreme(energy, true, true);
    on[cluster] = 0;
    toggle(cluster, false, energy);
    const uint32_t voidAt = extreme(energy, false, false);
    on[voidAt] = 1;
    toggle(voidAt, true, energy);
    if (voidAt == cluster) break;
  }
  std::vector<uint32_t> ranks(n, 0);
  const std::vector<uint8_t> prototype = on;
  const std::vector<double> prototypeEnergy = energy;
  // Ranks below the initial count: take away the tightest clusters one by one.
  for (uint32_t rank = initial; rank-- > 0;) {
    const uint32_t cluster = extreme(energy, true, true);
    on[cluster] = 0;
    toggle(cluster, false, energy);
    ranks[cluster] = rank;
  }
  on = prototype;
  energy = prototypeEnergy;
  // Up to half: fill the largest voids.
  uint32_t rank = initial;
  for (; rank < n / 2; ++rank) {
    const uint32_t voidAt = extreme(energy, false, false);
    on[voidAt] = 1;
    toggle(voidAt, true, energy);
    ranks[voidAt] = rank;
  }
  // Beyond half the unset pixels are the minority: set the tightest cluster of them each time.
  std::vector<double> gaps(n, 0.0);
  for (uint32_t i = 0; i < n; ++i)
    if (!on[i]) toggle(i, true, gaps);
  for (; rank < n; ++rank) {
    const uint32_t cluster = extreme(gaps, false, true);
    on[cluster] = 1;
    toggle(cluster, false, gaps);
    ranks[cluster] = rank;
  }
  return ranks;
}

std::vector<SampleResource> SampleResources(const SampleConfiguration& config) {
  Check(config);
  const size_t planes = SampleInkOrder(config.inkSet).size();
  std::vector<SampleResource> resources = {
      {kModeTableId, kModeTableKind, ModeTable(config)},
      {kColourTableId, kColourTableKind, ColourTable(config)},
      {kDotSizesId, kDotSizesKind, DotSizes(config)},
      {kMatrixIdsId, kMatrixIdsKind, MatrixIds(planes)},
      {kMatrixId, kMatrixKind, Matrix()},
      {kOffsetsId, kOffsetsKind, Offsets(planes)},
  };
  if (config.inkParameters) {
    resources.push_back({kInkParamsId, kInkParamsKind, InkParams(config)});
    resources.push_back({kInkValueDirectoryId, kInkValueDirectoryKind, InkValues(config)});
  }
  if (config.packed)
    for (SampleResource& r : resources) r.bytes = PackBlock(r.bytes);
  return resources;
}

SampleFormats SampleFormatsFor(const SampleConfiguration& config) {
  Check(config);
  SampleFormats formats{};
  const uint32_t channels = config.inputCode == ZAV_INPUT_THREE_CHANNEL ? 3 : 4;
  formats.input = {config.inputCode, config.bytesPerSample, channels, 0, config.maxWidth};
  formats.output.inkSet = config.inkSet;
  formats.output.media = 0;
  formats.output.docType = config.greyLevels ? kSampleGreyDocType : 0;
  formats.output.subType = 0;
  formats.output.halftone = config.halftone;
  formats.output.hRes = config.resolution;
  formats.output.vRes = config.resolution;
  formats.output.outBit = config.bitsPerDot;
  formats.output.scaleCode = ZAV_SCALE_1;
  return formats;
}

SampleFormats AddSampleDriver(const SampleConfiguration& config, ResourceStore& store) {
  for (SampleResource& r : SampleResources(config)) store.Add(r.id, r.kind, std::move(r.bytes));
  return SampleFormatsFor(config);
}

}  // namespace zav::host
