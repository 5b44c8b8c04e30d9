// SPDX-License-Identifier: MIT
// Picture files: 24-bit BMP and SVG forms of a symbol (PNG is in png_file.h, apart, so that only
// the programs that write PNG link libpng).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/picture.h"

namespace pelorim {

// A 24-bit uncompressed Windows bitmap (BITMAPINFOHEADER, bottom-up rows padded to 4 bytes).
std::vector<std::uint8_t> EncodeBmp(const Picture& picture);

// The same with the resolution fields set to pixels_per_metre (EncodeBmp writes 3780, 96 dpi).
std::vector<std::uint8_t> EncodeBmp(const Picture& picture, std::uint32_t pixels_per_metre);

// An SVG document in the units of picture's pixels (the viewBox), sized scale pixels a unit by
// width and height, with shape-rendering="crispEdges": a background rectangle and one path that
// strokes each run of dark pixels in a row as a line one unit wide, each line's start a move
// relative to the end of the line before.
std::string EncodeSvg(const Picture& picture, int scale);

// The same with the opacity of the background and of the dark pixels (255 opaque: no attribute)
// and, when dpi > 0, width and height in inches at dpi dots per inch.
std::string EncodeSvg(const Picture& picture, int scale, std::uint8_t background_alpha,
                      std::uint8_t foreground_alpha, int dpi = 0);

}  // namespace pelorim
