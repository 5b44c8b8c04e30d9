// SPDX-License-Identifier: MIT
// Symbols from zxing-cpp's QR Code writer, an encoder we did not write, as references for ours.
#pragma once

#include <cstdint>
#include <random>
#include <span>
#include <vector>

namespace pelorim::test_support {

// A symbol's modules: size x size, row after row from the top, x fastest, 0 light and 1 dark.
struct WrittenSymbol {
  int size = 0;  // 0 when the writer made no symbol
  std::vector<std::uint8_t> modules;
};

// The symbol zxing-cpp's writer makes for bytes at level (1 ... 4 for L, M, Q, H): one segment
// (byte mode unless every byte is a digit or an alphanumeric character), no ECI designator, the
// smallest version that holds it and the mask pattern of the lowest penalty by the writer's own
// scoring. Each byte goes in as the ISO/IEC 8859-1 character of the same code, the writer's
// default, so the segment holds the bytes as they are. A size of 0 when the writer refuses.
WrittenSymbol WriteWithZxing(std::span<const std::uint8_t> bytes, int level);

// Random bytes (raw std::mt19937 output, the same on every platform) of a random length for which
// one byte-mode segment needs exactly version (1 ... 40) at level (1 ... 4): more than the version
// below holds, at most what this one holds.
std::vector<std::uint8_t> BytesFillingVersion(std::mt19937& random, int version, int level);

}  // namespace pelorim::test_support
