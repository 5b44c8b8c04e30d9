#include "encoder/masks.h"

#include <array>
#include <stdexcept>

namespace pelorim::detail {

bool MaskCondition(int pattern, int i, int j) {
  switch (pattern) {
    case 0:
      return (i + j) % 2 == 0;
    case 1:
      return i % 2 == 0;
    case 2:
      return j % 3 == 0;
    case 3:
      return (i + j) % 3 == 0;
    case 4:
      return (i / 2 + j / 3) % 2 == 0;
    case 5:
      return (i * j) % 2 + (i * j) % 3 == 0;
    case 6:
      return ((i * j) % 2 + (i * j) % 3) % 2 == 0;
    case 7:
      return ((i + j) % 2 + (i * j) % 3) % 2 == 0;
    default:
      return false;
  }
}

namespace {

// Patterns 5 to 7 repeat every 6 rows and every 6 columns: one row of the 6 x 6 tile as a bit
// set, bit j set when column j (mod 6) is inverted in row i (mod 6).
unsigned SixBySixRow(int pattern, int i) {
  unsigned bits = 0;
  for (int j = 0; j < 6; ++j) {
    if (MaskCondition(pattern, i, j)) bits |= 1u << j;
  }
  return bits;
}

}  // namespace

int ApplyMask(std::span<std::uint8_t> layer, int side, int mask) {
  const int pattern = (mask < 0 || mask > 7) ? 0 : mask;
  if (side <= 0) return pattern;
  if (layer.size() < static_cast<std::size_t>(side) * side) {
    throw std::invalid_argument("ApplyMask: layer smaller than side x side");
  }
  std::uint8_t* const cells = layer.data();
  // Each pattern walks only the cells it inverts; i is the row, j the column.
  switch (pattern) {
    case 0:  // (i + j) mod 2 = 0
      for (int i = 0; i < side; ++i) {
        std::uint8_t* row = cells + static_cast<std::size_t>(i) * side;
        for (int j = i & 1; j < side; j += 2)
          row[j] ^= 1;
      }
      break;
    case 1:  // i mod 2 = 0
      for (int i = 0; i < side; i += 2) {
        std::uint8_t* row = cells + static_cast<std::size_t>(i) * side;
        for (int j = 0; j < side; ++j)
          row[j] ^= 1;
      }
      break;
    case 2:  // j mod 3 = 0
      for (int i = 0; i < side; ++i) {
        std::uint8_t* row = cells + static_cast<std::size_t>(i) * side;
        for (int j = 0; j < side; j += 3)
          row[j] ^= 1;
      }
      break;
    case 3:  // (i + j) mod 3 = 0
      for (int i = 0; i < side; ++i) {
        std::uint8_t* row = cells + static_cast<std::size_t>(i) * side;
        for (int j = (3 - i % 3) % 3; j < side; j += 3)
          row[j] ^= 1;
      }
      break;
    case 4:  // (i \ 2 + j \ 3) mod 2 = 0: runs of three columns, shifted by three every 2 rows
      for (int i = 0; i < side; ++i) {
        std::uint8_t* row = cells + static_cast<std::size_t>(i) * side;
        for (int j = ((i / 2) % 2) * 3; j < side; j += 6) {
          row[j] ^= 1;
          if (j + 1 < side) row[j + 1] ^= 1;
          if (j + 2 < side) row[j + 2] ^= 1;
        }
      }
      break;
    default: {  // 5, 6, 7: conditions on i * j and i + j, periodic in 6 x 6
      std::array<unsigned, 6> tile{};
      for (int i = 0; i < 6; ++i)
        tile[i] = SixBySixRow(pattern, i);
      for (int i = 0; i < side; ++i) {
        std::uint8_t* row = cells + static_cast<std::size_t>(i) * side;
        const unsigned bits = tile[i % 6];
        for (int j = 0, k = 0; j < side; ++j) {
          row[j] ^= static_cast<std::uint8_t>((bits >> k) & 1u);
          if (++k == 6) k = 0;
        }
      }
      break;
    }
  }
  return pattern;
}

}  // namespace pelorim::detail
