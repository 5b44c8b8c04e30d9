// SPDX-License-Identifier: MIT
// Compile-time checks that tie the capacity tables together. The tables themselves are constexpr
// and live in tables.h.
#include "encoder/tables.h"

namespace pelorim::detail {
namespace {

constexpr bool EveryBlockStructureIsSound() {
  for (int v = kMinVersion; v <= kMaxVersion; ++v) {
    int previous_ec_total = 0;
    for (int level = 1; level <= 4; ++level) {
      const BlockLayout layout = BlockLayoutOf(v, level);
      const int ec_total = layout.blocks * layout.ec_per_block;
      // Data and error-correction codewords together fill the raw modules but for the remainder.
      if ((layout.data_codewords + ec_total) * 8 + RemainderModuleCount(v) != RawModuleCount(v)) {
        return false;
      }
      // Every block carries data, and a block (data + parity) is a Reed-Solomon codeword over
      // GF(256), at most 255 symbols, which also fits the 256-entry block buffer.
      if (layout.data_codewords < layout.blocks || layout.long_data - 1 < 1) return false;
      if (layout.long_data + layout.ec_per_block > 255) return false;
      if (layout.short_blocks >= layout.blocks) return false;
      // Short and long blocks together hold exactly the data codewords.
      if (layout.short_blocks * (layout.long_data - 1) +
              (layout.blocks - layout.short_blocks) * layout.long_data !=
          layout.data_codewords) {
        return false;
      }
      // Each level protects strictly more codewords than the one below it.
      if (ec_total <= previous_ec_total) return false;
      previous_ec_total = ec_total;
    }
  }
  return true;
}

constexpr bool AlignmentStepsMatchTheCoordinateCount() {
  for (int v = 2; v <= kMaxVersion; ++v) {
    const int n = SymbolSize(v);
    const int step = kAlignmentStep[v - 1];
    // Counting down from n - 7 by the (even) step must give exactly the a - 1 centres other
    // than 6, all clear of the finder patterns.
    int count = 0;
    for (int c = n - 7; c >= 18; c -= step)
      ++count;
    if (count != AlignmentsPerSide(v) - 1) return false;
    if (v >= 7 && step % 2 != 0) return false;
  }
  for (int v = 1; v <= 6; ++v) {
    if (kAlignmentStep[v - 1] != 255) return false;
  }
  return true;
}

constexpr bool RemaindersAreStandard() {
  for (int v = kMinVersion; v <= kMaxVersion; ++v) {
    const int r = RemainderModuleCount(v);
    const int expected = v == 1    ? 0
                         : v <= 6  ? 7
                         : v <= 13 ? 0
                         : v <= 20 ? 3
                         : v <= 27 ? 4
                         : v <= 34 ? 3
                                   : 0;
    if (r != expected) return false;
  }
  return true;
}

static_assert(EveryBlockStructureIsSound());
static_assert(AlignmentStepsMatchTheCoordinateCount());
static_assert(RemaindersAreStandard());

// Worked values of ISO/IEC 18004 (Tables 1, 7 and 9, Annex E).
static_assert(RawModuleCount(1) == 208 && CodewordCount(1) == 26);
static_assert(RawModuleCount(7) == 1568 && CodewordCount(7) == 196);
static_assert(RawModuleCount(40) == 29648 && CodewordCount(40) == 3706);
static_assert(DataCodewordCount(1, 1) == 19 && DataCodewordCount(1, 2) == 16 &&
              DataCodewordCount(1, 3) == 13 && DataCodewordCount(1, 4) == 9);
static_assert(DataCodewordCount(5, 3) == 62);  // 5-Q: 2 blocks (33, 15) and 2 blocks (34, 16)
static_assert(DataCodewordCount(40, 1) == 2956 && DataCodewordCount(40, 4) == 1276);
static_assert(kAlignmentStep[7 - 1] == 16 && kAlignmentStep[32 - 1] == 26 &&
              kAlignmentStep[40 - 1] == 28);
// The widest stream the encoder writes (version 40, all codewords) fits the bit streams.
static_assert(CodewordCount(40) * 8 + 7 <= 32768);

}  // namespace
}  // namespace pelorim::detail
