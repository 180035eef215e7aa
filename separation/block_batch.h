// The blocks of one output chunk, read ahead of their look-ups. A walk gathers the four pixels of
// every block first, thirty-two input columns to a load where the blocks take consecutive columns
// of 8-bit input; the uniform test, the rounded means, the one-colour test and the smoothing test
// then run across the batch eight blocks to a vector, and the look-ups follow block by block.
#pragma once

#include <stdint.h>
#include <string.h>

#include "core/vector.h"
#include "separation/input.h"
#include "separation/output.h"

namespace zav {

inline constexpr uint32_t kUniformLimit = 25;

template <int C>
class BlockBatch {
  static constexpr int kLanes = 8;

 public:
  static constexpr int kBlocks = kChunkPixels / 2;  // a block writes a pair on each line
  enum Corner : int { kTopLeft, kTopRight, kBottomLeft, kBottomRight };

  BlockBatch() = default;  // attribute bytes are then set with each pixel
  // Reads the attribute bytes once for the whole walk when the input has one for every pixel
  // of a line; Read then reads samples only.
  explicit BlockBatch(const InputPixels<C>& input) : fixedAttributes_(input.FixedAttributes()) {
    if (!fixedAttributes_) return;
    for (int line = 0; line < 2; ++line)
      for (uint16_t& a : attribute_[2 * line])
        a = static_cast<uint16_t>(input.AttributeAt(line, 0));
    memcpy(attribute_[kTopRight], attribute_[kTopLeft], sizeof attribute_[kTopLeft]);
    memcpy(attribute_[kBottomRight], attribute_[kBottomLeft], sizeof attribute_[kBottomLeft]);
    // Every block then has the same attribute tests, and every top-left pixel the same type.
    const uint32_t top = attribute_[kTopLeft][0], bottom = attribute_[kBottomLeft][0];
    fixedSameTypes_ = PixelType(top) == PixelType(bottom) ? kAllLanes : 0;
    fixedSameBytes_ = top == bottom ? kAllLanes : 0;
    for (uint16_t& type : type_) type = static_cast<uint16_t>(PixelType(top));
  }

  // Keeps the top-left pixel of the last block of the batch as the one before the next batch's
  // first block; blocks is the count of the batch just looked up.
  void Carry(int blocks) {
    const int last = kFirst + blocks - 1;
    for (int c = 0; c < C; ++c) value_[kTopLeft][c][kFirst - 1] = value_[kTopLeft][c][last];
    attribute_[kTopLeft][kFirst - 1] = attribute_[kTopLeft][last];
  }
  // Block's pixels: columns left and right of both input lines.
  [[gnu::always_inline]] void Read(const InputPixels<C>& input, int block, int64_t left,
                                   int64_t right) {
    const int at = kFirst + block;
    const uint64_t l = input.Offset(left), r = input.Offset(right);
    for (int line = 0; line < 2; ++line) {
      for (int c = 0; c < C; ++c) {
        value_[2 * line][c][at] = static_cast<uint16_t>(input.Sample(line, c, l));
        value_[2 * line + 1][c][at] = static_cast<uint16_t>(input.Sample(line, c, r));
      }
      if (fixedAttributes_) continue;
      attribute_[2 * line][at] = static_cast<uint16_t>(input.AttributeAt(line, left));
      attribute_[2 * line + 1][at] = static_cast<uint16_t>(input.AttributeAt(line, right));
    }
  }
  // Blocks [0, n) from consecutive columns from `left` on, as Read gives them: at scale 1 block j
  // takes columns left + 2j and left + 2j + 1, at scale 2 column left + j on both sides. Reads
  // whole loads of columns that lie before `end`, and returns n; 0 where the input's layout or the
  // scale does not allow it.
  int ReadColumns(const InputPixels<C>& input, int blocks, int64_t left, int64_t scale,
                  int64_t end) {
    if (!input.LoadsColumns() || (scale != 1 && scale != 2)) return 0;
    constexpr int kColumns = static_cast<int>(InputPixels<C>::kLoadedColumns);
    const int perLoad = scale == 1 ? kColumns / 2 : kColumns;
    int read = 0;
    for (; read + perLoad <= blocks && left + input.LoadReach() <= end; read += perLoad) {
      for (int line = 0; line < 2; ++line) {
        U8x16 bytes[C][2] = {}, attributes[2] = {};
        if (scale == 1 && input.LoadColumnPairs(line, left, bytes, attributes)) {
          for (int c = 0; c < C; ++c)
            PlaceSides(bytes[c], value_[2 * line][c] + kFirst + read,
                       value_[2 * line + 1][c] + kFirst + read);
        } else {
          input.LoadColumns(line, left, bytes, attributes);
          for (int c = 0; c < C; ++c)
            Place(bytes[c], scale, value_[2 * line][c] + kFirst + read,
                  value_[2 * line + 1][c] + kFirst + read);
        }
        if (!fixedAttributes_)
          Place(attributes, scale, attribute_[2 * line] + kFirst + read,
                attribute_[2 * line + 1] + kFirst + read);
      }
      left += kColumns;
    }
    return read;
  }
  // Corner of block set to p, as Read would from the input.
  [[gnu::always_inline]] void Set(int corner, int block, const Pixel<C>& p) {
    for (int c = 0; c < C; ++c) value_[corner][c][kFirst + block] = static_cast<uint16_t>(p.c[c]);
    attribute_[corner][kFirst + block] = static_cast<uint16_t>(p.attribute);
  }

