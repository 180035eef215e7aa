// The bodies of the two band exports: one or two raster lines through the colour stage, then into
// dot rows (HalftoneBand) or back to the host as separated planes (ConvertColorBand).
#pragma once

#include <stdint.h>

namespace zav {

struct LinePipeline;
struct PlaneLineSet;

enum class HalftoneBandError : uint32_t {
  NoPipeline = 8251,
  BadSpan = 8252,
  NotSeparated = 8253,
  NotHalftoned = 8254,
  EdgeStepFailed = 8255,
};

enum class ConvertBandError : uint32_t {
  NoPipeline = 8261,
  BadSpan = 8262,
  NoConvertibleStage = 8263,
  NotSeparated = 8264,
  NotCopied = 8265,
};

uint32_t HalftoneBand(LinePipeline* pipeline, uint8_t** outputRows, uint32_t* anyDot,
                      const void* const* inputRows, const uint8_t* const* attributeRows,
                      int32_t width, int32_t x, uint32_t lines, int32_t firstLine);

uint32_t ConvertColorBand(LinePipeline* pipeline, uint8_t** outputRows, uint32_t* writtenStart,
                          uint32_t* writtenCount, const void* const* inputRows,
                          const uint8_t* const* attributeRows, int32_t width, int32_t x,
                          uint32_t lines, int32_t firstLine);

// Copies the written range of every plane line into the host's rows [line x planes + plane].
// False for missing arguments; a written range outside the plane lines copies nothing.
bool CopyPlaneLines8(uint8_t** outputRows, uint32_t* start, uint32_t* count, uint32_t lines,
                     PlaneLineSet* planes);

// The grey-level stage's copy: each plane gets the level table's u16 value of the grey sample,
// little-endian; start and count then count bytes.
bool CopyPlaneLinesThroughTable(LinePipeline* pipeline, uint8_t** outputRows, uint32_t* start,
                                uint32_t* count, uint32_t lines, PlaneLineSet* planes);

}  // namespace zav
