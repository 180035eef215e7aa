// Whole instances driven as the instance fuzzer drives them: a hostile host's calls on a working
// configuration, and every input the fuzzer ever found a fault with. Each row must keep the
// rules: no crash, every block back after deletion, every resource released once.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "fuzz/instance_case.h"
#include "fuzz/seed_cases.h"
#include "zav.h"

namespace zav::fuzz {
namespace {

// A working configuration: six inks from RGB, screened at 2 bits, with the table blob.
InstanceCase Working() {
  host::SampleConfiguration config;
  config.inkSet = host::kSampleSixInks;
  // The widths in the rows below are measured against this: 48 fills the line and 49 is one too
  // many.
  config.maxWidth = 48;
  host::ResourceStore store;
  const host::SampleFormats formats = host::AddSampleDriver(config, store);
  InstanceCase c;
  c.flags = ZAV_MODE_HALFTONE | ZAV_MODE_SLUT;
  c.input = formats.input;
  c.output = formats.output;
  // The store ends with this function, so the case has to take the resources along.
  c.resources = ResourcesOf(store);
  return c;
}

struct Row {
  const char* why;
  std::function<void(InstanceCase&, ScriptWriter&)> make;
  // False does not demand that nothing prints; it only drops the checks on the creation code and
  // the band count.
  bool prints;  // at least one band goes through
};

const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      {"the seed's own page",
       [](InstanceCase&, ScriptWriter& s) {
         s.StartPage(std::vector<int32_t>{});
         // The first four numbers are width, first pixel, line count and first line.
         s.Band(Command::Halftone, 48, 0, 1, 0, 7);
       },
       true},
      {"bands outside every line",
       [](InstanceCase&, ScriptWriter& s) {
         s.StartPage(std::vector<int32_t>{});
         s.Band(Command::Halftone, -1, 0, 1, 0, 7);
         s.Band(Command::Halftone, 48, -5, 1, 0, 7);
         s.Band(Command::Halftone, 48, 0, 1, -1, 7);
         s.Band(Command::Halftone, 49, 0, 1, 0, 7);
         // Each number fits on its own, but 9 + 40 = 49 ends one pixel past the line.
         s.Band(Command::Halftone, 40, 9, 1, 0, 7);
         // The sum of the two is 4294967294, which does not fit in a signed 32-bit integer, so an
         // end computed that way could not be relied on to look too large.
         s.Band(Command::Halftone, INT32_MAX, INT32_MAX, 1, 0, 7);
         s.Band(Command::Convert, 48, 1, 1, 0, 7);
         s.Band(Command::Halftone, 0, 0, 1, 0, 7);
         // An ordinary band after the bad ones shows that the instance still works, and gives the
         // row a band that can print.
         s.Band(Command::Halftone, 48, 0, 1, 0, 7);
       },
       true},
      {"line counts other than one or two",
       [](InstanceCase&, ScriptWriter& s) {
         s.StartPage(std::vector<int32_t>{});
         for (const uint32_t lines : {0u, 3u, 255u}) {
           s.Band(Command::Halftone, 48, 0, lines, 0, 7);
           s.Band(Command::Convert, 48, 0, lines, 0, 7);
         }
         // The last line is INT32_MAX itself, so the line after the band has no 32-bit number.
         // This is the row's only band with an accepted line count; no plain one follows.
         s.Band(Command::Halftone, 48, 0, 2, INT32_MAX - 1, 7);
       },
       true},
      {"null any-dot flag, attribute rows and output rows",
       [](InstanceCase&, ScriptWriter& s) {
         s.StartPage(std::vector<int32_t>{});
         s.Band(Command::Halftone, 48, 0, 2, 0, 7,
                kRowNullAnyDot | kRowNoAttributes | kRowSomeNullRows);
         s.Band(Command::Convert, 48, 0, 2, 2, 7, kRowNoAttributes | kRowSomeNullRows);
       },
       true},
      {"refused switching positions",
       [](InstanceCase&, ScriptWriter& s) {
         // A list starts with its count. This one announces five positions but carries two, so
         // reading it by its count would run past its end.
         s.StartPage(std::vector<int32_t>{5, 1, 2});  // more positions than screen sets
         s.StartPage(std::vector<int32_t>{1, -3});
         s.StartPage(std::vector<int32_t>{-1});         // a negative count
         s.ResetPositions(std::vector<int32_t>{1, 4});  // a count that differs
         // A null list takes the place of the refused ones, and the band after it still has to
         // print.
         s.StartPage(std::vector<int32_t>{kNullPositions});
         s.Band(Command::Halftone, 48, 0, 1, 0, 7);
       },
       true},
      {"tone tables of every shape, too many pairs and a failing host",
       [](InstanceCase&, ScriptWriter& s) {
         s.StartPage(std::vector<int32_t>{});
         constexpr uint8_t kSeeds[] = {0, 1, 2, 3, 0x42, 0x83}, kAnswers[] = {0, 1, 24, 31};
         for (const uint8_t seed : kSeeds) {
           for (const uint8_t answer : kAnswers) {
             // All 24 pairings of seed and answer are registered in turn, each followed by a band
             // so that the tables are put to use before the next replace them. The seed doubles as
             // the band's first line.
             s.ToneTables(answer, seed);
             s.Band(Command::Halftone, 48, 0, 1, seed, 7);
           }
         }
         // Printing has to go on once the callback is gone, whatever its last answer was.
         s.ToneTables(kUnregister, 0);
         s.Band(Command::Halftone, 48, 0, 1, 0, 7);
       },
       true},
      {"queries and counts before any page",
       [](InstanceCase&, ScriptWriter& s) {
         s.Queries();
         s.DotCounts(0);
         s.DotCounts(9);
         s.DotCounts(10);
         s.EndPage();
         // No page is ever started in this row, and the page end above has no start to match, yet
         // this band must go through.
         s.Band(Command::Halftone, 48, 0, 1, 0, 7);
       },
       true},
      {"an instance built without halftoning",
       [](InstanceCase& c, ScriptWriter& s) {
         // Assigned rather than masked, so the halftone bit set by Working is gone and only the
         // table bit stays.
         c.flags = ZAV_MODE_SLUT;
         s.Queries();
         s.StartPage(std::vector<int32_t>{});
         s.Band(Command::Halftone, 48, 0, 1, 0, 7);
         s.Band(Command::Convert, 48, 0, 1, 0, 7);
       },
       false},
      {"a half-built instance",
       [](InstanceCase& c, ScriptWriter& s) {
         // Chosen by position, so it depends on the order in which the sample driver stores its
         // resources; a new resource ahead of it would make this row remove something else.
         c.resources.erase(c.resources.begin() + 1);  // the colour table
         s.Queries();
         s.StartPage(std::vector<int32_t>{});
         s.ResetPositions(std::vector<int32_t>{});
         s.ToneTables(1, 0);
         s.Band(Command::Halftone, 48, 0, 1, 0, 7);
         s.Band(Command::Convert, 48, 0, 1, 0, 7);
         s.DotCounts(0);
       },
       false},
      {"option words of every kind edited between the steps",
       [](InstanceCase& c, ScriptWriter& s) {
         // Steps through words 0, 7, 14 and so on, setting all bits of each, so one run reaches
         // words across the whole block.
         for (uint32_t word = 0; word < kOptionWordCount; word += 7)
           c.edits.emplace_back(word, 0xFFFFFFFF);
         s.StartPage(std::vector<int32_t>{});
         s.Band(Command::Halftone, 48, 0, 1, 0, 7);
       },
       false},
      {"record blocks cut to their least",
       [](InstanceCase& c, ScriptWriter& s) {
         c.flags |= kFlagRecord;
         // The record starts from the defaults, so what is unusual about it comes from the short
         // blocks alone.
         ZAV_GetDefaultValue(&c.record);
         c.blocks = {std::vector<uint8_t>{0x20, 0x00}, std::vector<uint8_t>{0, 0, 0, 0},
                     std::vector<uint8_t>{0, 0, 0, 0}};
         s.StartPage(std::vector<int32_t>{});
         s.Band(Command::Halftone, 48, 0, 1, 0, 7);
       },
       false},
      {"resources served from buffers of exactly their size",
       [](InstanceCase& c, ScriptWriter& s) {
         // With no slack behind the data, a read beyond a resource's end also leaves its buffer,
         // where a memory checker can notice it.
         c.flags |= kFlagExactSize;
         s.StartPage(std::vector<int32_t>{});
         s.Band(Command::Halftone, 48, 0, 1, 0, 7);
       },
       true},
  };
  return rows;
}

