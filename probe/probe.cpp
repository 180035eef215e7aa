// Test-only functions that reach past the exports: option words that no export sets, the
// last-error word and the halftone-parameter blob. Built into a library that is never installed.
#include "blobs/blob_records.h"  // IWYU pragma: keep
#include "core/last_error.h"
#include "engine/instance.h"
#include "engine/instance_build.h"
#include "zav.h"

extern "C" {

// ZAV_CreateInstance with option word edits[2i] set to edits[2i + 1] between the two steps.
// 0, or the failing step's own code.
ZAV_API uint32_t probe_create(EngineInstance** out, const InputFormat* input,
                              const OutputFormat* output, const ParameterRecord* record,
                              const ClientCallbacks* callbacks, uint32_t modeBits,
                              const uint32_t* edits, uint32_t editCount) {
  const uint32_t stepOne = zav::AllocateInstance(out, input, output, record, callbacks, modeBits);
  if (stepOne != 0) return stepOne;
  for (uint32_t i = 0; edits && i < editCount; ++i) {
    const uint32_t word = edits[2 * i];
    if (word < zav::kOptionWordCount) (*out)->options.words[word] = edits[2 * i + 1];
  }
  const uint32_t stepTwo = zav::BuildInstanceObjects(*out);
  if (stepTwo != 0) return stepTwo;
  (*out)->flags |= zav::kCreated;
  return 0;
}

ZAV_API uint32_t probe_last_error(void) { return zav::LastErrorCode(); }

ZAV_API void probe_clear_last_error(void) { zav::ResetLastError(); }

// The instance's halftone-parameter blob record {header, ink map, u32 total size}, or null.
ZAV_API const void* probe_halftone_blob(EngineInstance* instance) {
  return instance ? instance->halftoneBlob : nullptr;
}

}  // extern "C"
