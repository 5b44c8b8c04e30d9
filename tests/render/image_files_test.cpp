// SPDX-License-Identifier: MIT
#include "render/image_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "support/svg_modules.h"

namespace pelorim {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A picture with a fixed pseudo-random pattern (fixed seed) and two distinct colours.
Picture Pattern(int width, int height, unsigned seed) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  // The three channels of each colour have different values, so a writer that swaps red, green and
  // blue cannot pass by chance.
  picture.background = Colour{0x00, 0xFF, 0x40};
  picture.foreground = Colour{0x80, 0x10, 0x7F};
  // The standard fixes the output of mt19937 for a given seed, so the same arguments give the same
  // picture on every platform.
  std::mt19937 random(seed);
  picture.pixels.resize(static_cast<std::size_t>(width) * height);
  for (std::uint8_t& pixel : picture.pixels)
    pixel = random() % 2;
  return picture;
}

// Reads count bytes at offset at as a little-endian number, starting with the last byte and
// shifting it up as each lower one joins: 36 00 00 00 in hexadecimal gives 54. Count may be at
// most 4, or the high bytes are shifted out of the result. The access through at() throws when the
// field runs past the end, so a truncated file fails the test instead of being read out of bounds.
std::uint32_t Little(const Bytes& bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i)
    value = (value << 8) | bytes.at(at + i);
  return value;
}

// --- BMP ---------------------------------------------------------------------------------------

