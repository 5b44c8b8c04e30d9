// SPDX-License-Identifier: MIT
#include "render/symbol_picture.h"

#include <variant>

namespace pelorim {

Picture SymbolPicture(const Symbol& symbol, Colour background, Colour foreground) {
  // The n x n modules at offset 2 with extras 2: a two-module light margin on every side.
  const int n = symbol.size();
  return MatrixToPicture(symbol.modules(), n, n, 2, 2, 2, 2, background, foreground);
}

std::optional<Picture> Encode(QRCode& encoder, std::span<const std::uint8_t> data, int version,
                              int level, int mask, KanjiMode kanji, Colour background,
                              Colour foreground) {
  const EncodeResult result = encoder.EncodeSymbol(data, version, level, mask, kanji);
  const Symbol* symbol = std::get_if<Symbol>(&result);
  if (symbol == nullptr) return std::nullopt;
  return SymbolPicture(*symbol, background, foreground);
}

}  // namespace pelorim
