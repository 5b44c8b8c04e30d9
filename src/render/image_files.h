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

// An SVG document: one background rectangle and one path of the dark pixels of picture, each
// pixel scale x scale units, with shape-rendering="crispEdges".
std::string EncodeSvg(const Picture& picture, int scale);

// The same with the opacity of the background and of the dark pixels (255 opaque: no attribute).
std::string EncodeSvg(const Picture& picture, int scale, std::uint8_t background_alpha,
                      std::uint8_t foreground_alpha);

}  // namespace pelorim
