// SPDX-License-Identifier: MIT
#include "encoder/rmqr_tables.h"

namespace pelorim::detail {

namespace {

// ISO/IEC 23941, Table 2: the alignment-pattern centre columns of each width.
constexpr std::array<int, 1> kColumns43{21};
constexpr std::array<int, 2> kColumns59{19, 39};
constexpr std::array<int, 2> kColumns77{25, 51};
constexpr std::array<int, 3> kColumns99{23, 49, 75};
constexpr std::array<int, 4> kColumns139{27, 55, 83, 111};

}  // namespace

// The spans view arrays of static storage duration, so callers may keep them.
std::span<const int> RmqrAlignmentColumns(int width) {
  switch (width) {
    case 43:
      return kColumns43;
    case 59:
      return kColumns59;
    case 77:
      return kColumns77;
    case 99:
      return kColumns99;
    case 139:
      return kColumns139;
    default:
      return {};
  }
}

BlockLayout RmqrBlockLayout(int size, int level) {
  const RmqrCapacity& s = RmqrCapacityOf(size);
  BlockLayout layout;
  layout.blocks = level == kLevelH ? s.blocks_h : s.blocks_m;
  layout.total_codewords = s.codewords;
  layout.data_codewords = RmqrDataCodewords(size, level);
  // Size 22 at level M has 166 codewords, 106 of them data, in 3 blocks: (166 - 106) / 3 = 20 for
  // error correction in each block.
  layout.ec_per_block = (layout.total_codewords - layout.data_codewords) / layout.blocks;
  // Rounded up, so it is the length of the longest block: (106 + 2) / 3 = 36 for size 22 at level
  // M.
  layout.long_data = (layout.data_codewords + layout.blocks - 1) / layout.blocks;
  const int r = layout.data_codewords % layout.blocks;
  // There r is 1, giving 2 short blocks of 35 and one long of 36, 106 in all. Without the test for
  // 0, an even split would count every block as short.
  layout.short_blocks = r == 0 ? 0 : layout.blocks - r;
  return layout;
}

ModeTable RmqrModeTable(int size) {
  const RmqrCapacity& s = RmqrCapacityOf(size);
  ModeTable table;
  table.indicator_bits = 3;
  // Indexed by SegmentMode: byte, numeric, alphanumeric, Kanji.
  table.indicator = {0b011, 0b001, 0b010, 0b100};
  // RmqrCapacity lists numeric first, but this order must match the indicators above.
  table.count_width = {s.byte_bits, s.numeric_bits, s.alphanumeric_bits, s.kanji_bits};
  return table;
}

}  // namespace pelorim::detail
