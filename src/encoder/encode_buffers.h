// SPDX-License-Identifier: MIT
// The working buffers of an encoder (QRCode): internal to the encoder.
#pragma once

#include <cstdint>
#include <vector>

namespace pelorim::detail {

// One bit or module per byte: kept from call to call so that their memory is reused, and cleared
// to each call's sizes before use.
struct EncodeBuffers {
  std::vector<std::uint8_t> data_stream;      // the segments, terminator and padding
  std::vector<std::uint8_t> codeword_stream;  // the interleaved codewords, 8 * T bits
  // (n+3) x (n+3), row length MatrixStride (tables.h): the function patterns, then the modules.
  // The three never-written cells beyond each row and column let the stages store eight cells at
  // a time past a row's end.
  std::vector<std::uint8_t> matrix;
  std::vector<std::uint8_t> layer;  // n x n: the placed and masked codeword bits
};

}  // namespace pelorim::detail
