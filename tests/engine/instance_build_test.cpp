// The codes of creation step 2 and of the band bodies, each from the one fault that raises it.
#include "engine/instance_build.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/last_error.h"
#include "core/options.h"
#include "engine/band.h"
#include "engine/instance.h"
#include "engine/line_pipeline.h"
#include "host/dot_separation_writer.h"
#include "resources/resource_source.h"
#include "tests/engine/robust_fixture.h"

namespace zav {
namespace {

// The sample driver's screened four-ink RGB configuration.
host::SampleConfiguration Sample() {
  // The closing 2 is the bits per dot. The fixture also fixes the widest input line at 64 pixels,
  // the limit that the case with a width of 65 goes past by one.
  return robust::Sample(host::kSampleFourInks, ZAV_INPUT_THREE_CHANNEL, host::kSampleScreening, 2);
}

// What a case changes in it.
struct Provocation {
  // A hook left empty is skipped, so each case sets just the one that carries its fault.
  std::function<void(robust::Driver&, ParameterRecord&)> before = {};  // the host's arguments
  std::function<void(EngineInstance&)> between = {};                   // between the two steps
  // Runs only after step 2 returned 0, and its result then replaces the step code.
  std::function<uint32_t(EngineInstance&)> band = {};  // a band body on the built instance
};

// Well below the 64 pixels of the widest line, so a band case that keeps this width cannot fail
// for being too wide.
constexpr int32_t kWidth = 16;

// The step code of creation step 2, or the band body's code.
uint32_t Provoke(const Provocation& p) {
  robust::Configuration c;
  c.sample = Sample();
  robust::Driver d = robust::MakeDriver(c);
  ParameterRecord record;
  ZAV_GetDefaultValue(&record);
  // The hook has to run before AllocateInstance, which is given the addresses of these same
  // records.
  if (p.before) p.before(d, record);
  EngineInstance* instance = nullptr;
  // A failed ASSERT returns without a value, which a function returning uint32_t cannot do, hence
  // EXPECT here and the separate null check below.
  EXPECT_EQ(AllocateInstance(&instance, &d.input, &d.output, &record, &d.callbacks, d.modeBits),
            0u);
  if (!instance) return 0;
  if (p.between) p.between(*instance);
  // Runs even when the hook above has already built the objects; that second run is what yields
  // AlreadyBuilt in the first case.
  uint32_t code = BuildInstanceObjects(instance);
  if (code == 0 && p.band) code = p.band(*instance);
  // Reached after a failed step 2 as well, so a half-built instance is also deleted, and while the
  // driver's store is still alive.
  ZAV_DeleteInstance(instance);
  return code;
}

// A band of one grey line through either body, from the first pixel.
struct Band {
  // Cases override a single field by name and leave the other at its ordinary value, so a refusal
  // can be put down to that field.
  int32_t firstLine = 0;
  int32_t width = kWidth;
};
uint32_t Halftone(EngineInstance& instance, const Band& band) {
  // The line has as many pixels as the input format's widest line, 64, whatever band.width says. A
  // band of width 65 therefore asks for one pixel more than the buffer holds.
  const std::vector<uint8_t> line = robust::FlatLine(instance.inputFormat, 128);
  const std::vector<const void*> rows = robust::ChannelRows(instance.inputFormat, line, 2);
  robust::DotRows out(64);
  uint32_t anyDot = 0;
  return HalftoneBand(instance.pipeline, out.rows.data(), &anyDot, rows.data(), nullptr, band.width,
                      0, 1, band.firstLine);
}
uint32_t Convert(EngineInstance& instance, uint32_t* start) {
  const std::vector<uint8_t> line = robust::FlatLine(instance.inputFormat, 128);
  const std::vector<const void*> rows = robust::ChannelRows(instance.inputFormat, line, 1);
  // Twelve planes of 64 bytes, the same plane count that DotRows allows for, so more rows are on
  // offer than the four inks need.
  std::vector<std::vector<uint8_t>> planes(12, std::vector<uint8_t>(64));
  std::vector<uint8_t*> out;
  for (auto& p : planes) out.push_back(p.data());
  // The count always has a place to go, which leaves start as the one output a case can withhold.
  uint32_t count = 0;
  return ConvertColorBand(instance.pipeline, out.data(), start, &count, rows.data(), nullptr,
                          kWidth, 0, 1, 0);
}

// Every row of the sample's mode table names a second dot-size table (bSMB-ID) whose three sizes
// have ids 1, 2 and 3 where the first table's have 1, 2 and 4.
void NameSecondDotSizes(robust::Driver& d) {
  // The same number is spelled out as text in the replacement string below; the two must change
  // together.
  constexpr uint32_t kSecondId = 201;
  host::DotSeparationDescription sizes;
  for (const uint8_t ink : host::SampleInkOrder(host::kSampleFourInks)) {
    sizes.channels.push_back(host::SimpleDotChannel(ink, 3));
    sizes.channels.back().sizeIds = {1, 2, 3};
  }
  d.store->Add(kSecondId, CodeOf(ResourceKind::DotSeparation), host::WriteDotSeparation(sizes));
  // The sample's resources are generated afresh to get at the mode table's text, and the edited
  // table goes back under its own id and kind.
  for (const host::SampleResource& r : host::SampleResources(Sample())) {
    if (r.kind != CodeOf(ResourceKind::ModeTable)) continue;
    // Columns cSMB-ID, mSMB-ID, SMB-ID and bSMB-ID of every row.
    std::string text(r.bytes.begin(), r.bytes.end());
    // The tabs at both ends make the match cover whole columns, so a value such as -10 is not
    // taken for -1. Only the fourth column differs between the two strings.
    const std::string from = "\t200\t200\t-1\t-1\t", to = "\t200\t200\t-1\t201\t";
    // Searching again from the same position still ends, because the text just written there has
    // 201 where the pattern wants -1.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at))
      text.replace(at, from.size(), to);
    d.store->Add(r.id, r.kind, std::vector<uint8_t>(text.begin(), text.end()));
  }
}

TEST(BuildAndBandCodes, EachFaultGivesItsOwnCode) {
  // The record is given only a pointer to this array, so it has to outlive the Provoke call that
  // uses it.
  const uint8_t directBlock[] = {4, 0, 1, 0, 10, 20, 30, 40};  // 4 planes, 1 entry
  struct Case {
    const char* why;
    Provocation provoke;
    uint32_t code;
  };
  const Case cases[] = {
      {"step 2 run a second time on a built instance",
       {.between = [](EngineInstance& i) { EXPECT_EQ(BuildInstanceObjects(&i), 0u); }},
       CodeOf(BuildError::AlreadyBuilt)},
      {"no mode row for the output format: a resolution the table does not have",
       {.before = [](robust::Driver& d, ParameterRecord&) { d.output.hRes = 601; }},
       CodeOf(BuildError::NoParameterSet)},
      {"a second dot-size table whose sizes weigh other ink than those of the first",
       {.before = [](robust::Driver& d, ParameterRecord&) { NameSecondDotSizes(d); }},
       CodeOf(BuildError::NotBound)},
      {"fill flags 2 without fill mode 1",
       {.between = [](EngineInstance& i) { i.options[OptionWord::FillFlags] = 2; }},
       CodeOf(BuildError::FillOptions)},
      {"scale code 0x20001 with a direct ink table",
       {.before =
            [&](robust::Driver& d, ParameterRecord& r) {
              // Both settings are made together because the expected code is about the pair, not
              // about either one.
              d.output.scaleCode = ZAV_SCALE_HALF;
              r.directInkBlock = directBlock;
            }},
       CodeOf(BuildError::HalfScaleRefused)},
      {"mode row 1 has no pass value and other plane values than the record",
       {.between = [](EngineInstance& i) { i.options.At(OptionWord::PlaneValuesRow1, 0) = 512; }},
       CodeOf(BuildError::OptionBlockDiffers)},
      {"a band from line -1",
       {.band = [](EngineInstance& i) { return Halftone(i, {.firstLine = -1}); }},
       CodeOf(HalftoneBandError::BadSpan)},
      {"a band wider than the widest input line",
       {.band = [](EngineInstance& i) { return Halftone(i, {.width = 65}); }},
       CodeOf(HalftoneBandError::NotSeparated)},
      {"a copy without a place for the written start",
       {.band = [](EngineInstance& i) { return Convert(i, nullptr); }},
       CodeOf(ConvertBandError::NotCopied)},
  };
  // Each case gets its own store, driver and instance, so one fault cannot carry over into the
  // next case.
  for (const Case& c : cases) EXPECT_EQ(Provoke(c.provoke), c.code) << c.why;
}

}  // namespace
}  // namespace zav
