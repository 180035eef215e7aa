#include "resources/decompressor.h"

#include <string.h>

namespace zav {
namespace {

// Gaps of the shell sort that orders the symbols by count. Its exact order of swaps is the format:
// the encoder assigns codes in the order it leaves.
constexpr uint32_t kShellGaps[] = {196, 98, 49, 24, 12, 6, 3, 1};
// The weight of an exhausted queue: larger than any count (the counts sum to at most 4096).
constexpr uint32_t kExhausted = 32767;
constexpr uint32_t kNodeCount = kSymbolCount - 1;
constexpr uint32_t kRoot = kNodeCount - 1;
// A code tree over weights summing to at most 4096 is at most 16 deep (the 19th Fibonacci number
// exceeds 4096).
constexpr uint32_t kDeepest = 16;
constexpr uint32_t kLongestCode = kLookupBits;

void SortByCount(DecompressorWorkspace& ws) {
  for (uint32_t i = 0; i < kSymbolCount; ++i) ws.order[i] = i;
  for (const uint32_t gap : kShellGaps) {
    for (uint32_t i = gap; i < kSymbolCount; ++i) {
      for (uint32_t j = i; j >= gap && ws.count[j - gap] < ws.count[j]; j -= gap) {
        const uint32_t count = ws.count[j - gap];
        ws.count[j - gap] = ws.count[j];
        ws.count[j] = count;
        const uint32_t symbol = ws.order[j - gap];
        ws.order[j - gap] = ws.order[j];
        ws.order[j] = symbol;
      }
    }
  }
}

// Merges the sorted leaves (smallest count last) and the merged nodes, two queues, smallest first;
// a tie takes the leaf.
void BuildTree(DecompressorWorkspace& ws) {
  uint32_t leavesLeft = kSymbolCount;  // the next leaf is at sorted position leavesLeft - 1
  uint32_t nodeHead = 0;
  auto pick = [&](uint32_t made, uint32_t& weight) {
    const uint32_t nodeWeight = nodeHead < made ? ws.nodes[nodeHead].weight : kExhausted;
    const uint32_t leafWeight = leavesLeft > 0 ? ws.count[leavesLeft - 1] : kExhausted;
    if (nodeWeight < leafWeight) {
      weight = nodeWeight;
      return kSymbolCount + nodeHead++;
    }
    weight = leafWeight;
    return --leavesLeft;
  };
  for (uint32_t n = 0; n < kNodeCount; ++n) {
    uint32_t first = 0;
    uint32_t second = 0;
    ws.nodes[n].firstChild = pick(n, first);
    ws.nodes[n].secondChild = pick(n, second);
    ws.nodes[n].weight = first + second;
  }
}

// Leaves at each depth 1..16. Children are made before their parents, so one pass from the root
// down gives every node its depth.
void CountLeafDepths(const DecompressorWorkspace& ws, uint32_t (&perLength)[kDeepest + 1]) {
  uint8_t depth[kNodeCount] = {};
  for (uint32_t& n : perLength) n = 0;
  for (uint32_t n = kRoot + 1; n-- > 0;) {
    const uint32_t childDepth = depth[n] + 1u;
    const uint32_t children[2] = {ws.nodes[n].firstChild, ws.nodes[n].secondChild};
    for (const uint32_t child : children) {
      if (child >= kSymbolCount) {
        depth[child - kSymbolCount] = static_cast<uint8_t>(childDepth);
      } else {
        ++perLength[childDepth < kDeepest ? childDepth : kDeepest];
      }
    }
  }
}

uint32_t LongestInUse(const uint32_t (&perLength)[kDeepest + 1]) {
  uint32_t longest = kDeepest;
  while (longest > 1 && perLength[longest] == 0) --longest;
  return longest;
}

// Moves leaves up until no code is longer than 12 bits; each move keeps the code complete.
void LimitLengths(uint32_t (&perLength)[kDeepest + 1]) {
  for (uint32_t longest = LongestInUse(perLength); longest > kLongestCode;
       longest = LongestInUse(perLength)) {
    uint32_t j = longest - 2;
    while (j > 0 && perLength[j] == 0) --j;
    if (j == 0 || perLength[longest] < 2) return;  // cannot happen for a complete code
    perLength[longest] -= 2;
    perLength[longest - 1] += 1;
    perLength[j] -= 1;
    perLength[j + 1] += 2;
  }
}

// Gives the sorted symbols canonical codes, shortest first, and fills the look-up table.
void AssignCodes(DecompressorWorkspace& ws, const uint32_t (&perLength)[kDeepest + 1]) {
  uint32_t position = 0;
  uint32_t code = 0;
  for (uint32_t length = 1; length <= kLongestCode; ++length, code *= 2) {
    const uint32_t span = 1u << (kLookupBits - length);
    for (uint32_t i = 0; i < perLength[length] && position < kSymbolCount; ++i, ++code) {
      const uint32_t symbol = ws.order[position++];
      ws.length[symbol] = length;
      const uint32_t first = code * span;
      for (uint32_t entry = first; entry < first + span && entry < kLookupSize; ++entry) {
        ws.lookup[entry] = static_cast<int32_t>(symbol);
      }
    }
  }
}

class BitReader {
 public:
  explicit BitReader(Bytes input) : input_(input), position_(4) {}

