// SPDX-License-Identifier: MIT
// Deflate (RFC 1951) made for the rows of a picture drawn at several pixels a module: a row equal
// to the one above it becomes back-references to that row, a run of one byte a back-reference to
// the byte before, and a stretch equal to the row above a back-reference to it; everything else
// is a literal. The symbols are coded with Huffman codes made for them (or the fixed codes when
// those are shorter). One linear pass: no hash chains to walk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace pelorim::detail {

// The zlib stream (RFC 1950: header, deflate data, Adler-32) of data, which is a sequence of rows
// of row_length bytes each (the last one may be shorter).
std::vector<std::uint8_t> DeflateRows(std::span<const std::uint8_t> data, std::size_t row_length);

}  // namespace pelorim::detail
