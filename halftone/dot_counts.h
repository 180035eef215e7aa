// Dot counts: per halftone plane and dot code, the dots the kernels set since the counts were last
// read. Bands add to them; a read hands them out three per output colour and clears them.
#pragma once

#include <stdint.h>

#include "halftone/stage.h"

namespace zav {

inline constexpr int kCountsPerColour = 3;

// Adds one kernel call's counts (entries 1 to 6 of its count array) to halftone plane p.
void AddDotCounts(DotCounters& counters, int32_t plane, const uint32_t* counts);

}  // namespace zav