  // At least `wanted` bits buffered, in whole bytes; bytes past the end count as 0.
  void Fill(uint32_t wanted) {
    if (bits_ >= wanted) return;
    for (uint32_t n = ((wanted - bits_ - 1) >> 3) + 1; n > 0; --n) {
      buffer_ = buffer_ << 8 | input_.U8(position_++);
      bits_ += 8;
    }
  }
  uint32_t Peek(uint32_t count) const { return (buffer_ >> (bits_ - count)) & ((1u << count) - 1); }
  void Skip(uint32_t count) { bits_ -= count; }
  uint32_t Read(uint32_t count) {
    if (count == 0) return 0;
    Fill(count);
    const uint32_t value = Peek(count);
    Skip(count);
    return value;
  }

 private:
  Bytes input_;
  uint64_t position_;
  uint32_t buffer_ = 0;
  uint32_t bits_ = 0;
};

// Class 0 repeats the last value; class c from 1 is followed by c - 1 extra bits e: 2^(c-1) + e.
uint32_t ReadClassValue(BitReader& bits, uint32_t valueClass, uint32_t last) {
  if (valueClass == 0) return last;
  return (1u << (valueClass - 1)) + bits.Read(valueClass - 1);
}

}  // namespace

void RebuildDecodeTable(DecompressorWorkspace& ws) {
  SortByCount(ws);
  BuildTree(ws);
  uint32_t perLength[kDeepest + 1];
  CountLeafDepths(ws, perLength);
  LimitLengths(perLength);
  AssignCodes(ws, perLength);
  for (uint32_t& count : ws.count) count = 1;
  ws.total = kSymbolCount;
}

uint64_t DecompressBlock(Bytes input, uint8_t* output, uint32_t capacity,
                         DecompressorWorkspace& ws) {
  memset(ws.lookup, 0, sizeof ws.lookup);
  memset(ws.length, 0, sizeof ws.length);
  memset(ws.count, 0, sizeof ws.count);
  memset(ws.window, 0, sizeof ws.window);
  ws.total = 0;
  ws.outputEnd = output + capacity;
  ws.outputNext = output;

  if (input.size() < 4) return 0;
  uint32_t due = input.U32(0);
  if (due == 0) return input.size();

  for (uint32_t& count : ws.count) count = 1;
  RebuildDecodeTable(ws);
  ws.total = kStartTotal;

  BitReader bits(input);
  uint32_t writeAt = 0;
  uint32_t lastDistance = 1;
  uint32_t lastLength = 1;
  bool overflow = false;
  auto put = [&](uint8_t byte) {
    *ws.outputNext++ = byte;
    ws.window[writeAt] = byte;
    writeAt = (writeAt + 1) % kWindowSize;
  };

  while (due > 0) {
    bits.Fill(kLookupBits);
    const uint32_t symbol = static_cast<uint32_t>(ws.lookup[bits.Peek(kLookupBits)]);
    bits.Skip(ws.length[symbol]);
    ++ws.count[symbol];
    if (++ws.total == kRebuildTotal) RebuildDecodeTable(ws);  // applies from the next symbol

    if (symbol == kRefusalSymbol) return 0;
    if (symbol < kRefusalSymbol) {
      if (ws.outputNext == ws.outputEnd) return 0;
      put(static_cast<uint8_t>(symbol));
      --due;
      continue;
    }
    const uint32_t copyClass = symbol - kFirstCopySymbol;
    lastDistance = ReadClassValue(bits, copyClass / kLengthClasses, lastDistance);
    lastLength = ReadClassValue(bits, copyClass % kLengthClasses, lastLength);
    const uint32_t wanted = lastLength + kMinimumCopy;
    const uint32_t copyCount = wanted < due ? wanted : due;
    uint32_t readAt = (writeAt + kWindowSize - lastDistance) % kWindowSize;
    for (uint32_t i = 0; i < copyCount; ++i) {
      if (ws.outputNext == ws.outputEnd) {
        overflow = true;
        break;
      }
      put(ws.window[readAt]);
      readAt = (readAt + 1) % kWindowSize;
    }
    due -= copyCount;
  }
  return overflow ? 0 : static_cast<uint64_t>(ws.outputNext - output);
}

}  // namespace zav
