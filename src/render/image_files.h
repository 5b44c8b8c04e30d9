// Picture files: 24-bit BMP, PNG and SVG forms of a picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/picture.h"

namespace pelorim {

// A 24-bit uncompressed Windows bitmap (BITMAPINFOHEADER, bottom-up rows padded to 4 bytes).
std::vector<std::uint8_t> EncodeBmp(const Picture& picture);

// A two-colour PNG written with libpng: one bit a pixel over a palette of the background and
// the foreground colour.
std::vector<std::uint8_t> EncodePng(const Picture& picture);

// An SVG document: one background rectangle and one path of the dark pixels of picture, each
// pixel scale x scale units, with shape-rendering="crispEdges".
std::string EncodeSvg(const Picture& picture, int scale);

}  // namespace pelorim
