// SPDX-License-Identifier: MIT
#include "encoder/format_info.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "encoder/function_patterns.h"
#include "encoder/tables.h"

namespace pelorim::detail {
namespace {

// Remainder of a GF(2) polynomial division, bit by bit from the top: a reference that does not
// share PolyShiftMod's shift-and-reduce form.
int Gf2Remainder(int word, int poly) {
  // Find the index of the highest set bit of poly, 10 for 0x537 and 12 for 0x1F25; the remainder
  // then fits in that many bits.
  int degree = 0;
  while ((poly >> (degree + 1)) != 0)
    ++degree;
  // Bit 30 is the highest value bit of a non-negative int, so the shifted poly never reaches the
  // sign bit. Each XOR clears the current bit and changes only lower ones. For example, 0x400 with
  // 0x537 is reduced once, to 0x137.
  for (int bit = 30; bit >= degree; --bit) {
    if ((word >> bit) & 1) word ^= poly << (bit - degree);
  }
  return word;
}

// Version information words, ISO/IEC 18004 Table D.1 (versions 7 ... 40).
constexpr std::array<int, 34> kStandardVersionWords{
    0x07C94, 0x085BC, 0x09A99, 0x0A4D3, 0x0BBF6, 0x0C762, 0x0D847, 0x0E60D, 0x0F928,
    0x10B78, 0x1145D, 0x12A17, 0x13532, 0x149A6, 0x15683, 0x168C9, 0x177EC, 0x18EC4,
    0x191E1, 0x1AFAB, 0x1B08E, 0x1CC1A, 0x1D33F, 0x1ED75, 0x1F250, 0x209D5, 0x216F0,
    0x228BA, 0x2379F, 0x24B0B, 0x2542E, 0x26A64, 0x27541, 0x28C69};

// Format information words after the 0x5412 mask, ISO/IEC 18004 Table C.1, by level L, M, Q, H
// and mask pattern 0 ... 7.
constexpr std::array<std::array<int, 8>, 4> kStandardFormatWords{{
    {0x77C4, 0x72F3, 0x7DAA, 0x789D, 0x662F, 0x6318, 0x6C41, 0x6976},
    {0x5412, 0x5125, 0x5E7C, 0x5B4B, 0x45F9, 0x40CE, 0x4F97, 0x4AA0},
    {0x355F, 0x3068, 0x3F31, 0x3A06, 0x24B4, 0x2183, 0x2EDA, 0x2BED},
    {0x1689, 0x13BE, 0x1CE7, 0x19D0, 0x0762, 0x0255, 0x0D0C, 0x083B},
}};

TEST(PolyShiftMod, CountZeroReturnsTheValue) {
  // With no shift steps nothing is reduced, and a negative count must behave like zero.
  EXPECT_EQ(PolyShiftMod(13, 0x537, 0x400, 0), 13);
  EXPECT_EQ(PolyShiftMod(13, 0x537, 0x400, -2), 13);
}

TEST(PolyShiftMod, MatchesLongDivision) {
  // Covers all inputs the format word can have: 5 data bits, which 10 shift steps extend to 15.
  // The second loop does the same for the 6-bit version number and 18 bits.
  for (int value = 0; value < 32; ++value) {
    EXPECT_EQ(PolyShiftMod(value, 0x537, 0x400, 10), Gf2Remainder(value << 10, 0x537)) << value;
  }
  for (int value = 0; value < 64; ++value) {
    EXPECT_EQ(PolyShiftMod(value, 0x1F25, 0x1000, 12), Gf2Remainder(value << 12, 0x1F25)) << value;
  }
}

TEST(VersionInformation, WordsOfTheStandard) {
  EXPECT_EQ(VersionWord(7), 0x07C94);
  EXPECT_EQ(VersionWord(40), 0x28C69);
  for (int v = 7; v <= 40; ++v) {
    SCOPED_TRACE(v);
    const int word = VersionWord(v);
    EXPECT_EQ(word, kStandardVersionWords[v - 7]);
    // The version stays readable in the top six bits, and the low 12 hold the remainder that makes
    // the whole word divisible by 0x1F25.
    EXPECT_EQ(word >> 12, v);
    EXPECT_EQ(Gf2Remainder(word, 0x1F25), 0);  // a codeword of the BCH(18, 6) code
  }
}

TEST(FormatInformation, WordsOfTheStandard) {
  // Level 2 with pattern 0 has all data bits zero, so its remainder is zero too and the word is
  // the bare mask.
  EXPECT_EQ(FormatWord(2, 0), 0x5412);
  EXPECT_EQ(FormatWord(1, 0), 0x77C4);
  EXPECT_EQ(FormatWord(1, 4), 0x662F);
  EXPECT_EQ(FormatWord(3, 7), 0x2BED);
  EXPECT_EQ(FormatWord(4, 5), 0x0255);
  // The indicator bits do not follow the level number, hence the lookup by level - 1.
  const std::array<int, 4> indicators{0b01, 0b00, 0b11, 0b10};  // L M Q H, Table 12
  for (int level = 1; level <= 4; ++level) {
    for (int pattern = 0; pattern < 8; ++pattern) {
      SCOPED_TRACE(::testing::Message() << "level " << level << " pattern " << pattern);
      const int word = FormatWord(level, pattern);
      EXPECT_EQ(word, kStandardFormatWords[level - 1][pattern]);
      // The mask must come off first, because only the unmasked word is divisible by 0x537. Level
      // 3 with pattern 7 gives 0x2BED ^ 0x5412 = 0x7FFF, whose top five bits are 31 = 0b11 << 3 |
      // 7.
      const int unmasked = word ^ 0x5412;
      EXPECT_EQ(unmasked >> 10, indicators[level - 1] << 3 | pattern);
      EXPECT_EQ(Gf2Remainder(unmasked, 0x537), 0);  // a codeword of the BCH(15, 5) code
    }
  }
}

// A stride x stride buffer with one starting value in every cell. stride has to stay declared
// before cells, since members are initialised in declaration order and cells is sized from it.
struct Matrix {
  int n, stride;
  std::vector<std::uint8_t> cells;
  explicit Matrix(int version, std::uint8_t fill)
      : n(SymbolSize(version)),
        stride(MatrixStride(version)),
        cells(static_cast<std::size_t>(stride) * stride, fill) {}
  std::uint8_t At(int x, int y) const { return cells[static_cast<std::size_t>(y) * stride + x]; }
};

TEST(FormatInformation, ModulePositions) {
  for (int version : {1, 7, 40}) {
    for (int level = 1; level <= 4; ++level) {
      for (int pattern = 0; pattern < 8; ++pattern) {
        SCOPED_TRACE(::testing::Message() << version << " " << level << " " << pattern);
        // 9 is neither a bit value nor a module value, so a cell that no longer holds 9 has been
        // written.
        Matrix m(version, 9);
        WriteFormatInformation(m.cells, version, level, pattern);
        const int n = m.n;
        const int word = kStandardFormatWords[level - 1][pattern];
        auto bit = [&](int i) { return static_cast<std::uint8_t>((word >> i) & 1); };
        // ISO/IEC 18004, Figure 25: bit i of the word, 0 the least significant.
        const std::array<std::array<int, 2>, 15> first{{{8, 0},
                                                        {8, 1},
                                                        {8, 2},
                                                        {8, 3},
                                                        {8, 4},
                                                        {8, 5},
                                                        {8, 7},
                                                        {8, 8},
                                                        {7, 8},
                                                        {5, 8},
                                                        {4, 8},
                                                        {3, 8},
                                                        {2, 8},
                                                        {1, 8},
                                                        {0, 8}}};
        int written = 0;
        for (int i = 0; i < 15; ++i) {
          EXPECT_EQ(m.At(first[i][0], first[i][1]), bit(i)) << "first copy bit " << i;
          // Bits 0 to 7 run left along row 8 from the right edge, bits 8 to 14 down column 8 to
          // the bottom edge. In version 1 (n = 21) bit 0 is at (20, 8), bit 7 at (13, 8), bit 8 at
          // (8, 14) and bit 14 at (8, 20).
          const int x2 = i < 8 ? n - 1 - i : 8;
          const int y2 = i < 8 ? 8 : n - 15 + i;
          EXPECT_EQ(m.At(x2, y2), bit(i)) << "second copy bit " << i;
        }
        for (std::uint8_t cell : m.cells)
          written += cell != 9 ? 1 : 0;
        // Two copies of 15 bits on distinct cells. The count takes in the whole buffer, so a stray
        // write beyond the symbol's n columns or rows would show as well.
        EXPECT_EQ(written, 30);
        EXPECT_EQ(m.At(8, n - 8), 9);  // the dark module is left alone
        // Row 6 and column 6 belong to the timing patterns, which is why the first copy jumps from
        // 5 to 7 along column 8 and from 7 to 5 along row 8.
        EXPECT_EQ(m.At(8, 6), 9);
        EXPECT_EQ(m.At(6, 8), 9);
      }
    }
  }
}

TEST(VersionInformation, ModulePositionsOfVersion7) {
  Matrix m(7, 9);
  WriteVersionInformation(m.cells, 7);
  const int n = m.n;
  // Lower-left block: column j, row n-11+k holds bit 3j + k; the upper-right block mirrors it.
  for (int j = 0; j < 6; ++j) {
    for (int k = 0; k < 3; ++k) {
      const std::uint8_t b = (0x07C94 >> (3 * j + k)) & 1;
      EXPECT_EQ(m.At(j, n - 11 + k), b) << j << " " << k;
      EXPECT_EQ(m.At(n - 11 + k, j), b) << j << " " << k;
    }
  }
  // Fixed values that pin the direction of k without the loop's formula: 0x07C94 ends in binary
  // 100, so bit 0 is light and bit 2, two rows lower, is dark.
  EXPECT_EQ(m.At(0, n - 11), 0);
  EXPECT_EQ(m.At(0, n - 9), 1);
  int written = 0;
  for (std::uint8_t cell : m.cells)
    written += cell != 9 ? 1 : 0;
  // Two blocks of 18 bits that share no cell.
  EXPECT_EQ(written, 36);
}

TEST(VersionInformation, NoneBelowVersion7) {
  for (int v = 1; v <= 6; ++v) {
    Matrix m(v, 9);
    WriteVersionInformation(m.cells, v);
    for (std::uint8_t cell : m.cells)
      ASSERT_EQ(cell, 9) << v;
  }
}

TEST(FormatInformation, WritesOnlyReservedModules) {
  // Every module written by the format and version information was reserved by the function
  // patterns (value 2).
  for (int v : {1, 6, 7, 23, 40}) {
    SCOPED_TRACE(v);
    Matrix reserved(v, 0);
    DrawFunctionPatterns(reserved.cells, v);
    Matrix m(v, 9);
    WriteVersionInformation(m.cells, v);
    WriteFormatInformation(m.cells, v, 3, 5);
    int count = 0;
    for (std::size_t k = 0; k < m.cells.size(); ++k) {
      if (m.cells[k] == 9) continue;
      ++count;
      // Both matrices are built for the same version and so share one stride, which lets index k
      // name the same module in each. A write over a timing module or the dark module would find
      // kDarkFunction here, and one over data kFreeModule.
      EXPECT_EQ(reserved.cells[k], kLightFunction) << k;
    }
    // 36 version modules plus 30 format modules from version 7 on. Both go into the same matrix,
    // so an overlap between them would lower the sum.
    EXPECT_EQ(count, v >= 7 ? 66 : 30);
  }
}

TEST(FormatInformation, PositionTablesRefuseOtherVersions) {
  // Versions 1 to 6 are not in this list; for them WriteVersionInformation returns normally and
  // leaves the matrix untouched.
  for (int v : {0, 41, -1}) {
    SCOPED_TRACE(v);
    EXPECT_THROW(FormatInformationPositions(v), std::invalid_argument);
    EXPECT_THROW(VersionInformationPositions(v), std::invalid_argument);
  }
}

}  // namespace
}  // namespace pelorim::detail
