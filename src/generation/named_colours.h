// SPDX-License-Identifier: MIT
// The window's background colour names, which the command-line tool accepts as well.
#pragma once

#include <array>
#include <string_view>

#include "render/picture.h"

namespace pelorim {

// One entry of the window's background colour list.
struct NamedColour {
  std::string_view name;
  Colour colour;
};

// The window's thirteen background colours, in the list's order, as red, green, blue.
inline constexpr std::array<NamedColour, 13> kBackgroundColours{{
    {"白色", {0xFF, 0xFF, 0xFF}},
    {"浅灰", {0xC0, 0xC0, 0xC0}},
    {"灰色", {0x80, 0x80, 0x80}},
    {"黑色", {0x00, 0x00, 0x00}},
    {"浅绿", {0x80, 0xFF, 0x80}},
    {"亮绿", {0x00, 0xFF, 0x40}},
    {"纯绿", {0x00, 0xFF, 0x00}},
    {"深绿", {0x00, 0x80, 0x00}},
    {"黑绿", {0x00, 0x40, 0x00}},
    {"浅粉", {0xFF, 0x80, 0xFF}},
    {"紫红", {0xFF, 0x00, 0xFF}},
    {"紫色", {0x80, 0x00, 0x80}},
    {"酱紫", {0x40, 0x00, 0x40}},
}};

}  // namespace pelorim
