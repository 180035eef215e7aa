#include "halftone/diffusion_kernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "halftone/diffusion_planes.h"
#include "tables/line_random.h"
#include "tables/plane_line_set.h"
#include "tests/halftone/stage_fixture.h"

namespace zav {
namespace {

using testing::Below;
using testing::RandomMatrixValues;
using testing::ReferenceMatrixValue;
using testing::TestMatrix;

// A weight set written as "N-2:4 N-1:4+2 ... C1:8"; a range "N-9..-5:1" gives each offset the
// weight. N is the next line, C the current one; weights are sums of 8, 4, 2, 1.
struct Weights {
  std::map<int, int> next, current;
};
Weights Parse(const std::string& text) {
  Weights w;
  std::istringstream in(text);
  std::string item;
  while (in >> item) {
    auto& side = item[0] == 'N' ? w.next : w.current;
    const size_t colon = item.find(':');
    const std::string where = item.substr(1, colon - 1);
    int weight = 0;
    std::istringstream terms(item.substr(colon + 1));
    for (std::string t; std::getline(terms, t, '+');) weight += std::stoi(t);
    const size_t dots = where.find("..");
    const int from = std::stoi(where.substr(0, dots));
    const int to = dots == std::string::npos ? from : std::stoi(where.substr(dots + 2));
    for (int d = from; d <= to; ++d) side[d] = weight;
  }
  return w;
}

struct Family {
  std::vector<Weights> sets;
  bool mode6;
};

const Family& SquareMode5() {
  static const Family f{
      {Parse("N-2:4 N-1:4+2 N0:8 C1:8 C2:2+1"), Parse("N-3:1 N-2:2 N-1:4 N0:8 N1:4 C1:8 C2:4 C3:1"),
       Parse("N-2:2+1 N-1:4 N0:8 C1:8 C2:4 C3:4 C4:1"),
       Parse("N-4:1 N-3:1 N-2:2 N-1:4 N0:4+2 N1:4 C1:4+2 C2:4+1 C3:2 C4:1"),
       Parse("N-6..-4:1 N-3:2 N-2:2 N-1:2+1 N0:4+2 N1:2 C1:4+2 C2..4:2 C5:1 C6:1"),
       Parse("N-9..-5:1 N-4..-1:2 N0:2+1 N1:2 C1:2+1 C2:2 C3:2 C4..9:1")},
      false};
  return f;
}
const Family& SquareMode6() {
  static const Family f{
      {Parse("N-2:4 N-1:4+2 N0:8 C1:8 C2:2+1"),
       Parse("N-3:1 N-2:2 N-1:2+1 N0:4+2 N1:2 C1:8 C2:4 C3:2+1 C4:2+1"), Parse(""),
       Parse("N-6..-3:1 N-2:2 N-1..1:4 C1:4 C2:4 C3:2 C4:2 C5:1 C6:1"),
       Parse("N-7..-5:1 N-4..-1:2 N0:4 N1:1 C1:4 C2:2+1 C3:2+1 C4:2 C5:2 C6:1 C7:1"),
       Parse("N-10..-2:1 N-1:2 N0:2 C1..8:2 C9:1 C10:1")},
      true};
  return f;
}
const Family& Wide2() {
  static const Family f{
      {Parse("N-4:2 N-3:2 N-2:2+1 N-1:4 N0:4 N1:2+1 C1:4 C2:2+1 C3:2 C4:2"),
       Parse("N-4..-1:2+1 N0:4 N1:2+1 C1:4 C2..4:2+1"),
       Parse("N-4:2 N-3:2 N-2..0:4 N1:2 C1..3:4 C4:2"),
       Parse("N-10..-5:1 N-4..1:2 C1..4:2 C5..10:1"),
       Parse("N-12..-3:1 N-2..1:2 C1:2 C2:2 C3..12:1"), Parse("N-15..0:1 C1..15:1")},
      false};
  return f;
}
const Family& Wide4() {
  static const Family f{
      {Parse("N-2:1 N-1:2 N0:4 N1:2 C1:8 C2..4:4"),
       Parse("N-4..-2:1 N-1:4 N0:4+2+1 N1:2 C1:4+2 C2:4 C3:4 C4:2"),
       Parse("N-2:2 N-1:2 N0:4+2 N1:2 C1:8 C2..4:4"),
       Parse("N-10..-2:1 N-1:2 N0:4 N1:2+1 C1:4 C2:2 C3..10:1"),
       Parse("N-11..-2:1 N-1:2 N0:2+1 N1:2 C1:2+1 C2:2 C3..12:1"), Parse("N-15..0:1 C1..15:1")},
      false};
  return f;
}
const Family& Tall2() {
  static const Family f{{Parse("N-2:4 N-1:4 N0:8 N1:4 C1:4+1 C2:4"),
                         Parse("N-3:1 N-2:2 N-1:4 N0:8 N1:4 C1:8 C2:4 C3:1"),
                         Parse("N-2:1 N-1:8 N0:8 N1:2 C1:8 C2:4 C3:1"),
                         Parse("N-3:2 N-2:2 N-1:4 N0:8 N1:4 C1:8 C2:2 C3:1 C4:1"),
                         Parse("N-4:1 N-3:1 N-2:2 N-1:2 N0:8 N1:2 C1:8 C2:4 C3:2 C4:1 C5:1"),
                         Parse("N-8..-4:1 N-3:2 N-2:2 N-1..1:2+1 C1:2+1 C2:2+1 C3:2 C4..8:1")},
                        false};
  return f;
}

struct Member {
  const char* name;
  const DiffusionKernelFn* kernel;
  uint32_t bits;
  uint32_t dotClass;
  const Family& (*family)();
};

const Member kMembers[] = {
    {"B1H1V1K5", &DiffuseLineB1H1V1K5, 1, 0, SquareMode5},
    {"B1H1V1K6", &DiffuseLineB1H1V1K6, 1, 0, SquareMode6},
    {"B1H2V1", &DiffuseLineB1H2V1, 1, 0, Wide2},
    {"B1H4V1", &DiffuseLineB1H4V1, 1, 0, Wide4},
    {"B1H1V2", &DiffuseLineB1H1V2, 1, 0, Tall2},
    {"B2H1V1S0K5", &DiffuseLineB2H1V1S0K5, 2, 0, SquareMode5},
    {"B2H1V1S1K5", &DiffuseLineB2H1V1S1K5, 2, 1, SquareMode5},
    {"B2H1V1S2K5", &DiffuseLineB2H1V1S2K5, 2, 2, SquareMode5},
    {"B2H1V1S0K6", &DiffuseLineB2H1V1S0K6, 2, 0, SquareMode6},
    {"B2H1V1S1K6", &DiffuseLineB2H1V1S1K6, 2, 1, SquareMode6},
    {"B2H1V1S2K6", &DiffuseLineB2H1V1S2K6, 2, 2, SquareMode6},
    {"B2H2V1S0", &DiffuseLineB2H2V1S0, 2, 0, Wide2},
    {"B2H2V1S1", &DiffuseLineB2H2V1S1, 2, 1, Wide2},
    {"B2H2V1S2", &DiffuseLineB2H2V1S2, 2, 2, Wide2},
    {"B2H4V1S0", &DiffuseLineB2H4V1S0, 2, 0, Wide4},
    {"B2H4V1S1", &DiffuseLineB2H4V1S1, 2, 1, Wide4},
    {"B2H4V1S2", &DiffuseLineB2H4V1S2, 2, 2, Wide4},
    {"B2H1V2S0", &DiffuseLineB2H1V2S0, 2, 0, Tall2},
    {"B2H1V2S1", &DiffuseLineB2H1V2S1, 2, 1, Tall2},
    {"B2H1V2S2", &DiffuseLineB2H1V2S2, 2, 2, Tall2},
};

// A weight's terms evaluated on e one by one: 8, 4, 2, 1 stand for e >> 2, >> 3, >> 4, >> 5.
int64_t Share(int weight, int32_t e) {
  int64_t v = 0;
  if (weight & 8) v += e >> 2;
  if (weight & 4) v += e >> 3;
  if (weight & 2) v += e >> 4;
  if (weight & 1) v += e >> 5;
  return v;
}

int ChooseSet(const Family& f, int32_t folded, bool minority) {
  if (folded == 0) return 0;
  if (!f.mode6) {
    if (folded > 576) return 1;
    if (!minority) return 2;
    if (folded > 320) return 3;
    return folded > 128 ? 4 : 5;
  }
  if (minority && folded <= 576) return folded > 320 ? 3 : folded < 129 ? 5 : 4;
  return 1;
}

struct Outcome {
  std::vector<uint8_t> row;
  std::vector<int32_t> cells;  // the whole error row, margins included
  uint32_t counts[kSpanCounts] = {};
};

// The kernel's result written from its rules rather than its single pass: every pixel's incoming
// error is its entry cell plus the current-line shares of the earlier pixels; afterwards a cell of
// the span (from x0 - 3) holds the next-line shares alone, a cell before it keeps its entry plus
// them, and a cell from the end keeps its entry plus the current-line shares that reach it from
// three or more pixels back.
Outcome Reference(const Member& member, const KernelSpan& span, const uint8_t* source,
                  const std::vector<int32_t>& entry, const TestMatrix& m,
                  const DiffusionThresholdCurves& curves, size_t rowBytes) {
  Outcome out;
  out.row.assign(rowBytes, 0);
  const Family& f = member.family();
  const int64_t x0 = span.x0, end = x0 + span.width;
  const int64_t start = x0 / (8 / member.bits) * (8 / member.bits);
  auto cell = [&](int64_t x) { return static_cast<size_t>(x + kErrorMargin); };
  std::vector<int64_t> currentShare(entry.size()), nextShare(entry.size()), lateShare(entry.size());
  const uint32_t diffused = member.dotClass + 1;  // the diffused code
  for (int64_t x = x0; x < end; ++x) {
    const uint32_t s = source[x];
    const uint32_t* level = span.amounts + s * (member.bits == 2 ? 3 : 1);
    const uint32_t a = level[member.bits == 2 ? member.dotClass : 0];
    const int32_t inkLevel = a < 8 ? 0 : static_cast<int32_t>(4 * a);
    int32_t e = static_cast<int32_t>(static_cast<uint32_t>(inkLevel) +
                                     static_cast<uint32_t>(entry[cell(x)] + currentShare[cell(x)]));
    const int32_t value = ReferenceMatrixValue(m, span.offset, span.switchValue, start, x);
    const int k = (inkLevel + 32) >> 6;  // the curves' entry
    uint32_t code = 0;
    // The matrix prints an amount where bit 12 of the matrix value less the amount is set.
    const auto prints = [&](uint32_t amount) {
      return ((static_cast<uint32_t>(value) - amount) >> 12 & 1) != 0;
    };
    if (member.bits == 1) {
      code = (prints(a) ? curves.curve[1][k] : curves.curve[0][k]) < e ? 1 : 0;
    } else if (s == 0) {
      code = curves.curve[0][k] < e ? diffused : 0;
    } else {
      uint32_t n = 0;
      for (int j = 0; j < 3; ++j) n += prints(level[j]) ? 1 : 0;
      if (n > diffused) {
        code = n;
      } else {
        code = (n == diffused ? curves.curve[1][k] : curves.curve[0][k]) < e ? diffused : 0;
      }
    }
    if (code) {
      ++out.counts[code];
      e = static_cast<int32_t>(static_cast<uint32_t>(e) - uint32_t{kFullInk});  // sums wrap
      const uint32_t dots = 8 / member.bits;
      out.row[static_cast<size_t>(x / dots)] |=
          static_cast<uint8_t>(code << (member.bits * (dots - 1 - x % dots)));
    }
    int32_t folded = inkLevel;
    bool minority = code != 0;
    if (inkLevel >= 8192) {
      folded = kFullInk - inkLevel;
      minority = !minority;
    }
    const Weights& w = f.sets[static_cast<size_t>(ChooseSet(f, folded, minority))];
    for (const auto& [d, weight] : w.next) nextShare[cell(x + d)] += Share(weight, e);
    for (const auto& [d, weight] : w.current) {
      currentShare[cell(x + d)] += Share(weight, e);
      if (d >= 3) lateShare[cell(x + d)] += Share(weight, e);
    }
  }
  out.cells = entry;
  for (int64_t c = -kErrorMargin; c < static_cast<int64_t>(entry.size()) - kErrorMargin; ++c) {
    const size_t i = cell(c);
    int64_t v;
    if (c < x0 - 3) {
      v = int64_t{entry[i]} + nextShare[i];
    } else if (c < end) {
      v = nextShare[i];
    } else {
      v = int64_t{entry[i]} + lateShare[i];
    }
    out.cells[i] = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
  }
  return out;
}

class DiffusionTest : public testing::PoolTest {
 protected:
  void SetUp() override {
    PoolTest::SetUp();
    BuildDiffusionThresholdCurves(curves_);
  }
  DiffusionThresholdCurves curves_{};
  // Shared by every call of a test, as a plane's cache is by its lines: a member that meets
  // another member's facts learns afresh.
  DiffusionSampleCache cache_{};

