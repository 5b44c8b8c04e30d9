// SPDX-License-Identifier: MIT
// Codeword placement and masking of an rMQR symbol (ISO/IEC 23941, 7.7 and 7.8): the two-module
// wide zig-zag walk from the lower-right corner, and the one data mask. Internal to the encoder;
// exposed for tests.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "encoder/masks.h"

namespace pelorim::detail {

// rMQR has one data mask, the condition (i / 2 + j / 3) mod 2 = 0 for row i and column j: the
// pattern QR Code numbers 4.
inline constexpr int kRmqrMaskPattern = 4;

constexpr bool RmqrMaskCondition(int row, int column) {
  return MaskCondition(kRmqrMaskPattern, row, column);
}

// The modules of a width x height function-pattern matrix (DrawRmqrFunctionPatterns) that carry
// data, as indexes y * width + x in the order the codeword bits fill them: two-module wide
// columns from the right to the left edge, the first left of the right edge column, upward in
// the first pair, then downward and upward in turn; in each row of a pair the right module
// before the left; function modules passed over. Entry 8 * k + b carries bit 7 - b of codeword
// k; the entries behind the last codeword are the remainder modules. The plain statement of the
// walk, from which RmqrModuleLayoutOf is made.
std::vector<int> RmqrDataModuleOrder(std::span<const std::uint8_t> functions, int width,
                                     int height);

// What every symbol of one size shares: the modules of a symbol whose data bits are all 0
// (function modules dark 1 or light 0, the format information light, each data module its mask
// bit), and the data modules in placement order.
struct RmqrModuleLayout {
  std::vector<std::uint8_t> blank;  // width x height, row after row
  std::vector<std::uint16_t> data_order;
};

// The layout of size 1 ... 32, made once for all sizes on first use (from
// DrawRmqrFunctionPatterns, RmqrDataModuleOrder and RmqrMaskCondition) and kept. Throws
// std::invalid_argument for another size.
const RmqrModuleLayout& RmqrModuleLayoutOf(int size);

// The modules of size (width x height, row after row, 1 dark) with the interleaved codewords
// placed and masked: the blank symbol of the size, each data module in placement order inverted
// where the codeword bit it carries is 1 (most significant bit first); the remainder modules keep
// their mask bit. The format information is written afterwards. Throws std::invalid_argument
// when the codewords hold more bits than the data modules.
std::vector<std::uint8_t> PlaceRmqrCodewords(int size, std::span<const std::uint8_t> codewords);

}  // namespace pelorim::detail
