// Walks on text, three- and four-channel: strokes of colours that lie on nodes (paper, black,
// solid inks), beside colours near them or between nodes, write what the walks write with no
// shortcut.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "separation/fill.h"
#include "separation/four/four_channels.h"
#include "separation/four_blank/clear_blank_ink.h"
#include "separation/three/three_channels.h"
#include "tests/separation/separation_fixture.h"
#include "tests/separation/text_band.h"

namespace zav::four_testing {
namespace {

template <int Planes>
using Three = ThreeChannels<NodeWords(Planes)>;
template <int Planes>
using Filled = ThreeChannels<NodeWords(Planes), FillNodes>;
template <int Planes>
using Four = FourChannels<NodeWords(Planes)>;
template <int Planes>
using Clearing = ClearBlankInk<Four<Planes>>;

// Three channels on nodes: 0, 85, 170 and 255. Attribute 1 reads the secondary set, 4 marks a
// direct pixel, 2 is another byte of the primary type, so paper of attributes 0 and 2 smooths
// together.
const std::vector<HostPixel> kThreePalette = {
    {{255, 255, 255, 0}, 0}, {{255, 255, 255, 0}, 0}, {{0, 0, 0, 0}, 0},       {{0, 0, 0, 0}, 0},
    {{0, 85, 170, 0}, 0},    {{255, 255, 255, 0}, 2}, {{255, 255, 255, 0}, 1}, {{0, 0, 0, 0}, 4},
    {{250, 255, 255, 0}, 0}, {{255, 255, 236, 0}, 0}, {{128, 60, 200, 0}, 0},  {{5, 0, 0, 0}, 0},
};

// Four channels on nodes: multiples of 8. Paper and 8 apart are both on nodes yet smooth
// together; 3 lies between nodes. Attribute 4 also protects ink 10 from clearing.
const std::vector<HostPixel> kFourPalette = {
    {{0, 0, 0, 0}, 0},     {{0, 0, 0, 0}, 0},   {{0, 0, 0, 248}, 0}, {{0, 0, 0, 248}, 0},
    {{0, 0, 0, 240}, 0},   {{8, 0, 0, 0}, 0},   {{16, 32, 0, 0}, 0}, {{0, 0, 0, 0}, 2},
    {{0, 0, 0, 0}, 1},     {{0, 0, 0, 248}, 4}, {{3, 0, 0, 0}, 0},   {{0, 0, 0, 251}, 0},
    {{100, 50, 20, 7}, 0},
};

struct TextCase {
  int channels;
  uint32_t seed;
  const std::vector<HostPixel>& palette;
  std::vector<ShortcutPairing> pairings;
};

// The world of one pairing: table sets, and the aux argument of its role. Four channels take the
// mirrored set as primary, so paper is 248 in every plane and a cleared byte shows.
struct TextWorld {
  TextWorld(int channels, const ShortcutPairing& pairing)
      : words(NodeWords(uint32_t(pairing.planes))),
        directWords(256 * words, 0x5A5A5A5A),
        plainDirect{directWords.data(), words},
        direct(pairing.planes),
        sets(channels, pairing.planes) {
    if (sets.three) {
      fill.fillMode = int32_t(FillMode::AllButFillPlane);
      fill.fillPlane = 1;
      aux = pairing.role == WalkRole::Direct ? static_cast<const void*>(&plainDirect)
                                             : static_cast<const void*>(&fill);
    } else {
      sets.four->MirrorPrimary();
      aux = &direct.table;
    }
  }
  void Run(SeparateLineFn kernel, Lines& out, const Input& input, uint32_t seed, uint32_t scale,
           int32_t first, int32_t end) const {
    sets.Run(kernel, aux, out, input, seed, scale, first, end);
  }

  uint32_t words;
  std::vector<uint32_t> directWords;
  DirectInkTable plainDirect;
  Direct direct;
  FillInkParams fill{};
  EitherSets sets;
  const void* aux = nullptr;
};

TEST(Text, WritesWhatEveryUnitLookedUpWrites) {
  const TextCase cases[] = {
      {3,
       41,
       kThreePalette,
       {
           Pair<Three<1>, NoStep<Three<1>>, 1>("Row, 1 plane", WalkRole::Row),
           Pair<Three<6>, NoStep<Three<6>>, 6>("Row, 6 planes", WalkRole::Row),
           Pair<Three<4>, NoStep<Three<4>>, 4>("Block, 4 planes", WalkRole::Block),
           Pair<Three<6>, NoStep<Three<6>>, 6>("Block, 6 planes", WalkRole::Block),
           Pair<Three<12>, NoStep<Three<12>>, 12>("Block, 12 planes", WalkRole::Block),
           Pair<Three<5>, NoStep<Three<5>>, 5>("Direct, 5 planes", WalkRole::Direct),
           Pair<Filled<6>, FillOutput<Filled<6>>, 6>("fill Block, 6 planes", WalkRole::Block),
       }},
      {4,
       43,
       kFourPalette,
       {
           Pair<Four<4>, NoStep<Four<4>>, 4>("Row, 4 planes", WalkRole::Row),
           Pair<Four<4>, NoStep<Four<4>>, 4>("Block, 4 planes", WalkRole::Block),
           Pair<Four<8>, NoStep<Four<8>>, 8>("Block, 8 planes", WalkRole::Block),
           Pair<Four<12>, NoStep<Four<12>>, 12>("Block, 12 planes", WalkRole::Block),
           Pair<Four<8>, NoStep<Four<8>>, 8>("Direct, 8 planes", WalkRole::Direct),
           Pair<Four<11>, Clearing<11>, 11>("blank clearing Block, 11 planes", WalkRole::Block),
           Pair<Four<11>, Clearing<11>, 11>("blank clearing Direct, 11 planes", WalkRole::Direct),
       }},
  };
  for (const TextCase& c : cases) {
    std::mt19937 rng(c.seed);
    for (const ShortcutPairing& pairing : c.pairings) {
      const TextWorld world(c.channels, pairing);
      const int lines = pairing.role == WalkRole::Row ? 1 : 2;
      for (int trial = 0; trial < 12; ++trial) {
        const int width = int(40 + rng() % 360);
        const std::vector<PixelRow> rows = TextBand(rng, c.palette, width, lines);
        const Layout layout = kLayouts[rng() % 4];
        const bool attributes = rng() % 2;
        const Input input(c.channels, rows, layout, attributes);
        const int32_t first = int32_t(rng() % 4);
        const int32_t end = width - int32_t(rng() % 2);
        const uint32_t seed = uint32_t(rng());
        // Four channels name a plane as ink 10's, for the clearing members.
        const int blank = c.channels == 4 ? int(rng() % uint32_t(pairing.planes)) : -1;
        for (uint32_t scale : TextScalesOf(pairing.role)) {
          Lines fast(pairing.planes, OutputWidth(scale, width), attributes, blank);
          Lines slow(pairing.planes, OutputWidth(scale, width), attributes, blank);
          world.Run(pairing.shortcut, fast, input, seed, scale, first, end);
          world.Run(pairing.reference, slow, input, seed, scale, first, end);
          ASSERT_EQ(FirstDifference(fast.block, slow.block), -1)
              << c.channels << " channels, " << pairing.what << ", scale " << scale << ", width "
              << width << ", trial " << trial;
        }
      }
    }
  }
}

}  // namespace
}  // namespace zav::four_testing
