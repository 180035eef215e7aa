// One band step of host input as the line runners receive it.
#pragma once

#include <stdint.h>

namespace zav {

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

}  // namespace zav
