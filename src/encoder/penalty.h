// SPDX-License-Identifier: MIT
// The mask evaluation of ISO/IEC 18004 (7.8.3) as the encoder runs it: the rules as
// encoder/mask_penalty.h states them, computed 64 modules at a time on bit-packed rows and
// columns (encoder/penalty_fast.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "encoder/mask_penalty.h"

namespace pelorim {

class Symbol;

// The penalty of a finished symbol: N1 + N2 + N3 + N4 over its modules.
int SymbolPenalty(const Symbol& symbol);

}  // namespace pelorim

namespace pelorim::detail {

// The penalty of side x side modules, row after row from the top, x fastest: 0 light, 1 dark. Any
// side 1 ... kMaxPenaltySide, not only symbol sizes. Throws std::invalid_argument for another side
// or fewer than side * side modules. Equal to PlainPenalty.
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
// Equal to PlainPatternPenalties.
std::array<int, 8> PatternPenalties(std::span<const std::uint8_t> matrix,
                                    std::span<const std::uint8_t> layer, int version, int level);

// The pattern of the lowest penalty, the lower pattern on a tie; arguments as PatternPenalties.
MaskChoice ChooseMask(std::span<const std::uint8_t> matrix, std::span<const std::uint8_t> layer,
                      int version, int level);

}  // namespace pelorim::detail