  // Tests and averages every block of the batch, state[j] being the generator's state at block j;
  // a block is near when its top-left pixel lies within limits[c] of the block before's in every
  // channel c, and has its type. Blocks past those Set in this batch hold what an earlier batch
  // (or the zero start) left, and their results are not read.
  [[gnu::always_inline]] void Classify(const uint32_t (&limits)[C],
                                       const uint32_t (&state)[kBlocks]) {
    I16x8 plain = I16x8{} + kAllLanes;
    // Copies that the stores below cannot alias, so that they stay in registers.
    const bool fixedAttributes = fixedAttributes_;
    const I16x8 fixedSameTypes = I16x8{} + fixedSameTypes_;
    const I16x8 fixedSameBytes = I16x8{} + fixedSameBytes_;
    for (int j = 0; j < kBlocks; j += kLanes) {
      const int at = kFirst + j;
      const U16x8 addend = MeanAddends(LoadU32x4(&state[j]), LoadU32x4(&state[j + 4]));
      I16x8 uniform = fixedSameTypes, solid = fixedSameBytes;
      I16x8 near = I16x8{} + kAllLanes;
      if (!fixedAttributes) {
        uniform = SameTypes(at);
        solid = Equal(attribute_, at);
        const I16x8 secondary = Secondary(LoadU16x8(&attribute_[kTopLeft][at]));
        near = secondary == Secondary(LoadU16x8(&attribute_[kTopLeft][at - 1]));
        const I16x8 type = secondary & int16_t{1};
        memcpy(&type_[j], &type, sizeof type);
      }
      // The differences of the uniform test, all zero in a solid block: TL-BR, TR-TL and TR-BL
      // are zero when the four pixels are one. Values are bytes, so a difference is exact as a
      // signed lane, and every one lies within the limit (or is zero) when the largest and the
      // smallest do (or are).
      I16x8 largest = {}, smallest = {};
      for (int c = 0; c < C; ++c) {
        const U16x8 tl = Load(kTopLeft, c, at), tr = Load(kTopRight, c, at);
        const U16x8 bl = Load(kBottomLeft, c, at), br = Load(kBottomRight, c, at);
        const U16x8 tlbr = tl - br, trtl = tr - tl, trbl = tr - bl;
        for (const U16x8 d : {tlbr, trtl, trbl}) {
          largest = Max(largest, reinterpret_cast<I16x8>(d));
          smallest = Min(smallest, reinterpret_cast<I16x8>(d));
        }
        near &= WithinLimit(tl - Load(kTopLeft, c, at - 1), limits[c]);
        StoreU16x8(&mean_[c][j], (tl + tr + bl + br + addend) >> 2);
      }
      constexpr int16_t kHighest = static_cast<int16_t>(kUniformLimit), kLowest = -kHighest;
      uniform &= (largest <= kHighest) & (smallest >= kLowest);
      solid &= static_cast<I16x8>((largest | smallest) == 0);
      memcpy(&uniform_[j], &uniform, sizeof uniform);
      memcpy(&solid_[j], &solid, sizeof solid);
      memcpy(&near_[j], &near, sizeof near);
      plain &= uniform & ~solid;
    }
    uint64_t halves[2];
    memcpy(halves, &plain, sizeof halves);
    plain_ = (halves[0] & halves[1]) == ~uint64_t{0};
  }

