// SPDX-License-Identifier: MIT
#include "support/penalty_reference.h"

#include <cstdlib>

namespace pelorim::testing {

detail::Penalty ReferencePenalty(const std::vector<std::uint8_t>& modules, int side) {
  // Module k of line `line`, rows when by_rows, else columns; outside the symbol is light.
  auto dark = [&](bool by_rows, int line, int k) {
    if (k < 0 || k >= side) return false;
    const int x = by_rows ? k : line;
    const int y = by_rows ? line : k;
    return modules[static_cast<std::size_t>(y) * side + x] != 0;
  };
  detail::Penalty penalty;
  for (const bool by_rows : {true, false}) {
    for (int line = 0; line < side; ++line) {
      // N1: each run of one colour, 5 or longer, adds 3 + (length - 5).
      int k = 0;
      while (k < side) {
        int end = k + 1;
        while (end < side && dark(by_rows, line, end) == dark(by_rows, line, k))
          ++end;
        const int length = end - k;
        if (length >= 5) penalty.runs += 3 + (length - 5);
        k = end;
      }
      // N3: 1011101 beginning at k, with four light modules before it or after it.
      static constexpr bool kFinder[7] = {true, false, true, true, true, false, true};
      for (int start = 0; start < side; ++start) {
        bool matches = true;
        for (int i = 0; i < 7; ++i)
          matches = matches && dark(by_rows, line, start + i) == kFinder[i];
        if (!matches) continue;
        bool light_before = true;
        bool light_after = true;
        for (int i = 1; i <= 4; ++i) {
          light_before = light_before && !dark(by_rows, line, start - i);
          light_after = light_after && !dark(by_rows, line, start + 6 + i);
        }
        if (light_before || light_after) penalty.finders += 40;
      }
    }
  }
  // N2: each 2 x 2 block of one colour adds 3.
  for (int y = 0; y + 1 < side; ++y) {
    for (int x = 0; x + 1 < side; ++x) {
      const bool a = dark(true, y, x);
      if (dark(true, y, x + 1) == a && dark(true, y + 1, x) == a && dark(true, y + 1, x + 1) == a) {
        penalty.blocks += 3;
      }
    }
  }
  // N4: 10 for every full 5 % of dark modules away from half.
  int dark_count = 0;
  for (const std::uint8_t module : modules)
    dark_count += module != 0 ? 1 : 0;
  const int total = side * side;
  penalty.balance = 10 * (std::abs(20 * dark_count - 10 * total) / total);
  return penalty;
}

}  // namespace pelorim::testing
