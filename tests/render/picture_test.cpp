// SPDX-License-Identifier: MIT
#include "render/picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace pelorim {
namespace {

TEST(MatrixToPicture, SizeOffsetAndExtras) {
  // A 24 x 24 input (the module matrix of version 1) at offset 2 with extras -1: 25 x 25.
  std::vector<std::uint8_t> bits(24 * 24, 0);
  bits[0] = 1;             // top-left module
  bits[20 * 24 + 20] = 1;  // module (20, 20)
  bits[23 * 24 + 23] = 1;  // last matrix cell: falls outside the picture
  // Each side is input + offset + extra, 24 + 2 - 1 = 25, and input cell (x, y) lands on (x + 2, y
  // + 2). Cell (20, 20) thus reaches (22, 22), while (23, 23) would need (25, 25), one past the
  // last pixel.
  const Picture p = MatrixToPicture(bits, 24, 24, 2, 2, -1, -1);
  ASSERT_EQ(p.width, 25);
  ASSERT_EQ(p.height, 25);
  ASSERT_EQ(p.pixels.size(), 625u);
  // Summing the pixels counts the dark ones because the picture holds only 0 and 1; the count of 2
  // shows that the clipped cell did not wrap round to some other place.
  int dark = 0;
  for (std::uint8_t px : p.pixels)
    dark += px;
  EXPECT_EQ(dark, 2);
  EXPECT_TRUE(p.IsDark(2, 2));
  EXPECT_TRUE(p.IsDark(22, 22));
}

// The width and height differ and the rows are not alike, so mixing up the two sizes or stepping
// by the wrong row length changes the result.
TEST(MatrixToPicture, CopiesRowsWithTheirStride) {
  // 4 x 3 input, no offset: every pixel lands 1:1.
  const std::vector<std::uint8_t> bits{1, 0, 0, 1,  //
                                       0, 1, 0, 0,  //
                                       0, 0, 1, 1};
  const Picture p = MatrixToPicture(bits, 4, 3, 0, 0, 0, 0);
  ASSERT_EQ(p.width, 4);
  ASSERT_EQ(p.height, 3);
  EXPECT_EQ(p.pixels, bits);
}

TEST(MatrixToPicture, ClipsOnEverySide) {
  const std::vector<std::uint8_t> bits(5 * 5, 1);
  struct Case {
    // The offsets and extras passed in, then the expected size and number of dark pixels. The
    // input is all dark, so the dark count is the area of input left visible.
    int ox, oy, ex, ey, width, height, dark;
  };
  // In the third case each side is 5 + 1 - 3 = 3; input columns 0 and 1 land on 1 and 2 and the
  // rest fall outside, leaving 2 x 2 = 4 dark pixels. In the last, the width is 5 - 6 + 1 = 0,
  // which is a valid empty picture and not an error.
  const Case cases[] = {
      {-2, 0, 0, 0, 3, 5, 15},   // left columns cut off
      {0, -3, 0, 0, 5, 2, 10},   // top rows cut off
      {1, 1, -3, -3, 3, 3, 4},   // right and bottom cut off
      {3, 3, 2, 2, 10, 10, 25},  // fully inside with margin
      {-6, 0, 1, 0, 0, 5, 0},    // nothing left
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.ox << " " << c.oy << " " << c.ex << " " << c.ey);
    const Picture p = MatrixToPicture(bits, 5, 5, c.ox, c.oy, c.ex, c.ey);
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.height, c.height);
    int dark = 0;
    for (std::uint8_t px : p.pixels)
      dark += px;
    EXPECT_EQ(dark, c.dark);
  }
}

// Dark input of 2 or 255 is stored as 1, which the tests that add up pixels depend on.
TEST(MatrixToPicture, AnyNonzeroByteIsDark) {
  const std::vector<std::uint8_t> bits{0, 1, 2, 255};
  const Picture p = MatrixToPicture(bits, 4, 1, 0, 0, 0, 0);
  EXPECT_EQ(p.pixels, (std::vector<std::uint8_t>{0, 1, 1, 1}));
}

TEST(MatrixToPicture, ExactColours) {
  const Colour background = Colour{0x00, 0xFF, 0x40};
  const Colour foreground = Colour{0xC0, 0x00, 0x00};
  EXPECT_EQ(background.red, 0x00);
  EXPECT_EQ(background.blue, 0x40);
  std::vector<std::uint8_t> bits(8 * 8, 0);
  for (int i = 0; i < 8; ++i)
    bits[i * 8 + i] = 1;
  // The side is 8 + 2 - 1 = 9, so the diagonal starts at (2, 2) and its last module, which would
  // land on (9, 9), is cut off.
  const Picture p = MatrixToPicture(bits, 8, 8, 2, 2, -1, -1, background, foreground);
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      const bool module = x >= 2 && y >= 2 && x - 2 == y - 2;
      EXPECT_EQ(p.ColourAt(x, y), module ? foreground : background) << x << ", " << y;
    }
  }
  EXPECT_EQ(p.background, (Colour{0x00, 0xFF, 0x40}));
  EXPECT_EQ(p.foreground, (Colour{0xC0, 0x00, 0x00}));
}

// With both colours equal, dark and light pixels must look the same, in the margin as well as
// inside the input.
TEST(MatrixToPicture, SameColoursGiveAFlatPicture) {
  const std::vector<std::uint8_t> bits(4 * 4, 1);
  const Colour c = Colour{0x56, 0x34, 0x12};
  const Picture p = MatrixToPicture(bits, 4, 4, 1, 1, 1, 1, c, c);
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x)
      EXPECT_EQ(p.ColourAt(x, y), c);
  }
}

TEST(MatrixToPicture, RejectsBadArguments) {
  // 15 cells are one too few for 4 x 4 but exactly enough for 3 x 5, so the same buffer serves the
  // failing and the passing calls.
  const std::vector<std::uint8_t> bits(15, 0);
  EXPECT_THROW(MatrixToPicture(bits, 4, 4, 0, 0, 0, 0), std::invalid_argument);  // too short
  EXPECT_THROW(MatrixToPicture(bits, -1, 4, 0, 0, 0, 0), std::invalid_argument);
  EXPECT_THROW(MatrixToPicture(bits, 3, -4, 0, 0, 0, 0), std::invalid_argument);
  // The width would be 3 - 4 = -1; a negative result is refused, whereas a result of 0 is
  // accepted.
  EXPECT_THROW(MatrixToPicture(bits, 3, 5, 0, 0, -4, 0), std::invalid_argument);
  EXPECT_NO_THROW(MatrixToPicture(bits, 3, 5, 0, 0, 0, 0));
  // An empty input is allowed, and so is a buffer with more cells than the sizes call for.
  EXPECT_NO_THROW(MatrixToPicture(bits, 0, 0, 0, 0, 0, 0));
}

}  // namespace
}  // namespace pelorim
