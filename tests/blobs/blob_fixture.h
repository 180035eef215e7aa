// What the blob tests share: one or two mode rows over resources written by the host's writers,
// four inks of three dot sizes, and readers that take a blob apart the way a host would.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "blobs/blob_records.h"
#include "core/ink_sets.h"
#include "core/last_error.h"
#include "halftone/ink_curves.h"
#include "halftone/stage.h"
#include "host/callbacks.h"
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

namespace zav::testing {

inline constexpr uint32_t kMatrixIds = 2, kOffsetsId = 3, kMatrixId = 1;
inline constexpr uint32_t kKindMatrixIds = 5, kKindMatrix = 6, kKindOffsets = 7;

// The threshold of the test matrix at (x, y): distinct along both axes.
inline uint16_t MatrixValue(uint32_t x, uint32_t y) {
  return static_cast<uint16_t>((x * 61 + y * 997 + 3) % 4000);
}

// The colour grid's output j at node (i0, i1, i2): a pattern that tells inks and nodes apart.
inline uint8_t GridValue(const std::array<size_t, 4>& node, size_t j) {
  return static_cast<uint8_t>(node[0] * 3 + node[1] * 5 + node[2] * 7 + j * 40);
}

class BlobTest : public ::testing::Test {
 public:  // the refusal tables edit the fixture from outside
  void SetUp() override {
    host::ResetMemoryLedger();
    callbacks_ = store_.Callbacks();
    pool_ = CreatePool(callbacks_.allocate, callbacks_.free);
    ASSERT_NE(pool_, nullptr);
    ResetLastError();
    params_ = {};
    out_ = {};
    record_ = {};
    options_ = {};
    SetInks({1, 2, 3, 12}, {1, 2, 3, 12});
    out_.inkSet = 1;
    out_.docType = 1;
    out_.halftone = 3;
    out_.outBit = 2;
    for (uint32_t w = 0; w < 24; ++w) options_.words[w] = kUnitPlaneFactor;
    record_.colourGamma = -1;
    record_.levelAdjust[2] = 220;
    record_.secondDocType = -1;
    record_.tableVariant1 = -1;
    for (int32_t& v : record_.planeValues) v = static_cast<int32_t>(kUnitPlaneFactor);
    holder_ = {kHalftoneHolderKind, nullptr, 2, 64};
    params_.pool = pool_;
  }
  void TearDown() override {
    host::StopFailingAllocations();
    for (ResourceSource* source : sources_) FreeResourceSource(source);
    sources_.clear();
    DestroyPool(pool_);
    EXPECT_EQ(host::Ledger().liveBlocks, 0u);
    ResetLastError();
  }

  // The ink list and the order the colour tables keep the inks in.
  void SetInks(std::vector<int32_t> ids, std::vector<int32_t> order) {
    list_ = {};
    orderList_ = {};
    inks_ = {};
    for (const int32_t id : ids) {
      const int32_t p = list_.count++;
      list_.ids[p] = id;
      inks_.dotLevels[p] = 3;
      inks_.halftonePlanes[p] = id;
      inks_.outputCodes[p] = id;
      inks_.processingOrder[p] = p;
    }
    for (int32_t p = list_.count; p < kMaxInks; ++p)
      inks_.halftonePlanes[p] = inks_.outputCodes[p] = inks_.processingOrder[p] = -1;
    for (const int32_t id : order) orderList_.ids[orderList_.count++] = id;
    inks_.inkList = &list_;
    inks_.orderList = &orderList_;
    inks_.outputCount = list_.count;
    inks_.halftonePlaneCount = list_.count;
  }

  Bytes Keep(std::vector<uint8_t> bytes) {
    kept_.push_back(std::move(bytes));
    return Bytes(kept_.back().data(), kept_.back().size());
  }

