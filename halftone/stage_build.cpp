// The stage's creation: the stage with the parts that the line loop reads (its threshold method,
// screen schedule, dot-set bank, switch table and counters). The bank's and the switch table's
// headers include the stage's, so the creation stands here, above them, and stage.cpp includes
// none of the parts.
#include "halftone/dot_set_bank.h"
#include "halftone/screening.h"
#include "halftone/stage.h"
#include "halftone/switching.h"

namespace zav {

HalftoneStage* CreateHalftoneStage(uint32_t halftoneMode, uint32_t inkSet, uint32_t outputCode,
                                   uint32_t colourStageKind, uint32_t sampleBytes,
                                   const InkSetRecord* inks, MemoryPool* pool) {
  HalftoneStage* stage = New<HalftoneStage>(pool);
  if (!stage || !AssignPlaneMethods(stage->method, halftoneMode, inkSet, inks)) return nullptr;
  stage->thresholdMethod = CreateThresholdMethod(colourStageKind, sampleBytes, outputCode, pool);
  if (!stage->thresholdMethod) return nullptr;
  stage->schedule = New<ScreenSchedule>(pool);
  stage->bank = CreateDotSetBank(pool);
  stage->inks = inks;
  stage->switchTable = New<SwitchTable>(pool);
  stage->counters = New<DotCounters>(pool);
  if (!stage->schedule || !stage->bank || !InitSwitchTable(stage->switchTable) ||
      !stage->counters) {
    return nullptr;
  }
  return stage;
}

}  // namespace zav
