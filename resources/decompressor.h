// The block decompressor: an LZ77 stream whose literals and copies share one adaptive prefix code
// over 392 symbols. The code is rebuilt from the symbol counts at fixed moments, so every step of
// the rebuild, ties included, belongs to the format.
#pragma once

#include <stdint.h>

#include "core/bytes.h"

namespace zav {

inline constexpr uint32_t kSymbolCount = 392;  // 256 literals, the refusal, 135 copies
inline constexpr uint32_t kRefusalSymbol = 256;
inline constexpr uint32_t kFirstCopySymbol = 257;
inline constexpr uint32_t kLengthClasses =
    9;  // a copy symbol is 257 + 9 x distance class + length class
inline constexpr uint32_t kLookupBits = 12;  // the longest code
inline constexpr uint32_t kLookupSize = 1u << kLookupBits;
inline constexpr uint32_t kWindowSize = 16384;
inline constexpr uint32_t kMinimumCopy = 2;      // bytes copied = length value + 2
inline constexpr uint32_t kRebuildTotal = 4096;  // the code is rebuilt when the total reaches it
inline constexpr uint32_t kStartTotal = 3000;    // so the first rebuild comes sooner

struct CodeTreeNode {
  uint32_t firstChild;  // a sorted leaf position (below 392) or 392 + a node number
  uint32_t secondChild;
  uint32_t weight;
};

// The decoder's whole state; one per resource source, re-initialised by every call.
struct DecompressorWorkspace {
  int32_t lookup[kLookupSize];    // the symbol of every value of the next 12 bits
  uint32_t length[kSymbolCount];  // code length of every symbol, 1 to 12
  uint32_t count[kSymbolCount];
  uint32_t total;
  uint8_t window[kWindowSize];  // the last output bytes, circular
  uint8_t* outputEnd;
  uint8_t* outputNext;
  uint32_t order[kSymbolCount];  // symbols in code order
  CodeTreeNode nodes[kSymbolCount - 1];
};

// Decodes the stream in input (u32 byte count N, then the bit stream) into output. Returns the
// bytes written, or 0 for a refused stream (the refusal symbol, or more bytes than capacity), or
// the input size when N is 0. Bits past the end of input read as zero.
uint64_t DecompressBlock(Bytes input, uint8_t* output, uint32_t capacity,
                         DecompressorWorkspace& workspace);

// Rebuilds order, nodes, length and lookup from count, then sets every count to 1 and the total to
// the symbol count.
void RebuildDecodeTable(DecompressorWorkspace& workspace);

}  // namespace zav
