// SPDX-License-Identifier: MIT
#include "encoder/rmqr_format_info.h"

#include <cstddef>
#include <stdexcept>

#include "encoder/format_info.h"
#include "encoder/rmqr_tables.h"

namespace pelorim::detail {

namespace {

// Generator of the (18, 6) BCH code, the same as QR Code's version information:
// x^12 + x^11 + x^10 + x^9 + x^8 + x^5 + x^2 + 1.
constexpr std::int32_t kFormatPoly = 0x1F25;
// This is the x^12 term of kFormatPoly as a bit, 1 << kRemainderBits, so the three constants must
// change together.
constexpr std::int32_t kFormatTopBit = 0x1000;
constexpr int kRemainderBits = 12;

constexpr RmqrModule At(int x, int y) {
  return {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y)};
}

// Bit 7 of size 1 (43 x 7), for example, goes to (9, 3) on the left and to (36, 3) on the right.
constexpr RmqrFormatPositions MakePositions(int size) {
  const int w = RmqrGrid(size).width;
  const int h = RmqrGrid(size).height;
  RmqrFormatPositions at;
  for (int i = 0; i < kRmqrFormatBits; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (i < 15) {
      at.left[k] = At(8 + i / 5, 1 + i % 5);
      at.right[k] = At(w - 8 + i / 5, h - 6 + i % 5);
    } else {
      // The last three bits run down a fourth column on the left but along a row on the right, so
      // the two copies are not shifted images of each other.
      at.left[k] = At(11, 1 + (i - 15));
      at.right[k] = At(w - 5 + (i - 15), h - 6);
    }
  }
  return at;
}

// Computed at compile time, so the references handed out below stay valid for the whole program.
// Entry size - 1 belongs to size.
constexpr std::array<RmqrFormatPositions, kRmqrSizeCount> kPositions = [] {
  std::array<RmqrFormatPositions, kRmqrSizeCount> all{};
  for (int size = 1; size <= kRmqrSizeCount; ++size)
    all[static_cast<std::size_t>(size - 1)] = MakePositions(size);
  return all;
}();

// RmqrGrid and the table index do not check their argument, so this must run before either sees a
// caller's size.
void CheckSize(int size) {
  if (size < 1 || size > kRmqrSizeCount) {
    throw std::invalid_argument("rMQR format information: size outside 1 ... 32");
  }
}

}  // namespace

std::int32_t RmqrFormatWord(int size, int level) {
  CheckSize(size);
  // Size 32 at level H gives 0x20 | 31 = 63, the largest 6-bit value. A level other than kLevelH
  // is encoded as M.
  const std::int32_t data = (level == kLevelH ? 0x20 : 0) | (size - 1);
  return data << kRemainderBits | PolyShiftMod(data, kFormatPoly, kFormatTopBit, kRemainderBits);
}

const RmqrFormatPositions& RmqrFormatInformationPositions(int size) {
  CheckSize(size);
  return kPositions[static_cast<std::size_t>(size - 1)];
}

void WriteRmqrFormatInformation(std::span<std::uint8_t> matrix, int size, int level) {
  // This lookup comes first because it also rejects a bad size, which RmqrGrid on the next line
  // would use unchecked.
  const RmqrFormatPositions& at = RmqrFormatInformationPositions(size);
  const auto w = static_cast<std::size_t>(RmqrGrid(size).width);
  if (matrix.size() != w * RmqrGrid(size).height) {
    throw std::invalid_argument("rMQR format information: matrix is not width x height");
  }
  const std::int32_t word = RmqrFormatWord(size, level);
  const std::int32_t left = word ^ kRmqrLeftFormatMask;
  const std::int32_t right = word ^ kRmqrRightFormatMask;
  for (int i = 0; i < kRmqrFormatBits; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // The cell is assigned, not XORed, so whatever placement left there does not matter.
    matrix[at.left[k].y * w + at.left[k].x] = static_cast<std::uint8_t>(left >> i & 1);
    matrix[at.right[k].y * w + at.right[k].x] = static_cast<std::uint8_t>(right >> i & 1);
  }
}

}  // namespace pelorim::detail
