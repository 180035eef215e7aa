// Blank clearing of the ink-10 plane: blank pixels lose that plane's ink unless their attribute
// byte protects them, uniform blocks by their means and top-left byte, other blocks corner by
// corner; everything else is written as the family without clearing writes it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "separation/kernel.h"
#include "tests/separation/separation_fixture.h"

namespace zav::four_testing {
namespace {

constexpr uint8_t kUnprotected[] = {0x00, 0x01, 0x02, 0x03, 0x08, 0x20};
constexpr uint8_t kProtected[] = {0x04, 0x10, 0x14, 0x15};

// The family a blank-clearing family adds clearing to.
constexpr Family WithoutClearing(Family family) {
  return family == Family::BlankClear ? Family::Plain : Family::LowInk;
}

// Runs the member with and without clearing; `cleared` says, per line and output position, where
// the ink-10 plane must be 0. Every other byte must be the same in both.
void ExpectCleared(Family family, Role role, int planes, int plane,
                   const std::vector<PixelRow>& rows, uint32_t scale, uint32_t seed,
                   const std::vector<std::vector<bool>>& cleared, const std::string& where) {
  Sets sets(planes);
  sets.MirrorPrimary();
  sets.SetLowInkThresholds(family == Family::LowInkBlankClear ? 120 : 0, 200);
  const Direct direct(planes);
  const int width = int(rows[0].size());
  const int outWidth = OutputWidth(scale, width);
  for (Layout layout : kLayouts) {
    const Input input(rows, layout, true);
    Lines out(planes, outWidth, true, plane);
    Separate(MemberOf(family, role, planes), sets, &direct.table, out, input, seed, scale, 0,
             width);
    Lines plain(planes, outWidth, true, plane);
    Separate(MemberOf(WithoutClearing(family), role, planes), sets, &direct.table, plain, input,
             seed, scale, 0, width);
    for (int line = 0; line < int(cleared.size()); ++line)
      for (int x = 0; x < outWidth; ++x)
        for (int p = 0; p < planes; ++p) {
          const bool zero = p == plane && cleared[size_t(line)][size_t(x)];
          ASSERT_EQ(out.At(p, line, x), zero ? 0 : plain.At(p, line, x))
              << where << " plane " << p << " line " << line << " x " << x << " layout "
              << int(layout);
        }
    ASSERT_EQ(out.set.writtenStart, plain.set.writtenStart);
    ASSERT_EQ(out.set.writtenEnd, plain.set.writtenEnd);
    for (int line = 0; line < 2; ++line)
      for (int x = 0; x < outWidth; ++x)
        ASSERT_EQ(out.Attribute(line, x), plain.Attribute(line, x));
  }
}

const HostPixel kInk = {{8, 8, 8, 8}, 0};

TEST(BlankClearing, RowPixelsClearByTheirOwnAttributeByte) {
  PixelRow line;
  std::vector<bool> cleared;
  for (uint8_t a : kUnprotected) {
    line.push_back({{0, 0, 0, 0}, a});
    cleared.push_back(true);
  }
  for (uint8_t a : kProtected) {
    line.push_back({{0, 0, 0, 0}, a});
    cleared.push_back(false);
  }
  // Nearly blank pixels are not blank; a smoothed pixel after a cleared one is averaged with the
  // looked-up value, which the comparison with the family without clearing shows.
  for (const HostPixel& px : {HostPixel{{1, 0, 0, 0}, 0}, HostPixel{{0, 0, 0, 1}, 0}, kInk}) {
    line.push_back(px);
    cleared.push_back(false);
  }
  for (Family family : {Family::BlankClear, Family::LowInkBlankClear})
    for (int planes = 4; planes <= 12; ++planes)
      for (int plane : {0, 2, planes - 1})
        for (uint32_t scale : {2u, 8u}) {
          std::vector<bool> at;
          for (bool c : cleared) at.insert(at.end(), scale, c);
          ExpectCleared(family, Role::Row, planes, plane, {line}, scale, 5, {at},
                        "Row " + std::to_string(planes) + " planes");
        }
}

struct BlockCase {
  const char* what;
  HostPixel tl, tr, bl, br;
  bool block[4];   // cleared corners TL, TR, BL, BR in Block
  bool direct[4];  // and in Direct, where a protect bit 2 also makes the block corner by corner
};

const HostPixel kBlank = {{0, 0, 0, 0}, 0};
constexpr HostPixel Blank(uint8_t a) { return {{0, 0, 0, 0}, a}; }

const BlockCase kBlocks[] = {
    {"blank uniform block", kBlank, kBlank, kBlank, kBlank, {1, 1, 1, 1}, {1, 1, 1, 1}},
    {"top-left protects a uniform block",
     Blank(0x10),
     kBlank,
     kBlank,
     kBlank,
     {0, 0, 0, 0},
     {0, 0, 0, 0}},
    {"only the top-left byte of a uniform block counts",
     kBlank,
     kBlank,
     kBlank,
     Blank(0x14),
     {1, 1, 1, 1},
     {1, 1, 1, 0}},
    {"types differ: corner by corner",
     Blank(0x01),
     kBlank,
     Blank(0x03),
     kBlank,
     {1, 1, 1, 1},
     {1, 1, 1, 1}},
    {"corners clear by their own bytes",
     kBlank,
     {{200, 0, 0, 0}, 0},
     Blank(0x04),
     Blank(0x08),
     {1, 0, 0, 1},
     {1, 0, 0, 1}},
};

TEST(BlankClearing, BlocksClearByTheirMeansOrCornerByCorner) {
  for (const BlockCase& c : kBlocks)
    for (Role role : {Role::Block, Role::Direct})
      for (Family family : {Family::BlankClear, Family::LowInkBlankClear})
        for (int planes : {4, 9, 12}) {
          // An inked block first, so that the blank block follows a uniform one.
          const std::vector<PixelRow> rows = {{kInk, kInk, c.tl, c.tr}, {kInk, kInk, c.bl, c.br}};
          const bool* corners = role == Role::Block ? c.block : c.direct;
          const std::vector<std::vector<bool>> cleared = {{false, false, corners[0], corners[1]},
                                                          {false, false, corners[2], corners[3]}};
          ExpectCleared(family, role, planes, planes / 2, rows, 1, 77, cleared,
                        std::string(c.what) + " role " + std::to_string(int(role)));
        }
}

TEST(BlankClearing, AUniformBlockIsBlankWhenItsMeansAre) {
  // One sample of 1 among sixteen zeros: the mean is 0 unless the block's rounding addend is 3.
  const std::vector<PixelRow> rows = {{{{1, 0, 0, 0}, 0}, kBlank}, {kBlank, kBlank}};
  int seen[2] = {0, 0};
  for (uint32_t k = 0; k < 16; ++k) {
    // The block is the first step, so its generator state is the seed: addend bits 23-24.
    const uint32_t seed = k << 23 | 0x1234;
    const bool cleared = ((seed >> 23) & 3) != 3;
    ++seen[cleared];
    ExpectCleared(Family::BlankClear, Role::Block, 6, 1, rows, 1, seed,
                  {{cleared, cleared}, {cleared, cleared}}, "seed " + std::to_string(seed));
  }
  EXPECT_GT(seen[0], 0);
  EXPECT_GT(seen[1], 0);
}

TEST(BlankClearing, WithoutAnInkTenPlaneNothingIsCleared) {
  Sets sets(7);
  sets.MirrorPrimary();
  const Direct direct(7);
  const std::vector<PixelRow> rows = {{kBlank, kBlank, kInk, kBlank},
                                      {kBlank, kInk, kBlank, kBlank}};
  const Input input(rows, Layout::Interleaved8, true);
  for (Role role : {Role::Row, Role::Block, Role::Direct}) {
    Lines out(7, 8, true);
    Separate(MemberOf(Family::BlankClear, role, 7), sets, &direct.table, out, input, 3, 2, 0, 4);
    Lines plain(7, 8, true);
    Separate(MemberOf(Family::Plain, role, 7), sets, &direct.table, plain, input, 3, 2, 0, 4);
    EXPECT_EQ(out.block, plain.block) << int(role);
  }
}

}  // namespace
}  // namespace zav::four_testing
