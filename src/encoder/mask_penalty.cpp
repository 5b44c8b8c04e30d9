// SPDX-License-Identifier: MIT
#include "encoder/mask_penalty.h"

#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "encoder/format_info.h"
#include "encoder/masks.h"
#include "encoder/tables.h"

namespace pelorim::detail {
namespace {

// Module k of line `line`, along a row (x = k, y = line) or down a column (x = line, y = k);
// outside the symbol is light.
enum class Direction { kAlongRow, kDownColumn };

// Only k is checked against the symbol; line must lie in 0 ... side-1. Callers may therefore probe
// past either end of a line and read light modules there.
bool IsDark(ModuleSquare square, Direction direction, int line, int k) {
  if (k < 0 || k >= square.side) return false;
  const int x = direction == Direction::kAlongRow ? k : line;
  const int y = direction == Direction::kAlongRow ? line : k;
  return square.modules[static_cast<std::size_t>(y) * square.side + x] != 0;
}

bool IsDark(ModuleSquare square, int x, int y) {
  return IsDark(square, Direction::kAlongRow, y, x);
}

constexpr Direction kDirections[] = {Direction::kAlongRow, Direction::kDownColumn};

// N1's points for one run of `length` modules.
int RunPoints(int length) {
  // A run of 5 gives 3 points and each further module one more, so a run of 7 gives 5.
  return length >= 5 ? 3 + (length - 5) : 0;
}

// N3: whether dark, light, dark, dark, dark, light, dark begins at k, with the four modules before
// it or the four after it light.
bool FinderLikeAt(ModuleSquare square, Direction direction, int line, int k) {
  static constexpr bool kPattern[7] = {true, false, true, true, true, false, true};
  for (int i = 0; i < 7; ++i) {
    if (IsDark(square, direction, line, k + i) != kPattern[i]) return false;
  }
  // At k = 0 the four modules before the pattern are all outside the symbol and count as light, so
  // a pattern touching the edge qualifies. The same holds at the far end, where k + 7 equals side.
  bool light_before = true;
  bool light_after = true;
  for (int i = 1; i <= 4; ++i) {
    light_before = light_before && !IsDark(square, direction, line, k - i);
    light_after = light_after && !IsDark(square, direction, line, k + 6 + i);
  }
  return light_before || light_after;
}

}  // namespace

// N1: scans each row and each column for runs of equal modules. Runs do not continue from one line
// into the next, since length starts again at 1 for each.
int RunsPenalty(ModuleSquare square) {
  int penalty = 0;
  for (const Direction direction : kDirections) {
    for (int line = 0; line < square.side; ++line) {
      int length = 1;
      for (int k = 1; k < square.side; ++k) {
        if (IsDark(square, direction, line, k) == IsDark(square, direction, line, k - 1)) {
          ++length;
        } else {
          penalty += RunPoints(length);
          length = 1;
        }
      }
      // The last run ends at the symbol's edge without a colour change, so it is scored here.
      penalty += RunPoints(length);
    }
  }
  return penalty;
}

// N2: every 2 x 2 square of one colour counts, overlapping ones included. A 3 x 3 area of one
// colour holds four such squares and gives 12 points.
int BlocksPenalty(ModuleSquare square) {
  int penalty = 0;
  for (int y = 0; y + 1 < square.side; ++y) {
    for (int x = 0; x + 1 < square.side; ++x) {
      const bool dark = IsDark(square, x, y);
      if (IsDark(square, x + 1, y) == dark && IsDark(square, x, y + 1) == dark &&
          IsDark(square, x + 1, y + 1) == dark) {
        penalty += 3;
      }
    }
  }
  return penalty;
}

int FinderPatternsPenalty(ModuleSquare square) {
  int penalty = 0;
  for (const Direction direction : kDirections) {
    for (int line = 0; line < square.side; ++line) {
      // All seven pattern modules must fit inside the symbol; only the light stretch beside them
      // may reach outside.
      for (int k = 0; k + 7 <= square.side; ++k) {
        // A pattern with light on both sides still scores 40 once, not twice.
        if (FinderLikeAt(square, direction, line, k)) penalty += 40;
      }
    }
  }
  return penalty;
}

// N4: 10 points for each full 5 % by which the dark share differs from one half. The side must be
// at least 1, because the module count is the divisor.
int BalancePenalty(ModuleSquare square) {
  int dark = 0;
  for (int y = 0; y < square.side; ++y) {
    for (int x = 0; x < square.side; ++x)
      dark += IsDark(square, x, y) ? 1 : 0;
  }
  const int total = square.side * square.side;
  // The quotient |20 * dark - 10 * total| / total is truncated to whole steps. With 250 dark
  // modules of 441 it is 590 / 441 = 1, giving 10 points; an exact half gives 0.
  return 10 * (std::abs(20 * dark - 10 * total) / total);
}

// Checks the side and the buffer size once, so that the four rules can index without checks of
// their own. modules holds side * side entries, row after row without padding.
Penalty PlainPenalty(std::span<const std::uint8_t> modules, int side) {
  if (side < 1 || side > kMaxPenaltySide) {
    throw std::invalid_argument("PlainPenalty: side outside 1 ... 177");
  }
  if (modules.size() < static_cast<std::size_t>(side) * static_cast<std::size_t>(side)) {
    throw std::invalid_argument("PlainPenalty: too few modules");
  }
  const ModuleSquare square{modules, side};
  return {RunsPenalty(square), BlocksPenalty(square), FinderPatternsPenalty(square),
          BalancePenalty(square)};
}

// Builds the complete symbol for each of the eight patterns in turn and scores it with
// PlainPenalty; entry i of the result is the total for pattern i. The matrix must not have the
// data merged yet, since a 0 cell is read as a free module to be filled from layer.
std::array<int, 8> PlainPatternPenalties(std::span<const std::uint8_t> matrix,
                                         std::span<const std::uint8_t> layer, int version,
                                         int level) {
  if (version < kMinVersion || version > kMaxVersion) {
    throw std::invalid_argument("PlainPatternPenalties: version outside 1 ... 40");
  }
  const int n = SymbolSize(version);
  const int stride = MatrixStride(version);
  if (matrix.size() < static_cast<std::size_t>(stride) * stride ||
      layer.size() < static_cast<std::size_t>(n) * n) {
    throw std::invalid_argument("PlainPatternPenalties: module matrix or data layer too small");
  }
  std::array<int, 8> totals{};
  std::vector<std::uint8_t> symbol(static_cast<std::size_t>(n) * n);
  auto at = [&](ModulePosition p) -> std::uint8_t& {
    return symbol[static_cast<std::size_t>(p.y) * n + p.x];
  };
  const FormatPositions& format_at = FormatInformationPositions(version);
  const VersionPositions& version_at = VersionInformationPositions(version);
  for (int pattern = 0; pattern < 8; ++pattern) {
    // The function modules as drawn, the others the placed bits under the pattern.
    for (int y = 0; y < n; ++y) {
      for (int x = 0; x < n; ++x) {
        // The two inputs have different row lengths: stride for matrix, n for layer.
        const std::uint8_t cell = matrix[static_cast<std::size_t>(y) * stride + x];
        const bool placed = layer[static_cast<std::size_t>(y) * n + x] != 0;
        // On a free module the mask inverts the placed bit where its condition holds, which is
        // what the inequality computes. Function modules are never masked: 1 is dark and 2 is
        // light.
        const bool dark = cell == 0 ? placed != MaskCondition(pattern, y, x) : cell == 1;
        symbol[static_cast<std::size_t>(y) * n + x] = dark ? 1 : 0;
      }
    }
    // Then the format information of level and pattern and the version information where they
    // go.
    const std::int32_t format = FormatWord(level, pattern);
    // This has to follow the fill above, which leaves the reserved format modules light. The word
    // depends on the pattern, so it is computed anew in each round.
    for (int i = 0; i < kFormatBits; ++i) {
      const auto bit = static_cast<std::uint8_t>((format >> i) & 1);
      at(format_at.first[static_cast<std::size_t>(i)]) = bit;
      at(format_at.second[static_cast<std::size_t>(i)]) = bit;
    }
    // The position table has entries for the lower versions too, but there those modules are not
    // reserved, and writing them would overwrite data.
    if (version >= kFirstVersionWithVersionInformation) {
      const std::int32_t word = VersionWord(version);
      for (int i = 0; i < kVersionBits; ++i) {
        const auto bit = static_cast<std::uint8_t>((word >> i) & 1);
        at(version_at.lower_left[static_cast<std::size_t>(i)]) = bit;
        at(version_at.upper_right[static_cast<std::size_t>(i)]) = bit;
      }
    }
    totals[static_cast<std::size_t>(pattern)] = PlainPenalty(symbol, n).Total();
  }
  return totals;
}

}  // namespace pelorim::detail
