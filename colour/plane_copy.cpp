/*
 * Carries one input channel per ink to its plane line, along with the attribute bytes, repeating
 * each by the scale code. Selection finds a row by plane count and stores its kernel in a context.
 * Each step then checks its input, frames the rows, records the single-line flag and the plane
 * line presence in the line set, and calls the kernel. The kernel works in the sample size of the
 * input and clears, block-copies or repeats each line. Local arrays are sized by kMaxPlanes, so
 * the plane count must be checked before they are filled.
 */
#include "colour/plane_copy.h"

#include <string.h>

#include "core/ink_sets.h"

namespace zav {
namespace {

// Plane counts 2 and 3 have no row. The last column is null throughout, which makes selection
// refuse the half scale for these tables.
constexpr PlaneKernelRow kPlaneCopyRows[] = {
    {1, ReplicatePlaneSamples, nullptr},  {4, ReplicatePlaneSamples, nullptr},
    {5, ReplicatePlaneSamples, nullptr},  {6, ReplicatePlaneSamples, nullptr},
    {7, ReplicatePlaneSamples, nullptr},  {8, ReplicatePlaneSamples, nullptr},
    {9, ReplicatePlaneSamples, nullptr},  {10, ReplicatePlaneSamples, nullptr},
    {11, ReplicatePlaneSamples, nullptr}, {12, ReplicatePlaneSamples, nullptr},
    {kEndOfPlaneTable, nullptr, nullptr},
};
// The dense kind takes neither 1, 4, 5 nor 9 planes.
constexpr PlaneKernelRow kDensePlaneCopyRows[] = {
    {6, ReplicatePlaneSamples, nullptr},  {7, ReplicatePlaneSamples, nullptr},
    {8, ReplicatePlaneSamples, nullptr},  {10, ReplicatePlaneSamples, nullptr},
    {11, ReplicatePlaneSamples, nullptr}, {12, ReplicatePlaneSamples, nullptr},
    {kEndOfPlaneTable, nullptr, nullptr},
};

// Room for two lines of kMaxPlanes addresses each.
constexpr int kMaxFrameLines = 2 * kMaxPlanes;

// Output positions s x x .. s x x + s - 1 of input pixel x get value.
template <class Sample>
void Repeat(Sample* line, int64_t at, uint32_t s, Sample value) {
  for (uint32_t k = 0; k < s; ++k) line[at + k] = value;
}

template <class Sample>
Sample* PlaneLine(PlaneLineSet* set, int32_t plane, uint32_t line) {
  if constexpr (sizeof(Sample) == 1) {
    return GetPlaneLine8(set, plane, line);
  } else {
    return GetPlaneLine16(set, plane, line);
  }
}

// Sample x of an input line: 8-bit, or 16-bit little-endian at 2 x x x stride bytes.
template <class Sample>
Sample InputSample(const uint8_t* line, int64_t x, uint32_t stride) {
  if constexpr (sizeof(Sample) == 1) {
    return line[x * stride];
  } else {
    const uint8_t* at = line + 2 * x * stride;
    // Joining the bytes by hand avoids any need for alignment and does not depend on the host's
    // byte order: 0x34, 0x12 give 0x1234.
    return static_cast<uint16_t>(at[0] | at[1] << 8);
  }
}

// One line of samples from input pixels [first, end), each repeated S times (s when S is 0).
// The common scales get a loop of their own, so that a pixel costs no call and no inner loop.
template <uint32_t S, class Sample, class Read>
void RepeatRun(Sample* out, int64_t first, int64_t end, uint32_t s, Read read) {
  if constexpr (S == 0) {
    for (int64_t x = first; x < end; ++x) Repeat(out, x * s, s, read(x));
  } else {
    for (int64_t x = first; x < end; ++x) {
      const Sample value = read(x);
      // S is known at compile time here and s is not used, so the caller must pick the S that
      // equals s. With S = 2, pixel 3 fills positions 6 and 7.
      for (uint32_t k = 0; k < S; ++k) out[x * S + k] = value;
    }
  }
}

template <class Sample, class Read>
void RepeatLine(Sample* out, int64_t first, int64_t end, uint32_t s, Read read) {
  switch (s) {
    case 1:
      return RepeatRun<1, Sample>(out, first, end, s, read);
    case 2:
      return RepeatRun<2, Sample>(out, first, end, s, read);
    case 4:
      return RepeatRun<4, Sample>(out, first, end, s, read);
    // Scale 8 has no loop of its own and takes the general run.
    default:
      return RepeatRun<0, Sample>(out, first, end, s, read);
  }
}

template <class Sample>
void ReplicateSamples(const PlaneWriterArgs& a) {
  PlaneLineSet* set = a.lineSet;
  const uint32_t s = a.scaleCode;
  // Indexed by plane without a check of its own; the runner has already refused counts above
  // kMaxPlanes.
  Sample* lines[kMaxPlanes][2];
  for (int32_t p = 0; p < a.planes; ++p) {
    lines[p][0] = PlaneLine<Sample>(set, p, 0);
    lines[p][1] = PlaneLine<Sample>(set, p, 1);
  }
  uint8_t* attributes[2] = {GetAttributeLine(set, 0), GetAttributeLine(set, 1)};
  StoreWrittenRange(*set, ScaledOutputRange(s, a.firstPixel, a.endPixel));
  const int64_t first = a.firstPixel;
  const int64_t end = a.endPixel;
  const uint32_t stride = a.pixelStride;
  const int lineCount = a.singleLine == 1 ? 1 : 2;
  for (int l = 0; l < lineCount; ++l) {
    for (int32_t p = 0; p < a.planes; ++p) {
      Sample* out = lines[p][l];
      const uint8_t* in = a.frame[l * a.planes + p];
      // The empty-range test matters for the sizes below: a negative difference cast to size_t
      // would become a huge byte count.
      if (!out || !in || first >= end) continue;
      if (set->zeroPlane[p] == 1) {
        // The offset counts samples but the size counts bytes: pixels 2 to 9 at scale 2 in 16-bit
        // start at sample 4 and clear 8 x 2 x 2 = 32 bytes.
        memset(out + first * s, 0, static_cast<size_t>(end - first) * s * sizeof(Sample));
      } else if (sizeof(Sample) == 1 && s == 1 && stride == 1) {
        // Input and output match byte for byte only for adjacent 8-bit samples at scale 1, so
        // other cases go through the repeat loop.
        memcpy(out + first, in + first, static_cast<size_t>(end - first));
      } else {
        RepeatLine(out, first, end, s,
                   [in, stride](int64_t x) { return InputSample<Sample>(in, x, stride); });
      }
    }
    const uint8_t* in = a.attributeFrame[l];
    if (!attributes[l] || !in) continue;
    const uint32_t attributeStride = a.attributeStride;
    // Attributes stay one byte per pixel even when the samples are 16-bit, but are repeated by the
    // same scale so that they line up with the planes.
    RepeatLine(attributes[l], first, end, s,
               [in, attributeStride](int64_t x) { return in[x * attributeStride]; });
  }
}

const PlaneKernelRow* FindPlaneRow(const PlaneKernelRow* table, int32_t planes) {
  // The end row is tested before the count, so an unlisted count gives null.
  for (; table->planeCount != kEndOfPlaneTable; ++table) {
    if (table->planeCount == planes) return table;
  }
  return nullptr;
}

}  // namespace

// Any other sample size writes nothing; CreateColorStage admits only 1 and 2.
void ReplicatePlaneSamples(const PlaneWriterArgs& args) {
  if (args.bytesPerSample == 1) ReplicateSamples<uint8_t>(args);
  if (args.bytesPerSample == 2) ReplicateSamples<uint16_t>(args);
}

PlaneCopyContext* SelectPlaneKernel(uint32_t table, const InputFormat* input, uint32_t scaleCode,
                                    const InkSetRecord* inkSet, MemoryPool* pool) {
  if (!inkSet || !input) return nullptr;
  PlaneCopyContext* context = New<PlaneCopyContext>(pool);
  if (!context) return nullptr;
  const int32_t planes = inkSet->PlaneCount();
  if (planes == 0) return nullptr;
  if (table > static_cast<uint32_t>(PlaneTable::Dense)) return nullptr;
  const PlaneKernelRow* row =
      FindPlaneRow(table == 0 ? kPlaneCopyRows : kDensePlaneCopyRows, planes);
  if (!row) return nullptr;
  // Codes above the whole scales use the second kernel column; a null entry there refuses the
  // scale for that plane count.
  const PlaneCopyFn kernel = scaleCode <= kLargestWholeScale ? row->upToWhole : row->aboveWhole;
  if (!kernel) return nullptr;
  *context = {kernel, static_cast<uint32_t>(planes), SimpleStepFormatOf(*input, scaleCode)};
  return context;
}

bool SeparateLinePlaneCopy(PlaneCopyContext* context, PlaneLineSet* lineSet,
                           LineRandomState* random, const BandInput& in) {
  const uint8_t* attributes[2];
  if (!context || !FrameSimpleStep(lineSet, random, in, context->format, attributes)) return false;
  // The runner's own frames; a null line address marks that plane line absent.
  const int32_t planes = static_cast<int32_t>(context->planeCount);
  // Guards the fixed-size frame below and the kernel's own line table, so it must stay ahead of
  // FrameStepRows.
  if (planes < 1 || planes > kMaxPlanes) return false;
  const uint8_t* frame[kMaxFrameLines];
  FrameStepRows(in, planes, frame);
  const uint32_t single = SingleLine(frame, planes, attributes);
  lineSet->singleLine = single;
  // A refusal at this point comes after singleLine was stored, but before the kernel has written
  // any samples.
  if (!SetPlaneLinePresence(lineSet, reinterpret_cast<const void* const*>(frame), in.lines)) {
    return false;
  }
  const SimpleStepFormat& f = context->format;
  context->kernel({planes, single, lineSet, f.pixelStride, f.bytesPerSample, f.scaleCode, frame,
                   attributes, f.attributeStride, in.firstPixel, EndPixel(in)});
  return true;
}

}  // namespace zav
