// SPDX-License-Identifier: MIT
// The function patterns of a QR Code symbol: finders with separators, timing patterns,
// alignment patterns, the always-dark module and the reservations for format and version
// information. Internal to the encoder; exposed for tests.
#pragma once

#include <cstdint>
#include <span>

namespace pelorim::detail {

// Module values while the function patterns are in place and the data is not yet merged.
inline constexpr std::uint8_t kFreeModule = 0;  // will carry data
inline constexpr std::uint8_t kDarkFunction = 1;
inline constexpr std::uint8_t kLightFunction = 2;  // also every reserved format/version module

// Draws the function patterns of version (1 ... 40) into the module matrix, (n+3) x (n+3) cells
// row after row with stride n+3, already zero-filled. Only cells of the n x n symbol are written;
// what stays 0 are exactly the modules that carry codeword bits. A version outside 1 ... 40
// writes nothing. Throws std::invalid_argument when matrix is smaller than (n+3)^2.
void DrawFunctionPatterns(std::span<std::uint8_t> matrix, int version);

}  // namespace pelorim::detail
