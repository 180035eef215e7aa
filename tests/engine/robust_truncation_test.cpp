// Damaged resources: every resource of the sample driver, packed and not, cut short and served
// from a buffer of exactly the bytes that are left. Creation refuses it or works; either way
// deletion gives back every block and every fetched resource comes back once.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/callbacks.h"
#include "robust_fixture.h"
#include "zav.h"

namespace zav::robust {
namespace {

struct Resource {
  const char* what;
  uint32_t id;
  uint32_t kind;
};

// The sample driver's resources by the keys it stores them under.
constexpr Resource kResources[] = {
    {"print-mode table", 0, 0},      {"colour table", 100, 1},        {"dot sizes", 200, 2},
    {"ink-parameter table", 250, 3}, {"ink value directory", 991, 4}, {"matrix-id table", 300, 5},
    {"threshold matrix", 301, 6},    {"matrix offsets", 302, 7},
};

// RGB and CMYK input; and RGB separated through grey levels, whose colour table holds a level
// table, with the ink-parameter table and the ink value directory.
host::SampleConfiguration Configured(uint32_t input, bool greyLevels, bool packed) {
  host::SampleConfiguration c =
      Sample(host::kSampleFourInks, input, host::kSampleScreening, 2, packed);
  c.greyLevels = greyLevels;
  c.inkParameters = greyLevels;
  return c;
}
constexpr struct {
  uint32_t input;
  bool greyLevels;
} kConfigurations[] = {{ZAV_INPUT_THREE_CHANNEL, false},
                       {ZAV_INPUT_FOUR_CHANNEL, false},
                       {ZAV_INPUT_THREE_CHANNEL, true}};

// A small resource is cut at every length. A larger one at every length below
// kEveryLengthBelow, every length within kEveryLengthBelow of its end, and kSpreadLengths lengths
// spread over the rest.
constexpr uint64_t kSmallResource = 700;
constexpr uint64_t kEveryLengthBelow = 160;
constexpr uint64_t kSpreadLengths = 48;

std::vector<uint64_t> CutLengths(uint64_t size) {
  std::vector<uint64_t> lengths;
  for (uint64_t n = 0; n < size; ++n) {
    const bool nearAnEnd =
        size <= kSmallResource || n < kEveryLengthBelow || size - n <= kEveryLengthBelow;
    const uint64_t step = size / kSpreadLengths + 1;
    if (nearAnEnd || n % step == 0) lengths.push_back(n);
  }
  return lengths;
}

std::vector<uint8_t> Fetched(host::ResourceStore& store, uint32_t id, uint32_t kind) {
  uint32_t size = 0;
  void* block = host::ResourceStore::Fetch(&store, &size, id, kind);
  const auto* bytes = static_cast<const uint8_t*>(block);
  std::vector<uint8_t> copy(bytes, bytes + size);
  host::ResourceStore::Release(&store, block);
  return copy;
}

TEST(DamagedResources, EveryCutIsRefusedOrWorksAndLeavesNothing) {
  for (const bool packed : {false, true}) {
    for (const auto& [input, greyLevels] : kConfigurations) {
      Configuration c{"", Configured(input, greyLevels, packed), 0, 0,
                      ZAV_MODE_HALFTONE | ZAV_MODE_SLUT};
      Driver d = MakeDriver(c);
      d.store->ServeExactSize(true);
      {
        EngineInstance* instance = nullptr;
        EXPECT_EQ(
            ZAV_CreateInstance(&instance, &d.input, &d.output, nullptr, &d.callbacks, d.modeBits),
            0u)
            << "uncut, input " << input << (greyLevels ? ", grey levels" : "");
        ZAV_DeleteInstance(instance);
      }
      for (const Resource& r : kResources) {
        if (!d.store->Has(r.id, r.kind)) continue;
        const std::vector<uint8_t> whole = Fetched(*d.store, r.id, r.kind);
        ASSERT_FALSE(whole.empty()) << r.what;
        const std::string why = std::string(r.what) + (packed ? ", packed" : "") + ", input " +
                                std::to_string(input) + (greyLevels ? ", grey levels" : "");
        uint32_t created = 0;
        for (const uint64_t length : CutLengths(whole.size())) {
          d.store->Add(r.id, r.kind, std::vector<uint8_t>(whole.begin(), whole.begin() + length));
          d.store->ResetCounts();
          host::ResetMemoryLedger();
          EngineInstance* instance = nullptr;
          const uint32_t code =
              ZAV_CreateInstance(&instance, &d.input, &d.output, nullptr, &d.callbacks, d.modeBits);
          EXPECT_TRUE(code == 0 || code == ZAV_CREATE_REFUSED || code == ZAV_CREATE_BUILD_FAILED)
              << why << " cut to " << length << ": " << code;
          created += code == 0;
          ZAV_DeleteInstance(instance);
          EXPECT_EQ(host::Ledger().liveBlocks, 0u) << why << " cut to " << length;
          EXPECT_TRUE(d.store->Balanced()) << why << " cut to " << length;
        }
        d.store->Add(r.id, r.kind, whole);
        // A cut that drops only the zero padding of a packed stream may still decode; every
        // other cut must be noticed, so most are refused.
        EXPECT_LT(created, CutLengths(whole.size()).size()) << why;
      }
    }
  }
}

}  // namespace
}  // namespace zav::robust
