/*
 * Takes raster lines through the colour stage, which leaves its result in the pipeline's plane
 * lines, and then passes those on. HalftoneBand hands them to the halftone stage and finishes with
 * the edge step on the same output rows; ConvertColorBand copies them out, through the level table
 * when the stage is grey-level. Each step runs only if the one before succeeded, and each failure
 * has its own code.
 */
#include "engine/band.h"

#include <string.h>

#include "colour/colour_stage.h"
#include "colour/plane_copy.h"
#include "core/last_error.h"
#include "engine/edge_step.h"
#include "engine/line_pipeline.h"
#include "halftone/stage.h"
#include "tables/level_table.h"
#include "tables/plane_line_set.h"

namespace zav {
namespace {

// CopyPlaneLines8 moves one byte per sample, so ConvertColorBand turns away stages with any other
// sample size.
constexpr uint32_t kConvertibleSampleBytes = 1;

// The grey-level stage's level table, or null for any other stage.
const LevelTable* PrimaryLevelTable(const ColorStage* stage) {
  // The kind is tested before the cast because the implementation is a GreyLevelContext only for
  // this kind. The table returned may itself be null.
  if (!stage || stage->kind != CodeOf(ColorStageKind::GreyLevel) || !stage->implementation) {
    return nullptr;
  }
  return static_cast<const GreyLevelContext*>(stage->implementation)->primary;
}

// Zero width passes; only negative values are refused.
bool SpanIsValid(int32_t width, int32_t x, int32_t firstLine) {
  return width >= 0 && x >= 0 && firstLine >= 0;
}

// Reports the written range of the last stage call; false when it is not a range inside the plane
// lines, so that there is nothing to copy.
bool ReportWrittenRange(const PlaneLineSet& planes, uint32_t* start, uint32_t* count) {
  // The range is half-open and compared as signed 64-bit values, so a negative start is caught.
  // Start and count are stored before the test, so the caller receives them even when the result
  // is false. An empty range, first equal to end, is valid with count 0.
  const int64_t first = planes.writtenStart;
  const int64_t end = planes.writtenEnd;
  *start = static_cast<uint32_t>(first);
  *count = static_cast<uint32_t>(end - first);
  return first >= 0 && first <= end && end <= planes.lineLength;
}

// The host's row for (line, plane); null rows are skipped.
uint8_t* OutputRow(uint8_t** rows, uint32_t line, const PlaneLineSet& planes, int32_t plane) {
  return rows[static_cast<uint64_t>(line) * static_cast<uint32_t>(planes.planeCount) +
              static_cast<uint32_t>(plane)];
}

}  // namespace

bool CopyPlaneLines8(uint8_t** outputRows, uint32_t* start, uint32_t* count, uint32_t lines,
                     PlaneLineSet* planes) {
  if (!outputRows || !start || !count || !planes || planes->planeCount == 0) return false;
  // Nothing to copy still counts as success; false is kept for bad arguments.
  if (!ReportWrittenRange(*planes, start, count)) return true;
  for (uint32_t line = 0; line < lines; ++line) {
    for (int32_t plane = 0; plane < planes->planeCount; ++plane) {
      const uint8_t* source = GetPlaneLine8(planes, plane, line);
      uint8_t* destination = OutputRow(outputRows, line, *planes, plane);
      if (source && destination) memcpy(destination + *start, source + *start, *count);
    }
  }
  return true;
}

bool CopyPlaneLinesThroughTable(LinePipeline* pipeline, uint8_t** outputRows, uint32_t* start,
                                uint32_t* count, uint32_t lines, PlaneLineSet* planes) {
  if (!outputRows || !start || !count || !planes || planes->planeCount == 0) return false;
  const bool inside = ReportWrittenRange(*planes, start, count);
  // The table is looked up after the range is reported, so start and count are already set, in
  // samples, when a missing table makes this fail.
  const LevelTable* table = PrimaryLevelTable(pipeline->colorStage);
  if (!table || !table->entries) return false;
  for (uint32_t line = 0; inside && line < lines; ++line) {
    // Plane 0 holds the grey samples that feed every output plane; the plane number only selects
    // the value in the table.
    const uint8_t* grey = GetPlaneLine8(planes, 0, line);
    for (int32_t plane = 0; plane < planes->planeCount; ++plane) {
      uint8_t* destination = OutputRow(outputRows, line, *planes, plane);
      if (!grey || !destination) continue;
      for (uint32_t x = *start; x < *start + *count; ++x) {
        const uint32_t value = LevelValue(*table, grey[x], static_cast<uint32_t>(plane));
        // Each sample takes two bytes, low byte first: a value of 0x0102 at x = 5 puts 0x02 in
        // byte 10 and 0x01 in byte 11.
        destination[2 * uint64_t{x}] = static_cast<uint8_t>(value);
        destination[2 * uint64_t{x} + 1] = static_cast<uint8_t>(value >> 8);
      }
    }
  }
  *start *= 2;
  *count *= 2;
  return true;
}

uint32_t HalftoneBand(LinePipeline* pipeline, uint8_t** outputRows, uint32_t* anyDot,
                      const void* const* inputRows, const uint8_t* const* attributeRows,
                      int32_t width, int32_t x, uint32_t lines, int32_t firstLine) {
  if (!pipeline) return CodeOf(HalftoneBandError::NoPipeline);
  if (!SpanIsValid(width, x, firstLine)) return CodeOf(HalftoneBandError::BadSpan);
  const BandInput input{inputRows, attributeRows, width, x, static_cast<int32_t>(lines), firstLine};
  if (!RunColorStage(pipeline->colorStage, pipeline->planeLines, pipeline->randomState, input)) {
    return CodeOf(HalftoneBandError::NotSeparated);
  }
  // Null unless the colour stage is grey-level; HalftoneLines is given the table either way.
  const LevelTable* table = PrimaryLevelTable(pipeline->colorStage);
  HalftoneStageHolder* holder = pipeline->halftoneHolder;
  // This is tested only after the colour stage has run, so the plane lines have already been
  // handed to it when a missing or wrong holder is reported.
  if (!holder || holder->kind != kHalftoneHolderKind)
    return CodeOf(HalftoneBandError::NotHalftoned);
  if (!HalftoneLines(holder->stage, pipeline->planeLines, pipeline->randomState, outputRows, anyDot,
                     static_cast<int32_t>(lines), firstLine, table)) {
    return CodeOf(HalftoneBandError::NotHalftoned);
  }
  // The edge step needs both the input rows and the finished dot rows, so it comes after
  // halftoning.
  const EdgeBand band{inputRows, outputRows, width, x, static_cast<int32_t>(lines)};
  if (!FixBlackWhiteEdges(pipeline->colorStage, holder->stage ? holder->stage->inks : nullptr,
                          holder->bitsPerDot, band)) {
    return CodeOf(HalftoneBandError::EdgeStepFailed);
  }
  return 0;
}

uint32_t ConvertColorBand(LinePipeline* pipeline, uint8_t** outputRows, uint32_t* writtenStart,
                          uint32_t* writtenCount, const void* const* inputRows,
                          const uint8_t* const* attributeRows, int32_t width, int32_t x,
                          uint32_t lines, int32_t firstLine) {
  if (!pipeline) return CodeOf(ConvertBandError::NoPipeline);
  if (!SpanIsValid(width, x, firstLine)) return CodeOf(ConvertBandError::BadSpan);
  ColorStage* stage = pipeline->colorStage;
  // The stage is checked before it runs, so an unsuitable one is refused with the plane lines
  // untouched.
  if (!stage || ColorTableTagForStage(stage) == 0 ||
      StageSampleBytes(stage) != kConvertibleSampleBytes) {
    return CodeOf(ConvertBandError::NoConvertibleStage);
  }
  const BandInput input{inputRows, attributeRows, width, x, static_cast<int32_t>(lines), firstLine};
  if (!RunColorStage(stage, pipeline->planeLines, pipeline->randomState, input)) {
    return CodeOf(ConvertBandError::NotSeparated);
  }
  // Only the grey-level path doubles the reported start and count, since its rows hold two bytes
  // per sample: samples 5 to 7 are reported as start 10, count 6.
  const bool copied =
      stage->kind == CodeOf(ColorStageKind::GreyLevel)
          ? CopyPlaneLinesThroughTable(pipeline, outputRows, writtenStart, writtenCount, lines,
                                       pipeline->planeLines)
          : CopyPlaneLines8(outputRows, writtenStart, writtenCount, lines, pipeline->planeLines);
  return copied ? 0 : CodeOf(ConvertBandError::NotCopied);
}

}  // namespace zav
