// Long use: page after page with switching positions that move and tone tables that change, the
// memory an instance holds stays what it was after its first page.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "host/callbacks.h"
#include "robust_fixture.h"
#include "zav.h"

namespace zav::robust {
namespace {

constexpr uint32_t kPages = 10000;
constexpr int32_t kLinesPerPage = 4;
// The pages repeat their pattern of positions and tone tables every 4 x 5 x 7 pages; the stored
// list is as long as the page's, so the memory held may differ between the pages of one cycle.
constexpr uint32_t kCycle = 140;

// Tone tables that the host changes between pages: a ramp whose top moves with the page.
struct ToneTables {
  std::array<uint32_t, 256> table{};
  uint32_t calls = 0;
  void ForPage(uint32_t page) {
    const uint32_t top = 2048 + page % 2049;
    for (uint32_t v = 0; v < 256; ++v) table[v] = v * top / 255;
  }
  static uint32_t Answer(void* context, DvmRequest* request) {
    auto* self = static_cast<ToneTables*>(context);
    ++self->calls;
    for (uint32_t j = 0; j < request->pairCount; ++j) request->tables[j] = self->table.data();
    return 0;
  }
};

TEST(LongUse, TenThousandPagesHoldNoMoreMemoryThanTheFirstCycle) {
  Configuration c{"two screen sets, diffusion",
                  Sample(host::kSampleSixInks, ZAV_INPUT_THREE_CHANNEL, host::kSampleDiffusion, 2)};
  c.screenSets = 2;
  Driver d = MakeDriver(c);
  host::ResetMemoryLedger();
  EngineInstance* instance = nullptr;
  ASSERT_EQ(ZAV_CreateInstance(&instance, &d.input, &d.output, nullptr, &d.callbacks, d.modeBits),
            0u);
  uint32_t rowBytes[12];
  ASSERT_EQ(ZAV_GetOutputBufferSize(instance, rowBytes), 0u);
  ToneTables tones;
  const DvmCallback callback{&ToneTables::Answer, &tones};

  std::vector<uint8_t> line = FlatLine(d.input, 0);
  for (size_t i = 0; i < line.size(); ++i) line[i] = static_cast<uint8_t>(i * 5);
  const std::vector<const void*> rows = ChannelRows(d.input, line, 2);
  DotRows out(rowBytes[0]);
  uint64_t mostBlocks = 0, mostBytes = 0, dotsPrinted = 0;
  for (uint32_t page = 0; page < kPages; ++page) {
    // The second screen set starts on a line that moves down the page; every fifth page has
    // none, and every seventh asks the callback for its tone tables.
    const int32_t at = static_cast<int32_t>(page % kLinesPerPage);
    const int32_t onePosition[] = {1, at};
    const int32_t noPosition[] = {0};
    ASSERT_EQ(ZAV_StartPage(instance, page % 5 == 4 ? noPosition : onePosition), 0u) << page;
    tones.ForPage(page);
    ASSERT_EQ(ZAV_SetDVMFunc(instance, page % 7 == 0 ? &callback : nullptr), 0u);
    for (int32_t y = 0; y < kLinesPerPage; y += 2) {
      if (y == 2 && page % 5 != 4) {
        const int32_t moved[] = {1, at + 1};
        ASSERT_EQ(ZAV_ResetSwitchingPos(instance, moved), 0u) << page;
      }
      uint32_t anyDot = 0;
      ASSERT_EQ(ZAV_Halftone(instance, out.rows.data(), &anyDot, rows.data(), nullptr,
                             static_cast<int32_t>(d.input.maxWidth), 0, 2, y),
                0u)
          << page;
      dotsPrinted += anyDot;
    }
    uint64_t counts[36];
    ASSERT_EQ(ZAV_GetDotCount64(instance, counts), 0u);
    ASSERT_EQ(ZAV_EndPage(instance), 0u);
    const host::MemoryLedger held = host::Ledger();
    if (page < kCycle) {
      mostBlocks = std::max(mostBlocks, held.liveBlocks);
      mostBytes = std::max(mostBytes, held.liveBytes);
    } else if (held.liveBytes > mostBytes || held.liveBlocks > mostBlocks) {
      FAIL() << "page " << page << " holds " << held.liveBlocks << " blocks of " << held.liveBytes
             << " bytes, the first cycle at most " << mostBlocks << " of " << mostBytes;
    }
  }
  EXPECT_EQ(dotsPrinted, uint64_t{kPages} * 2) << "every band of the ramp prints dots";
  EXPECT_GT(tones.calls, 0u);
  ZAV_DeleteInstance(instance);
  EXPECT_EQ(host::Ledger().liveBlocks, 0u);
  EXPECT_TRUE(d.store->Balanced());
}

}  // namespace
}  // namespace zav::robust
