// SPDX-License-Identifier: MIT
// Codeword placement (the zig-zag walk of ISO/IEC 18004, 7.7.3) and the assembly of the placed,
// masked data with the function patterns. Internal to the encoder; exposed for tests.
#pragma once

#include <cstdint>
#include <span>

namespace pelorim::detail {

// Lays the first 8 * CodewordCount(version) bits of codeword_stream (one bit per entry, 0 or 1)
// into the data layer (n x n, stride n), one bit into each cell whose module matrix value
// ((n+3) x (n+3), stride n+3, function patterns drawn) is 0, in the order of DataModuleOrder
// (encoder/codeword_layout.h), the plain statement of the zig-zag walk. The free cells behind the
// last bit (the remainder modules) get 0, and so do the cells under function modules: the layer
// comes out exactly as a zero-filled layer with the bits placed, whatever it held before.
// version 1 ... 40. Throws std::invalid_argument when a span is too small.
void PlaceCodewords(std::span<const std::uint8_t> matrix, std::span<std::uint8_t> layer,
                    std::span<const std::uint8_t> codeword_stream, int version);

// Merges the masked data layer into the module matrix: every symbol cell becomes its function
// value where the matrix is not 0, else the layer's bit, AND 1 (dark function 1 stays 1, light
// function and reserved 2 become 0). The margin cells n ... n+2 are not touched. version 1 ... 40.
// Throws std::invalid_argument when a span is too small.
void AssembleMatrix(std::span<std::uint8_t> matrix, std::span<const std::uint8_t> layer,
                    int version);

}  // namespace pelorim::detail
