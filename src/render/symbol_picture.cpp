// SPDX-License-Identifier: MIT
#include "render/symbol_picture.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <variant>

namespace pelorim {

// Symbols become pictures here by two routes. Encode runs the encoder and passes a resulting
// Symbol to SymbolPicture, which leaves the layout to MatrixToPicture. DrawSymbol fills the pixels
// itself, so its margin and scale are free. It stores 0 or 1 per pixel, with the two colours kept
// beside them.
Picture SymbolPicture(const Symbol& symbol, Colour background, Colour foreground) {
  // The width x height modules at offset 2 with extras 2: a two-module light margin on every side.
  return MatrixToPicture(symbol.modules(), symbol.width(), symbol.height(), 2, 2, 2, 2, background,
                         foreground);
}

std::optional<Picture> Encode(QRCode& encoder, std::span<const std::uint8_t> data, int version,
                              int level, int mask, KanjiMode kanji, Colour background,
                              Colour foreground) {
  const EncodeResult result = encoder.EncodeSymbol(data, version, level, mask, kanji);
  // This points into result, which must therefore outlive the drawing below.
  const Symbol* symbol = std::get_if<Symbol>(&result);
  if (symbol == nullptr) return std::nullopt;
  return SymbolPicture(*symbol, background, foreground);
}

Picture DrawSymbol(const Symbol& symbol, int margin, int scale, Colour background,
                   Colour foreground) {
  if (margin < 0 || margin > 1000) throw std::invalid_argument("margin must be 0 ... 1000");
  if (scale < 1 || scale > 1000) throw std::invalid_argument("scale must be 1 ... 1000");
  // The limits above bound this before the size check: 177 modules give at most (177 + 2000) *
  // 1000 = 2177000, well within int.
  const int width = (symbol.width() + 2 * margin) * scale;
  const int height = (symbol.height() + 2 * margin) * scale;
  if (width > kMaxDrawnSide || height > kMaxDrawnSide) {
    throw std::invalid_argument("the picture would be too large");
  }
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.background = background;
  picture.foreground = foreground;
  // Everything starts light, so the margin needs no painting and the loops handle dark modules
  // only.
  picture.pixels.assign(static_cast<std::size_t>(width) * height, 0);
  for (int y = 0; y < symbol.height(); ++y) {
    for (int x = 0; x < symbol.width(); ++x) {
      if (!symbol.IsDark(x, y)) continue;
      // With margin 2 and scale 3, module x = 1 starts at pixel 9 and fills 9 to 11.
      const int left = (x + margin) * scale;
      const int top = (y + margin) * scale;
      for (int dy = 0; dy < scale; ++dy) {
        std::uint8_t* row = picture.pixels.data() + static_cast<std::size_t>(top + dy) * width;
        std::fill(row + left, row + left + scale, std::uint8_t{1});
      }
    }
  }
  return picture;
}

}  // namespace pelorim
