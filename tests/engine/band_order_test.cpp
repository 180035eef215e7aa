// What zav.h promises of ZAV_Halftone beyond one band: pages need no page calls, lines may come in
// any order, and only the bytes of a band's span are written.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "host/resource_store.h"
#include "host/sample_driver.h"
#include "zav.h"

namespace {

using zav::host::SampleConfiguration;

constexpr int32_t kWidth = 64;
constexpr int32_t kLines = 12;

SampleConfiguration Config(uint32_t halftone) {
  SampleConfiguration c;
  c.halftone = halftone;
  c.maxWidth = kWidth;
  return c;
}

// One instance of the sample driver and the rows of one band.
class Printer {
 public:
  explicit Printer(const SampleConfiguration& config)
      : formats_(zav::host::AddSampleDriver(config, store_)), callbacks_(store_.Callbacks()) {
    EXPECT_EQ(ZAV_CreateInstance(&instance_, &formats_.input, &formats_.output, nullptr,
                                 &callbacks_, ZAV_MODE_HALFTONE),
              0u);
    uint8_t order[12];
    planes_ = ZAV_GetOutputColorOrder(instance_, order);
    uint32_t rowBytes[12] = {};
    EXPECT_EQ(ZAV_GetOutputBufferSize(instance_, rowBytes), 0u);
    rowBytes_ = rowBytes[0];
  }
  ~Printer() { ZAV_DeleteInstance(instance_); }
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  EngineInstance* get() const { return instance_; }

  // Line y of a ramp across, every plane's row filled with fill beforehand; x and width pick the
  // span. The rows of all planes, one after the other.
  std::vector<uint8_t> Line(int32_t y, int32_t x = 0, int32_t width = kWidth, uint8_t fill = 0,
                            bool paper = false) {
    std::vector<uint8_t> rgb(3 * kWidth);
    for (int32_t i = 0; i < kWidth; ++i)
      for (int32_t c = 0; c < 3; ++c)
        rgb[static_cast<size_t>(3 * i + c)] =
            paper ? uint8_t{255} : static_cast<uint8_t>((i * 4 + c * 40 + y * 7) % 256);
    const void* channels[3] = {rgb.data(), rgb.data() + 1, rgb.data() + 2};
    std::vector<uint8_t> bytes(uint64_t{planes_} * rowBytes_, fill);
    std::vector<uint8_t*> rows;
    for (uint32_t p = 0; p < planes_; ++p) rows.push_back(bytes.data() + uint64_t{p} * rowBytes_);
    uint32_t anyDot = 0;
    EXPECT_EQ(ZAV_Halftone(instance_, rows.data(), &anyDot, channels, nullptr, width, x, 1, y), 0u);
    return bytes;
  }
  uint32_t RowBytes() const { return rowBytes_; }
  uint32_t Planes() const { return planes_; }

 private:
  zav::host::ResourceStore store_;
  zav::host::SampleFormats formats_;
  ClientCallbacks callbacks_;
  EngineInstance* instance_ = nullptr;
  uint32_t planes_ = 0;
  uint32_t rowBytes_ = 0;
};

struct Method {
  const char* name;
  uint32_t halftone;
};
constexpr Method kMethods[] = {{"screening", zav::host::kSampleScreening},
                               {"diffusion", zav::host::kSampleDiffusion}};

TEST(BandOrder, APageNeedsNoPageCallsAndEndPageChangesNothing) {
  for (const Method& m : kMethods) {
    Printer paged(Config(m.halftone)), bare(Config(m.halftone));
    ASSERT_EQ(ZAV_StartPage(paged.get(), nullptr), 0u);
    for (int32_t y = 0; y < kLines; ++y) {
      const std::vector<uint8_t> first = paged.Line(y);
      EXPECT_EQ(bare.Line(y), first) << m.name << ", line " << y;
    }
    // A second page of the same lines: after ZAV_EndPage and without ZAV_StartPage it prints as
    // the first page did, since line 0 does not follow the page's last line.
    ASSERT_EQ(ZAV_EndPage(bare.get()), 0u);
    ASSERT_EQ(ZAV_StartPage(paged.get(), nullptr), 0u);
    for (int32_t y = 0; y < kLines; ++y)
      EXPECT_EQ(bare.Line(y), paged.Line(y)) << m.name << ", line " << y;
  }
}

TEST(BandOrder, ScreenedLinesStandAloneAndDiffusedLinesRestartOffTheirOrder) {
  for (const Method& m : kMethods) {
    Printer inOrder(Config(m.halftone)), backwards(Config(m.halftone));
    std::vector<std::vector<uint8_t>> forward;
    for (int32_t y = 0; y < kLines; ++y) forward.push_back(inOrder.Line(y));
    bool carried = false;
    for (int32_t y = kLines - 1; y >= 0; --y) {
      const std::vector<uint8_t> line = backwards.Line(y);
      // Each backward line follows no line before it: it prints as the first line of a fresh
      // instance would.
      if (y % 5 == 0) {
        Printer fresh(Config(m.halftone));
        EXPECT_EQ(line, fresh.Line(y)) << m.name << ", line " << y;
      }
      if (m.halftone == zav::host::kSampleScreening) {
        EXPECT_EQ(line, forward[static_cast<size_t>(y)]) << y;
      }
      carried |= line != forward[static_cast<size_t>(y)];
    }
    // Diffusion carries its errors down the page in order.
    EXPECT_EQ(carried, m.halftone == zav::host::kSampleDiffusion) << m.name;
  }
}

TEST(BandSpan, WritesOnlyTheBytesOfItsDotsAndWritesPaperAsZero) {
  // Dots 5 to 14 of 2-bit rows: bytes 1 to 3. Byte 1 holds dot 4 before the span, byte 3 dot 15
  // after it.
  constexpr int32_t kX = 5, kSpan = 10;
  for (const Method& m : kMethods) {
    Printer printer(Config(m.halftone));
    const std::vector<uint8_t> bytes = printer.Line(3, kX, kSpan, 0xFF, true);
    const uint8_t keptDot4 = m.halftone == zav::host::kSampleScreening ? 0xC0 : 0x00;
    for (uint32_t p = 0; p < printer.Planes(); ++p) {
      const uint8_t* row = bytes.data() + uint64_t{p} * printer.RowBytes();
      EXPECT_EQ(row[0], 0xFF) << m.name;
      EXPECT_EQ(row[1], keptDot4) << m.name;
      EXPECT_EQ(row[2], 0x00) << m.name;
      EXPECT_EQ(row[3], 0x00) << m.name;
      for (uint32_t b = 4; b < printer.RowBytes(); ++b) EXPECT_EQ(row[b], 0xFF) << m.name << b;
    }
  }
}

}  // namespace
