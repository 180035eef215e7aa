/*
 * Turns one or two lines of plane samples into rows of printed dots, plane by plane and layer by
 * layer. For each line the tone tables are requested first; each plane then finds its samples,
 * matrix and offset, and each of its layers gets working tables before a threshold or diffusion
 * kernel runs. Dot counts flow from the kernel into the stage's counters and a shared any-dot
 * flag. Diffusion planes keep their error rows, last line and last layer count between calls, so
 * consecutive lines continue from each other, while a gap reseeds the errors.
 */
#include "halftone/line_loop.h"

#include "core/ink_sets.h"
#include "halftone/dot_counts.h"
#include "halftone/dot_set_bank.h"
#include "halftone/level_screen.h"
#include "halftone/switching.h"
#include "tables/line_random.h"
#include "tables/plane_line_set.h"

namespace zav {
namespace {

constexpr int32_t kThreeAmountsPerLevel = 3;

// A layer's damped copy of the errors when a line gains a layer: positive errors turn to a fifth of
// their size with the sign reversed.
constexpr int32_t DampedError(int32_t e) {
  // Widening to 64 bits keeps the product from overflowing, and the division truncates toward
  // zero: 1000 becomes -200, 4 becomes 0, and -50 stays -50.
  return e > 0 ? static_cast<int32_t>(int64_t{e} * -20 / 100) : e;
}

// The span as a kernel takes it, when the kernel can take it.
bool MakeKernelSpan(const HalftoneStage& stage, const PlaneSpan& span, KernelSpan& out) {
  // The kernel takes its amounts and level count from table 0; table 1 merely has to be present.
  const DotSeparationTable* table = span.tables[0];
  if (!span.counts || !span.matrix || !span.offset || !span.tables[0] || !span.tables[1]) {
    return false;
  }
  if (!IsReadableMatrix(span.matrix) || !table->amounts || table->levels == 0 ||
      table->sizes == 0) {
    return false;
  }
  // 2 bits a dot read three cumulative amounts a level.
  if (stage.bitsPerDot == 2 && table->sizes < static_cast<uint32_t>(kThreeAmountsPerLevel)) {
    return false;
  }
  // An empty span may start anywhere from 0 up, but one with dots must end within the row. The sum
  // is taken in 64 bits so that a large start cannot wrap past the test.
  if (span.x0 < 0 || span.width < 0) return false;
  const int64_t end = int64_t{span.x0} + span.width;
  if (span.width > 0 && end > stage.rowLength) return false;
  // The row length is in dots while the kernel wants bytes: 1024 dots give 256 bytes at 2 bits a
  // dot and 128 at 1 bit.
  const uint32_t dotsPerByte = stage.bitsPerDot == 2 ? 4 : 8;
  out = KernelSpan{
      span.row,     span.counts, table->amounts, table->levels,    span.matrix,
      *span.offset, span.x0,     span.width,     span.switchValue, stage.rowLength / dotsPerByte};
  return true;
}

// What stays the same over one call of HalftoneLines, passed by reference so that anyDot gathers
// over all its lines, planes and layers.
struct LineContext {
  HalftoneStage& stage;
  PlaneLineSet& set;
  LineRandomState* random;
  uint8_t* const* rows;
  int32_t lineCount;
  int32_t planes;  // halftone planes
  // Bounds the plane index that picks matrices, offsets and switch layers.
  int32_t orders;  // the order list's count
  const LevelTable* levelTable;
  bool anyDot;
};

// The working tables of both mode rows for one plane and layer. False when one cannot be had.
bool PrepareTables(LineContext& c, uint32_t planeId, int32_t layers, SwitchLayer layer,
                   const DotSeparationTable* (&tables)[kModeRows]) {
  DotSetBank* bank = c.stage.bank;
  if (!bank) return false;
  // The slot depends on how many layers the line has, not on which one is being drawn: both layers
  // of a two-layer line use pass 1.
  const int32_t pass = layers - 1;
  const int32_t kind =
      c.stage.thresholdMethod ? static_cast<int32_t>(c.stage.thresholdMethod->colourMethod) : -1;
  for (int32_t q = 0; q < kModeRows; ++q) {
    DotSet* set = bank->slots[DotSetSlot(pass, q)];
    if (!set || !set->curves || !set->curves->inks) return false;
    const int32_t inks = set->curves->inks->PlaneCount();
    if (inks < 1 || inks > kMaxPlanes) return false;
    // A line starts from curve A; a tone table of the host bends it into curve B.
    for (int32_t p = 0; p < inks; ++p) {
      // The reset must come before BendAndPrepare, as the set is kept in the bank and may still
      // have curve B current from an earlier line or layer.
      set->curves->current[p] = kCurveA;
      set->curves->next[p] = kCurveB;
    }
    const WorkingRequest request = {planeId,       q,    pass,
                                    layer.density, kind, static_cast<uint32_t>(c.set.sampleBytes),
                                    c.levelTable};
    tables[q] = BendAndPrepare(bank, request, static_cast<uint32_t>(layer.value), c.stage.inks);
    if (!tables[q]) return false;
  }
  return true;
}

// Picks the error row of layer k, carrying the rows over a change in the layer count and
// restarting them after a gap in the lines.
int32_t* ErrorRowForLayer(ErrorDiffusionPlane& plane, LineRandomState* random, int32_t line,
                          int32_t layers, int32_t k) {
  ErrorRows* rows = plane.rows;
  if (!rows) return nullptr;
  const uint32_t other = rows->current == 1 ? 0 : 1;
  // On a step from one layer to two, the second layer starts from a damped copy of the current
  // row, which itself stays as it is.
  if (rows->lastLayerCount < layers) {
    const int32_t* from = rows->row[rows->current & 1];
    int32_t* to = rows->row[other];
    for (int32_t cell = 0; cell < rows->cells; ++cell) to[cell] = DampedError(from[cell]);
  } else if (rows->lastLayerCount > layers) {
    // Back at a single layer, the row the second layer used carries on as the current one.
    rows->current = other;
  }
  // Stored at the first layer, so the second layer of the same line finds equal counts and neither
  // copies nor swaps again.
  rows->lastLayerCount = layers;
  // HalftonePlane moves lastLine on only after the last layer, so both layers of a line get the
  // same answer here.
  if (int64_t{line} != int64_t{plane.lastLine} + 1) SeedErrorRow(*rows, random, line);
  if (rows->current > 1) return nullptr;
  // Layer 0 takes the current row and layer 1 the other: with current 1, they get rows 1 and 0.
  return rows->Cell0(rows->current ^ static_cast<uint32_t>(k));
}

// Two plane indexes are in play: p counts halftone planes and picks the method, diffusion state,
// level screen and output row, while m, found from the ink, picks the matrix, offset and switch
// layers.
bool HalftonePlane(LineContext& c, int32_t i, int32_t line, int32_t p) {
  HalftoneStage& stage = c.stage;
  const InkSetRecord* inks = stage.inks;
  const auto planeId = static_cast<uint32_t>(inks->halftonePlanes[p]);
  const auto ink = static_cast<uint8_t>(planeId & kHalftoneInkMask);
  const int32_t kind =
      stage.thresholdMethod ? static_cast<int32_t>(stage.thresholdMethod->colourMethod) : -1;

  // The grey-level stage writes one plane of grey levels that every ink reads.
  const int32_t sourcePlane =
      kind == static_cast<int32_t>(kStageKindGreyLevel) ? 0 : FindOrderIndexOfInk(inks, ink);
  const auto lineIndex = static_cast<uint32_t>(i);
  const void* source =
      c.set.sampleBytes == 1
          ? static_cast<const void*>(GetPlaneLine8(&c.set, sourcePlane, lineIndex))
          : static_cast<const void*>(GetPlaneLine16(&c.set, sourcePlane, lineIndex));
  const int32_t x0 = c.set.writtenStart;
  const int32_t width = c.set.writtenEnd - c.set.writtenStart;

  const int32_t m = FindPlaneOfInk(inks, ink);
  if (m < 0 || m >= c.orders || m >= kMaxPlanes) return false;

  const ScreenSchedule* schedule = stage.schedule;
  if (!schedule || !schedule->screenSets) return false;
  const ScreenSetList& screens = *schedule->screenSets;
  uint32_t s = ScreenSetOfLine(schedule->positions, line);
  // A single screen set serves every line, whatever the schedule's positions say; with several,
  // the index must fit both the list and its arrays.
  if (screens.setCount == 1) {
    s = 0;
  } else if (s >= screens.setCount || s >= kMaxScreenSets) {
    return false;
  }
  if (!screens.matrices[s] || !screens.offsets[s]) return false;
  const ThresholdMatrix* matrix = screens.matrices[s]->rowMatrix[m];
  const MatrixOffset* offset = &screens.offsets[s]->plane[m];
  if (!matrix) return false;

  const int32_t layers = CountSwitchLayers(stage.switchTable, line, m);
  if (layers != 1 && layers != 2) return false;
  ErrorDiffusionPlane* diffusion = stage.diffusion[p];
  for (int32_t k = 0; k < layers; ++k) {
    uint32_t counts[kSpanCounts] = {};
    const SwitchLayer layer = GetSwitchLayer(stage.switchTable, line, m, k);
    PlaneSpan span = {c.rows[((c.lineCount * k) + i) * c.planes + p],
                      counts,
                      x0,
                      width,
                      matrix,
                      offset,
                      {},
                      layer.value,
                      stage.levelScreens[p]};
    if (!PrepareTables(c, planeId, layers, layer, span.tables)) return false;

    switch (stage.method[p]) {
      case HalftoneMethod::Threshold:
        if (!RunThresholdKernel(stage, span, source, static_cast<uint32_t>(c.set.sampleBytes))) {
          return false;
        }
        break;
      case HalftoneMethod::Diffusion: {
        if (!diffusion) return false;
        int32_t* errors = ErrorRowForLayer(*diffusion, c.random, line, layers, k);
        // Diffusion takes 8-bit samples only; 16-bit lines fail here.
        if (!errors || c.set.sampleBytes != 1) return false;
        if (!RunErrorDiffusionKernel(stage, *diffusion, span, static_cast<const uint8_t*>(source),
                                     errors, c.set.lineLength)) {
          return false;
        }
        break;
      }
      default:
        return false;
    }

    if (!stage.counters || p >= kMaxPlanes) return false;
    AddDotCounts(*stage.counters, p, counts);
    // Entry 0 is left out, since only the counts from 1 up stand for printed dots.
    for (int j = 1; j < kSpanCounts && !c.anyDot; ++j) c.anyDot = counts[j] != 0;
  }
  // Reached only when every layer succeeded; after a failure the old value stays, so the following
  // line counts as a gap and reseeds the errors.
  if (diffusion) diffusion->lastLine = line;
  return true;
}

}  // namespace

// A null row or source counts as success with nothing drawn, and the counts stay untouched.
bool RunThresholdKernel(const HalftoneStage& stage, const PlaneSpan& span, const void* source,
                        uint32_t sampleBytes) {
  if (!span.row || !source) return true;
  KernelSpan kernel;
  if (!MakeKernelSpan(stage, span, kernel) || !stage.thresholdMethod) return false;
  const ThresholdKernelFn run =
      sampleBytes == 1 ? stage.thresholdMethod->kernel8 : stage.thresholdMethod->kernel16;
  if (!run) return false;
  // The level screen declines before it writes any dot or count, so the plain kernel can still do
  // the whole span.
  if (sampleBytes == 1 && span.levelScreen &&
      ScreenThroughLevels(*span.levelScreen, kernel, static_cast<const uint8_t*>(source))) {
    return true;
  }
  run(kernel, source);
  return true;
}

bool RunErrorDiffusionKernel(const HalftoneStage& stage, const ErrorDiffusionPlane& plane,
                             const PlaneSpan& span, const uint8_t* source, int32_t* errors,
                             int32_t lineLength) {
  // As with thresholds, a missing buffer means there is nothing to do, not a failure.
  if (!span.row || !source || !errors) return true;
  KernelSpan kernel;
  if (!MakeKernelSpan(stage, span, kernel) || !plane.kernel || !plane.samples) return false;
  // The kernel reaches 15 cells past the span on either side, within the row's margin.
  if (int64_t{span.x0} + span.width > lineLength || !plane.rows ||
      plane.rows->cells < lineLength + 2 * kErrorMargin) {
    return false;
  }
  plane.kernel(kernel, source, errors, plane.curves, *plane.samples);
  return true;
}

// Stops at the first failure: rows and counters already written stay so, and anyDot is set on
// success alone.
bool HalftoneLines(HalftoneStage* stage, PlaneLineSet* lines, LineRandomState* random,
                   uint8_t* const* rows, uint32_t* anyDot, int32_t lineCount, int32_t firstLine,
                   const LevelTable* levelMap) {
  if (!stage || !lines || !random || !rows || (lineCount != 1 && lineCount != 2)) return false;
  const InkSetRecord* inks = stage->inks;
  if (!inks || inks->halftonePlaneCount == 0 || inks->OrderCount() == 0) return false;
  // The loop is capped at kMaxPlanes, but the context keeps the full plane count because it is the
  // stride of rows.
  const int32_t planes =
      inks->halftonePlaneCount < kMaxPlanes ? inks->halftonePlaneCount : kMaxPlanes;
  LineContext c = {
      *stage,   *lines, random, rows, lineCount, inks->halftonePlaneCount, inks->OrderCount(),
      levelMap, false};

  for (int32_t i = 0; i < lineCount; ++i) {
    const int64_t line = int64_t{firstLine} + i;
    const SwitchTable* table = stage->switchTable;
    // lastLine is itself a valid line, hence the strict comparison.
    if (!table || line < 0 || line > table->lastLine) return false;
    const auto l = static_cast<int32_t>(line);
    if (RequestToneTables(stage, c.orders, l) != 0) return false;
    for (int32_t p = 0; p < planes; ++p) {
      if (!HalftonePlane(c, i, l, p)) return false;
    }
  }
  if (anyDot) *anyDot = c.anyDot ? 1 : 0;
  return true;
}

}  // namespace zav
