// SPDX-License-Identifier: MIT
#include "encoder/rmqr_placement.h"

#include <cstddef>
#include <stdexcept>

#include "encoder/rmqr_function_patterns.h"

namespace pelorim::detail {

namespace {

// Calls visit(x, y) for every data module in placement order. The right edge column (width - 1)
// is all function modules and belongs to no pair: the width is odd, so the pairs are the
// columns (width - 2, width - 3) ... (1, 0).
template <typename Visit>
void WalkDataModules(std::span<const std::uint8_t> functions, int width, int height,
                     Visit&& visit) {
  bool upward = true;
  for (int right = width - 2; right >= 1; right -= 2) {
    for (int step = 0; step < height; ++step) {
      const int y = upward ? height - 1 - step : step;
      const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
      for (const int x : {right, right - 1}) {
        if (functions[row + static_cast<std::size_t>(x)] == kRmqrFree) visit(x, y);
      }
    }
    upward = !upward;
  }
}

}  // namespace

std::vector<int> RmqrDataModuleOrder(std::span<const std::uint8_t> functions, int width,
                                     int height) {
  std::vector<int> order;
  WalkDataModules(functions, width, height, [&](int x, int y) { order.push_back(y * width + x); });
  return order;
}

void PlaceRmqrCodewords(std::span<std::uint8_t> functions, int width, int height,
                        std::span<const std::uint8_t> codeword_bits) {
  std::size_t next = 0;
  WalkDataModules(functions, width, height, [&](int x, int y) {
    const std::uint8_t bit = next < codeword_bits.size() ? codeword_bits[next] : 0;
    ++next;
    // Marked with a bit above the function values, so that the cell is not taken for a
    // function module below.
    functions[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
              static_cast<std::size_t>(x)] =
        static_cast<std::uint8_t>(0x10 | (bit ^ (RmqrMaskCondition(y, x) ? 1 : 0)));
  });
  if (next < codeword_bits.size()) {
    throw std::invalid_argument("rMQR placement: more codeword bits than data modules");
  }
  // Dark function modules (1) and data bits keep their low bit; light function modules (2) and
  // light data become 0.
  for (std::uint8_t& cell : functions)
    cell &= 1;
}

}  // namespace pelorim::detail
