// SPDX-License-Identifier: MIT
// Writes tests/data/function_patterns.txt, the function-pattern layout of every version as
// zxing-cpp's QR Code writer draws it, to standard output:
//   build/bin/write_function_patterns > tests/data/function_patterns.txt
//
// For each version the writer makes 64 symbols of random bytes, 16 at each level, so that the data
// and the chosen mask patterns vary from symbol to symbol. A module that keeps its colour in all 64
// is a function module; one that changes carries data. Only the format and version information
// areas are placed by their positions in ISO/IEC 18004 (7.9.1 and 7.10), since the format modules
// change with the level and mask as data modules do; the version modules must keep their colour.
// The few data modules that keep their colour too (see the file's header) are left as the writer
// draws them; FunctionPatterns.EveryVersionMatchesTheOutsideLayout knows where they are.
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "support/zxing_writer.h"

namespace {

constexpr int kSymbolsPerVersion = 64;

// The 15 modules of each copy of the format information: beside the top-left finder (row 8 and
// column 8, the timing modules at 6 passed over), below the top-right finder (row 8) and beside
// the bottom-left one (column 8, under the dark module at row n - 8).
bool IsFormatModule(int x, int y, int n) {
  if (y == 8 && (x <= 8 || x >= n - 8) && x != 6) return true;
  if (x == 8 && (y <= 8 || y >= n - 7) && y != 6) return true;
  return false;
}

// The two 6 x 3 blocks of version information (version 7 and up): above the bottom-left finder
// and left of the top-right one.
bool IsVersionModule(int x, int y, int n, int version) {
  if (version < 7) return false;
  return (x < 6 && y >= n - 11 && y < n - 8) || (y < 6 && x >= n - 11 && x < n - 8);
}

}  // namespace

int main() {
  std::printf(
      "; The function-pattern layout of every QR Code version, 1 to 40, as zxing-cpp 1.4.0's\n"
      "; QR Code writer draws it; made by tests/encoder/write_function_patterns.cpp (see there\n"
      "; how). A block is a line \"version V\", then the symbol's rows, top row first, one\n"
      "; character a module: '#' dark and '.' light function module (finders, separators,\n"
      "; timing and alignment patterns, the dark module), 'f' format information, 'V' dark and\n"
      "; 'v' light version information, '-' a module that carries data or a remainder bit.\n"
      "; A data module whose bit is 0 in every symbol (the mode indicator's first bit, the\n"
      "; remainder bits) at a row and column that are both multiples of 6, where every mask\n"
      "; pattern inverts it, stays dark in every symbol and shows as '#'.\n");
  std::mt19937 random(18004);
  for (int version = 1; version <= 40; ++version) {
    const int n = 4 * version + 17;
    std::vector<pelorim::test_support::WrittenSymbol> symbols;
    for (int k = 0; k < kSymbolsPerVersion; ++k) {
      const int level = 1 + k % 4;
      const auto bytes = pelorim::test_support::BytesFillingVersion(random, version, level);
      symbols.push_back(pelorim::test_support::WriteWithZxing(bytes, level));
      if (symbols.back().size != n) {
        std::fprintf(stderr, "version %d: the writer made a symbol of side %d\n", version,
                     symbols.back().size);
        return 1;
      }
    }
    std::printf("version %d\n", version);
    for (int y = 0; y < n; ++y) {
      std::vector<char> row;
      for (int x = 0; x < n; ++x) {
        const std::size_t at = static_cast<std::size_t>(y) * n + x;
        bool constant = true;
        for (const auto& symbol : symbols)
          constant = constant && symbol.modules[at] == symbols[0].modules[at];
        const bool dark = symbols[0].modules[at] != 0;
        char c = '-';
        if (IsFormatModule(x, y, n)) {
          c = 'f';
        } else if (IsVersionModule(x, y, n, version)) {
          if (!constant) {
            std::fprintf(stderr, "version %d: version module (%d, %d) changes\n", version, x, y);
            return 1;
          }
          c = dark ? 'V' : 'v';
        } else if (constant) {
          c = dark ? '#' : '.';
        }
        row.push_back(c);
      }
      std::printf("%.*s\n", n, row.data());
    }
  }
  return 0;
}
