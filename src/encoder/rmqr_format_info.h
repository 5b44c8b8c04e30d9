// SPDX-License-Identifier: MIT
// The format information of an rMQR symbol (ISO/IEC 23941, 7.9): 18 bits, the level and the size
// protected by the (18, 6) BCH code, in two copies masked differently, one beside the finder and
// one beside the sub-finder. Internal to the encoder; exposed for tests.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace pelorim::detail {

inline constexpr int kRmqrFormatBits = 18;

// The 18-bit format word of size (1 ... 32) at level (kLevelM or kLevelH), unmasked: the level
// bit (0 M, 1 H), the size number less 1 in 5 bits, then the 12-bit BCH remainder.
std::int32_t RmqrFormatWord(int size, int level);

// The two masks, so that neither copy is ever all light: the copy beside the finder is XORed
// with kRmqrLeftFormatMask, the one beside the sub-finder with kRmqrRightFormatMask.
inline constexpr std::int32_t kRmqrLeftFormatMask = 0x1FAB2;
inline constexpr std::int32_t kRmqrRightFormatMask = 0x20A7B;

struct RmqrModule {
  std::uint8_t x = 0;
  std::uint8_t y = 0;
};

// Where bit i (0 the least significant) of each masked copy goes: left[i] right of the finder
// (three columns of five from column 8 down from row 1, then column 11, rows 1 to 3), right[i]
// left of and above the sub-finder (three columns of five from column width - 8 down from row
// height - 6, then row height - 6, columns width - 5 to width - 3).
struct RmqrFormatPositions {
  std::array<RmqrModule, kRmqrFormatBits> left;
  std::array<RmqrModule, kRmqrFormatBits> right;
};

// The positions of size 1 ... 32; throws std::invalid_argument for another.
const RmqrFormatPositions& RmqrFormatInformationPositions(int size);

// Writes both masked copies of the format word into matrix (width x height, x fastest): 1 dark,
// 0 light.
void WriteRmqrFormatInformation(std::span<std::uint8_t> matrix, int size, int level);

}  // namespace pelorim::detail
