// SPDX-License-Identifier: MIT
#include "encoder/masks.h"

#include <array>
#include <stdexcept>

#include "bits/swar.h"

namespace pelorim::detail {

using bits::LeadingBytes;
using bits::Load8;
using bits::Store8;

namespace {

// Every pattern repeats every 12 rows and every 24 columns (row periods 1, 2, 3, 4 and 6; column
// periods 1, 2, 3 and 6; 24 is also a multiple of the 8 bytes handled at a time).
constexpr int kTileRows = 12;
constexpr int kTileColumns = 24;
using Tile = std::array<std::array<std::uint8_t, kTileColumns>, kTileRows>;

// One period of a pattern as bytes 1 (invert) and 0.
constexpr Tile TileOf(int pattern) {
  Tile tile{};
  for (int i = 0; i < kTileRows; ++i) {
    for (int j = 0; j < kTileColumns; ++j)
      tile[i][j] = MaskCondition(pattern, i, j) ? 1 : 0;
  }
  return tile;
}

// The periods hold: over two periods each way, every cell equals its cell in the first tile.
static_assert([] {
  for (int pattern = 0; pattern < 8; ++pattern) {
    for (int i = 0; i < 2 * kTileRows; ++i) {
      for (int j = 0; j < 2 * kTileColumns; ++j) {
        if (MaskCondition(pattern, i, j) !=
            MaskCondition(pattern, i % kTileRows, j % kTileColumns)) {
          return false;
        }
      }
    }
  }
  return true;
}());

// One period of every pattern, built at compile time so that masking a small symbol costs no
// setup.
constexpr std::array<Tile, 8> kTiles{TileOf(0), TileOf(1), TileOf(2), TileOf(3),
                                     TileOf(4), TileOf(5), TileOf(6), TileOf(7)};

}  // namespace

int ApplyMask(std::span<std::uint8_t> layer, int side, int mask) {
  const int pattern = (mask < 0 || mask > 7) ? 0 : mask;
  if (side <= 0) return pattern;
  const std::size_t cells = static_cast<std::size_t>(side) * static_cast<std::size_t>(side);
  if (layer.size() < cells) {
    throw std::invalid_argument("ApplyMask: layer smaller than side x side");
  }
  // The pattern is fixed before the loops: its one period is XORed onto the rows 8 cells at a
  // time, i the row and j the column, 24 columns (one period, three words) per step. The last
  // 1 ... 23 cells of a row take whole words too, their bytes beyond the row cleared, so that the
  // cells after the row are XORed with 0; only where those words would pass the end of the layer
  // the cells go one at a time.
  const Tile& tile = kTiles[static_cast<std::size_t>(pattern)];
  const int blocks = side / kTileColumns;
  const int rest = side % kTileColumns;
  const int rest_start = blocks * kTileColumns;
  const int rest_words = (rest + 7) / 8;
  const std::array<std::uint64_t, 3> rest_bytes{LeadingBytes(rest), LeadingBytes(rest - 8),
                                                LeadingBytes(rest - 16)};
  std::uint8_t* row = layer.data();
  std::size_t rest_end = static_cast<std::size_t>(rest_start + 8 * rest_words);
  for (int i = 0, phase = 0; i < side;
       ++i, row += side, rest_end += static_cast<std::size_t>(side)) {
    const std::uint8_t* period = tile[static_cast<std::size_t>(phase)].data();
    phase = phase == kTileRows - 1 ? 0 : phase + 1;
    std::uint8_t* cell = row;
    for (int b = 0; b < blocks; ++b, cell += kTileColumns) {
      Store8(cell, Load8(cell) ^ Load8(period));
      Store8(cell + 8, Load8(cell + 8) ^ Load8(period + 8));
      Store8(cell + 16, Load8(cell + 16) ^ Load8(period + 16));
    }
    if (rest == 0) continue;
    if (rest_end > layer.size()) {
      for (int t = 0; t < rest; ++t)
        cell[t] ^= period[t];
      continue;
    }
    switch (rest_words) {
      case 3:
        Store8(cell + 16, Load8(cell + 16) ^ (Load8(period + 16) & rest_bytes[2]));
        [[fallthrough]];
      case 2:
        Store8(cell + 8, Load8(cell + 8) ^ (Load8(period + 8) & rest_bytes[1]));
        [[fallthrough]];
      default:
        Store8(cell, Load8(cell) ^ (Load8(period) & rest_bytes[0]));
    }
  }
  return pattern;
}

}  // namespace pelorim::detail
