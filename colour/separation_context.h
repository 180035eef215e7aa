// The separation kernels chosen once at creation for a three- or four-channel stage, with the
// input format and option words they are called with.
#pragma once

#include <stdint.h>

#include "colour/band_input.h"
#include "core/options.h"
#include "core/pool.h"
#include "separation/kernel.h"
#include "tables/direct_ink_table.h"
#include "tables/line_random.h"
#include "tables/plane_line_set.h"
#include "tables/table_set.h"
#include "zav.h"

namespace zav {

struct InkSetRecord;

// Element [0] serves two different input lines, [1] a step of one line.
using KernelPair = SeparateLineFn[2];

struct SeparationContext {
  KernelPair firstPair;   // Row / Block / Halve; both null with the fill option
  KernelPair secondPair;  // Direct: used with an attribute plane and a bound direct table
  KernelPair fillPair;    // with the fill option only
  const SeparationTableSet* tableSets[2];  // {primary, secondary}, bound by AttachColorTables
  const DirectInkTable* directTable;
  uint32_t pixelStride;
  uint32_t bytesPerSample;
  uint32_t attributeStride;  // 0 = no attribute plane
  uint32_t maxWidth;
  uint32_t scaleCode;
  uint32_t edgeOption;  // option word 105: the black-and-white edge step, 0 off
  FillInkParams fill;   // option words 24..69
};

// The pair of the row of planeCount for the scale code: {Halve, Halve} above 0x10000, {Block,
// Block} for odd codes, {Block, Row} for even ones. True when found with both entries set; the
// pair is cleared first.
bool FindKernelRow(KernelPair& pair, int32_t planeCount, uint32_t scaleCode,
                   const SeparationKernelRow* table);

// The low-ink option is on when any low-ink option word lies in 1..255.
bool LowInkOptionOn(const SeparationOptions& options);

// Chooses the kernels for 3 or 4 channels. With the fill option it writes the fill plane (26) and
// zeroes that plane's words 27 + k and 39 + k. Null when any choice fails (no code).
SeparationContext* SelectSeparationKernels(uint32_t channels, const InputFormat* input,
                                           SeparationOptions* options, uint32_t scaleCode,
                                           const InkSetRecord* inkSet, MemoryPool* pool);

// The line runners of kinds 1 and 2: 0 when the kernel was called, 1 when refused.
uint32_t SeparateLineThreeChannel(SeparationContext* context, PlaneLineSet* lineSet,
                                  LineRandomState* random, const BandInput& input);
uint32_t SeparateLineFourChannel(SeparationContext* context, PlaneLineSet* lineSet,
                                 LineRandomState* random, const BandInput& input);

}  // namespace zav
