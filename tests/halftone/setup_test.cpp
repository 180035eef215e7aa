/*
 * Builds halftone set-ups from small resources written in memory, then checks what they hold and
 * which code a failing build leaves. The fixture fills a one-row parameter set, an ink set of two
 * planes and a halftone stage as members. A test changes a few of them and calls Build, which
 * passes their addresses on to BuildHalftoneSetup. The set-ups come from the fixture's pool and
 * stay there until TearDown, so block counts are compared as differences and several builds may be
 * alive at once. The plane-factor and low-ink-level functions are tested first, on plain arrays
 * and tables, without the fixture.
 */
#include "halftone/setup.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "halftone/stage.h"
#include "host/colour_table_writer.h"
#include "host/dot_separation_writer.h"
#include "host/matrix_writer.h"
#include "host/resource_store.h"
#include "resources/colour_table_resource.h"
#include "resources/dot_separation_source.h"
#include "resources/parameter_set.h"
#include "resources/resource_source.h"
#include "resources/threshold_matrices.h"
#include "tables/duty_factor.h"
#include "tables/table_set.h"
#include "tests/halftone/setup_fixture.h"

namespace zav {
namespace {

using testing::FillTable;
using testing::PoolTest;
using testing::TestInks;
using Rows = std::vector<std::vector<uint32_t>>;

// A channel of one dot size of id 1 whose amount at level L is 16 L: its base curve is 16 L too.
host::DotChannelDescription LinearChannel(uint8_t inkId, uint16_t levels = 256) {
  host::DotChannelDescription channel;
  channel.inkId = inkId;
  channel.sizeIds = {1};
  channel.amounts.assign(1, std::vector<uint16_t>(levels));
  // The scaling keeps the top amount at 4080 whatever the level count: with 256 levels, level 255
  // gets 16 x 255; with 128 levels, level 127 gets 16 x 127 x 255 / 127, again 4080. The divisor
  // means a channel needs at least two levels.
  for (uint16_t l = 0; l < levels; ++l)
    channel.amounts[0][l] = static_cast<uint16_t>(16 * l * 255 / (levels - 1));
  return channel;
}

// With two planes, only the first two values may decide the answer, and both ends of the range 0
// to 4096 belong to it. In the third case 5000 and -7 sit at indices 2 and 3, past the ink set, so
// they must not matter.
TEST(PlaneFactors, CountOnlyTheInkSetsPlanes) {
  TestInks inks({1, 2}, 1);
  struct Case {
    const char* why;
    std::vector<int32_t> values;
    bool factors;
  };
  const Case cases[] = {
      {"unity", {1024, 1024}, true},
      {"the limits", {0, 4096}, true},
      {"past the ink count", {1024, 1024, 5000, -7}, true},
      {"4097", {1024, 4097}, false},
      {"-1", {-1, 1024}, false},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> values = c.values;
    // Pads short cases with zeros to a full row of twelve. Zero is itself a valid factor, so the
    // padding cannot turn a case false.
    values.resize(12, 0);
    EXPECT_EQ(ArePlaneFactors(values.data(), inks.get()), c.factors) << c.why;
  }
  // An absent list of values counts as valid factors, while an absent ink set does not. The cast
  // gives the null a definite pointer type for the call.
  EXPECT_TRUE(ArePlaneFactors(static_cast<const int32_t*>(nullptr), inks.get()));
  const int32_t unity[12] = {1024, 1024};
  EXPECT_FALSE(ArePlaneFactors(unity, nullptr));
}

// The target is the ink total of the given level in the first table; the answer is the level of
// the second table whose total lies nearest to it. For a target of 12 against 0, 10, 20, level 1
// is 2 away and level 2 is 8 away, so 1 wins. For 15 both are 5 away, and the higher level is
// taken.
TEST(LowInkThreshold, IsTheNearestLevelOfTheRelinearisedTable) {
  // Makes rows of a single dot size, so that the total of a level is simply the number written in
  // the case.
  auto one = [](std::vector<uint32_t> totals) {
    Rows rows;
    for (const uint32_t t : totals) rows.push_back({t});
    return rows;
  };
  struct Case {
    const char* why;
    Rows table, relinearised;
    uint32_t level;
    int32_t expected;
  };
  // The -1 case has a target of 4 while level 0 already lays down 9, more than 2 x 4, so no level
  // is close enough. In the last case level 7 does not exist in a two-row table; level 0 stands
  // in, with target 3, which level 1 matches exactly.
  const Case cases[] = {
      {"no ink at level 0 in either", one({0, 10, 20}), one({0, 5, 10}), 0, 0},
      {"an exact total", one({0, 10, 20}), one({0, 5, 10, 20}), 2, 3},
      {"nearer the lower level", one({0, 12}), one({0, 10, 20}), 1, 1},
      {"nearer the higher level", one({0, 18}), one({0, 10, 20}), 1, 2},
      {"equal distance takes the higher", one({0, 15}), one({0, 10, 20}), 1, 2},
      {"level 0 more than twice as far", one({0, 4}), one({9, 20}), 1, -1},
      {"no level reaches the target", one({0, 50}), one({0, 10, 20}), 1, 2},
      {"a level the table lacks counts as 0", one({3, 50}), one({0, 3, 20}), 7, 1},
  };
  host::ResetMemoryLedger();
  const ClientCallbacks callbacks = host::StandardCallbacks();
  MemoryPool* pool = CreatePool(callbacks.allocate, callbacks.free);
  for (const Case& c : cases) {
    DotSeparationTable table{}, relinearised{};
    FillTable(table, c.table, {1}, pool);
    FillTable(relinearised, c.relinearised, {1}, pool);
    EXPECT_EQ(LowInkThresholdLevel(table, relinearised, c.level), c.expected) << c.why;
  }
  DestroyPool(pool);
}

// A mode row over resources the test writes: dot-separation sources, and optionally a colour
// table and threshold matrices; the pipeline and halftone stage are described by hand.
class HalftoneSetupTest : public PoolTest {
 protected:
  // The base class has already created the pool from the standard callbacks, so replacing
  // callbacks_ here changes what the builds and the resource source are given, not where the pool
  // gets its memory.
  void SetUp() override {
    PoolTest::SetUp();
    callbacks_ = store_.Callbacks();
    params_.rowCount = 1;
    params_.pool = pool_;
    out_.inkSet = 1;
    out_.docType = 1;
    out_.outBit = 2;
    // Two rows of twelve words, one per mode row, all at unity. A curve is therefore scaled only
    // where a test overwrites a word: 512 out of 1024 halves the plane.
    for (uint32_t w = 0; w < 24; ++w) options_.words[w] = kUnitPlaneFactor;
    // The record's defaults: no colour adjustment, gamma 2.2, no second document type.
    record_.colourGamma = -1;
    record_.levelAdjust[2] = 220;
    record_.secondDocType = -1;
    record_.tableVariant1 = -1;
    for (int32_t& v : record_.planeValues) v = static_cast<int32_t>(kUnitPlaneFactor);
    stage_.inks = inks_.get();
    // The holder points at stage_, so a test can change the methods in stage_ afterwards and the
    // next build sees them.
    holder_ = {kHalftoneHolderKind, &stage_, 2, 64};
  }
  // The source was created from the pool, so it has to be freed before the base class destroys the
  // pool. It exists only in tests that called Matrices.
  void TearDown() override {
    if (source_) FreeResourceSource(source_);
    PoolTest::TearDown();
  }
  const DotSeparationSource* Source(const host::DotSeparationDescription& resource) {
    // kept_ owns the written bytes until the test ends, in case the reader keeps pointing into
    // them. When kept_ grows, its inner vectors are moved and keep their buffers, so earlier
    // pointers stay valid.
    kept_.push_back(host::WriteDotSeparation(resource));
    return ReadDotSeparationSource(Bytes(kept_.back().data(), kept_.back().size()),
                                   callbacks_.compareBytes, pool_);
  }
  DotSeparationSource* LinearSource(std::initializer_list<uint8_t> inks, uint16_t levels = 256) {
    host::DotSeparationDescription resource;
    resource.levels = levels;
    for (const uint8_t ink : inks) resource.channels.push_back(LinearChannel(ink, levels));
    // The cast is there because the parameter set's fields take a non-const source.
    return const_cast<DotSeparationSource*>(Source(resource));
  }
  // A three-input table of the two inks with the identity gain pairs.
  ColorTableRecord* ColourTable() {
    host::ColourTableDescription resource = host::SimpleColourTable(3, {1, 2});
    resource.cdbg = resource.mdbg = host::GainPairDescription{100, 100};
    kept_.push_back(host::WriteColourTable(resource));
    return LoadColorTableResource(Bytes(kept_.back().data(), kept_.back().size()),
                                  callbacks_.compareBytes, callbacks_.toInteger,
                                  callbacks_.compareMemory, pool_);
  }
  // One screen set: matrix 1 for every plane, a sample grid or (cells) a 4 x 2 cell table.
  MatrixSet* Matrices(bool cells) {
    // Values run from 0 to 3100 in steps of 100. Dot (1, 0) gets 7 x 100 = 700, the number the
    // threshold test looks for in cell 1.
    auto value = [](uint32_t x, uint32_t y) {
      return static_cast<uint16_t>((x * 7 + y * 3) % 32 * 100);
    };
    store_.Add(1, 6,
               cells ? host::WriteCellMatrix(host::CellMatrix(8, 4, 4, 2, value))
                     : host::WriteSampleMatrix(host::SampleMatrix(8, 4, value)));
    host::MatrixIdTableDescription ids;
    ids.tables = {std::vector<uint16_t>(static_cast<size_t>(inks_->PlaneCount()), 1)};
    store_.Add(2, 5, host::WriteMatrixIdTable(ids));
    host::OffsetRecordDescription offsets;
    offsets.entries.assign(12, {0, 1, 0, 0, 1, 0});
    store_.Add(3, 7, host::WriteOffsetRecord(offsets));
    source_ = CreateResourceSource(callbacks_.fetch, callbacks_.release, callbacks_.context,
                                   callbacks_.copy, pool_);
    // The three resources refer to each other by number: 2 is the id table, which names matrix 1
    // for each plane, and 3 is the offset record. Changing a number in one Add call means changing
    // it where it is used as well.
    return BuildMatrixSet(2, 3, inks_.get(), callbacks_.compareBytes, source_, pool_);
  }
  // Hands over addresses of the members rather than copies, so an edit to options_, record_ or
  // out_ takes effect at the next build without further steps.
  SetupInputs Inputs() {
    return {&out_, &record_, &options_, &callbacks_, inks_.get(), kDutyFactorKey};
  }
  HalftoneSetup* Build(const SetupPipeline& pipeline) {
    return BuildHalftoneSetup(&params_, pipeline, Inputs(), pool_);
  }
  // A plane-copy stage without colour tables, with or without a halftone stage.
  SetupPipeline PlaneCopy(bool withStage) const {
    return {true, 5, 0, 0, withStage ? &holder_ : nullptr};
  }
  // Copies the curve out of the set's larger array: it starts at kCurveAIndex and has as many
  // entries as the set has points.
  static std::vector<uint32_t> CurveA(const DotSet& set, uint32_t plane) {
    const InkCurveSet& c = *set.curves;
    return {c.curve[plane][kCurveAIndex], c.curve[plane][kCurveAIndex] + c.points};
  }
  static std::vector<uint32_t> Scaled(uint32_t levels, uint32_t per) {
    std::vector<uint32_t> v(levels);
    for (uint32_t l = 0; l < levels; ++l) v[l] = per * l;
    return v;
  }

