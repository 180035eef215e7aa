// The separation option words of an instance. Creation sets them; the stages it builds read them.
// No export writes them, so the families they switch on stay off in a driver's instance; the test
// probe can set them between the two creation steps.
#pragma once

#include <stdint.h>

namespace zav {

inline constexpr int kMaxPlanes = 12;
inline constexpr int kModeRows = 2;

enum class OptionWord : uint32_t {
  PlaneValuesRow0 = 0,   // 12 words: per-plane values (or the duty-factor form) of mode row 0
  PlaneValuesRow1 = 12,  // 12 words: the same for mode row 1
  FillMode = 24,         // fill output mode; -1 = no fill kernels
  FillFlags = 25,
  FillPlane = 26,    // order index of the fill plane, written by the kernel selection
  FillWeights = 27,  // 12 words
  FillCaps = 39,     // 12 words
  FillLimit = 51,
  FillFloor = 52,
  FillUpperClamp = 53,
  FillLowerClamp = 54,
  FillParameters = 55,  // 10 words
  FillParameterLast = 65,
  FillOtherFactors = 66,  // 64-bit address, low half first
  FillFactors = 68,       // 64-bit address, low half first
  LowInkThresholds = 70,  // 24 words: word 70 + 12 x row + plane
  BlankClearing = 94,     // blank-clearing selector of four-channel separation
  ByteTableSize = 96,     // per mode row (4 words a row): the byte count of an optional byte table,
  ByteTableAddress = 98,  // then its 64-bit address, low half first
  PlaneLineMerge = 104,   // -1 off; 0 or 1 applies
  BlackWhiteEdges = 105,
  DocTypePass0 = 106,  // first document-type pass value
  DocTypePass1 = 107,  // second document-type pass value, -1 none
};

inline constexpr uint32_t kOptionWordCount = 108;
inline constexpr uint32_t kByteTableRowWords = 4;

struct SeparationOptions {
  uint32_t words[kOptionWordCount];

  constexpr uint32_t& operator[](OptionWord word) { return words[static_cast<uint32_t>(word)]; }
  constexpr uint32_t operator[](OptionWord word) const {
    return words[static_cast<uint32_t>(word)];
  }
  constexpr int32_t Signed(OptionWord word) const { return static_cast<int32_t>((*this)[word]); }
  // The word at a run of words (plane values, weights, thresholds) and an offset into it.
  constexpr uint32_t& At(OptionWord first, uint32_t offset) {
    return words[static_cast<uint32_t>(first) + offset];
  }
  constexpr uint32_t At(OptionWord first, uint32_t offset) const {
    return words[static_cast<uint32_t>(first) + offset];
  }
  // A 64-bit address carried in two words, low half first.
  const void* Address(OptionWord first) const {
    const uint64_t value = uint64_t{At(first, 0)} | uint64_t{At(first, 1)} << 32;
    // The host stored this address in the words.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(value));
  }

  int32_t FillModeWord() const { return Signed(OptionWord::FillMode); }
  bool FillOn() const { return FillModeWord() != -1; }
  uint32_t BlankClearingSelector() const { return (*this)[OptionWord::BlankClearing]; }
  uint32_t LowInkThreshold(int row, int plane) const {
    return At(OptionWord::LowInkThresholds, static_cast<uint32_t>(kMaxPlanes * row + plane));
  }
  bool EdgeStepOn() const { return (*this)[OptionWord::BlackWhiteEdges] != 0; }
};

static_assert(sizeof(SeparationOptions) == kOptionWordCount * 4);

}  // namespace zav
