// What the colour-stage tests share: a pool over the host's callbacks, the engine's ink sets and
// the formats a host hands over.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "colour/colour_stage.h"
#include "core/ink_sets.h"
#include "core/last_error.h"
#include "core/options.h"
#include "core/pool.h"
#include "host/callbacks.h"

namespace zav::testing {

class ColourTest : public ::testing::Test {
 protected:
  // The ASSERT leaves SetUp early if the pool is missing, and the framework then skips the test
  // body.
  void SetUp() override {
    callbacks_ = host::StandardCallbacks();
    pool_ = CreatePool(callbacks_.allocate, callbacks_.free);
    ASSERT_NE(pool_, nullptr);
    ResetLastError();
    for (uint32_t& w : options_.words) w = 0;
    // Both assignments have to follow the loop, which would reset them to 0.
    options_[OptionWord::FillMode] = static_cast<uint32_t>(-1);
    options_[OptionWord::PlaneLineMerge] = static_cast<uint32_t>(-1);
  }
  // Stages and ink sets are created from the pool, so tests don't free them and must not use them
  // after this.
  void TearDown() override {
    DestroyPool(pool_);
    ResetLastError();
  }

  // A function that returns a value can't use ASSERT, so a null result is reported and still
  // passed on.
  const InkSetRecord* Inks(uint32_t inkSet) {
    const InkSetRecord* inks = BuildInkSetRecord(inkSet, kOutputModeOneBit, 0, pool_);
    EXPECT_NE(inks, nullptr) << "ink set " << inkSet;
    return inks;
  }

  // Overwrites four format fields; the others keep what a test set before the call.
  ColorStage* Stage(uint32_t inputCode, uint32_t inkSet, uint32_t scale = 1, uint32_t docType = 0) {
    input_.inputCode = inputCode;
    output_.inkSet = inkSet;
    output_.scaleCode = scale;
    output_.docType = docType;
    return CreateColorStage(&input_, &output_, &options_, Inks(inkSet), pool_);
  }

  ClientCallbacks callbacks_{};
  MemoryPool* pool_ = nullptr;
  SeparationOptions options_{};
  // Input code, bytes per sample, pixel stride, attribute stride and width.
  InputFormat input_{3, 1, 1, 0, 64};
  OutputFormat output_{};
};

}  // namespace zav::testing
