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
      testing::ApplyMaskPlainly(plain, side, pattern);
      int wrong = 0;
      for (std::size_t k = 0; k < fast.size(); ++k)
        wrong += fast[k] != plain[k] ? 1 : 0;
      EXPECT_EQ(wrong, 0);
    }
  }
}

TEST(Masks, CellZeroZeroIsInvertedByEveryPattern) {
  for (int pattern = 0; pattern < 8; ++pattern) {
    std::vector<std::uint8_t> layer(21 * 21, 0);
    ApplyMask(layer, 21, pattern);
    EXPECT_EQ(layer[0], 1) << pattern;
  }
}

TEST(Masks, Pattern2InvertsEveryThirdColumn) {
  std::vector<std::uint8_t> layer(25 * 25, 0);
  ApplyMask(layer, 25, 2);
  for (int y = 0; y < 25; ++y) {
    for (int x = 0; x < 25; ++x) {
      ASSERT_EQ(layer[y * 25 + x], x % 3 == 0 ? 1 : 0) << x << ", " << y;
    }
  }
}

TEST(Masks, Pattern4Blocks) {
  std::vector<std::uint8_t> layer(25 * 25, 0);
  ApplyMask(layer, 25, 4);
  // Rows 0 and 1: columns 0-2, 6-8, ...; rows 2 and 3: 3-5, 9-11, ...; period 4 rows.
  for (int y = 0; y < 25; ++y) {
    for (int x = 0; x < 25; ++x) {
      const bool first_kind = (y % 4) < 2;
      const bool on = ((x / 3) % 2 == 0) == first_kind;
      ASSERT_EQ(layer[y * 25 + x], on ? 1 : 0) << x << ", " << y;
    }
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
