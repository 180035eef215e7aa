// The line driver of the diffusion kernel: one plane line, chunk by chunk, into its row of dot
// codes. A chunk's matrix codes come first (diffusion_codes.h), then the serial pass decides each
// pixel and spreads its error (diffusion_weights.h) with the facts of its sample
// (diffusion_facts.h), then the chunk's dots are packed into the row and counted.
//
// The plain rule: each pixel in turn takes its level plus the error carried to it, compares it
// with the curve that its matrix code picks, prints or not, and spreads what is left with the set
// that its folded level and minority pick. Every fast road below gives the plain rule's bytes,
// cells and counts; tests/halftone/diffusion_test.cpp holds each to the rule (the DiffusionRules
// scenarios hold every member to a reference written from the rules, over spans of any start and
// width, over every matrix and table kind they name):
//
// - Kept facts: a plane's sample facts and bounds last while its amounts keep their bytes and the
//   member stays. DiffusionTest.KeptSampleFactsFollowTheAmountsInTheirPlace.
// - Matrix codes ahead of the serial pass, by one of four roads:
//   - the learnt row, for whole chunks of a line whose walk stays in one tile row of at most
//     kRowBoundsWidth cells and which is longer than that row and a chunk: a tile row that
//     continues into itself, narrower than a chunk or wider (every DiffusionRules scenario, on the
//     matrices that stay in their row, with tables of growing amounts);
//   - the bounds, where each amount grows with the level below 4096 (1 bit a dot: from none at
//     level 0), for chunks off the learnt row and partial chunks (the same, on every matrix,
//     including the row too wide to learn);
//   - the plain bit test, 1 bit a dot, where the amounts give no bounds (the scenarios' tables of
//     any amounts, and of growing amounts from more than none);
//   - the lanes, 2 bits a dot, likewise (the scenarios' tables of any cumulative amounts, and of
//     amounts past 4096).
// - A blank chunk at 2 bits a dot keeps its cleared codes. DiffusionRules.PaperWithIslands.
// - A whole chunk of mid tones alone runs without run keys, in a function of its own.
//   DiffusionRules.MidTonesWithRareOthers, DiffusionTest.ChunksOfMidTonesEndWhereTheMidTonesDo.
// - A whole chunk of mid tones and mixed sets alone takes each pixel's set without run keys, most
//   through the majority's set. DiffusionRules.LightDarkAndMidTones,
//   DiffusionTest.ChunksOfMidAndMixedTonesTakeEachPixelsSet.
// - Elsewhere the pass goes run by run of one run key, each run with its set fixed; a run of mixed
//   sets takes the majority's set first. DiffusionRules.AnySamples and every scenario.
// - Settled paper: once five quiet pixels of paper spread one error over one cell ahead, the run
//   only finishes cells, sixteen, four and one at a time. DiffusionRules.PaperWithIslands,
//   DiffusionRules.SettledPaperMeetsOneCellThatDiffers.
// - A chunk that printed nothing stores clear bytes and counts nothing; the others pack their
//   codes by one product a byte and count them in vectors. Every scenario, PaperWithIslands for
//   the first.
#include "halftone/diffusion_kernel.h"

#include <string.h>

#include "core/vector.h"
#include "halftone/diffusion_codes.h"
#include "halftone/diffusion_facts.h"
#include "halftone/diffusion_weights.h"

