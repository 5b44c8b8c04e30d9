// SPDX-License-Identifier: MIT
#include "encoder/rmqr_function_patterns.h"

#include <cstddef>
#include <stdexcept>

#include "encoder/rmqr_format_info.h"
#include "encoder/rmqr_tables.h"

namespace pelorim::detail {

namespace {

// Cells of a width x height matrix, (x, y) from the top-left corner.
class Cells {
 public:
  Cells(std::span<std::uint8_t> cells, int width) : cells_(cells), width_(width) {}
  void Set(int x, int y, std::uint8_t value) {
    cells_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
           static_cast<std::size_t>(x)] = value;
  }
  void SetDark(int x, int y, bool dark) { Set(x, y, dark ? kRmqrDark : kRmqrLight); }

 private:
  std::span<std::uint8_t> cells_;
  int width_;
};

}  // namespace

void DrawRmqrFunctionPatterns(std::span<std::uint8_t> matrix, int size) {
  if (size < 1 || size > kRmqrSizeCount) {
    throw std::invalid_argument("rMQR function patterns: size outside 1 ... 32");
  }
  const int w = RmqrGrid(size).width;
  const int h = RmqrGrid(size).height;
  if (matrix.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) {
    throw std::invalid_argument("rMQR function patterns: matrix is not width x height");
  }
  Cells cells(matrix, w);

  // Timing patterns all round the edge, dark on even coordinates; the patterns below overwrite
  // them where they meet the edge.
  for (int x = 0; x < w; ++x) {
    cells.SetDark(x, 0, x % 2 == 0);
    cells.SetDark(x, h - 1, x % 2 == 0);
  }
  for (int y = 0; y < h; ++y) {
    cells.SetDark(0, y, y % 2 == 0);
    cells.SetDark(w - 1, y, y % 2 == 0);
  }

  // Alignment patterns: a vertical timing pattern down each centre column, with a 3 x 3 pattern
  // (dark ring, light centre) at its top and at its bottom.
  for (const int c : RmqrAlignmentColumns(w)) {
    for (int y = 0; y < h; ++y)
      cells.SetDark(c, y, y % 2 == 0);
    for (const int y : {1, 2, h - 3, h - 2}) {
      cells.SetDark(c - 1, y, true);
      cells.SetDark(c + 1, y, true);
    }
  }

  // Corner finder patterns at the lower-left and the upper-right corners.
  cells.SetDark(0, h - 2, true);
  cells.SetDark(1, h - 2, false);
  cells.SetDark(1, h - 1, true);
  cells.SetDark(w - 2, 0, true);
  cells.SetDark(w - 2, 1, false);
  cells.SetDark(w - 1, 1, true);

  // Finder pattern (7 x 7: dark ring, light ring, dark 3 x 3 core) at the upper-left corner,
  // with its separator: the light column 7 and, below it when the symbol is higher than the
  // finder, the light row 7.
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 7; ++x) {
      const bool light_ring =
          ((x == 1 || x == 5) && y >= 1 && y <= 5) || ((y == 1 || y == 5) && x >= 1 && x <= 5);
      cells.SetDark(x, y, !light_ring);
    }
    cells.SetDark(7, y, false);
  }
  if (h > 7) {
    for (int x = 0; x < 8; ++x)
      cells.SetDark(x, 7, false);
  }

  // Sub-finder pattern (5 x 5: dark ring, light ring, dark centre) at the lower-right corner.
  for (int dy = 0; dy < 5; ++dy) {
    for (int dx = 0; dx < 5; ++dx) {
      const bool light_ring = ((dx == 1 || dx == 3) && dy >= 1 && dy <= 3) ||
                              ((dy == 1 || dy == 3) && dx >= 1 && dx <= 3);
      cells.SetDark(w - 5 + dx, h - 5 + dy, !light_ring);
    }
  }

  // Both copies of the format information, reserved.
  const RmqrFormatPositions& format = RmqrFormatInformationPositions(size);
  for (const auto& at : format.left)
    cells.Set(at.x, at.y, kRmqrLight);
  for (const auto& at : format.right)
    cells.Set(at.x, at.y, kRmqrLight);
}

}  // namespace pelorim::detail
