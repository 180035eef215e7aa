/*
 * Sets up error diffusion for the planes of a halftone stage. Resolutions, output bits, halftone
 * mode and dot tables decide a plane's kernel; the plane also gets its own threshold curves,
 * sample cache and error rows, the current row filled with noise. CreateErrorDiffusionForPipeline
 * checks its arguments and hands over to CreateErrorDiffusionPlanes, which gathers the tables of
 * each diffused plane and has it built. The results stay in the stage's slots, where
 * ResetPlaneNoiseForPage finds them, so a reset has work to do only after the setup. All memory
 * comes from the caller's pool.
 */
#include "halftone/diffusion_planes.h"

#include "core/ink_sets.h"
#include "core/last_error.h"
#include "halftone/dot_set_bank.h"
#include "halftone/screening.h"
#include "tables/line_random.h"
#include "tables/plane_line_set.h"

namespace zav {
namespace {

constexpr uint32_t kNoiseSaltFactor = 1031;
// The width of a seed. With more cells per seed the shift would run out of bits, and the rest
// would all get the negative amplitude.
constexpr int kNoiseBitsPerSeed = 32;
// 255 x 64 is kFullInk, so a knot of 255 lands on full ink.
constexpr int32_t kCurveUnit = 64;  // curve knots are in ink levels

struct Knot {
  int32_t level;
  int32_t value;
};
// Levels must rise strictly, since CurveAt divides by their difference, and must run from 0 to 255
// to cover a whole curve.
constexpr Knot kKnotsA[] = {{0, 255},   {1, 0},     {16, 16},   {126, 159}, {127, 160}, {160, 203},
                            {192, 245}, {200, 255}, {224, 199}, {245, 214}, {254, 239}, {255, 0}};
// Never above 0, while curve A is never below it: where the matrix prints a dot, less error is
// enough to print one.
constexpr Knot kKnotsB[] = {{0, -255},   {1, -255},   {16, -255},  {126, -255},
                            {127, -255}, {160, -255}, {192, -127}, {200, -95},
                            {224, 0},    {245, 0},    {254, 0},    {255, 0}};

// The piecewise linear curve at v, rounded half away from zero, in kernel units.
template <size_t N>
constexpr int32_t CurveAt(const Knot (&knots)[N], int32_t v) {
  // Takes the first segment whose right end reaches v. A v on an inner knot is thus the right end
  // of its segment and gets that knot's exact value.
  for (size_t i = 1; i < N; ++i) {
    const Knot& from = knots[i - 1];
    const Knot& to = knots[i];
    if (to.level < v) continue;
    const int32_t num = from.value * (to.level - v) + to.value * (v - from.level);
    const int32_t d = to.level - from.level;
    // Division truncates toward zero, so half the divisor is added with the sign of num. Curve A
    // at 140 has num 5839 and d 33: 5855 / 33 gives 177, where plain division would give 176.
    return (num > 0 ? (num + d / 2) / d : (num - d / 2) / d) * kCurveUnit;
  }
  // Reached only for a v above the last knot's level, which the levels 0 to 255 never are.
  return 0;
}
static_assert(CurveAt(kKnotsA, 15) == 960 && CurveAt(kKnotsB, 192) == -127 * kCurveUnit);

struct KernelRow {
  RatioKey key;
  int32_t dotClass;  // -1: any
  DiffusionKernelFn kernel;
};

}  // namespace

// The division drops the remainder, so 1500 by 600 counts as Wide2 just as 1200 by 600 does. None
// matches no kernel row, and the plane is then not made.
RatioKey RatioKeyOf(int32_t horizontal, int32_t vertical) {
  if (horizontal < 1 || vertical < 1) return RatioKey::None;
  if (horizontal > vertical) {
    const int32_t ratio = horizontal / vertical;
    return ratio == 2 ? RatioKey::Wide2 : ratio == 4 ? RatioKey::Wide4 : RatioKey::None;
  }
  const int32_t ratio = vertical / horizontal;
  return ratio == 1 ? RatioKey::Equal : ratio == 2 ? RatioKey::Tall2 : RatioKey::None;
}

// Finds the first of up to three size columns in which a table has a nonzero amount, and returns
// the lowest such column of the four tables. If they start at columns 1, 2, 1 and 2, the result is
// 1. One table that is missing or has only zeros in those columns makes the whole result -1.
int32_t SmallestDotClass(const DotSeparationTable* const (&tables)[4]) {
  int32_t smallest = 2;
  for (const DotSeparationTable* table : tables) {
    if (!table || !table->amounts) return -1;
    const uint32_t columns = table->sizes < 3 ? table->sizes : 3;
    int32_t used = -1;
    for (uint32_t c = 0; c < columns && used < 0; ++c) {
      for (uint32_t l = 0; l < table->levels; ++l) {
        if (table->Row(l)[c] != 0) {
          used = static_cast<int32_t>(c);
          break;
        }
      }
    }
    if (used < 0) return -1;
    if (used < smallest) smallest = used;
  }
  return smallest;
}

// Any mode other than DiffuseMode6 gets the K5 member, and the mode matters only at equal
// resolutions. One-bit output ignores dotClass. Null means that no kernel fits the format.
DiffusionKernelFn ChooseDiffusionKernel(uint32_t outputCode, uint32_t halftoneMode, RatioKey key,
                                        int32_t dotClass) {
  const bool mode6 = halftoneMode == static_cast<uint32_t>(HalftoneMode::DiffuseMode6);
  const KernelRow oneBit[] = {
      {RatioKey::Equal, -1, mode6 ? DiffuseLineB1H1V1K6 : DiffuseLineB1H1V1K5},
      {RatioKey::Wide2, -1, DiffuseLineB1H2V1},
      {RatioKey::Wide4, -1, DiffuseLineB1H4V1},
      {RatioKey::Tall2, -1, DiffuseLineB1H1V2},
  };
  const KernelRow twoBit[] = {
      {RatioKey::Equal, 0, mode6 ? DiffuseLineB2H1V1S0K6 : DiffuseLineB2H1V1S0K5},
      {RatioKey::Wide2, 0, DiffuseLineB2H2V1S0},
      {RatioKey::Wide4, 0, DiffuseLineB2H4V1S0},
      {RatioKey::Tall2, 0, DiffuseLineB2H1V2S0},
      {RatioKey::Equal, 1, mode6 ? DiffuseLineB2H1V1S1K6 : DiffuseLineB2H1V1S1K5},
      {RatioKey::Wide2, 1, DiffuseLineB2H2V1S1},
      {RatioKey::Wide4, 1, DiffuseLineB2H4V1S1},
      {RatioKey::Tall2, 1, DiffuseLineB2H1V2S1},
      {RatioKey::Equal, 2, mode6 ? DiffuseLineB2H1V1S2K6 : DiffuseLineB2H1V1S2K5},
      {RatioKey::Wide2, 2, DiffuseLineB2H2V1S2},
      {RatioKey::Wide4, 2, DiffuseLineB2H4V1S2},
      {RatioKey::Tall2, 2, DiffuseLineB2H1V2S2},
  };
  if (outputCode == static_cast<uint32_t>(OutputCode::OneBit)) {
    for (const KernelRow& row : oneBit) {
      if (row.key == key) return row.kernel;
    }
  } else if (outputCode == static_cast<uint32_t>(OutputCode::TwoBit)) {
    for (const KernelRow& row : twoBit) {
      if (row.key == key && row.dotClass == dotClass) return row.kernel;
    }
  }
  return nullptr;
}

void BuildDiffusionThresholdCurves(DiffusionThresholdCurves& curves) {
  for (int32_t v = 0; v < kCurveLevels; ++v) {
    curves.curve[0][v] = CurveAt(kKnotsA, v);
    curves.curve[1][v] = CurveAt(kKnotsB, v);
  }
}

// Overwrites the current row with plus or minus kNoiseAmplitude, one seed bit a cell from the
// lowest up. Cell 31 takes bit 31 of the first seed and cell 32 takes bit 0 of the next one.
void SeedErrorRow(ErrorRows& rows, LineRandomState* random, int32_t line) {
  int32_t* cells = rows.row[rows.current & 1];
  uint32_t seed =
      SeedLineRandom(random, rows.salt * kNoiseSaltFactor + static_cast<uint32_t>(line));
  uint32_t bits = seed;
  for (int32_t c = 0; c < rows.cells; ++c) {
    cells[c] = (bits & 1) ? kNoiseAmplitude : -kNoiseAmplitude;
    bits >>= 1;
    if ((c + 1) % kNoiseBitsPerSeed == 0) {
      seed = NextLineRandom(seed);
      bits = seed;
    }
  }
}

ErrorRows* CreateErrorRows(const PlaneLineSet* lines, LineRandomState* random, uint32_t salt,
                           MemoryPool* pool) {
  ErrorRows* rows = New<ErrorRows>(pool);
  if (!rows || !lines || lines->lineLength < 1) return nullptr;
  // The margin on both sides gives the kernel room for the cells it reads and writes outside its
  // span.
  const int32_t cells = lines->lineLength + 2 * kErrorMargin;
  for (int32_t*& row : rows->row) {
    row = NewArray<int32_t>(pool, static_cast<uint64_t>(cells));
    if (!row) return nullptr;
  }
  rows->cells = cells;
  rows->current = 0;
  rows->lastLayerCount = 1;
  rows->salt = salt;
  // Must come after cells, current and salt are set, because the seeding reads all three. Only row
  // 0 is filled.
  SeedErrorRow(*rows, random, 0);
  return rows;
}

// Null with noMemory untouched means that the tables, colour stage or format rule diffusion out.
// These checks come before the error rows and cache are allocated.
ErrorDiffusionPlane* CreateErrorDiffusionPlane(const DiffusionPlaneInputs& inputs, uint32_t inkId,
                                               const DotSeparationTable* const (&tables)[4],
                                               MemoryPool* pool, bool* noMemory) {
  ErrorDiffusionPlane* plane = New<ErrorDiffusionPlane>(pool);
  if (!plane) {
    if (noMemory) *noMemory = true;
    return nullptr;
  }
  const RatioKey key = RatioKeyOf(inputs.horizontalResolution, inputs.verticalResolution);
  const int32_t dotClass = SmallestDotClass(tables);
  if (dotClass < 0) return nullptr;
  if (inputs.colourStageKind == kStageKindGreyLevel ||
      inputs.colourStageKind == kStageKindPlaneCopyDense) {
    return nullptr;
  }
  plane->kernel = ChooseDiffusionKernel(inputs.outputCode, inputs.halftoneMode, key, dotClass);
  if (!plane->kernel) return nullptr;
  plane->rows = CreateErrorRows(inputs.lines, inputs.random, inkId, pool);
  if (!plane->rows) {
    // CreateErrorRows returns null both for an unusable line length and for lack of memory. With a
    // usable length, only memory can be the cause.
    if (noMemory) *noMemory = inputs.lines && inputs.lines->lineLength >= 1;
    return nullptr;
  }
  // One cache for each plane, since the facts it keeps also depend on the plane's curves.
  plane->samples = New<DiffusionSampleCache>(pool);
  if (!plane->samples) {
    if (noMemory) *noMemory = true;
    return nullptr;
  }
  BuildDiffusionThresholdCurves(plane->curves);
  plane->lastLine = -1;
  plane->sampleBytes = inputs.sampleBytes;
  plane->colourMethod = inputs.colourStageKind;
  return plane;
}

bool CreateErrorDiffusionPlanes(HalftoneStage* stage, const DiffusionPlaneInputs& inputs,
                                MemoryPool* pool) {
  if (!stage || !stage->inks) return false;
  const InkSetRecord& inks = *stage->inks;
  bool any = false;
  bool noMemory = false;
  for (int32_t i = 0; i < kMaxPlanes; ++i) {
    stage->diffusion[i] = nullptr;
    // The slot is cleared before this test, so planes that are not diffused end with a null slot.
    if (stage->method[i] != HalftoneMethod::Diffusion || i >= inks.halftonePlaneCount) continue;
    const auto id = static_cast<uint32_t>(inks.halftonePlanes[i]);
    // The masked id finds the plane's column of tables, while the whole id goes on as the noise
    // salt.
    const int32_t m = FindPlaneOfInk(&inks, static_cast<uint8_t>(id & kHalftoneInkMask));
    // A slot without a dot set or separation leaves its entry null, which makes SmallestDotClass
    // refuse the plane.
    const DotSeparationTable* tables[4] = {};
    for (int j = 0; j < kDotSetSlots; ++j) {
      const DotSet* set = stage->bank ? stage->bank->slots[j] : nullptr;
      if (set && set->separation && m >= 0 && m < kMaxPlanes) {
        tables[j] = &set->separation->tables[m];
      }
    }
    stage->diffusion[i] = CreateErrorDiffusionPlane(inputs, id, tables, pool, &noMemory);
    any = any || stage->diffusion[i] != nullptr;
  }
  // A plane that cannot be made for its tables or format leaves its slot empty, but one that
  // found no memory fails the whole.
  return any && !noMemory;
}

uint32_t CreateErrorDiffusionForPipeline(HalftoneStageHolder* holder, uint32_t colourStageKind,
                                         uint32_t sampleBytes, PlaneLineSet* lines,
                                         LineRandomState* random, const InputFormat* input,
                                         const OutputFormat* output, const InkSetRecord* inks,
                                         MemoryPool* pool) {
  if (!input || !output || !inks) return CodeOf(DiffusionSetupError::MissingArgument);
  // The kind is checked before the holder's stage is used. A null stage is caught later and also
  // ends as Failed.
  if (sampleBytes == 0 || !holder || holder->kind != kHalftoneHolderKind) {
    return CodeOf(DiffusionSetupError::Failed);
  }
  const DiffusionPlaneInputs inputs = {static_cast<int32_t>(output->hRes),
                                       static_cast<int32_t>(output->vRes),
                                       colourStageKind,
                                       sampleBytes,
                                       output->outBit,
                                       output->halftone,
                                       lines,
                                       random};
  if (!CreateErrorDiffusionPlanes(holder->stage, inputs, pool)) {
    return CodeOf(DiffusionSetupError::Failed);
  }
  return 0;
}

// False only for a null holder; without a stage or random state there is nothing to do, which
// counts as success.
bool ResetPlaneNoiseForPage(HalftoneStageHolder* holder, LineRandomState* random) {
  if (!holder) return false;
  HalftoneStage* stage = holder->stage;
  if (!stage || !random) return true;
  for (int p = 0; p < kMaxPlanes; ++p) {
    if (stage->method[p] != HalftoneMethod::Diffusion) continue;
    const ErrorDiffusionPlane* plane = stage->diffusion[p];
    if (!plane) break;
    if (plane->rows) SeedErrorRow(*plane->rows, random, 0);
  }
  return true;
}

}  // namespace zav
