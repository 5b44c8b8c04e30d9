// SPDX-License-Identifier: MIT
#include "support/zxing_writer.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <exception>
#include <string>

#include "encoder/tables.h"

namespace pelorim::test_support {

WrittenSymbol WriteWithZxing(std::span<const std::uint8_t> bytes, int level) {
  const std::wstring text(bytes.begin(), bytes.end());
  ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
  // The writer's levels 0 ... 8 map to L L L M M Q Q H H; no quiet zone, one pixel a module.
  writer.setEccLevel(2 * level - 1).setMargin(0);
  try {
    const ZXing::BitMatrix matrix = writer.encode(text, 0, 0);
    WrittenSymbol symbol;
    symbol.size = matrix.width();
    symbol.modules.resize(static_cast<std::size_t>(symbol.size) * symbol.size);
    for (int y = 0; y < symbol.size; ++y) {
      for (int x = 0; x < symbol.size; ++x)
        symbol.modules[static_cast<std::size_t>(y) * symbol.size + x] = matrix.get(x, y) ? 1 : 0;
    }
    return symbol;
  } catch (const std::exception&) {
    return {};
  }
}

std::vector<std::uint8_t> BytesFillingVersion(std::mt19937& random, int version, int level) {
  // A byte-mode segment: 4 mode bits, an 8-bit count up to version 9 and a 16-bit one above, then
  // 8 bits a byte, within the data codewords.
  auto capacity = [level](int v) {
    if (v < detail::kMinVersion) return 0;
    const int count_bits = v <= 9 ? 8 : 16;
    return (8 * detail::DataCodewordCount(v, level) - 4 - count_bits) / 8;
  };
  const int low = capacity(version - 1) + 1;
  const int high = capacity(version);
  const int length = low + static_cast<int>(random() % static_cast<unsigned>(high - low + 1));
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
  for (std::uint8_t& byte : bytes)
    byte = static_cast<std::uint8_t>(random());
  return bytes;
}

}  // namespace pelorim::test_support
