// SPDX-License-Identifier: MIT
#include "verdict/degraded_copy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace pelorim {
namespace {

// A picture of modules x modules modules, each `scale` pixels, dark where (x + y) is odd.
std::vector<std::uint8_t> Checkers(int modules, int scale) {
  const int side = modules * scale;
  std::vector<std::uint8_t> grey(static_cast<std::size_t>(side) * side);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x)
      grey[static_cast<std::size_t>(y) * side + x] = ((x / scale + y / scale) % 2) ? 0 : 255;
  }
  return grey;
}

TEST(DegradedCopy, ShrinksToTwoPixelsAModuleAndBlurs) {
  struct Case {
    int modules;
    int scale;
    int side;  // of the copy
  };
  const Case cases[] = {{25, 8, 50}, {25, 2, 50}, {25, 1, 25}, {21, 5, 42}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    const std::vector<std::uint8_t> grey = Checkers(c.modules, c.scale);
    const GreyPicture copy =
        DegradedCopy(grey, c.modules * c.scale, c.modules * c.scale, c.modules);
    EXPECT_EQ(copy.width, c.side);
    EXPECT_EQ(copy.height, c.side);
    ASSERT_EQ(copy.grey.size(), static_cast<std::size_t>(c.side) * c.side);
    // Blurred: no pixel keeps full black or full white, yet the modules stay apart.
    const auto [darkest, lightest] = std::minmax_element(copy.grey.begin(), copy.grey.end());
    EXPECT_GT(*darkest, 0);
    EXPECT_LT(*lightest, 255);
    EXPECT_LT(*darkest, 128);
    EXPECT_GT(*lightest, 128);
  }
  // An even picture stays even.
  const std::vector<std::uint8_t> white(100 * 100, 255);
  const GreyPicture copy = DegradedCopy(white, 100, 100, 10);
  EXPECT_TRUE(std::all_of(copy.grey.begin(), copy.grey.end(), [](auto v) { return v == 255; }));
}

TEST(DegradedCopy, RefusesPicturesWithoutPixels) {
  const std::vector<std::uint8_t> grey(16, 255);
  EXPECT_THROW(DegradedCopy(grey, 0, 4, 2), std::invalid_argument);
  EXPECT_THROW(DegradedCopy(grey, 4, 5, 2), std::invalid_argument);
  EXPECT_THROW(DegradedCopy(grey, 4, 4, 0), std::invalid_argument);
}

}  // namespace
}  // namespace pelorim
