// SPDX-License-Identifier: MIT
// The eight data-mask patterns as pictures of their top-left 6 x 6 modules, drawn after the figure
// of the mask patterns in ISO/IEC 18004 (7.8.2), '#' where the pattern inverts the module: a check
// of the conditions that shares nothing with the formulas of Table 10.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "encoder/masks.h"

namespace pelorim::detail {
namespace {

using Picture = std::array<std::string_view, 6>;

// kPictures[pattern][i][j]: row i, column j.
// clang-format off
constexpr std::array<Picture, 8> kPictures{{
    // pattern 000
    {"#.#.#.",
     ".#.#.#",
     "#.#.#.",
     ".#.#.#",
     "#.#.#.",
     ".#.#.#"},
    // pattern 001
    {"######",
     "......",
     "######",
     "......",
     "######",
     "......"},
    // pattern 010
    {"#..#..",
     "#..#..",
     "#..#..",
     "#..#..",
     "#..#..",
     "#..#.."},
    // pattern 011
    {"#..#..",
     "..#..#",
     ".#..#.",
     "#..#..",
     "..#..#",
     ".#..#."},
    // pattern 100
    {"###...",
     "###...",
     "...###",
     "...###",
     "###...",
     "###..."},
    // pattern 101
    {"######",
     "#.....",
     "#..#..",
     "#.#.#.",
     "#..#..",
     "#....."},
    // pattern 110
    {"######",
     "###...",
     "##.##.",
     "#.#.#.",
     "#.##.#",
     "#...##"},
    // pattern 111
    {"#.#.#.",
     "...###",
     "#...##",
     ".#.#.#",
     "###...",
     ".###.."},
}};
// clang-format on

TEST(MaskPictures, ConditionsDrawThePictures) {
  for (int pattern = 0; pattern < 8; ++pattern) {
    for (int i = 0; i < 6; ++i) {
      for (int j = 0; j < 6; ++j) {
        EXPECT_EQ(MaskCondition(pattern, i, j), kPictures[pattern][i][j] == '#')
            << "pattern " << pattern << " row " << i << " column " << j;
      }
    }
  }
}

// ApplyMask on an all-light layer of every symbol side draws the picture in the top-left corner.
TEST(MaskPictures, EverySideStartsWithThePicture) {
  for (int side = 21; side <= 177; side += 4) {
    for (int pattern = 0; pattern < 8; ++pattern) {
      SCOPED_TRACE(::testing::Message() << "side " << side << " pattern " << pattern);
      std::vector<std::uint8_t> layer(static_cast<std::size_t>(side) * side, 0);
      ApplyMask(layer, side, pattern);
      int wrong = 0;
      for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 6; ++j) {
          const bool dark = layer[static_cast<std::size_t>(i) * side + j] != 0;
          wrong += dark != (kPictures[pattern][i][j] == '#') ? 1 : 0;
        }
      }
      EXPECT_EQ(wrong, 0);
    }
  }
}

}  // namespace
}  // namespace pelorim::detail