  [[gnu::always_inline]] Pixel<C> At(int corner, int block) const {
    Pixel<C> p;
    for (int c = 0; c < C; ++c) p.c[c] = value_[corner][c][kFirst + block];
    p.attribute = attribute_[corner][kFirst + block];
    p.type = PixelType(p.attribute);
    return p;
  }
  // At(kTopLeft, block), with the type Classify found.
  [[gnu::always_inline]] Pixel<C> TopLeft(int block) const {
    Pixel<C> p;
    for (int c = 0; c < C; ++c) p.c[c] = value_[kTopLeft][c][kFirst + block];
    p.attribute = attribute_[kTopLeft][kFirst + block];
    p.type = type_[block];
    return p;
  }
  [[gnu::always_inline]] uint32_t Attribute(int corner, int block) const {
    return attribute_[corner][kFirst + block];
  }
  // True when the block is separated once from its means: channels near along TL-BR, TR-TL and
  // TR-BL (the other pairs are not compared), and one pixel type.
  bool Uniform(int block) const { return uniform_[block] != 0; }
  // True when the batch holds `blocks` blocks, all of them uniform and none solid.
  bool Plain(int blocks) const { return blocks == kBlocks && plain_; }
  // True when the four pixels are one, attribute bytes and all.
  bool Solid(int block) const { return solid_[block] != 0; }
  // True when the top-left pixel smooths with the block before's (the previous batch's last for
  // block 0).
  bool Near(int block) const { return near_[block] != 0; }
  // Near as a mask: all ones, or 0.
  uint64_t NearMask(int block) const {
    return static_cast<uint64_t>(static_cast<int64_t>(near_[block]));
  }
  // The rounded channel means, with TL's type and attribute byte.
  [[gnu::always_inline]] Pixel<C> Means(int block) const {
    Pixel<C> m;
    for (int c = 0; c < C; ++c) m.c[c] = mean_[c][block];
    m.attribute = attribute_[kTopLeft][kFirst + block];
    m.type = type_[block];
    return m;
  }

 private:
  static_assert(kBlocks % kLanes == 0);
  // Block j sits at kFirst + j, behind one vector's room for the carried top-left pixel.
  static constexpr int kFirst = kLanes;