namespace zav {

using namespace diffusion;

namespace {

// Whether the 64 samples of a chunk all lie from lowest to highest.
bool AllWithin(const uint8_t* samples, uint8_t lowest, uint8_t highest) {
  const auto first = static_cast<int8_t>(lowest ^ kSignedBytes);
  const auto last = static_cast<int8_t>(highest ^ kSignedBytes);
  I8x16 outside = {};
  for (int64_t i = 0; i < kChunkDots; i += kVectorBytes) {
    const auto s = reinterpret_cast<I8x16>(LoadU8x16(samples + i) ^ kSignedBytes);
    outside |= (s < first) | (s > last);
  }
  return AllZero(outside);
}

// N more dots of settled paper: blank samples, the same cell ahead of each, and (1 bit a dot) no
// matrix codes.
template <uint32_t Bits, int N>
bool SettledGroup(const uint8_t* samples, const uint32_t* ahead, const uint8_t* codes,
                  uint32_t value) {
  uint32_t blank = 0;
  U32x4 differs = {};
  for (int i = 0; i < N; i += 4) {
    uint32_t four;
    memcpy(&four, samples + i, sizeof four);
    blank |= four;
    differs |= LoadU32x4(ahead + i) ^ value;
    if constexpr (Bits == 1) {
      memcpy(&four, codes + i, sizeof four);
      blank |= four;
    }
  }
  return blank == 0 && AllZero(differs);
}

// Quiet paper: a blank sample of no amount whose pixel neither prints nor meets a matrix dot.
// The running values after a pixel of kSetBare (which reaches N-2 .. N+1, C+1 and C+2) follow from
// the errors it and the three pixels before it spread and from the cells it and the pixel before
// it met ahead. So once five quiet
// pixels in a row spread one error and met one cell ahead, the last left the values as the one
// before it did, and so does every quiet pixel after it that meets that cell: such a pixel only
// finishes its cell.
constexpr int64_t kSettledStreak = 5;

struct QuietStreak {
  int64_t length;  // quiet pixels up to the last one that spread error and met ahead
  uint32_t error;
  uint32_t ahead;
};

bool AllBlank(const uint8_t* samples, int64_t count) {
  U8x16 any = {};
  int64_t i = 0;
  for (; i + kVectorBytes <= count; i += kVectorBytes) any |= LoadU8x16(samples + i);
  uint8_t rest = 0;
  for (; i < count; ++i) rest |= samples[i];
  return AllZero(any) && rest == 0;
}

// A chunk's decisions are stored in a window that moves on through a ring from chunk to chunk.
// Were the stores to come back to the same addresses every chunk, the processor could take them,
// by their low twelve address bits, for the loads of the sample facts that a pixel makes, and
// hold those loads up chunk after chunk; in a ring of a kilobyte a window meets the bits of a
// given fact in one chunk of sixteen at most.
constexpr int64_t kDecisionRing = 1024;
static_assert(kDecisionRing % kChunkDots == 0);

// A pixel's decision: whether it prints. PackChunk takes kPrinted as the 1-bit code, and its
// negation as the mask of a printed 2-bit code.
constexpr uint8_t kNotPrinted = 0;
constexpr uint8_t kPrinted = 1;
static_assert(kNotPrinted == uint8_t{false} && kPrinted == uint8_t{true});  // stored as the bool

// One chunk's decisions, indexed by the dot's place in the chunk.
struct ChunkDots {
  uint16_t thresholds[kChunkDots];
  uint64_t thresholdLanes[kChunkDots];  // 2 bits a dot
  uint8_t* matrixCodes;                 // the window in the ring of codes
  uint8_t* printed;                     // kPrinted where the pixel prints: kDecisionRing bytes on
  uint8_t rings[2 * kDecisionRing];     // the ring of codes, then the ring of printed dots

