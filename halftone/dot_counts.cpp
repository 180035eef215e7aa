/*
 * Adds up the dots set per halftone plane and dot code, hands them out as three counts per output
 * colour, and then starts again from zero.
 */
#include "halftone/dot_counts.h"

#include "core/ink_sets.h"

namespace zav {

void AddDotCounts(DotCounters& counters, int32_t plane, const uint32_t* counts) {
  // Entry 0 of counts is left out, so counts[1] adds to code 0.
  for (int j = 0; j < kDotCounterCodes; ++j) counters.counter[plane][j] += counts[j + 1];
}

uint32_t ReadDotCounts(HalftoneStage* stage, uint64_t* out) {
  if (!stage || !out || !stage->inks) return 0;
  const InkSetRecord& inks = *stage->inks;
  const int32_t colours = inks.outputCount;
  if (colours <= 0) return 0;
  for (int32_t i = 0; i < colours; ++i) {
    // A return of 0 from inside this loop leaves the counters uncleared, though out may already
    // hold the colours before i.
    if (!stage->counters || i >= kMaxPlanes) return 0;
    const int32_t plane = FindPlaneOfHalftonePlane(&inks, i);
    if (plane < 0) return 0;
    const uint32_t levels = plane < inks.PlaneCount() ? inks.dotLevels[plane] : 0;
    if (levels != 1 && levels != 3 && levels != 5) return 0;
    // An ink of five levels is halftoned as two planes of at most three codes each.
    const uint32_t codes = levels == 5 ? 3 : levels;
    uint64_t* colour = out + kCountsPerColour * i;
    for (uint32_t j = 0; j < kCountsPerColour; ++j) {
      colour[j] = j < codes ? stage->counters->counter[i][j] : 0;
    }
  }
  *stage->counters = DotCounters{};
  return static_cast<uint32_t>(colours * kCountsPerColour);
}

}  // namespace zav
