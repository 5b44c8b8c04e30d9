// SPDX-License-Identifier: MIT
// Enlarging a symbol picture: the window's preview and the saved picture of a chosen size.
#pragma once

#include "render/picture.h"

namespace pelorim {

// Largest side of a scaled picture (a 32768 x 32768 picture is 1 GiB of pixels).
inline constexpr int kMaxScaledSide = 32768;

// Nearest-neighbour stretch of source to width x height pixels, each 1 ... kMaxScaledSide; other
// sizes and an empty or incomplete source throw std::invalid_argument.
Picture StretchNearest(const Picture& source, int width, int height);

// The saved picture for a size choice of size x size pixels: the symbol picture is painted over a
// square of size + 2 pixels whose corner lies 4/3 pixel above and left of the picture's corner
// (the window's surface is 2 pixels wider than what it keeps, and the painting starts 20 twips,
// 4/3 pixel, up and left). Each output pixel takes the source pixel under its centre.
// size is 1 ... kMaxScaledSide, else std::invalid_argument.
Picture ScaleForSaving(const Picture& symbol_picture, int size);

}  // namespace pelorim
