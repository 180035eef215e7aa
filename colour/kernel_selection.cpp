/*
 * Chooses the kernels for three- and four-channel separation and gathers what they need in one
 * context. A table is searched by plane count, then the scale code picks slots for a pair indexed
 * by the single-line flag: entry 0 for two lines, entry 1 for one. The fill option replaces the
 * first pair and also writes into the caller's options, so they must be writable.
 */
#include "colour/colour_stage.h"
#include "colour/separation_context.h"
#include "core/ink_sets.h"
#include "separation/four/members.h"
#include "separation/four_blank/members.h"
#include "separation/three/members.h"

namespace zav {
namespace {

constexpr uint8_t kFillInkId = 16;
constexpr int32_t kLowInkLowest = 1;
constexpr int32_t kLowInkHighest = 255;
constexpr uint32_t kLowInkWords = 2 * kMaxPlanes;

struct KernelTables {
  const SeparationKernelRow* first;
  const SeparationKernelRow* second;
};

KernelTables ThreeChannelTables(bool lowInk) {
  return lowInk ? KernelTables{kSeparateThreeLowInkFirst, kSeparateThreeLowInkSecond}
                : KernelTables{kSeparateThreeFirst, kSeparateThreeSecond};
}

// Blank clearing and low ink are independent, which gives four table pairs; three-channel input
// has no blank-clearing form.
KernelTables FourChannelTables(bool blankClearing, bool lowInk) {
  if (blankClearing) {
    return lowInk ? KernelTables{kSeparateFourLowInkBlankClearFirst,
                                 kSeparateFourLowInkBlankClearSecond}
                  : KernelTables{kSeparateFourBlankClearFirst, kSeparateFourBlankClearSecond};
  }
  return lowInk ? KernelTables{kSeparateFourLowInkFirst, kSeparateFourLowInkSecond}
                : KernelTables{kSeparateFourFirst, kSeparateFourSecond};
}

// The fill kernels take the first pair's place: they derive the fill plane from the others.
bool SelectFillPair(SeparationContext& context, SeparationOptions& options, int32_t planes,
                    uint32_t scaleCode, const InkSetRecord* inkSet) {
  if (!FindKernelRow(context.fillPair, planes, scaleCode, kSeparateThreeFill)) return false;
  // The plane index depends on the ink order. If the ink sits at index 3, FillPlane becomes 3 and
  // entry 3 of the weights and caps is zeroed; an ink set without it cannot use the fill option.
  const int32_t k = FindOrderIndexOfInk(inkSet, kFillInkId);
  if (k < 0) return false;
  const uint32_t plane = static_cast<uint32_t>(k);
  options[OptionWord::FillPlane] = plane;
  options.At(OptionWord::FillWeights, plane) = 0;
  options.At(OptionWord::FillCaps, plane) = 0;
  return true;
}

}  // namespace

bool FindKernelRow(KernelPair& pair, int32_t planeCount, uint32_t scaleCode,
                   const SeparationKernelRow* table) {
  // Clearing first means that a failed lookup leaves no kernels from an earlier one.
  pair[0] = pair[1] = nullptr;
  if (!table) return false;
  const SeparationKernelRow* row = table;
  // The search has no length limit, so a table must end in a kEndOfKernelTable row.
  for (; row->planeCount != planeCount; ++row) {
    if (row->planeCount == kEndOfKernelTable) return false;
  }
  // This test has to come before the parity test: the half-scale code 0x20001 is odd and would
  // otherwise get the block slot.
  if (scaleCode > kLargestWholeScale) {
    pair[0] = pair[1] = row->slots[kHalveSlot];
  } else if (scaleCode % 2 == 1) {
    pair[0] = pair[1] = row->slots[kBlockSlot];
  } else {
    // For even scales such as 2, 4 and 8, a two-line step uses the block kernel and a single-line
    // step the row kernel.
    pair[0] = row->slots[kBlockSlot];
    pair[1] = row->slots[kRowSlot];
  }
  return pair[0] && pair[1];
}

// One word within 1..255 is enough to turn the option on; zero and negative words do not count.
bool LowInkOptionOn(const SeparationOptions& options) {
  for (uint32_t i = 0; i < kLowInkWords; ++i) {
    const auto word = static_cast<int32_t>(options.At(OptionWord::LowInkThresholds, i));
    if (word >= kLowInkLowest && word <= kLowInkHighest) return true;
  }
  return false;
}

SeparationContext* SelectSeparationKernels(uint32_t channels, const InputFormat* input,
                                           SeparationOptions* options, uint32_t scaleCode,
                                           const InkSetRecord* inkSet, MemoryPool* pool) {
  if (!inkSet || !input || !options) return nullptr;
  const bool lowInk = LowInkOptionOn(*options);
  SeparationContext* context = New<SeparationContext>(pool);
  if (!context) return nullptr;
  const int32_t planes = inkSet->PlaneCount();
  if (planes == 0) return nullptr;
  if (channels != 3 && channels != 4) return nullptr;

  const KernelTables tables = channels == 4
                                  ? FourChannelTables(options->BlankClearingSelector() != 0, lowInk)
                                  : ThreeChannelTables(lowInk);
  // The first pair stays unset under the fill option, and the line runner takes an empty first
  // pair as its sign to use fillPair. The second pair is still looked up below.
  if (channels == 3 && options->FillOn()) {
    if (!SelectFillPair(*context, *options, planes, scaleCode, inkSet)) return nullptr;
  } else if (!FindKernelRow(context->firstPair, planes, scaleCode, tables.first)) {
    return nullptr;
  }
  if (!FindKernelRow(context->secondPair, planes, scaleCode, tables.second)) return nullptr;

  context->pixelStride = input->pixelStride;
  context->bytesPerSample = input->bytesPerSample;
  context->attributeStride = input->attributeStride;
  context->maxWidth = input->maxWidth;
  context->scaleCode = scaleCode;
  context->edgeOption = (*options)[OptionWord::BlackWhiteEdges];
  static_assert(sizeof(context->fill) == kFillOptionWordCount * sizeof(uint32_t));
  // Runs after SelectFillPair has written its option words. The context holds its own copy, so
  // later changes to the options do not reach the fill kernels.
  __builtin_memcpy(&context->fill, &options->words[kFillFirstOptionWord], sizeof(context->fill));
  return context;
}

}  // namespace zav
