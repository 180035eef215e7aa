#include "resources/decompressor.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "host/packer.h"

namespace zav {
namespace {

struct Decoded {
  uint64_t result;
  std::vector<uint8_t> bytes;  // the whole output buffer
};

Decoded Decode(const std::vector<uint8_t>& stream, uint32_t capacity) {
  auto workspace = std::make_unique<DecompressorWorkspace>();
  Decoded decoded{0, std::vector<uint8_t>(capacity)};
  decoded.result = DecompressBlock(Bytes(stream.data(), stream.size()), decoded.bytes.data(),
                                   capacity, *workspace);
  return decoded;
}

// Streams written out by hand. With all counts 1 (the start of every stream) symbols 0-119 have
// 8-bit codes equal to their value and symbols 120-391 the 9-bit codes 240-511.
struct HandStream {
  const char* what;
  std::vector<uint8_t> stream;
  uint32_t capacity;
  uint64_t result;
  std::vector<uint8_t> output;
};

const HandStream kHandStreams[] = {
    {"one literal", {0x01, 0, 0, 0, 0x41}, 1, 1, {0x41}},
    // 61, 62, then symbol 277 (code 397): distance class 2 + bit 0 = 2, length class 2 + bit 1 = 3.
    {"overlapping copy",
     {0x07, 0, 0, 0, 0x61, 0x62, 0xC6, 0xA0},
     7,
     7,
     {0x61, 0x62, 0x61, 0x62, 0x61, 0x62, 0x61}},
    {"copy cut to the bytes still due",
     {0x03, 0, 0, 0, 0x61, 0x62, 0xC6, 0xA0},
     3,
     3,
     {0x61, 0x62, 0x61}},
    // 41, then symbol 257 (code 377): both classes 0 repeat the starting values, distance 1 and
    // length value 1, so three more 41.
    {"repeat classes start at one",
     {0x04, 0, 0, 0, 0x41, 0xBC, 0x80},
     4,
     4,
     {0x41, 0x41, 0x41, 0x41}},
    // 41, then symbol 276 (code 396): distance 2, length value 1: reaches before the first byte,
    // where the window holds zeros.
    {"distance before the start copies zeros",
     {0x04, 0, 0, 0, 0x41, 0xC6, 0x00},
     4,
     4,
     {0x41, 0x00, 0x41, 0x00}},
    {"bits past the end read as zero", {0x02, 0, 0, 0}, 2, 2, {0x00, 0x00}},
    {"no output bytes answers the input length", {0, 0, 0, 0, 0xFF, 0xFF}, 0, 6, {}},
    // Symbol 256 (code 376) refuses the stream.
    {"refusal symbol", {0x01, 0, 0, 0, 0xBC, 0x00}, 1, 0, {0x00}},
    {"fewer than four input bytes", {0x01, 0, 0}, 1, 0, {0x00}},
    {"a literal beyond the buffer", {0x02, 0, 0, 0, 0x41, 0x42}, 1, 0, {0x41}},
    {"a copy beyond the buffer",
     {0x07, 0, 0, 0, 0x61, 0x62, 0xC6, 0xA0},
     5,
     0,
     {0x61, 0x62, 0x61, 0x62, 0x61}},
};

TEST(BlockDecompressor, DecodesHandWrittenStreams) {
  for (const HandStream& hand : kHandStreams) {
    const Decoded decoded = Decode(hand.stream, hand.capacity);
    EXPECT_EQ(decoded.result, hand.result) << hand.what;
    EXPECT_EQ(decoded.bytes, hand.output) << hand.what;
  }
}

std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed, int alphabet) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(size);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random() % static_cast<uint32_t>(alphabet));
  return bytes;
}

std::vector<uint8_t> Repeated(const std::string& text, size_t times) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < times; ++i) bytes.insert(bytes.end(), text.begin(), text.end());
  return bytes;
}

// Over 16384 bytes, so copies reach back across the window's wrap, with a few far repeats.
std::vector<uint8_t> FarRepeats() {
  std::vector<uint8_t> base = RandomBytes(9000, 7, 256);
  std::vector<uint8_t> bytes = base;
  bytes.insert(bytes.end(), base.begin(), base.end());
  bytes.insert(bytes.end(), base.begin() + 100, base.begin() + 8000);
  return bytes;
}

