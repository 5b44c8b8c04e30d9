// SPDX-License-Identifier: MIT
#include "render/scaling.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <stdexcept>
#include <vector>

namespace pelorim {
namespace {

// A width x height picture whose only dark pixels are column `column` (or none for -1).
Picture DarkColumn(int width, int height, int column) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.pixels.assign(static_cast<std::size_t>(width) * height, 0);
  for (int y = 0; y < height && column >= 0; ++y)
    picture.pixels[y * width + column] = 1;
  return picture;
}

Picture Transposed(const Picture& picture) {
  Picture result = picture;
  result.width = picture.height;
  result.height = picture.width;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      result.pixels[x * result.width + y] = picture.pixels[y * picture.width + x];
    }
  }
  return result;
}

// The output columns that are dark.
std::vector<int> DarkColumns(const Picture& picture) {
  std::vector<int> columns;
  for (int x = 0; x < picture.width; ++x) {
    if (picture.IsDark(x, 0)) columns.push_back(x);
  }
  return columns;
}

TEST(StretchNearest, EnlargesByWholeFactorsIntoBlocks) {
  // 2 x 2 checkerboard to 6 x 4: every source pixel becomes a 3 x 2 block.
  Picture source;
  source.width = 2;
  source.height = 2;
  source.pixels = {1, 0, 0, 1};
  const Picture stretched = StretchNearest(source, 6, 4);
  ASSERT_EQ(stretched.width, 6);
  ASSERT_EQ(stretched.height, 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) {
      SCOPED_TRACE(::testing::Message() << x << "," << y);
      EXPECT_EQ(stretched.IsDark(x, y), (x / 3 + y / 2) % 2 == 0);
    }
  }
}

TEST(StretchNearest, SamplesThePixelUnderEachCentre) {
  struct Case {
    const char* name;
    int source_width;
    int width;
    int column;                 // the source's dark column
    std::vector<int> expected;  // worked by hand: output x samples (x + 1/2) * P / W
  };
  const Case cases[] = {
      // 4 to 2: centres 0.5 and 1.5 of the output lie on source 1.0 and 3.0.
      {"HalveKeepsOdd", 4, 2, 1, {0}},
      {"HalveDropsEven", 4, 2, 0, {}},
      {"HalveLast", 4, 2, 3, {1}},
      // 3 to 7: source indexes 0,0,1,1,1,2,2 (x = 4: 4.5 * 3 / 7 = 1.93; x = 5: 2.36).
      {"ThreeToSevenFirst", 3, 7, 0, {0, 1}},
      {"ThreeToSevenMiddle", 3, 7, 1, {2, 3, 4}},
      {"ThreeToSevenLast", 3, 7, 2, {5, 6}},
      {"Same", 5, 5, 3, {3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Picture source = DarkColumn(c.source_width, 2, c.column);
    EXPECT_EQ(DarkColumns(StretchNearest(source, c.width, 3)), c.expected);
    // Rows sample the same way as columns.
    const Picture tall = StretchNearest(Transposed(source), 3, c.width);
    EXPECT_EQ(DarkColumns(Transposed(tall)), c.expected);
  }
}

TEST(ScaleForSaving, PaintsOverSizePlusTwoPixelsFromFourThirdsAboveAndLeft) {
  // Worked by hand for a 5-pixel picture and size 8: the painting spans 10 pixels from -4/3, so
  // output pixel x, centre x + 1/2, samples floor((x + 1/2 + 4/3) * 5 / 10):
  // x = 0 ... 7 gives 0, 1, 1, 2, 2, 3, 3, 4.
  const std::vector<std::vector<int>> expected = {{0}, {1, 2}, {3, 4}, {5, 6}, {7}};
  for (int column = 0; column < 5; ++column) {
    SCOPED_TRACE(column);
    const Picture saved = ScaleForSaving(DarkColumn(5, 5, column), 8);
    ASSERT_EQ(saved.width, 8);
    ASSERT_EQ(saved.height, 8);
    EXPECT_EQ(DarkColumns(saved), expected[column]);
    const Picture saved_rows = ScaleForSaving(Transposed(DarkColumn(5, 5, column)), 8);
    EXPECT_EQ(DarkColumns(Transposed(saved_rows)), expected[column]);
  }
}

// The source index under output pixel x's centre, found by search: the s with
// s <= (x + 1/2 + offset) * source_size / span < s + 1, offset in sixths, clamped to the source.
int SampledIndex(int x, int source_size, int span, int offset_sixths) {
  const long long centre = (6LL * x + 3 + offset_sixths) * source_size;  // in units of 1/(6 span)
  int s = 0;
  while (s + 1 < source_size && 6LL * span * (s + 1) <= centre)
    ++s;
  return s;
}

Picture RandomPicture(int width, int height, std::mt19937& random) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.background = Colour{10, 20, 30};
  picture.foreground = Colour{200, 100, 50};
  picture.pixels.resize(static_cast<std::size_t>(width) * height);
  for (auto& pixel : picture.pixels)
    pixel = static_cast<std::uint8_t>(random() & 1);
  return picture;
}

// Every pixel of enlarged and reduced pictures, against the sampling rule evaluated pixel by
// pixel: short and long runs of one source pixel, skipped source pixels, repeated rows.
TEST(Scaling, EveryPixelFollowsTheSamplingRule) {
  std::mt19937 random(2024);
  for (const int source_size : {1, 5, 25, 29, 45, 181}) {
    const Picture source = RandomPicture(source_size, source_size, random);
    for (const int size : {1, 2, 7, 24, 128, 200, 256, 512}) {
      SCOPED_TRACE(testing::Message() << source_size << " -> " << size);
      const Picture saved = ScaleForSaving(source, size);
      ASSERT_EQ(saved.pixels.size(), static_cast<std::size_t>(size) * size);
      EXPECT_EQ(saved.background, source.background);
      EXPECT_EQ(saved.foreground, source.foreground);
      for (int y = 0; y < size; ++y) {
        const int sy = SampledIndex(y, source_size, size + 2, 8);
        for (int x = 0; x < size; ++x) {
          const int sx = SampledIndex(x, source_size, size + 2, 8);
          ASSERT_EQ(saved.IsDark(x, y), source.IsDark(sx, sy)) << "x=" << x << " y=" << y;
        }
      }
    }
  }
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{{153, 153}, {3, 400}, {400, 3}}) {
    const Picture source = RandomPicture(37, 21, random);
    SCOPED_TRACE(testing::Message() << "stretch to " << w << " x " << h);
    const Picture stretched = StretchNearest(source, w, h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        ASSERT_EQ(stretched.IsDark(x, y),
                  source.IsDark(SampledIndex(x, 37, w, 0), SampledIndex(y, 21, h, 0)))
            << "x=" << x << " y=" << y;
      }
    }
  }
}

