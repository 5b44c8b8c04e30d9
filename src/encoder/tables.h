// SPDX-License-Identifier: MIT
// Symbol geometry and capacity: sizes, module and codeword counts, error-correction block
// structure and alignment-pattern spacing of QR Code versions 1 to 40. Internal to the encoder;
// exposed for tests.
#pragma once

#include <array>
#include <cstdint>

namespace pelorim::detail {

inline constexpr int kMinVersion = 1;
inline constexpr int kMaxVersion = 40;

// Number of error-correction blocks per version (index version - 1) and level (index level - 1,
// L M Q H), both block sizes together. ISO/IEC 18004, Table 9 (error correction characteristics
// for QR Code), column "number of error correction blocks".
inline constexpr std::array<std::array<std::uint8_t, 4>, 40> kEcBlockCount{{
    {1, 1, 1, 1},     {1, 1, 1, 1},     {1, 1, 2, 2},     {1, 2, 2, 4},     {1, 2, 4, 4},
    {2, 4, 4, 4},     {2, 4, 6, 5},     {2, 4, 6, 6},     {2, 5, 8, 8},     {4, 5, 8, 8},
    {4, 5, 8, 11},    {4, 8, 10, 11},   {4, 9, 12, 16},   {4, 9, 16, 16},   {6, 10, 12, 18},
    {6, 10, 17, 16},  {6, 11, 16, 19},  {6, 13, 18, 21},  {7, 14, 21, 25},  {8, 16, 20, 25},
    {8, 17, 23, 25},  {9, 17, 23, 34},  {9, 18, 25, 30},  {10, 20, 27, 32}, {12, 21, 29, 35},
    {12, 23, 34, 37}, {12, 25, 34, 40}, {13, 26, 35, 42}, {14, 28, 38, 45}, {15, 29, 40, 48},
    {16, 31, 43, 51}, {17, 33, 45, 54}, {18, 35, 48, 57}, {19, 37, 51, 60}, {19, 38, 53, 63},
    {20, 40, 56, 66}, {21, 43, 59, 70}, {22, 45, 62, 74}, {24, 47, 65, 77}, {25, 49, 68, 81},
}};

// Error-correction codewords per block (c - k of the (c, k, r) entries), per version and level as
// above; the same for every block of a symbol. ISO/IEC 18004, Table 9.
inline constexpr std::array<std::array<std::uint8_t, 4>, 40> kEcCodewordsPerBlock{{
    {7, 10, 13, 17},  {10, 16, 22, 28}, {15, 26, 18, 22}, {20, 18, 26, 16}, {26, 24, 18, 22},
    {18, 16, 24, 28}, {20, 18, 18, 26}, {24, 22, 22, 26}, {30, 22, 20, 24}, {18, 26, 24, 28},
    {20, 30, 28, 24}, {24, 22, 26, 28}, {26, 22, 24, 22}, {30, 24, 20, 24}, {22, 24, 30, 24},
    {24, 28, 24, 30}, {28, 28, 28, 28}, {30, 26, 28, 28}, {28, 26, 26, 26}, {28, 26, 30, 28},
    {28, 26, 28, 30}, {28, 28, 30, 24}, {30, 28, 30, 30}, {30, 28, 30, 30}, {26, 28, 30, 30},
    {28, 28, 28, 30}, {30, 28, 30, 30}, {30, 28, 30, 30}, {30, 28, 30, 30}, {30, 28, 30, 30},
    {30, 28, 30, 30}, {30, 28, 30, 30}, {30, 28, 30, 30}, {30, 28, 30, 30}, {30, 28, 30, 30},
    {30, 28, 30, 30}, {30, 28, 30, 30}, {30, 28, 30, 30}, {30, 28, 30, 30}, {30, 28, 30, 30},
}};

// Distance between successive alignment-pattern centre coordinates, counted down from n - 7, per
// version (index version - 1); the last centre is always 6, wherever the steps end. Versions 1 to
// 6 hold 255 so that no second coordinate is produced. The five band rules give the centres of
// the alignment-pattern position table of ISO/IEC 18004, Annex E (Table E.1) for every version,
// as Tables.AlignmentStepGivesTheStandardCentres checks against the table typed in. A worked
// row: version 32 (n = 145) is in the band 28 ... 34, step (32 / 3) * 2 + 6 = 26, so the centres
// are 138, 112, 86, 60, 34 counted down from 145 - 7, then 6: Table E.1's 6, 34, 60, 86, 112, 138.
inline constexpr std::array<std::uint8_t, 40> kAlignmentStep = [] {
  std::array<std::uint8_t, 40> steps{};
  for (int v = 1; v <= 40; ++v) {
    int step = 255;
    if (v >= 35) {
      step = (v / 3) * 2 + 2;
    } else if (v >= 28) {
      step = (v / 3) * 2 + 6;
    } else if (v >= 21) {
      step = (v + 2) & ~1;
    } else if (v >= 14) {
      step = ((2 * v + 4) / 3) * 2;
    } else if (v >= 7) {
      step = 2 * v + 2;
    }
    steps[v - 1] = static_cast<std::uint8_t>(step);
  }
  return steps;
}();

// Modules per side, 4 * version + 17: 21 for version 1, 177 for version 40.
constexpr int SymbolSize(int version) {
  return 4 * version + 17;
}

// Row length of the module matrix: n + 3 = 4 * (version + 5), always a multiple of 4.
constexpr int MatrixStride(int version) {
  return SymbolSize(version) + 3;
}

// Alignment-pattern centre coordinates per axis, coordinate 6 included: 1 for version 1, then
// version / 7 + 2 (2 for versions 2 to 6, 7 for 35 to 40).
constexpr int AlignmentsPerSide(int version) {
  return version < 2 ? 1 : version / 7 + 2;
}

// Modules left for codewords and remainder bits once the function patterns and the format and
// version areas are taken out: 208 for version 1, 29648 for version 40.
constexpr int RawModuleCount(int version) {
  const int s = SymbolSize(version);
  // All modules less the three finders with separators, the two timing patterns, the format
  // areas and the always-dark module.
  int raw = s * (s - 2) - 191;
  const int a = AlignmentsPerSide(version);
  // The a^2 - 3 alignment patterns less the modules they share with the timing patterns.
  if (a >= 2) raw += (10 - 25 * a) * a + 55;
  // The two 6 x 3 version-information blocks (version 7 and up).
  if (a >= 3) raw -= 36;
  return raw;
}

// Data and error-correction codewords together: 26 for version 1, 3706 for version 40.
constexpr int CodewordCount(int version) {
  return RawModuleCount(version) / 8;
}

// Remainder modules after the last codeword: 0, 3, 4 or 7.
constexpr int RemainderModuleCount(int version) {
  return RawModuleCount(version) % 8;
}

// Error-correction blocks of version (1 ... 40) at level (1 ... 4).
constexpr int EcBlockCount(int version, int level) {
  return kEcBlockCount[version - 1][level - 1];
}

// Error-correction codewords of each block of version (1 ... 40) at level (1 ... 4).
constexpr int EcCodewordsPerBlock(int version, int level) {
  return kEcCodewordsPerBlock[version - 1][level - 1];
}

// Data codewords D of version (1 ... 40) at level (1 ... 4): 19 for 1-L, 1276 for 40-H.
constexpr int DataCodewordCount(int version, int level) {
  return CodewordCount(version) -
         EcBlockCount(version, level) * EcCodewordsPerBlock(version, level);
}

// The block structure of one symbol: S short blocks of K - 1 data codewords, then B - S long
// blocks of K, each with E error-correction codewords.
struct BlockLayout {
  int blocks = 0;           // B
  int ec_per_block = 0;     // E
  int total_codewords = 0;  // T
  int data_codewords = 0;   // D = T - B * E
  int long_data = 0;        // K = ceil(D / B)
  int short_blocks = 0;     // S = B - (D mod B), or 0 when B divides D
};

constexpr BlockLayout BlockLayoutOf(int version, int level) {
  BlockLayout layout;
  layout.blocks = EcBlockCount(version, level);
  layout.ec_per_block = EcCodewordsPerBlock(version, level);
  layout.total_codewords = CodewordCount(version);
  layout.data_codewords = layout.total_codewords - layout.blocks * layout.ec_per_block;
  layout.long_data = (layout.data_codewords + layout.blocks - 1) / layout.blocks;
  const int r = layout.data_codewords % layout.blocks;
  layout.short_blocks = r == 0 ? 0 : layout.blocks - r;
  return layout;
}

// Position in the interleaved codeword sequence (ISO/IEC 18004, 7.6) of data codeword j of block h:
// column by column over the blocks, the last column (j = K - 1) only in the long blocks.
constexpr int DataCodewordPosition(const BlockLayout& layout, int h, int j) {
  return j < layout.long_data - 1
             ? h + j * layout.blocks
             : (layout.long_data - 1) * layout.blocks + (h - layout.short_blocks);
}

// Position of error-correction codeword m of block h: behind all data codewords, column by column.
constexpr int EcCodewordPosition(const BlockLayout& layout, int h, int m) {
  return layout.data_codewords + h + m * layout.blocks;
}

}  // namespace pelorim::detail
