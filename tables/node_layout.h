// How the ink bytes of one grid node (or one direct-table entry) are packed: (planes + 3) / 4
// words of 32 bits, plane p in word p / 4 at bit shift 0, 16, 8, 24 for p mod 4 = 0, 1, 2, 3.
// So w & 0x00FF00FF holds planes 4w and 4w + 1 in two 16-bit lanes, and (w >> 8) & 0x00FF00FF
// planes 4w + 2 and 4w + 3: one addition and one shift average two planes.
#pragma once

#include <stdint.h>

#include <array>

namespace zav {

inline constexpr uint32_t kLaneMask = 0x00FF00FF;
inline constexpr std::array<uint32_t, 4> kPlaneShift = {0, 16, 8, 24};

constexpr uint32_t NodeWords(uint32_t planes) { return (planes + 3) / 4; }
// The node's planes padded to whole words, in bytes.
constexpr uint32_t NodeBytes(uint32_t planes) { return NodeWords(planes) * 4; }

constexpr uint32_t PlaneShift(uint32_t plane) { return kPlaneShift[plane % 4]; }
constexpr uint32_t PlaneByte(const uint32_t* node, uint32_t plane) {
  return (node[plane / 4] >> PlaneShift(plane)) & 0xFF;
}

// Packs count values (each 0..255) into NodeWords(count) words of out; returns that word count.
constexpr uint32_t PackGridNodeBytes(uint32_t* out, const uint32_t* values, uint32_t count) {
  const uint32_t words = NodeWords(count);
  for (uint32_t w = 0; w < words; ++w) out[w] = 0;
  for (uint32_t i = 0; i < count; ++i) out[i / 4] |= values[i] << PlaneShift(i);
  return words;
}

}  // namespace zav
