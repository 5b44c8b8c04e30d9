#include "render/picture.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace pelorim {
namespace {

// Turns every nonzero byte into 1, eight at a time: per byte, (b & 0x7F) + 0x7F sets the high bit
// when the low seven bits are not all 0 (no carry leaves the byte), OR b catches 0x80.
void NormaliseToBits(std::uint8_t* pixels, std::size_t count) {
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, pixels + i, sizeof word);
    word = ((((word & kLow7) + kLow7) | word) >> 7) & kOnes;
    std::memcpy(pixels + i, &word, sizeof word);
  }
  for (; i < count; ++i)
    pixels[i] = pixels[i] != 0 ? 1 : 0;
}

}  // namespace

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
  // Background everywhere, the input 1:1 at the offset, clipped to the picture. Built row by row
  // so that every pixel is written once.
  const auto width_out = static_cast<std::size_t>(out_width);
  const auto height_out = static_cast<std::size_t>(out_height);
  picture.pixels.reserve(width_out * height_out);
  const int x_begin = std::max(0, -offset_x);
  const int x_end = static_cast<int>(std::min<long long>(width, out_width - offset_x));
  const int y_begin = std::max(0, -offset_y);
  const int y_end = static_cast<int>(std::min<long long>(height, out_height - offset_y));
  const bool columns_visible = x_begin < x_end;
  const std::size_t left = columns_visible ? static_cast<std::size_t>(x_begin + offset_x) : 0;
  const std::size_t copied = columns_visible ? static_cast<std::size_t>(x_end - x_begin) : 0;
  for (long long y_out = 0; y_out < out_height; ++y_out) {
    const long long y = y_out - offset_y;
    if (!columns_visible || y < y_begin || y >= y_end) {
      picture.pixels.insert(picture.pixels.end(), width_out, 0);
      continue;
    }
    picture.pixels.insert(picture.pixels.end(), left, 0);
    const std::uint8_t* source = bits.data() + static_cast<std::size_t>(y) * width + x_begin;
    const std::size_t start = picture.pixels.size();
    picture.pixels.insert(picture.pixels.end(), source, source + copied);
    NormaliseToBits(picture.pixels.data() + start, copied);
    picture.pixels.insert(picture.pixels.end(), width_out - left - copied, 0);
  }
  return picture;
}

}  // namespace pelorim