  // A three-input colour table over the order list, `nodes` points a side, and with levelRows
  // not 0 a level table of that many levels.
  ColorTableRecord* ColourTable(size_t nodes = 17, size_t levelRows = 0) {
    std::vector<uint8_t> codes;
    for (int32_t i = 0; i < orderList_.count; ++i)
      codes.push_back(static_cast<uint8_t>(orderList_.ids[i]));
    host::ColourTableDescription description = host::SimpleColourTable(3, codes, nodes);
    description.clut->grid = host::MakeGrid(3, nodes, codes.size(), GridValue);
    description.cdbg = host::GainPairDescription{10, 240};
    description.mdbg = host::GainPairDescription{20, 230};
    if (levelRows != 0) {
      description.abwp = host::AbwpDescription{};
      description.abwp->inkCodes = codes;
      description.ctcn =
          host::CtcnDescription{};  // a level table is read with its adjustment parameters
      for (size_t l = 0; l < levelRows; ++l) {
        description.abwp->levelKeys.push_back(static_cast<uint8_t>(255 * l / (levelRows - 1)));
        for (size_t j = 0; j < codes.size(); ++j)
          description.abwp->levels.push_back(static_cast<uint16_t>((l * 60 + j * 7) % 256));
      }
    }
    if (codes == std::vector<uint8_t>{0}) {  // the mono ink set reads a one-input table
      description.mlut = host::MlutDescription{};
      description.mlut->nodeList = host::EvenNodeList(nodes);
      for (size_t i = 0; i < nodes; ++i)
        description.mlut->data.push_back(static_cast<uint8_t>(255 - i * 9));
    }
    return LoadColorTableResource(Keep(host::WriteColourTable(description)),
                                  callbacks_.compareBytes, callbacks_.toInteger,
                                  callbacks_.compareMemory, pool_);
  }
  // Every ink of the ink list with three dot sizes that share each level evenly.
  DotSeparationSource* DotSource() {
    host::DotSeparationDescription description;
    for (int32_t p = 0; p < list_.count; ++p)
      description.channels.push_back(host::SimpleDotChannel(static_cast<uint8_t>(list_.ids[p]), 3));
    return const_cast<DotSeparationSource*>(ReadDotSeparationSource(
        Keep(host::WriteDotSeparation(description)), callbacks_.compareBytes, pool_));
  }
  // screenSets screen sets of a width x height matrix for every ink, ink p starting p columns in.
  // A width of 0 keeps the matrix resource already stored.
  MatrixSet* Matrices(uint16_t width = 16, uint16_t height = 4, uint8_t startRow = 0,
                      size_t screenSets = 1) {
    if (width != 0)
      store_.Add(kMatrixId, kKindMatrix,
                 host::WriteSampleMatrix(host::SampleMatrix(width, height, MatrixValue)));
    host::MatrixIdTableDescription ids;
    ids.tables.assign(screenSets,
                      std::vector<uint16_t>(static_cast<size_t>(list_.count), kMatrixId));
    store_.Add(kMatrixIds, kKindMatrixIds, host::WriteMatrixIdTable(ids));
    host::OffsetRecordDescription offsets;
    for (uint8_t p = 0; p < 12; ++p) offsets.entries.push_back({0, 1, p, 0, 1, startRow});
    store_.Add(kOffsetsId, kKindOffsets, host::WriteOffsetRecord(offsets));
    // A source of its own, so that the matrices just written are not served from a cache.
    sources_.push_back(CreateResourceSource(callbacks_.fetch, callbacks_.release,
                                            callbacks_.context, callbacks_.copy, pool_));
    return BuildMatrixSet(kMatrixIds, kOffsetsId, &inks_, callbacks_.compareBytes, sources_.back(),
                          pool_);
  }
  // The same screen set from a table of 4 x 2 cells, whose block matrices give cell patterns.
  MatrixSet* CellMatrices(size_t screenSets = 1) {
    store_.Add(kMatrixId, kKindMatrix,
               host::WriteCellMatrix(host::CellMatrix(16, 4, 4, 2, MatrixValue)));
    return Matrices(0, 0, 0, screenSets);
  }
  // Mode row `row` over all three kinds of resource.
  void FillRow(int32_t row) {
    params_.rowCount = row + 1;
    params_.colorTable[row] = ColourTable();
    params_.dotSeparation[row] = DotSource();
    params_.matrixSet[row] = Matrices();
    ASSERT_NE(params_.colorTable[row], nullptr);
    ASSERT_NE(params_.dotSeparation[row], nullptr);
    ASSERT_NE(params_.matrixSet[row], nullptr);
  }

  BlobInputs Inputs() {
    return {&params_, {&out_, &record_, &options_, &callbacks_, &inks_, kDutyFactorKey}, pool_};
  }
  // A three-channel colour stage (64 points) with a halftone stage.
  SetupPipeline ThreeChannelStage() const { return {true, 1, 3, 64, &holder_}; }

  // Words 20..31 of the record in the duty-factor form.
  void UseDutyFactor(int32_t factor) {
    DutyFactorRecord duty{};
    memcpy(duty.key, kDutyFactorKey, kDutyFactorKeyLength);
    duty.factor = factor;
    for (int32_t& w : duty.reserved) w = -1;
    memcpy(record_.planeValues, &duty, sizeof(duty));
    memcpy(options_.words, &duty, sizeof(duty));
    memcpy(options_.words + 12, &duty, sizeof(duty));
  }

  host::ResourceStore store_;
  ClientCallbacks callbacks_{};
  MemoryPool* pool_ = nullptr;
  std::vector<ResourceSource*> sources_;
  std::vector<std::vector<uint8_t>> kept_;
  InkList list_{}, orderList_{};
  InkSetRecord inks_{};
  ParameterSet params_{};
  OutputFormat out_{};
  ParameterRecord record_{};
  SeparationOptions options_{};
  HalftoneStageHolder holder_{};
};

// Little-endian reads of a blob's bytes.
inline uint32_t U16At(const uint8_t* at) { return uint32_t{at[0]} | uint32_t{at[1]} << 8; }
inline uint32_t U32At(const uint8_t* at) { return U16At(at) | U16At(at + 2) << 16; }

}  // namespace zav::testing
