/*
 * Compresses bytes into the packed block format and re-orders colour table grids for its
 * plane-major variant. CompressStream walks the input once, asks MatchFinder for an earlier copy
 * at each position, and sends a literal or copy symbol through Model and BitWriter. Model changes
 * its code as symbols are counted, so a decoder can follow only if it counts the same symbols in
 * the same order and rebuilds at the same moments. PackBlock puts the header before that stream;
 * ColourTableToPlaneMajor is a separate step that the caller runs beforehand.
 */
#include "host/packer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

namespace zav::host {
namespace {

// Symbols 0 to 255 are literal bytes, and copies start at 257 with 15 distance classes x 9 length
// classes = 135 symbols, which makes 392. CompressStream does not emit 256, but it still takes
// part in the code.
constexpr int kSymbols = 392;
constexpr int kFirstCopy = 257;
constexpr int kLengthClasses = 9;
constexpr int kMaxCode = 12;
// The first rebuild comes after 4096 - 3000 = 1096 symbols, later ones after 4096 - 392 = 3704,
// because Rebuild resets the total to 392.
constexpr uint32_t kRebuildAt = 4096;
constexpr uint32_t kFirstTotal = 3000;
constexpr uint32_t kWindow = 16384;
constexpr uint32_t kMaxDistance = kWindow - 1;
constexpr uint32_t kMinCopy = 3;
constexpr uint32_t kMaxCopy = 257;

// The adaptive code both sides keep: counts, and the canonical code rebuilt from them.
class Model {
 public:
  Model() {
    // With equal counts the first code has 120 symbols of 8 bits and 272 of 9. The total must be
    // set after Rebuild, which overwrites it.
    counts_.fill(1);
    Rebuild(nullptr);
    total_ = kFirstTotal;
  }

  uint32_t Code(int symbol) const { return codes_[symbol]; }
  uint32_t Length(int symbol) const { return lengths_[symbol]; }

  void Count(int symbol, PackStats* stats) {
    ++counts_[symbol];
    if (++total_ == kRebuildAt) {
      if (stats) ++stats->rebuilds;
      Rebuild(stats);
    }
  }

