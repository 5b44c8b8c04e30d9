// SPDX-License-Identifier: MIT
#include "encoder/tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <vector>

#include "encoder/qr_code.h"

namespace pelorim::detail {
namespace {

// Total codewords per version, ISO/IEC 18004 Table 1.
constexpr std::array<int, 40> kStandardTotalCodewords{
    26,   44,   70,   100,  134,  172,  196,  242,  292,  346,  404,  466,  532,  581,
    655,  733,  815,  901,  991,  1085, 1156, 1258, 1364, 1474, 1588, 1706, 1828, 1921,
    2051, 2185, 2323, 2465, 2611, 2761, 2876, 3034, 3196, 3362, 3532, 3706};

// Remainder bits per version, ISO/IEC 18004 Table 1: the modules left over once the codewords
// are placed.
constexpr std::array<int, 40> kStandardRemainderBits{0, 7, 7, 7, 7, 7, 0, 0, 0, 0, 0, 0, 0, 3,
                                                     3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 3,
                                                     3, 3, 3, 3, 3, 3, 0, 0, 0, 0, 0, 0};

// Data codewords per version and level (L, M, Q, H), ISO/IEC 18004 Table 7.
constexpr std::array<std::array<int, 4>, 40> kStandardDataCodewords{{
    {19, 16, 13, 9},          {34, 28, 22, 16},         {55, 44, 34, 26},
    {80, 64, 48, 36},         {108, 86, 62, 46},        {136, 108, 76, 60},
    {156, 124, 88, 66},       {194, 154, 110, 86},      {232, 182, 132, 100},
    {274, 216, 154, 122},     {324, 254, 180, 140},     {370, 290, 206, 158},
    {428, 334, 244, 180},     {461, 365, 261, 197},     {523, 415, 295, 223},
    {589, 453, 325, 253},     {647, 507, 367, 283},     {721, 563, 397, 313},
    {795, 627, 445, 341},     {861, 669, 485, 385},     {932, 714, 512, 406},
    {1006, 782, 568, 442},    {1094, 860, 614, 464},    {1174, 914, 664, 514},
    {1276, 1000, 718, 538},   {1370, 1062, 754, 596},   {1468, 1128, 808, 628},
    {1531, 1193, 871, 661},   {1631, 1267, 911, 701},   {1735, 1373, 985, 745},
    {1843, 1455, 1033, 793},  {1955, 1541, 1115, 845},  {2071, 1631, 1171, 901},
    {2191, 1725, 1231, 961},  {2306, 1812, 1286, 986},  {2434, 1914, 1354, 1054},
    {2566, 1992, 1426, 1096}, {2702, 2102, 1502, 1142}, {2812, 2216, 1582, 1222},
    {2956, 2334, 1666, 1276},
}};

// Alignment-pattern centre coordinates, ISO/IEC 18004 Annex E, Table E.1 (versions 2 ... 40).
const std::vector<std::vector<int>> kStandardAlignmentCentres{
    {6, 18},
    {6, 22},
    {6, 26},
    {6, 30},
    {6, 34},
    {6, 22, 38},
    {6, 24, 42},
    {6, 26, 46},
    {6, 28, 50},
    {6, 30, 54},
    {6, 32, 58},
    {6, 34, 62},
    {6, 26, 46, 66},
    {6, 26, 48, 70},
    {6, 26, 50, 74},
    {6, 30, 54, 78},
    {6, 30, 56, 82},
    {6, 30, 58, 86},
    {6, 34, 62, 90},
    {6, 28, 50, 72, 94},
    {6, 26, 50, 74, 98},
    {6, 30, 54, 78, 102},
    {6, 28, 54, 80, 106},
    {6, 32, 58, 84, 110},
    {6, 30, 58, 86, 114},
    {6, 34, 62, 90, 118},
    {6, 26, 50, 74, 98, 122},
    {6, 30, 54, 78, 102, 126},
    {6, 26, 52, 78, 104, 130},
    {6, 30, 56, 82, 108, 134},
    {6, 34, 60, 86, 112, 138},
    {6, 30, 58, 86, 114, 142},
    {6, 34, 62, 90, 118, 146},
    {6, 30, 54, 78, 102, 126, 150},
    {6, 24, 50, 76, 102, 128, 154},
    {6, 28, 54, 80, 106, 132, 158},
    {6, 32, 58, 84, 110, 136, 162},
    {6, 26, 54, 82, 110, 138, 166},
    {6, 30, 58, 86, 114, 142, 170},
};

// The expected sides follow 17 + 4 * version, so version 7 gives 17 + 28 = 45 and version 40 gives
// 17 + 160 = 177. For the stride the test fixes no value, just the rule that it is a multiple of 4
// in versions 1 to 40.
TEST(Tables, SymbolSize) {
  EXPECT_EQ(SymbolSize(1), 21);
  EXPECT_EQ(SymbolSize(2), 25);
  EXPECT_EQ(SymbolSize(7), 45);
  EXPECT_EQ(SymbolSize(40), 177);
  for (int v = 1; v <= 40; ++v)
    EXPECT_EQ(MatrixStride(v) % 4, 0) << "version " << v;
}

// The ranges meet without a gap, so versions 1 to 40 are each checked once. From version 2 on the
// count is version / 7 + 2 in integer division: 13 / 7 + 2 = 3, and 14 / 7 + 2 = 4. Version 1
// breaks that formula and must give 1.
TEST(Tables, AlignmentsPerSide) {
  struct Case {
    int first, last, count;
  };
  const Case cases[] = {{1, 1, 1},   {2, 6, 2},   {7, 13, 3}, {14, 20, 4},
                        {21, 27, 5}, {28, 34, 6}, {35, 40, 7}};
  for (const Case& c : cases) {
    for (int v = c.first; v <= c.last; ++v) {
      SCOPED_TRACE(v);
      EXPECT_EQ(AlignmentsPerSide(v), c.count);
    }
  }
}

// Raw modules are eight per codeword plus the remainder modules, which ties these numbers to the
// two tables above. Version 2 has 44 * 8 + 7 = 359, version 14 has 581 * 8 + 3 = 4651, and version
// 40 has 3706 * 8 = 29648 with nothing left over.
TEST(Tables, RawModuleCountWorkedValues) {
  struct Case {
    int version, raw;
  };
  const Case cases[] = {{1, 208}, {2, 359}, {7, 1568}, {14, 4651}, {21, 9252}, {40, 29648}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    EXPECT_EQ(RawModuleCount(c.version), c.raw);
  }
}

// Versions count from 1 and the arrays from 0, hence v - 1. The expected totals cover data and
// error-correction codewords together.
TEST(Tables, CodewordCountMatchesTheStandardForEveryVersion) {
  for (int v = 1; v <= 40; ++v) {
    SCOPED_TRACE(v);
    EXPECT_EQ(CodewordCount(v), kStandardTotalCodewords[v - 1]);
  }
}

// The remainder is what is left of the raw modules after division by 8: version 7 has 1568 = 196 *
// 8 and so 0, version 21 has 9252 = 1156 * 8 + 4 and so 4.
TEST(Tables, RemainderModules) {
  for (int v = 1; v <= 40; ++v) {
    SCOPED_TRACE(v);
    EXPECT_EQ(RemainderModuleCount(v), kStandardRemainderBits[v - 1]);
  }
}

// Levels run 1 to 4 in the order L, M, Q, H, which is also the column order of the table. These
// are not the two-bit level codes that a symbol carries in its format information, so the
// numbering must not be changed to match those.
TEST(Tables, DataCodewordsMatchTheStandardForEveryVersionAndLevel) {
  for (int v = 1; v <= 40; ++v) {
    for (int level = 1; level <= 4; ++level) {
      SCOPED_TRACE(::testing::Message() << "version " << v << " level " << level);
      EXPECT_EQ(DataCodewordCount(v, level), kStandardDataCodewords[v - 1][level - 1]);
    }
  }
}

// Both arrays are indexed by level - 1. They agree with the codeword tables: version 5 at level Q
// has 4 blocks of 18 error-correction codewords, 72 in all, which with 62 data codewords make the
// total of 134.
TEST(Tables, BlockCountsAndSizesOfTheWorkedVersions) {
  struct Case {
    int version;
    std::array<int, 4> blocks, ec;
  };
  const Case cases[] = {{1, {1, 1, 1, 1}, {7, 10, 13, 17}},
                        {5, {1, 2, 4, 4}, {26, 24, 18, 22}},
                        {40, {25, 49, 68, 81}, {30, 28, 30, 30}}};
  for (const Case& c : cases) {
    for (int level = 1; level <= 4; ++level) {
      SCOPED_TRACE(::testing::Message() << "version " << c.version << " level " << level);
      EXPECT_EQ(EcBlockCount(c.version, level), c.blocks[level - 1]);
      EXPECT_EQ(EcCodewordsPerBlock(c.version, level), c.ec[level - 1]);
    }
  }
}

TEST(Tables, BlockLayoutOfTheWorkedVersions) {
  // ISO/IEC 18004, Table 9: blocks B, error-correction codewords per block E, data codewords D,
  // data codewords of a long block K, short blocks S (the long blocks have one data codeword
  // more).
  struct Case {
    int version;
    int level;
    int blocks;
    int ec_per_block;
    int data_codewords;
    int long_data;
    int short_blocks;
  };
  // The three rows cover a mixed split and an even one. For 5-Q, 2 * 15 + 2 * 16 = 62; for 40-L,
  // 19 * 118 + 6 * 119 = 2956. In 1-M the data divides evenly, so there are no short blocks and
  // long_data is simply the size of the one block.
  const std::array<Case, 3> cases{{
      {5, kLevelQ, 4, 18, 62, 16, 2},
      {40, kLevelL, 25, 30, 2956, 119, 19},
      {1, kLevelM, 1, 10, 16, 16, 0},
  }};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "version " << c.version << " level " << c.level);
    const BlockLayout layout = BlockLayoutOf(c.version, c.level);
    EXPECT_EQ(layout.blocks, c.blocks);
    EXPECT_EQ(layout.ec_per_block, c.ec_per_block);
    EXPECT_EQ(layout.data_codewords, c.data_codewords);
    EXPECT_EQ(layout.long_data, c.long_data);
    EXPECT_EQ(layout.short_blocks, c.short_blocks);
    EXPECT_EQ(layout.total_codewords, c.data_codewords + c.blocks * c.ec_per_block);
  }
}

