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
// columns from the right to the left edge, the first left of the right edge column, upward in the
// first pair, then downward and upward in turn; in each row of a pair the right module before the
// left; function modules passed over. Entry 8 * k + b carries bit 7 - b of codeword k; the entries
// behind the last codeword are the remainder modules.
std::vector<int> RmqrDataModuleOrder(std::span<const std::uint8_t> functions, int width,
                                     int height);

// Turns functions (the function-pattern matrix) into the modules of the symbol, in place: each
// function cell becomes dark (1) or light (0), and the data cells in order receive the bits of
// codeword_bits (one bit per entry, 0 or 1), then 0 for the remainder modules, each inverted
// where the mask condition holds. The format information is written afterwards. Throws
// std::invalid_argument when codeword_bits holds more bits than the data modules.
void PlaceRmqrCodewords(std::span<std::uint8_t> functions, int width, int height,
                        std::span<const std::uint8_t> codeword_bits);

}  // namespace pelorim::detail