 private:
  void Rebuild(PackStats* stats) {
    // Descending counts by a shell sort that never swaps equal counts.
    std::array<int, kSymbols> order{};
    std::array<uint32_t, kSymbols> sorted = counts_;
    for (int i = 0; i < kSymbols; ++i) order[i] = i;
    // A shell sort can reorder equal counts, and their order decides which symbol gets which code.
    // Other gaps or another sort could therefore give a code the decoder does not share.
    for (int gap : {196, 98, 49, 24, 12, 6, 3, 1}) {
      for (int i = gap; i < kSymbols; ++i) {
        for (int j = i; j - gap >= 0 && sorted[j - gap] < sorted[j]; j -= gap) {
          std::swap(sorted[j - gap], sorted[j]);
          std::swap(order[j - gap], order[j]);
        }
      }
    }

    // Two-queue merge: leaves from the smallest (the end) up, merged nodes in the order made; the
    // node wins only when strictly lighter. Node children: sorted positions, or kSymbols + node.
    struct Node {
      int child[2];
      uint32_t weight;
    };
    // Zeroed, because the merge adds to each weight. Joining 392 leaves takes 391 nodes, and the
    // last one made is the root.
    std::array<Node, kSymbols - 1> nodes{};
    int leaf = kSymbols - 1;
    int head = 0;
    for (int n = 0; n < kSymbols - 1; ++n) {
      for (int c = 0; c < 2; ++c) {
        // Only nodes finished before n may be taken. 32767 stands for an empty queue and is above
        // any real weight, as the counts add up to at most 4096.
        const uint32_t nodeWeight = head < n ? nodes[head].weight : 32767;
        const uint32_t leafWeight = leaf >= 0 ? sorted[leaf] : 32767;
        if (nodeWeight < leafWeight) {
          nodes[n].child[c] = kSymbols + head++;
          nodes[n].weight += nodeWeight;
        } else {
          nodes[n].child[c] = leaf--;
          nodes[n].weight += leafWeight;
        }
      }
    }

    // Leaves per depth, by a depth-first walk from the root.
    std::array<uint32_t, 64> perDepth{};
    std::vector<std::pair<int, int>> stack{{kSymbols + kSymbols - 2, 0}};
    while (!stack.empty()) {
      auto [node, depth] = stack.back();
      stack.pop_back();
      for (int c = 1; c >= 0; --c) {
        const int child = nodes[node - kSymbols].child[c];
        if (child >= kSymbols) {
          stack.push_back({child, depth + 1});
        } else {
          ++perDepth[depth + 1];
        }
      }
    }

    auto longest = [&] {
      int l = static_cast<int>(perDepth.size()) - 1;
      while (l > 0 && perDepth[l] == 0) --l;
      return l;
    };
    if (longest() > kMaxCode && stats) ++stats->limitedRebuilds;
    // Each pass removes two leaves at the deepest level l: their parent becomes a leaf at l - 1,
    // and the other leaf joins one from depth j, both ending at j + 1. The leaf count and the sum
    // of 2^-depth stay the same, so the code remains complete. With l = 14 and j = 12, depth 14
    // loses two, depth 12 loses one and depth 13 gains three.
    for (int l = longest(); l > kMaxCode; l = longest()) {
      int j = l - 2;
      while (perDepth[j] == 0) --j;
      perDepth[l] -= 2;
      perDepth[l - 1] += 1;
      perDepth[j] -= 1;
      perDepth[j + 1] += 2;
    }

    // Canonical numbering: the most frequent symbols get the shortest codes, and the shift carries
    // the next free code to the next length. One symbol of length 1 and two of length 2 would get
    // 0, 10 and 11.
    uint32_t code = 0;
    int position = 0;
    for (int length = 1; length <= kMaxCode; ++length) {
      for (uint32_t i = 0; i < perDepth[length]; ++i) {
        const int symbol = order[position++];
        lengths_[symbol] = static_cast<uint32_t>(length);
        codes_[symbol] = code++;
      }
      code <<= 1;
    }
    // Restarting at 1 rather than 0 keeps every symbol in the next code, even one not seen since
    // this rebuild.
    counts_.fill(1);
    total_ = kSymbols;
  }

  std::array<uint32_t, kSymbols> counts_{};
  std::array<uint32_t, kSymbols> codes_{};
  std::array<uint32_t, kSymbols> lengths_{};
  uint32_t total_ = 0;
};

// Appends to a vector owned by the caller, which must outlive it. Nothing flushes on destruction,
// so without the final Flush call a partly filled byte would be lost.
class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
  // Pads the last byte with zero bits.
  void Flush() {
    // The bits move to the top of the byte: 101 alone becomes 0xA0. With no bits pending, nothing
    // is written.
    if (used_ > 0) out_.push_back(static_cast<uint8_t>(byte_ << (8 - used_)));
    byte_ = 0;
    used_ = 0;
  }
  // The value's low `count` bits, most significant first.
  void Put(uint32_t value, uint32_t count) {
    for (uint32_t i = count; i-- > 0;) {
      byte_ = static_cast<uint8_t>(byte_ << 1 | ((value >> i) & 1));
      if (++used_ == 8) {
        out_.push_back(byte_);
        byte_ = 0;
        used_ = 0;
      }
    }
  }

 private:
  std::vector<uint8_t>& out_;
  uint8_t byte_ = 0;
  uint32_t used_ = 0;
};

// Earlier positions of every 3-byte prefix, newest first, to find copies.
class MatchFinder {
 public:
  explicit MatchFinder(std::span<const uint8_t> data)
      : data_(data), head_(1 << 16, -1), previous_(data.size(), -1) {}

