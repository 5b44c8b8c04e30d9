// SPDX-License-Identifier: MIT
// Plain forms of the symbol stages, written cell by cell as ISO/IEC 18004 describes them, for
// comparing with the encoder's word-at-a-time stages and for reading a finished symbol back.
// They favour clarity over speed.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "encoder/codeword_layout.h"
#include "encoder/qr_code.h"

namespace pelorim::test_support {

// The function-pattern values of version (1 ... 40), n x n, row after row: 0 a module that
// carries data, 1 a dark function module, 2 a light function module or a reserved format or
// version module (the values detail::DrawFunctionPatterns writes).
std::vector<std::uint8_t> FunctionModules(int version);

// The n x n data layer of version holding the first 8 * CodewordCount(version) entries of
// codeword_bits (each 0 or 1) along DataModuleOrder (encoder/codeword_layout.h); every other
// cell 0.
std::vector<std::uint8_t> PlaceCodewordsPlainly(int version,
                                                std::span<const std::uint8_t> codeword_bits);

// Inverts, in the side x side layer, every cell (row i, column j) where the data-mask condition
// of pattern holds, one cell at a time.
void ApplyMaskPlainly(std::span<std::uint8_t> layer, int side, int pattern);

// The n x n modules of version from the function values (as FunctionModules gives them) and the
// masked data layer: a function module is dark when its value is 1, any other module takes the
// layer's bit.
std::vector<std::uint8_t> AssemblePlainly(int version, std::span<const std::uint8_t> functions,
                                          std::span<const std::uint8_t> layer);

// The codewords of each block read straight from a finished symbol, without any error
// correction: unmask with the data-mask condition, walk the data modules along DataModuleOrder,
// and undo the interleaving of 7.6. blocks[h] holds the block's data codewords, then its
// error-correction codewords.
std::vector<std::vector<std::uint8_t>> BlocksFromSymbol(const Symbol& symbol);

}  // namespace pelorim::test_support
