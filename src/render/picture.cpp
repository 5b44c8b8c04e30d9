#include "render/picture.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace pelorim {

Picture MatrixToPicture(std::span<const std::uint8_t> bits, int width, int height, int offset_x,
                        int offset_y, int extra_x, int extra_y, Colour background,
                        Colour foreground) {
  if (width < 0 || height < 0) {
    throw std::invalid_argument("MatrixToPicture: negative input size");
  }
  if (bits.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    throw std::invalid_argument("MatrixToPicture: fewer input bytes than width x height");
  }
  const long long out_width = static_cast<long long>(width) + offset_x + extra_x;
  const long long out_height = static_cast<long long>(height) + offset_y + extra_y;
  if (out_width < 0 || out_height < 0) {
    throw std::invalid_argument("MatrixToPicture: negative picture size");
  }
  if (out_width > std::numeric_limits<int>::max() || out_height > std::numeric_limits<int>::max()) {
    throw std::invalid_argument("MatrixToPicture: picture size out of range");
  }

  Picture picture;
  picture.width = static_cast<int>(out_width);
  picture.height = static_cast<int>(out_height);
  picture.background = background;
  picture.foreground = foreground;
  // Filled with the background; then the input lands 1:1 at the offset, clipped to the picture.
  picture.pixels.assign(static_cast<std::size_t>(out_width) * static_cast<std::size_t>(out_height),
                        0);

  const int x_begin = std::max(0, -offset_x);
  const int x_end = static_cast<int>(std::min<long long>(width, out_width - offset_x));
  const int y_begin = std::max(0, -offset_y);
  const int y_end = static_cast<int>(std::min<long long>(height, out_height - offset_y));
  if (x_begin >= x_end) return picture;
  for (int y = y_begin; y < y_end; ++y) {
    const std::uint8_t* source = bits.data() + static_cast<std::size_t>(y) * width;
    std::uint8_t* target =
        picture.pixels.data() + static_cast<std::size_t>(y + offset_y) * picture.width;
    // Any nonzero input byte is a dark pixel; the picture holds 0 and 1 only.
    for (int x = x_begin; x < x_end; ++x)
      target[x + offset_x] = source[x] != 0 ? 1 : 0;
  }
  return picture;
}

}  // namespace pelorim