  // The windows of the chunk from dot base on, cleared.
  void Start(int64_t base) {
    const int64_t window = base % kDecisionRing;
    matrixCodes = rings + window;
    printed = matrixCodes + kDecisionRing;
    memset(matrixCodes, 0, kChunkDots);
    memset(printed, kNotPrinted, kChunkDots);
  }
};

// The chunk's codes into its bytes of the row, from byte first to byte last, and onto the counts.
template <uint32_t Bits, uint32_t Class>
void PackChunk(const ChunkDots& chunk, uint8_t* bytes, int64_t first, int64_t last,
               uint32_t* counts) {
  constexpr uint8_t kDiffused = Class + 1;
  U8x16 any = {};
  for (int64_t i = 0; i < kChunkDots; i += kVectorBytes) any |= LoadU8x16(chunk.printed + i);
  if (AllZero(any)) {  // paper: nothing to count
    memset(bytes + first, 0, static_cast<size_t>(last - first + 1));
    return;
  }
  uint8_t codes[kChunkDots];
  U8x16 ones = {}, twos = {}, threes = {};
  for (int64_t i = 0; i < kChunkDots; i += kVectorBytes) {
    U8x16 code = LoadU8x16(chunk.printed + i);
    if constexpr (Bits == 2) {
      // A printed pixel has the larger of the matrix's code and the diffused size.
      const U8x16 matrix = LoadU8x16(chunk.matrixCodes + i);
      code = Max(matrix, U8x16{} + kDiffused) & (U8x16{} - code);
      twos -= reinterpret_cast<U8x16>(code == 2);
      threes -= reinterpret_cast<U8x16>(code == 3);
    }
    ones -= reinterpret_cast<U8x16>(code == 1);
    StoreU8x16(codes + i, code);
  }
  // Each lane counts one dot of every kVectorBytes, which SumSmallLanes takes up to 15 of.
  static_assert(kChunkDots / kVectorBytes < 16);
  counts[1] += SumSmallLanes(ones);
  counts[2] += SumSmallLanes(twos);
  counts[3] += SumSmallLanes(threes);
  for (int64_t b = first; b <= last; ++b) {
    // The first dot of a byte on top: one product moves each code to its place.
    if constexpr (Bits == 2) {
      uint32_t four;
      memcpy(&four, codes + 4 * b, sizeof four);
      bytes[b] = static_cast<uint8_t>((four * 0x40100401u) >> 24);
    } else {
      uint64_t eight;
      memcpy(&eight, codes + 8 * b, sizeof eight);
      bytes[b] = static_cast<uint8_t>((eight * 0x8040201008040201u) >> 56);
    }
  }
}

// N(x - 3) .. N(x) and C(x), C(x + 1) before pixel x.
struct RunningValues {
  uint32_t nextM3, nextM2, nextM1, next0;
  uint32_t current0, current1;
};

// The serial pass over a line's chunks: what carries from run to run and chunk to chunk, and the
// runs themselves. Bits: 1 or 2 bits a dot. Class: the dot size that is diffused (2 bits a dot;
// its code is Class + 1, larger codes come straight from the matrix). Family: the weight family.
template <uint32_t Bits, uint32_t Class, int Family>
struct SerialPass {
  // All the line's, in its function's frame: runs and chunks carry them on.
  QuietStreak& streak;
  RunningValues& line;
  ChunkDots& chunk;
  const uint8_t* const& source;
  uint32_t* const& cells;
  const SampleFacts& facts;

