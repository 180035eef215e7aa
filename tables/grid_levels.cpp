/*
 * Hands out the input levels at which a grid's nodes sit along one axis. GetGridNodeLevels picks a
 * constant byte table by the pair of input count and points and widens it to 32-bit words; one
 * input with 256 points gets the straight run 0 to 255 instead. The tables are checked during
 * compilation, so a bad edit stops the build.
 */
#include "tables/table_set.h"

#include <stddef.h>

#include <array>

namespace zav {
namespace {

// Input levels of the fixed grids' nodes along an axis: denser near the dark end, where the
// kernels' coordinates need it, each from 0 to 255.
constexpr std::array<uint8_t, 32> kThreeInputLevels32 = {
    0,   8,   17,  26,  35,  44,  53,  62,  71,  80,  89,  98,  107, 116, 125, 134,
    143, 152, 161, 170, 179, 188, 197, 206, 215, 224, 233, 239, 244, 248, 252, 255};
constexpr std::array<uint8_t, 64> kThreeInputLevels64 = {
    0,   5,   10,  15,  20,  24,  28,  32,  37,  41,  45,  49,  54,  58,  62,  66,
    71,  75,  79,  83,  88,  92,  96,  100, 105, 109, 113, 117, 122, 126, 130, 134,
    139, 143, 147, 151, 156, 160, 164, 168, 173, 177, 181, 185, 190, 194, 198, 202,
    207, 211, 215, 219, 223, 227, 231, 234, 237, 240, 243, 246, 249, 251, 253, 255};
constexpr std::array<uint8_t, 32> kFourInputLevels32 = {
    0,   4,   9,   15,  21,  28,  36,  44,  53,  61,  70,  78,  87,  95,  104, 112,
    121, 129, 138, 146, 155, 164, 173, 182, 191, 200, 209, 218, 227, 236, 245, 255};

template <std::size_t N>
constexpr bool Ascending(const std::array<uint8_t, N>& levels) {
  // Both ends must be nodes, or some byte levels would lie outside the grid.
  if (levels[0] != 0 || levels[N - 1] != 255) return false;
  for (std::size_t i = 1; i < N; ++i) {
    // Equal neighbours are refused too, so no step between nodes has zero width.
    if (levels[i] <= levels[i - 1]) return false;
  }
  return true;
}
static_assert(Ascending(kThreeInputLevels32) && Ascending(kThreeInputLevels64) &&
              Ascending(kFourInputLevels32));

template <std::size_t N>
void Copy(uint32_t* out, const std::array<uint8_t, N>& levels) {
  for (std::size_t i = 0; i < N; ++i) out[i] = levels[i];
}

}  // namespace

// out needs room for points entries. A refused pair, such as 4 inputs with 64 points, leaves it
// untouched.
bool GetGridNodeLevels(uint32_t* out, int32_t points, uint32_t inputs) {
  if (!out) return false;
  if (inputs == 3 && points == 32) {
    Copy(out, kThreeInputLevels32);
  } else if (inputs == 3 && points == 64) {
    Copy(out, kThreeInputLevels64);
  } else if (inputs == 4 && points == 32) {
    Copy(out, kFourInputLevels32);
  } else if (inputs == 1 && points == 256) {
    for (uint32_t i = 0; i < 256; ++i) out[i] = i;
  } else {
    return false;
  }
  return true;
}

}  // namespace zav
