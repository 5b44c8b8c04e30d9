// SPDX-License-Identifier: MIT
// The colours pelorim-cli accepts: hexadecimal forms with or without "#", the CSS named colours,
// "transparent" and the window's background colour names.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "render/picture.h"

namespace pelorim::cli {

struct ColourValue {
  Colour colour;
  std::uint8_t alpha = 255;  // 255 opaque, 0 fully transparent
  friend bool operator==(const ColourValue&, const ColourValue&) = default;
};

// Which colour a value is for: it decides what "transparent" is.
enum class ColourRole { kForeground, kBackground };

// RRGGBB, #RGB, #RRGGBB or #RRGGBBAA (hexadecimal digits in either case), one of the 148 CSS
// named colours (any case), "transparent" or one of the window's background colour names;
// std::nullopt for anything else. "transparent" is #ffffff00 for the background, so that a
// viewer or reader that drops the alpha channel sees light modules, and #00000000 for the
// foreground.
std::optional<ColourValue> ParseColourValue(std::string_view text,
                                            ColourRole role = ColourRole::kForeground);

}  // namespace pelorim::cli
