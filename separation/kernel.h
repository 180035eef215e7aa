// The one argument list of every separation kernel, the constant tables that name the kernels, and
// the fill parameters that the fill kernels receive.
//
// A kernel separates the pixels [firstPixel, endPixel) of one band step (one or two input lines of
// three or four channels) into the ink plane lines of a PlaneLineSet. It takes its plane lines with
// GetPlaneLine8 at entry, writes every plane's output pixels of the step, copies each pixel's
// attribute byte into the set's attribute lines when there are any, and stores the written range.
// It reports nothing.
#pragma once

#include <stdint.h>

namespace zav {

struct SeparationTableSet;
struct PlaneLineSet;

// Input frame: 2 x channels line addresses, channel c of line 0 at [c] and of line 1 at
// [channels + c]; a one-line step repeats line 0. Each address is that of pixel 0 of the line,
// pixel x lies x * pixelStride samples further (samples of 1 byte, or 2 little-endian bytes of
// which the kernels read the high one). Attribute frame: the attribute line addresses of lines 0
// and 1; without an attribute plane both point at one zero byte and the stride is 0.
using SeparateLineFn = void (*)(
    const SeparationTableSet* const tableSets[2],  // {primary, secondary}
    const void* aux,                               // DirectInkTable (Direct), FillInkParams (Fill)
    PlaneLineSet* lineSet, uint32_t seed, uint32_t pixelStride, uint32_t bytesPerSample,
    uint32_t scaleCode, const uint8_t* const* inputFrame, const uint8_t* const* attributeFrame,
    uint32_t attributeStride, int32_t firstPixel, int32_t endPixel);

// Writes nothing, not even a written range.
void SeparateLineNoOp(const SeparationTableSet* const tableSets[2], const void* aux,
                      PlaneLineSet* lineSet, uint32_t seed, uint32_t pixelStride,
                      uint32_t bytesPerSample, uint32_t scaleCode, const uint8_t* const* inputFrame,
                      const uint8_t* const* attributeFrame, uint32_t attributeStride,
                      int32_t firstPixel, int32_t endPixel);

// One row of a kernel table: the members of one plane count. Rows run in ascending plane count,
// and a row with planeCount kEndOfKernelTable ends the table. The slots of a first table hold
// Row (one input line, even scale codes), Block (two output lines) and Halve (0x20001); of a
// second table Direct, Direct and SeparateLineNoOp; of the fill table FillRow, FillBlock and
// SeparateLineNoOp.
struct SeparationKernelRow {
  int32_t planeCount;
  SeparateLineFn slots[3];
};
inline constexpr int32_t kEndOfKernelTable = -1;
enum KernelSlot : int { kRowSlot = 0, kBlockSlot = 1, kHalveSlot = 2, kDirectSlot = 0 };

// The tables themselves are declared with their members: separation/three/members.h,
// separation/four/members.h and separation/four_blank/members.h.

// The fill option's parameters: separation option words 24 to 69, in order.
struct FillInkParams {
  int32_t fillMode;        // -1 off; 0 fill plane only, 1 every plane but it, 2 every plane
  uint32_t fillFlags;      // FillFlag bits (separation/fill.h); 0 runs no fill step
  int32_t fillPlane;       // order index of the fill ink
  uint32_t inkWeight[12];  // per plane: multiplier of its gain-domain amount in the fill sum
  uint32_t inkCap[12];     // per plane: cap of its weighted amount
  uint32_t fillLimit;      // the fill sum is taken from this total
  uint32_t fillFloor;      // remainder once the sum comes within this of the limit
  uint32_t fillUpper;      // clamps of the scaled remainder, in 1/4096 of an amount
  uint32_t fillLower;
  uint32_t fillScale;  // 4096 stands for 1
  uint32_t unused56[8];
  int32_t maxChannelThreshold;  // samples whose largest channel is at most this are scaled
  uint32_t unused65;
  uint32_t otherFactorsAddress[2];  // u32[256] factors of every other plane, low half first
  uint32_t fillFactorsAddress[2];   // u32[256] factors of the fill plane, low half first

  const uint32_t* OtherFactors() const { return AddressOf(otherFactorsAddress); }
  const uint32_t* FillFactors() const { return AddressOf(fillFactorsAddress); }

 private:
  static const uint32_t* AddressOf(const uint32_t (&halves)[2]) {
    const uint64_t value = uint64_t{halves[0]} | uint64_t{halves[1]} << 32;
    // The host stored this address in the words.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    return reinterpret_cast<const uint32_t*>(static_cast<uintptr_t>(value));
  }
};
inline constexpr uint32_t kFillFirstOptionWord = 24;
inline constexpr uint32_t kFillOptionWordCount = 46;
static_assert(sizeof(FillInkParams) == kFillOptionWordCount * 4);

}  // namespace zav
