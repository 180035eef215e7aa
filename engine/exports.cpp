// The fifteen exports: each checks its arguments and the instance's state in a fixed order, hands
// the work to one body, and turns the outcome into a code of its own hundred.
#include "blobs/blob_records.h"
#include "core/ink_sets.h"
#include "core/pool.h"
#include "engine/band.h"
#include "engine/instance.h"
#include "engine/instance_build.h"
#include "engine/line_pipeline.h"
#include "halftone/stage.h"
#include "zav.h"

namespace zav {
namespace {

constexpr uint8_t kNoColour = 0xFF;
constexpr int kCountsPerColour = 3;  // dot sizes 1 to 3
// Every colour has one counter per dot size, so a local array of this many values holds a full
// read of the counters.
constexpr int kMaxCounts = kMaxPlanes * kCountsPerColour;
constexpr uint32_t kMaxExponent = 9;
constexpr uint32_t kRoughOutputMode = 1;
// The rough colour query tries this output mode only when the first mode yields no record at all.
constexpr uint32_t kRoughFallbackOutputMode = 34;
constexpr uint32_t kStorePositions = 0;  // a page's own list, as opposed to replacing it in place

// Writes the low byte of every output code; a byte of 0xFF ends the query with 0.
uint32_t WriteColourOrder(const InkSetRecord& inks, uint8_t* out) {
  // The byte is stored before it is tested, so after a result of 0 the entries up to and including
  // the 0xFF one have been overwritten. The caller must go by the return value, not by the array.
  for (int32_t i = 0; i < inks.outputCount; ++i) {
    out[i] = static_cast<uint8_t>(inks.outputCodes[i]);
    if (out[i] == kNoColour) return 0;
  }
  return static_cast<uint32_t>(inks.outputCount);
}

// The test is for zero only, so a negative count passes here; ZAV_GetOutputBufferSize deals with
// that case itself.
bool HasOutputColours(const InkSetRecord* inks) { return inks && inks->outputCount != 0; }

// The stage of a pipeline whose holder is of the kind the exports work with, or null.
HalftoneStageHolder* UsableHolder(const EngineInstance& instance) {
  if (!instance.pipeline) return nullptr;
  HalftoneStageHolder* holder = instance.pipeline->halftoneHolder;
  return holder && holder->kind == kHalftoneHolderKind ? holder : nullptr;
}

// Null stands for three cases at once: no pipeline, no holder of the expected kind, or a holder
// without a stage. Callers therefore report them all under one code.
HalftoneStage* UsableStage(const EngineInstance& instance) {
  HalftoneStageHolder* holder = UsableHolder(instance);
  return holder ? holder->stage : nullptr;
}

// Reads and clears the counters; the number of values, or 0 when there are none to read.
uint32_t ReadCounts(const EngineInstance& instance, uint64_t* out) {
  // A missing stage and a stage without values both come out as 0, which the two count exports
  // turn into their "no counters" code.
  HalftoneStage* stage = UsableStage(instance);
  return stage ? ReadDotCounts(stage, out) : 0;
}

}  // namespace
}  // namespace zav

using namespace zav;

