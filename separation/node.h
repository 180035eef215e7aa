// Packed ink nodes as the walks carry them: the W words of one grid node (node_layout.h), two
// planes to a 16-bit lane, so that one addition and one shift average two planes at once.
#pragma once

#include <stdint.h>

#include "colour/tables/node_layout.h"

namespace zav {

template <int W>
struct Node {
  uint32_t w[W];
};

// The node of W words at words.
template <int W>
[[gnu::always_inline]] constexpr Node<W> LoadNode(const uint32_t* words) {
  Node<W> node{};
  for (int k = 0; k < W; ++k) node.w[k] = words[k];
  return node;
}

// (a + b + addend) >> 1 for every plane byte, addend 0 or 1: the floor of the mean is the common
// bits plus half the differing ones, the ceiling all bits less half the differing ones, and
// neither leaves its byte.
template <int W>
[[gnu::always_inline]] constexpr Node<W> MeanOfTwo(const Node<W>& a, const Node<W>& b,
                                                   uint32_t addend) {
  constexpr uint32_t kLowSevenBits = 0x7F7F7F7F;
  Node<W> out{};
  for (int k = 0; k < W; ++k) {
    const uint32_t half = ((a.w[k] ^ b.w[k]) >> 1) & kLowSevenBits;
    out.w[k] = addend ? (a.w[k] | b.w[k]) - half : (a.w[k] & b.w[k]) + half;
  }
  return out;
}

// (a + b + c + d + addend) >> 2 for every plane byte, addend 0..3.
template <int W>
constexpr Node<W> MeanOfFour(const Node<W>& a, const Node<W>& b, const Node<W>& c, const Node<W>& d,
                             uint32_t addend) {
  const uint32_t add = addend * 0x10001u;
  Node<W> out{};
  for (int k = 0; k < W; ++k) {
    const auto lane = [&](uint32_t shift) {
      const uint32_t sum = ((a.w[k] >> shift) & kLaneMask) + ((b.w[k] >> shift) & kLaneMask) +
                           ((c.w[k] >> shift) & kLaneMask) + ((d.w[k] >> shift) & kLaneMask);
      return ((sum + add) >> 2) & kLaneMask;
    };
    out.w[k] = lane(0) | lane(8) << 8;
  }
  return out;
}

template <int W>
constexpr uint32_t PlaneOf(const Node<W>& node, int plane) {
  return PlaneByte(node.w, static_cast<uint32_t>(plane));
}

template <int W>
constexpr void SetPlane(Node<W>& node, int plane, uint32_t value) {
  const uint32_t shift = PlaneShift(static_cast<uint32_t>(plane));
  uint32_t& word = node.w[plane / 4];
  word = (word & ~(0xFFu << shift)) | (value & 0xFF) << shift;
}

template <int W>
constexpr Node<W> operator&(const Node<W>& node, const Node<W>& mask) {
  Node<W> out{};
  for (int k = 0; k < W; ++k) out.w[k] = node.w[k] & mask.w[k];
  return out;
}

}  // namespace zav
