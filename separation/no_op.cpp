/*
 * A kernel that returns at once and writes nothing, so a slot without a walk stays callable.
 */
#include "separation/kernel.h"

namespace zav {

void SeparateLineNoOp(const SeparationTableSet* const*, const void*, PlaneLineSet*, uint32_t,
                      uint32_t, uint32_t, uint32_t, const uint8_t* const*, const uint8_t* const*,
                      uint32_t, int32_t, int32_t) {}

}  // namespace zav
