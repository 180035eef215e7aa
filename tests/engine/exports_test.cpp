// The exports as a host meets them before any resource is read: defaults, refused arguments and
// the record copy of creation step 1.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/last_error.h"
#include "engine/instance.h"
#include "host/callbacks.h"
#include "zav.h"

namespace {

using zav::host::Ledger;

TEST(DefaultValues, OverwriteTheWholeRecord) {
  // Filling with 0xFF makes an unwritten word read as -1, so the words expected to be 0, 220 or
  // 1024 must come from the call.
  std::vector<uint8_t> bytes(sizeof(ParameterRecord), 0xFF);
  auto* record = reinterpret_cast<ParameterRecord*>(bytes.data());
  ASSERT_EQ(ZAV_GetDefaultValue(record), 0u);
  // Reads the record as 32-bit words by position, so word 9 is bytes 36 to 39. The expectations
  // therefore pin the record's layout as well as its values.
  auto word = [&](int n) {
    int32_t value;
    std::memcpy(&value, bytes.data() + 4 * n, 4);
    return value;
  };
  EXPECT_EQ(word(0), -1);
  for (int n = 1; n <= 8; ++n) EXPECT_EQ(word(n), 0) << n;
  EXPECT_EQ(word(9), 220);
  for (int n = 10; n <= 19; ++n) EXPECT_EQ(word(n), 0) << n;  // words 16-19 hold two null pointers
  for (int n = 20; n <= 31; ++n) EXPECT_EQ(word(n), 1024) << n;
  EXPECT_EQ(word(32), 0);
  EXPECT_EQ(word(33), 0);
  EXPECT_EQ(word(34), 0);
  EXPECT_EQ(word(35), -1);
  EXPECT_EQ(word(36), -1);
  EXPECT_EQ(ZAV_GetDefaultValue(nullptr), 101u);
}

TEST(Exports, RefuseANullInstanceWithTheirOwnCodes) {
  uint8_t order[12];
  uint32_t sizes[12], counts[36], start, count;
  uint64_t counts64[36], address;
  EXPECT_EQ(ZAV_SetDVMFunc(nullptr, nullptr), 301u);
  EXPECT_EQ(ZAV_ResetSwitchingPos(nullptr, nullptr), 501u);
  EXPECT_EQ(ZAV_StartPage(nullptr, nullptr), 601u);
  EXPECT_EQ(ZAV_Halftone(nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 1, 0), 701u);
  EXPECT_EQ(ZAV_ConvertColor(nullptr, nullptr, &start, &count, nullptr, nullptr, 0, 0, 1, 0), 801u);
  EXPECT_EQ(ZAV_EndPage(nullptr), 901u);
  EXPECT_EQ(ZAV_GetOutputBufferSize(nullptr, sizes), 1001u);
  EXPECT_EQ(ZAV_GetDotCount(nullptr, counts, 0), 1201u);
  EXPECT_EQ(ZAV_GetDotCount64(nullptr, counts64), 1301u);
  EXPECT_EQ(ZAV_GetSlut(nullptr, &address, &start), 1401u);
  // This export returns a number of planes instead of an error code, so 0 means that there are
  // none.
  EXPECT_EQ(ZAV_GetOutputColorOrder(nullptr, order), 0u);
  EXPECT_EQ(ZAV_DeleteInstance(nullptr), 0u);
}

// TearDown requires every block to be back with the host, so a test that creates an instance must
// delete it. The last error is reset as well because it outlives a test and keeps its first code.
class Creation : public ::testing::Test {
 protected:
  void SetUp() override {
    callbacks = zav::host::StandardCallbacks();
    zav::host::ResetMemoryLedger();
    zav::ResetLastError();
  }
  void TearDown() override { EXPECT_EQ(Ledger().liveBlocks, 0u) << "a block did not come back"; }