extern "C" {

// Writes the same values that ZAV_CreateInstance uses when it is given no record, so a host can
// start from them and change single fields.
ZAV_API uint32_t ZAV_GetDefaultValue(ParameterRecord* record) {
  if (!record) return ZAV_DEFAULT_NO_RECORD;
  WriteDefaultRecord(*record);
  return ZAV_OK;
}

// Answers without an instance: it builds the ink set record in a pool of its own and drops that
// pool again. Every failure comes back as 0.
ZAV_API uint32_t ZAV_GetOutputColorOrderRough(uint32_t inkSet, uint8_t out[12],
                                              const ClientCallbacks* callbacks) {
  if (!out || !callbacks) return 0;
  MemoryPool* pool = CreatePool(callbacks->allocate, callbacks->free);
  if (!pool) return 0;
  const InkSetRecord* inks = BuildInkSetRecordFromSource(inkSet, kRoughOutputMode, 0, pool);
  // Only a null record leads to the second attempt. A record that exists but has no output colours
  // is kept and gives 0 below.
  if (!inks) inks = BuildInkSetRecordFromSource(inkSet, kRoughFallbackOutputMode, 0, pool);
  // The codes must be copied out before the pool is destroyed, because the record was built with
  // that pool.
  const uint32_t count = HasOutputColours(inks) ? WriteColourOrder(*inks, out) : 0;
  DestroyPool(pool);
  return count;
}

ZAV_API uint32_t ZAV_CreateInstance(EngineInstance** out, const InputFormat* input,
                                    const OutputFormat* output, const ParameterRecord* record,
                                    const ClientCallbacks* callbacks, uint32_t modeBits) {
  // The detailed CreateError is dropped here; the host sees one code for each of the two creation
  // steps.
  if (AllocateInstance(out, input, output, record, callbacks, modeBits) != 0) {
    return ZAV_CREATE_REFUSED;
  }
  // When step 2 fails, *out still points at the instance and its pool still exists, so the host
  // has to pass it to ZAV_DeleteInstance to release the memory. Its ready flag is not set, and
  // exports that test Ready() refuse it.
  if (BuildInstanceObjects(*out) != 0) return ZAV_CREATE_BUILD_FAILED;
  (*out)->flags |= kCreated;
  return ZAV_OK;
}

ZAV_API uint32_t ZAV_DeleteInstance(EngineInstance* instance) {
  if (!instance) return ZAV_OK;
  ResetInkSetTableSource();
  // The instance is itself a block of this pool, so nothing may read it after this call. The
  // pool's own result is passed on as the return code.
  return DestroyPool(instance->pool);
}

ZAV_API uint32_t ZAV_SetDVMFunc(EngineInstance* instance, const DvmCallback* callback) {
  if (!instance) return ZAV_DVM_NO_INSTANCE;
  if (!instance->Ready()) return ZAV_DVM_NOT_READY;
  HalftoneStage* stage = UsableStage(*instance);
  if (!stage) return ZAV_DVM_NO_STAGE;
  // A null callback and a callback with a null function both unregister. The context is then
  // passed as null too, so no old context stays paired with a missing function.
  const bool registering = callback && callback->function;
  if (!SetToneTableCallback(stage, registering ? callback->function : nullptr,
                            registering ? callback->context : nullptr)) {
    return ZAV_DVM_NO_STAGE;
  }
  return ZAV_OK;
}

ZAV_API uint32_t ZAV_StartPage(EngineInstance* instance, const int32_t* positions) {
  if (!instance) return ZAV_START_NO_INSTANCE;
  if (!instance->Ready()) return ZAV_START_NOT_READY;
  HalftoneStageHolder* holder = UsableHolder(*instance);
  // A holder that passed UsableHolder proves that instance->pipeline is not null, which the
  // randomState access below depends on.
  if (!holder) return ZAV_START_REFUSED;
  if (!PreparePage(holder->stage, positions, kStorePositions, instance->pool)) {
    return ZAV_START_REFUSED;
  }
  // Noise is reset only after the page's positions have been accepted; a refusal there leaves this
  // step undone.
  if (!ResetPlaneNoiseForPage(holder, instance->pipeline->randomState)) {
    return ZAV_START_REFUSED;
  }
  return ZAV_OK;
}

ZAV_API uint32_t ZAV_ResetSwitchingPos(EngineInstance* instance, const int32_t* positions) {
  if (!instance) return ZAV_RESET_NO_INSTANCE;
  HalftoneStage* stage = UsableStage(*instance);
  // There is no Ready() test, but the pipeline pointer stays null until step 2 has finished, so an
  // unfinished instance is refused here as well. A stage without a schedule has no positions to
  // reset.
  if (!stage || !stage->schedule) return ZAV_RESET_REFUSED;
  return ResetSwitchingPositions(stage, positions) ? ZAV_OK : ZAV_RESET_REFUSED;
}

ZAV_API uint32_t ZAV_EndPage(EngineInstance* instance) {
  return instance ? ZAV_OK : ZAV_END_NO_INSTANCE;
}

ZAV_API uint32_t ZAV_Halftone(EngineInstance* instance, uint8_t** outputRows, uint32_t* anyDot,
                              const void* const* inputRows, const uint8_t* const* attributeRows,
                              int32_t width, int32_t x, uint32_t lines, int32_t firstLine) {
  if (!instance) return ZAV_HALFTONE_NO_INSTANCE;
  const uint32_t code = HalftoneBand(instance->pipeline, outputRows, anyDot, inputRows,
                                     attributeRows, width, x, lines, firstLine);
  // Any non-zero band code becomes the same failure code, so the detail does not reach the host.
  return code != 0 ? ZAV_HALFTONE_FAILED : ZAV_OK;
}

ZAV_API uint32_t ZAV_ConvertColor(EngineInstance* instance, uint8_t** outputRows,
                                  uint32_t* writtenStart, uint32_t* writtenCount,
                                  const void* const* inputRows, const uint8_t* const* attributeRows,
                                  int32_t width, int32_t x, uint32_t lines, int32_t firstLine) {
  if (!instance) return ZAV_CONVERT_NO_INSTANCE;
  const uint32_t code = ConvertColorBand(instance->pipeline, outputRows, writtenStart, writtenCount,
                                         inputRows, attributeRows, width, x, lines, firstLine);
  return code != 0 ? ZAV_CONVERT_FAILED : ZAV_OK;
}

ZAV_API uint32_t ZAV_GetOutputColorOrder(EngineInstance* instance, uint8_t out[12]) {
  if (!instance || !out || !HasOutputColours(instance->inkSet) || !instance->Ready()) return 0;
  return WriteColourOrder(*instance->inkSet, out);
}

ZAV_API uint32_t ZAV_GetOutputBufferSize(EngineInstance* instance, uint32_t out[12]) {
  if (!instance || !out) return ZAV_BUFFER_NO_ARGUMENT;
  if (!instance->Ready()) return ZAV_BUFFER_NOT_READY;
  if (!HasOutputColours(instance->inkSet)) return ZAV_BUFFER_NO_INKS;
  const int32_t colours = instance->inkSet->outputCount;
  // A negative count ends the call successfully with nothing written.
  if (colours < 0) return ZAV_OK;
  const uint32_t rowBytes =
      instance->pipeline ? OutputRowBytes(instance->pipeline->halftoneHolder) : 0;
  // Every colour gets the same row size. With a size of 0, for example when the instance kept no
  // pipeline because halftoning was not requested, out[0] is set to 0 and the call fails in the
  // first round.
  for (int32_t i = 0; i < colours && i < kMaxPlanes; ++i) {
    out[i] = rowBytes;
    if (rowBytes == 0) return ZAV_BUFFER_NO_ROWS;
  }
  return ZAV_OK;
}

ZAV_API uint32_t ZAV_GetDotCount(EngineInstance* instance, uint32_t out[36], uint32_t exponent) {
  if (!instance || !out) return ZAV_COUNT_NO_ARGUMENT;
  // The exponent is tested before the counters are read, since reading clears them and a bad
  // argument must not cost the host its counts.
  if (exponent > kMaxExponent) return ZAV_COUNT_BAD_EXPONENT;
  uint64_t counts[kMaxCounts] = {};
  const uint32_t n = ReadCounts(*instance, counts);
  if (n == 0) return ZAV_COUNT_NO_COUNTERS;
  uint64_t divisor = 1;
  for (uint32_t i = 0; i < exponent; ++i) divisor *= 10;
  uint32_t result = ZAV_OK;
  // With exponent 3 the divisor is 1000: a count of 1499 gives (1499 + 500) / 1000 = 1 and 1500
  // gives 2. With exponent 0 the divisor is 1, half of it is 0, and the count is unchanged.
  for (uint32_t k = 0; k < n && k < kMaxCounts; ++k) {
    // Half up; the sum cannot wrap since a count of that size would take centuries to print.
    const uint64_t rounded = (counts[k] + divisor / 2) / divisor;
    if (rounded > UINT32_MAX) {
      // A value that does not fit is capped and the loop goes on, so the other entries are still
      // usable. The counters are already cleared by then, so a second call with a larger exponent
      // does not bring the exact value back.
      out[k] = UINT32_MAX;
      result = ZAV_COUNT_OVERFLOW;
    } else {
      out[k] = static_cast<uint32_t>(rounded);
    }
  }
  return result;
}

ZAV_API uint32_t ZAV_GetDotCount64(EngineInstance* instance, uint64_t out[36]) {
  if (!instance || !out) return ZAV_COUNT64_NO_ARGUMENT;
  // The values go straight into the host's array, unscaled, and are cleared by the read just as in
  // ZAV_GetDotCount; a host that calls both gets each count from one of them only.
  return ReadCounts(*instance, out) == 0 ? ZAV_COUNT64_NO_COUNTERS : ZAV_OK;
}

ZAV_API uint32_t ZAV_GetSlut(EngineInstance* instance, uint64_t* address, uint32_t* size) {
  if (!instance) return ZAV_SLUT_NO_INSTANCE;
  if (!instance->Ready()) return ZAV_SLUT_NOT_READY;
  // An instance created without the SLUT mode bit has no record and ends here, under the same code
  // as a missing output pointer. On success the host gets the address of the instance's own data,
  // not a copy, so it must not be used after ZAV_DeleteInstance.
  if (!instance->slutRecord || !address || !size) return ZAV_SLUT_NONE;
  *address = reinterpret_cast<uintptr_t>(instance->slutRecord->blob);
  *size = instance->slutRecord->size;
  return ZAV_OK;
}

}  // extern "C"