  // The bytes of 32 consecutive columns as the left and right lanes of blocks: at scale 1 the even
  // and odd columns (the low and high byte of each 16-bit lane), at scale 2 every column twice.
  static void Place(const U8x16 (&bytes)[2], int64_t scale, uint16_t* left, uint16_t* right) {
    for (int h = 0; h < 2; ++h) {
      if (scale == 1) {
        U16x8 pairs;
        memcpy(&pairs, &bytes[h], sizeof pairs);
        StoreU16x8(left + kLanes * h, pairs & kLowByte);
        StoreU16x8(right + kLanes * h, pairs >> 8);
      } else {
        const U8x16 zero = {};
        U16x8 low, high;
        const U8x16 lowBytes = InterleaveLow(bytes[h], zero),
                    highBytes = InterleaveHigh(bytes[h], zero);
        memcpy(&low, &lowBytes, sizeof low);
        memcpy(&high, &highBytes, sizeof high);
        for (uint16_t* side : {left, right}) {
          StoreU16x8(side + 2 * kLanes * h, low);
          StoreU16x8(side + 2 * kLanes * h + kLanes, high);
        }
      }
    }
  }
  // The bytes of 16 blocks' left columns (sides[0]) and right columns (sides[1]), widened.
  static void PlaceSides(const U8x16 (&sides)[2], uint16_t* left, uint16_t* right) {
    StoreU16x8(left, WidenLow(sides[0]));
    StoreU16x8(left + kLanes, WidenHigh(sides[0]));
    StoreU16x8(right, WidenLow(sides[1]));
    StoreU16x8(right + kLanes, WidenHigh(sides[1]));
  }
  static constexpr uint16_t kLowByte = 0xFF;
  // The rounding addends of eight blocks' means, 0..3, bits 23 and 24 of the generator's state at
  // each block, in 16-bit lanes (the low halves of the 32-bit ones).
  static U16x8 MeanAddends(U32x4 low, U32x4 high) {
    low = (low >> 23) & 3u;
    high = (high >> 23) & 3u;
    U16x8 a, b;
    memcpy(&a, &low, sizeof a);
    memcpy(&b, &high, sizeof b);
    return __builtin_shufflevector(a, b, 0, 2, 4, 6, 8, 10, 12, 14);
  }

  U16x8 Load(int corner, int c, int at) const { return LoadU16x8(&value_[corner][c][at]); }
  // |a - b| <= limit for the difference a - b, as one unsigned comparison; values are bytes, so
  // no lane wraps twice.
  static I16x8 WithinLimit(U16x8 difference, uint32_t limit) {
    const uint16_t half = static_cast<uint16_t>(limit), span = static_cast<uint16_t>(2 * limit);
    return static_cast<I16x8>(difference + half <= span);
  }
  static I16x8 Equal(const uint16_t (&lanes)[4][kFirst + kBlocks], int at) {
    const U16x8 tl = LoadU16x8(&lanes[kTopLeft][at]);
    return static_cast<I16x8>((tl == LoadU16x8(&lanes[kTopRight][at])) &
                              (tl == LoadU16x8(&lanes[kBottomLeft][at])) &
                              (tl == LoadU16x8(&lanes[kBottomRight][at])));
  }
  static I16x8 Secondary(U16x8 attribute) {
    constexpr uint16_t mask = kPixelTypeMask, secondary = kSecondaryType;
    return static_cast<I16x8>((attribute & mask) == secondary);
  }
  I16x8 SameTypes(int at) const {
    const I16x8 tl = Secondary(LoadU16x8(&attribute_[kTopLeft][at]));
    return (tl == Secondary(LoadU16x8(&attribute_[kTopRight][at]))) &
           (tl == Secondary(LoadU16x8(&attribute_[kBottomLeft][at]))) &
           (tl == Secondary(LoadU16x8(&attribute_[kBottomRight][at])));
  }

  uint16_t value_[4][C][kFirst + kBlocks] = {};
  uint16_t attribute_[4][kFirst + kBlocks] = {};
  uint16_t mean_[C][kBlocks] = {};
  uint16_t type_[kBlocks] = {};    // of the top-left pixel
  int16_t uniform_[kBlocks] = {};  // lane masks: 0 or -1
  int16_t solid_[kBlocks] = {};
  int16_t near_[kBlocks] = {};
  bool plain_ = false;
  bool fixedAttributes_ = false;
  // With fixed attribute bytes: the lane masks of the type and byte tests between the lines.
  static constexpr int16_t kAllLanes = -1;
  int16_t fixedSameTypes_ = 0;
  int16_t fixedSameBytes_ = 0;
};

}  // namespace zav
