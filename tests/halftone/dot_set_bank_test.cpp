/*
 * Runs a small three-ink halftone stage and checks when its bank builds, reuses or replaces the
 * working tables behind each band. Make has to come first: it builds the rig, binds it and writes
 * one source line, which Band then halftones under a given line number. Most tests take plain
 * rows, register ToneHost as the tone table callback and compare the same line again. Others skip
 * the bands and call PrepareWorkingSeparationTable or BindDotSets directly on the bound stage.
 */
#include "halftone/dot_set_bank.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "tests/halftone/stage_fixture.h"

namespace zav {
namespace {

using testing::CodesInRow;
using testing::StageRig;
using testing::TestMatrix;

// A host that answers every pair with one of its tables and remembers what it was asked.
struct ToneHost {
  // Every pair is answered with the address of this one table, so a test can change the bytes
  // between bands while the address stays the same.
  std::array<uint32_t, 256> table{};
  // Holds the pairs of the last call only, since Answer clears it first.
  std::vector<std::pair<uint32_t, uint32_t>> asked;
  uint32_t result = 0;
  bool recount = false;  // answer answerCount pairs instead of those asked
  uint32_t answerCount = 0;

  static uint32_t Answer(void* context, DvmRequest* request) {
    auto* host = static_cast<ToneHost*>(context);
    host->asked.clear();
    for (uint32_t j = 0; j < request->pairCount; ++j) {
      host->asked.emplace_back(request->pairs[2 * j], request->pairs[2 * j + 1]);
      request->tables[j] = host->table.data();
    }
    // Changed only after the loop, which therefore fills just the table slots that were asked for,
    // even when answerCount is 25.
    if (host->recount) request->pairCount = host->answerCount;
    return host->result;
  }
  // Tone tables are curve positions on a scale of 4096: level i at i x 16 leaves the curve as is.
  void Identity() {
    // Level 255 gives 4080, the top amount used in these tests.
    for (uint32_t i = 0; i < 256; ++i) table[i] = i * 16;
  }
};

class DotSetBankTest : public testing::PoolTest {
 protected:
  void Make(StageRig::Options o = {}) {
    rig_ = std::make_unique<StageRig>(std::initializer_list<int32_t>{1, 2, 3}, o, pool_);
    // The fixed seed gives the same thresholds on each run and in each test.
    std::mt19937 random(12);
    rig_->AddScreenSet(TestMatrix(8, 8, 0, 0, testing::RandomMatrixValues(64, random)));
    ASSERT_TRUE(rig_->Bind(pool_));
    // Plane 0 climbs from 0 to 252 over the 64 pixels; plane 1 starts at 40 and wraps to 0 at x =
    // 54, so the planes differ at each pixel.
    rig_->WriteLine(0, 0, 64, [](int32_t p, int32_t x) { return (x * 4 + p * 40) % 256; });
  }
  // Rows are comparable only for the same line number, which is why the tests repeat a line rather
  // than compare neighbours.
  std::vector<std::vector<uint8_t>> Band(int32_t line) {
    EXPECT_TRUE(rig_->Halftone(1, line));
    return {rig_->Row(0, 0), rig_->Row(0, 1), rig_->Row(0, 2)};
  }
  std::unique_ptr<StageRig> rig_;
  ToneHost host_;
};

TEST_F(DotSetBankTest, HostIsAskedOnePairAnInkAndItsTablesBendTheCurves) {
  Make();
  const auto plain = Band(5);
  host_.Identity();
  ASSERT_TRUE(SetToneTableCallback(rig_->Stage(), ToneHost::Answer, &host_));
  EXPECT_EQ(Band(5), plain);
  // The second value of each pair is the line number handed to Halftone, here 5, and the bank
  // keeps it in switchValues.
  EXPECT_EQ(host_.asked, (std::vector<std::pair<uint32_t, uint32_t>>{{1, 5}, {2, 5}, {3, 5}}));
  const DotSetBank& bank = *rig_->Stage()->bank;
  EXPECT_EQ(bank.pairCount, 3);
  EXPECT_EQ(bank.inkIds[2], 3u);
  EXPECT_EQ(bank.switchValues[2], 5u);

  // A table that takes every level to paper white prints nothing.
  host_.table.fill(0);
  // Starts at 1 so that the 0 expected below has to come from the call.
  uint32_t anyDot = 1;
  ASSERT_TRUE(rig_->Halftone(1, 6, &anyDot));
  EXPECT_EQ(anyDot, 0u);
}

TEST_F(DotSetBankTest, ToneTablesAreKnownByTheirBytesNotTheirAddress) {
  Make();
  // Taken before the callback is registered, as the reference for what an identity table must
  // leave unchanged.
  std::vector<std::vector<std::vector<uint8_t>>> plain;
  for (int32_t line = 0; line < 6; ++line) plain.push_back(Band(line));
  host_.Identity();
  ASSERT_TRUE(SetToneTableCallback(rig_->Stage(), ToneHost::Answer, &host_));
  for (int32_t line = 1; line < 4; ++line)
    EXPECT_EQ(Band(line), plain[static_cast<size_t>(line)]) << line;
  // The same address with new bytes: the working tables follow the bytes.
  host_.table.fill(0);
  uint32_t anyDot = 1;
  ASSERT_TRUE(rig_->Halftone(1, 4, &anyDot));
  EXPECT_EQ(anyDot, 0u);
  // The plain rows must come back after the zero table. Scaling the already zeroed working amounts
  // could not restore them, so this needs a rebuild from the source amounts.
  host_.Identity();
  EXPECT_EQ(Band(5), plain[5]);
}

TEST_F(DotSetBankTest, UnregisteringKeepsTheLastTablesInForce) {
  Make();
  const auto plain = Band(0);
  host_.table.fill(0);
  ASSERT_TRUE(SetToneTableCallback(rig_->Stage(), ToneHost::Answer, &host_));
  // The host is asked while a band is halftoned, so one band has to run before the callback is
  // removed; otherwise the zero tables might not have been taken up.
  Band(1);
  ASSERT_TRUE(SetToneTableCallback(rig_->Stage(), nullptr, nullptr));
  uint32_t anyDot = 1;
  ASSERT_TRUE(rig_->Halftone(1, 2, &anyDot));
  EXPECT_EQ(anyDot, 0u);
}

TEST_F(DotSetBankTest, HostFailuresFailTheBand) {
  Make();
  host_.Identity();
  ASSERT_TRUE(SetToneTableCallback(rig_->Stage(), ToneHost::Answer, &host_));
  struct Failure {
    const char* why;
    uint32_t result;
    bool recount;
    uint32_t count;
    uint32_t code;
  };
  // Three inks mean three pairs asked. 25 is too many, 0xFFFFFFFF is -1 as a signed count, and 2
  // is a valid count that leaves one ink without an answer: that band fails too, but sets no error
  // code.
  for (const Failure& f : {Failure{"host refuses", 3, false, 0, 10001},
                           Failure{"more pairs than the request holds", 0, true, 25, 10001},
                           Failure{"a negative count", 0, true, 0xFFFFFFFF, 10001},
                           Failure{"a pair dropped", 0, true, 2, 0}}) {
    // Without this the last case, which expects code 0, would still see the 10001 of the case
    // before it.
    ResetLastError();
    host_.result = f.result;
    host_.recount = f.recount;
    host_.answerCount = f.count;
    EXPECT_FALSE(rig_->Halftone(1, 0)) << f.why;
    EXPECT_EQ(LastErrorCode(), f.code) << f.why;
  }
}

TEST_F(DotSetBankTest, DensityScalesTheAmounts) {
  StageRig::Options o;
  o.outBit = 1;
  Make(o);
  DotSetBank* bank = rig_->Stage()->bank;
  const WorkingRequest half = {2, 0, 0, 128, 1, 1, nullptr};
  const DotSeparationTable* table = PrepareWorkingSeparationTable(bank, half, rig_->inks.get());
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->amounts[255], 2048u);  // 4080 x 128 / 255
  EXPECT_EQ(table->amounts[1], 8u);       // 16 x 128 / 255
  const WorkingRequest full = {2, 0, 0, 255, 1, 1, nullptr};
  // Density is applied to the source amounts, not to the last result: after the half-density
  // request this one must reach 4080 again, not stay at 2048.
  table = PrepareWorkingSeparationTable(bank, full, rig_->inks.get());
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->amounts[255], 4080u);
}

