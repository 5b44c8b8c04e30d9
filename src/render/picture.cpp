// SPDX-License-Identifier: MIT
#include "render/picture.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

#include "bits/swar.h"

namespace pelorim {
namespace {

using bits::kLowBitOfEachByte;
using bits::LeadingBytes;
using bits::Load8;
using bits::Store8;

// Each nonzero byte of word to 1; words of 0s and 1s, as a symbol's modules are, pass unchanged.
std::uint64_t ZeroOrOne(std::uint64_t word) {
  if ((word & ~kLowBitOfEachByte) == 0) return word;
  return bits::NonZeroBytesToOne(word);
}

// Copies count input pixels to out as 0 and 1, eight at a time. out[count ... count+7] and
// in[count ... count+7] may be touched when out_room and in_room (the bytes from out and in to
// the ends of their buffers) allow it; the bytes beyond count are then written 0, so out must hold
// only background behind count, as it does while the picture is built row by row from the top.
void CopyRow(std::uint8_t* out, const std::uint8_t* in, std::size_t count, std::size_t out_room,
             std::size_t in_room) {
  std::size_t x = 0;
  for (; x + 8 <= count; x += 8)
    Store8(out + x, ZeroOrOne(Load8(in + x)));
  const std::size_t rest = count - x;
  if (rest == 0) return;
  if (x + 8 <= out_room && x + 8 <= in_room) {
    Store8(out + x, ZeroOrOne(Load8(in + x) & LeadingBytes(static_cast<int>(rest))));
    return;
  }
  for (; x < count; ++x)
    out[x] = in[x] != 0 ? 1 : 0;
}

}  // namespace

void CheckPicture(const Picture& picture) {
  if (picture.width < 1 || picture.height < 1 ||
      picture.pixels.size() < static_cast<std::size_t>(picture.width) * picture.height) {
    throw std::invalid_argument("the picture is empty or incomplete");
  }
}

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
  // Background everywhere, then the input 1:1 at the offset, clipped to the picture, row by row
  // from the top.
  const auto width_out = static_cast<std::size_t>(out_width);
  const auto height_out = static_cast<std::size_t>(out_height);
  const std::size_t total = width_out * height_out;
  picture.pixels.assign(total, 0);
  const int x_begin = std::max(0, -offset_x);
  const int x_end = static_cast<int>(std::min<long long>(width, out_width - offset_x));
  const int y_begin = std::max(0, -offset_y);
  const int y_end = static_cast<int>(std::min<long long>(height, out_height - offset_y));
  if (x_begin >= x_end || y_begin >= y_end) return picture;
  const auto copied = static_cast<std::size_t>(x_end - x_begin);
  std::uint8_t* const pixels = picture.pixels.data();
  for (int y = y_begin; y < y_end; ++y) {
    const std::size_t out_at = static_cast<std::size_t>(y + offset_y) * width_out +
                               static_cast<std::size_t>(x_begin + offset_x);
    const std::size_t in_at = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                              static_cast<std::size_t>(x_begin);
    CopyRow(pixels + out_at, bits.data() + in_at, copied, total - out_at, bits.size() - in_at);
  }
  return picture;
}

}  // namespace pelorim