  // Pixels from x on while their samples' run key is Set (for kMixedSets: any key from
  // kSetMajority to kMixedSets, and the pixel's dot picks the set), up to hi; returns where it
  // stopped. base is the chunk's dot 0. Unchecked, every pixel up to hi is known to have key Set
  // (for kTones: key kMidTones or kMixedSets).
  template <int Set, bool Checked = true>
  int64_t Run(int64_t x, int64_t hi, int64_t base) const {
    constexpr int kSet = SetOfRun(Set);
    if constexpr (Set != kPaper) streak.length = 0;
    uint32_t nextM3 = line.nextM3, nextM2 = line.nextM2, nextM1 = line.nextM1, next0 = line.next0;
    uint32_t current0 = line.current0, current1 = line.current1;
    // Copies: where a run is apart from the line's function, a byte stored could otherwise change
    // the values or pointers it reaches, for all the compiler knows. The printed dots are reached
    // from the codes' pointer too, which keeps a register free.
    uint8_t* const codesAt = chunk.matrixCodes;
    const uint8_t* const samples = source;
    uint32_t* const errorCells = cells;
    const SampleFacts& sampleFacts = facts;
    for (; x < hi; ++x) {
      const uint32_t sample = samples[x];
      if constexpr (Checked) {
        const uint8_t key = sampleFacts.run[sample];
        if (Set == kMixedSets ? key <= kMidTones || key > kMixedSets : key != Set) break;
      }
      const int64_t at = x - base;
      uint32_t code;
      if constexpr (Bits == 2 && Set == kPaper) {
        code = 0;  // a blank sample has no matrix code
      } else {
        code = codesAt[at];
      }
      errorCells[x - 3] = nextM3;  // final: no later pixel reaches it through the window
      const uint32_t ahead = errorCells[x + 2];
      Window window{nextM2, nextM1, next0, 0, current1, ahead};
      int32_t error = static_cast<int32_t>(sampleFacts.inkLevel[sample] + current0);
      const bool printed = sampleFacts.printsFrom[sample][code] <= error;
      codesAt[at + kDecisionRing] = printed;  // chunk.printed[at]: kPrinted or kNotPrinted
      error = static_cast<int32_t>(static_cast<uint32_t>(error) -
                                   (printed ? static_cast<uint32_t>(kFullInk) : 0));
      if constexpr (Set == kMixedSets || Set == kTones) {
        // Most mixed pixels are the majority (no dot below half ink, a dot above it), whose set
        // is the same for every sample.
        constexpr int kMajority = ChooseSet<Family>(1, false);  // as for every folded level to 576
        if (Set == kTones && sampleFacts.run[sample] == kMidTones) {
          Spread<Family, SetOfRun(kMidTones)>(window, errorCells, x, error);
        } else if (const int set = sampleFacts.set[sample][printed]; set == kMajority) [[likely]] {
          Spread<Family, kMajority>(window, errorCells, x, error);
        } else {
          SpreadError<Family>(window, errorCells, x, error, set);
        }
      } else {
        Spread<Family, kSet>(window, errorCells, x, error);
      }
      nextM3 = window.nextM2;
      nextM2 = window.nextM1;
      nextM1 = window.next0;
      next0 = window.nextP1;
      current0 = window.current1;
      current1 = window.current2;

      if constexpr (Set == kPaper) {
        const bool quiet = (code | static_cast<uint32_t>(printed)) == 0;
        const bool same = static_cast<uint32_t>(error) == streak.error && ahead == streak.ahead;
        streak = {quiet ? (same ? streak.length + 1 : 1) : 0, static_cast<uint32_t>(error), ahead};
        if (streak.length >= kSettledStreak) {
          int64_t y = x + 1;
          // Sixteen dots at a time, then four, then one.
          const auto pass = [&]<int N>() {
            if (y + N > hi || !SettledGroup<Bits, N>(samples + y, errorCells + y + 2,
                                                     codesAt + (y - base), ahead)) {
              return false;
            }
            for (int64_t j = 0; j < N; j += 4) {
              StoreU32x4(errorCells + y - 3 + j, U32x4{} + nextM3);
            }
            y += N;
            return true;
          };
          while (pass.template operator()<16>()) {
          }
          while (pass.template operator()<4>()) {
          }
          while (y < hi && samples[y] == 0 && errorCells[y + 2] == ahead &&
                 (Bits == 2 || codesAt[y - base] == 0)) {
            errorCells[y - 3] = nextM3;
            ++y;
          }
          x = y - 1;
        }
      }
    }
    line = {nextM3, nextM2, nextM1, next0, current0, current1};
    return x;
  }

  // A chunk of mid tones alone, in a function of its own, whose loop has the registers to itself.
  [[gnu::noinline]] int64_t MidTonesChunk(int64_t base) const {
    return Run<kMidTones, false>(base, base + kChunkDots, base);
  }
  // Likewise a chunk of mid tones and mixed sets alone, whose pixels take their sets one by one
  // rather than run by run: a light or dark area changes between the two every few pixels.
  [[gnu::noinline]] int64_t TonesChunk(int64_t base) const {
    return Run<kTones, false>(base, base + kChunkDots, base);
  }