TEST_F(DotSetBankTest, WithoutCallbackATableIsRebuiltOnlyForAnotherPassOrDensity) {
  StageRig::Options o;
  o.outBit = 1;
  Make(o);
  DotSetBank* bank = rig_->Stage()->bank;
  const WorkingRequest request = {1, 0, 0, 255, 1, 1, nullptr};
  // The const is cast away only so that the test can plant a mark in the bank's own table.
  DotSeparationTable* table = const_cast<DotSeparationTable*>(
      PrepareWorkingSeparationTable(bank, request, rig_->inks.get()));
  ASSERT_NE(table, nullptr);
  table->amounts[10] = 1;  // marks the table: a rebuild would put 160 back
  EXPECT_EQ(PrepareWorkingSeparationTable(bank, request, rig_->inks.get()), table);
  EXPECT_EQ(table->amounts[10], 1u);
  WorkingRequest other = request;
  other.density = 254;
  ASSERT_EQ(PrepareWorkingSeparationTable(bank, other, rig_->inks.get()), table);
  // The same table is rebuilt in place: the mark is gone and 160 x 254 / 255 = 159.37 is cut to
  // 159.
  EXPECT_EQ(table->amounts[10], 160u * 254 / 255);
}

TEST_F(DotSetBankTest, ModeRowOneFallsBackOnRowZerosFirstPass) {
  Make();
  // A copy with equal contents at another address; the slots are compared by address, so the two
  // can be told apart.
  DotSet secondPass = rig_->dotSet;
  rig_->setup.dotSetPass1[0] = &secondPass;
  ASSERT_TRUE(BindDotSets(rig_->Stage(), &rig_->setup, rig_->inks.get(), pool_));
  const DotSetBank& bank = *rig_->Stage()->bank;
  EXPECT_EQ(bank.slots[DotSetSlot(0, 0)], &rig_->dotSet);
  EXPECT_EQ(bank.slots[DotSetSlot(1, 0)], &secondPass);
  EXPECT_EQ(bank.slots[DotSetSlot(0, 1)], &rig_->dotSet);
  // Row 1 has no dot sets of its own here. Its second pass takes row 0's first-pass set as well,
  // not row 0's second-pass set.
  EXPECT_EQ(bank.slots[DotSetSlot(1, 1)], &rig_->dotSet);
  EXPECT_EQ(rig_->Stage()->schedule->screenSets, &rig_->screens);

  // With no dot set at all there is nothing to fall back on, and the bind is refused.
  HalftoneSetup none{};
  EXPECT_FALSE(BindDotSets(rig_->Stage(), &none, rig_->inks.get(), pool_));
}