TEST(BlockDecompressor, ReadsWhatThePackerWrites) {
  // The first two run through many rebuilds of the code.
  const struct {
    const char* what;
    std::vector<uint8_t> data;
  } cases[] = {
      {"noise, literals only", RandomBytes(50000, 1, 256)},
      {"few symbols, many short copies", RandomBytes(40000, 2, 4)},
      {"text", Repeated("the quick brown fox jumps over the lazy dog; ", 300)},
      {"one long run", std::vector<uint8_t>(70000, 0x5A)},
      {"far repeats across the window", FarRepeats()},
  };
  for (const auto& c : cases) {
    const std::vector<uint8_t> stream = host::CompressStream(c.data);
    const Decoded decoded = Decode(stream, static_cast<uint32_t>(c.data.size()));
    EXPECT_EQ(decoded.result, c.data.size()) << c.what;
    EXPECT_EQ(decoded.bytes, c.data) << c.what;
  }
}

// Symbol frequencies that fall off like the Fibonacci numbers make a code tree deeper than 12.
std::vector<uint8_t> FibonacciText(size_t size) {
  std::vector<uint32_t> weights{1, 1};
  while (weights.size() < 17)
    weights.push_back(weights[weights.size() - 1] + weights[weights.size() - 2]);
  std::vector<uint8_t> bag;
  for (size_t s = 0; s < weights.size(); ++s)
    bag.insert(bag.end(), weights[s], static_cast<uint8_t>(s));
  std::mt19937 random(5);
  std::vector<uint8_t> bytes(size);
  for (uint8_t& b : bytes) b = bag[random() % bag.size()];
  return bytes;
}

TEST(BlockDecompressor, DecodesCodesCutDownToTwelveBits) {
  const std::vector<uint8_t> data = FibonacciText(40000);
  host::PackStats stats;
  const std::vector<uint8_t> stream = host::CompressStream(data, {.copies = false}, &stats);
  ASSERT_GT(stats.limitedRebuilds, 0u) << "the input never needed a code longer than 12 bits";
  const Decoded decoded = Decode(stream, static_cast<uint32_t>(data.size()));
  EXPECT_EQ(decoded.result, data.size());
  EXPECT_EQ(decoded.bytes, data);
}

// Whatever the counts, the rebuilt code is complete, no longer than 12 bits, and every symbol owns
// exactly the look-up entries of its length.
TEST(BlockDecompressor, RebuiltCodeIsCompleteAndFitsTheLookup) {
  auto workspace = std::make_unique<DecompressorWorkspace>();
  std::mt19937 random(9);
  for (int trial = 0; trial < 200; ++trial) {
    // Counts sum to at most 4096 as they do in a stream: 1 each, plus 3704 increments.
    for (uint32_t& count : workspace->count) count = 1;
    const uint32_t spread = 1 + static_cast<uint32_t>(trial % 40);
    for (int i = 0; i < 3704; ++i) {
      const uint32_t pick = static_cast<uint32_t>(random() % spread);
      ++workspace->count[(pick * pick * 7 + static_cast<uint32_t>(trial)) % kSymbolCount];
    }
    RebuildDecodeTable(*workspace);
    uint64_t kraft = 0;
    std::vector<uint32_t> owned(kSymbolCount, 0);
    for (int32_t symbol : workspace->lookup) ++owned[static_cast<uint32_t>(symbol)];
    for (uint32_t s = 0; s < kSymbolCount; ++s) {
      const uint32_t length = workspace->length[s];
      ASSERT_GE(length, 1u);
      ASSERT_LE(length, 12u);
      kraft += 1u << (12 - length);
      EXPECT_EQ(owned[s], 1u << (12 - length)) << "symbol " << s;
      EXPECT_EQ(workspace->count[s], 1u);
    }
    EXPECT_EQ(kraft, kLookupSize) << "trial " << trial;
    EXPECT_EQ(workspace->total, kSymbolCount);
  }
}

}  // namespace
}  // namespace zav
