#include "encoder/masks.h"

#include <array>
#include <stdexcept>

#include "encoder/swar.h"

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

// Every pattern repeats every 12 rows and every 24 columns (row periods 1, 2, 3, 4 and 6; column
// periods 1, 2, 3 and 6; 24 is also a multiple of the 8 bytes handled at a time).
constexpr int kTileRows = 12;
constexpr int kTileColumns = 24;
using Tile = std::array<std::array<std::uint8_t, kTileColumns>, kTileRows>;

template <typename Condition>
Tile TileOf(Condition inverted) {
  Tile tile{};
  for (int i = 0; i < kTileRows; ++i) {
    for (int j = 0; j < kTileColumns; ++j)
      tile[i][j] = inverted(i, j) ? 1 : 0;
  }
  return tile;
}

// One period of pattern as bytes 1 (invert) and 0, each pattern with its own loops.
Tile MakeTile(int pattern) {
  switch (pattern) {
    case 1:
      return TileOf([](int i, int) { return i % 2 == 0; });
    case 2:
      return TileOf([](int, int j) { return j % 3 == 0; });
    case 3:
      return TileOf([](int i, int j) { return (i + j) % 3 == 0; });
    case 4:
      return TileOf([](int i, int j) { return (i / 2 + j / 3) % 2 == 0; });
    case 5:
      return TileOf([](int i, int j) { return (i & j & 1) + (i * j) % 3 == 0; });
    case 6:
      return TileOf([](int i, int j) { return (((i & j) & 1) + (i * j) % 3) % 2 == 0; });
    case 7:
      return TileOf([](int i, int j) { return (((i ^ j) & 1) + (i * j) % 3) % 2 == 0; });
    default:
      return TileOf([](int i, int j) { return ((i ^ j) & 1) == 0; });
  }
}

}  // namespace

int ApplyMask(std::span<std::uint8_t> layer, int side, int mask) {
  const int pattern = (mask < 0 || mask > 7) ? 0 : mask;
  if (side <= 0) return pattern;
  if (layer.size() < static_cast<std::size_t>(side) * side) {
    throw std::invalid_argument("ApplyMask: layer smaller than side x side");
  }
  // The pattern is fixed before the loops: its one period is XORed onto the rows 8 cells at a
  // time, i the row and j the column.
  const Tile tile = MakeTile(pattern);
  const int whole = side - side % 8;
  for (int i = 0; i < side; ++i) {
    std::uint8_t* row = layer.data() + static_cast<std::size_t>(i) * side;
    const std::uint8_t* period = tile[i % kTileRows].data();
    int j = 0;
    for (int offset = 0; j < whole; j += 8) {
      Store8(row + j, Load8(row + j) ^ Load8(period + offset));
      offset = offset == kTileColumns - 8 ? 0 : offset + 8;
    }
    for (; j < side; ++j)
      row[j] ^= period[j % kTileColumns];
  }
  return pattern;
}

}  // namespace pelorim::detail