  // Diffuses source as one line with amounts of 16 a level (level 64 l: samples 1 to 9 and 246 to
  // 254 are of mixed sets, 10 to 245 mid tones, 0 and 255 spread set 0), over random errors and
  // from a fresh cache, and holds each member to the rules.
  void ExpectSixteenALevelFollowsTheRules(std::mt19937& random, const std::vector<uint8_t>& source,
                                          std::initializer_list<const Member*> members) {
    const TestMatrix m(19, 5, 7, 0, RandomMatrixValues(19 * 5, random));
    const auto dots = static_cast<int32_t>(source.size());
    std::vector<int32_t> entry(source.size() + 2 * kErrorMargin);
    for (int32_t& e : entry) e = static_cast<int32_t>(Below(random, 4001)) - 2000;
    for (const Member* member : members) {
      SCOPED_TRACE(member->name);
      const DotSeparationTable table = testing::MakeTable(
          256, member->bits == 2 ? 3 : 1, [](uint32_t l, uint32_t k) { return (16 >> k) * l; },
          pool_);
      const auto rowBytes = static_cast<uint32_t>(source.size() * member->bits / 8);
      std::vector<uint8_t> row(rowBytes);
      std::vector<int32_t> cells = entry;
      uint32_t counts[kSpanCounts] = {};
      const KernelSpan span{row.data(), counts, table.amounts, 256, &m.matrix,
                            {0, 0},     0,      dots,          0,   rowBytes};
      auto fresh = std::make_unique<DiffusionSampleCache>();
      (*member->kernel)(span, source.data(), cells.data() + kErrorMargin, curves_, *fresh);
      const Outcome expected = Reference(*member, span, source.data(), entry, m, curves_, rowBytes);
      EXPECT_EQ(row, expected.row);
      EXPECT_EQ(cells, expected.cells);
      EXPECT_EQ(std::vector(counts, counts + kSpanCounts),
                std::vector(expected.counts, expected.counts + kSpanCounts));
    }
  }
};

// Every member over spans of any start and width, on lines that drive one part of the kernel
// (the scenario), over every matrix and table kind below, each held to the reference. The matrices
// take values past 4095 too, where the bit test turns over; a tile row that continues into itself
// keeps a line's walk in that row, whose entries a long enough line learns.
class DiffusionRules : public DiffusionTest {
 protected:
  static constexpr int32_t kLine = 700;  // spans of up to eleven chunks of 64 dots

