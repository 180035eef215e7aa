// Four-channel walks on text: strokes of colours that lie on nodes (paper, solid black, solid
// inks), beside colours near them or between nodes, write what the walks write with no shortcut.
#include <gtest/gtest.h>

#include "separation/four/four_channels.h"
#include "separation/four_blank/clear_blank_ink.h"
#include "tests/separation/four_fixture.h"
#include "tests/separation/text_band.h"

namespace zav::four_testing {
namespace {

template <int Planes>
using Four = FourChannels<NodeWords(Planes)>;
template <int Planes>
using Clearing = ClearBlankInk<Four<Planes>>;

// On nodes: multiples of 8. Paper and 8 apart are both on nodes yet smooth together; 3 lies
// between nodes. Attribute 1 reads the secondary set, 4 marks a direct pixel (and protects ink
// 10 from clearing), 2 is another byte of the primary type.
const std::vector<HostPixel> kPalette = {
    {{0, 0, 0, 0}, 0},     {{0, 0, 0, 0}, 0},   {{0, 0, 0, 248}, 0}, {{0, 0, 0, 248}, 0},
    {{0, 0, 0, 240}, 0},   {{8, 0, 0, 0}, 0},   {{16, 32, 0, 0}, 0}, {{0, 0, 0, 0}, 2},
    {{0, 0, 0, 0}, 1},     {{0, 0, 0, 248}, 4}, {{3, 0, 0, 0}, 0},   {{0, 0, 0, 251}, 0},
    {{100, 50, 20, 7}, 0},
};

TEST(FourChannelText, WritesWhatEveryUnitLookedUpWrites) {
  const ShortcutPairing pairings[] = {
      Pair<Four<4>, NoStep<Four<4>>, 4>("Row, 4 planes", WalkRole::Row),
      Pair<Four<4>, NoStep<Four<4>>, 4>("Block, 4 planes", WalkRole::Block),
      Pair<Four<8>, NoStep<Four<8>>, 8>("Block, 8 planes", WalkRole::Block),
      Pair<Four<12>, NoStep<Four<12>>, 12>("Block, 12 planes", WalkRole::Block),
      Pair<Four<8>, NoStep<Four<8>>, 8>("Direct, 8 planes", WalkRole::Direct),
      Pair<Four<11>, Clearing<11>, 11>("blank clearing Block, 11 planes", WalkRole::Block),
      Pair<Four<11>, Clearing<11>, 11>("blank clearing Direct, 11 planes", WalkRole::Direct),
  };
  std::mt19937 rng(43);
  for (const ShortcutPairing& pairing : pairings) {
    Sets sets(pairing.planes);
    sets.MirrorPrimary();  // paper is then 248 in every plane, so a cleared byte shows
    const Direct direct(pairing.planes);
    const int lines = pairing.role == WalkRole::Row ? 1 : 2;
    for (int trial = 0; trial < 12; ++trial) {
      const int width = int(40 + rng() % 360);
      std::vector<PixelRow> rows = TextBand(rng, kPalette, width, lines);
      const Input input(rows, kLayouts[rng() % 4], rng() % 2);
      const bool attributes = input.attributeStride != 0;
      const int32_t first = int32_t(rng() % 4);
      const int32_t end = width - int32_t(rng() % 2);
      const uint32_t seed = uint32_t(rng());
      const int blank = int(rng() % uint32_t(pairing.planes));
      for (uint32_t scale : TextScalesOf(pairing.role)) {
        Lines fast(pairing.planes, OutputWidth(scale, width), attributes, blank);
        Lines slow(pairing.planes, OutputWidth(scale, width), attributes, blank);
        Separate(pairing.shortcut, sets, &direct.table, fast, input, seed, scale, first, end);
        Separate(pairing.reference, sets, &direct.table, slow, input, seed, scale, first, end);
        ASSERT_EQ(FirstDifference(fast.block, slow.block), -1)
            << pairing.what << ", scale " << scale << ", width " << width << ", trial " << trial;
      }
    }
  }
}

}  // namespace
}  // namespace zav::four_testing
