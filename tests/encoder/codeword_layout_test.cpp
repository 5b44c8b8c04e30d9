// SPDX-License-Identifier: MIT
#include "encoder/codeword_layout.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace pelorim {
namespace {

TEST(CodewordLayout, Version1StartsInTheBottomRightCornerAndEndsBesideTheLowerLeftFinder) {
  // ISO/IEC 18004, Figure 13: codeword 0 fills the bottom-right 2 x 4 block upward, right module
  // first; 26 codewords fill all 208 data modules (no remainder); the walk ends in the leftmost
  // pair, downward, at row 12 just above the lower-left finder's separator.
  const std::vector<ModulePosition> order = DataModuleOrder(1);
  ASSERT_EQ(order.size(), 208u);
  const std::vector<ModulePosition> first{{20, 20}, {19, 20}, {20, 19}, {19, 19},
                                          {20, 18}, {19, 18}, {20, 17}, {19, 17}};
  EXPECT_EQ(std::vector<ModulePosition>(order.begin(), order.begin() + 8), first);
  EXPECT_EQ(order.back(), (ModulePosition{0, 12}));
}

TEST(CodewordLayout, Version5QInterleavesFourBlocksOfTwoSizes) {
  // ISO/IEC 18004, Table 9: 5-Q has two blocks of 15 data codewords and two of 16, each with 18
  // error-correction codewords: 134 in all. The data go column by column over the blocks, the
  // last column (codewords 60 and 61) only in the two long blocks; then the error correction.
  const CodewordBlocks blocks = CodewordBlocksOf(5, 3);
  EXPECT_EQ(blocks.blocks, 4);
  EXPECT_EQ(blocks.ec_per_block, 18);
  ASSERT_EQ(blocks.codeword_block.size(), 134u);
  const std::vector<int> start(blocks.codeword_block.begin(), blocks.codeword_block.begin() + 5);
  EXPECT_EQ(start, (std::vector<int>{0, 1, 2, 3, 0}));
  EXPECT_EQ(blocks.codeword_block[59], 3);
  EXPECT_EQ(blocks.codeword_block[60], 2);
  EXPECT_EQ(blocks.codeword_block[61], 3);
  EXPECT_EQ(blocks.codeword_block[62], 0);
  EXPECT_EQ(blocks.codeword_block[133], 3);
}

TEST(CodewordLayout, OutOfRangeThrows) {
  EXPECT_THROW(DataModuleOrder(0), std::invalid_argument);
  EXPECT_THROW(DataModuleOrder(41), std::invalid_argument);
  EXPECT_THROW(CodewordBlocksOf(0, 1), std::invalid_argument);
  EXPECT_THROW(CodewordBlocksOf(1, 0), std::invalid_argument);
  EXPECT_THROW(CodewordBlocksOf(1, 5), std::invalid_argument);
}

}  // namespace
}  // namespace pelorim