TEST(ScaleForSaving, ShiftsAVersionOnePictureAtTheWindowsSizes) {
  // A 25-pixel version 1 picture at 200 x 200: the span is 202 pixels from -4/3, so a source
  // pixel covers 8.08 output pixels and source pixel i starts near 8.08 i - 4/3.
  // Source pixel 0 covers x with (x + 11/6) * 25 / 202 < 1, x <= 6; pixel 24 starts at the x with
  // (x + 11/6) * 25 >= 24 * 202, x >= 192.09, so 193 ... 199 (7 pixels: 2/3 pixel lost at the
  // far edge and 4/3 at the near one).
  const Picture first = ScaleForSaving(DarkColumn(25, 25, 0), 200);
  EXPECT_EQ(DarkColumns(first), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
  const Picture last = ScaleForSaving(DarkColumn(25, 25, 24), 200);
  EXPECT_EQ(DarkColumns(last), (std::vector<int>{193, 194, 195, 196, 197, 198, 199}));
  // Every source column shows up somewhere, in order, at 128 x 128 too (5.2 pixels each).
  for (int size : {128, 200, 256, 512}) {
    SCOPED_TRACE(size);
    int previous_end = -1;
    for (int column = 0; column < 25; ++column) {
      const std::vector<int> dark = DarkColumns(ScaleForSaving(DarkColumn(25, 25, column), size));
      ASSERT_FALSE(dark.empty());
      EXPECT_EQ(dark.front(), previous_end + 1);
      EXPECT_EQ(dark.back() - dark.front() + 1, static_cast<int>(dark.size()));
      previous_end = dark.back();
    }
    EXPECT_EQ(previous_end, size - 1);
  }
}

TEST(ScaleForSaving, KeepsColours) {
  Picture source = DarkColumn(25, 25, 3);
  source.background = Colour{0x00, 0xFF, 0x40};
  source.foreground = Colour{0x12, 0x34, 0x56};
  const Picture saved = ScaleForSaving(source, 128);
  EXPECT_EQ(saved.background, source.background);
  EXPECT_EQ(saved.foreground, source.foreground);
}

TEST(Scaling, RejectsEmptyPicturesAndSizes) {
  const Picture source = DarkColumn(5, 5, 1);
  EXPECT_THROW(StretchNearest(source, 0, 5), std::invalid_argument);
  EXPECT_THROW(StretchNearest(source, 5, -1), std::invalid_argument);
  EXPECT_THROW(ScaleForSaving(source, 0), std::invalid_argument);
  EXPECT_THROW(ScaleForSaving(Picture{}, 10), std::invalid_argument);
  // Sizes far beyond any screen or file are refused before anything is allocated for them.
  EXPECT_THROW(ScaleForSaving(source, kMaxScaledSide + 1), std::invalid_argument);
  EXPECT_THROW(ScaleForSaving(source, std::numeric_limits<int>::max()), std::invalid_argument);
  EXPECT_THROW(StretchNearest(source, 1, std::numeric_limits<int>::max()), std::invalid_argument);
  Picture short_pixels = source;
  short_pixels.pixels.resize(10);
  EXPECT_THROW(StretchNearest(short_pixels, 10, 10), std::invalid_argument);
}

}  // namespace
}  // namespace pelorim