  TestInks inks_{{1, 2}, 1};
  host::ResourceStore store_;
  ResourceSource* source_ = nullptr;
  std::vector<std::vector<uint8_t>> kept_;
  ParameterSet params_{};
  OutputFormat out_{};
  ParameterRecord record_{};
  SeparationOptions options_{};
  HalftoneStage stage_{};
  HalftoneStageHolder holder_{};
};

// Word 0 scales plane 0 in both passes: 16 L x 512 / 1024 = 8 L. Plane 1 keeps its unity word and
// stays at 16 L.
TEST_F(HalftoneSetupTest, PlaneFactorsScaleTheCurvesOfBothPasses) {
  params_.dotSeparation[0] = LinearSource({1, 2});
  params_.secondDotSeparation[0] = LinearSource({1, 2});
  options_.words[0] = 512;
  const HalftoneSetup* setup = Build(PlaneCopy(false));
  ASSERT_NE(setup, nullptr);
  for (const DotSet* set : {setup->dotSetPass0[0], setup->dotSetPass1[0]}) {
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(CurveA(*set, 0), Scaled(256, 8)) << "half of 16 L";
    EXPECT_EQ(CurveA(*set, 1), Scaled(256, 16)) << "unity";
    EXPECT_EQ(set->expanded, nullptr);
  }
  EXPECT_EQ(setup->converter[0], nullptr) << "a plane-copy stage needs no colour table";
  EXPECT_EQ(setup->screenSets[0], nullptr) << "no halftone stage";
  EXPECT_EQ(setup->dotSetPass0[1], nullptr) << "one mode row";
  EXPECT_TRUE(CompareDotSetShapes(setup, 0));
}

TEST_F(HalftoneSetupTest, PlaneValuesOtherwiseMustBeADutyFactorRecord) {
  params_.dotSeparation[0] = LinearSource({1, 2});
  DutyFactorRecord duty{};
  memcpy(duty.key, kDutyFactorKey, kDutyFactorKeyLength);
  for (int32_t& w : duty.reserved) w = -1;
  struct Case {
    const char* why;
    int32_t factor;
    bool key;
    uint32_t code;
  };
  const Case cases[] = {{"a valid record", 2048, true, 0},
                        {"no key", 2048, false, 6151},
                        {"factor below 128", 100, true, 6152}};
  for (const Case& c : cases) {
    // Clears the code of the previous case, since the successful case expects to read 0
    // afterwards.
    ResetLastError();
    duty.factor = c.factor;
    // Spoiling one byte of the key is enough for the record to be refused, with a different code
    // from that of a bad factor.
    duty.key[0] = c.key ? 'D' : 'X';
    memcpy(record_.planeValues, &duty, sizeof duty);
    memcpy(options_.words + 12, &duty, sizeof duty);  // row 1's words hold no factors
    const HalftoneSetup* setup = Build(PlaneCopy(false));
    EXPECT_EQ(setup != nullptr, c.code == 0) << c.why;
    EXPECT_EQ(LastErrorCode(), c.code) << c.why;
    if (setup) {
      EXPECT_EQ(CurveA(*setup->dotSetPass0[0], 0), Scaled(256, 16)) << "not scaled";
    }
  }
}

// The counterpart of the plane-factor test, where document type 1 leaves expanded null.
TEST_F(HalftoneSetupTest, DocumentType7AddsAnExpandedSet) {
  params_.dotSeparation[0] = LinearSource({1, 2});
  out_.docType = 7;
  const HalftoneSetup* setup = Build(PlaneCopy(false));
  ASSERT_NE(setup, nullptr);
  const DotSeparationSet* expanded = setup->dotSetPass0[0]->expanded;
  ASSERT_NE(expanded, nullptr);
  EXPECT_EQ(expanded->tables[1].levels, 65535u) << "no colour table: 65535-level tables";
}

TEST_F(HalftoneSetupTest, HalftoneStageNeedsTablesOf256LevelsAndScreens) {
  params_.dotSeparation[0] = LinearSource({1, 2}, 128);
  EXPECT_NE(Build(PlaneCopy(false)), nullptr) << "any level count without a stage";
  // The same 128-level source that was just accepted is refused once a halftone stage is present.
  EXPECT_EQ(Build(PlaneCopy(true)), nullptr);
  EXPECT_EQ(LastErrorCode(), 6752u);

  params_.dotSeparation[0] = LinearSource({1, 2});
  params_.matrixSet[0] = Matrices(false);
  ASSERT_NE(params_.matrixSet[0], nullptr);
  stage_.method[0] = stage_.method[1] = HalftoneMethod::Threshold;
  for (const bool thresholdMethod : {false, true}) {
    // The address of holder_ merely makes the pointer non-null. It is no ThresholdMethod, so this
    // works as long as the build tests the pointer and does not read through it.
    stage_.thresholdMethod =
        thresholdMethod ? reinterpret_cast<ThresholdMethod*>(&holder_) : nullptr;
    const HalftoneSetup* setup = Build(PlaneCopy(true));
    ASSERT_NE(setup, nullptr);
    const ScreenSetList* list = setup->screenSets[0];
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->setCount, 1u);
    const ThresholdMatrix* m = list->matrices[0]->rowMatrix[1];
    ASSERT_NE(m, nullptr);
    // Cell 1 is the matrix value 700. The bias is added only when the stage has a threshold
    // method; otherwise the plain value is stored.
    EXPECT_EQ(m->Cells16()[1], (thresholdMethod ? kThresholdBias : 0) + 700u);
    EXPECT_EQ(list->matrices[0]->blockMatrix[1], nullptr) << "methods 1 need no cells";
  }
}

TEST_F(HalftoneSetupTest, FailingDotSetKeepsItsOwnCause) {
  // The ink set holds inks 1 and 2, so plane 1 finds no channel in a source made for inks 1 and 3.
  params_.dotSeparation[0] = LinearSource({1, 3});
  EXPECT_EQ(Build(PlaneCopy(false)), nullptr);
  EXPECT_EQ(LastErrorCode(), 6751u);

  uint32_t status = 0;
  // The dot set builder reports its cause, 6601, through status, while the whole set-up above left
  // 6751 as the last error.
  EXPECT_EQ(BuildDotSet(&params_, {0, 0, 0, 0}, Inputs(), pool_, status), nullptr);
  EXPECT_EQ(status, 6601u);
  // Just one source is set, so these requests find nothing. The result is null as for a failure,
  // but status is 0: a caller must read status to tell the two apart.
  for (const DotSetRequest request :
       {DotSetRequest{0, 2, 0, 0}, DotSetRequest{1, 0, 0, 0}, DotSetRequest{0, 1, 0, 0}}) {
    EXPECT_EQ(BuildDotSet(&params_, request, Inputs(), pool_, status), nullptr);
    EXPECT_EQ(status, 0u) << "nothing to build";
  }
}

TEST_F(HalftoneSetupTest, DotSetsCompareByShapeAndFreeWhole) {
  params_.dotSeparation[0] = LinearSource({1, 2});
  // Starts at 1 so that the check for 0 proves the builder writes status on success too.
  uint32_t status = 1;
  const uint64_t before = LiveBlocks();
  DotSet* set = BuildDotSet(&params_, {0, 0, 0, 0}, Inputs(), pool_, status);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(status, 0u);
  uint32_t inverse[kToneTableSize];
  EXPECT_TRUE(GetInverseInkCurve(set, inverse, 2));
  // The inverse of a linear curve gives back its input, here with eight fraction bits: 100 becomes
  // 25600. The last argument is an ink id, so 3, which is not in the ink set, is refused.
  EXPECT_EQ(inverse[100], 100u << 8);
  EXPECT_FALSE(GetInverseInkCurve(set, inverse, 3));

  HalftoneSetup setup{};
  setup.dotSetPass0[0] = setup.dotSetPass1[0] = set;
  EXPECT_TRUE(CompareDotSetShapes(&setup, 0));
  // A shallow copy that shares its parts with set. The separation is copied as well before its
  // size id is changed, otherwise both passes would change together and still compare equal.
  // Neither copy may be passed to FreeDotSet.
  DotSet other = *set;
  DotSeparationSet shapes = *set->separation;
  shapes.tables[1].sizeId[0] = 2;
  other.separation = &shapes;
  setup.dotSetPass1[0] = &other;
  EXPECT_FALSE(CompareDotSetShapes(&setup, 0));
  // A null set on one side does not count as equal, so a caller gets false both for differing
  // shapes and for nothing to compare.
  setup.dotSetPass0[0] = nullptr;
  EXPECT_FALSE(CompareDotSetShapes(&setup, 0));
  EXPECT_FALSE(CompareDotSetShapes(&setup, 2));
  EXPECT_FALSE(CompareDotSetShapes(nullptr, 0));

  EXPECT_EQ(FreeDotSet(set, pool_), 0u);
  EXPECT_EQ(LiveBlocks(), before);
  EXPECT_EQ(FreeDotSet(nullptr, pool_), 6611u);
  DotSet bare{};
  EXPECT_EQ(FreeDotSet(&bare, pool_), 6801u);
}

TEST_F(HalftoneSetupTest, LowInkThresholdsFollowTheScaledCurves) {
  params_.dotSeparation[0] = LinearSource({1, 2});
  params_.colorTable[0] = ColourTable();
  ASSERT_NE(params_.colorTable[0], nullptr);
  options_.words[0] = 512;  // plane 0 at half its ink
  options_.At(OptionWord::LowInkThresholds, 0) = 100;
  options_.At(OptionWord::LowInkThresholds, 1) = 300;  // outside 0..255: level 0
  const HalftoneSetup* setup = Build({true, 1, 3, 64, nullptr});
  ASSERT_NE(setup, nullptr) << LastErrorCode();
  ASSERT_NE(setup->converter[0], nullptr);
  const SeparationTableSet* tables = setup->converter[0]->TableSet();
  ASSERT_NE(tables, nullptr);
  // 16 x 100 of ink is reached at level 200 of a plane that lays down 8 L.
  EXPECT_EQ(tables->lowInkThreshold[0], 200u);
  EXPECT_EQ(tables->lowInkThreshold[1], 0u);
  EXPECT_EQ(setup->directTable, nullptr);

  const uint64_t live = LiveBlocks();
  ASSERT_NE(Build({true, 1, 3, 64, nullptr}), nullptr);
  const uint64_t perSetup = LiveBlocks() - live;
  // The same build once more costs as much: the low-ink copies go back at once.
  ASSERT_NE(Build({true, 1, 3, 64, nullptr}), nullptr);
  EXPECT_EQ(LiveBlocks() - live, 2 * perSetup);
}

TEST_F(HalftoneSetupTest, LowInkStepFailsWithoutItsDotSet) {
  params_.dotSeparation[0] = LinearSource({1, 2});
  params_.colorTable[0] = ColourTable();
  // Row 1 gets the colour table of row 0 but no dot separation. That alone is not an error for the
  // dot set builder; the low-ink step, which needs the row's curves, is what fails.
  params_.rowCount = 2;
  params_.colorTable[1] = params_.colorTable[0];
  EXPECT_EQ(Build({true, 1, 3, 64, nullptr}), nullptr) << "row 1 has no dot set";
}

TEST_F(HalftoneSetupTest, EveryFailedAllocationFailsTheSetUp) {
  params_.dotSeparation[0] = LinearSource({1, 2});
  params_.secondDotSeparation[0] = LinearSource({1, 2});
  params_.colorTable[0] = ColourTable();
  MatrixSet* grid = Matrices(false);
  MatrixSet* cells = Matrices(true);
  ASSERT_TRUE(grid && cells);
  // Two mode rows: an allocation for either fails the set-up, though the stage reads row 0 only.
  params_.rowCount = 2;
  params_.dotSeparation[1] = params_.dotSeparation[0];
  params_.colorTable[1] = params_.colorTable[0];
  struct Case {
    const char* why;
    SetupPipeline pipeline;
    HalftoneMethod method;
    MatrixSet* matrices;
  };
  const Case cases[] = {
      {"colour tables and low-ink copies",
       {true, 1, 3, 64, nullptr},
       HalftoneMethod::None,
       nullptr},
      {"threshold screens", PlaneCopy(true), HalftoneMethod::Threshold, grid},
      {"gain curves and cell patterns", PlaneCopy(true), HalftoneMethod::CellPattern, cells},
  };
  for (const Case& c : cases) {
    stage_.method[0] = stage_.method[1] = c.method;
    params_.matrixSet[0] = params_.matrixSet[1] = c.matrices;
    // A first build with no failing allocation shows that the case is valid, so a null in the loop
    // below can be put down to the allocation.
    ASSERT_NE(Build(c.pipeline), nullptr) << c.why;
    // Allocation n fails, for every n the build makes.
    const uint64_t runs = host::ForEachFailingAllocation(
        [&](uint64_t n) {
          const HalftoneSetup* setup = Build(c.pipeline);
          // A run in which nothing failed, because n lies past the build's last allocation, may
          // succeed, so it is not checked.
          if (host::Ledger().failures > 0) {
            EXPECT_EQ(setup, nullptr) << c.why << ", allocation " << n;
          }
        },
        false);
    // Guards against a loop that ends early and so checks next to nothing.
    EXPECT_GT(runs, 10u) << c.why;
  }
}

TEST_F(HalftoneSetupTest, Method4PlanesGetGainCurvesAndCellPatterns) {
  params_.dotSeparation[0] = LinearSource({1, 2});
  params_.colorTable[0] = ColourTable();
  params_.matrixSet[0] = Matrices(true);
  ASSERT_NE(params_.matrixSet[0], nullptr);
  stage_.method[0] = stage_.method[1] = HalftoneMethod::CellPattern;
  EXPECT_TRUE(AllPlanesUseMethod4(&holder_));
  const HalftoneSetup* setup = Build(PlaneCopy(true));
  ASSERT_NE(setup, nullptr) << LastErrorCode();
  ASSERT_NE(setup->converter[0], nullptr);
  EXPECT_EQ(setup->converter[0]->tag, 3u);
  // Gains carry eight fraction bits, so the identity maps 255 to 255 x 256 = 65280.
  EXPECT_EQ(setup->converter[0]->TableSet()->gain[255], 255u * 256) << "the identity gain pair";
  const PlaneMatrixTable& matrices = *setup->screenSets[0]->matrices[0];
  // The reverse of the threshold screens: cell patterns use the block matrix and leave the row
  // matrix null.
  EXPECT_EQ(matrices.rowMatrix[0], nullptr);
  ASSERT_NE(matrices.blockMatrix[0], nullptr);
  const CellPatternHolder* holder = setup->cellPatterns[0];
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->tableCount, 1u) << "equal planes on one matrix share";
  EXPECT_EQ(holder->slots[0]->plane[0]->limit, 32u);

  EXPECT_EQ(Build({true, 4, 0, 0, &holder_}), nullptr) << "a grey-level stage has no gain pair";
  // One plane with another method is enough to make the answer false.
  stage_.method[1] = HalftoneMethod::Threshold;
  EXPECT_FALSE(AllPlanesUseMethod4(&holder_));
  // The copy still points at stage_, so restoring method 1 below applies to it too. Both planes
  // then use cell patterns, and only the holder's kind can make the answer false.
  HalftoneStageHolder other = holder_;
  other.kind = 2;
  stage_.method[1] = HalftoneMethod::CellPattern;
  EXPECT_FALSE(AllPlanesUseMethod4(&other));
}

}  // namespace
}  // namespace zav
