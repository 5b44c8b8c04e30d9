// SPDX-License-Identifier: MIT
#include "render/deflate_rows.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <vector>

namespace pelorim::detail {
namespace {

using Bytes = std::vector<std::uint8_t>;

// zlib's inflate of a whole zlib stream, expecting expected_size bytes; empty on any error.
Bytes Inflate(const Bytes& stream, std::size_t expected_size) {
  Bytes out(expected_size + 1);
  uLongf size = static_cast<uLongf>(out.size());
  if (uncompress(out.data(), &size, stream.data(), static_cast<uLong>(stream.size())) != Z_OK)
    return {1, 2, 3};
  out.resize(size);
  return out;
}

// rows rows of row_length bytes, each distinct row repeated `repeat` times; the bytes drawn from
// `values` distinct values (fixed seed), as one-bit rows at several pixels a module hold few.
Bytes Rows(std::size_t row_length, std::size_t rows, int repeat, int values, unsigned seed) {
  std::mt19937 random(seed);
  Bytes data;
  for (std::size_t r = 0; r < rows; ++r) {
    Bytes row(row_length);
    for (std::uint8_t& byte : row)
      byte = static_cast<std::uint8_t>((random() % static_cast<unsigned>(values)) * 0x55);
    for (int k = 0; k < repeat; ++k)
      data.insert(data.end(), row.begin(), row.end());
  }
  return data;
}

TEST(DeflateRows, InflatesToTheSameBytes) {
  struct Case {
    std::size_t row_length;
    std::size_t rows;
    int repeat;
    int values;
  };
  // One-byte rows; rows of a few bytes whose repeats are shorter than a back-reference; runs
  // longer than 258 bytes; rows too long for the window (no back-reference to the row above);
  // many blocks of tokens; random bytes.
  for (const Case c :
       {Case{1, 1, 1, 2}, Case{1, 50, 3, 2}, Case{2, 7, 2, 3}, Case{3, 9, 5, 2}, Case{23, 31, 4, 4},
        Case{182, 181, 8, 2}, Case{700, 20, 16, 1}, Case{40000, 3, 2, 2}, Case{33000, 4, 1, 1},
        Case{91, 2000, 1, 256}, Case{301, 400, 7, 4}}) {
    SCOPED_TRACE(::testing::Message() << c.row_length << " x " << c.rows << " x" << c.repeat);
    const Bytes data = Rows(c.row_length, c.rows, c.repeat, c.values, 7u);
    EXPECT_EQ(Inflate(DeflateRows(data, c.row_length), data.size()), data);
  }
  EXPECT_EQ(Inflate(DeflateRows({}, 5), 0), Bytes{});
  // A last row shorter than the others.
  Bytes ragged = Rows(10, 6, 3, 2, 9u);
  ragged.resize(ragged.size() - 4);
  EXPECT_EQ(Inflate(DeflateRows(ragged, 10), ragged.size()), ragged);
}

// Repeated rows cost little: a row of 182 bytes drawn eight times adds its seven repeats as five
// back-references, a few bytes, to the row drawn once.
TEST(DeflateRows, RepeatedRowsAddLittle) {
  const Bytes once = Rows(182, 181, 1, 2, 5u);
  const Bytes eight = Rows(182, 181, 8, 2, 5u);
  const std::size_t size_once = DeflateRows(once, 182).size();
  EXPECT_LE(DeflateRows(eight, 182).size(), size_once + 181 * 12);
}

TEST(DeflateRows, RejectsRowsOfNoBytes) {
  EXPECT_THROW(DeflateRows(Bytes{1, 2}, 0), std::invalid_argument);
}

}  // namespace
}  // namespace pelorim::detail
