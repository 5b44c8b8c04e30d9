// SPDX-License-Identifier: MIT
#include "render/png_file.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "encoder/qr_code.h"
#include "render/scaling.h"
#include "render/symbol_picture.h"
#include "support/decode.h"

namespace pelorim {
namespace {

using Bytes = std::vector<std::uint8_t>;

// width x height random pixels (fixed seed) in two distinct colours, each drawn row repeated
// `repeat` times, as a symbol drawn at `repeat` pixels a module repeats its rows.
Picture RandomRows(int width, int height, unsigned seed, int repeat = 1) {
  Picture picture;
  picture.width = width;
  picture.height = height * repeat;
  picture.background = Colour{0x00, 0xFF, 0x40};
  picture.foreground = Colour{0x80, 0x10, 0x7F};
  std::mt19937 random(seed);
  for (int y = 0; y < height; ++y) {
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width));
    for (std::uint8_t& pixel : row)
      pixel = random() % 2;
    for (int r = 0; r < repeat; ++r)
      picture.pixels.insert(picture.pixels.end(), row.begin(), row.end());
  }
  return picture;
}

// A symbol of text at level L (version chosen to fit, mask 0), scale pixels a module.
Picture SymbolAtScale(const std::string& text, int version, int scale, Colour background = kWhite,
                      Colour foreground = kBlack) {
  const Bytes data(text.begin(), text.end());
  QRCode encoder;
  const std::optional<Picture> symbol =
      Encode(encoder, data, version, 1, 0, KanjiMode::kOff, background, foreground);
  if (!symbol) throw std::logic_error("the text does not fit");
  return StretchNearest(*symbol, symbol->width * scale, symbol->height * scale);
}

struct DecodedPng {
  bool ok = false;
  int width = 0;
  int height = 0;
  Bytes rgb;
};

DecodedPng ReadPng(const Bytes& png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  DecodedPng decoded;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return decoded;
  image.format = PNG_FORMAT_RGB;
  decoded.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, decoded.rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return decoded;
  }
  decoded.ok = true;
  decoded.width = static_cast<int>(image.width);
  decoded.height = static_cast<int>(image.height);
  return decoded;
}

// Pixels where the decoded file differs from the picture's colours.
int WrongPixels(const Picture& picture, const DecodedPng& decoded) {
  int wrong = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const Colour colour = picture.ColourAt(x, y);
      const std::size_t at = (static_cast<std::size_t>(y) * picture.width + x) * 3;
      if (decoded.rgb[at] != colour.red || decoded.rgb[at + 1] != colour.green ||
          decoded.rgb[at + 2] != colour.blue) {
        ++wrong;
      }
    }
  }
  return wrong;
}

TEST(EncodePng, ReadsBackWithLibpngPixelForPixel) {
  struct Case {
    int width;
    int height;
    int repeat;
  };
  // Widths around a byte's eight pixels; rows repeated (as a scaled symbol's are) or not.
  for (const Case c : {Case{1, 1, 1}, Case{25, 25, 1}, Case{7, 3, 1}, Case{600, 600, 1},
                       Case{1, 9, 5}, Case{9, 4, 3}, Case{263, 40, 8}, Case{64, 3, 300}}) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " rows x" << c.repeat);
    const Picture picture = RandomRows(c.width, c.height, 11u, c.repeat);
    const Bytes png = EncodePng(picture);
    ASSERT_GE(png.size(), 8u);
    const Bytes signature(png.begin(), png.begin() + 8);
    EXPECT_EQ(signature, (Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}));
    const DecodedPng decoded = ReadPng(png);
    ASSERT_TRUE(decoded.ok);
    ASSERT_EQ(decoded.width, picture.width);
    ASSERT_EQ(decoded.height, picture.height);
    EXPECT_EQ(WrongPixels(picture, decoded), 0);
  }
}

