// PNG files of a two-colour picture, written with libpng.
#pragma once

#include <cstdint>
#include <vector>

#include "render/picture.h"

namespace pelorim {

// A PNG of picture: one bit a pixel over a palette of the background (index 0) and the
// foreground colour (index 1). Throws std::invalid_argument for an empty or incomplete picture
// and std::runtime_error when libpng fails.
std::vector<std::uint8_t> EncodePng(const Picture& picture);

}  // namespace pelorim
