// Three-channel walks on text: strokes of colours that lie on nodes (paper, black, solid inks),
// beside colours near them or between nodes, write what the walks write with no shortcut.
#include <gtest/gtest.h>

#include <string>

#include "separation/fill.h"
#include "separation/three/three_channels.h"
#include "tests/separation/text_band.h"
#include "tests/separation/walk_fixture.h"

namespace zav::testing {
namespace {

// Runs a shortcut kernel and its reference kernel on the same random band, with equal tables,
// seed, scale and span, and requires identical output blocks. Both blocks start as sentinels, so a
// byte that just one of them writes differs as well. All cases come from one generator with a
// fixed seed, so adding or moving a draw changes every case after it.
template <int Planes>
using Plain = ThreeChannels<NodeWords(Planes)>;
// The type carries a word count and not the plane count, which is why Pair is given the planes
// separately.
template <int Planes>
using Filled = ThreeChannels<NodeWords(Planes), FillNodes>;

// Paper and black get ordinary inks: plane 0 of the primary set is 3339 & 0xFF = 11 at node (63,
// 63, 63) and 0 at node (0, 0, 0).
uint32_t NodeByte(int s, uint32_t g0, uint32_t g1, uint32_t g2, int p) {
  return (g0 * 37 + g1 * 11 + g2 * 5 + uint32_t(p) * 23 + uint32_t(s) * 101) & 0xFF;
}

// On nodes: 0, 85, 170 and 255. Attribute 1 reads the secondary set, 4 marks a direct pixel,
// 2 is another byte of the primary type, so paper of attributes 0 and 2 smooths together.
const std::vector<HostPixel> kPalette = {
    {{255, 255, 255, 0}, 0}, {{255, 255, 255, 0}, 0}, {{0, 0, 0, 0}, 0},       {{0, 0, 0, 0}, 0},
    {{0, 85, 170, 0}, 0},    {{255, 255, 255, 0}, 2}, {{255, 255, 255, 0}, 1}, {{0, 0, 0, 0}, 4},
    {{250, 255, 255, 0}, 0}, {{255, 255, 236, 0}, 0}, {{128, 60, 200, 0}, 0},  {{5, 0, 0, 0}, 0},
};

TEST(ThreeChannelText, WritesWhatEveryUnitLookedUpWrites) {
  const ShortcutPairing pairings[] = {
      Pair<Plain<1>, NoStep<Plain<1>>, 1>("Row, 1 plane", WalkRole::Row),
      Pair<Plain<6>, NoStep<Plain<6>>, 6>("Row, 6 planes", WalkRole::Row),
      Pair<Plain<4>, NoStep<Plain<4>>, 4>("Block, 4 planes", WalkRole::Block),
      Pair<Plain<6>, NoStep<Plain<6>>, 6>("Block, 6 planes", WalkRole::Block),
      Pair<Plain<12>, NoStep<Plain<12>>, 12>("Block, 12 planes", WalkRole::Block),
      Pair<Plain<5>, NoStep<Plain<5>>, 5>("Direct, 5 planes", WalkRole::Direct),
      Pair<Filled<6>, FillOutput<Filled<6>>, 6>("fill Block, 6 planes", WalkRole::Block),
  };
  std::mt19937 rng(41);
  for (const ShortcutPairing& pairing : pairings) {
    GridSets sets(pairing.planes, NodeByte);
    // Every entry gives 0x5A in every plane, whatever channel 2 holds.
    std::vector<uint32_t> directWords(256 * NodeWords(uint32_t(pairing.planes)), 0x5A5A5A5A);
    const DirectInkTable direct{directWords.data(), NodeWords(uint32_t(pairing.planes))};
    FillInkParams fill{};
    fill.fillMode = int32_t(FillMode::AllButFillPlane);
    fill.fillPlane = 1;
    // The two pointer types have no common type, so the conditional needs both casts. Plain Row
    // and Block kernels receive the fill parameters too.
    const void* aux = pairing.role == WalkRole::Direct ? static_cast<const void*>(&direct)
                                                       : static_cast<const void*>(&fill);
    const int lines = pairing.role == WalkRole::Row ? 1 : 2;
    for (int trial = 0; trial < 12; ++trial) {
      const int width = int(40 + rng() % 360);
      const auto rows = TextBand(rng, kPalette, width, lines);
      const Layout layout = kLayouts[rng() % 4];
      const bool attributes = rng() % 2;
      const Input input(3, rows, layout, attributes);
      const int32_t first = int32_t(rng() % 4);
      // With first at most 3 and width at least 40, the span is never empty, and its length may be
      // odd or even.
      const int32_t end = width - int32_t(rng() % 2);
      const uint32_t seed = uint32_t(rng());
      for (uint32_t scale : TextScalesOf(pairing.role)) {
        Lines fast(pairing.planes, OutputWidth(scale, width), attributes);
        Lines slow(pairing.planes, OutputWidth(scale, width), attributes);
        Separate(pairing.shortcut, sets, aux, fast, input, seed, scale, first, end);
        Separate(pairing.reference, sets, aux, slow, input, seed, scale, first, end);
        // FirstDifference gives -1 for equal blocks; the blocks hold both lines of every plane
        // and, when present, the attribute lines.
        ASSERT_EQ(FirstDifference(fast.block, slow.block), -1)
            << pairing.what << ", scale " << scale << ", width " << width << ", trial " << trial;
      }
    }
  }
}

}  // namespace
}  // namespace zav::testing
