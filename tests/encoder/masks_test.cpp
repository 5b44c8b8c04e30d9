// SPDX-License-Identifier: MIT
#include "encoder/masks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "support/reference_symbol.h"

namespace pelorim::detail {
namespace {

// Every side of a symbol (21 ... 177, step 4) and a few others, every pattern, on a layer of
// random bits: the word-at-a-time masking must equal the cell-by-cell one.
TEST(Masks, EveryPatternAndSideEqualsThePlainCellByCellMask) {
  std::vector<int> sides;
  for (int side = 21; side <= 177; side += 4)
    sides.push_back(side);
  for (int side : {1, 7, 8, 22, 23, 24, 25 + 24, 48, 178})
    sides.push_back(side);
  std::mt19937 random(20240611);
  for (int side : sides) {
    std::vector<std::uint8_t> original(static_cast<std::size_t>(side) * side);
    for (auto& cell : original)
      cell = static_cast<std::uint8_t>(random() & 1);
    for (int pattern = 0; pattern < 8; ++pattern) {
      SCOPED_TRACE(::testing::Message() << "side " << side << " pattern " << pattern);
      std::vector<std::uint8_t> fast = original;
      std::vector<std::uint8_t> plain = original;
      EXPECT_EQ(ApplyMask(fast, side, pattern), pattern);
      test_support::ApplyMaskPlainly(plain, side, pattern);
      int wrong = 0;
      for (std::size_t k = 0; k < fast.size(); ++k)
        wrong += fast[k] != plain[k] ? 1 : 0;
      EXPECT_EQ(wrong, 0);
    }
  }
}

TEST(Masks, WorkedCells) {
  // Cells worked out by hand from the patterns' pictures: (0, 0) is inverted by every pattern;
  // pattern 1 takes the even rows, pattern 2 every third column from the left; pattern 4 takes
  // 3 x 2 blocks in a checkerboard (columns 0-2 of rows 0-1, columns 3-5 of rows 2-3, ...).
  struct Case {
    int pattern;
    int x;
    int y;
    bool inverted;
  };
  const std::vector<Case> cases{
      {0, 0, 0, true}, {1, 0, 0, true},  {2, 0, 0, true},  {3, 0, 0, true},  {4, 0, 0, true},
      {5, 0, 0, true}, {6, 0, 0, true},  {7, 0, 0, true},  {0, 1, 0, false}, {0, 1, 1, true},
      {1, 5, 2, true}, {1, 5, 3, false}, {2, 3, 7, true},  {2, 4, 7, false}, {2, 24, 1, true},
      {4, 2, 1, true}, {4, 3, 1, false}, {4, 0, 2, false}, {4, 3, 2, true},  {4, 6, 4, true},
      {3, 1, 2, true}, {3, 2, 2, false}, {5, 1, 1, false}, {5, 6, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "pattern " << c.pattern << " at x " << c.x << ", y " << c.y);
    std::vector<std::uint8_t> layer(25 * 25, 0);
    ApplyMask(layer, 25, c.pattern);
    EXPECT_EQ(layer[static_cast<std::size_t>(c.y) * 25 + c.x], c.inverted ? 1 : 0);
  }
}

TEST(Masks, OutOfRangeMeansPattern0) {
  for (int mask : {-1, 8, 100, -100}) {
    SCOPED_TRACE(mask);
    std::vector<std::uint8_t> layer(21 * 21, 0);
    std::vector<std::uint8_t> reference(21 * 21, 0);
    EXPECT_EQ(ApplyMask(layer, 21, mask), 0);
    ApplyMask(reference, 21, 0);
    EXPECT_EQ(layer, reference);
  }
}

TEST(Masks, TwiceRestoresTheLayer) {
  std::mt19937 random(20240611);
  std::vector<std::uint8_t> original(45 * 45);
  for (auto& cell : original)
    cell = static_cast<std::uint8_t>(random() & 1);
  for (int pattern = 0; pattern < 8; ++pattern) {
    SCOPED_TRACE(pattern);
    std::vector<std::uint8_t> layer = original;
    ApplyMask(layer, 45, pattern);
    EXPECT_NE(layer, original);
    ApplyMask(layer, 45, pattern);
    EXPECT_EQ(layer, original);
  }
}

TEST(Masks, OnlyTheSideSquareIsTouched) {
  // A layer larger than side x side keeps everything beyond the first side * side cells.
  std::vector<std::uint8_t> layer(21 * 21 + 50, 0);
  ApplyMask(layer, 21, 1);
  for (std::size_t k = 21 * 21; k < layer.size(); ++k)
    ASSERT_EQ(layer[k], 0) << k;
}

TEST(Masks, EmptySideMasksNothing) {
  std::vector<std::uint8_t> layer;
  EXPECT_EQ(ApplyMask(layer, 0, 5), 5);
  EXPECT_EQ(ApplyMask(layer, -3, 9), 0);
}

TEST(Masks, TooSmallLayerThrows) {
  std::vector<std::uint8_t> layer(20 * 21, 0);
  EXPECT_THROW(ApplyMask(layer, 21, 0), std::invalid_argument);
}

}  // namespace
}  // namespace pelorim::detail
