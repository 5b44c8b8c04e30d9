// SPDX-License-Identifier: MIT
#include "encoder/penalty.h"

#include "encoder/qr_code.h"

namespace pelorim::detail {

MaskChoice ChooseMask(std::span<const std::uint8_t> matrix, std::span<const std::uint8_t> layer,
                      int version, int level) {
  const std::array<int, 8> totals = PatternPenalties(matrix, layer, version, level);
  MaskChoice best{0, totals[0]};
  for (int p = 1; p < 8; ++p) {
    // Strictly less, so a later equal total does not displace an earlier pattern: totals starting
    // 310, 295, 295 keep pattern 1 over pattern 2.
    if (totals[static_cast<std::size_t>(p)] < best.penalty) {
      best = {p, totals[static_cast<std::size_t>(p)]};
    }
  }
  return best;
}

}  // namespace pelorim::detail

namespace pelorim {

int SymbolPenalty(const Symbol& symbol) {
  // ScoreModules throws std::invalid_argument for a side outside 1 ... kMaxPenaltySide, and that
  // passes through to the caller.
  return detail::ScoreModules(symbol.modules(), symbol.size()).Total();
}

}  // namespace pelorim