TEST(EncodePng, SymbolsReadBackWithLibpngAndZxing) {
  const std::string text = "https://example.com/a/path?with=a&query";
  std::string long_text;
  while (long_text.size() < 2953)
    long_text += "the quick brown fox jumps over the lazy dog; ";
  long_text.resize(2953);  // all that version 40-L holds
  struct Case {
    const std::string* text;
    int version;
  };
  // Black on white and white on black are written as greyscale, other colours over a palette.
  struct Colours {
    Colour background;
    Colour foreground;
  };
  const Colours colours[] = {
      {kWhite, kBlack}, {kBlack, kWhite}, {{0xFF, 0xF0, 0xC0}, {0, 0, 0x80}}};
  for (const Case c : {Case{&text, 3}, Case{&text, 10}, Case{&long_text, 40}}) {
    for (int scale = 1; scale <= 16; ++scale) {
      const Colours pair = colours[static_cast<std::size_t>(scale) % 3];
      SCOPED_TRACE(::testing::Message() << "version " << c.version << " scale " << scale);
      const Picture picture =
          SymbolAtScale(*c.text, c.version, scale, pair.background, pair.foreground);
      const DecodedPng decoded = ReadPng(EncodePng(picture));
      ASSERT_TRUE(decoded.ok);
      ASSERT_EQ(decoded.width, picture.width);
      ASSERT_EQ(decoded.height, picture.height);
      EXPECT_EQ(WrongPixels(picture, decoded), 0);
      const test_support::Decoded read = test_support::DecodeRgb(decoded.rgb.data(), decoded.width,
                                                                 decoded.height, decoded.width * 3);
      if (pair.background == kBlack) continue;  // light on dark: the reader is not asked to invert
      ASSERT_TRUE(read.ok) << read.error;
      EXPECT_EQ(read.bytes, Bytes(c.text->begin(), c.text->end()));
    }
  }
}

// A symbol scaled up holds no more than its modules: each pixel row is its module row again, so
// drawing a module as 4 x 4 or 8 x 8 pixels may add to the file at most as much again as the
// symbol at one pixel a module takes (storing every pixel row anew costs 4 or 8 times that). At one
// pixel a module the file is no larger than the pixel rows' bits with a filter byte a row and the
// chunks around them.
TEST(EncodePng, RepeatedRowsOfAScaledSymbolCostAlmostNothing) {
  std::string long_text;
  while (long_text.size() < 2953)
    long_text += "pack my box with five dozen liquor jugs, ";
  long_text.resize(2953);
  for (int version : {2, 10, 40}) {
    SCOPED_TRACE(::testing::Message() << "version " << version);
    const std::string text = version == 40 ? long_text : "https://example.com/";
    const Picture one = SymbolAtScale(text, version, 1);
    const std::size_t at_one = EncodePng(one).size();
    const std::size_t row_bytes = (static_cast<std::size_t>(one.width) + 7) / 8;
    constexpr std::size_t kChunks = 128;  // signature, IHDR, PLTE, IDAT and IEND, zlib's frame
    EXPECT_LE(at_one, (row_bytes + 1) * one.height + kChunks);
    for (int scale : {4, 8}) {
      SCOPED_TRACE(::testing::Message() << "scale " << scale);
      EXPECT_LE(EncodePng(SymbolAtScale(text, version, scale)).size(), 2 * at_one);
    }
  }
}

// The same holds for any picture: repeating every row eight times adds little to the file of the
// rows drawn once (random rows do not compress, so that file is about the rows' bits).
TEST(EncodePng, RepeatingEveryRowAddsLittle) {
  for (int width : {31, 256, 1000}) {
    SCOPED_TRACE(width);
    const std::size_t once = EncodePng(RandomRows(width, 200, 3u)).size();
    const std::size_t eight_times = EncodePng(RandomRows(width, 200, 3u, 8)).size();
    EXPECT_LE(eight_times, once + once / 2);
  }
}

TEST(EncodePng, RejectsEmptyAndIncompletePictures) {
  EXPECT_THROW(EncodePng(Picture{}), std::invalid_argument);
  Picture incomplete = RandomRows(4, 4, 1u);
  incomplete.pixels.resize(3);
  EXPECT_THROW(EncodePng(incomplete), std::invalid_argument);
}

}  // namespace
}  // namespace pelorim
