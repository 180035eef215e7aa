/*
 * Turns a host block of ink bytes into a 256-entry table packed like grid nodes, after checking
 * the block's header against the ink set. Planes follow the ink set's order list, and the variant
 * can blank ink 10, or everything but ink 10, while the bytes are copied. The checks on the input
 * all come before the first allocation.
 */
#include "tables/direct_ink_table.h"

#include "core/bytes.h"
#include "core/ink_sets.h"
#include "core/last_error.h"
#include "core/options.h"

namespace zav {
namespace {

constexpr uint8_t kBlankInkId = 10;
constexpr uint32_t kHeaderSize = 4;
constexpr uint32_t kPlanesOffset = 0;
constexpr uint32_t kEntriesOffset = 2;

enum class DirectVariant : uint32_t {
  WithoutInk10 = 2,
  OnlyInk10 = 4,
  OnlyInk10White = 5,
};

// An ink set without ink 10 blanks nothing. Without that early return, variants 4 and 5 would find
// every plane different from the negative index and blank the whole table.
bool ZeroesPlane(uint32_t variant, int32_t plane, int32_t ink10) {
  if (ink10 < 0) return false;
  if (variant == uint32_t(DirectVariant::WithoutInk10)) return plane == ink10;
  if (variant == uint32_t(DirectVariant::OnlyInk10) ||
      variant == uint32_t(DirectVariant::OnlyInk10White)) {
    return plane != ink10;
  }
  return false;
}

}  // namespace

DirectInkTable* BuildDirectInkTable(const uint8_t* block, uint32_t variant,
                                    const InkSetRecord* inkSet, MemoryPool* pool) {
  if (!block) return nullptr;
  const Bytes header(block, kHeaderSize);
  const uint32_t planes = header.U8(kPlanesOffset);
  if (planes < 1 || planes > kMaxPlanes) return nullptr;
  const uint32_t entries = header.U16(kEntriesOffset);
  if (entries < 1 || entries > kDirectEntries) return Fail(DirectInkError::EntryCount);
  // The block's planes are the order list's; an ink set whose ink list is longer gives its extra
  // planes 0 in every entry, and entries are as wide as the kernels read them.
  if (!inkSet || inkSet->OrderCount() < 1 || inkSet->OrderCount() > kMaxPlanes) return nullptr;
  if (inkSet->PlaneCount() < inkSet->OrderCount() || inkSet->PlaneCount() > kMaxPlanes)
    return nullptr;
  const int32_t ink10 = FindOrderIndexOfInk(inkSet, kBlankInkId);
  if (planes != static_cast<uint32_t>(inkSet->OrderCount()))
    return Fail(DirectInkError::PlaneCount);
  DirectInkTable* table = New<DirectInkTable>(pool);
  if (!table) return nullptr;
  const uint32_t words = NodeWords(static_cast<uint32_t>(inkSet->PlaneCount()));
  table->words = NewArray<uint32_t>(pool, uint64_t{kDirectEntries} * words);
  if (!table->words) return nullptr;
  table->wordsPerEntry = words;
  const Bytes body(block + kHeaderSize, uint64_t{entries} * planes);
  uint32_t values[kMaxPlanes] = {};
  for (uint32_t e = 0; e < entries; ++e) {
    for (uint32_t p = 0; p < planes; ++p) {
      const bool zero = ZeroesPlane(variant, static_cast<int32_t>(p), ink10);
      // The block stores all planes of an entry together: with 4 planes, plane 1 of entry 2 is
      // byte 2 x 4 + 1 = 9 after the header.
      values[p] = zero ? 0 : body.U8(uint64_t{e} * planes + p);
    }
    PackGridNodeBytes(table->words + e * words, values, planes);
  }
  return table;
}

}  // namespace zav
