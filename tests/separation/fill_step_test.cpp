// The fill step reaches every node a fill kernel writes, the nodes of runs of one colour that the
// walks write without look-ups among them: on a band of two colours on grid nodes, every pixel
// holds the bytes worked out by hand below, whichever road the walk takes.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "separation/fill.h"
#include "separation/three/members.h"
#include "tests/separation/separation_fixture.h"
#include "tests/separation/text_band.h"

namespace zav::testing {
namespace {

// Plane p of node (g0, g1, g2): g0 + g1 + g2 + 10 p.
uint32_t NodeSum(int, uint32_t g0, uint32_t g1, uint32_t g2, int p) {
  return g0 + g1 + g2 + 10 * uint32_t(p);
}

constexpr int kPlanes = 4;
constexpr int kFillPlane = 3;

// Identity gain curves (256 v), every other plane weighed once and uncapped, the remainder
// taken from 70000 and never below 2560, and samples whose largest channel is at most 200
// scaled: every other plane by 2048 (a half), the fill plane by 4096 (one).
struct WorkedFill {
  WorkedFill() {
    params.fillMode = int32_t(FillMode::AllPlanes);
    params.fillFlags = kComputeFillAmount | kScaleByLargest;
    params.fillPlane = kFillPlane;
    for (int i = 0; i < kMaxPlanes; ++i) {
      params.inkWeight[i] = i == kFillPlane ? 0 : 1;
      params.inkCap[i] = i == kFillPlane ? 0 : 0xFFFFFFFF;
    }
    params.fillLimit = 70000;
    params.fillFloor = 2560;
    params.fillScale = kFillUnit;
    params.fillUpper = 0xFFFFFFFF;
    params.maxChannelThreshold = 200;
    other.fill(kFillUnit / 2);
    fill.fill(kFillUnit);
    SetFactorsAddress(params.otherFactorsAddress, other.data());
    SetFactorsAddress(params.fillFactorsAddress, fill.data());
  }

  FillInkParams params{};
  std::array<uint32_t, 256> other{};
  std::array<uint32_t, 256> fill{};
};

struct WorkedColour {
  HostPixel pixel;
  uint8_t bytes[kPlanes];
};

// Dark: (0, 85, 170) lies on node (0, 21, 42), whose planes hold 63, 73, 83 and 93.
//   Fill sum 256 x (63 + 73 + 83) = 56064 < 70000 - 2560, so the fill amount is
//   70000 - 56064 = 13936. Largest channel 170 <= 200: the other amounts halve to 128 x 63,
//   128 x 73, 128 x 83 and read back through the inverse curve as 31.5, 36.5, 41.5, rounded up;
//   the fill amount 13936 (54 + 112/256 levels) stays and reads back as 54.
// Light: (85, 255, 0) lies on node (21, 63, 0), whose planes hold 84, 94, 104 and 114.
//   Fill sum 256 x 282 = 72192 >= 70000 - 2560, so the fill amount is the floor, 2560 (10
//   levels). Largest channel 255 > 200: nothing is scaled.
// Each also with attribute byte 2, another byte of the primary type, which smooths with 0 and
// so sends the walks from their runs to their look-ups.
const WorkedColour kDark = {{{0, 85, 170, 0}, 0}, {32, 37, 42, 54}};
const WorkedColour kLight = {{{85, 255, 0, 0}, 0}, {84, 94, 104, 10}};

std::vector<WorkedColour> Palette() {
  std::vector<WorkedColour> palette;
  for (const WorkedColour& colour : {kDark, kLight})
    for (const uint8_t attribute : {uint8_t{0}, uint8_t{2}}) {
      WorkedColour c = colour;
      c.pixel.attribute = attribute;
      palette.push_back(c);
    }
  return palette;
}

TEST(FillStep, RunsOfAColourOnANodeTakeTheFilledNode) {
  const GridSets sets(kPlanes, NodeSum);
  const WorkedFill worked;
  const std::vector<WorkedColour> palette = Palette();
  std::vector<HostPixel> hostPalette;
  for (const WorkedColour& c : palette) hostPalette.push_back(c.pixel);
  const auto bytesOf = [&](const HostPixel& p, int plane) {
    for (const WorkedColour& c : palette)
      if (c.pixel.c[0] == p.c[0]) return c.bytes[plane];
    return uint8_t{0};
  };
  struct Role {
    const char* what;
    SeparateLineFn kernel;
    int lines;
    std::vector<uint32_t> scales;
  };
  using members::Family;
  const Role roles[] = {
      {"FillRow", members::MemberOf(3, Family::Fill, members::Role::Row, kPlanes), 1, {2, 4}},
      {"FillBlock",
       members::MemberOf(3, Family::Fill, members::Role::Block, kPlanes),
       2,
       {1, 2, 4}}};
  std::mt19937 rng(7);
  for (const Role& role : roles) {
    for (int trial = 0; trial < 6; ++trial) {
      const int width = int(60 + rng() % 300);
      const auto rows = TextBand(rng, hostPalette, width, role.lines);
      const Layout layout = kLayouts[rng() % kLayouts.size()];
      const Input input(3, rows, layout, true);
      for (const uint32_t scale : role.scales) {
        Lines out(kPlanes, OutputWidth(scale, width), true);
        Separate(role.kernel, sets, &worked.params, out, input, uint32_t(rng()), scale, 0, width);
        for (int line = 0; line < role.lines; ++line)
          for (int x = 0; x < OutputWidth(scale, width); ++x)
            for (int p = 0; p < kPlanes; ++p)
              ASSERT_EQ(int(out.At(p, line, x)),
                        int(bytesOf(rows[size_t(line)][size_t(x) / scale], p)))
                  << role.what << ", scale " << scale << ", trial " << trial << ", line " << line
                  << ", x " << x << ", plane " << p;
      }
    }
  }
}

}  // namespace
}  // namespace zav::testing