TEST(EncodeBmp, WritesA24BitBottomUpBitmapWithPaddedRows) {
  // The widths reach every possible padding: 1, 2, 3 and 4 pixels take 3, 6, 9 and 12 bytes, which
  // need 1, 2, 3 and 0 bytes more.
  for (int width : {1, 2, 3, 4, 5, 25}) {
    SCOPED_TRACE(width);
    const int height = 3;
    const Picture picture = Pattern(width, height, 7u + static_cast<unsigned>(width));
    const Bytes bmp = EncodeBmp(picture);
    // The Windows bitmap layout: 'BM', file size, offset of the pixels; BITMAPINFOHEADER of 40
    // bytes; rows of 3 bytes per pixel padded to a multiple of 4, the bottom row first.
    const std::size_t row_bytes = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    // Width 5 gives (15 + 3) / 4 * 4 = 16 bytes a row and 54 + 16 * 3 = 102 bytes in all. This
    // must be an ASSERT, since the checks below index the file without testing bounds.
    ASSERT_EQ(bmp.size(), 54 + row_bytes * height);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(Little(bmp, 2, 4), bmp.size());
    EXPECT_EQ(Little(bmp, 10, 4), 54u);
    EXPECT_EQ(Little(bmp, 14, 4), 40u);
    EXPECT_EQ(Little(bmp, 18, 4), static_cast<std::uint32_t>(width));
    // In this format a positive height means that the bottom row is stored first; a negative one
    // would mean top-down rows.
    EXPECT_EQ(Little(bmp, 22, 4), static_cast<std::uint32_t>(height));
    EXPECT_EQ(Little(bmp, 26, 2), 1u);
    EXPECT_EQ(Little(bmp, 28, 2), 24u);
    // Compression 0 is plain uncompressed pixels, which is what lets the loop below compare bytes
    // directly.
    EXPECT_EQ(Little(bmp, 30, 4), 0u);
    int wrong = 0;
    for (int y = 0; y < height; ++y) {
      // Picture rows count from the top but file rows from the bottom, so with height 3 the
      // picture's row 0 is the third row in the file.
      const std::size_t row = 54 + row_bytes * static_cast<std::size_t>(height - 1 - y);
      for (int x = 0; x < width; ++x) {
        const Colour colour = picture.ColourAt(x, y);
        const std::size_t at = row + 3 * static_cast<std::size_t>(x);
        // Pixels are stored as blue, green, red. Mismatches are counted rather than expected one
        // by one, so that a broken picture gives one failure and not thousands.
        if (bmp[at] != colour.blue || bmp[at + 1] != colour.green || bmp[at + 2] != colour.red) {
          ++wrong;
        }
      }
      // The padding bytes must be zero, so that the same picture always gives the same file.
      for (std::size_t pad = row + 3 * static_cast<std::size_t>(width); pad < row + row_bytes;
           ++pad) {
        EXPECT_EQ(bmp[pad], 0);
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(ImageFiles, RejectEmptyPictures) {
  Picture empty;
  EXPECT_THROW(EncodeBmp(empty), std::invalid_argument);
  EXPECT_THROW(EncodeSvg(empty, 4), std::invalid_argument);
  // The size still says 16 pixels while only 3 are there, so the encoders must compare the two
  // before they read any pixel.
  Picture incomplete = Pattern(4, 4, 1);
  incomplete.pixels.resize(3);
  EXPECT_THROW(EncodeBmp(incomplete), std::invalid_argument);
  EXPECT_THROW(EncodeSvg(incomplete, 4), std::invalid_argument);
  // The picture is valid here, so only the scale of 0 can cause the exception.
  EXPECT_THROW(EncodeSvg(Pattern(4, 4, 1), 0), std::invalid_argument);
}

// --- SVG ---------------------------------------------------------------------------------------

TEST(EncodeSvg, IsOnePathOfTheDarkPixelsInModuleUnitsSizedByScale) {
  const Picture picture = Pattern(29, 29, 3);
  const int scale = 6;
  const std::string svg = EncodeSvg(picture, scale);
  EXPECT_NE(svg.find("<svg xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
  // 29 modules at 6 pixels each are 174 pixels; the viewBox stays in modules, so the scale changes
  // only the outer size.
  EXPECT_NE(svg.find("width=\"174\" height=\"174\" viewBox=\"0 0 29 29\""), std::string::npos);
  EXPECT_NE(svg.find("shape-rendering=\"crispEdges\""), std::string::npos);
  EXPECT_NE(svg.find("fill=\"#00ff40\""), std::string::npos);    // background
  EXPECT_NE(svg.find("stroke=\"#80107f\""), std::string::npos);  // dark modules
  // Parsing the path back into pixels checks what is drawn without fixing how the encoder splits
  // it into strokes.
  const std::optional<Picture> modules = test_support::SvgModules(svg);
  ASSERT_TRUE(modules.has_value()) << svg;
  EXPECT_EQ(modules->width, 29);
  EXPECT_EQ(modules->height, 29);
  EXPECT_EQ(modules->pixels, picture.pixels);  // each dark pixel exactly once, each light one never
}

// The document is the same at every scale but for its size; with a resolution the size is in
// inches. Colours whose digits pair up take the short form.
TEST(EncodeSvg, SizeInPixelsOrInchesAndShortColours) {
  Picture picture = Pattern(25, 25, 2);
  picture.background = kWhite;
  picture.foreground = kBlack;
  const std::string one = EncodeSvg(picture, 1);
  const std::string eight = EncodeSvg(picture, 8);
  EXPECT_NE(one.find("width=\"25\" height=\"25\""), std::string::npos);
  EXPECT_NE(eight.find("width=\"200\" height=\"200\""), std::string::npos);
  // Going from 25 to 200 adds one digit to the width and one to the height, hence exactly two
  // bytes; any more would mean that the path depends on the scale.
  EXPECT_EQ(eight.size(), one.size() + 2);
  EXPECT_NE(one.find("fill=\"#fff\""), std::string::npos);
  EXPECT_NE(one.find("stroke=\"#000\""), std::string::npos);
  // At 100 pixels an inch, 25 modules of 10 pixels are 250 pixels, or 2.5 inches.
  const std::string inches = EncodeSvg(picture, 10, 255, 255, 100);
  EXPECT_NE(inches.find("width=\"2.5in\" height=\"2.5in\" viewBox=\"0 0 25 25\""),
            std::string::npos);
  const std::string translucent = EncodeSvg(picture, 4, 0, 128);
  EXPECT_NE(translucent.find("fill-opacity=\"0.0000\""), std::string::npos);
  // Opacity is written as a fraction of 255 with four decimals: 128 / 255 = 0.50196, rounded to
  // 0.5020.
  EXPECT_NE(translucent.find("stroke-opacity=\"0.5020\""), std::string::npos);
  EXPECT_EQ(test_support::SvgModules(translucent)->pixels, picture.pixels);
}

}  // namespace
}  // namespace pelorim