  // The longest earlier match at `at` (length, distance); earlier positions must have been added.
  std::pair<uint32_t, uint32_t> Longest(size_t at) const {
    const size_t limit = std::min<size_t>(kMaxCopy, data_.size() - at);
    if (limit < kMinCopy) return {0, 0};
    uint32_t bestLength = 0;
    uint32_t bestDistance = 0;
    int tries = 256;
    // Positions that share a hash need not share a prefix, so the bytes are compared as well. The
    // result can therefore be shorter than kMinCopy, which the caller treats as no copy. The try
    // limit bounds the work on long chains.
    for (int64_t start = head_[Hash(at)]; start >= 0 && tries-- > 0; start = previous_[start]) {
      const size_t distance = at - static_cast<size_t>(start);
      // The chain runs from newest to oldest, so all further distances would be larger still.
      if (distance > kMaxDistance) break;
      uint32_t length = 0;
      // The source may run on into the bytes being coded: in "aaaa" the last three are a copy from
      // distance 1.
      while (length < limit && data_[static_cast<size_t>(start) + length] == data_[at + length])
        ++length;
      // Being strict, this keeps the nearest of several equally long matches.
      if (length > bestLength) {
        bestLength = length;
        bestDistance = static_cast<uint32_t>(distance);
        if (length == limit) break;
      }
    }
    return {bestLength, bestDistance};
  }

  void Add(size_t at) {
    // The last two positions have no full 3-byte prefix to hash.
    if (at + kMinCopy > data_.size()) return;
    const size_t hash = Hash(at);
    previous_[at] = head_[hash];
    head_[hash] = static_cast<int64_t>(at);
  }

 private:
  size_t Hash(size_t at) const {
    if (at + kMinCopy > data_.size()) return 0;
    // The mask must match the 65536 chain heads allocated in the constructor.
    return (data_[at] * 2654435761u ^ data_[at + 1] * 40503u ^ data_[at + 2]) & 0xFFFF;
  }

  std::span<const uint8_t> data_;
  std::vector<int64_t> head_;
  std::vector<int64_t> previous_;
};

// Class 0 repeats the last value; class c holds 2^(c-1) .. 2^c - 1 with c - 1 extra bits.
uint32_t ClassOf(uint32_t value, uint32_t last) {
  return value == last ? 0 : static_cast<uint32_t>(std::bit_width(value));
}

}  // namespace

std::vector<uint8_t> CompressStream(std::span<const uint8_t> data, const PackOptions& options,
                                    PackStats* stats) {
  // The unpacked length comes first, and the stream gets no end symbol. Empty input yields just
  // these four zero bytes.
  std::vector<uint8_t> out(4);
  const auto count = static_cast<uint32_t>(data.size());
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(count >> (8 * i));
  if (data.empty()) return out;

  Model model;
  BitWriter bits(out);
  MatchFinder matches(data);
  auto emit = [&](int symbol) {
    // The code must be written before counting, because Count may rebuild the code table.
    bits.Put(model.Code(symbol), model.Length(symbol));
    model.Count(symbol, stats);
  };
  // Starting values that the decoder must share: a first copy of distance 1 and length 3 gets
  // class 0 twice.
  uint32_t lastDistance = 1;
  uint32_t lastLength = 1;
  for (size_t at = 0; at < data.size();) {
    const auto [length, distance] =
        options.copies ? matches.Longest(at) : std::pair<uint32_t, uint32_t>{0, 0};
    if (length < kMinCopy) {
      emit(data[at]);
      matches.Add(at++);
      if (stats) ++stats->literals;
      continue;
    }
    // Lengths 3 to 257 become 1 to 255, which fit classes 1 to 8. Distance 10 and length 7 after
    // the starting values give classes 4 and 3, symbol 257 + 4 * 9 + 3 = 296, then the extra bits
    // 010 and 01.
    const uint32_t value = length - 2;
    const uint32_t distanceClass = ClassOf(distance, lastDistance);
    const uint32_t lengthClass = ClassOf(value, lastLength);
    // The symbol is counted before its extra bits are read, but they are plain bits: no code.
    emit(kFirstCopy + static_cast<int>(distanceClass * kLengthClasses + lengthClass));
    if (distanceClass > 1) bits.Put(distance - (1u << (distanceClass - 1)), distanceClass - 1);
    if (lengthClass > 1) bits.Put(value - (1u << (lengthClass - 1)), lengthClass - 1);
    lastDistance = distance;
    lastLength = value;
    // Positions inside the copy are added too, so later matches can start there.
    for (uint32_t i = 0; i < length; ++i) matches.Add(at++);
    if (stats) ++stats->copies;
  }
  bits.Flush();
  return out;
}

