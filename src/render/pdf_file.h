// SPDX-License-Identifier: MIT
// A one-page PDF of a symbol picture: the background as one rectangle and the dark pixels as
// one path of rectangles, every pixel scale x scale points, and optionally a picture (a logo)
// laid over it. Plain C++; the picture is compressed with zlib.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "render/picture.h"

namespace pelorim {

// A full-colour picture to lay over the symbol: width x height pixels, three bytes (red, green,
// blue) a pixel, row after row from the top; drawn stretched to the rectangle left, top, width,
// height, in points from the page's top-left corner.
struct PdfImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
  double left = 0;
  double top = 0;
  double shown_width = 0;
  double shown_height = 0;
};

// Largest page side in points that the writer accepts (PDF readers handle 14 400 at most).
inline constexpr int kMaxPdfSide = 14400;

// The page is picture.width * scale by picture.height * scale points. Throws
// std::invalid_argument for an empty or incomplete picture, a scale below 1, a page side above
// kMaxPdfSide, or an image whose pixels do not match its size.
std::vector<std::uint8_t> EncodePdf(const Picture& picture, int scale,
                                    const std::optional<PdfImage>& image = std::nullopt);

// The same with any number of points per pixel above 0 (a print size from a resolution: 72 /
// dpi points a pixel); the page sides are rounded to four decimals.
std::vector<std::uint8_t> EncodePdfInPoints(const Picture& picture, double points_per_pixel,
                                            const std::optional<PdfImage>& image = std::nullopt);

}  // namespace pelorim
