#include "encoder/placement.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "encoder/swar.h"
#include "encoder/tables.h"

namespace pelorim::detail {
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

void PlaceCodewords(std::span<const std::uint8_t> matrix, std::span<std::uint8_t> layer,
                    std::span<const std::uint8_t> codeword_stream, int version) {
  CheckSizes(matrix.size(), layer.size(), version, "PlaceCodewords");
  const int n = SymbolSize(version);
  const int stride = MatrixStride(version);
  const int total_bits = CodewordCount(version) * 8;
  if (codeword_stream.size() < static_cast<std::size_t>(total_bits)) {
    throw std::invalid_argument("PlaceCodewords: codeword stream shorter than 8 * T bits");
  }
  const std::uint8_t* const bits = codeword_stream.data();
  int k = 0;
  bool upward = true;
  // right = the right column of the pair: n-1, n-3, ..., 8, then 5, 3, 1 (column 6 is skipped).
  for (int right = n - 1; right >= 1; right -= 2) {
    if (right == 6) right = 5;
    const int first = upward ? n - 1 : 0;
    const int delta = upward ? -1 : 1;
    const std::uint8_t* m = matrix.data() + static_cast<std::ptrdiff_t>(first) * stride + right;
    std::uint8_t* l = layer.data() + static_cast<std::ptrdiff_t>(first) * n + right;
    const std::ptrdiff_t m_step = static_cast<std::ptrdiff_t>(delta) * stride;
    const std::ptrdiff_t l_step = static_cast<std::ptrdiff_t>(delta) * n;
    if (total_bits - k >= 2 * n) {
      // The pair cannot hold the last bit: no end test. Rows where both cells are free, the
      // common case, take two bits at once.
      for (int row = 0; row < n; ++row, m += m_step, l += l_step) {
        std::uint16_t both;
        std::memcpy(&both, m - 1, sizeof both);
        if (both == 0) {
          // bits[k] goes right (l[0]), bits[k + 1] left (l[-1]): the pair stored byte-swapped.
          std::uint16_t pair;
          std::memcpy(&pair, bits + k, sizeof pair);
          pair = static_cast<std::uint16_t>(pair << 8 | pair >> 8);
          std::memcpy(l - 1, &pair, sizeof pair);
          k += 2;
          continue;
        }
        if (m[0] == 0) l[0] = bits[k++];
        if (m[-1] == 0) l[-1] = bits[k++];
      }
    } else {
      for (int row = 0; row < n; ++row, m += m_step, l += l_step) {
        if (m[0] == 0) {
          l[0] = bits[k];
          if (++k == total_bits) return;
        }
        if (m[-1] == 0) {
          l[-1] = bits[k];
          if (++k == total_bits) return;
        }
      }
    }
    upward = !upward;
  }
}

void AssembleMatrix(std::span<std::uint8_t> matrix, std::span<const std::uint8_t> layer,
                    int version) {
  CheckSizes(matrix.size(), layer.size(), version, "AssembleMatrix");
  const int n = SymbolSize(version);
  const int stride = MatrixStride(version);
  const int whole = n - n % 8;
  for (int y = 0; y < n; ++y) {
    std::uint8_t* m = matrix.data() + static_cast<std::size_t>(y) * stride;
    const std::uint8_t* l = layer.data() + static_cast<std::size_t>(y) * n;
    int x = 0;
    // 8 cells at a time: the function value's low bit where the matrix is 1 or 2, else the
    // layer's bit (module values are 0, 1, 2; layer bits 0, 1).
    for (; x < whole; x += 8) {
      const std::uint64_t function = Load8(m + x);
      const std::uint64_t taken = (function | (function >> 1)) & kLowBitOfEachByte;
      const std::uint64_t data = Load8(l + x) & (taken ^ kLowBitOfEachByte);
      Store8(m + x, (function & kLowBitOfEachByte) | data);
    }
    for (; x < n; ++x) {
      const std::uint8_t v = m[x] != 0 ? m[x] : l[x];
      m[x] = v & 1;
    }
  }
}

}  // namespace pelorim::detail
