/*
 * Writes dot separation resources with the host writer, reads them back and compares the result
 * with the description they came from. TwoChannels is the starting point: a test changes the
 * description before writing, or damages the bytes afterwards, partly at positions that the
 * written layout reports. The fixture's two Read methods end in the same call and differ in who
 * keeps the bytes alive. A refusal shows as a null result, with an error code for some causes and
 * without one for others, so pointer and code are checked separately.
 */
#include "resources/dot_separation_source.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <vector>

#include "host/dot_separation_writer.h"
#include "resource_source_fixture.h"

namespace zav {
namespace {

using host::DotSeparationDescription;
using host::WrittenDotSeparation;

// Two inks: ink 1 with three sizes two bytes apart, ink 5 with one size four bytes apart.
DotSeparationDescription TwoChannels() {
  DotSeparationDescription description;
  description.levels = 16;
  host::DotChannelDescription first = host::SimpleDotChannel(1, 3, 16);
  // The last level of the last size gets its own amount, so the comparison of amounts also covers
  // the far corner of the table.
  first.amounts[2][15] = 4000;
  // The four values of the two channels all differ, so a reader that swaps A and B or mixes up the
  // channels is noticed.
  first.valueA = 600;
  first.valueB = 601;
  host::DotChannelDescription second = host::SimpleDotChannel(5, 1, 16);
  second.stride = 4;
  second.valueA = 700;
  second.valueB = 701;
  description.channels = {first, second};
  return description;
}

class DotSeparationTest : public testing::PoolTest {
 protected:
  // Passes a view of the caller's vector, which must outlive the use of the returned source.
  DotSeparationSource* Read(const std::vector<uint8_t>& bytes) {
    return ReadDotSeparationSource(Bytes(bytes.data(), bytes.size()), callbacks_.compareBytes,
                                   pool_);
  }
  // The source points into the bytes, so they are kept until the test ends.
  DotSeparationSource* Read(const DotSeparationDescription& description) {
    return Read(written_.emplace_back(host::WriteDotSeparation(description)));
  }

