/*
 * Carries out the second creation step, turning the copied arguments into the objects that the
 * exports work with. BuildInstanceObjects first checks flags and options, then builds the
 * parameter set, line pipeline, halftone setup and blobs as the mode bits ask, and finally binds
 * the halftone stage to its tables. Everything is held in local variables and stored in the
 * instance only after the last step, together with the ready flag. On failure it returns a code
 * and leaves what was built so far in the pool, which is released when the instance is deleted.
 * The parameter set and the record's variable blocks are only needed during the build and are
 * freed at its end.
 */
#include "engine/instance_build.h"

#include "blobs/blob_records.h"
#include "colour/colour_stage.h"
#include "core/ink_sets.h"
#include "core/last_error.h"
#include "engine/instance.h"
#include "engine/line_pipeline.h"
#include "halftone/setup.h"
#include "halftone/stage.h"
#include "resources/colour_table_resource.h"
#include "resources/dot_separation_source.h"
#include "resources/parameter_set.h"
#include "tables/duty_factor.h"

namespace zav {
namespace {

constexpr uint32_t kPlaneValueBytes = kMaxPlanes * 4;
constexpr int32_t kNoPassValue = -1;
constexpr int32_t kUnknownGain = -1;
constexpr uint32_t kMonoInkSet = 0;
constexpr uint32_t kMaxSeparatedInputCode = 100;
constexpr uint32_t kThreeChannelTag = 3;
constexpr uint32_t kFourChannelTag = 4;

// A mode row without a document-type pass value must carry the record's own per-plane values.
bool OptionBlocksAgree(const EngineInstance& instance) {
  for (uint32_t row = 0; row < kModeRows; ++row) {
    // The two rows' plane values must lie one after the other in the option words: row 1 starts
    // kMaxPlanes words after row 0.
    const uint32_t* block =
        &instance.options.words[CodeOf(OptionWord::PlaneValuesRow0) + kMaxPlanes * row];
    const int32_t pass =
        instance.options.Signed(row == 0 ? OptionWord::DocTypePass0 : OptionWord::DocTypePass1);
    // The comparison is bytewise, which works because both sides are 32-bit words. Changed values
    // are accepted only if the row's pass value is something other than -1.
    if (instance.callbacks.compareMemory(block, instance.parameters.planeValues,
                                         kPlaneValueBytes) != 0 &&
        pass == kNoPassValue) {
      return false;
    }
  }
  return true;
}

// Fill mode (word 24) and fill flags (word 25): the allowed pairs, and the flag a mode of 1 sets.
bool ApplyFillRule(SeparationOptions& options) {
  const int32_t mode = options.Signed(OptionWord::FillMode);
  uint32_t& flags = options[OptionWord::FillFlags];
  // The flags are taken by reference because the rule may rewrite them. A mode of -1 is valid only
  // with flags 0.
  switch (flags) {
    case 0:
      return mode == -1 || mode == 1;
    case 1:
    case 3:
      if (mode < 0 || mode > 2) return false;
      // For mode 1, flags 1 become 0 and flags 3 become 2. Both results are pairs that the other
      // cases accept with mode 1, so applying the rule again changes nothing.
      if (mode == 1) flags = flags == 1 ? 0 : 2;
      return true;
    case 2:
      return mode == 1;
    default:
      return false;
  }
}

SetupPipeline DescribePipeline(const LinePipeline* pipeline) {
  // Without a pipeline the view stays zeroed with exists false, so the builders that take it need
  // no pointer to test.
  SetupPipeline view{};
  if (!pipeline) return view;
  view.exists = true;
  view.colourStageKind = pipeline->colorStage ? pipeline->colorStage->kind : 0;
  view.colourTableTag = ColorTableTagForStage(pipeline->colorStage);
  view.gridPoints = StageGridPoints(pipeline->colorStage);
  view.holder = pipeline->halftoneHolder;
  return view;
}

// Scale code 0x20001 halves the input pixels; only separation into ink planes can do that.
bool HalfScaleAllowed(const EngineInstance& instance, const HalftoneSetup* setup,
                      const LinePipeline* pipeline) {
  // Any other scale code passes without further tests. For half scale a missing setup is
  // acceptable, as when only a SLUT is built, but a missing pipeline is not.
  if (instance.outputFormat.scaleCode != ZAV_SCALE_HALF) return true;
  const uint32_t tag = pipeline ? ColorTableTagForStage(pipeline->colorStage) : 0;
  return (!setup || !setup->directTable) && !instance.options.FillOn() &&
         instance.options.BlankClearingSelector() == 0 && pipeline &&
         (tag == kThreeChannelTag || tag == kFourChannelTag) &&
         instance.inputFormat.inputCode <= kMaxSeparatedInputCode;
}

uint32_t BindHalftoning(const EngineInstance& instance, const InkSetRecord* inkSet,
                        LinePipeline* pipeline, const HalftoneSetup* setup) {
  if (!pipeline) return CodeOf(BuildError::NotBound);
  // Without a setup, null tables are passed on and AttachColorTables decides whether the stage
  // accepts that.
  ConverterHandle* first = setup ? setup->converter[0] : nullptr;
  ConverterHandle* second = setup ? setup->converter[1] : nullptr;
  DirectInkTable* direct = setup ? setup->directTable : nullptr;
  if (!AttachColorTables(pipeline->colorStage, first, second, direct)) {
    return CodeOf(BuildError::NotBound);
  }
  HalftoneStageHolder* holder = pipeline->halftoneHolder;
  if (!holder || holder->kind != kHalftoneHolderKind) return CodeOf(BuildError::NotBound);
  // Colour tables are attached before the dot sets are bound. A refusal of either, or a holder of
  // another kind, gives the same NotBound code.
  if (!BindDotSets(holder->stage, setup, inkSet, instance.pool)) {
    return CodeOf(BuildError::NotBound);
  }
  const uint32_t method = instance.outputFormat.halftone;
  // Only these two halftone methods need error diffusion state; for others binding is complete at
  // this point.
  if (method == CodeOf(HalftoneMode::DiffuseMode5) ||
      method == CodeOf(HalftoneMode::DiffuseMode6)) {
    if (CreateErrorDiffusionForPipeline(
            holder, pipeline->colorStage->kind, StageSampleBytes(pipeline->colorStage),
            pipeline->planeLines, pipeline->randomState, &instance.inputFormat,
            &instance.outputFormat, inkSet, instance.pool) != 0) {
      return CodeOf(BuildError::NoDiffusion);
    }
  }
  return 0;
}

// The gain pair of mode row 0's colour table where it agrees with the row's own values.
void StoreGainPair(EngineInstance& instance, const ParameterSet& params) {
  // Both gains are set to unknown first, so an early return leaves a defined pair.
  instance.gainAt0 = instance.gainAt255 = kUnknownGain;
  if (params.rowCount < 1 || !params.colorTable[0]) return;
  // The table holds separate gains for colour and for mono printing; the ink set decides which
  // pair counts.
  const GainPair pair = instance.outputFormat.inkSet != kMonoInkSet
                            ? params.colorTable[0]->colourGain
                            : params.colorTable[0]->monoGain;
  const SelectedMode* row = params.selected[0];
  // Without a selected row the expected gains are 0. Each side is judged alone: a table pair of 12
  // and 8 against a row of 12 and 9 stores 12 and -1.
  const int32_t want0 = row ? row->gainAt0 : 0;
  const int32_t want255 = row ? row->gainAt255 : 0;
  instance.gainAt0 = pair.first == want0 ? pair.first : kUnknownGain;
  instance.gainAt255 = pair.second == want255 ? pair.second : kUnknownGain;
}

void FillPlaneChannelValues(ChannelValuePair (&pairs)[kMaxPlanes], const ParameterSet* params,
                            const InkSetRecord* inks) {
  // All pairs start as -1, which remains the value of planes beyond the ink set's count and of the
  // whole array when a source is missing.
  for (ChannelValuePair& pair : pairs) pair = {-1, -1};
  if (!params || params->rowCount < 1 || !params->dotSeparation[0] || !inks) return;
  const int32_t planes = inks->PlaneCount();
  if (planes < 1 || planes > kMaxPlanes) return;
  for (int32_t p = 0; p < planes; ++p) {
    // The array is indexed by plane, while the source is asked by ink id, so the ink list
    // translates one into the other.
    const int32_t ink = inks->inkList->ids[p];
    pairs[p] = {GetChannelValueA(params->dotSeparation[0], ink),
                GetChannelValueB(params->dotSeparation[0], ink)};
  }
}

}  // namespace

uint32_t BuildInstanceObjects(EngineInstance* instance) {
  if (!instance) return CodeOf(BuildError::NoInstance);
  EngineInstance& I = *instance;
  // A finished instance, one that skipped step 1 and one already built are refused with separate
  // codes, so the build runs at most once to success.
  if (I.flags & kCreated) return CodeOf(BuildError::AlreadyCreated);
  if (!(I.flags & kStepOneDone)) return CodeOf(BuildError::StepOneNotDone);
  if (I.flags & kReady) return CodeOf(BuildError::AlreadyBuilt);
  if (!OptionBlocksAgree(I)) return CodeOf(BuildError::OptionBlockDiffers);
  // Must come before the builders below, because it may change the fill flags that they read
  // through the options.
  if (!ApplyFillRule(I.options)) return CodeOf(BuildError::FillOptions);

  MemoryPool* pool = I.pool;
  InkSetRecord* inkSet = nullptr;
  // This call delivers two results: the parameter set as its return value and the ink set through
  // its first argument.
  ParameterSet* params =
      BuildParameterSet(&inkSet, I.outputFormat, I.parameters, I.options, I.callbacks, pool);
  if (!params) return CodeOf(BuildError::NoParameterSet);

  const bool halftoning = (I.modeBits & ZAV_MODE_HALFTONE) != 0;
  LinePipeline* pipeline = nullptr;
  // The SLUT needs a pipeline too, though only as a description; without halftoning it is given up
  // again further down.
  if (I.modeBits & (ZAV_MODE_HALFTONE | ZAV_MODE_SLUT)) {
    pipeline =
        BuildLinePipeline(&I.inputFormat, &I.outputFormat, &I.parameters, &I.options, inkSet, pool);
    if (!pipeline) return CodeOf(BuildError::NoPipeline);
  }
  // Taken while the pipeline exists, since both the setup and the SLUT are built from this view.
  const SetupPipeline pipelineView = DescribePipeline(pipeline);
  const SetupInputs inputs{&I.outputFormat, &I.parameters, &I.options,
                           &I.callbacks,    inkSet,        kDutyFactorKey};
  HalftoneSetup* setup = nullptr;
  if (halftoning) {
    setup = BuildHalftoneSetup(params, pipelineView, inputs, pool);
    if (!setup) return CodeOf(BuildError::NoHalftoneSetup);
  }
  const BlobInputs blobInputs{params, inputs, pool};
  SlutBlobRecord* slut = nullptr;
  if (I.modeBits & ZAV_MODE_SLUT) {
    slut = BuildSlutRecord(blobInputs, pipelineView);
    if (!slut) return CodeOf(BuildError::NoSlut);
  }
  // Can be decided only now, because the answer depends on the setup's direct table and the
  // pipeline's colour stage.
  if (!HalfScaleAllowed(I, setup, pipeline)) return CodeOf(BuildError::HalfScaleRefused);
  HalftoneParameterBlob* blob = nullptr;
  if (I.modeBits & ZAV_MODE_PARAMETER_BLOB) {
    blob = BuildHalftoneParameterBlob(blobInputs);
    if (!blob) return CodeOf(BuildError::NoParameterBlob);
  }
  // Binding needs both the pipeline and the setup, and both are certain to exist when halftoning
  // was requested.
  if (halftoning) {
    const uint32_t bound = BindHalftoning(I, inkSet, pipeline, setup);
    if (bound != 0) return bound;
  } else {
    // Only the pipeline record goes: its parts stay in the pool until deletion.
    if (FreeBlock(pool, pipeline) != 0) return CodeOf(BuildError::PipelineNotFreed);
    // The instance then ends up without a pipeline, which is how the exports recognise that there
    // is no stage to work with.
    pipeline = nullptr;
  }

  // This and the next call read the parameter set, so they must run before it is freed.
  StoreGainPair(I, *params);
  FillPlaneChannelValues(I.planeChannelValues, params, inkSet);
  if (FreeParameterSet(params) != 0) return CodeOf(BuildError::ParameterSetNotFreed);
  if (FreeBlock(pool, I.parameters.densityBlock) != 0)
    return CodeOf(BuildError::DensityBlockNotFreed);
  // Each pointer is nulled as soon as its block is freed, so a failure at a later block leaves no
  // pointer to freed memory in the record.
  I.parameters.densityBlock = nullptr;
  if (FreeBlock(pool, I.parameters.inkCurveBlock) != 0)
    return CodeOf(BuildError::InkCurveBlockNotFreed);
  I.parameters.inkCurveBlock = nullptr;
  if (FreeBlock(pool, I.parameters.directInkBlock) != 0) {
    return CodeOf(BuildError::DirectInkBlockNotFreed);
  }
  I.parameters.directInkBlock = nullptr;

  // Every step has succeeded: only now does the instance hold its objects.
  I.inkSet = inkSet;
  I.slutRecord = slut;
  I.pipeline = pipeline;
  I.halftoneBlob = blob;
  I.halftoneSetup = setup;
  // Opens the exports that test Ready(). The created flag is set separately by ZAV_CreateInstance
  // after this function has returned 0.
  I.flags |= kReady;
  return 0;
}

}  // namespace zav