  struct Matrix {
    const char* what;
    uint32_t width, height, shiftX, shiftY;
    uint32_t highOneIn;  // values past 4095 one in this many
  };
  static constexpr Matrix kMatrices[] = {
      {"narrower than a chunk, the walk leaves its tile row", 19, 11, 4, 3, 2},
      {"narrower than a chunk, in its tile row", 19, 11, 4, 0, 2},
      {"wider than a chunk, the walk leaves its tile row", 200, 5, 37, 5, 2},
      {"in its tile row, too wide for its entries to be learnt", 1100, 3, 1, 0, 2},
      {"rarely past 4095, so that paper comes to rest between its dots", 23, 7, 5, 0, 60},
  };

  struct Table {
    const char* what;
    DotSeparationTable table;
  };

  // A line of the scenario: its samples and the errors carried into it.
  struct Line {
    std::vector<uint8_t> source = std::vector<uint8_t>(kLine);
    std::vector<int32_t> entry = std::vector<int32_t>(kLine + 2 * kErrorMargin);
  };

  // The amounts a member meets: anywhere, and growing with the level, whose matrix codes follow
  // from sample bounds while they stay below 4096 (1 bit a dot: from level 0, which must then
  // carry none). Where the diffused size is not the first, the amount of all sizes may go past
  // that.
  std::vector<Table> TablesOf(const Member& member) {
    std::vector<Table> tables;
    if (member.bits == 2) {
      tables.push_back(
          {"any cumulative amounts", testing::RandomCumulativeTable(256, random_, pool_)});
      tables.push_back({"growing cumulative amounts",
                        testing::GrowingCumulativeTable(256, 4080, random_, pool_)});
      if (member.dotClass > 0) {
        tables.push_back({"growing, all sizes past 4095 from level 128",
                          testing::GrowingCumulativeTable(256, 4080, random_, pool_)});
        for (uint32_t l = 128; l < 256; ++l) tables.back().table.Row(l)[0] += 4096;
      }
      return tables;
    }
    const auto growing = [&](uint32_t first) {
      std::vector<uint32_t> a(256, first);
      for (uint32_t l = 1; l < 256; ++l) a[l] = first + Below(random_, 4081 - first);
      std::sort(a.begin(), a.end());
      return testing::MakeTable(
          256, 1, [&](uint32_t l, uint32_t) { return a[l]; }, pool_);
    };
    tables.push_back({"amounts around the set edges and the ends, and anywhere",
                      testing::MakeTable(
                          256, 1,
                          [&](uint32_t l, uint32_t) {
                            const uint32_t edges[] = {0,   7,   8,    32,   33,   80,  81,
                                                      144, 145, 2047, 2048, 4000, 4080};
                            return l < 13 ? edges[l] : Below(random_, 4081);
                          },
                          pool_)});
    tables.push_back({"growing from none", growing(0)});
    tables.push_back({"growing from more than none", growing(700)});
    return tables;
  }

