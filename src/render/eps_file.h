// SPDX-License-Identifier: MIT
// Encapsulated PostScript of a symbol picture: the background as one rectangle and the dark
// pixels as one path of rectangles (one per run of dark pixels in a row), filled at once.
#pragma once

#include <string>

#include "render/picture.h"

namespace pelorim {

// An EPS file (EPSF-3.0) of picture, each pixel points_per_pixel points square; the bounding box
// is the page rounded up to whole points, with the exact size as %%HiResBoundingBox. Throws
// std::invalid_argument for an empty or incomplete picture or a side outside 1 ... 14400 points,
// the pages a PDF file accepts too.
std::string EncodeEps(const Picture& picture, double points_per_pixel);

}  // namespace pelorim