  // The chunk's pixels from x to hi, run by run of one run key.
  [[gnu::always_inline]] int64_t Runs(int64_t x, int64_t hi, int64_t base) const {
    while (x < hi) {
      switch (facts.run[source[x]]) {
        case kSetBare:
          x = Run<kSetBare>(x, hi, base);
          break;
        case kMidTones:
          x = Run<kMidTones>(x, hi, base);
          break;
        case kPaper:
          x = Run<kPaper>(x, hi, base);
          break;
        default:
          x = Run<kMixedSets>(x, hi, base);
          break;
      }
    }
    return x;
  }
};

template <uint32_t Bits, uint32_t Class, int Family>
void DiffuseLine(const KernelSpan& span, const uint8_t* source, int32_t* errors,
                 const DiffusionThresholdCurves& curves, DiffusionSampleCache& cache) {
  constexpr int64_t kDots = 8 / Bits;
  constexpr uint32_t kShift = Bits == 2 ? 2 : 3;
  uint32_t* cells = reinterpret_cast<uint32_t*>(errors);  // sums wrap
  const int64_t x0 = span.x0;
  const int64_t end = x0 + span.width;
  const uint32_t firstByte = static_cast<uint32_t>(x0) >> kShift;
  if (span.width == 0 && firstByte < span.rowBytes) span.row[firstByte] = 0;

  MatrixCursor cursor(*span.matrix, span.offset, span.switchValue,
                      static_cast<int32_t>(firstByte * kDots));
  cursor.Skip(static_cast<uint64_t>(x0) % kDots);  // the dots before x0 have no use for theirs
  const SampleFacts& facts = KeptFacts<Bits, Class, Family>(cache, span, curves);
  // Where the walk stays in one tile row, that row's entries serve every tile of it. Learning
  // them costs about as much as the codes of the row and a chunk, so the line must be longer for
  // it to pay.
  const bool rowLearnt = cache.boundsHold && cursor.StaysInRow() &&
                         cursor.Width() <= kRowBoundsWidth &&
                         static_cast<uint64_t>(span.width) > cursor.Width() + kChunkDots;
  if (rowLearnt) LearnRowBounds(cache, cursor.RowStart());
  ChunkDots chunk;
  // The dots of a chunk outside the span have thresholds too, which no decision uses.
  memset(chunk.thresholds, 0, sizeof chunk.thresholds);

  RunningValues line = {0, 0, 0, 0, cells[x0], cells[x0 + 1]};
  QuietStreak streak = {};
  SerialPass<Bits, Class, Family> pass = {streak, line, chunk, source, cells, facts};

  for (int64_t base = x0 / kChunkDots * kChunkDots; base < end; base += kChunkDots) {
    const int64_t lo = base > x0 ? base : x0;
    const int64_t hi = base + kChunkDots < end ? base + kChunkDots : end;
    const bool whole = hi - lo == kChunkDots;
    // A whole chunk on the learnt row reads its entries there and no thresholds.
    const uint64_t col = cursor.Column();
    if (rowLearnt && whole) {
      cursor.Skip(kChunkDots);
    } else {
      cursor.Take(chunk.thresholds + (lo - base), static_cast<uint32_t>(hi - lo));
    }
    chunk.Start(base);
    // The chunk's matrix codes ahead of its serial pass. 2 bits a dot, a blank sample has none, so
    // a blank chunk keeps its cleared codes.
    if (Bits == 1 || !AllBlank(source + lo, hi - lo)) {
      if (rowLearnt && whole) {
        MatrixCodesFromRow<Bits>(cache, col, source + lo, chunk.matrixCodes);
      } else if (cache.boundsHold) {
        MatrixCodesFromBounds<Bits>(cache, chunk.thresholds, source, lo, hi, base,
                                    chunk.matrixCodes);
      } else if constexpr (Bits == 1) {
        MatrixCodesOneBit(facts, chunk.thresholds, source, lo, hi, base, chunk.matrixCodes);
      } else {
        MatrixCodesFromLanes(facts, chunk.thresholds, chunk.thresholdLanes, source, lo, hi, base,
                             chunk.matrixCodes);
      }
    }
    int64_t x = lo;
    if (whole && AllWithin(source + base, facts.midFirst, facts.midLast)) {
      x = pass.MidTonesChunk(base);
    } else if (whole && AllWithin(source + base, facts.tonesFirst, facts.tonesLast)) {
      x = pass.TonesChunk(base);
    }
    pass.Runs(x, hi, base);
    PackChunk<Bits, Class>(chunk, span.row + (base >> kShift), (lo - base) >> kShift,
                           (hi - 1 - base) >> kShift, span.counts);
  }
  cells[end - 3] = line.nextM3;
  cells[end - 2] = line.nextM2;
  cells[end - 1] = line.nextM1;
}
}  // namespace

const DiffusionKernelFn DiffuseLineB1H1V1K5 = DiffuseLine<1, 0, kFamilySquare5>;
const DiffusionKernelFn DiffuseLineB1H1V1K6 = DiffuseLine<1, 0, kFamilySquare6>;
const DiffusionKernelFn DiffuseLineB1H2V1 = DiffuseLine<1, 0, kFamilyWide2>;
const DiffusionKernelFn DiffuseLineB1H4V1 = DiffuseLine<1, 0, kFamilyWide4>;
const DiffusionKernelFn DiffuseLineB1H1V2 = DiffuseLine<1, 0, kFamilyTall2>;
const DiffusionKernelFn DiffuseLineB2H1V1S0K5 = DiffuseLine<2, 0, kFamilySquare5>;
const DiffusionKernelFn DiffuseLineB2H1V1S1K5 = DiffuseLine<2, 1, kFamilySquare5>;
const DiffusionKernelFn DiffuseLineB2H1V1S2K5 = DiffuseLine<2, 2, kFamilySquare5>;
const DiffusionKernelFn DiffuseLineB2H1V1S0K6 = DiffuseLine<2, 0, kFamilySquare6>;
const DiffusionKernelFn DiffuseLineB2H1V1S1K6 = DiffuseLine<2, 1, kFamilySquare6>;
const DiffusionKernelFn DiffuseLineB2H1V1S2K6 = DiffuseLine<2, 2, kFamilySquare6>;
const DiffusionKernelFn DiffuseLineB2H2V1S0 = DiffuseLine<2, 0, kFamilyWide2>;
const DiffusionKernelFn DiffuseLineB2H2V1S1 = DiffuseLine<2, 1, kFamilyWide2>;
const DiffusionKernelFn DiffuseLineB2H2V1S2 = DiffuseLine<2, 2, kFamilyWide2>;
const DiffusionKernelFn DiffuseLineB2H4V1S0 = DiffuseLine<2, 0, kFamilyWide4>;
const DiffusionKernelFn DiffuseLineB2H4V1S1 = DiffuseLine<2, 1, kFamilyWide4>;
const DiffusionKernelFn DiffuseLineB2H4V1S2 = DiffuseLine<2, 2, kFamilyWide4>;
const DiffusionKernelFn DiffuseLineB2H1V2S0 = DiffuseLine<2, 0, kFamilyTall2>;
const DiffusionKernelFn DiffuseLineB2H1V2S1 = DiffuseLine<2, 1, kFamilyTall2>;
const DiffusionKernelFn DiffuseLineB2H1V2S2 = DiffuseLine<2, 2, kFamilyTall2>;

}  // namespace zav