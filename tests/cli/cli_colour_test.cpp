// SPDX-License-Identifier: MIT
// Colours with transparency and without "#", CSS names, and --dpi, through the tool in process;
// PNG files read back with libpng (palette, tRNS, pHYs) and decoded.
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_run.h"
#include "cli/colours.h"
#include "support/cli_in_process.h"
#include "support/decode.h"

namespace pelorim {
namespace {

using cli::ColourValue;
using cli::ParseColourValue;

using test_support::Outcome;
using test_support::RunInProcess;

// Each accepted text is compared whole, alpha included, and a form without alpha digits has to
// come out as 255. In the three-digit form each digit is doubled, so "#1AF" gives 11, AA, FF.
// Mixed case in the digits and in the names makes no difference.
TEST(ColourValues, EveryFormAndName) {
  struct Case {
    const char* text;
    ColourValue expected;
  };
  const Case cases[] = {
      {"1a2B3c", {{0x1A, 0x2B, 0x3C}, 255}},
      {"#1a2B3c", {{0x1A, 0x2B, 0x3C}, 255}},
      {"#1AF", {{0x11, 0xAA, 0xFF}, 255}},
      {"#11223380", {{0x11, 0x22, 0x33}, 0x80}},
      {"#112233ff", {{0x11, 0x22, 0x33}, 255}},
      {"CornflowerBlue", {{0x64, 0x95, 0xED}, 255}},
      {"rebeccapurple", {{0x66, 0x33, 0x99}, 255}},
      {"white", {{0xFF, 0xFF, 0xFF}, 255}},
      {"lightgoldenrodyellow", {{0xFA, 0xFA, 0xD2}, 255}},
      {"白色", {{0xFF, 0xFF, 0xFF}, 255}},
      {"亮绿", {{0x00, 0xFF, 0x40}, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A refused text has no value and so compares unequal, which fails here without a value being
    // read.
    EXPECT_EQ(ParseColourValue(c.text), c.expected);
  }
  // "transparent" is the light colour made transparent for the background: a viewer that drops
  // the alpha channel sees light modules, as for #ffffff00. The foreground's stays black.
  EXPECT_EQ(ParseColourValue("TRANSPARENT", cli::ColourRole::kBackground),
            (ColourValue{{0xFF, 0xFF, 0xFF}, 0}));
  EXPECT_EQ(ParseColourValue("transparent", cli::ColourRole::kForeground),
            (ColourValue{{0, 0, 0}, 0}));
  // "1AF" and "112233FF" are refused only for lacking the "#", since three and eight digits need
  // it while six do not. "transparentx" and "白" show that a name has to match whole, neither
  // longer nor cut short.
  for (const char* bad : {"", "#", "#12", "#1234", "12345", "1234567", "#1234567", "#123456789",
                          "1AF", "112233FF", "#GGGGGG", "notacolour", "transparentx", "白"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ParseColourValue(bad).has_value());
  }
}

// Holds copies of what libpng read, so it stays valid after ReadPng has destroyed the libpng
// structures.
struct PngRead {
  int width = 0;
  int height = 0;
  std::vector<png_color> palette;
  std::vector<png_byte> alpha;  // tRNS, empty when none
  // Set only when pHYs counts in metres and both axes agree; otherwise it stays empty.
  std::optional<png_uint_32> per_metre;
  std::vector<png_byte> indices;  // one a pixel
};

// Read position in a PNG held in memory. The string is borrowed and has to outlive the reading.
struct Source {
  const std::string* bytes;
  std::size_t at;
};

// Reads a palette PNG without converting its colours, so that tests can check indices, palette and
// tRNS separately. The result is std::nullopt when libpng reports an error.
std::optional<PngRead> ReadPng(const std::string& bytes) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  PngRead read;
  Source source{&bytes, 0};
  // No error handler was passed above, so libpng reports an error by jumping back to this point,
  // where setjmp then returns nonzero.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return std::nullopt;
  }
  // libpng expects exactly length bytes from this callback and has no return value for a short
  // read. png_error does not return, so the copy below runs only when enough bytes are left.
  png_set_read_fn(png, &source, [](png_structp p, png_bytep data, png_size_t length) {
    auto* s = static_cast<Source*>(png_get_io_ptr(p));
    if (s->at + length > s->bytes->size()) png_error(p, "short");
    std::memcpy(data, s->bytes->data() + s->at, length);
    s->at += length;
  });
  png_read_info(png, info);
  read.width = static_cast<int>(png_get_image_width(png, info));
  read.height = static_cast<int>(png_get_image_height(png, info));
  png_colorp palette = nullptr;
  int colours = 0;
  // The palette pointer refers to memory that libpng owns, hence the copy; the same goes for tRNS
  // below.
  if (png_get_PLTE(png, info, &palette, &colours)) read.palette.assign(palette, palette + colours);
  png_bytep alpha = nullptr;
  int alphas = 0;
  if (png_get_tRNS(png, info, &alpha, &alphas, nullptr)) read.alpha.assign(alpha, alpha + alphas);
  png_uint_32 x = 0;
  png_uint_32 y = 0;
  int unit = 0;
  if (png_get_pHYs(png, info, &x, &y, &unit) && unit == PNG_RESOLUTION_METER && x == y) {
    read.per_metre = x;
  }
  // Indices of 1, 2 or 4 bits are unpacked to one byte each, values unchanged. The row buffer of
  // width bytes relies on this, and it has to be set before the first row is read.
  png_set_packing(png);
  std::vector<png_byte> row(static_cast<std::size_t>(read.width));
  for (int r = 0; r < read.height; ++r) {
    png_read_row(png, row.data(), nullptr);
    read.indices.insert(read.indices.end(), row.begin(), row.end());
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return read;
}

// The picture laid over white: alpha blends each palette colour, the darker one is dark.
test_support::Decoded DecodeOverWhite(const PngRead& read) {
  std::vector<std::uint8_t> grey;
  for (const png_byte index : read.indices) {
    const png_color colour = read.palette.at(index);
    // tRNS may be shorter than the palette; an index past its end is opaque, and so is every index
    // when there is no tRNS.
    const int alpha = index < read.alpha.size() ? read.alpha[index] : 255;
    const int value = (colour.red + colour.green + colour.blue) / 3;
    // For "#00008080" the mean is 128 / 3 = 42 and alpha is 128, so (42 * 128 + 255 * 127) / 255 =
    // 148, still darker than the white background's 255. Alpha 0 gives 255 whatever the colour.
    grey.push_back(static_cast<std::uint8_t>((value * alpha + 255 * (255 - alpha)) / 255));
  }
  return test_support::DecodeGrey(grey.data(), read.width, read.height, read.width);
}

TEST(ColourValues, TransparentPngHasTheAlphaInItsPaletteAndDecodes) {
  struct Case {
    const char* background;
    const char* foreground;
    // Expected tRNS in palette order, background first and foreground second. Once either is
    // transparent both entries are expected, even a final 255.
    std::vector<png_byte> alpha;
  };
  const Case cases[] = {
      {"transparent", "black", {0, 255}},
      {"white", "#00008080", {255, 0x80}},
      {"#FFFFFF40", "#000000C0", {0x40, 0xC0}},
      {"ffffff", "navy", {}},  // opaque: no tRNS at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.background) + " " + c.foreground);
    const Outcome run = RunInProcess({"-t", "png", "--scale", "3", "--background", c.background,
                                      "--foreground", c.foreground, "HELLO ALPHA"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::optional<PngRead> read = ReadPng(run.out);
    ASSERT_TRUE(read.has_value());
    // Comparing the whole vector also catches a tRNS written for two opaque colours, where the
    // expected one is empty.
    EXPECT_EQ(read->alpha, c.alpha);
    EXPECT_FALSE(read->per_metre.has_value());
    const test_support::Decoded decoded = DecodeOverWhite(*read);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(std::string(decoded.bytes.begin(), decoded.bytes.end()), "HELLO ALPHA");
  }
}

// The picture as a viewer or reader that drops the alpha channel shows it: the palette alone.
test_support::Decoded DecodeWithoutAlpha(const PngRead& read) {
  std::vector<std::uint8_t> grey;
  for (const png_byte index : read.indices) {
    const png_color colour = read.palette.at(index);
    grey.push_back(static_cast<std::uint8_t>((colour.red + colour.green + colour.blue) / 3));
  }
  return test_support::DecodeGrey(grey.data(), read.width, read.height, read.width);
}

// Decoding uses the palette alone, so it needs contrast between the stored colours themselves.
// Black stored under alpha 0 would look the same as white in DecodeOverWhite, but not here.
TEST(ColourValues, ATransparentBackgroundIsLightWithoutItsAlpha) {
  for (const char* background : {"transparent", "Transparent", "#ffffff00"}) {
    SCOPED_TRACE(background);
    const Outcome run =
        RunInProcess({"-t", "png", "--scale", "3", "--background", background, "HELLO LIGHT"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::optional<PngRead> read = ReadPng(run.out);
    ASSERT_TRUE(read.has_value());
    // Stops the test before palette[0] is read from an empty palette.
    ASSERT_EQ(read->palette.size(), 2u);
    EXPECT_EQ(read->alpha, (std::vector<png_byte>{0, 255}));
    const png_color light = read->palette[0];
    EXPECT_EQ((std::vector<int>{light.red, light.green, light.blue}),
              (std::vector<int>{255, 255, 255}));
    const test_support::Decoded decoded = DecodeWithoutAlpha(*read);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(std::string(decoded.bytes.begin(), decoded.bytes.end()), "HELLO LIGHT");
  }
}

TEST(ColourValues, SvgCarriesTheOpacity) {
  const Outcome run =
      RunInProcess({"-t", "svg", "--background", "transparent", "--foreground", "#33669980", "x"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Colours are expected in the short form where the digits pair up, with alpha as a fraction of
  // 255 to four places: 0x80 is 128 / 255 = 0.5020.
  EXPECT_NE(run.out.find(R"(fill="#fff" fill-opacity="0.0000"/>)"), std::string::npos);
  EXPECT_NE(run.out.find(R"(<path stroke="#369" stroke-opacity="0.5020" d=")"), std::string::npos);
  // Opaque colours must leave out the opacity attributes altogether, not write them as 1.
  const Outcome opaque = RunInProcess({"-t", "svg", "x"});
  EXPECT_EQ(opaque.out.find("opacity"), std::string::npos);
}

TEST(Dpi, WrittenIntoPngAndBmp) {
  for (const int dpi : {72, 96, 300, 1200}) {
    SCOPED_TRACE(dpi);
    // An inch is 0.0254 m, and adding 0.5 before the cast rounds to nearest: 96 dpi is 3779.53 and
    // becomes 3780, 300 dpi is 11811.02 and becomes 11811.
    const std::uint32_t per_metre =
        static_cast<std::uint32_t>(static_cast<double>(dpi) / 0.0254 + 0.5);
    const Outcome png = RunInProcess({"-t", "png", "--dpi", std::to_string(dpi), "x"});
    ASSERT_EQ(png.status, 0) << png.err;
    const std::optional<PngRead> read = ReadPng(png.out);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->per_metre, per_metre);
    const Outcome bmp = RunInProcess({"-t", "bmp", "--dpi=" + std::to_string(dpi), "x"});
    ASSERT_EQ(bmp.status, 0) << bmp.err;
    // The second field read below covers bytes 42 to 45, so the file has to be longer than 46
    // bytes for both reads to stay inside it.
    ASSERT_GT(bmp.out.size(), 46u);
    // Offsets of the horizontal and vertical pixels per metre in the BMP header.
    for (const std::size_t at : {38u, 42u}) {
      std::uint32_t field = 0;
      // The field is little-endian, so it is built from its last byte down: 23 2E 00 00 gives
      // 0x2E23 = 11811. The cast to an unsigned byte keeps a char above 0x7F from spreading its
      // sign bits.
      for (int i = 3; i >= 0; --i)
        field = field << 8 | static_cast<std::uint8_t>(bmp.out[at + static_cast<std::size_t>(i)]);
      EXPECT_EQ(field, per_metre);
    }
  }
}

// With --dpi an SVG is sized in inches: the symbol's modules (21 + 2 x 2 margin) at --scale
// pixels each, --dpi pixels an inch; its viewBox stays in modules.
TEST(Dpi, SizesSvgInInches) {
  // -V 1 fixes the symbol at 21 modules, so the side is 25 * 10 = 250 pixels, and 250 / 100 = 2.5
  // inches.
  const Outcome svg = RunInProcess({"-t", "svg", "--scale", "10", "--dpi", "100", "-V", "1", "x"});
  ASSERT_EQ(svg.status, 0) << svg.err;
  EXPECT_NE(svg.out.find(R"(width="2.5in" height="2.5in" viewBox="0 0 25 25")"), std::string::npos)
      << svg.out;
  // Without --dpi the same symbol keeps its 250 pixels as a plain number with no unit.
  const Outcome pixels = RunInProcess({"-t", "svg", "--scale", "10", "-V", "1", "x"});
  EXPECT_NE(pixels.out.find(R"(width="250" height="250" viewBox="0 0 25 25")"), std::string::npos)
      << pixels.out;
}

TEST(ColourValues, BadValuesAreOneLineAndStatusTwo) {
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  const std::string colours =
      " (RRGGBB, #RGB, #RRGGBB, #RRGGBBAA, a CSS colour name, transparent, or a background "
      "colour name such as 白色)";
  const std::string alpha =
      "a transparent colour needs png or svg; the other types have no transparency";
  // Rows without -t show that the default type takes neither transparency nor --dpi. The --dpi
  // values include 0 and 100001, one step outside either end of the range, and "3e2", which is
  // refused although it would equal 300. Alpha 1 counts as transparent just as 0 and 0x80 do.
  const std::vector<Case> cases{
      {{"--foreground", "#12345", "x"}, "unknown colour '#12345' for --foreground" + colours},
      {{"--background", "blanc", "x"}, "unknown colour 'blanc' for --background" + colours},
      {{"--background", "transparent", "-t", "bmp", "x"}, alpha},
      {{"--foreground", "#00000080", "x"}, alpha},
      {{"--foreground", "#00000080", "-t", "utf8", "x"}, alpha},
      {{"--dpi", "0", "-t", "png", "x"}, "bad value '0' for --dpi (1 to 100000 dots per inch)"},
      {{"--dpi", "-5", "-t", "png", "x"}, "bad value '-5' for --dpi (1 to 100000 dots per inch)"},
      {{"--dpi", "100001", "-t", "png", "x"},
       "bad value '100001' for --dpi (1 to 100000 dots per inch)"},
      {{"--dpi", "3e2", "-t", "png", "x"}, "bad value '3e2' for --dpi (1 to 100000 dots per inch)"},
      {{"--dpi", "300", "x"}, "--dpi applies to bmp, png, svg, eps and pdf only"},
      {{"--background", "transparent", "-t", "pdf", "x"}, alpha},
      {{"--foreground", "#00000001", "-t", "eps", "x"}, alpha},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const Outcome outcome = RunInProcess(c.arguments);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");
    // Comparing the whole of standard error rules out a second line, such as a usage text, after
    // the message.
    EXPECT_EQ(outcome.err, "pelorim-cli: " + c.message + "\n");
  }
}

}  // namespace
}  // namespace pelorim
