#include "encoder/masks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace pelorim::detail {
namespace {

// The data-mask conditions of ISO/IEC 18004, Table 10, i the row and j the column.
const std::vector<std::function<bool(int, int)>> kConditions{
    [](int i, int j) { return (i + j) % 2 == 0; },
    [](int i, int) { return i % 2 == 0; },
    [](int, int j) { return j % 3 == 0; },
    [](int i, int j) { return (i + j) % 3 == 0; },
    [](int i, int j) { return (i / 2 + j / 3) % 2 == 0; },
    [](int i, int j) { return (i * j) % 2 + (i * j) % 3 == 0; },
    [](int i, int j) { return ((i * j) % 2 + (i * j) % 3) % 2 == 0; },
    [](int i, int j) { return ((i * j) % 3 + (i + j) % 2) % 2 == 0; },
};

TEST(Masks, EachPatternOnAZeroLayerLeavesExactlyItsCells) {
  for (int side : {21, 22, 25, 45, 177}) {
    for (int pattern = 0; pattern < 8; ++pattern) {
      SCOPED_TRACE(::testing::Message() << "side " << side << " pattern " << pattern);
      std::vector<std::uint8_t> layer(static_cast<std::size_t>(side) * side, 0);
      EXPECT_EQ(ApplyMask(layer, side, pattern), pattern);
      int wrong = 0;
      for (int i = 0; i < side; ++i) {
        for (int j = 0; j < side; ++j) {
          const std::uint8_t expected = kConditions[pattern](i, j) ? 1 : 0;
          if (layer[static_cast<std::size_t>(i) * side + j] != expected) ++wrong;
        }
      }
      EXPECT_EQ(wrong, 0);
    }
  }
}

TEST(Masks, MaskConditionFollowsTheStandardTable) {
  for (int pattern = 0; pattern < 8; ++pattern) {
    for (int i = 0; i < 12; ++i) {
      for (int j = 0; j < 12; ++j) {
        ASSERT_EQ(MaskCondition(pattern, i, j), kConditions[pattern](i, j))
            << pattern << " at " << i << ", " << j;
      }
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
