#include "encoder/function_patterns.h"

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

}  // namespace

void DrawFunctionPatterns(std::span<std::uint8_t> matrix, int version) {
  if (version < kMinVersion || version > kMaxVersion) return;
  const int n = SymbolSize(version);
  const int stride = MatrixStride(version);
  if (matrix.size() < static_cast<std::size_t>(stride) * stride) {
    throw std::invalid_argument("DrawFunctionPatterns: module matrix too small for the version");
  }
  auto at = [&](int x, int y) -> std::uint8_t& {
    return matrix[static_cast<std::size_t>(y) * stride + x];
  };

  // Finder patterns with separators: top-left, top-right (mirrored in x), bottom-left (in y).
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) {
      const std::uint8_t v = FinderValue(c, r);
      at(c, r) = v;
      at(n - 1 - c, r) = v;
      at(c, n - 1 - r) = v;
    }
  }

  // Format-information reservations beside the three finders, then the always-dark module
  // (ISO/IEC 18004, 7.9.1: the dark module at (8, 4V + 9) = (8, n - 8)).
  for (int i = 0; i < 8; ++i) {
    at(i, 8) = kLightFunction;
    at(8, i) = kLightFunction;
    at(n - 1 - i, 8) = kLightFunction;
    at(8, n - 1 - i) = kLightFunction;
  }
  at(8, 8) = kLightFunction;
  at(8, n - 8) = kDarkFunction;

  // Version-information reservations (version 7 and up): 7 x 3 and 3 x 7 blocks whose seventh
  // row or column lies on the timing pattern and is rewritten by it below.
  if (version > 6) {
    for (int y = n - 11; y <= n - 9; ++y) {
      for (int x = 0; x <= 6; ++x) {
        at(x, y) = kLightFunction;
        at(y, x) = kLightFunction;
      }
    }
  }

  // Timing patterns on row 6 and column 6, dark on even coordinates.
  for (int j = 8; j <= n - 9; ++j) {
    const std::uint8_t v = (j % 2 == 0) ? kDarkFunction : kLightFunction;
    at(j, 6) = v;
    at(6, j) = v;
  }

  // Alignment patterns: the centres are n - 7 and the coordinates below it spaced by the step,
  // down to the first one >= 18, plus 6 on the edges; the three that would meet the finders are
  // never drawn.
  if (version >= 2) {
    const int step = kAlignmentStep[version - 1];
    auto draw = [&](int cx, int cy) {
      for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx)
          at(cx + dx, cy + dy) = AlignmentValue(dx, dy);
      }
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
