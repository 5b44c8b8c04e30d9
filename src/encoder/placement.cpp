// SPDX-License-Identifier: MIT
#include "encoder/placement.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <string>

#include "bits/swar.h"
#include "encoder/tables.h"

namespace pelorim::detail {

using bits::kLowBitOfEachByte;
using bits::LeadingBytes;
using bits::Load8;
using bits::Store8;
namespace {

void CheckSizes(std::size_t matrix_size, std::size_t layer_size, int version, const char* what) {
  if (version < kMinVersion || version > kMaxVersion) {
    throw std::invalid_argument(std::string(what) + ": version outside 1 ... 40");
  }
  const auto n = static_cast<std::size_t>(SymbolSize(version));
  const auto stride = static_cast<std::size_t>(MatrixStride(version));
  if (matrix_size < stride * stride || layer_size < n * n) {
    throw std::invalid_argument(std::string(what) + ": module matrix or data layer too small");
  }
}

}  // namespace

namespace {

// The placement walk of placement.h, a column pair and up to four rows at a time: a faster form of
// the plain one-module-at-a-time DataModuleOrder (encoder/codeword_layout.h), which it must follow
// exactly; Placement.FastWalkFollowsDataModuleOrder compares the two for every version.

// The two stream entries at bits, the first for the right cell, as the 16 bits of a (left, right)
// cell pair in memory: the walk takes the right cell of a pair first, but memory holds the left
// cell (the lower x) first, so the two entries change places.
inline std::uint16_t SwappedPair(const std::uint8_t* bits) {
  std::uint16_t pair;
  std::memcpy(&pair, bits, sizeof pair);
  return static_cast<std::uint16_t>(pair << 8 | pair >> 8);
}

inline void Store2(std::uint8_t* cells, std::uint16_t pair) {
  std::memcpy(cells, &pair, sizeof pair);
}

// Walks one column pair through its n rows, from the row of m and l (the pair's right cells in
// the matrix and the layer) in steps m_step and l_step: every free cell receives the next entry
// of bits, every other cell 0. Returns the entries taken; bits must hold that many.
int WalkPair(const std::uint8_t* m, std::uint8_t* l, std::ptrdiff_t m_step, std::ptrdiff_t l_step,
             int n, const std::uint8_t* bits) {
  const std::uint8_t* const start = bits;
  // One cell pair of a row: both free (the common case) takes two entries at once.
  auto row = [&](const std::uint8_t* mr, std::uint8_t* lr) {
    std::uint16_t cells;
    std::memcpy(&cells, mr - 1, sizeof cells);
    if (cells == 0) {
      Store2(lr - 1, SwappedPair(bits));
      bits += 2;
      return;
    }
    const unsigned right_free = mr[0] == 0 ? 1 : 0;
    const unsigned left_free = mr[-1] == 0 ? 1 : 0;
    if ((right_free | left_free) == 0) {
      Store2(lr - 1, 0);
      return;
    }
    // One cell free: 0u - free is all ones for a free cell and 0 for a function cell, so a free
    // cell gets the next entry and a function cell 0, and the stream moves on only past a free
    // cell.
    lr[0] = static_cast<std::uint8_t>(bits[0] & (0u - right_free));
    bits += right_free;
    lr[-1] = static_cast<std::uint8_t>(bits[0] & (0u - left_free));
    bits += left_free;
  };
  int r = 0;
  // Four rows at a time while all eight cells are free: 8 entries, no test per row.
  for (; r + 4 <= n; r += 4, m += 4 * m_step, l += 4 * l_step) {
    std::uint16_t c0, c1, c2, c3;
    std::memcpy(&c0, m - 1, sizeof c0);
    std::memcpy(&c1, m - 1 + m_step, sizeof c1);
    std::memcpy(&c2, m - 1 + 2 * m_step, sizeof c2);
    std::memcpy(&c3, m - 1 + 3 * m_step, sizeof c3);
    if ((c0 | c1 | c2 | c3) == 0) {
      Store2(l - 1, SwappedPair(bits));
      Store2(l - 1 + l_step, SwappedPair(bits + 2));
      Store2(l - 1 + 2 * l_step, SwappedPair(bits + 4));
      Store2(l - 1 + 3 * l_step, SwappedPair(bits + 6));
      bits += 8;
      continue;
    }
    row(m, l);
    row(m + m_step, l + l_step);
    row(m + 2 * m_step, l + 2 * l_step);
    row(m + 3 * m_step, l + 3 * l_step);
  }
  for (; r < n; ++r, m += m_step, l += l_step)
    row(m, l);
  return static_cast<int>(bits - start);
}

}  // namespace

void PlaceCodewords(std::span<const std::uint8_t> matrix, std::span<std::uint8_t> layer,
                    std::span<const std::uint8_t> codeword_stream, int version) {
  CheckSizes(matrix.size(), layer.size(), version, "PlaceCodewords");
  const int n = SymbolSize(version);
  const int stride = MatrixStride(version);
  const int total_bits = CodewordCount(version) * 8;
  if (codeword_stream.size() < static_cast<std::size_t>(total_bits)) {
    throw std::invalid_argument("PlaceCodewords: codeword stream shorter than 8 * T bits");
  }
  // Cleared first: column 6, the vertical timing pattern, belongs to no pair and stays 0.
  std::fill(layer.begin(), layer.begin() + static_cast<std::ptrdiff_t>(n) * n, std::uint8_t{0});
  // A pair takes at most 2n entries. Once fewer than that are left, the walk reads a copy of the
  // rest followed by 0s: it then needs no end test, and the free cells behind the last bit, the
  // remainder modules (at most 7), get 0.
  constexpr int kMaxSide = 4 * kMaxVersion + 17;
  std::array<std::uint8_t, 2 * kMaxSide + 8> tail{};
  const std::uint8_t* bits = codeword_stream.data();
  int left = total_bits;  // real entries left at bits
  bool in_tail = false;
  bool upward = true;
  // right = the right column of the pair: n-1, n-3, ..., 8, then 5, 3, 1 (column 6 is skipped).
  for (int right = n - 1; right >= 1; right -= 2) {
    if (right == 6) right = 5;
    if (left < 2 * n && !in_tail) {
      std::memcpy(tail.data(), bits, static_cast<std::size_t>(left));
      bits = tail.data();
      in_tail = true;
    }
    const int first = upward ? n - 1 : 0;
    const std::ptrdiff_t delta = upward ? -1 : 1;
    const std::uint8_t* m = matrix.data() + static_cast<std::ptrdiff_t>(first) * stride + right;
    std::uint8_t* l = layer.data() + static_cast<std::ptrdiff_t>(first) * n + right;
    const int taken = WalkPair(m, l, delta * stride, delta * n, n, bits);
    bits += taken;
    left -= taken;
    upward = !upward;
  }
}

void AssembleMatrix(std::span<std::uint8_t> matrix, std::span<const std::uint8_t> layer,
                    int version) {
  CheckSizes(matrix.size(), layer.size(), version, "AssembleMatrix");
  const int n = SymbolSize(version);
  const int stride = MatrixStride(version);
  const int whole = n - n % 8;
  // The last 1 ... 7 cells of a row (n is odd) go as one word too, whose bytes beyond the symbol
  // (the margin cells and perhaps the next row's first cells) are written back as they were. The
  // matrix always has such a word (three margin rows follow); the layer has none behind its last
  // row, whose end goes one cell at a time.
  const std::uint64_t end_cells = LeadingBytes(n - whole);
  for (int y = 0; y < n; ++y) {
    std::uint8_t* m = matrix.data() + static_cast<std::size_t>(y) * stride;
    const std::uint8_t* l = layer.data() + static_cast<std::size_t>(y) * n;
    // 8 cells at a time (module values 0, 1, 2; layer bits 0, 1): the low bit of function | data
    // is 1 for a dark function module and the layer's bit for a free one, and a light function
    // module (2, bit 1 set) clears it.
    auto merge = [](std::uint64_t function, std::uint64_t data) {
      return (function | data) & ~(function >> 1) & kLowBitOfEachByte;
    };
    int x = 0;
    for (; x < whole; x += 8)
      Store8(m + x, merge(Load8(m + x), Load8(l + x)));
    if (y + 1 < n) {
      const std::uint64_t function = Load8(m + x);
      Store8(m + x, (merge(function, Load8(l + x)) & end_cells) | (function & ~end_cells));
    } else {
      // The layer's last cells: no whole word behind them.
      for (; x < n; ++x) {
        const std::uint8_t v = m[x] != 0 ? m[x] : l[x];
        m[x] = v & 1;
      }
    }
  }
}

}  // namespace pelorim::detail
