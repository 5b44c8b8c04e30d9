// SPDX-License-Identifier: MIT
// A finished symbol as a picture: one pixel per module with a two-module light margin, or any
// margin and scale.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "encoder/qr_code.h"
#include "render/picture.h"

namespace pelorim {

// The picture of a finished symbol, (width+4) x (height+4) pixels ((n+4) x (n+4) for a square
// one), module (x, y) at pixel (x+2, y+2).
Picture SymbolPicture(const Symbol& symbol, Colour background = kWhite, Colour foreground = kBlack);

// encoder.EncodeSymbol with the same arguments, drawn by SymbolPicture; std::nullopt when it
// makes no symbol.
std::optional<Picture> Encode(QRCode& encoder, std::span<const std::uint8_t> data, int version,
                              int level, int mask, KanjiMode kanji, Colour background = kWhite,
                              Colour foreground = kBlack);

// The largest side of a drawn or saved picture, in pixels.
inline constexpr int kMaxDrawnSide = 32768;

// The symbol with a light margin of margin modules on every side, scale x scale pixels per
// module: (width + 2 * margin) * scale by (height + 2 * margin) * scale pixels, any kind of
// symbol. margin 0 ... 1000, scale 1 ... 1000 and both sides at most kMaxDrawnSide, else
// std::invalid_argument. With margin 2 and scale 1 it is the symbol picture.
Picture DrawSymbol(const Symbol& symbol, int margin, int scale, Colour background = kWhite,
                   Colour foreground = kBlack);

}  // namespace pelorim
