// SPDX-License-Identifier: MIT
// Version information (18 bits, BCH(18,6)) and format information (15 bits, BCH(15,5)) of a
// QR Code symbol, and where they go. Internal to the encoder; exposed for tests.
#pragma once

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

// Writes the version word into both 6 x 3 version blocks of the module matrix ((n+3) x (n+3),
// stride n+3); versions below 7 have none and are left alone. version 1 ... 40.
void WriteVersionInformation(std::span<std::uint8_t> matrix, int version);

// Writes both copies of the format word of level and pattern around the finders. version 1 ... 40.
void WriteFormatInformation(std::span<std::uint8_t> matrix, int version, int level, int pattern);

}  // namespace pelorim::detail
