// SPDX-License-Identifier: MIT
#include "encoder/codeword_layout.h"

#include <cstdint>
#include <stdexcept>

#include "encoder/function_patterns.h"
#include "encoder/tables.h"

namespace pelorim {

// Works out the placement rules directly, one module and one codeword at a time. The module order
// comes from drawing the function patterns into a zeroed scratch matrix and walking the column
// pairs over the cells left free. The block map comes from asking the table functions for the
// position of each data and error-correction codeword of each block. The two functions share no
// state, and both reject bad arguments before any table lookup.
std::vector<ModulePosition> DataModuleOrder(int version) {
  if (version < detail::kMinVersion || version > detail::kMaxVersion) {
    throw std::invalid_argument("DataModuleOrder: version outside 1 ... 40");
  }
  const int n = detail::SymbolSize(version);
  const int stride = detail::MatrixStride(version);
  std::vector<std::uint8_t> functions(static_cast<std::size_t>(stride) * stride, 0);
  detail::DrawFunctionPatterns(functions, version);
  auto carries_data = [&](int x, int y) {
    // Rows are stride cells apart, not n, because the matrix has padding cells beyond the symbol.
    return functions[static_cast<std::size_t>(y) * stride + x] == detail::kFreeModule;
  };

  std::vector<ModulePosition> order;
  order.reserve(static_cast<std::size_t>(detail::RawModuleCount(version)));
  bool upward = true;
  for (int right = n - 1; right >= 1; right -= 2) {
    // After pair 8/7 right would be 6; moving it to 5 makes the last pairs 5/4, 3/2 and 1/0.
    if (right == 6) right = 5;  // the vertical timing pattern belongs to no pair
    for (int step = 0; step < n; ++step) {
      const int y = upward ? n - 1 - step : step;
      if (carries_data(right, y)) order.push_back({right, y});
      if (carries_data(right - 1, y)) order.push_back({right - 1, y});
    }
    upward = !upward;
  }
  return order;
}

CodewordBlocks CodewordBlocksOf(int version, int level) {
  if (version < detail::kMinVersion || version > detail::kMaxVersion || level < 1 || level > 4) {
    throw std::invalid_argument("CodewordBlocksOf: version 1 ... 40 and level 1 ... 4 expected");
  }
  const detail::BlockLayout layout = detail::BlockLayoutOf(version, level);
  CodewordBlocks result;
  result.blocks = layout.blocks;
  result.ec_per_block = layout.ec_per_block;
  result.codeword_block.assign(static_cast<std::size_t>(layout.total_codewords), -1);
  for (int h = 0; h < layout.blocks; ++h) {
    // Blocks numbered below short_blocks hold one data codeword less than long_data.
    const int data = h < layout.short_blocks ? layout.long_data - 1 : layout.long_data;
    for (int j = 0; j < data; ++j)
      result.codeword_block[detail::DataCodewordPosition(layout, h, j)] = h;
    for (int m = 0; m < layout.ec_per_block; ++m)
      result.codeword_block[detail::EcCodewordPosition(layout, h, m)] = h;
  }
  return result;
}

}  // namespace pelorim
