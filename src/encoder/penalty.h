// SPDX-License-Identifier: MIT
// The mask evaluation of ISO/IEC 18004 (7.8.3), with its loose points made exact:
// - N1: every run of k >= 5 modules of one colour in a row or a column adds 3 + (k - 5);
// - N2: every 2 x 2 block of one colour adds 3 (overlapping blocks each count);
// - N3: every position in a row or a column where dark, light, dark, dark, dark, light, dark
//   begins, with the four modules before it or the four after it all light, adds 40 once;
//   modules outside the symbol count as light;
// - N4: with d dark modules of t, adds 10 * floor(|20 d - 10 t| / t).
// The score is computed 64 modules at a time on bit-packed rows and columns.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace pelorim {

class Symbol;

// The penalty of a finished symbol: N1 + N2 + N3 + N4 over its modules.
int SymbolPenalty(const Symbol& symbol);

}  // namespace pelorim

namespace pelorim::detail {

// Largest side the scorer takes: version 40.
inline constexpr int kMaxPenaltySide = 177;

struct Penalty {
  int runs = 0;     // N1
  int blocks = 0;   // N2
  int finders = 0;  // N3
  int balance = 0;  // N4
  int Total() const { return runs + blocks + finders + balance; }
  friend bool operator==(const Penalty&, const Penalty&) = default;
};

// The penalty of side x side modules, row after row from the top, x fastest: 0 light, 1 dark. Any
// side 1 ... kMaxPenaltySide, not only symbol sizes. Throws std::invalid_argument for another side
// or fewer than side * side modules.
Penalty ScoreModules(std::span<const std::uint8_t> modules, int side);

struct MaskChoice {
  int pattern = 0;  // 0 ... 7
  int penalty = 0;  // its total
};

// The penalty of the finished symbol of each pattern 0 ... 7.
// matrix: (n+3) x (n+3), stride n+3, function patterns drawn and nothing else (0 free, 1 dark,
// 2 light or reserved); layer: the n x n placed codeword bits before masking. The version
// information and the format information of level and each pattern are scored where they go.
// version 1 ... 40, level 1 ... 4. Throws std::invalid_argument when a span is too small.
std::array<int, 8> PatternPenalties(std::span<const std::uint8_t> matrix,
                                    std::span<const std::uint8_t> layer, int version, int level);

// The pattern of the lowest penalty, the lower pattern on a tie; arguments as PatternPenalties.
MaskChoice ChooseMask(std::span<const std::uint8_t> matrix, std::span<const std::uint8_t> layer,
                      int version, int level);

}  // namespace pelorim::detail
