// SPDX-License-Identifier: MIT
#include "encoder/function_patterns.h"

#include <array>
#include <cstring>
#include <stdexcept>

#include "encoder/tables.h"

namespace pelorim::detail {
namespace {

// Value of the 8 x 8 finder block (7 x 7 finder and its separator) at offset (c, r) from the
// symbol corner.
constexpr std::uint8_t FinderValue(int c, int r) {
  if (c == 7 || r == 7) return kLightFunction;  // separator
  const bool ring_column = (c == 1 || c == 5) && r >= 1 && r <= 5;
  const bool ring_row = (r == 1 || r == 5) && c >= 1 && c <= 5;
  return ring_column || ring_row ? kLightFunction : kDarkFunction;
}

// Value of the 5 x 5 alignment pattern at offset (dx, dy) from its centre.
constexpr std::uint8_t AlignmentValue(int dx, int dy) {
  const bool border = dx == -2 || dx == 2 || dy == -2 || dy == 2;
  return border || (dx == 0 && dy == 0) ? kDarkFunction : kLightFunction;
}

using Row8 = std::array<std::uint8_t, 8>;

// The finder block's rows: kFinderRows[r][c] is the value at offset (c, r) from the top-left
// corner; kMirroredFinderRows[r][k] the value at offset (7 - k, r), the row as the top-right
// block holds it from its separator column n-8 to the edge.
constexpr std::array<Row8, 8> kFinderRows = [] {
  std::array<Row8, 8> rows{};
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c)
      rows[r][c] = FinderValue(c, r);
  }
  return rows;
}();
constexpr std::array<Row8, 8> kMirroredFinderRows = [] {
  std::array<Row8, 8> rows{};
  for (int r = 0; r < 8; ++r) {
    for (int k = 0; k < 8; ++k)
      rows[r][k] = FinderValue(7 - k, r);
  }
  return rows;
}();

// The alignment pattern's five rows, dx = -2 ... 2 in each.
using Row5 = std::array<std::uint8_t, 5>;
constexpr std::array<Row5, 5> kAlignmentRows = [] {
  std::array<Row5, 5> rows{};
  for (int dy = -2; dy <= 2; ++dy) {
    for (int dx = -2; dx <= 2; ++dx)
      rows[dy + 2][dx + 2] = AlignmentValue(dx, dy);
  }
  return rows;
}();

// Eight timing modules from an even coordinate on: dark, light, dark, ...
constexpr Row8 kTimingRun{kDarkFunction, kLightFunction, kDarkFunction, kLightFunction,
                          kDarkFunction, kLightFunction, kDarkFunction, kLightFunction};

}  // namespace

void DrawFunctionPatterns(std::span<std::uint8_t> matrix, int version) {
  if (version < kMinVersion || version > kMaxVersion) return;
  const int n = SymbolSize(version);
  const int stride = MatrixStride(version);
  if (matrix.size() < static_cast<std::size_t>(stride) * stride) {
    throw std::invalid_argument("DrawFunctionPatterns: module matrix too small for the version");
  }
  std::uint8_t* const cells = matrix.data();
  auto row = [&](int y) { return cells + static_cast<std::ptrdiff_t>(y) * stride; };
  auto at = [&](int x, int y) -> std::uint8_t& { return row(y)[x]; };

  // Finder patterns with separators: top-left, top-right (mirrored in x), bottom-left (in y),
  // a row of eight cells at a time.
  for (int r = 0; r < 8; ++r) {
    std::memcpy(row(r), kFinderRows[r].data(), 8);
    std::memcpy(row(r) + (n - 8), kMirroredFinderRows[r].data(), 8);
    std::memcpy(row(n - 1 - r), kFinderRows[r].data(), 8);
  }

  // Format-information reservations beside the three finders, then the always-dark module
  // (ISO/IEC 18004, 7.9.1: the dark module at (8, 4V + 9) = (8, n - 8)).
  std::memset(row(8), kLightFunction, 8);
  std::memset(row(8) + (n - 8), kLightFunction, 8);
  for (int i = 0; i < 8; ++i) {
    at(8, i) = kLightFunction;
    at(8, n - 1 - i) = kLightFunction;
  }
  at(8, 8) = kLightFunction;
  at(8, n - 8) = kDarkFunction;

  // Version-information reservations (version 7 and up): 7 x 3 and 3 x 7 blocks whose seventh
  // row or column lies on the timing pattern and is rewritten by it below.
  if (version > 6) {
    for (int y = n - 11; y <= n - 9; ++y)
      std::memset(row(y), kLightFunction, 7);
    for (int x = 0; x <= 6; ++x)
      std::memset(row(x) + (n - 11), kLightFunction, 3);
  }

  // Timing patterns on row 6 and column 6 from 8 to n-9, dark on even coordinates; the row eight
  // modules at a time.
  int j = 8;
  for (; j + 8 <= n - 8; j += 8)
    std::memcpy(row(6) + j, kTimingRun.data(), 8);
  std::memcpy(row(6) + j, kTimingRun.data(), static_cast<std::size_t>(n - 8 - j));
  for (j = 8; j <= n - 9; ++j)
    at(6, j) = (j % 2 == 0) ? kDarkFunction : kLightFunction;

  // Alignment patterns: the centres are n - 7 and the coordinates below it spaced by the step,
  // down to the first one >= 18, plus 6 on the edges; the three that would meet the finders are
  // never drawn.
  if (version >= 2) {
    const int step = kAlignmentStep[version - 1];
    auto draw = [&](int cx, int cy) {
      for (int dy = -2; dy <= 2; ++dy)
        std::memcpy(row(cy + dy) + (cx - 2), kAlignmentRows[dy + 2].data(), 5);
    };
    for (int y = n - 7; y >= 18; y -= step) {
      for (int x = n - 7; x >= 18; x -= step)
        draw(x, y);
    }
    for (int c = n - 7 - step; c >= 18; c -= step) {
      draw(c, 6);
      draw(6, c);
    }
  }
}

}  // namespace pelorim::detail