// With 4 blocks, codeword j of block h lies at 4 * j + h while both kinds of block still have
// data, so block 1 at j = 14 gives 57. In the last pass the two short blocks are skipped, which
// puts block 2 at 60 instead of 62. Error correction starts after the 62 data codewords and has no
// such gap: 62 + 4 * 17 + 3 = 133, the last of the 134 positions.
TEST(Tables, InterleavingOfVersion5Q) {
  const BlockLayout layout = BlockLayoutOf(5, 3);
  // First pass: the first codeword of blocks 0 ... 3; the fifteenth pass ends at 59; the last
  // pass holds only the sixteenth codewords of the long blocks 2 and 3.
  EXPECT_EQ(DataCodewordPosition(layout, 0, 0), 0);
  EXPECT_EQ(DataCodewordPosition(layout, 3, 0), 3);
  EXPECT_EQ(DataCodewordPosition(layout, 1, 14), 57);
  EXPECT_EQ(DataCodewordPosition(layout, 3, 14), 59);
  EXPECT_EQ(DataCodewordPosition(layout, 2, 15), 60);
  EXPECT_EQ(DataCodewordPosition(layout, 3, 15), 61);
  EXPECT_EQ(EcCodewordPosition(layout, 0, 0), 62);
  EXPECT_EQ(EcCodewordPosition(layout, 3, 17), 133);
}