  // A deque leaves its elements in place when it grows, so a second Read does not move the bytes
  // behind an earlier source.
  std::deque<std::vector<uint8_t>> written_;
};

TEST_F(DotSeparationTest, ReadsEveryChannelsChain) {
  const DotSeparationDescription description = TwoChannels();
  const DotSeparationSource* source = Read(description);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(LastErrorCode(), 0u);
  EXPECT_EQ(source->channelCount, 2u);
  EXPECT_EQ(source->inkIds[0], 1);
  EXPECT_EQ(source->inkIds[1], 5);
  // Slots past channelCount are filled too: ink id -1 and no table.
  for (int i = 2; i < kMaxDotChannels; ++i) {
    EXPECT_EQ(source->inkIds[i], -1);
    EXPECT_EQ(source->channels[i].table, nullptr);
  }
  for (size_t c = 0; c < description.channels.size(); ++c) {
    const DotChannelRecord& channel = source->channels[c];
    const host::DotChannelDescription& expected = description.channels[c];
    EXPECT_EQ(channel.fullScale, 4080u);
    EXPECT_EQ(channel.stride, expected.stride);
    EXPECT_EQ(channel.levels, 16u);
    // This has to stop the test on failure, because the count bounds the indexes into the expected
    // ids and amounts below.
    ASSERT_EQ(channel.sizeCount, expected.amounts.size());
    for (uint32_t j = 0; j < channel.sizeCount; ++j) {
      EXPECT_EQ(channel.sizeIds[j], expected.sizeIds[j]);
      for (uint32_t level = 0; level < 16; ++level) {
        EXPECT_EQ(DotAmount(channel, j, level), expected.amounts[j][level]) << c << " " << j;
      }
    }
    EXPECT_EQ(channel.valueA, expected.valueA);
    EXPECT_EQ(channel.valueB, expected.valueB);
  }
  // Channel 0 has three sizes, so index 3 is its first unused slot; channel 1 has one, so size 1
  // already lies outside its table.
  EXPECT_EQ(source->channels[0].sizeIds[3], 0) << "no size beyond the count";
  EXPECT_EQ(DotAmount(source->channels[1], 1, 0), 0u) << "no amount beyond the table";
}

TEST_F(DotSeparationTest, SizeIdsAreStoredTimesTenAndTruncateTowardZero) {
  DotSeparationDescription description = TwoChannels();
  // 25 / 10 gives 2 and 9 / 10 gives 0. The negative value tells truncation from rounding down:
  // -25 / 10 gives -2, not -3.
  description.channels[0].storedSizeIds = {25, -25, 9};
  const DotSeparationSource* source = Read(description);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->channels[0].sizeIds[0], 2);
  EXPECT_EQ(source->channels[0].sizeIds[1], -2);
  EXPECT_EQ(source->channels[0].sizeIds[2], 0);
}

TEST_F(DotSeparationTest, ChannelValuesComeFromTheFirstChannelOfTheInk) {
  DotSeparationDescription description = TwoChannels();
  // Both channels now carry ink 1, with values 600 and 700, and no channel carries ink 5.
  description.channels[1].inkId = 1;
  const DotSeparationSource* source = Read(description);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(GetChannelValueA(source, 1), 600);
  EXPECT_EQ(GetChannelValueB(source, 1), 601);
  EXPECT_EQ(GetChannelValueA(source, 5), -1);
  EXPECT_EQ(GetChannelValueB(source, -1), -1) << "the ids of unused channels match nothing";
  EXPECT_EQ(GetChannelValueA(nullptr, 1), -1);
}

TEST_F(DotSeparationTest, OnlyTheLastSectionOfAKindCounts) {
  DotSeparationDescription description = TwoChannels();
  // Earlier shape and header sections whose entries lead nowhere, and skipped kinds 4 and 5.
  description.leadingSections = {
      {1, 4, {0, 0, 0, 0, 0, 0, 0, 0}}, {3, 4, {0, 0, 0, 0}}, {4, 2, {9, 9}}};
  description.trailingSections = {{5, 1, {7}}};
  EXPECT_NE(Read(description), nullptr);

  // A later shape section replaces the one the chains were written for.
  description.trailingSections = {{1, 4, {0, 0, 0, 0, 0, 0, 0, 0}}};
  EXPECT_EQ(Read(description), nullptr);
  // The same code as for a missing shape record: the table headers are still found, but their
  // shapes are now looked up in the later section.
  EXPECT_EQ(LastErrorCode(), 4556u);
}

// One way to spoil a good resource. The edit gets the layout as well as the bytes, so it can aim
// at a record without fixed positions.
struct Damage {
  const char* why;
  std::function<void(WrittenDotSeparation&)> apply;
  uint32_t code;  // 0: refused without a code
};

TEST_F(DotSeparationTest, RefusedSourcesRecordTheirCause) {
  const std::vector<Damage> damages = {
      {"signature", [](WrittenDotSeparation& w) { w.bytes[7] ^= 1; }, 4551},
      {"too short for the signature", [](WrittenDotSeparation& w) { w.bytes.resize(7); }, 4551},
      {"version 4", [](WrittenDotSeparation& w) { w.bytes[8] = 4; }, 4552},
      {"header cut short", [](WrittenDotSeparation& w) { w.bytes.resize(17); }, 4552},
      {"channel not marked", [](WrittenDotSeparation& w) { w.bytes[w.channels[1].mark + 1] = 254; },
       4553},
      {"no such table header", [](WrittenDotSeparation& w) { w.bytes[w.channels[0].mark] = 2; },
       4555},
      {"no such shape record",
       [](WrittenDotSeparation& w) { w.bytes[w.channels[0].tableHeader + 2] = 2; }, 4556},
      {"size counts differ",
       [](WrittenDotSeparation& w) { w.bytes[w.channels[0].tableHeader + 3] = 2; }, 4554},
      {"seven sizes",
       [](WrittenDotSeparation& w) {
         // Both counts are raised together. If they differed, the source would be refused for
         // that, with the same code, and the size limit would go untested.
         w.bytes[w.channels[0].tableHeader + 3] = 7;
         w.bytes[w.channels[0].shape + 3] = 7;
       },
       4554},
      {"no such value pair",
       [](WrittenDotSeparation& w) { w.bytes[w.channels[1].tableHeader + 4] = 2; }, 4557},
      {"levels beyond the end", [](WrittenDotSeparation& w) { w.bytes[17] = 1; }, 4555},
      {"section kind 6", [](WrittenDotSeparation& w) { w.bytes[w.sectionList + 1] = 6; }, 0},
      {"section list beyond the end",
       [](WrittenDotSeparation& w) {
         // The section list offset is set to the size of the resource, one past its last byte.
         PutU32(w.bytes.data() + 12, static_cast<uint32_t>(w.bytes.size()));
       },
       0},
      {"channel offset 0",
       [](WrittenDotSeparation& w) { PutU32(w.bytes.data() + w.sectionList + 5, 0); }, 0},
  };
  for (const Damage& damage : damages) {
    // Some cases expect code 0, which a code left by the case before would spoil.
    ResetLastError();
    WrittenDotSeparation written = host::WriteDotSeparationLayout(TwoChannels());
    damage.apply(written);
    EXPECT_EQ(Read(written.bytes), nullptr) << damage.why;
    EXPECT_EQ(LastErrorCode(), damage.code) << damage.why;
  }
}

TEST_F(DotSeparationTest, NeedsOneToTwelveChannels) {
  DotSeparationDescription description;
  description.levels = 2;
  EXPECT_EQ(Read(description), nullptr);
  EXPECT_EQ(LastErrorCode(), 0u);
  // Inks 0 to 12 make thirteen channels, one too many; removing the last leaves the largest count
  // that is accepted.
  for (uint8_t ink = 0; ink < 13; ++ink)
    description.channels.push_back(host::SimpleDotChannel(ink, 1, 2));
  EXPECT_EQ(Read(description), nullptr);
  description.channels.pop_back();
  const DotSeparationSource* twelve = Read(description);
  ASSERT_NE(twelve, nullptr);
  EXPECT_EQ(twelve->channelCount, 12u);
}

// Every part of a source is reached through offsets and counts that the resource itself gives,
// and it ends with the section list: no shorter prefix may be read as a source.
TEST_F(DotSeparationTest, EverySourceCutShortIsRefused) {
  const std::vector<uint8_t> full = host::WriteDotSeparation(TwoChannels());
  // Shows that the uncut bytes are accepted, so the refusals below come from the cut alone.
  ASSERT_NE(Read(full), nullptr);
  for (size_t size = 0; size < full.size(); ++size) {
    const std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<long>(size));
    EXPECT_EQ(Read(cut), nullptr) << "cut to " << size;
  }
}

TEST_F(DotSeparationTest, NoMemoryForTheSourceFailsWithoutACode) {
  // The code stays 0 here, so a caller has to test the pointer and cannot rely on the last error.
  host::FailAllocationOnce(1);
  EXPECT_EQ(Read(TwoChannels()), nullptr);
  EXPECT_EQ(LastErrorCode(), 0u);
}

}  // namespace
}  // namespace zav
