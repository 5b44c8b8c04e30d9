// SPDX-License-Identifier: MIT
// A two-colour picture: what the encoder draws and what the window and the command-line tool
// turn into an image on screen or a file.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace pelorim {

struct Colour {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;

  friend constexpr bool operator==(const Colour&, const Colour&) = default;
};

inline constexpr Colour kWhite{0xFF, 0xFF, 0xFF};
inline constexpr Colour kBlack{0x00, 0x00, 0x00};

// width x height pixels, row after row from the top, one byte each: 0 background, 1 foreground.
struct Picture {
  int width = 0;
  int height = 0;
  Colour background = kWhite;
  Colour foreground = kBlack;
  std::vector<std::uint8_t> pixels;

  bool IsDark(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x] != 0; }
  Colour ColourAt(int x, int y) const { return IsDark(x, y) ? foreground : background; }
  friend bool operator==(const Picture&, const Picture&) = default;
};

// Throws std::invalid_argument when picture has no pixels or fewer than width x height of them:
// the check every picture encoder makes first.
void CheckPicture(const Picture& picture);

// Draws width x height input pixels (bits, row after row with stride width; 0 light, 1 dark) into
// a picture of (width + offset_x + extra_x) x (height + offset_y + extra_y) pixels filled with the
// background, the input's top-left pixel at (offset_x, offset_y); what falls outside is clipped.
// A symbol's n x n modules with offsets 2, 2 and extras 2, 2 give its (n+4) x (n+4) picture with
// a two-module light margin.
// Throws std::invalid_argument when bits holds fewer than width * height bytes or a size is
// negative.
Picture MatrixToPicture(std::span<const std::uint8_t> bits, int width, int height, int offset_x,
                        int offset_y, int extra_x, int extra_y, Colour background = kWhite,
                        Colour foreground = kBlack);

}  // namespace pelorim
