// SPDX-License-Identifier: MIT
// The picture and vector writers (BMP, PNG, SVG, EPS, PDF) with arbitrary pictures of up to 48 x 48
// pixels, colours, opacities, scales, resolutions and points a pixel (NaN, infinities and
// negatives too). Checks: each writer either refuses with std::invalid_argument or writes a file
// of the picture: the BMP's size and pixels, the PNG read back by libpng pixel for pixel with its
// opacities, the SVG's size; EPS and PDF accept exactly the same page sides, 1 to 14400 points,
// and the EPS drawing fills its bounding box.
#include <fuzzer/FuzzedDataProvider.h>
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "render/eps_file.h"
#include "render/image_files.h"
#include "render/pdf_file.h"
#include "render/png_file.h"

namespace {

using pelorim::Colour;
using pelorim::Picture;

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "writers_fuzzer: %s\n", what);
  std::abort();
}

Colour FuzzedColour(FuzzedDataProvider& provider) {
  return {provider.ConsumeIntegral<std::uint8_t>(), provider.ConsumeIntegral<std::uint8_t>(),
          provider.ConsumeIntegral<std::uint8_t>()};
}

// Points a pixel: mostly a print size from a scale and a resolution, as the command line makes
// it, sometimes any double.
double FuzzedPointsPerPixel(FuzzedDataProvider& provider) {
  if (provider.ConsumeBool()) return provider.ConsumeFloatingPoint<double>();
  const int scale = provider.ConsumeIntegralInRange(1, 1000);
  const int dpi = provider.ConsumeIntegralInRange(1, 100000);
  return scale * 72.0 / dpi;
}

void CheckBmp(const Picture& picture, std::uint32_t pixels_per_metre) {
  const std::vector<std::uint8_t> bmp = pelorim::EncodeBmp(picture, pixels_per_metre);
  const std::size_t row = (static_cast<std::size_t>(picture.width) * 3 + 3) / 4 * 4;
  Check(bmp.size() == 54 + row * static_cast<std::size_t>(picture.height), "BMP size");
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const std::uint8_t* at =
          bmp.data() + 54 + row * static_cast<std::size_t>(picture.height - 1 - y) + 3 * x;
      const Colour colour = picture.ColourAt(x, y);
      Check(at[0] == colour.blue && at[1] == colour.green && at[2] == colour.red, "BMP pixel");
    }
  }
}

void CheckPng(const Picture& picture, const pelorim::PngSettings& settings) {
  const std::vector<std::uint8_t> png = pelorim::EncodePng(picture, settings);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Check(png_image_begin_read_from_memory(&image, png.data(), png.size()) != 0, "PNG header");
  Check(static_cast<int>(image.width) == picture.width &&
            static_cast<int>(image.height) == picture.height,
        "PNG size");
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  Check(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0, "PNG pixels");
  const bool translucent = settings.background_alpha != 255 || settings.foreground_alpha != 255;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const std::uint8_t* at =
          pixels.data() + 4 * (static_cast<std::size_t>(y) * picture.width + x);
      const bool dark = picture.IsDark(x, y);
      const std::uint8_t alpha = dark ? settings.foreground_alpha : settings.background_alpha;
      Check(at[3] == (translucent ? alpha : 255), "PNG opacity");
      // libpng's simplified reader leaves the colour of a fully transparent pixel undefined.
      if (at[3] == 0) continue;
      const Colour colour = picture.ColourAt(x, y);
      Check(at[0] == colour.red && at[1] == colour.green && at[2] == colour.blue, "PNG colour");
    }
  }
}

void CheckSvg(const Picture& picture, int scale, std::uint8_t background_alpha,
              std::uint8_t foreground_alpha) {
  std::string svg;
  try {
    svg = pelorim::EncodeSvg(picture, scale, background_alpha, foreground_alpha);
  } catch (const std::invalid_argument&) {
    Check(scale < 1, "SVG refused a scale of 1 or more");
    return;
  }
  Check(scale >= 1, "SVG took a scale below 1");
  const std::string width = std::to_string(static_cast<long long>(picture.width) * scale);
  Check(svg.find(" width=\"" + width + "\"") != std::string::npos, "SVG width");
}

bool PageFits(double side) {
  return side >= 1 && side <= 14400;
}

void CheckVector(const Picture& picture, double points_per_pixel) {
  const double width = picture.width * points_per_pixel;
  const double height = picture.height * points_per_pixel;
  const bool fits = PageFits(width) && PageFits(height);
  bool eps_written = false;
  try {
    const std::string eps = pelorim::EncodeEps(picture, points_per_pixel);
    eps_written = true;
    // "0 H translate S -S scale": S times the picture's width is the bounding box's width.
    const std::size_t translate = eps.find(" translate ");
    Check(translate != std::string::npos, "EPS without its transformation");
    const double factor = std::strtod(eps.c_str() + translate + 11, nullptr);
    Check(std::fabs(factor * picture.width - width) <= 1e-9 * width + 1e-7,
          "EPS drawing does not fill its bounding box");
  } catch (const std::invalid_argument&) {
  }
  bool pdf_written = false;
  try {
    pdf_written = !pelorim::EncodePdfInPoints(picture, points_per_pixel).empty();
  } catch (const std::invalid_argument&) {
  }
  Check(eps_written == fits, "EPS page sides");
  Check(pdf_written == fits, "PDF page sides");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  Picture picture;
  picture.width = provider.ConsumeIntegralInRange(1, 48);
  picture.height = provider.ConsumeIntegralInRange(1, 48);
  picture.background = FuzzedColour(provider);
  picture.foreground = FuzzedColour(provider);
  const std::uint8_t background_alpha = provider.ConsumeIntegral<std::uint8_t>();
  const std::uint8_t foreground_alpha = provider.ConsumeIntegral<std::uint8_t>();
  const int scale = provider.ConsumeIntegral<int>();
  const int dpi = provider.ConsumeIntegral<int>();
  const std::uint32_t pixels_per_metre = provider.ConsumeIntegral<std::uint32_t>();
  const double points_per_pixel = FuzzedPointsPerPixel(provider);
  // Each row drawn 1 to 8 times, as a symbol drawn at that many pixels a module repeats its rows
  // (the PNG writer codes repeated rows apart).
  const int repeat = provider.ConsumeIntegralInRange(1, 8);
  // The pixels from the rest, eight a byte; what the input lacks is light.
  picture.pixels.assign(static_cast<std::size_t>(picture.width) * picture.height, 0);
  const std::vector<std::uint8_t> bits = provider.ConsumeRemainingBytes<std::uint8_t>();
  for (std::size_t i = 0; i < picture.pixels.size() && i / 8 < bits.size(); ++i)
    picture.pixels[i] = (bits[i / 8] >> (i % 8)) & 1;
  if (repeat > 1) {
    std::vector<std::uint8_t> repeated;
    const auto width = static_cast<std::size_t>(picture.width);
    for (int y = 0; y < picture.height; ++y) {
      const auto row = picture.pixels.begin() + static_cast<std::ptrdiff_t>(y * width);
      for (int k = 0; k < repeat; ++k)
        repeated.insert(repeated.end(), row, row + static_cast<std::ptrdiff_t>(width));
    }
    picture.pixels = std::move(repeated);
    picture.height *= repeat;
  }

  CheckBmp(picture, pixels_per_metre);
  CheckPng(picture, pelorim::PngSettings{background_alpha, foreground_alpha, dpi});
  CheckSvg(picture, scale, background_alpha, foreground_alpha);
  CheckVector(picture, points_per_pixel);
  return 0;
}
