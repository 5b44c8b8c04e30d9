// SPDX-License-Identifier: MIT
// The function patterns of an rMQR symbol (ISO/IEC 23941, 6.3): finder pattern with its
// separator, sub-finder pattern, corner finder patterns, alignment patterns, timing patterns,
// and the reservations of both copies of the format information. Internal to the encoder;
// exposed for tests.
#pragma once

#include <cstdint>
#include <span>

namespace pelorim::detail {

// Function-module values, as in the QR Code matrix: a free module that will carry data stays 0.
inline constexpr std::uint8_t kRmqrFree = 0;
inline constexpr std::uint8_t kRmqrDark = 1;
inline constexpr std::uint8_t kRmqrLight = 2;  // light, or reserved for the format information

// Draws the function patterns of size (1 ... 32) into matrix: width x height cells, row after row
// from the top, x fastest, zero-filled by the caller. Every cell it does not write stays 0 and
// carries data. Throws std::invalid_argument for another size or a matrix of another length.
void DrawRmqrFunctionPatterns(std::span<std::uint8_t> matrix, int size);

}  // namespace pelorim::detail
