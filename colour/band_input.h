// One band step of host input as the line runners receive it.
#pragma once

#include <stdint.h>

namespace zav {

// The output format's scale code: a whole scale, up to kLargestWholeScale, repeats each input
// pixel that many times.
inline constexpr uint32_t kHalfScaleCode = 0x20001;  // one output pixel per two input pixels
inline constexpr uint32_t kLargestWholeScale = 0x10000;

// rows is indexed [line x channels + channel] (channels: 3, 4, or one per ink for plane copies);
// attributeRows [line], read only when the input has an attribute plane.
struct BandInput {
  const void* const* rows;
  const uint8_t* const* attributeRows;
  int32_t width;
  int32_t firstPixel;
  int32_t lines;      // 1 or 2
  int32_t firstLine;  // the host's number of the step's first line, only for the seed
};

// The step's pixels [firstPixel, firstPixel + width) fit the input format's widest line. The sum
// is taken in 64 bits: a host's x and width are each any i32.
constexpr bool FitsMaxWidth(const BandInput& input, uint32_t maxWidth) {
  return int64_t{input.firstPixel} + input.width <= int64_t{static_cast<int32_t>(maxWidth)};
}

constexpr int32_t EndPixel(const BandInput& input) {
  return static_cast<int32_t>(int64_t{input.firstPixel} + input.width);
}

// A step brings one or two lines and, when the input has an attribute plane (a stride other than
// 0), an attribute line for each. attributes then frames those lines, line 1 repeating line 0 in a
// one-line step; without an attribute plane both are null. False when the step lacks any of them.
inline bool FrameStepAttributes(const BandInput& input, uint32_t attributeStride,
                                const uint8_t* (&attributes)[2]) {
  attributes[0] = attributes[1] = nullptr;
  if ((input.lines != 1 && input.lines != 2) || !input.rows) return false;
  if (attributeStride == 0) return true;
  if (!input.attributeRows) return false;
  for (int32_t l = 0; l < input.lines; ++l) {
    if (!input.attributeRows[l]) return false;
  }
  attributes[0] = input.attributeRows[0];
  attributes[1] = input.lines == 2 ? input.attributeRows[1] : input.attributeRows[0];
  return true;
}

// Every line of a framed step brings each of its channels' samples.
inline bool StepRowsPresent(const BandInput& input, int32_t channels) {
  for (int32_t i = 0; i < channels * input.lines; ++i) {
    if (!input.rows[i]) return false;
  }
  return true;
}

// Frames the channel lines of a step: channel c of line l at [l x channels + c], line 1 repeating
// line 0 in a one-line step. frame holds 2 x channels addresses.
inline void FrameStepRows(const BandInput& input, int32_t channels, const uint8_t** frame) {
  for (int32_t i = 0; i < 2 * channels; ++i) {
    frame[i] = i < channels * input.lines ? static_cast<const uint8_t*>(input.rows[i])
                                          : frame[i - channels];
  }
}

// Whether both lines of a framed step are one: every channel's line 1 and the attribute line 1
// are those of line 0; frame holds 2 x channels line addresses.
inline bool SingleLine(const uint8_t* const* frame, int32_t channels,
                       const uint8_t* const (&attributes)[2]) {
  for (int32_t c = 0; c < channels; ++c) {
    if (frame[c] != frame[channels + c]) return false;
  }
  return attributes[0] == attributes[1];
}

}  // namespace zav
