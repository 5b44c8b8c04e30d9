// SPDX-License-Identifier: MIT
// The mask evaluation of ISO/IEC 18004 (7.8.3), one function per rule, each written module by
// module as the rule reads, with its loose points made exact:
// - N1 (runs): every run of k >= 5 modules of one colour in a row or a column adds 3 + (k - 5);
// - N2 (2 x 2 blocks): every 2 x 2 block of one colour adds 3 (overlapping blocks each count);
// - N3 (finder-like patterns): every position in a row or a column where dark, light, dark, dark,
//   dark, light, dark begins, with the four modules before it or the four after it all light,
//   adds 40 once; modules outside the symbol count as light;
// - N4 (balance): with d dark modules of t, adds 10 * floor(|20 d - 10 t| / t).
// This is the plain scorer: the fast one (encoder/penalty.h) is tested equal to it, and it serves
// any build that has no fast form. Internal to the encoder; exposed for tests.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace pelorim::detail {

// Largest side a scorer takes: version 40.
inline constexpr int kMaxPenaltySide = 177;

struct Penalty {
  int runs = 0;     // N1
  int blocks = 0;   // N2
  int finders = 0;  // N3
  int balance = 0;  // N4
  int Total() const { return runs + blocks + finders + balance; }
  friend bool operator==(const Penalty&, const Penalty&) = default;
};

// side x side modules, row after row from the top, x fastest: 0 light, anything else dark.
struct ModuleSquare {
  std::span<const std::uint8_t> modules;
  int side = 0;
};

// N1: runs of five or more modules of one colour, in the rows and in the columns.
int RunsPenalty(ModuleSquare square);

// N2: 2 x 2 blocks of one colour.
int BlocksPenalty(ModuleSquare square);

// N3: the finder-like pattern 1:1:3:1:1 with four light modules on one side, in the rows and in
// the columns.
int FinderPatternsPenalty(ModuleSquare square);

// N4: how far the share of dark modules is from half, in whole steps of 5 %.
int BalancePenalty(ModuleSquare square);

// The four rules over side x side modules (layout as ModuleSquare). Any side 1 ... kMaxPenaltySide,
// not only symbol sizes. Throws std::invalid_argument for another side or fewer than side * side
// modules.
Penalty PlainPenalty(std::span<const std::uint8_t> modules, int side);

// The penalty of the finished symbol of each pattern 0 ... 7, each symbol built in full and
// scored by PlainPenalty. Arguments as PatternPenalties (encoder/penalty.h): matrix (n+3) x (n+3),
// stride n+3, function patterns drawn and nothing else (0 free, 1 dark, 2 light or reserved);
// layer the n x n placed codeword bits before masking; version 1 ... 40, level 1 ... 4. Throws
// std::invalid_argument when the version is out of range or a span is too small.
std::array<int, 8> PlainPatternPenalties(std::span<const std::uint8_t> matrix,
                                         std::span<const std::uint8_t> layer, int version,
                                         int level);

}  // namespace pelorim::detail
