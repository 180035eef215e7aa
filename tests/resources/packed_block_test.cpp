/*
 * Checks that UnpackParameterBlock restores packed resources, passes unsigned blocks through, and
 * answers bad input with the right code. Blocks are built by the host-side packer and then damaged
 * byte by byte where a test needs it. For the plane-major variant, the two table builders make
 * colour tables in both layouts, which the packer's helper turns plane-major and the unpacker must
 * turn back. The workspace belongs to the fixture and is reused between calls, while output blocks
 * come from the pool of the base fixture.
 */
#include "resources/packed_block.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <vector>

#include "host/packer.h"
#include "resource_source_fixture.h"

namespace zav {
namespace {

using testing::BytesOf;
using testing::ViewBytes;
using testing::ZeroTail;

class PackedBlock : public testing::PoolTest {
 protected:
  // Bytes is only a view, and for an unsigned block the output points into the same memory. The
  // vector passed in must therefore outlive the use of out.
  int32_t Unpack(const std::vector<uint8_t>& block, Bytes* out) {
    return UnpackParameterBlock(workspace_.get(), Bytes(block.data(), block.size()), out, pool_);
  }
  std::unique_ptr<DecompressorWorkspace> workspace_ = std::make_unique<DecompressorWorkspace>();
};

constexpr int32_t kBadBlock = static_cast<int32_t>(UnpackResult::BadBlock);
constexpr int32_t kNotColourTable = static_cast<int32_t>(UnpackResult::NotColourTable);
constexpr int32_t kNoMemory = static_cast<int32_t>(UnpackResult::NoMemory);

// The fields the re-ordering reads of a colour table in the old layout: grid sizes a, b, c and the
// output count at 72-75, node lists from 76, then the grid.
std::vector<uint8_t> OldLayoutTable(uint8_t a, uint8_t b, uint8_t c, uint8_t outputs) {
  // Values i * 7 + 3 wrap at 256 but don't repeat within 256 entries, so a byte moved to the wrong
  // place shows. For sizes 2, 2, 2 the grid starts at 76 + 6 = 82, and with two outputs it has 16
  // bytes.
  std::vector<uint8_t> table(76 + a + b + c, 0);
  table[0] = 'W';
  table[1] = 'Q';
  table[14] = ' ';
  table[15] = '1';
  table[72] = a;
  table[73] = b;
  table[74] = c;
  table[75] = outputs;
  for (int i = 0; i < a * b * c * outputs; ++i) table.push_back(static_cast<uint8_t>(i * 7 + 3));
  return table;
}

// The chunked layout: version text "5..." at 16, a "clut" tag at 20 with the chunk's offset after
// it.
std::vector<uint8_t> ChunkedTable(std::vector<uint8_t> sizes, uint8_t outputs) {
  std::vector<uint8_t> table(0x24, 0);
  const std::string_view head("WQ", 2);
  // The explicit length 12 keeps the zero bytes, which would otherwise end the view after "\x24".
  // The last four bytes are the chunk's offset, low byte first: 0x24 is 36, the size of the
  // header, so the chunk appended below starts exactly there.
  const std::string_view version("5000clut\x24\0\0\0", 12);
  std::copy(head.begin(), head.end(), table.begin());
  table[15] = '5';
  std::copy(version.begin(), version.end(), table.begin() + 16);
  std::vector<uint8_t> chunk = BytesOf("clut");
  chunk.push_back(static_cast<uint8_t>(sizes.size()));
  chunk.push_back(outputs);
  chunk.push_back(0);
  chunk.insert(chunk.end(), sizes.begin(), sizes.end());
  chunk.resize(chunk.size() + outputs, 0);  // one byte per output
  int entries = 1;
  for (uint8_t size : sizes) {
    entries *= size;
    // Node positions are spread over 0 to 255: size 5 gives 0, 63, 127, 191, 255. A size has to be
    // at least 2, since size - 1 is the divisor.
    for (int i = 0; i < size; ++i) chunk.push_back(static_cast<uint8_t>(i * 255 / (size - 1)));
  }
  for (int i = 0; i < entries * outputs; ++i) chunk.push_back(static_cast<uint8_t>(i * 5 + 1));
  table.insert(table.end(), chunk.begin(), chunk.end());
  return table;
}

TEST_F(PackedBlock, UnpacksIntoAZeroEndedPoolBlock) {
  const std::vector<uint8_t> data = BytesOf("a print mode table, a print mode table, a print mode");
  Bytes out;
  ASSERT_EQ(Unpack(host::PackBlock(data), &out), 0);
  EXPECT_EQ(ViewBytes(out), data);
  EXPECT_TRUE(ZeroTail(out, kResourceTail));
}

// Passing through means no copy: out has the block's own pointer and length. One changed signature
// byte is enough for this, and so is a block of just three bytes.
TEST_F(PackedBlock, BlocksWithoutTheSignatureAreUsedAsTheyStand) {
  std::vector<uint8_t> otherVariant = host::PackBlock(BytesOf("abc"));
  otherVariant[7] = 0xBB;
  const std::vector<uint8_t> blocks[] = {BytesOf("WQ plain colour table"), otherVariant,
                                         BytesOf("\x7A\xCF\x86")};
  for (const auto& block : blocks) {
    Bytes out;
    ASSERT_EQ(Unpack(block, &out), 0);
    EXPECT_EQ(out.data(), block.data());
    EXPECT_EQ(out.size(), block.size());
  }
}

TEST_F(PackedBlock, ReordersPlaneMajorColourTables) {
  // Two planes {0..7} and {8..15} of a 2 x 2 x 2 grid come out entry by entry.
  std::vector<uint8_t> planar = OldLayoutTable(2, 2, 2, 2);
  // Number the grid bytes 0 to 15 in stored order. Entry k must then come out as the pair k, k +
  // 8, one byte from each plane.
  std::iota(planar.begin() + 82, planar.end(), 0);
  Bytes out;
  ASSERT_EQ(Unpack(host::PackBlock(planar, host::PackVariant::PlaneMajorColourTable), &out), 0);
  const std::vector<uint8_t> grid(out.data() + 82, out.data() + out.size());
  EXPECT_EQ(grid, (std::vector<uint8_t>{0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15}));

  // Whatever the layout, packing the plane-major form gives back the entry-major table.
  const std::vector<uint8_t> tables[] = {OldLayoutTable(3, 4, 5, 6), ChunkedTable({5, 4, 3}, 7),
                                         ChunkedTable({2, 3, 2, 3}, 4)};
  for (const auto& table : tables) {
    const auto block = host::PackBlock(host::ColourTableToPlaneMajor(table),
                                       host::PackVariant::PlaneMajorColourTable);
    ASSERT_EQ(Unpack(block, &out), 0);
    EXPECT_EQ(ViewBytes(out), table);
  }
}

// The plane-major variant promises a colour table, so unlike a plain block it is refused if the
// unpacked data isn't one. Three and four inputs are accepted above, five are not. The changed
// offset byte 0xF0 points to 240, past the end of a table of 61 bytes, and the shortened grid
// lacks only its last byte.
TEST_F(PackedBlock, RefusesPlaneMajorBlocksThatHoldNoColourTable) {
  std::vector<uint8_t> grid = OldLayoutTable(2, 2, 2, 2);
  grid[15] = '4';
  std::vector<uint8_t> noOutputs = OldLayoutTable(2, 2, 2, 0);
  std::vector<uint8_t> gridPastTheEnd = OldLayoutTable(2, 2, 2, 2);
  gridPastTheEnd.pop_back();
  std::vector<uint8_t> fiveInputs = ChunkedTable({2, 2, 2, 2, 2}, 1);
  std::vector<uint8_t> chunkOffsetOutside = ChunkedTable({2, 2, 2}, 1);
  chunkOffsetOutside[24] = 0xF0;
  const std::vector<uint8_t> refused[] = {
      BytesOf("no magic here"), grid, noOutputs, gridPastTheEnd, fiveInputs,
      chunkOffsetOutside,       {}};
  for (const auto& table : refused) {
    Bytes out;
    EXPECT_EQ(Unpack(host::PackBlock(table, host::PackVariant::PlaneMajorColourTable), &out),
              kNotColourTable);
  }
}

TEST_F(PackedBlock, RefusesHeadersCutShortAndStreamsThatDoNotDecode) {
  std::vector<uint8_t> refusal = host::PackBlock(BytesOf("x"));
  // Keeps the 16 header bytes and replaces the packed stream that followed them.
  refusal.resize(16);
  refusal.insert(refusal.end(), {0xBC, 0x00});  // symbol 256
  std::vector<uint8_t> shortHeader = host::PackBlock(BytesOf("abc"));
  // One byte less than the header, but with the signature in place. Such a block is an error and
  // is not passed through like the unsigned ones.
  shortHeader.resize(15);
  std::vector<uint8_t> tooManyBytes = host::PackBlock(BytesOf("abcdef"));
  tooManyBytes.resize(tooManyBytes.size() - 1);  // the last byte's bits now read as zero
  tooManyBytes[12] = 0xFF;                       // more output bytes than the stream says
  const std::vector<uint8_t> blocks[] = {refusal, shortHeader};
  for (const auto& block : blocks) {
    Bytes out;
    EXPECT_EQ(Unpack(block, &out), kBadBlock);
  }
  Bytes out;
  EXPECT_EQ(UnpackParameterBlock(nullptr, Bytes(refusal.data(), refusal.size()), &out, pool_),
            kBadBlock);
  EXPECT_EQ(UnpackParameterBlock(workspace_.get(), Bytes(), &out, pool_), kBadBlock);
}

TEST_F(PackedBlock, PackedLengthNeverTakesTheStreamPastTheBlock) {
  const std::vector<uint8_t> data = BytesOf("abracadabra abracadabra");
  // The text has 23 bytes, so the second value is 35, and 35 - 12 gives back 23. The first is far
  // larger than the block. Both must still unpack, with reading bounded by the block's real size.
  for (uint32_t packedLength : {0xFFFFFFFFu, 0u + static_cast<uint32_t>(data.size()) + 12u}) {
    // The second makes the unpacked length equal the packed length less 12, which is accepted.
    std::vector<uint8_t> block = host::PackBlock(data);
    PutU32(block.data() + kPackedLengthOffset, packedLength);
    // A heap copy of exactly the block's size has no spare capacity behind it, so a memory checker
    // can notice a read past the end.
    auto exact = std::make_unique<uint8_t[]>(block.size());
    std::copy(block.begin(), block.end(), exact.get());
    Bytes out;
    ASSERT_EQ(UnpackParameterBlock(workspace_.get(), Bytes(exact.get(), block.size()), &out, pool_),
              0);
    EXPECT_EQ(ViewBytes(out), data);
  }
}

// An empty result still has its zero tail, so code that relies on the tail needs no special case
// for size 0.
TEST_F(PackedBlock, NoOutputBytesGiveAnEmptyResource) {
  Bytes out;
  ASSERT_EQ(Unpack(host::PackBlock({}), &out), 0);
  EXPECT_EQ(out.size(), 0u);
  EXPECT_TRUE(ZeroTail(out, kResourceTail));
}

TEST_F(PackedBlock, FailsWithoutMemory) {
  std::vector<uint8_t> huge = host::PackBlock(BytesOf("abc"));
  // 0xFFFFFFF0 + 24 is 8 in 32 bits. Without a check on the sum, a tiny block would be allocated
  // for a huge output, so the ledger must show no new request at all.
  PutU32(huge.data() + 12, 0xFFFFFFF0u);  // + 24 + the block header does not fit 32 bits
  const uint64_t before = host::Ledger().allocations;
  Bytes out;
  EXPECT_EQ(Unpack(huge, &out), kNoMemory);
  EXPECT_EQ(host::Ledger().allocations, before) << "the host was asked for a wrapped size";

  const auto block = host::PackBlock(host::ColourTableToPlaneMajor(OldLayoutTable(2, 2, 2, 2)),
                                     host::PackVariant::PlaneMajorColourTable);
  for (uint64_t n : {1u, 2u}) {  // the unpacked block, then the re-ordering's temporary
    host::FailAllocationOnce(n);
    EXPECT_EQ(Unpack(block, &out), kNoMemory) << "allocation " << n;
  }
}

}  // namespace
}  // namespace zav