  ClientCallbacks callbacks{};
  InputFormat input{3, 1, 3, 0, 64};
  OutputFormat output{1, 0, 0, 0, 3, 600, 600, 2, 0, 1, 0};
};

TEST_F(Creation, ChecksPointersBeforeAnythingElse) {
  // The address of input is only a non-null marker, never used as an instance. It shows whether a
  // refused call wrote to the caller's pointer.
  EngineInstance* instance = reinterpret_cast<EngineInstance*>(&input);
  EXPECT_EQ(ZAV_CreateInstance(&instance, nullptr, &output, nullptr, &callbacks, 0), 201u);
  EXPECT_EQ(instance, reinterpret_cast<EngineInstance*>(&input)) << "*out was written";
  EXPECT_EQ(ZAV_CreateInstance(nullptr, &input, &output, nullptr, &callbacks, 0), 201u);
  EXPECT_EQ(zav::LastErrorCode(), 0u);
}

TEST_F(Creation, NeedsEveryEntryFromCopyToNumberConversion) {
  for (int slot = 5; slot <= 12; ++slot) {
    // Needed in each round: the first recorded code stays, so a 9021 from the previous slot would
    // satisfy the check even if this slot recorded nothing.
    zav::ResetLastError();
    ClientCallbacks missing = callbacks;
    // Treats the callback table as a row of pointers, so the order of its entries matters: slot 5
    // is the sixth pointer.
    reinterpret_cast<void**>(&missing)[slot] = nullptr;
    EngineInstance* instance = reinterpret_cast<EngineInstance*>(&input);
    EXPECT_EQ(ZAV_CreateInstance(&instance, &input, &output, nullptr, &missing, 0), 201u) << slot;
    // Unlike a null format argument, a missing callback clears the caller's pointer before the
    // call returns.
    EXPECT_EQ(instance, nullptr);
    EXPECT_EQ(zav::LastErrorCode(), 9021u);
  }
  ClientCallbacks noMemory = callbacks;
  noMemory.free = nullptr;
  EngineInstance* instance = nullptr;
  // Without this reset the 9021 left by the loop would hide the 9022. Both cases return 201, so
  // only the recorded code tells them apart.
  zav::ResetLastError();
  EXPECT_EQ(ZAV_CreateInstance(&instance, &input, &output, nullptr, &noMemory, 0), 201u);
  EXPECT_EQ(zav::LastErrorCode(), 9022u);
}

// Step 1 alone: the record's blocks are copied by the lengths in their own first bytes.
struct BlockCase {
  const char* why;
  std::vector<uint8_t> densityBlock;
  std::vector<uint8_t> directBlock;
  // Whole lengths, leading bytes included; 0 means that no copy is expected.
  uint64_t densityLength;
  uint64_t directLength;
  uint32_t code;
};

TEST_F(Creation, CopiesTheRecordBlocksByTheirOwnLengths) {
  std::vector<uint8_t> longForm(259, 0x11);
  // After 0x30 the length takes two bytes, low byte first: 0x00, 0x01 is 256, and with the 3
  // leading bytes the block is 259 long. The short form, 0x20, has a single length byte, so 0x05
  // gives 2 + 5 = 7.
  longForm[0] = 0x30, longForm[1] = 0x00, longForm[2] = 0x01;
  std::vector<uint8_t> direct(772, 0x22);
  // Byte 0 is the plane count and bytes 2 and 3 the entries per plane, low byte first. The block
  // is then 4 + 3 * 256 = 772 bytes long.
  direct[0] = 3, direct[1] = 0, direct[2] = 0x00, direct[3] = 0x01;
  const BlockCase cases[] = {
      {"short form", {0x20, 0x05, 1, 2, 3, 4, 5}, {}, 7, 0, 0},
      {"long form", longForm, {}, 259, 0, 0},
      {"three planes of 256 entries", {}, direct, 0, 772, 0},
      {"an invalid first byte", {0x31, 0x05, 1, 2, 3, 4, 5}, {}, 0, 0, 20005},
  };
  for (const BlockCase& c : cases) {
    ParameterRecord record;
    ZAV_GetDefaultValue(&record);
    // data() of an empty vector need not be null, so a missing block is passed as an explicit
    // null.
    record.densityBlock = c.densityBlock.empty() ? nullptr : c.densityBlock.data();
    record.directInkBlock = c.directBlock.empty() ? nullptr : c.directBlock.data();
    EngineInstance* instance = nullptr;
    const uint64_t before = Ledger().liveBytes;
    ASSERT_EQ(zav::AllocateInstance(&instance, &input, &output, &record, &callbacks, 0), c.code)
        << c.why;
    if (c.code != 0) {
      EXPECT_EQ(instance, nullptr) << c.why;
      // The refusal comes after the pool can already hold memory, so everything taken up to then
      // must have gone back. No instance is left to delete.
      EXPECT_EQ(Ledger().liveBytes, before) << c.why;
      continue;
    }
    const uint64_t blocks =
        (c.densityLength ? c.densityLength + 32 : 0) + (c.directLength ? c.directLength + 32 : 0);
    // The pool record takes 24 bytes and has no block header; the instance and each copied block
    // carry 32 bytes more. The short form thus adds 7 + 32 = 39 bytes.
    EXPECT_EQ(Ledger().liveBytes - before, 24 + 32 + sizeof(EngineInstance) + blocks) << c.why;
    if (c.densityLength) {
      EXPECT_EQ(
          std::memcmp(instance->parameters.densityBlock, c.densityBlock.data(), c.densityLength),
          0);
      EXPECT_NE(instance->parameters.densityBlock, c.densityBlock.data()) << "not copied";
    }
    if (c.directLength) {
      EXPECT_EQ(
          std::memcmp(instance->parameters.directInkBlock, c.directBlock.data(), c.directLength),
          0);
    }
    EXPECT_EQ(ZAV_DeleteInstance(instance), 0u);
  }
}

TEST_F(Creation, StepOneSetsTheOptionWordsFromTheRecord) {
  ParameterRecord record;
  ZAV_GetDefaultValue(&record);
  record.planeValues[3] = 2048;
  record.secondDocType = 5;
  EngineInstance* instance = nullptr;
  ASSERT_EQ(zav::AllocateInstance(&instance, &input, &output, &record, &callbacks, 0), 0u);
  const zav::SeparationOptions& options = instance->options;
  EXPECT_EQ(options.words[3], 2048u);
  // Each plane value is stored twice, twelve words apart: index 3 sets words 3 and 15. Word 0
  // keeps the default of 1024.
  EXPECT_EQ(options.words[15], 2048u);
  EXPECT_EQ(options.words[0], 1024u);
  // The words are unsigned, so a stored -1 reads as UINT32_MAX unless it is fetched through
  // Signed.
  EXPECT_EQ(options.Signed(zav::OptionWord::FillMode), -1);
  EXPECT_EQ(options.words[25], 0u);
  for (int word = 26; word <= 52; ++word) EXPECT_EQ(options.words[word], UINT32_MAX) << word;
  EXPECT_EQ(options.words[53], 0u);
  for (int word = 55; word <= 64; ++word) EXPECT_EQ(options.words[word], UINT32_MAX) << word;
  for (int word = 65; word <= 103; ++word) EXPECT_EQ(options.words[word], 0u) << word;
  EXPECT_EQ(options.words[104], UINT32_MAX);
  EXPECT_EQ(options.words[105], 0u);
  // The two neighbouring words have different sources: 106 comes from the output format, 107 from
  // the parameter record.
  EXPECT_EQ(options.words[106], output.docType);
  EXPECT_EQ(options.words[107], 5u);
  // Compares the whole flag word, so a flag set by any later step would fail the test.
  EXPECT_EQ(instance->flags, uint32_t{zav::kStepOneDone});
  ZAV_DeleteInstance(instance);
}

TEST_F(Creation, EveryFailedAllocationOfStepOneLeavesNothing) {
  const uint64_t n = zav::host::ForEachFailingAllocation(
      [&](uint64_t) {
        // A valid block of 2 + 2 = 4 bytes, there so that step one makes a third allocation that
        // can fail.
        std::vector<uint8_t> block = {0x20, 0x02, 7, 7};
        ParameterRecord record;
        ZAV_GetDefaultValue(&record);
        record.densityBlock = block.data();
        EngineInstance* instance = nullptr;
        // Success is expected in the last run only, where nothing fails. The instance must be
        // deleted inside the callback, because the block count is checked at the end of every run.
        if (zav::AllocateInstance(&instance, &input, &output, &record, &callbacks, 0) == 0) {
          ZAV_DeleteInstance(instance);
        }
        EXPECT_EQ(Ledger().liveBlocks, 0u);
      },
      false);
  EXPECT_EQ(n, 4u);  // pool record, instance, block A; the fourth run fails nothing
}

}  // namespace
