/*
 * Runs the plane copy in 16 combinations of two sample sizes, two strides and four scales, and
 * checks each byte of the output line. Samples and attributes are first filled with a marker, so
 * one loop proves both that the wanted positions were written and that the others were left alone.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "colour/plane_copy.h"
#include "colour_fixture.h"

namespace zav {
namespace {

class PlaneCopyScales : public testing::ColourTest {
 protected:
  LineRandomState random_{};
};

// Every scale and stride, in both sample sizes and from a pixel inside the line, writes output
// position s x x + k from input pixel x and touches nothing outside the written range.
TEST_F(PlaneCopyScales, EveryOutputPositionHoldsItsInputSample) {
  // The attributes below run from 200 down to 137, so none of them can pass for this marker, which
  // is 238.
  constexpr uint8_t kUntouched = 0xEE;
  constexpr int32_t kPixels = 37;
  // At scale 4, pixels 3 to 36 land on positions 12 to 147.
  constexpr int32_t kFirst = 3;
  for (uint32_t bytes : {1u, 2u}) {
    for (uint32_t stride : {1u, 3u}) {
      for (uint32_t scale : {1u, 2u, 4u, 8u}) {
        SCOPED_TRACE(::testing::Message()
                     << bytes << " bytes, stride " << stride << ", scale " << scale);
        input_ = {101, bytes, stride, 1, 64};
        ColorStage* stage = Stage(101, 0, scale);
        ASSERT_NE(stage, nullptr);
        const int32_t length = 64 * static_cast<int32_t>(scale);
        PlaneLineSet* set =
            CreatePlaneLineSet(1, length, static_cast<int32_t>(bytes), 1, nullptr, -1, pool_);
        ASSERT_NE(set, nullptr);
        uint8_t* line = set->lines;  // plane 0, line 0
        // The length counts samples, so the fill is multiplied by the sample size; an attribute
        // takes one byte per position in either size.
        memset(line, kUntouched, uint64_t{static_cast<uint32_t>(length)} * bytes);
        memset(set->attributeLines, kUntouched, static_cast<uint32_t>(length));
        std::vector<uint8_t> samples(64 * stride * bytes);
        // Steps of 7 repeat a value only after 256 bytes, so a copy with the wrong stride or byte
        // offset shows up.
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<uint8_t>(i * 7 + 1);
        std::vector<uint8_t> attributes(64);
        for (size_t i = 0; i < attributes.size(); ++i)
          attributes[i] = static_cast<uint8_t>(200 - i);
        const void* rows[1] = {samples.data()};
        const uint8_t* attributeRows[1] = {attributes.data()};
        ASSERT_TRUE(RunColorStage(stage, set, &random_,
                                  {rows, attributeRows, kPixels - kFirst, kFirst, 1, 0}));
        for (int32_t at = 0; at < length; ++at) {
          // The division undoes the scale: at scale 4, position 13 belongs to pixel 3.
          const int32_t x = at / static_cast<int32_t>(scale);
          const bool written = x >= kFirst && x < kPixels;
          for (uint32_t b = 0; b < bytes; ++b) {
            const uint8_t expected =
                written ? samples[(static_cast<uint32_t>(x) * stride) * bytes + b] : kUntouched;
            ASSERT_EQ(line[static_cast<uint32_t>(at) * bytes + b], expected) << "position " << at;
          }
          ASSERT_EQ(set->attributeLines[at],
                    written ? attributes[static_cast<uint32_t>(x)] : kUntouched)
              << "attribute " << at;
        }
      }
    }
  }
}

}  // namespace
}  // namespace zav
