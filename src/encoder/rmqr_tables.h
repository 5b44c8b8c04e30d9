// SPDX-License-Identifier: MIT
// Geometry and capacity of rectangular Micro QR Code (rMQR, ISO/IEC 23941): the 32 sizes R7x43
// ... R17x139, their alignment-pattern columns, codewords, error-correction blocks at levels M
// and H, and the character-count widths of each size. Internal to the encoder; exposed for tests.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "encoder/qr_code.h"
#include "encoder/segmentation.h"
#include "encoder/symbol_kind.h"
#include "encoder/tables.h"

namespace pelorim::detail {

// Sizes are the versions 1 ... 32 of kRmqrSizes (symbol_kind.h), in the order of ISO/IEC 23941,
// Table 1: by height, then by width (1 is R7x43, 32 is R17x139).

// The capacity of one size: its codewords, and per level (M, H) its data codewords and its
// blocks; the character-count widths of numeric, alphanumeric, byte and Kanji segments. ISO/IEC
// 23941, Table 3 (character count indicator) and Table 8 (error correction characteristics).
struct RmqrCapacity {
  std::uint8_t height;  // as in kRmqrSizes, to read the rows below by their names
  std::uint8_t width;
  std::uint8_t codewords;  // data and error correction together
  std::uint8_t data_m, blocks_m;
  std::uint8_t data_h, blocks_h;
  std::uint8_t numeric_bits, alphanumeric_bits, byte_bits, kanji_bits;
};

inline constexpr std::array<RmqrCapacity, kRmqrSizeCount> kRmqrCapacities{{
    // h  w  cw   M       H       count widths: numeric, alphanumeric, byte, Kanji
    {7, 43, 13, 6, 1, 3, 1, 4, 3, 3, 2},       {7, 59, 21, 12, 1, 7, 1, 5, 5, 4, 3},
    {7, 77, 32, 20, 1, 10, 1, 6, 5, 5, 4},     {7, 99, 44, 28, 1, 14, 1, 7, 6, 5, 5},
    {7, 139, 68, 44, 1, 24, 2, 7, 6, 6, 5},    {9, 43, 21, 12, 1, 7, 1, 5, 5, 4, 3},
    {9, 59, 33, 21, 1, 11, 1, 6, 5, 5, 4},     {9, 77, 49, 31, 1, 17, 2, 7, 6, 5, 5},
    {9, 99, 66, 42, 1, 22, 2, 7, 6, 6, 5},     {9, 139, 99, 63, 2, 33, 3, 8, 7, 6, 6},
    {11, 27, 15, 7, 1, 5, 1, 4, 4, 3, 2},      {11, 43, 31, 19, 1, 11, 1, 6, 5, 5, 4},
    {11, 59, 47, 31, 1, 15, 2, 7, 6, 5, 5},    {11, 77, 67, 43, 1, 23, 2, 7, 6, 6, 5},
    {11, 99, 89, 57, 2, 29, 2, 8, 7, 6, 6},    {11, 139, 132, 84, 2, 42, 3, 8, 7, 7, 6},
    {13, 27, 21, 12, 1, 7, 1, 5, 5, 4, 3},     {13, 43, 41, 27, 1, 13, 1, 6, 6, 5, 5},
    {13, 59, 60, 38, 1, 20, 2, 7, 6, 6, 5},    {13, 77, 85, 53, 2, 29, 2, 7, 7, 6, 6},
    {13, 99, 113, 73, 2, 35, 3, 8, 7, 7, 6},   {13, 139, 166, 106, 3, 54, 4, 8, 8, 7, 7},
    {15, 43, 51, 33, 1, 15, 2, 7, 6, 6, 5},    {15, 59, 74, 48, 1, 26, 2, 7, 7, 6, 5},
    {15, 77, 103, 67, 2, 31, 3, 8, 7, 7, 6},   {15, 99, 136, 88, 2, 48, 4, 8, 7, 7, 6},
    {15, 139, 199, 127, 3, 69, 5, 9, 8, 7, 7}, {17, 43, 61, 39, 1, 21, 2, 7, 6, 6, 5},
    {17, 59, 88, 56, 2, 28, 2, 8, 7, 6, 6},    {17, 77, 122, 78, 2, 38, 3, 8, 7, 7, 6},
    {17, 99, 160, 100, 3, 56, 4, 8, 8, 7, 6},  {17, 139, 232, 152, 4, 76, 6, 9, 8, 8, 7},
}};

// The capacity of size 1 ... 32 (unchecked).
constexpr const RmqrCapacity& RmqrCapacityOf(int size) {
  return kRmqrCapacities[static_cast<std::size_t>(size - 1)];
}

// The modules of size 1 ... 32 (unchecked).
constexpr GridSize RmqrGrid(int size) {
  return kRmqrSizes[static_cast<std::size_t>(size - 1)];
}

// Columns of the alignment patterns' centres for a symbol width (ISO/IEC 23941, Table 2; none
// for width 27): each is a 3 x 3 pattern on the top and on the bottom edge, joined by a vertical
// timing pattern. Empty for a width that is none of the six.
std::span<const int> RmqrAlignmentColumns(int width);

// The block structure of size (1 ... 32) at level kLevelM or kLevelH, in the form of QR Code's
// (tables.h): the short blocks first, then the long ones with one data codeword more, every block
// with the same number of error-correction codewords.
BlockLayout RmqrBlockLayout(int size, int level);

// Data codewords of size (1 ... 32) at level kLevelM or kLevelH.
constexpr int RmqrDataCodewords(int size, int level) {
  const RmqrCapacity& s = RmqrCapacityOf(size);
  return level == kLevelH ? s.data_h : s.data_m;
}

// The segment headers of size (1 ... 32): the 3-bit mode indicators of ISO/IEC 23941 (Table 2:
// numeric 001, alphanumeric 010, byte 011, Kanji 100) and the size's count widths.
ModeTable RmqrModeTable(int size);

}  // namespace pelorim::detail
