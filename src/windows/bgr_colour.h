// SPDX-License-Identifier: MIT
// The window keeps its colours as 0x00BBGGRR numbers (red in the low byte), the values its colour
// texts show; these convert them to and from the pictures' colours.
#pragma once

#include <cstdint>

#include "render/picture.h"

namespace pelorim {

constexpr Colour ColourFromBgr(std::uint32_t value) {
  return {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>((value >> 8) & 0xFF),
          static_cast<std::uint8_t>((value >> 16) & 0xFF)};
}

constexpr std::uint32_t BgrOf(Colour colour) {
  return static_cast<std::uint32_t>(colour.red) | (static_cast<std::uint32_t>(colour.green) << 8) |
         (static_cast<std::uint32_t>(colour.blue) << 16);
}

// "&H40FF00" is red 00, green FF, blue 40.
static_assert(ColourFromBgr(0x40FF00) == Colour{0x00, 0xFF, 0x40});
static_assert(BgrOf(Colour{0x00, 0xFF, 0x40}) == 0x40FF00);

}  // namespace pelorim
