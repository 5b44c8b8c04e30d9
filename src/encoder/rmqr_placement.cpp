// SPDX-License-Identifier: MIT
#include "encoder/rmqr_placement.h"

#include <array>
#include <cstddef>
#include <stdexcept>

#include "encoder/rmqr_function_patterns.h"
#include "encoder/rmqr_tables.h"

namespace pelorim::detail {

namespace {

RmqrModuleLayout MakeLayout(int size) {
  const GridSize grid = RmqrGrid(size);
  RmqrModuleLayout layout;
  std::vector<std::uint8_t> functions(
      static_cast<std::size_t>(grid.width) * static_cast<std::size_t>(grid.height), 0);
  DrawRmqrFunctionPatterns(functions, size);
  const std::vector<int> order = RmqrDataModuleOrder(functions, grid.width, grid.height);
  layout.blank.resize(functions.size());
  for (std::size_t i = 0; i < functions.size(); ++i)
    layout.blank[i] = functions[i] == kRmqrDark ? 1 : 0;
  for (const int index : order) {
    const int y = index / grid.width;
    const int x = index % grid.width;
    layout.blank[static_cast<std::size_t>(index)] = RmqrMaskCondition(y, x) ? 1 : 0;
    layout.data_order.push_back(static_cast<std::uint16_t>(index));
  }
  return layout;
}

}  // namespace

std::vector<int> RmqrDataModuleOrder(std::span<const std::uint8_t> functions, int width,
                                     int height) {
  std::vector<int> order;
  // The right edge column (width - 1) is all function modules and belongs to no pair: the width
  // is odd, so the pairs are the columns (width - 2, width - 3) ... (1, 0).
  bool upward = true;
  for (int right = width - 2; right >= 1; right -= 2) {
    for (int step = 0; step < height; ++step) {
      const int y = upward ? height - 1 - step : step;
      for (const int x : {right, right - 1}) {
        const int index = y * width + x;
        if (functions[static_cast<std::size_t>(index)] == kRmqrFree) order.push_back(index);
      }
    }
    upward = !upward;
  }
  return order;
}

const RmqrModuleLayout& RmqrModuleLayoutOf(int size) {
  if (size < 1 || size > kRmqrSizeCount) {
    throw std::invalid_argument("rMQR placement: size outside 1 ... 32");
  }
  // Made once, at the first call from any thread (a static local is initialised exactly once),
  // and never changed: every later call only reads it.
  static const std::array<RmqrModuleLayout, kRmqrSizeCount> layouts = [] {
    std::array<RmqrModuleLayout, kRmqrSizeCount> all;
    for (int s = 1; s <= kRmqrSizeCount; ++s)
      all[static_cast<std::size_t>(s - 1)] = MakeLayout(s);
    return all;
  }();
  return layouts[static_cast<std::size_t>(size - 1)];
}

std::vector<std::uint8_t> PlaceRmqrCodewords(int size, std::span<const std::uint8_t> codewords) {
  const RmqrModuleLayout& layout = RmqrModuleLayoutOf(size);
  if (codewords.size() * 8 > layout.data_order.size()) {
    throw std::invalid_argument("rMQR placement: more codeword bits than data modules");
  }
  std::vector<std::uint8_t> modules = layout.blank;
  const std::uint16_t* at = layout.data_order.data();
  for (const std::uint8_t codeword : codewords) {
    for (int b = 7; b >= 0; --b)
      modules[*at++] ^= static_cast<std::uint8_t>(codeword >> b & 1);
  }
  return modules;
}

}  // namespace pelorim::detail
