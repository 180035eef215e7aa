// Threads: eight threads that each create, use and delete their own instances, some of them
// failing, print what one thread prints. Run under a thread sanitizer, this is also the check that
// instances share nothing they write.
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "host/callbacks.h"
#include "robust_fixture.h"
#include "zav.h"

namespace zav::robust {
namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 3;
constexpr int32_t kLines = 6;

const std::vector<Configuration>& ThreadConfigurations() {
  static const std::vector<Configuration> configurations = {
      {"screen", Sample(host::kSampleFourInks, ZAV_INPUT_THREE_CHANNEL, host::kSampleScreening, 2)},
      {"diffusion",
       Sample(host::kSampleSixInks, ZAV_INPUT_FOUR_CHANNEL, host::kSampleDiffusion, 1)},
  };
  return configurations;
}

// What one instance of the configuration prints over a few lines of a ramp; empty when creation
// fails. failAllocation > 0 makes that allocation of the creation fail on this thread.
std::vector<uint8_t> Print(const Configuration& c, uint64_t failAllocation) {
  Driver d = MakeDriver(c);
  host::ResetMemoryLedger();
  if (failAllocation) host::FailAllocationOnce(failAllocation);
  EngineInstance* instance = nullptr;
  const uint32_t code =
      ZAV_CreateInstance(&instance, &d.input, &d.output, nullptr, &d.callbacks, d.modeBits);
  host::StopFailingAllocations();
  std::vector<uint8_t> printed;
  uint32_t rowBytes[12];
  if (code == 0 && ZAV_GetOutputBufferSize(instance, rowBytes) == 0 &&
      ZAV_StartPage(instance, nullptr) == 0) {
    std::vector<uint8_t> line = FlatLine(d.input, 0);
    for (size_t i = 0; i < line.size(); ++i) line[i] = static_cast<uint8_t>(i * 3);
    const std::vector<const void*> rows = ChannelRows(d.input, line, 1);
    for (int32_t y = 0; y < kLines; ++y) {
      DotRows out(rowBytes[0]);
      uint32_t anyDot = 0;
      if (ZAV_Halftone(instance, out.rows.data(), &anyDot, rows.data(), nullptr,
                       static_cast<int32_t>(d.input.maxWidth), 0, 1, y) != 0) {
        printed.push_back(0xEE);
        break;
      }
      for (const auto& row : out.bytes) printed.insert(printed.end(), row.begin(), row.end());
    }
    uint64_t counts[36];
    ZAV_GetDotCount64(instance, counts);
    ZAV_EndPage(instance);
  }
  ZAV_DeleteInstance(instance);
  if (host::Ledger().liveBlocks != 0 || !d.store->Balanced()) printed.assign(1, 0xBB);
  return printed;
}

TEST(Threads, EightThreadsPrintWhatOneThreadPrints) {
  std::vector<std::vector<uint8_t>> alone;
  for (const Configuration& c : ThreadConfigurations()) {
    alone.push_back(Print(c, 0));
    ASSERT_FALSE(alone.back().empty()) << c.why;
  }
  // Thread t prints configuration t % 2; odd rounds of every third thread fail an allocation.
  std::vector<std::vector<std::vector<uint8_t>>> printed(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &printed] {
      for (int round = 0; round < kRounds; ++round) {
        const bool failing = t % 3 == 0 && round % 2 == 1;
        printed[t].push_back(Print(ThreadConfigurations()[t % 2], failing ? 3 + t : 0));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    for (int round = 0; round < kRounds; ++round) {
      const bool failing = t % 3 == 0 && round % 2 == 1;
      if (failing) {
        EXPECT_TRUE(printed[t][round].empty())
            << "thread " << t << ": a failed creation prints nothing";
      } else {
        EXPECT_EQ(printed[t][round], alone[t % 2]) << "thread " << t << ", round " << round;
      }
    }
  }
}

}  // namespace
}  // namespace zav::robust
