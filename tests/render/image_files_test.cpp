// SPDX-License-Identifier: MIT
#include "render/image_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <regex>
#include <string>
#include <vector>

namespace pelorim {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A picture with a fixed pseudo-random pattern (fixed seed) and two distinct colours.
Picture Pattern(int width, int height, unsigned seed) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.background = Colour{0x00, 0xFF, 0x40};
  picture.foreground = Colour{0x80, 0x10, 0x7F};
  // The standard fixes the output of mt19937 for a given seed, so the pattern is the same on every
  // platform.
  std::mt19937 random(seed);
  picture.pixels.resize(static_cast<std::size_t>(width) * height);
  for (std::uint8_t& pixel : picture.pixels)
    pixel = random() % 2;
  return picture;
}

// Reads count bytes, at most 4, as a little-endian number. It starts at the highest address, so
// each step shifts the more significant bytes up: 36 00 00 00 in hex gives 0x36, which is 54. at()
// throws if the file is too short.
std::uint32_t Little(const Bytes& bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i)
    value = (value << 8) | bytes.at(at + i);
  return value;
}

// --- BMP ---------------------------------------------------------------------------------------

TEST(EncodeBmp, WritesA24BitBottomUpBitmapWithPaddedRows) {
  // Widths 1 to 4 need 1, 2, 3 and 0 bytes of padding, which is every case there is. Width 25 has
  // 75 bytes of pixels and 1 of padding.
  for (int width : {1, 2, 3, 4, 5, 25}) {
    SCOPED_TRACE(width);
    const int height = 3;
    const Picture picture = Pattern(width, height, 7u + static_cast<unsigned>(width));
    const Bytes bmp = EncodeBmp(picture);
    // The Windows bitmap layout: 'BM', file size, offset of the pixels; BITMAPINFOHEADER of 40
    // bytes; rows of 3 bytes per pixel padded to a multiple of 4, the bottom row first.
    const std::size_t row_bytes = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    // The 54 bytes are a 14-byte file header and the 40-byte info header. For width 5 a row takes
    // 16 bytes, so three rows make a file of 54 + 48 = 102 bytes.
    ASSERT_EQ(bmp.size(), 54 + row_bytes * height);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(Little(bmp, 2, 4), bmp.size());
    // The pixels follow the headers directly, as a 24-bit bitmap needs no palette.
    EXPECT_EQ(Little(bmp, 10, 4), 54u);
    EXPECT_EQ(Little(bmp, 14, 4), 40u);
    EXPECT_EQ(Little(bmp, 18, 4), static_cast<std::uint32_t>(width));
    // The height is stored as a positive number, which is what marks the rows as running
    // bottom-up.
    EXPECT_EQ(Little(bmp, 22, 4), static_cast<std::uint32_t>(height));
    EXPECT_EQ(Little(bmp, 26, 2), 1u);
    EXPECT_EQ(Little(bmp, 28, 2), 24u);
    // Compression 0 means plain, uncompressed rows.
    EXPECT_EQ(Little(bmp, 30, 4), 0u);
    int wrong = 0;
    for (int y = 0; y < height; ++y) {
      // Picture row 0 is the top one and comes last in the file: with height 3 it starts at 54 + 2
      // * row_bytes.
      const std::size_t row = 54 + row_bytes * static_cast<std::size_t>(height - 1 - y);
      for (int x = 0; x < width; ++x) {
        const Colour colour = picture.ColourAt(x, y);
        const std::size_t at = row + 3 * static_cast<std::size_t>(x);
        // BMP stores each pixel as blue, green, red. Mismatches are counted so that a wrong layout
        // gives one failure and not one for each pixel.
        if (bmp[at] != colour.blue || bmp[at + 1] != colour.green || bmp[at + 2] != colour.red) {
          ++wrong;
        }
      }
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
  Picture incomplete = Pattern(4, 4, 1);
  // The size still says 4 x 4, but only 3 of the 16 pixels are there.
  incomplete.pixels.resize(3);
  EXPECT_THROW(EncodeBmp(incomplete), std::invalid_argument);
  EXPECT_THROW(EncodeSvg(incomplete, 4), std::invalid_argument);
  EXPECT_THROW(EncodeSvg(Pattern(4, 4, 1), 0), std::invalid_argument);
}

// --- SVG ---------------------------------------------------------------------------------------

// Reads back the "M x,y h w v s h -w z" rectangles of the path into a grid of scale-sized cells.
std::vector<std::uint8_t> PathCells(const std::string& d, int width, int height, int scale) {
  // Each cell counts the rectangles that cover it, so an overlap gives 2 and fails the comparison
  // with the picture's 0 and 1 pixels.
  std::vector<std::uint8_t> cells(static_cast<std::size_t>(width) * height, 0);
  // Path commands in any other form are not matched, so what they draw shows up as missing cells.
  const std::regex rectangle(R"(M(\d+),(\d+)h(\d+)v(\d+)h-(\d+)z)");
  for (auto it = std::sregex_iterator(d.begin(), d.end(), rectangle); it != std::sregex_iterator();
       ++it) {
    const int x = std::stoi((*it)[1]);
    const int y = std::stoi((*it)[2]);
    const int w = std::stoi((*it)[3]);
    const int h = std::stoi((*it)[4]);
    EXPECT_EQ(std::stoi((*it)[5]), w);
    EXPECT_EQ(h, scale);
    EXPECT_EQ(x % scale, 0);
    EXPECT_EQ(y % scale, 0);
    EXPECT_EQ(w % scale, 0);
    // One rectangle may cover a run of cells: x = 12 and w = 18 at scale 6 fill cells 2, 3 and 4.
    for (int cx = x / scale; cx < (x + w) / scale; ++cx) {
      if (cx < width && y / scale < height) ++cells[(y / scale) * width + cx];
    }
  }
  return cells;
}

TEST(EncodeSvg, IsOnePathOfTheDarkPixelsSizedByScale) {
  const Picture picture = Pattern(29, 29, 3);
  const int scale = 6;
  const std::string svg = EncodeSvg(picture, scale);
  EXPECT_NE(svg.find("<svg xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
  // 29 pixels at scale 6 make 174.
  EXPECT_NE(svg.find("width=\"174\" height=\"174\""), std::string::npos);
  EXPECT_NE(svg.find("shape-rendering=\"crispEdges\""), std::string::npos);
  EXPECT_NE(svg.find("fill=\"#00ff40\""), std::string::npos);  // background
  EXPECT_NE(svg.find("fill=\"#80107f\""), std::string::npos);  // dark modules
  std::smatch path;
  // The match holds iterators into svg, so svg must stay alive and unchanged while path is used.
  ASSERT_TRUE(std::regex_search(svg, path, std::regex("<path [^>]*d=\"([^\"]*)\"")));
  // The second search starts just past the first "<path", so finding nothing means there is
  // exactly one.
  EXPECT_EQ(svg.find("<path", svg.find("<path") + 1), std::string::npos) << "more than one path";
  const std::vector<std::uint8_t> cells = PathCells(path[1], 29, 29, scale);
  EXPECT_EQ(cells, picture.pixels);  // each dark pixel exactly once, each light one never
}

}  // namespace
}  // namespace pelorim
