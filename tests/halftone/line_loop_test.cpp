#include "halftone/line_loop.h"

#include <gtest/gtest.h>

#include <vector>

#include "halftone/dot_counts.h"
#include "halftone/switching.h"
#include "tests/halftone/stage_fixture.h"

namespace zav {
namespace {

using testing::CodesInRow;
using testing::StageRig;
using testing::TestMatrix;

TestMatrix Flat(uint16_t value) { return TestMatrix(8, 8, 0, 0, std::vector<uint16_t>(64, value)); }

class LineLoopTest : public testing::PoolTest {
 protected:
  // Error diffusion into 1-bit dots.
  static StageRig::Options Diffusion() {
    StageRig::Options o;
    o.halftone = 5;
    o.outBit = 1;
    return o;
  }
  // Binds a rig of Diffusion() over one matrix of these values and makes its diffusion planes.
  void MakeDiffusionRig(StageRig& rig, const std::vector<uint16_t>& values) {
    rig.AddScreenSet(TestMatrix(8, 8, 0, 0, values));
    ASSERT_TRUE(rig.Bind(pool_));
    ASSERT_EQ(CreateErrorDiffusionForPipeline(rig.holder, 1, 1, rig.lines, &rig.random, &input_,
                                              &rig.out, rig.inks.get(), pool_),
              0u);
  }
  InputFormat input_{};
};

TEST_F(LineLoopTest, EachLineAndPlaneGoesToItsRowAsTheKernelScreensIt) {
  std::mt19937 random(2);
  StageRig rig({1, 2, 3, 0}, {}, pool_);
  rig.AddScreenSet(TestMatrix(16, 8, 3, 5, testing::RandomMatrixValues(128, random)));
  ASSERT_TRUE(rig.Bind(pool_));
  std::vector<std::vector<uint8_t>> samples(8, std::vector<uint8_t>(64));
  for (uint32_t i = 0; i < 2; ++i) {
    for (int32_t p = 0; p < 4; ++p) {
      uint8_t* line = GetPlaneLine8(rig.lines, p, i);
      for (size_t x = 0; x < 64; ++x)
        line[x] = samples[i * 4 + static_cast<uint32_t>(p)][x] =
            static_cast<uint8_t>(testing::Below(random, 256));
    }
  }
  rig.lines->writtenStart = 3;
  rig.lines->writtenEnd = 61;
  ASSERT_TRUE(rig.Halftone(2, 40));

  // The working table of a stage without tone tables is the dot set's, made cumulative.
  const DotSeparationTable cumulative = testing::MakeTable(
      256, 3, [](uint32_t l, uint32_t k) { return (k == 0   ? 16
                                                   : k == 1 ? 8
                                                            : 4) *
                                                  l; }, pool_);
  for (int32_t i = 0; i < 2; ++i) {
    for (int32_t p = 0; p < 4; ++p) {
      std::vector<uint8_t> expected(rig.RowBytes());
      uint32_t counts[kSpanCounts] = {};
      ThresholdLineB2In8({expected.data(),
                          counts,
                          cumulative.amounts,
                          256,
                          &rig.matrices[0].matrix,
                          {0, 0},
                          3,
                          58,
                          40 + i,
                          rig.RowBytes()},
                         samples[static_cast<size_t>(i * 4 + p)].data());
      EXPECT_EQ(rig.Row(i, p), expected) << i << " " << p;
    }
  }
}

TEST_F(LineLoopTest, CountersEqualTheDotsInTheRows) {
  std::mt19937 random(4);
  for (const uint32_t bits : {1u, 2u}) {
    StageRig::Options o;
    o.outBit = bits;
    StageRig rig({1, 2}, o, pool_);
    rig.AddScreenSet(TestMatrix(8, 8, 0, 0, testing::RandomMatrixValues(64, random)));
    ASSERT_TRUE(rig.Bind(pool_));
    std::array<std::array<uint64_t, 3>, 2> total{};
    for (int32_t band = 0; band < 5; ++band) {
      rig.WriteLine(0, 0, 64, [&](int32_t, int32_t) { return testing::Below(random, 256); });
      rig.WriteLine(1, 0, 64, [&](int32_t, int32_t) { return testing::Below(random, 256); });
      ASSERT_TRUE(rig.Halftone(2, 2 * band));
      for (int32_t i = 0; i < 2; ++i) {
        for (int32_t p = 0; p < 2; ++p) {
          const auto codes = CodesInRow(rig.Row(i, p), bits);
          for (size_t c = 0; c < 3; ++c) total[static_cast<size_t>(p)][c] += codes[c];
        }
      }
    }
    uint64_t out[36] = {};
    ASSERT_EQ(ReadDotCounts(rig.Stage(), out), 6u);
    for (size_t p = 0; p < 2; ++p) {
      for (size_t c = 0; c < 3; ++c) EXPECT_EQ(out[3 * p + c], total[p][c]) << bits << p << c;
    }
  }
}

TEST_F(LineLoopTest, PaperWhitePrintsNothingAndSolidInkHasNoHoles) {
  std::mt19937 random(6);
  StageRig rig({1, 2, 3, 0}, {}, pool_);
  rig.AddScreenSet(TestMatrix(8, 8, 1, 3, testing::RandomMatrixValues(64, random)));
  ASSERT_TRUE(rig.Bind(pool_));
  uint32_t anyDot = 7;
  rig.WriteLine(0, 0, 64, [](int32_t, int32_t) { return 0; });
  ASSERT_TRUE(rig.Halftone(1, 0, &anyDot));
  EXPECT_EQ(anyDot, 0u);
  for (int p = 0; p < 4; ++p) EXPECT_EQ(CodesInRow(rig.Row(0, p), 2), (std::array<uint64_t, 3>{}));

  // Level 255: cumulative amounts 4080 for the largest size beat every matrix value below 4080.
  rig.WriteLine(0, 0, 64, [](int32_t, int32_t) { return 255; });
  ASSERT_TRUE(rig.Halftone(1, 1, &anyDot));
  EXPECT_EQ(anyDot, 1u);
  for (int p = 0; p < 4; ++p) {
    uint64_t dots = 0;
    for (uint64_t n : CodesInRow(rig.Row(0, p), 2)) dots += n;
    EXPECT_EQ(dots, 64u);
  }
}

TEST_F(LineLoopTest, SwitchingPositionsChooseTheScreenSet) {
  StageRig rig({1, 2}, {}, pool_);
  rig.AddScreenSet(Flat(0));     // set 0: level 1 prints code 3
  rig.AddScreenSet(Flat(4095));  // set 1: nothing prints
  ASSERT_TRUE(rig.Bind(pool_));
  const int32_t positions[] = {1, 100};
  ASSERT_TRUE(PreparePage(rig.Stage(), positions, 0, pool_));
  rig.WriteLine(0, 0, 64, [](int32_t, int32_t) { return 1; });
  rig.WriteLine(1, 0, 64, [](int32_t, int32_t) { return 1; });
  ASSERT_TRUE(rig.Halftone(2, 99));
  EXPECT_EQ(CodesInRow(rig.Row(0, 0), 2)[2], 64u);
  EXPECT_EQ(CodesInRow(rig.Row(1, 0), 2)[2], 0u);
}

TEST_F(LineLoopTest, OneScreenSetIgnoresThePositions) {
  StageRig rig({1, 2}, {}, pool_);
  rig.AddScreenSet(Flat(0));
  ASSERT_TRUE(rig.Bind(pool_));
  const int32_t positions[] = {3, 1, 2, 3};
  ASSERT_TRUE(PreparePage(rig.Stage(), positions, 0, pool_));
  rig.WriteLine(0, 0, 64, [](int32_t, int32_t) { return 1; });
  ASSERT_TRUE(rig.Halftone(1, 50));
  EXPECT_EQ(CodesInRow(rig.Row(0, 1), 2)[2], 64u);
}

TEST_F(LineLoopTest, RefusedBandsLeaveNoCode) {
  StageRig rig({1, 2}, {}, pool_);
  rig.AddScreenSet(Flat(0));
  ASSERT_TRUE(rig.Bind(pool_));
  rig.WriteLine(0, 0, 64, [](int32_t, int32_t) { return 1; });
  EXPECT_FALSE(rig.Halftone(1, -1));
  EXPECT_FALSE(rig.Halftone(3, 0));
  EXPECT_FALSE(rig.Halftone(0, 0));
  // A span past the host's row is refused rather than written.
  rig.lines->writtenEnd = rig.lines->lineLength;
  EXPECT_FALSE(rig.Halftone(1, 0));
  EXPECT_EQ(LastErrorCode(), 0u);
}

TEST_F(LineLoopTest, InkSetWithoutMethodsFailsEveryBand) {
  StageRig::Options o;
  o.halftone = 5;
  o.inkSet = 11;  // no diffusion row: every plane gets method 0
  StageRig rig({1, 2}, o, pool_);
  rig.AddScreenSet(Flat(0));
  ASSERT_TRUE(rig.Bind(pool_));
  rig.WriteLine(0, 0, 64, [](int32_t, int32_t) { return 1; });
  EXPECT_FALSE(rig.Halftone(1, 0));
}

TEST_F(LineLoopTest, ErrorRowsContinueOnlyFromTheNextLine) {
  std::mt19937 random(8);
  const StageRig::Options o = Diffusion();
  const std::vector<uint16_t> values = testing::RandomMatrixValues(64, random);
  StageRig a({1, 2}, o, pool_), b({1, 2}, o, pool_);
  MakeDiffusionRig(a, values);
  MakeDiffusionRig(b, values);
  std::vector<uint8_t> tint(64);
  for (uint8_t& s : tint) s = static_cast<uint8_t>(testing::Below(random, 256));
  const auto write = [&](StageRig& rig) {
    rig.WriteLine(0, 0, 64, [&](int32_t, int32_t x) { return tint[static_cast<size_t>(x)]; });
  };
  // a halftones lines 0 to 4, then jumps to 9; b starts at 9. After the jump both restart from
  // the noise of line 9, and go on alike.
  for (int32_t line = 0; line < 5; ++line) {
    write(a);
    ASSERT_TRUE(a.Halftone(1, line));
  }
  for (int32_t line = 9; line < 12; ++line) {
    write(a);
    write(b);
    ASSERT_TRUE(a.Halftone(1, line));
    ASSERT_TRUE(b.Halftone(1, line));
    EXPECT_EQ(a.Row(0, 0), b.Row(0, 0)) << line;
    EXPECT_EQ(a.Row(0, 1), b.Row(0, 1)) << line;
  }
  // Without the jump the errors carry on and the rows differ from a restart.
  write(a);
  ASSERT_TRUE(a.Halftone(1, 12));
  StageRig c({1, 2}, o, pool_);
  MakeDiffusionRig(c, values);
  write(c);
  ASSERT_TRUE(c.Halftone(1, 12));
  EXPECT_NE(a.Row(0, 0), c.Row(0, 0));
}

// A switch table of lines 0 to 3 for two inks whose line 1 has two layers; every layer has the
// line's own switch value and full density, as the built-in table gives a line.
struct TwoLayersOnLine1 {
  std::vector<uint8_t> data;
  SwitchTable table{};
  TwoLayersOnLine1() {
    for (int32_t line = 0; line < 4; ++line) {
      for (int32_t ink = 0; ink < 2; ++ink) {
        const uint16_t second = line == 1 ? static_cast<uint16_t>(line) : kNoSwitchLayer;
        const uint8_t entry[kSwitchEntryBytes] = {
            static_cast<uint8_t>(line),        0,   static_cast<uint8_t>(second),
            static_cast<uint8_t>(second >> 8), 255, 255};
        data.insert(data.end(), entry, entry + kSwitchEntryBytes);
      }
    }
    table.column[1] = 1;
    table.entriesPerLine = 2;
    table.lastLine = 3;
    table.entrySize = kSwitchEntryBytes;
    table.data = data.data();
  }
};

// A second layer starts from the errors of the first, their positive cells turned to minus a fifth;
// when it goes, the errors of the second layer carry on.
TEST_F(LineLoopTest, ASecondLayerDiffusesFromADampedCopyOfTheErrors) {
  std::mt19937 random(10);
  const StageRig::Options o = Diffusion();
  const std::vector<uint16_t> values = testing::RandomMatrixValues(64, random);
  std::vector<uint8_t> tint(64);
  for (uint8_t& s : tint) s = static_cast<uint8_t>(testing::Below(random, 256));
  // a has the two layers on line 1; b and c one layer a line, b from a damped copy at line 1.
  StageRig a({1, 2}, o, pool_), b({1, 2}, o, pool_), c({1, 2}, o, pool_);
  for (StageRig* rig : {&a, &b, &c}) MakeDiffusionRig(*rig, values);
  TwoLayersOnLine1 layers;
  a.Stage()->switchTable = &layers.table;
  const auto halftone = [&](StageRig& rig, int32_t line) {
    rig.WriteLine(0, 0, 64, [&](int32_t, int32_t x) { return tint[static_cast<size_t>(x)]; });
    ASSERT_TRUE(rig.Halftone(1, line)) << line;
  };
  for (StageRig* rig : {&a, &b, &c}) halftone(*rig, 0);

  bool positive = false;
  for (int32_t p = 0; p < 2; ++p) {
    const ErrorRows& rows = *b.Stage()->diffusion[p]->rows;
    int32_t* errors = rows.row[rows.current];
    for (int32_t cell = 0; cell < rows.cells; ++cell) {
      positive |= errors[cell] > 0;
      if (errors[cell] > 0) errors[cell] = -(errors[cell] / 5);
    }
  }
  ASSERT_TRUE(positive) << "the damping changes something";
  for (StageRig* rig : {&a, &b, &c}) halftone(*rig, 1);
  for (int32_t p = 0; p < 2; ++p) {
    EXPECT_EQ(a.Row(0, p), c.Row(0, p)) << "layer 0 goes on from the errors, plane " << p;
    EXPECT_EQ(a.Row(1, p), b.Row(0, p)) << "layer 1 from their damped copy, plane " << p;
  }
  halftone(a, 2);
  halftone(b, 2);
  for (int32_t p = 0; p < 2; ++p)
    EXPECT_EQ(a.Row(0, p), b.Row(0, p)) << "one layer again: layer 1's errors, plane " << p;
}

}  // namespace
}  // namespace zav
