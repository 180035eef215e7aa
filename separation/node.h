// Packed ink nodes as the walks carry them: the W words of one grid node (node_layout.h), two
// planes to a 16-bit lane, so that one addition and one shift average two planes at once.
#pragma once

#include <stdint.h>
#include <string.h>

#include "core/vector.h"
#include "tables/node_layout.h"

namespace zav {

template <int W>
struct Node {
  uint32_t w[W];
};

// The node of W words at words.
template <int W>
[[gnu::always_inline]] inline Node<W> LoadNode(const uint32_t* words) {
  Node<W> node;
  memcpy(node.w, words, sizeof node.w);  // one load where the words fit in a register
  return node;
}

// The lane arithmetic below runs on 64 bits at a time: words k and k + 1 of a node side by side.
// Every byte is worked out on its own, so the bytes are those of a word-by-word reckoning.
template <int W>
[[gnu::always_inline]] inline uint64_t WordPair(const Node<W>& node, int k) {
  if (k + 1 >= W) return node.w[k];
  uint64_t pair;
  memcpy(&pair, &node.w[k], sizeof pair);  // little-endian: word k is the low half
  return pair;
}
template <int W>
[[gnu::always_inline]] inline void SetWordPair(Node<W>& node, int k, uint64_t pair) {
  if (k + 1 >= W) {
    node.w[k] = static_cast<uint32_t>(pair);
    return;
  }
  memcpy(&node.w[k], &pair, sizeof pair);
}

// (a + b + addend) >> 1 for every plane byte, addend 0 or 1: the common bits plus half the
// differing ones is the floor of the mean, and the lowest differing bit is what rounding up adds.
// No byte leaves its place, and no branch follows the addend.
// A word pair is worked on in 64 bits, a node's last word alone in 32, whose masks the
// instructions can hold.
template <class Word>
[[gnu::always_inline]] inline Word MeanOfWords(Word x, Word y, uint32_t addend) {
  constexpr Word kLowSevenBits = static_cast<Word>(0x7F7F7F7F7F7F7F7F);
  const Word roundUp = addend * static_cast<Word>(0x0101010101010101);
  const Word differ = x ^ y;
  return (x & y) + ((differ >> 1) & kLowSevenBits) + (differ & roundUp);
}
template <int W>
[[gnu::always_inline]] inline Node<W> MeanOfTwo(const Node<W>& a, const Node<W>& b,
                                                uint32_t addend) {
  Node<W> out{};
  for (int k = 0; k < W; k += 2) {
    if (k + 1 >= W) {
      out.w[k] = MeanOfWords<uint32_t>(a.w[k], b.w[k], addend);
    } else {
      SetWordPair(out, k, MeanOfWords<uint64_t>(WordPair(a, k), WordPair(b, k), addend));
    }
  }
  return out;
}

// (a + b + c + d + addend) >> 2 for every plane byte, addend 0..3 in every lane of addends: the
// bytes of a word pair in 16-bit lanes, which hold at most 4 x 255 + 3, two nodes to a vector.
template <int W>
[[gnu::always_inline]] inline Node<W> MeanOfFour(const Node<W>& a, const Node<W>& b,
                                                 const Node<W>& c, const Node<W>& d,
                                                 U16x8 addends) {
  Node<W> out{};
  for (int k = 0; k < W; k += 2) {
    const U8x16 ab = reinterpret_cast<U8x16>(U64x2{WordPair(a, k), WordPair(b, k)});
    const U8x16 cd = reinterpret_cast<U8x16>(U64x2{WordPair(c, k), WordPair(d, k)});
    const U16x8 sums = WidenLow(ab) + WidenHigh(ab) + WidenLow(cd) + WidenHigh(cd);
    SetWordPair(out, k, NarrowToBytes((sums + addends) >> 2));
  }
  return out;
}
template <int W>
[[gnu::always_inline]] inline Node<W> MeanOfFour(const Node<W>& a, const Node<W>& b,
                                                 const Node<W>& c, const Node<W>& d,
                                                 uint32_t addend) {
  return MeanOfFour(a, b, c, d, U16x8{} + static_cast<uint16_t>(addend));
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
