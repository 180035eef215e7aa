// The black-and-white edge step, the last step of a halftoned band: where a pure black input pixel
// meets a pure white one, every ink's dot at that output position is cleared and the black plane
// gets a middle-size dot. Dots are forced only in the one layout whose dots the step can address:
// three-channel 8-bit input halved to 2-bit dots (two input pixels to one dot). An option that
// refuses edges refuses them in every 8-bit three-channel layout. Dot counts and the any-dot flag
// stay as the halftone stage left them.
#pragma once

#include <stdint.h>

#include "colour/colour_stage.h"

namespace zav {

struct InkSetRecord;

// Values of the edge option (option word 105).
enum class EdgeOption : uint32_t {
  Off = 0,
  ForceEdgeDots = 3,  // any other value fails a band that holds an edge
};

struct EdgeBand {
  const void* const* inputRows;  // [line x 3 + channel]
  uint8_t* const* outputRows;    // [line x halftone planes + plane]; null rows are skipped
  int32_t width;
  int32_t firstPixel;
  int32_t lines;
};

// inks is the halftone stage's ink set, bitsPerDot its output's. False when the band holds an edge
// under an option other than EdgeOption::ForceEdgeDots, or a row array is missing.
bool FixBlackWhiteEdges(const ColorStage* stage, const InkSetRecord* inks, uint32_t bitsPerDot,
                        const EdgeBand& band);

}  // namespace zav
