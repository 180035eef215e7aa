// Out of memory: allocation 1, then 2, then 3 ... fails, once or from then on, until the call goes
// through. Every failing call returns its failure code, deletion gives back every block, and
// every fetched resource was released exactly once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "blobs/blob_records.h"
#include "blobs/parameter_blob_layout.h"
#include "core/last_error.h"
#include "engine/instance.h"
#include "engine/instance_build.h"
#include "host/callbacks.h"
#include "resources/resource_source.h"
#include "robust_fixture.h"
#include "zav.h"

namespace zav::robust {
namespace {

using host::ForEachFailingAllocation;
using host::kSampleDiffusion;
using host::kSampleFourInks;
using host::kSampleScreening;
using host::kSampleSixInks;
using host::Ledger;

// Runs calls of the engine with one chosen allocation, or that one and all later ones, failing.
// The creation and parameter-blob tests first take a Fingerprint with plenty of memory. They then
// repeat the call under ForEachFailingAllocation, and a run that still succeeds must give the same
// bytes. The page-start test keeps one instance through all its failures, and the colour-order
// test needs no instance. The memory ledger and the resource store's counts are shared state, so
// failures have to be switched off before an instance is inspected or reused.
const std::vector<Configuration>& CreationCases() {
  // Built on the first call and kept, so the returned reference stays valid for the whole run. An
  // entry that stops early leaves the remaining members of Configuration at their defaults.
  static const std::vector<Configuration> cases = {
      {"three channels", Sample(kSampleFourInks, ZAV_INPUT_THREE_CHANNEL, kSampleScreening, 2)},
      {"four channels", Sample(kSampleSixInks, ZAV_INPUT_FOUR_CHANNEL, kSampleScreening, 2)},
      {"plane copy", Sample(kSampleFourInks, ZAV_INPUT_FOUR_CHANNEL, kSampleScreening, 1),
       ZAV_INPUT_PLANES_FIRST},
      {"plane copy of 16-bit samples",
       SixteenBit(Sample(kSampleSixInks, ZAV_INPUT_FOUR_CHANNEL, kSampleScreening, 2)),
       ZAV_INPUT_PLANES_FIRST + 2},
      {"grey levels",
       GreyLevels(Sample(kSampleSixInks, ZAV_INPUT_THREE_CHANNEL, kSampleScreening, 2))},
      {"grey levels of 16-bit samples",
       GreyLevels(Sample(kSampleFourInks, ZAV_INPUT_THREE_CHANNEL, kSampleScreening, 1), 2)},
      {"dense plane copy",
       GreyLevels(Sample(kSampleSixInks, ZAV_INPUT_THREE_CHANNEL, kSampleScreening, 2)),
       ZAV_INPUT_PLANES_FIRST + 2},
      {"dense plane copy of 16-bit samples",
       GreyLevels(Sample(kSampleSixInks, ZAV_INPUT_THREE_CHANNEL, kSampleScreening, 1), 2),
       ZAV_INPUT_PLANES_FIRST + 2},
      {"ink parameters", WithInkParameters(Sample(kSampleFourInks, ZAV_INPUT_THREE_CHANNEL,
                                                  kSampleScreening, 2, true))},
      {"diffusion", Sample(kSampleSixInks, ZAV_INPUT_THREE_CHANNEL, kSampleDiffusion, 2)},
      {"packed resources",
       Sample(kSampleFourInks, ZAV_INPUT_FOUR_CHANNEL, kSampleScreening, 2, true)},
      {"table blob", Sample(kSampleFourInks, ZAV_INPUT_THREE_CHANNEL, kSampleScreening, 2), 0, 0,
       ZAV_MODE_SLUT},
      {"parameter blob", Sample(kSampleSixInks, ZAV_INPUT_THREE_CHANNEL, kSampleScreening, 2), 0, 0,
       ZAV_MODE_PARAMETER_BLOB, true},
      {"everything at once",
       Sample(kSampleSixInks, ZAV_INPUT_THREE_CHANNEL, kSampleDiffusion, 1, true), 0, 0,
       ZAV_MODE_HALFTONE | ZAV_MODE_SLUT | ZAV_MODE_PARAMETER_BLOB, true},
  };
  return cases;
}

// What a host can see of an instance: its S-LUT blob, its halftone-parameter blob record, its
// colour order and the dots of a band of a colour ramp.
std::vector<uint8_t> Fingerprint(EngineInstance* instance, const Driver& d) {
  std::vector<uint8_t> seen;
  // Appends raw bytes with no separators, so a part that is absent in one run shifts or shortens
  // everything after it and the comparison fails.
  auto add = [&](const void* data, uint64_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    seen.insert(seen.end(), bytes, bytes + size);
  };
  uint64_t address = 0;
  uint32_t size = 0;
  // An instance without an S-LUT makes this call return non-zero and simply adds nothing, so one
  // function serves every mode.
  if (ZAV_GetSlut(instance, &address, &size) == 0) {
    add(reinterpret_cast<const void*>(static_cast<uintptr_t>(address)), size);
  }
  if (const HalftoneParameterBlob* blob = instance->halftoneBlob) {
    add(&blob->totalSize, sizeof blob->totalSize);
    // The header's section addresses differ from instance to instance; its counts and sizes
    // do not.
    HalftoneBlobHeader header = *blob->header;
    // Clearing happens on the local copy, because the instance still uses its own header. An
    // address left in would make two equal instances compare as different, so a new address field
    // in the header must be cleared here as well.
    header.axisCurve = 0;
    std::fill(std::begin(header.inkCurve), std::end(header.inkCurve), 0);
    // A braced list of pointers deduces one single type, so a section array can only join a list
    // whose other arrays have its type.
    for (auto* pair :
         {&header.sourceGrid, &header.byteTable, &header.greyTable, &header.inverseGain,
          &header.gain, &header.gridLevels, &header.colourGrid, &header.levelIndex}) {
      std::fill(std::begin(*pair), std::end(*pair), 0);
    }
    for (auto* list : {&header.transitionLevels, &header.transitionPatterns, &header.patternCodes,
                       &header.cellOrder}) {
      std::fill(std::begin(*list), std::end(*list), 0);
    }
    std::fill(std::begin(header.matrixCells), std::end(header.matrixCells), 0);
    std::fill(std::begin(header.dotTriples), std::end(header.dotTriples), 0);
    add(&header, sizeof header);
    add(blob->inkMap, sizeof(HalftoneBlobInkMap));
  }
  uint8_t order[12] = {};
  // The returned count doubles as the number of bytes to append. The array is filled before add
  // runs, since a call's arguments are evaluated before its body.
  add(order, ZAV_GetOutputColorOrder(instance, order));
  uint32_t rowBytes[12];
  // Dots are compared only for configurations with the halftone mode bit. For the others the
  // fingerprint ends with the colour order.
  if ((d.modeBits & ZAV_MODE_HALFTONE) && ZAV_GetOutputBufferSize(instance, rowBytes) == 0 &&
      ZAV_StartPage(instance, nullptr) == 0) {
    std::vector<uint8_t> line = FlatLine(d.input, 0);
    // The ramp wraps at 256: byte 36 is 252 and byte 37 is 259 - 256 = 3. As 7 is odd, any 256
    // bytes in a row hold every value once.
    for (size_t i = 0; i < line.size(); ++i) line[i] = static_cast<uint8_t>(i * 7);
    const std::vector<const void*> rows = ChannelRows(d.input, line, 1);
    DotRows out(rowBytes[0]);
    uint32_t anyDot = 0;
    // EXPECT and not ASSERT, because ASSERT returns without a value and would not compile in a
    // function that returns a vector.
    EXPECT_EQ(ZAV_Halftone(instance, out.rows.data(), &anyDot, rows.data(), nullptr,
                           static_cast<int32_t>(d.input.maxWidth), 0, 1, 0),
              0u);
    for (const auto& row : out.bytes) add(row.data(), row.size());
  }
  return seen;
}

// The parameter selects the kind of shortage: false fails a single allocation and lets later ones
// succeed, true fails every allocation from the chosen one on.
class OutOfMemory : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { host::ResetMemoryLedger(); }
  // Runs even when an ASSERT has ended the test early, so a failure still armed cannot leak into
  // the next test.
  void TearDown() override { host::StopFailingAllocations(); }
  bool FromThenOn() const { return GetParam(); }
};

TEST_P(OutOfMemory, CreationFailsWithItsCodeAndLeavesNothing) {
  for (const Configuration& c : CreationCases()) {
    Driver d = MakeDriver(c);
    std::vector<uint8_t> expected;
    {
      EngineInstance* instance = nullptr;
      const uint32_t code =
          ZAV_CreateInstance(&instance, &d.input, &d.output, nullptr, &d.callbacks, d.modeBits);
      if (code == 0) expected = Fingerprint(instance, d);
      // Deletion comes before the ASSERT, which would leave the test at once and skip it. The
      // fingerprint must be taken earlier still, while the instance exists.
      ZAV_DeleteInstance(instance);
      ASSERT_EQ(code, 0u) << c.why << ": the configuration must create when memory is plenty ("
                          << LastErrorCode() << ")";
    }
    const uint64_t runs = ForEachFailingAllocation(
        [&](uint64_t n) {
          // Starts the fetch and release counts afresh, so that Balanced below speaks for this run
          // alone.
          d.store->ResetCounts();
          EngineInstance* instance = nullptr;
          const uint32_t code =
              ZAV_CreateInstance(&instance, &d.input, &d.output, nullptr, &d.callbacks, d.modeBits);
          EXPECT_TRUE(code == 0 || code == ZAV_CREATE_REFUSED || code == ZAV_CREATE_BUILD_FAILED)
              << c.why << ", allocation " << n << ": " << code;
          // A creation that went through without a block it asked for made exactly what it makes
          // with all of them: the block was one it could do without.
          if (code == 0 && Ledger().failures > 0) {
            // Fingerprint starts a page, which can allocate too. With failures still armed in the
            // from-then-on mode, the comparison would test that call and not the creation.
            host::StopFailingAllocations();
            EXPECT_EQ(Fingerprint(instance, d), expected) << c.why << ", allocation " << n;
          }
          // Only a refusal is held to a null instance. After ZAV_CREATE_BUILD_FAILED nothing is
          // asserted about the pointer, and deletion below receives whatever creation left in it.
          if (code == ZAV_CREATE_REFUSED) {
            EXPECT_EQ(instance, nullptr) << c.why << " " << n;
          }
          ZAV_DeleteInstance(instance);
          EXPECT_EQ(Ledger().liveBlocks, 0u) << c.why << ", allocation " << n;
          EXPECT_TRUE(d.store->Balanced()) << c.why << ", allocation " << n;
        },
        FromThenOn());
    // At least one allocation has to have failed, otherwise the loop would have proved nothing
    // about this configuration.
    EXPECT_GT(runs, 1u) << c.why;
  }
}

// Mode bit 4 over a table of cells, whose block matrices give the blob its cell-pattern sections
// beside its matrix section. Step 2 makes the parameter set and then the blob: a failed allocation
// of the one gives its code, of the other the blob step's, and never a blob without a section.
TEST_P(OutOfMemory, TheParameterBlobOverCellsFailsItsStepOrIsWhole) {
  const Configuration c{"parameter blob over cells",
                        Sample(kSampleSixInks, ZAV_INPUT_THREE_CHANNEL, kSampleScreening, 2),
                        0,
                        0,
                        ZAV_MODE_PARAMETER_BLOB,
                        true};
  Driver d = MakeDriver(c);
  // Replaces the driver's threshold matrix under the same key. The thresholds stay in 0..3999 and
  // fit 16 bits: x = 1, y = 4 gives 61 + 3988 + 3 = 4052, stored as 52.
  d.store->Add(kMatrixId, CodeOf(ResourceKind::ThresholdMatrix),
               host::WriteCellMatrix(host::CellMatrix(32, 32, 4, 2, [](uint32_t x, uint32_t y) {
                 return static_cast<uint16_t>((x * 61 + y * 997 + 3) % 4000);
               })));
  // Step 1 alone, without BuildInstanceObjects, so that a test can arm failures between the two
  // steps.
  auto create = [&d](EngineInstance*& instance) {
    return AllocateInstance(&instance, &d.input, &d.output, nullptr, &d.callbacks, d.modeBits);
  };
  std::vector<uint8_t> expected;
  {
    EngineInstance* instance = nullptr;
    ASSERT_EQ(create(instance), 0u);
    ASSERT_EQ(BuildInstanceObjects(instance), 0u) << LastErrorCode();
    const HalftoneParameterBlob* blob = instance->halftoneBlob;
    ASSERT_NE(blob, nullptr);
    // Both kinds of section must be present in the reference blob, or the failing runs would never
    // reach the allocations this test is about.
    EXPECT_GT(blob->header->matrixCount, 0u);
    EXPECT_GT(blob->header->cellPatternCount, 0u);
    expected = Fingerprint(instance, d);
    ZAV_DeleteInstance(instance);
  }
  const uint32_t parameterSetCode = CodeOf(BuildError::NoParameterSet);
  const uint32_t blobCode = CodeOf(BuildError::NoParameterBlob);
  // Also serves as a flag: once it is above zero, the parameter set is known to be complete.
  uint64_t blobFailures = 0;
  const uint64_t runs = ForEachFailingAllocation(
      [&](uint64_t n) {
        // Step 1 with all the memory it asks for; allocation n of step 2 fails.
        host::StopFailingAllocations();
        d.store->ResetCounts();
        EngineInstance* instance = nullptr;
        // ASSERT inside the lambda returns from this run only, not from the test.
        ASSERT_EQ(create(instance), 0u);
        // Resetting after step 1 makes n count from the first allocation of step 2.
        host::ResetMemoryLedger();
        FromThenOn() ? host::FailAllocationsFrom(n) : host::FailAllocationOnce(n);
        const uint32_t code = BuildInstanceObjects(instance);
        if (code == 0) {
          host::StopFailingAllocations();
          EXPECT_EQ(Fingerprint(instance, d), expected) << "allocation " << n;
        } else if (blobFailures > 0) {
          // Allocations come in a fixed order, so the codes may change only once. If allocation 20
          // gives the blob's code, allocation 21 may not give the parameter set's.
          EXPECT_EQ(code, blobCode) << "allocation " << n << " comes after the parameter set's";
        } else {
          EXPECT_TRUE(code == parameterSetCode || code == blobCode)
              << "allocation " << n << ": " << code;
        }
        blobFailures += code == blobCode;
        ZAV_DeleteInstance(instance);
        EXPECT_EQ(Ledger().liveBlocks, 0u) << "allocation " << n;
        EXPECT_TRUE(d.store->Balanced()) << "allocation " << n;
      },
      FromThenOn());
  EXPECT_GT(runs, 1u);
  // Requires at least 41 runs that ended with the blob's code, so a build that hid most of its
  // failed allocations behind another result would be noticed.
  EXPECT_GT(blobFailures, 40u) << "the sources, the sections and the record";
}

TEST_P(OutOfMemory, StartPageRefusesAndThePageStillPrintsAfterwards) {
  const Configuration c{"diffusion",
                        Sample(kSampleFourInks, ZAV_INPUT_THREE_CHANNEL, kSampleDiffusion, 2)};
  Driver d = MakeDriver(c);
  EngineInstance* instance = nullptr;
  ASSERT_EQ(ZAV_CreateInstance(&instance, &d.input, &d.output, nullptr, &d.callbacks, d.modeBits),
            0u);
  uint32_t rowBytes[12];
  ASSERT_EQ(ZAV_GetOutputBufferSize(instance, rowBytes), 0u);
  const std::vector<uint8_t> line = FlatLine(d.input, 0);
  const std::vector<const void*> rows = ChannelRows(d.input, line, 1);
  const int32_t positions[] = {0};  // an empty list: the first screen set all page long
  uint64_t failed = 0;
  const uint64_t runs = ForEachFailingAllocation(
      [&](uint64_t n) {
        const uint32_t code = ZAV_StartPage(instance, positions);
        // The ledger decides what is expected, not the returned code: unlike creation, starting a
        // page may not succeed after any failed allocation.
        if (Ledger().failures > 0) {
          EXPECT_EQ(code, uint32_t{ZAV_START_REFUSED}) << "allocation " << n;
          ++failed;
        } else {
          EXPECT_EQ(code, 0u);
        }
        // Needed before the second ZAV_StartPage, which would otherwise fail too in the
        // from-then-on mode. No ZAV_EndPage is called between runs, so starting a page must also
        // work on an instance whose last page is still open.
        host::StopFailingAllocations();
        // The instance stays usable: a fresh page prints.
        ASSERT_EQ(ZAV_StartPage(instance, positions), 0u) << "after allocation " << n;
        DotRows out(rowBytes[0]);
        uint32_t anyDot = 0;
        EXPECT_EQ(ZAV_Halftone(instance, out.rows.data(), &anyDot, rows.data(), nullptr,
                               static_cast<int32_t>(d.input.maxWidth), 0, 1, 0),
                  0u);
        // Shows that dots really came out, which a zero return code alone would not.
        EXPECT_EQ(anyDot, 1u);
      },
      FromThenOn());
  EXPECT_GT(runs, 0u);
  // The one instance lives through all the runs, so a block lost in any of them shows up only in
  // the checks after this deletion.
  ZAV_DeleteInstance(instance);
  EXPECT_EQ(Ledger().liveBlocks, 0u);
  EXPECT_TRUE(d.store->Balanced());
  (void)failed;
}

TEST_P(OutOfMemory, RoughColourOrderAnswersNothingAndFreesItsPool) {
  const ClientCallbacks callbacks = host::StandardCallbacks();
  uint8_t expected[12] = {};
  const uint32_t count = ZAV_GetOutputColorOrderRough(kSampleFourInks, expected, &callbacks);
  // A count of 0 is the failure answer, so the reference has to be larger for the two outcomes to
  // be told apart.
  ASSERT_GT(count, 0u);
  const uint64_t runs = ForEachFailingAllocation(
      [&](uint64_t n) {
        uint8_t order[12] = {};
        const uint32_t got = ZAV_GetOutputColorOrderRough(kSampleFourInks, order, &callbacks);
        if (Ledger().failures > 0) {
          EXPECT_EQ(got, 0u) << "allocation " << n;
        } else {
          EXPECT_EQ(got, count);
          // Only the first count entries are compared; the rest of the 12 are not part of the
          // answer.
          EXPECT_EQ(std::vector<uint8_t>(order, order + count),
                    std::vector<uint8_t>(expected, expected + count));
        }
        // There is no instance to delete here, so every block must already be back when the call
        // returns.
        EXPECT_EQ(Ledger().liveBlocks, 0u) << "allocation " << n;
      },
      FromThenOn());
  EXPECT_GT(runs, 1u);
}

// Bool() yields false and then true, so each test above runs twice. The names appear in test
// filters and may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(OnceOrFromThenOn, OutOfMemory, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& run) {
                           return run.param ? std::string("FromThenOn") : std::string("Once");
                         });

}  // namespace
}  // namespace zav::robust
