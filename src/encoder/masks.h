// SPDX-License-Identifier: MIT
// The eight data-mask patterns of ISO/IEC 18004 (7.8.2, Table 10). The pattern applied is always
// the one asked for; choosing one by its penalty is encoder/penalty.h's. Internal to the encoder;
// exposed for tests.
#pragma once

#include <cstdint>
#include <span>

namespace pelorim::detail {

// Inverts, over the whole side x side data layer (row after row, stride side, x fastest), every
// cell whose row i and column j meet the condition of the pattern mask (0 ... 7; anything else
// means pattern 0). Returns the pattern applied. side <= 0 masks nothing.
// Throws std::invalid_argument when layer holds fewer than side * side cells.
int ApplyMask(std::span<std::uint8_t> layer, int side, int mask);

// Whether pattern (0 ... 7) inverts the module in row i, column j (i, j >= 0): the data-mask
// conditions of ISO/IEC 18004, Table 10, as the table writes them. ApplyMask's periodic tiles are
// built from this function at compile time, so this is the one statement of the table.
constexpr bool MaskCondition(int pattern, int i, int j) {
  switch (pattern) {
    case 0:
      return (i + j) % 2 == 0;
    case 1:
      return i % 2 == 0;
    case 2:
      return j % 3 == 0;
    case 3:
      return (i + j) % 3 == 0;
    case 4:
      return (i / 2 + j / 3) % 2 == 0;
    case 5:
      return (i * j) % 2 + (i * j) % 3 == 0;
    case 6:
      return ((i * j) % 2 + (i * j) % 3) % 2 == 0;
    case 7:
      return ((i + j) % 2 + (i * j) % 3) % 2 == 0;
    default:
      return false;
  }
}

}  // namespace pelorim::detail
