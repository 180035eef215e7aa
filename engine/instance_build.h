// Creation step 2: from the instance that step 1 filled, the working engine.
#pragma once

#include <stdint.h>

struct EngineInstance;

namespace zav {

enum class BuildError : uint32_t {
  NoInstance = 20201,
  AlreadyCreated = 20202,
  StepOneNotDone = 20203,
  AlreadyBuilt = 20204,
  NoParameterSet = 20205,
  NoPipeline = 20206,
  NoHalftoneSetup = 20207,
  NoSlut = 20208,
  NoParameterBlob = 20209,
  NotBound = 20210,
  NoDiffusion = 20211,
  PipelineNotFreed = 20212,
  ParameterSetNotFreed = 20213,
  DensityBlockNotFreed = 20214,
  InkCurveBlockNotFreed = 20215,
  DirectInkBlockNotFreed = 20216,
  FillOptions = 20217,
  HalfScaleRefused = 20218,
  OptionBlockDiffers = 20220,
};

// 0 or a BuildError. Records nothing itself; what it builds records its own causes. On failure
// the instance keeps null object pointers and everything allocated stays in its pool.
uint32_t BuildInstanceObjects(EngineInstance* instance);

}  // namespace zav