// Counts how often each position is hit. The number of positions hit exactly once must equal the
// total, so a collision or a hole fails the test, and no codeword can overwrite another or leave a
// place unfilled.
TEST(Tables, InterleavingIsAPermutationForEveryVersionAndLevel) {
  for (int v = 1; v <= 40; ++v) {
    for (int level = 1; level <= 4; ++level) {
      SCOPED_TRACE(::testing::Message() << "version " << v << " level " << level);
      const BlockLayout layout = BlockLayoutOf(v, level);
      std::vector<int> seen(layout.total_codewords, 0);
      for (int h = 0; h < layout.blocks; ++h) {
        // Short blocks come first and end one codeword early. Asking for their missing last
        // codeword would count a position that belongs to another codeword.
        const int count = h < layout.short_blocks ? layout.long_data - 1 : layout.long_data;
        for (int j = 0; j < count; ++j)
          ++seen[DataCodewordPosition(layout, h, j)];
        for (int m = 0; m < layout.ec_per_block; ++m)
          ++seen[EcCodewordPosition(layout, h, m)];
      }
      EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), layout.total_codewords);
    }
  }
}

// Rebuilds the centre coordinates from one step per version and compares them with the standard's
// list, which starts at version 2 and is therefore indexed by v - 2.
TEST(Tables, AlignmentStepGivesTheStandardCentres) {
  // A step of 255 is larger than any symbol side, so the loop below stops after one centre:
  // version 6 has 41 - 7 = 34, and the next value is negative.
  for (int v = 1; v <= 6; ++v)
    EXPECT_EQ(kAlignmentStep[v - 1], 255) << "version " << v;
  for (int v = 2; v <= 40; ++v) {
    SCOPED_TRACE(v);
    if (v >= 7) {
      EXPECT_GE(kAlignmentStep[v - 1], 16);
      EXPECT_LE(kAlignmentStep[v - 1], 28);
    }
    // The first centre, 6, is put in by hand because the steps need not land on it. The set also
    // sorts the centres, which are produced from the far edge inwards, into the ascending order of
    // the list.
    std::set<int> centres{6};
    // Version 7 starts at 45 - 7 = 38 and with step 16 reaches 22, then 6, which is below 18 and
    // ends the loop. Version 32 with step 26 goes from 138 down to 34 and then to 8, which the
    // bound of 18 keeps out of the set.
    for (int c = SymbolSize(v) - 7; c >= 18; c -= kAlignmentStep[v - 1])
      centres.insert(c);
    const std::vector<int>& expected = kStandardAlignmentCentres[v - 2];
    EXPECT_EQ(std::vector<int>(centres.begin(), centres.end()), expected);
    EXPECT_EQ(static_cast<int>(expected.size()), AlignmentsPerSide(v));
  }
}

}  // namespace
}  // namespace pelorim::detail
