// SPDX-License-Identifier: MIT
// PNG files of a two-colour picture: chunks written here, deflate by DeflateRows (rows drawn a
// few times each) or zlib.
#pragma once

#include <cstdint>
#include <vector>

#include "render/picture.h"

namespace pelorim {

// A PNG of picture at one bit a pixel: greyscale for black on white and white on black, else a
// palette of the background (index 0) and the foreground colour (index 1). Throws
// std::invalid_argument for an empty, incomplete or too large picture and std::runtime_error
// when zlib fails.
std::vector<std::uint8_t> EncodePng(const Picture& picture);

struct PngSettings {
  std::uint8_t background_alpha = 255;  // below 255: a tRNS chunk gives both palette entries
  std::uint8_t foreground_alpha = 255;  // their opacity
  int dpi = 0;                          // above 0: a pHYs chunk of that many dots per inch
};

// EncodePng with transparency and resolution.
std::vector<std::uint8_t> EncodePng(const Picture& picture, const PngSettings& settings);

// Dots per inch as pixels per metre, rounded: 96 is 3780, 300 is 11811.
std::uint32_t PixelsPerMetre(int dpi);

}  // namespace pelorim
