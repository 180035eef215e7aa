// One engine instance: everything it knows about one print configuration.
#pragma once

#include <stdint.h>

#include "core/options.h"
#include "core/pool.h"
#include "zav.h"

namespace zav {
struct InkSetRecord;
struct LinePipeline;
struct SlutBlobRecord;
struct HalftoneParameterBlob;
struct HalftoneSetup;

enum InstanceFlag : uint32_t {
  kCreated = 1,  // ZAV_CreateInstance returned 0
  kStepOneDone = 2,
  kReady = 8,  // creation step 2 done
};

// The two channel values of the dot-separation source, per plane.
struct ChannelValuePair {
  int32_t a;
  int32_t b;
};

enum class CreateError : uint32_t {
  NullArgument = 20001,
  MissingCallback = 20002,
  NoPoolRecord = 20003,
  NoInstance = 20004,
  RecordNotCopied = 20005,
};

enum class CreateRecordedError : uint32_t {
  MissingCallback = 9021,
  NoPoolRecord = 9022,
};

enum class RecordCopyError : uint32_t {
  DensityBlock = 9051,
  InkCurveBlock = 9052,
  DirectInkBlock = 9053,
};

}  // namespace zav

// Object pointers stay null until creation step 2 has built everything.
struct EngineInstance {
  zav::MemoryPool* pool;
  zav::InkSetRecord* inkSet;
  zav::LinePipeline* pipeline;
  zav::SlutBlobRecord* slutRecord;
  zav::HalftoneParameterBlob* halftoneBlob;
  int32_t gainAt0;  // the gain pair of mode row 0's colour table where the row agrees, else -1
  int32_t gainAt255;
  zav::ChannelValuePair planeChannelValues[zav::kMaxPlanes];
  zav::HalftoneSetup* halftoneSetup;
  InputFormat inputFormat;
  OutputFormat outputFormat;
  ParameterRecord parameters;
  ClientCallbacks callbacks;
  uint32_t modeBits;
  zav::SeparationOptions options;
  uint32_t flags;

  bool Ready() const { return (flags & zav::kReady) != 0; }
};

namespace zav {

// Creation step 1: the pool, the instance as its first block, the copied arguments and the option
// words. 0 or a CreateError; on failure nothing is left allocated.
uint32_t AllocateInstance(EngineInstance** out, const InputFormat* input,
                          const OutputFormat* output, const ParameterRecord* record,
                          const ClientCallbacks* callbacks, uint32_t modeBits);

// Deep copy of the adjustment record: its three variable blocks go into the pool.
uint32_t CopyParameterRecord(ParameterRecord& destination, const ParameterRecord& source,
                             const ClientCallbacks& callbacks, MemoryPool* pool);

// The length of each variable block, read from its own first bytes; 0 for an invalid block A.
uint64_t DensityBlockLength(const uint8_t* block);
uint64_t InkCurveBlockLength(const uint8_t* block);
uint64_t DirectInkBlockLength(const uint8_t* block);

void WriteDefaultRecord(ParameterRecord& record);

}  // namespace zav
