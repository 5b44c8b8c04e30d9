// SPDX-License-Identifier: MIT
// Symbols made by Debian's zint, a writer we did not write, as module matrices: the reference of
// the rMQR tests.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pelorim::test_support {

// A matrix as zint dumps it: width x height modules, row after row, x fastest, 1 dark.
struct ZintMatrix {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> modules;
};

// zint's symbol of barcode type (145 rMQR, 97 Micro QR) for data, as zint reads its input file
// (--binary for bytes as they are), with the further options (e.g. "--vers=5 --secure=4"), for a
// symbol width modules wide (zint dumps whole hexadecimal digits); std::nullopt when zint refuses
// the data, is missing, or dumps rows of another width.
std::optional<ZintMatrix> ZintSymbol(int type, const std::string& options,
                                     std::span<const std::uint8_t> data, int width);

}  // namespace pelorim::test_support
