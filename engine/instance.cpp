/*
 * Carries out the first creation step and defines how the adjustment record is defaulted, measured
 * and copied. AllocateInstance checks the arguments and callbacks, opens a memory pool, places the
 * instance in it, copies the record and derives the option words from those copies. The record's
 * three variable blocks carry their length in their own first bytes, and the copies live in the
 * pool. Whatever fails after the pool exists is undone by destroying the pool. The step-one flag
 * set at the end is what BuildInstanceObjects requires before it goes on.
 */
#include "engine/instance.h"

#include "core/callbacks.h"
#include "core/last_error.h"

namespace zav {
namespace {

constexpr int32_t kDefaultColourGamma = -1;
constexpr int32_t kDefaultLevelGamma = 220;  // gamma x 100, record word 9
constexpr int kLevelGammaIndex = 2;          // word 9 within words 7-15
constexpr int32_t kNeutralPlaneValue = 1024;
constexpr int32_t kNoSecondDocType = -1;
constexpr int32_t kNoTableVariant = -1;

constexpr uint8_t kDensityShortForm = 0x20;  // u8 length follows
constexpr uint8_t kDensityLongForm = 0x30;   // u16 length follows

// Walks a contiguous range of slots, so a slot inserted between the two ends becomes required
// without a change here.
bool HasRequiredCallbacks(const ClientCallbacks& callbacks) {
  for (int slot = static_cast<int>(CallbackSlot::Copy);
       slot <= static_cast<int>(CallbackSlot::ToInteger); ++slot) {
    if (!CallbackAt(callbacks, static_cast<CallbackSlot>(slot))) return false;
  }
  return true;
}

// Copies length bytes of a host block into a new block of the pool; null on failure.
uint8_t* CopyBlock(const uint8_t* block, uint64_t length, const ClientCallbacks& callbacks,
                   MemoryPool* pool) {
  // The copy callback takes a 32-bit length; a longer block would be cut short by the cast below.
  if (length > UINT32_MAX) return nullptr;
  auto* copy = static_cast<uint8_t*>(AllocateBlock(pool, length));
  if (copy) callbacks.copy(copy, block, static_cast<uint32_t>(length));
  return copy;
}

void SetCreationOptions(SeparationOptions& options, const ParameterRecord& record,
                        const OutputFormat& output) {
  for (uint32_t plane = 0; plane < kMaxPlanes; ++plane) {
    // Both mode rows start with the record's own values, which is the state OptionBlocksAgree
    // later compares against.
    const auto value = static_cast<uint32_t>(record.planeValues[plane]);
    options.At(OptionWord::PlaneValuesRow0, plane) = value;
    options.At(OptionWord::PlaneValuesRow1, plane) = value;
  }
  options[OptionWord::DocTypePass0] = output.docType;
  // The record's default of -1 means that the second row has no document-type pass value.
  options[OptionWord::DocTypePass1] = static_cast<uint32_t>(record.secondDocType);
  constexpr uint32_t kNone = UINT32_MAX;  // -1
  // Mode -1 with flags 0 is a pair that ApplyFillRule accepts, so untouched options get through
  // step 2.
  options[OptionWord::FillMode] = kNone;
  options[OptionWord::FillFlags] = 0;
  // Fill plane, weights, caps, limit and floor.
  for (uint32_t word = CodeOf(OptionWord::FillPlane); word <= CodeOf(OptionWord::FillFloor);
       ++word) {
    options.words[word] = kNone;
  }
  options[OptionWord::FillUpperClamp] = 0;
  options[OptionWord::FillLowerClamp] = 0;
  for (uint32_t word = CodeOf(OptionWord::FillParameters);
       word < CodeOf(OptionWord::FillParameterLast); ++word) {
    options.words[word] = kNone;
  }
  for (uint32_t i = 0; i < 4; ++i) options.At(OptionWord::FillOtherFactors, i) = 0;
  for (uint32_t i = 0; i < 2 * kMaxPlanes; ++i) options.At(OptionWord::LowInkThresholds, i) = 0;
  options[OptionWord::PlaneLineMerge] = kNone;
}

}  // namespace

void WriteDefaultRecord(ParameterRecord& record) {
  // Everything is zeroed first, so a field not named below defaults to 0 and its pointers to null.
  record = ParameterRecord{};
  record.colourGamma = kDefaultColourGamma;
  record.levelAdjust[kLevelGammaIndex] = kDefaultLevelGamma;
  for (int32_t& value : record.planeValues) value = kNeutralPlaneValue;
  record.tableVariant0 = 0;
  record.secondDocType = kNoSecondDocType;
  record.tableVariant1 = kNoTableVariant;
}

// The length counts the header as well. Short form: a second byte of 16 gives 16 + 2 = 18. Long
// form: bytes 0x00 0x01 after the tag give 256 + 3 = 259. Any other tag gives 0, which the copy
// refuses.
uint64_t DensityBlockLength(const uint8_t* block) {
  if (block[0] == kDensityShortForm) return uint64_t{block[1]} + 2;
  if (block[0] == kDensityLongForm) return (uint64_t{block[1]} | uint64_t{block[2]} << 8) + 3;
  return 0;
}

// The first four bytes, lowest first, already hold the total length, so no header size is added:
// 0x10 0x01 0x00 0x00 gives 272.
uint64_t InkCurveBlockLength(const uint8_t* block) {
  return uint64_t{block[0]} | uint64_t{block[1]} << 8 | uint64_t{block[2]} << 16 |
         uint64_t{block[3]} << 24;
}

// One byte per plane and entry after a four-byte header; byte 1 plays no part in the length. With
// 4 planes and entry bytes 0x00 0x01 the result is 4 x 256 + 4 = 1028.
uint64_t DirectInkBlockLength(const uint8_t* block) {
  const uint64_t planes = block[0];
  const uint64_t entries = uint64_t{block[2]} | uint64_t{block[3]} << 8;
  return planes * entries + 4;
}

uint32_t CopyParameterRecord(ParameterRecord& destination, const ParameterRecord& source,
                             const ClientCallbacks& callbacks, MemoryPool* pool) {
  // The plain assignment also brings over the host's block pointers. They are nulled at once so
  // that undo can only hand pool copies to FreeBlock, never the host's memory.
  destination = source;
  destination.densityBlock = nullptr;
  destination.inkCurveBlock = nullptr;
  destination.directInkBlock = nullptr;
  auto undo = [&](RecordCopyError code) {
    FreeBlock(pool, destination.densityBlock);
    FreeBlock(pool, destination.inkCurveBlock);
    FreeBlock(pool, destination.directInkBlock);
    // After a failure the destination keeps its plain fields but no pointer to a freed block.
    destination.densityBlock = destination.inkCurveBlock = destination.directInkBlock = nullptr;
    return CodeOf(code);
  };
  if (source.densityBlock) {
    const uint64_t length = DensityBlockLength(source.densityBlock);
    if (length == 0) return undo(RecordCopyError::DensityBlock);
    destination.densityBlock = CopyBlock(source.densityBlock, length, callbacks, pool);
    if (!destination.densityBlock) return undo(RecordCopyError::DensityBlock);
  }
  if (source.inkCurveBlock) {
    destination.inkCurveBlock =
        CopyBlock(source.inkCurveBlock, InkCurveBlockLength(source.inkCurveBlock), callbacks, pool);
    if (!destination.inkCurveBlock) return undo(RecordCopyError::InkCurveBlock);
  }
  if (source.directInkBlock) {
    destination.directInkBlock = CopyBlock(
        source.directInkBlock, DirectInkBlockLength(source.directInkBlock), callbacks, pool);
    if (!destination.directInkBlock) return undo(RecordCopyError::DirectInkBlock);
  }
  return 0;
}

uint32_t AllocateInstance(EngineInstance** out, const InputFormat* input,
                          const OutputFormat* output, const ParameterRecord* record,
                          const ClientCallbacks* callbacks, uint32_t modeBits) {
  // Only the record may be null. *out is cleared after this test, so it is left untouched when an
  // argument is missing.
  if (!out || !input || !output || !callbacks) return Refuse(CreateError::NullArgument);
  *out = nullptr;
  if (!HasRequiredCallbacks(*callbacks)) {
    // A missing callback and a failed pool are also stored as the last error, under numbers
    // different from the returned ones.
    RecordError(CodeOf(CreateRecordedError::MissingCallback));
    return Refuse(CreateError::MissingCallback);
  }
  // Declared at function level because record may point to it until the copy below is made.
  ParameterRecord defaults;
  if (!record) {
    WriteDefaultRecord(defaults);
    record = &defaults;
  }
  MemoryPool* pool = CreatePool(callbacks->allocate, callbacks->free);
  if (!pool) {
    RecordError(CodeOf(CreateRecordedError::NoPoolRecord));
    return Refuse(CreateError::NoPoolRecord);
  }
  // The instance lies in the pool it will own, so DestroyPool is the whole clean-up on the failure
  // paths below.
  auto* instance = New<EngineInstance>(pool);
  if (!instance) {
    DestroyPool(pool);
    return Refuse(CreateError::NoInstance);
  }
  instance->flags = 0;
  instance->inputFormat = *input;
  instance->outputFormat = *output;
  instance->callbacks = *callbacks;
  if (CopyParameterRecord(instance->parameters, *record, *callbacks, pool) != 0) {
    DestroyPool(pool);
    return Refuse(CreateError::RecordNotCopied);
  }
  instance->modeBits = modeBits;
  // Reads the instance's own copies, so the record and the output format must be in place before
  // this call.
  SetCreationOptions(instance->options, instance->parameters, instance->outputFormat);
  instance->flags |= kStepOneDone;
  instance->pool = pool;
  *out = instance;
  return 0;
}

}  // namespace zav