  // Diffuses each line that makeLine gives for every member, table and matrix (variants lines a
  // combination), over a random span, and holds the row, the cells and the counts to the rules.
  template <class MakeLine>
  void ExpectEveryMemberFollowsTheRules(int variants, MakeLine makeLine) {
    std::vector<std::unique_ptr<TestMatrix>> matrices;
    for (const Matrix& m : kMatrices) {
      std::vector<uint16_t> values(uint64_t{m.width} * m.height);
      for (uint16_t& v : values) {
        v = static_cast<uint16_t>(Below(random_, 4096) +
                                  (Below(random_, m.highOneIn) == 0 ? 4096 : 0) +
                                  8192 * Below(random_, 2));
      }
      matrices.push_back(
          std::make_unique<TestMatrix>(m.width, m.height, m.shiftX, m.shiftY, values));
    }
    int trial = 0;
    for (const Member& member : kMembers) {
      SCOPED_TRACE(member.name);
      for (const Table& table : TablesOf(member)) {
        SCOPED_TRACE(table.what);
        for (size_t matrix = 0; matrix < std::size(kMatrices); ++matrix) {
          SCOPED_TRACE(kMatrices[matrix].what);
          for (int variant = 0; variant < variants; ++variant, ++trial) {
            Line line;
            makeLine(variant, trial, line);
            ExpectSpanFollowsTheRules(member, table.table, *matrices[matrix], line, trial);
          }
        }
      }
    }
  }

  void ExpectSpanFollowsTheRules(const Member& member, const DotSeparationTable& table,
                                 const TestMatrix& m, const Line& line, int trial) {
    const int32_t x0 = static_cast<int32_t>(Below(random_, 40));
    const int32_t width =
        static_cast<int32_t>(Below(random_, static_cast<uint64_t>(kLine - x0 + 1)));
    // Room for every dot of the line, the last byte partly filled when the dots do not fill it.
    const size_t rowBytes = (kLine * member.bits + 7) / 8;
    std::vector<uint8_t> row(rowBytes, 0x5A);
    std::vector<int32_t> cells = line.entry;
    uint32_t counts[kSpanCounts] = {};
    const KernelSpan span{row.data(),
                          counts,
                          table.amounts,
                          256,
                          &m.matrix,
                          {Below(random_, 30), Below(random_, 30)},
                          x0,
                          width,
                          static_cast<int32_t>(Below(random_, 500)),
                          static_cast<uint32_t>(rowBytes)};
    (*member.kernel)(span, line.source.data(), cells.data() + kErrorMargin, curves_, cache_);

    const Outcome expected =
        Reference(member, span, line.source.data(), line.entry, m, curves_, rowBytes);
    const uint32_t shift = member.bits == 2 ? 2 : 3;
    const int64_t firstByte = x0 >> shift;
    const int64_t lastByte = width == 0 ? firstByte : (int64_t{x0} + width - 1) >> shift;
    for (int64_t b = 0; b < static_cast<int64_t>(rowBytes); ++b) {
      const auto at = static_cast<size_t>(b);
      const uint8_t want = b >= firstByte && b <= lastByte ? expected.row[at] : 0x5A;
      ASSERT_EQ(row[at], want) << "byte " << b << " trial " << trial;
    }
    for (size_t c = 0; c < cells.size(); ++c) {
      ASSERT_EQ(cells[c], expected.cells[c])
          << "cell " << static_cast<int64_t>(c) - kErrorMargin << " trial " << trial;
    }
    for (int c = 0; c < kSpanCounts; ++c) ASSERT_EQ(counts[c], expected.counts[c]) << c;
  }

  // Errors around 0, or (variant 1) near the top of their range, where sums wrap.
  void CarryRandomErrors(int variant, Line& line) {
    const int64_t centre = variant == 1 ? int64_t{INT32_MAX} - 10000 : 0;
    for (int32_t& e : line.entry) {
      e = static_cast<int32_t>(
          static_cast<uint32_t>(centre + static_cast<int64_t>(Below(random_, 40001)) - 20000));
    }
  }
  // Mostly tone(), with a rare sample of any value.
  template <class Tone>
  void TonesWithRareOthers(Line& line, Tone tone) {
    for (uint8_t& s : line.source) {
      s = Below(random_, 400) == 0 ? static_cast<uint8_t>(Below(random_, 256)) : tone();
    }
  }

