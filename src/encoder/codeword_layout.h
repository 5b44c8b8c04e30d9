// SPDX-License-Identifier: MIT
// Where a symbol's codewords sit: the data modules of a version in the order of the placement walk
// (ISO/IEC 18004, 7.7.3), and the error-correction block of each codeword of the interleaved
// sequence (7.6). Both are written plainly, one module and one codeword at a time; they are the
// statement of the placement that everything else is checked against. The encoder's own walk
// (placement.cpp) is a faster form of DataModuleOrder, and
// Placement.FastWalkFollowsDataModuleOrder holds the two equal for every version.
#pragma once

#include <vector>

namespace pelorim {

// A module position: x the column, y the row, both from the top-left corner.
struct ModulePosition {
  int x = 0;
  int y = 0;
  friend bool operator==(const ModulePosition&, const ModulePosition&) = default;
};

// The modules of version (1 ... 40) that carry data, in the order the codeword bits fill them:
// two-module-wide columns from the right edge to the left, the vertical timing column 6 skipped,
// upward in the first pair, then downward and upward in turn; in each row of a pair the right
// module before the left; function patterns and the format and version areas passed over. Entry
// 8 * k + b carries bit 7 - b (most significant first) of codeword k of the interleaved sequence;
// the 0, 3, 4 or 7 entries behind the last codeword are the remainder modules.
// Throws std::invalid_argument for a version outside 1 ... 40.
std::vector<ModulePosition> DataModuleOrder(int version);

// The error-correction blocks of a symbol and the block of each of its codewords.
struct CodewordBlocks {
  int blocks = 0;                   // error-correction blocks
  int ec_per_block = 0;             // error-correction codewords of each block
  std::vector<int> codeword_block;  // per codeword of the interleaved sequence: its block, 0-based
};

// The blocks of version (1 ... 40) at level (1 ... 4): the short blocks first, then the long ones
// with one data codeword more, their codewords interleaved column by column, data before
// error correction. Throws std::invalid_argument for a version or level out of range.
CodewordBlocks CodewordBlocksOf(int version, int level);

}  // namespace pelorim