std::vector<uint8_t> PackBlock(std::span<const uint8_t> data, PackVariant variant,
                               const PackOptions& options, PackStats* stats) {
  const std::vector<uint8_t> stream = CompressStream(data, options, stats);
  std::vector<uint8_t> block(kPackedSignature, kPackedSignature + sizeof kPackedSignature);
  block.push_back(static_cast<uint8_t>(variant));
  // The stream already begins with the unpacked length, which completes the 16-byte header; empty
  // input gives a packed length of 4.
  const auto packedLength = static_cast<uint32_t>(stream.size());
  for (int i = 0; i < 4; ++i) block.push_back(static_cast<uint8_t>(packedLength >> (8 * i)));
  block.insert(block.end(), stream.begin(), stream.end());
  return block;
}

namespace {

struct GridPlace {
  size_t start = 0;
  size_t planes = 0;
  size_t total = 0;
};

// Finds the grid's byte range in either layout and returns false if it does not fit in the table.
// Reads through `at` give 0 past the end.
bool FindGrid(const std::vector<uint8_t>& t, GridPlace& grid) {
  auto at = [&](size_t i) -> size_t { return i < t.size() ? t[i] : 0; };
  if (t.size() < 20 || t[0] != 'W' || t[1] != 'Q') return false;
  if (t[14] == ' ' || t[14] == '2') {
    grid.planes = at(75);
    grid.total = at(72) * at(73) * at(74) * grid.planes;
    // The grid follows three lists with one byte per grid step: sizes of 17 with 4 planes give
    // start 76 + 51 = 127 and total 4913 * 4 = 19652.
    grid.start = 76 + at(72) + at(73) + at(74);
  } else {
    size_t tag = 16;
    while (tag + 4 <= t.size() && std::memcmp(&t[tag], "clut", 4) != 0) tag += 4;
    if (tag + 8 > t.size()) return false;
    const size_t chunk = at(tag + 4) | at(tag + 5) << 8 | at(tag + 6) << 16 | at(tag + 7) << 24;
    const size_t inputs = at(chunk + 4);
    if (inputs != 3 && inputs != 4) return false;
    grid.planes = at(chunk + 5);
    size_t entries = 1;
    size_t sizes = 0;
    for (size_t i = 0; i < inputs; ++i) {
      entries *= at(chunk + 7 + i);
      sizes += at(chunk + 7 + i);
    }
    grid.total = entries * grid.planes;
    // Past the size bytes come one byte per input, one per plane and the axis lists: with 3 inputs
    // of 17 and 4 planes the grid starts at chunk + 65.
    grid.start = chunk + 7 + inputs + grid.planes + sizes;
  }
  // The caller divides by the plane count, so zero must be refused here.
  return grid.planes != 0 && grid.start + grid.total <= t.size();
}

}  // namespace

std::vector<uint8_t> ColourTableToPlaneMajor(std::vector<uint8_t> table) {
  GridPlace grid;
  if (!FindGrid(table, grid)) return table;
  const size_t entries = grid.total / grid.planes;
  // A separate buffer is needed, as moving bytes in place would overwrite some not yet read. Three
  // entries a0 b0 a1 b1 a2 b2 become a0 a1 a2 b0 b1 b2. The header stays unchanged, so nothing in
  // the table shows the new order and a second call would shuffle it again.
  std::vector<uint8_t> planes(grid.total);
  for (size_t e = 0; e < entries; ++e) {
    for (size_t j = 0; j < grid.planes; ++j) {
      planes[j * entries + e] = table[grid.start + e * grid.planes + j];
    }
  }
  std::copy(planes.begin(), planes.end(), table.begin() + static_cast<std::ptrdiff_t>(grid.start));
  return table;
}

}  // namespace zav::host