  std::mt19937 random_{5};
};

TEST_F(DiffusionRules, PaperWithIslands) {
  // Paper with a few islands over settled errors: blank runs come to rest, and 2-bit blank chunks
  // keep their cleared codes. Sparse islands leave runs long enough to be passed over many dots at
  // a time, rare ones whole chunks of settled paper that print nothing. Each density meets each
  // settled error.
  constexpr uint64_t kIslandsOneIn[] = {16, 64, 300};
  constexpr int32_t kSettled[] = {0, -3, 5, -40};
  ExpectEveryMemberFollowsTheRules(
      std::size(kIslandsOneIn) * std::size(kSettled), [&](int variant, int, Line& line) {
        const uint64_t oneIn =
            kIslandsOneIn[static_cast<size_t>(variant) % std::size(kIslandsOneIn)];
        const int32_t settled = kSettled[static_cast<size_t>(variant) / std::size(kIslandsOneIn)];
        for (uint8_t& s : line.source) {
          s = Below(random_, oneIn) == 0 ? static_cast<uint8_t>(Below(random_, 256)) : 0;
        }
        for (int32_t& e : line.entry) e = settled;
      });
}

TEST_F(DiffusionRules, SettledPaperMeetsOneCellThatDiffers) {
  // Blank paper over settled errors, but for one cell: the run that passes over settled paper
  // must stop for it, wherever it falls among the sixteen, four and one dots a step, and its
  // streak must start again after it.
  const TestMatrix m(16, 4, 3, 0, RandomMatrixValues(64, random_));  // below 4096: no dots
  for (const Member& member : kMembers) {
    SCOPED_TRACE(member.name);
    const DotSeparationTable table = testing::MakeTable(
        256, member.bits == 2 ? 3 : 1, [](uint32_t l, uint32_t k) { return (16 >> k) * l; }, pool_);
    for (int32_t cell = 0; cell < 3 * kDiffusionChunk; cell += 3) {
      for (const int32_t step : {1, -7, 40}) {
        Line line;
        std::fill(line.source.begin(), line.source.end(), uint8_t{0});
        std::fill(line.entry.begin(), line.entry.end(), -3);
        line.entry[static_cast<size_t>(cell + kErrorMargin)] += step;
        ExpectSpanFollowsTheRules(member, table, m, line, cell);
      }
    }
  }
}

TEST_F(DiffusionRules, AnySamples) {
  // Samples of any value, a quarter blank: runs of every key, a few pixels each.
  ExpectEveryMemberFollowsTheRules(2, [&](int variant, int, Line& line) {
    for (uint8_t& s : line.source) {
      s = Below(random_, 4) == 0 ? 0 : static_cast<uint8_t>(Below(random_, 256));
    }
    CarryRandomErrors(variant, line);
  });
}

TEST_F(DiffusionRules, MidTonesWithRareOthers) {
  // Mid tones with a rare other sample: whole chunks of mid tones alone, and chunks that a rare
  // sample sends run by run.
  ExpectEveryMemberFollowsTheRules(2, [&](int variant, int, Line& line) {
    TonesWithRareOthers(line, [&] { return static_cast<uint8_t>(96 + Below(random_, 64)); });
    CarryRandomErrors(variant, line);
  });
}

TEST_F(DiffusionRules, LightDarkAndMidTones) {
  // Mid tones among light and dark ones, which are mostly of mixed sets, with a rare other
  // sample: whole chunks of mid and mixed tones, minority pixels among the majority.
  ExpectEveryMemberFollowsTheRules(2, [&](int variant, int, Line& line) {
    TonesWithRareOthers(line, [&] {
      const uint64_t tone = Below(random_, 3);
      return static_cast<uint8_t>(tone == 0   ? 1 + Below(random_, 20)
                                  : tone == 1 ? 235 + Below(random_, 20)
                                              : 96 + Below(random_, 64));
    });
    CarryRandomErrors(variant, line);
  });
}

TEST_F(DiffusionTest, KeptSampleFactsFollowTheAmountsInTheirPlace) {
  // A host may hand new amounts at the same address, or fewer levels: a kernel must not go on with
  // what it learnt from the old ones.
  std::mt19937 random(11);
  const TestMatrix m(19, 11, 4, 3, RandomMatrixValues(19 * 11, random));
  constexpr int32_t kLine = 300;
  std::vector<uint8_t> source(kLine);
  for (uint8_t& s : source) s = static_cast<uint8_t>(Below(random, 256));
  std::vector<int32_t> entry(kLine + 2 * kErrorMargin);
  for (int32_t& e : entry) e = static_cast<int32_t>(Below(random, 4001)) - 2000;
  struct Line {
    std::vector<uint8_t> row;
    std::vector<int32_t> cells;
    std::vector<uint32_t> counts;
    bool operator==(const Line&) const = default;
  };
  const auto diffuse = [&](const Member& member, const DotSeparationTable& table,
                           DiffusionSampleCache& cache, uint32_t levels) {
    Line out{std::vector<uint8_t>((kLine * member.bits + 7) / 8), entry,
             std::vector<uint32_t>(kSpanCounts)};
    (*member.kernel)({out.row.data(),
                      out.counts.data(),
                      table.amounts,
                      levels,
                      &m.matrix,
                      {1, 2},
                      0,
                      kLine,
                      7,
                      static_cast<uint32_t>(out.row.size())},
                     source.data(), out.cells.data() + kErrorMargin, curves_, cache);
    return out;
  };
  for (const Member& member : {kMembers[0], kMembers[5], kMembers[13]}) {
    SCOPED_TRACE(member.name);
    const DotSeparationTable table =
        member.bits == 2
            ? testing::RandomCumulativeTable(256, random, pool_)
            : testing::MakeTable(
                  256, 1,
                  [&](uint32_t, uint32_t) { return static_cast<uint32_t>(Below(random, 4081)); },
                  pool_);
    const auto run = [&](DiffusionSampleCache& cache, uint32_t levels) {
      return diffuse(member, table, cache, levels);
    };
    run(cache_, 256);
    // Other amounts for a few levels, in place: a level's amounts turn to its neighbour's.
    for (uint32_t l = 40; l < 48; ++l) {
      for (uint32_t k = 0; k < table.sizes; ++k) table.Row(l)[k] = table.Row(l + 100)[k];
    }
    auto fresh = std::make_unique<DiffusionSampleCache>();
    EXPECT_TRUE(run(cache_, 256) == run(*fresh, 256));
    // Fewer levels with the same bytes: samples from 100 on take the last level's amounts.
    fresh = std::make_unique<DiffusionSampleCache>();
    EXPECT_TRUE(run(cache_, 100) == run(*fresh, 100));
  }
  // Nor may one member go on with the facts that another learnt from the same amounts.
  const DotSeparationTable table = testing::RandomCumulativeTable(256, random, pool_);
  diffuse(kMembers[5], table, cache_, 256);
  const auto fresh = std::make_unique<DiffusionSampleCache>();
  EXPECT_TRUE(diffuse(kMembers[6], table, cache_, 256) == diffuse(kMembers[6], table, *fresh, 256));
}

TEST_F(DiffusionTest, ChunksOfMidTonesEndWhereTheMidTonesDo) {
  // Chunk 0 holds mid tones alone, chunk 1 also sample 246 and chunk 2 sample 9, which are not.
  std::mt19937 random(3);
  std::vector<uint8_t> source(3 * kDiffusionChunk);
  for (uint8_t& s : source) s = static_cast<uint8_t>(10 + Below(random, 236));
  source[70] = 246;
  source[150] = 9;
  ExpectSixteenALevelFollowsTheRules(random, source, {&kMembers[0], &kMembers[5]});
}

TEST_F(DiffusionTest, ChunksOfMidAndMixedTonesTakeEachPixelsSet) {
  // Minority pixels of mixed sets spread sets 3 to 5. Chunk 0 holds light, dark and mid tones
  // alone, chunk 1 also sample 255 and chunk 2 sample 0, which go run by run; chunk 3 light and
  // dark tones without mid tones between them.
  std::mt19937 random(4);
  std::vector<uint8_t> source(4 * kDiffusionChunk);
  for (uint8_t& s : source) {
    const uint64_t tone = Below(random, 3);
    s = static_cast<uint8_t>(tone == 0   ? 1 + Below(random, 9)
                             : tone == 1 ? 246 + Below(random, 9)
                                         : 10 + Below(random, 236));
  }
  source[70] = 255;
  source[150] = 0;
  for (size_t x = 3 * kDiffusionChunk; x < source.size(); ++x) {
    source[x] = static_cast<uint8_t>(x % 2 == 0 ? 1 : 254);
  }
  ExpectSixteenALevelFollowsTheRules(random, source, {&kMembers[0], &kMembers[1], &kMembers[5]});
}

TEST_F(DiffusionTest, LonePixelOfSetTwoSpreadsAsWorkedOut) {
  // a = 100: level 400, F = 400; with -300 carried in, e = 100 stays below curve A (320 at k = 6),
  // so no dot and set 2 of the mode-5 family.
  const TestMatrix m(8, 8, 0, 0, std::vector<uint16_t>(64, 4095));
  const DotSeparationTable table = testing::MakeTable(
      256, 1, [](uint32_t, uint32_t) { return 100u; }, pool_);
  std::vector<int32_t> cells(16 + 2 * kErrorMargin, -300);
  int32_t* errors = cells.data() + kErrorMargin;
  const std::vector<uint8_t> source(16, 1);
  std::vector<uint8_t> row(2, 0xFF);
  uint32_t counts[kSpanCounts] = {};
  DiffuseLineB1H1V1K5({row.data(), counts, table.amounts, 256, &m.matrix, {0, 0}, 6, 1, 0, 2},
                      source.data(), errors, curves_, cache_);
  const int32_t e = 100;
  EXPECT_EQ(row[0], 0);
  EXPECT_EQ(errors[2], -300);
  EXPECT_EQ(errors[3], 0);
  EXPECT_EQ(errors[4], (e >> 4) + (e >> 5));
  EXPECT_EQ(errors[5], e >> 3);
  EXPECT_EQ(errors[6], e >> 2);
  EXPECT_EQ(errors[7], -300);
  EXPECT_EQ(errors[8], -300);
  EXPECT_EQ(errors[9], -300 + (e >> 3));
  EXPECT_EQ(errors[10], -300 + (e >> 5));
  EXPECT_EQ(errors[11], -300);
}

TEST_F(DiffusionTest, DotsStartOneAboveTheThreshold) {
  // a = 100 on every level: level 400, curve A 320 at k = 6. Where the matrix prints the largest
  // size (cells of 0), a 2-bit pixel takes code 3 even with the least error there is.
  struct Case {
    const char* what;
    const DiffusionKernelFn* kernel;
    uint32_t bits;
    uint16_t cell;
    uint32_t carried;  // the cell's bytes
    uint8_t byte;
  };
  const Case cases[] = {
      {"at the threshold", &DiffuseLineB1H1V1K5, 1, 4095, static_cast<uint32_t>(-80), 0x00},
      {"one above it", &DiffuseLineB1H1V1K5, 1, 4095, static_cast<uint32_t>(-79), 0x80},
      {"least error, matrix dot", &DiffuseLineB2H1V1S0K5, 2, 0, 0x80000000u - 400, 0xC0},
      {"least error, no matrix dot", &DiffuseLineB2H1V1S0K5, 2, 4095, 0x80000000u - 400, 0x00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TestMatrix m(8, 8, 0, 0, std::vector<uint16_t>(64, c.cell));
    const DotSeparationTable table = testing::MakeTable(
        256, c.bits == 2 ? 3 : 1, [](uint32_t, uint32_t) { return 100u; }, pool_);
    std::vector<int32_t> cells(8 + 2 * kErrorMargin, 0);
    int32_t* errors = cells.data() + kErrorMargin;
    errors[0] = static_cast<int32_t>(c.carried);
    const std::vector<uint8_t> source(8, 1);
    uint8_t row = 0xFF;
    uint32_t counts[kSpanCounts] = {};
    auto fresh = std::make_unique<DiffusionSampleCache>();
    (*c.kernel)({&row, counts, table.amounts, 256, &m.matrix, {0, 0}, 0, 1, 0, 1}, source.data(),
                errors, curves_, *fresh);
    EXPECT_EQ(row, c.byte);
  }
}

TEST_F(DiffusionTest, EmptySpanClearsItsByteAndThreeCells) {
  const TestMatrix m(8, 8, 0, 0, std::vector<uint16_t>(64, 0));
  const DotSeparationTable table = testing::MakeTable(
      256, 1, [](uint32_t, uint32_t) { return 4080u; }, pool_);
  std::vector<int32_t> cells(24 + 2 * kErrorMargin, 77);
  int32_t* errors = cells.data() + kErrorMargin;
  std::vector<uint8_t> row(3, 0xFF);
  uint32_t counts[kSpanCounts] = {};
  const std::vector<uint8_t> source(24, 255);
  DiffuseLineB1H1V1K5({row.data(), counts, table.amounts, 256, &m.matrix, {0, 0}, 12, 0, 0, 3},
                      source.data(), errors, curves_, cache_);
  EXPECT_EQ(row[0], 0xFF);
  EXPECT_EQ(row[1], 0);
  EXPECT_EQ(row[2], 0xFF);
  for (int c = -kErrorMargin; c < 24 + kErrorMargin; ++c) {
    EXPECT_EQ(errors[c], c >= 9 && c <= 11 ? 0 : 77) << c;
  }
  // At the end of the row there is no byte to clear.
  DiffuseLineB1H1V1K5({row.data(), counts, table.amounts, 256, &m.matrix, {0, 0}, 24, 0, 0, 3},
                      source.data(), errors, curves_, cache_);
  EXPECT_EQ(counts[1], 0u);
}

TEST_F(DiffusionTest, FlatTintPrintsItsShareAndPaperAndSolidAreClean) {
  std::mt19937 random(9);
  const TestMatrix m(16, 16, 0, 0, RandomMatrixValues(256, random));
  constexpr int32_t kLine = 256;
  struct Tint {
    uint32_t amount;
    double share;  // of dots
  };
  for (const Member& member : {kMembers[0], kMembers[1], kMembers[2], kMembers[4], kMembers[5]}) {
    for (const Tint tint : {Tint{0, 0.0}, Tint{1020, 0.25}, Tint{2040, 0.5}, Tint{4080, 1.0}}) {
      SCOPED_TRACE(::testing::Message() << member.name << " " << tint.amount);
      // 2-bit: the tint is all of the diffused smallest size.
      const DotSeparationTable table = testing::MakeTable(
          256, member.bits == 2 ? 3 : 1,
          [&](uint32_t l, uint32_t k) { return l == 1 && k == 0 ? tint.amount : 0u; }, pool_);
      std::vector<int32_t> cells(kLine + 2 * kErrorMargin, 0);
      const std::vector<uint8_t> source(kLine, 1);
      uint32_t counts[kSpanCounts] = {};
      constexpr int kLines = 64;
      for (int32_t v = 0; v < kLines; ++v) {
        std::vector<uint8_t> row(kLine * member.bits / 8);
        (*member.kernel)({row.data(),
                          counts,
                          table.amounts,
                          256,
                          &m.matrix,
                          {0, 0},
                          0,
                          kLine,
                          v,
                          static_cast<uint32_t>(row.size())},
                         source.data(), cells.data() + kErrorMargin, curves_, cache_);
      }
      const double share = double(counts[1]) / (kLine * kLines);
      EXPECT_NEAR(share, tint.share, 0.01);
      if (tint.amount == 0) {
        EXPECT_EQ(counts[1], 0u);
      }
      if (tint.amount == 4080) {
        EXPECT_EQ(counts[1], uint32_t{kLine * kLines});
      }
    }
  }
}

TEST_F(DiffusionTest, TwoBitTintTakesItsLargerSizesFromTheMatrixAndDiffusesTheRest) {
  // A 16 x 16 tile of evenly spread values: the matrix's share of each size is exact per tile.
  std::vector<uint16_t> values(256);
  for (uint32_t i = 0; i < 256; ++i) values[(i * 97) % 256] = static_cast<uint16_t>(i * 4080 / 256);
  const TestMatrix m(16, 16, 0, 0, values);
  const auto share = [&](uint32_t amount) {
    uint64_t n = 0;
    for (uint16_t value : values) n += amount > value ? 1 : 0;
    return n;
  };
  const uint32_t tint[3] = {3000, 1500, 500};  // cumulative: any size, sizes 1 and 2, size 2
  const DotSeparationTable table = testing::MakeTable(
      256, 3, [&](uint32_t l, uint32_t k) { return l == 1 ? tint[k] : 0u; }, pool_);
  constexpr int32_t kLine = 256;
  constexpr int kLines = 64;
  std::vector<int32_t> cells(kLine + 2 * kErrorMargin, 0);
  const std::vector<uint8_t> source(kLine, 1);
  uint32_t counts[kSpanCounts] = {};
  for (int32_t v = 0; v < kLines; ++v) {
    std::vector<uint8_t> row(kLine / 4);
    DiffuseLineB2H1V1S0K5({row.data(),
                           counts,
                           table.amounts,
                           256,
                           &m.matrix,
                           {0, 0},
                           0,
                           kLine,
                           v,
                           static_cast<uint32_t>(row.size())},
                          source.data(), cells.data() + kErrorMargin, curves_, cache_);
  }
  const uint64_t tiles = (kLine / 16) * (kLines / 16);
  EXPECT_EQ(counts[3], tiles * share(tint[2]));
  EXPECT_EQ(counts[2], tiles * (share(tint[1]) - share(tint[2])));
  const double printed = double(counts[1] + counts[2] + counts[3]) / (kLine * kLines);
  EXPECT_NEAR(printed, 3000.0 / 4080, 0.01);
}

TEST(DiffusionCurves, PassThroughTheirKnots) {
  DiffusionThresholdCurves c{};
  BuildDiffusionThresholdCurves(c);
  EXPECT_EQ(c.curve[0][0], 16320);
  EXPECT_EQ(c.curve[0][1], 0);
  EXPECT_EQ(c.curve[0][15], 960);
  EXPECT_EQ(c.curve[0][16], 1024);
  EXPECT_EQ(c.curve[0][200], 16320);
  EXPECT_EQ(c.curve[0][255], 0);
  EXPECT_EQ(c.curve[1][0], -16320);
  EXPECT_EQ(c.curve[1][192], -127 * 64);
  EXPECT_EQ(c.curve[1][224], 0);
  // The kernels take a threshold + 1 for the least error that prints.
  for (const auto& curve : c.curve) {
    for (const int32_t value : curve) {
      EXPECT_GE(value, -kFullInk);
      EXPECT_LE(value, kFullInk);
    }
  }
}

TEST(DiffusionChoice, RatioKeysAndKernels) {
  EXPECT_EQ(RatioKeyOf(360, 360), RatioKey::Equal);
  EXPECT_EQ(RatioKeyOf(360, 180), RatioKey::Wide2);
  EXPECT_EQ(RatioKeyOf(360, 90), RatioKey::Wide4);
  EXPECT_EQ(RatioKeyOf(180, 360), RatioKey::Tall2);
  EXPECT_EQ(RatioKeyOf(270, 90), RatioKey::None);
  EXPECT_EQ(RatioKeyOf(0, 360), RatioKey::None);

  EXPECT_EQ(ChooseDiffusionKernel(1, 5, RatioKey::Equal, 0), DiffuseLineB1H1V1K5);
  EXPECT_EQ(ChooseDiffusionKernel(1, 6, RatioKey::Equal, 2), DiffuseLineB1H1V1K6);
  EXPECT_EQ(ChooseDiffusionKernel(1, 6, RatioKey::Tall2, 0), DiffuseLineB1H1V2);
  EXPECT_EQ(ChooseDiffusionKernel(2, 5, RatioKey::Equal, 1), DiffuseLineB2H1V1S1K5);
  EXPECT_EQ(ChooseDiffusionKernel(2, 6, RatioKey::Wide4, 2), DiffuseLineB2H4V1S2);
  EXPECT_EQ(ChooseDiffusionKernel(2, 5, RatioKey::None, 0), nullptr);
  EXPECT_EQ(ChooseDiffusionKernel(34, 5, RatioKey::Equal, 0), nullptr);
}

TEST_F(DiffusionTest, SmallestDotClassIsTheFirstUsedColumnOfAllTables) {
  const DotSeparationTable sizeOne = testing::MakeTable(
      4, 3, [](uint32_t l, uint32_t k) { return l == 2 && k >= 1 ? 10u : 0u; }, pool_);
  const DotSeparationTable sizeZero = testing::MakeTable(
      4, 3, [](uint32_t l, uint32_t k) { return l == 3 && k == 0 ? 1u : 0u; }, pool_);
  const DotSeparationTable empty = testing::MakeTable(
      4, 3, [](uint32_t, uint32_t) { return 0u; }, pool_);
  const DotSeparationTable* ones[4] = {&sizeOne, &sizeOne, &sizeOne, &sizeOne};
  const DotSeparationTable* mixed[4] = {&sizeOne, &sizeZero, &sizeOne, &sizeOne};
  const DotSeparationTable* unused[4] = {&sizeOne, &empty, &sizeOne, &sizeOne};
  const DotSeparationTable* missing[4] = {&sizeOne, nullptr, &sizeOne, &sizeOne};
  EXPECT_EQ(SmallestDotClass(ones), 1);
  EXPECT_EQ(SmallestDotClass(mixed), 0);
  EXPECT_EQ(SmallestDotClass(unused), -1);
  EXPECT_EQ(SmallestDotClass(missing), -1);
}

TEST_F(DiffusionTest, NoiseRowComesFromTheInkAndLine) {
  PlaneLineSet lines{};
  lines.lineLength = 8;
  LineRandomState random{};
  ErrorRows* rows = CreateErrorRows(&lines, &random, 257, pool_);
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows->cells, 68);
  SeedErrorRow(*rows, &random, 3);
  LineRandomState fresh{};
  uint32_t seed = SeedLineRandom(&fresh, 257u * 1031u + 3u);
  for (int32_t c = 0; c < rows->cells; ++c) {
    if (c > 0 && c % 32 == 0) seed = seed * 69069u + 62003u;
    const uint32_t bit = (seed >> (c % 32)) & 1;
    ASSERT_EQ(rows->row[0][c], bit ? 16 : -16) << c;
  }
  for (int32_t c = 0; c < rows->cells; ++c) EXPECT_EQ(rows->row[1][c], 0);
}

}  // namespace
}  // namespace zav