TEST(HostileHost, EveryRowKeepsTheRules) {
  const InstanceCase working = Working();
  for (const Row& row : Rows()) {
    // Rows edit a copy, so flags changed or resources erased by one do not reach the next.
    InstanceCase c = working;
    ScriptWriter script;
    row.make(c, script);
    c.script = script.w.Take();
    // The case is written out to bytes and read back, so each row takes the same way in as a
    // fuzzer input.
    const CaseOutcome outcome = RunCase(WriteCase(c));
    // Checked for every row, including those whose creation may fail, since a refused build must
    // also give back all it took.
    EXPECT_EQ(outcome.blocksLeft, 0u) << row.why;
    EXPECT_TRUE(outcome.resourcesBalanced) << row.why;
    if (row.prints) {
      EXPECT_EQ(outcome.createCode, 0u) << row.why;
      EXPECT_GT(outcome.bandsPrinted, 0u) << row.why;
    }
  }
}

}  // namespace
}  // namespace zav::fuzz

namespace zav::fuzz {
namespace {

// The fuzzer starts from these: each must get as far as pixels.
TEST(FuzzSeeds, EverySeedCreatesAndPrints) {
  // The name in each message tells which seed fell short, and EXPECT lets the remaining seeds run
  // after a failure.
  for (const NamedCase& seed : SeedCases()) {
    const CaseOutcome outcome = RunCase(WriteCase(seed.c));
    EXPECT_EQ(outcome.createCode, 0u) << seed.name;
    EXPECT_GT(outcome.bandsPrinted, 0u) << seed.name;
    EXPECT_TRUE(outcome.KeptTheRules()) << seed.name;
  }
}

}  // namespace
}  // namespace zav::fuzz
