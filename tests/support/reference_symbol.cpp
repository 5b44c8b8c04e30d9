// SPDX-License-Identifier: MIT
#include "support/reference_symbol.h"

#include <stdexcept>

#include "encoder/function_patterns.h"
#include "encoder/masks.h"
#include "encoder/tables.h"

namespace pelorim::test_support {

// Draws into a matrix whose rows lie MatrixStride apart, then copies the first n entries of each
// row, so callers can index the result as y * n + x like the other layers here.
std::vector<std::uint8_t> FunctionModules(int version) {
  const int n = detail::SymbolSize(version);
  const int stride = detail::MatrixStride(version);
  std::vector<std::uint8_t> matrix(static_cast<std::size_t>(stride) * stride, 0);
  detail::DrawFunctionPatterns(matrix, version);
  std::vector<std::uint8_t> functions(static_cast<std::size_t>(n) * n);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      functions[static_cast<std::size_t>(y) * n + x] =
          matrix[static_cast<std::size_t>(y) * stride + x];
    }
  }
  return functions;
}

std::vector<std::uint8_t> PlaceCodewordsPlainly(int version,
                                                std::span<const std::uint8_t> codeword_bits) {
  const int n = detail::SymbolSize(version);
  const std::size_t bits = static_cast<std::size_t>(detail::CodewordCount(version)) * 8;
  if (codeword_bits.size() < bits) throw std::invalid_argument("fewer than 8 * T bits");
  // Starting from 0 settles the cells the walk below never reaches: function modules and the data
  // modules left over after the last codeword bit.
  std::vector<std::uint8_t> layer(static_cast<std::size_t>(n) * n, 0);
  const std::vector<ModulePosition> order = DataModuleOrder(version);
  for (std::size_t k = 0; k < bits; ++k) {
    const ModulePosition at = order[k];
    layer[static_cast<std::size_t>(at.y) * n + at.x] = codeword_bits[k];
  }
  return layer;
}

void ApplyMaskPlainly(std::span<std::uint8_t> layer, int side, int pattern) {
  for (int i = 0; i < side; ++i) {
    for (int j = 0; j < side; ++j) {
      // Function cells are inverted too; AssemblePlainly drops them, since it reads the layer only
      // where a module is free.
      if (detail::MaskCondition(pattern, i, j)) layer[static_cast<std::size_t>(i) * side + j] ^= 1;
    }
  }
}

std::vector<std::uint8_t> AssemblePlainly(int version, std::span<const std::uint8_t> functions,
                                          std::span<const std::uint8_t> layer) {
  const std::size_t n = static_cast<std::size_t>(detail::SymbolSize(version));
  std::vector<std::uint8_t> modules(n * n);
  for (std::size_t cell = 0; cell < n * n; ++cell) {
    if (functions[cell] == detail::kFreeModule) {
      modules[cell] = layer[cell];
    } else {
      // Reserved format and version modules also come out light, so the result carries no format
      // or version information.
      modules[cell] = functions[cell] == detail::kDarkFunction ? 1 : 0;
    }
  }
  return modules;
}

std::vector<std::vector<std::uint8_t>> BlocksFromSymbol(const Symbol& symbol) {
  const int v = symbol.version();
  const int total = detail::CodewordCount(v);
  std::vector<std::uint8_t> sequence(static_cast<std::size_t>(total), 0);
  const std::vector<ModulePosition> order = DataModuleOrder(v);
  for (int bit = 0; bit < 8 * total; ++bit) {
    const ModulePosition at = order[static_cast<std::size_t>(bit)];
    // MaskCondition takes the row first, IsDark the column first. The condition that masked a
    // module also unmasks it, as a second XOR restores the bit.
    const bool masked = detail::MaskCondition(symbol.mask(), at.y, at.x);
    const int value = (symbol.IsDark(at.x, at.y) ? 1 : 0) ^ (masked ? 1 : 0);
    // The first bit of a codeword is its highest: bit 10 of the walk lands in codeword 1, shifted
    // left by 5.
    sequence[static_cast<std::size_t>(bit / 8)] |=
        static_cast<std::uint8_t>(value << (7 - bit % 8));
  }
  // Data codewords column by column over the blocks (the short blocks have one column fewer),
  // then the error-correction codewords the same way.
  const int blocks = detail::EcBlockCount(v, symbol.level());
  const int ec = detail::EcCodewordsPerBlock(v, symbol.level());
  const int data = total - blocks * ec;
  // Version 5 at level Q, for example, has 134 codewords in 4 blocks with 18 error-correction
  // codewords each: data is 62, short_length 15 and short_blocks 2. Blocks 0 and 1 take 15 data
  // codewords, blocks 2 and 3 take 16.
  const int short_blocks = blocks - data % blocks;
  const int short_length = data / blocks;
  std::vector<std::vector<std::uint8_t>> result(static_cast<std::size_t>(blocks));
  std::size_t next = 0;
  for (int column = 0; column <= short_length; ++column) {
    for (int h = 0; h < blocks; ++h) {
      // The extra column belongs to the long blocks, which come last. When the data divides
      // evenly, short_blocks equals blocks and the whole column is skipped.
      if (column == short_length && h < short_blocks) continue;
      result[static_cast<std::size_t>(h)].push_back(sequence[next++]);
    }
  }
  for (int column = 0; column < ec; ++column) {
    for (int h = 0; h < blocks; ++h)
      result[static_cast<std::size_t>(h)].push_back(sequence[next++]);
  }
  return result;
}

}  // namespace pelorim::test_support
