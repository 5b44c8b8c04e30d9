// SPDX-License-Identifier: MIT
// Version information (18 bits, BCH(18,6)) and format information (15 bits, BCH(15,5)) of a
// QR Code symbol, and where they go. Internal to the encoder; exposed for tests.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace pelorim::detail {

// Remainder of value * x^count divided by the GF(2) polynomial whose coefficients are the bits
// of poly, top_bit = 2^degree(poly). Callers pass 0 <= value < top_bit; count <= 0 returns value.
std::int32_t PolyShiftMod(std::int32_t value, std::int32_t poly, std::int32_t top_bit,
                          std::int32_t count);

// The 18-bit version word of version 7 ... 40: 6 version bits, then the 12-bit BCH remainder
// (0x07C94 for version 7, 0x28C69 for version 40). Unmasked.
std::int32_t VersionWord(int version);

// The 15-bit format word of level (1 ... 4 for L M Q H) and mask pattern (0 ... 7): 2-bit level
// indicator, 3-bit pattern, 10-bit BCH remainder, XORed with 0x5412 (0x5412 for M/0).
std::int32_t FormatWord(int level, int pattern);

inline constexpr int kFormatBits = 15;
inline constexpr int kVersionBits = 18;
// The lowest version that carries version information.
inline constexpr int kFirstVersionWithVersionInformation = 7;

// A module of the symbol: column x, row y, from the upper-left corner.
struct ModulePosition {
  std::uint8_t x = 0;
  std::uint8_t y = 0;
};

// Where bit i of the format word goes, in both copies: first[i] around the upper-left finder,
// second[i] beside the upper-right (bits 0 ... 7) and lower-left (bits 8 ... 14) finders.
struct FormatPositions {
  std::array<ModulePosition, kFormatBits> first;
  std::array<ModulePosition, kFormatBits> second;
};

// Where bit i of the version word goes, in both blocks: above the lower-left finder and, mirrored
// about the main diagonal, left of the upper-right one.
struct VersionPositions {
  std::array<ModulePosition, kVersionBits> lower_left;
  std::array<ModulePosition, kVersionBits> upper_right;
};

// The one statement of where the format and the version information go: the writers below and
// the mask scorers all place them from these tables, made at compile time. version 1 ... 40 (for
// the version information, its blocks are there from version 7); throws std::invalid_argument
// for another.
const FormatPositions& FormatInformationPositions(int version);
const VersionPositions& VersionInformationPositions(int version);

// Writes the version word into both 6 x 3 version blocks of the module matrix ((n+3) x (n+3),
// stride n+3); versions below 7 have none and are left alone. version 1 ... 40.
void WriteVersionInformation(std::span<std::uint8_t> matrix, int version);

// Writes both copies of the format word of level and pattern around the finders. version 1 ... 40.
void WriteFormatInformation(std::span<std::uint8_t> matrix, int version, int level, int pattern);

}  // namespace pelorim::detail
