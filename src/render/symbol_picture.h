// SPDX-License-Identifier: MIT
// A finished symbol as a picture: one pixel per module with a two-module light margin.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "encoder/qr_code.h"
#include "render/picture.h"

namespace pelorim {

// The picture of a finished symbol, (n+4) x (n+4) pixels, module (x, y) at pixel (x+2, y+2).
Picture SymbolPicture(const Symbol& symbol, Colour background = kWhite, Colour foreground = kBlack);

// encoder.EncodeSymbol with the same arguments, drawn by SymbolPicture; std::nullopt when it
// makes no symbol.
std::optional<Picture> Encode(QRCode& encoder, std::span<const std::uint8_t> data, int version,
                              int level, int mask, KanjiMode kanji, Colour background = kWhite,
                              Colour foreground = kBlack);

}  // namespace pelorim