TEST_F(DotSetBankTest, DensePlaneCopyOfEightBitLinesReadsItsTableOf256Levels) {
  StageRig::Options o;
  o.colourKind = kStageKindPlaneCopyDense;
  Make(o);
  // At level 255 the three columns hold 4080, 2040 and 1020. The expected rows come from calling
  // the line routine directly with this table, so a stage that picks another table or level count
  // gives different bytes.
  const DotSeparationTable cumulative = testing::MakeTable(
      256, 3, [](uint32_t l, uint32_t k) { return (k == 0   ? 16
                                                   : k == 1 ? 8
                                                            : 4) *
                                                  l; }, pool_);
  for (int32_t line = 0; line < 3; ++line) {  // the later lines find the table already built
    const auto rows = Band(line);
    for (int32_t p = 0; p < 3; ++p) {
      std::vector<uint8_t> expected(rig_->RowBytes());
      uint32_t counts[kSpanCounts] = {};
      ThresholdLineB2In8Dense({expected.data(),
                               counts,
                               cumulative.amounts,
                               256,
                               &rig_->matrices[0].matrix,
                               {0, 0},
                               0,
                               64,
                               line,
                               rig_->RowBytes()},
                              GetPlaneLine8(rig_->lines, p, 0));
      EXPECT_EQ(rows[static_cast<size_t>(p)], expected) << line << " " << p;
    }
  }
}

TEST_F(DotSetBankTest, RebindingGivesTheReplacedTablesBack) {
  Make();
  // Counted after the bind inside Make, so the five binds below must each free as many blocks as
  // they take; one block kept per bind would show as five extra.
  const uint64_t live = LiveBlocks();
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(BindDotSets(rig_->Stage(), &rig_->setup, rig_->inks.get(), pool_));
  }
  EXPECT_EQ(LiveBlocks(), live);
}

}  // namespace
}  // namespace zav
