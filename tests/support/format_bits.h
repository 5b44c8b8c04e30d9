// SPDX-License-Identifier: MIT
// The format information read back from a symbol's modules, written from ISO/IEC 18004 (7.9.1,
// figure 25 and annex C) rather than from the encoder: where its two copies lie, and what the
// 15 bits say. A sample(x, y) says whether module (x, y) is dark.
#pragma once

namespace pelorim::test_support {

// Bit i of the first copy lies at (8, i) for i = 0 ... 5, then (8, 7), (8, 8), (7, 8), and
// (14 - i, 8) for i = 9 ... 14.
template <typename Sample>
int ReadFormatBits(Sample sample) {
  int bits = 0;
  auto put = [&bits](int i, bool dark) { bits |= (dark ? 1 : 0) << i; };
  for (int i = 0; i <= 5; ++i)
    put(i, sample(8, i));
  put(6, sample(8, 7));
  put(7, sample(8, 8));
  put(8, sample(7, 8));
  for (int i = 9; i < 15; ++i)
    put(i, sample(14 - i, 8));
  return bits;
}

// The second copy, split between the other two finders of a symbol of n x n modules: bit i at
// (n - 1 - i, 8) for i = 0 ... 7 and at (8, n - 15 + i) for i = 8 ... 14.
template <typename Sample>
int ReadSecondFormatBits(Sample sample, int n) {
  int bits = 0;
  for (int i = 0; i < 15; ++i) {
    const bool dark = i <= 7 ? sample(n - 1 - i, 8) : sample(8, n - 15 + i);
    bits |= (dark ? 1 : 0) << i;
  }
  return bits;
}

// The format information codeword of 5 data bits: BCH(15,5) with generator 0x537, masked with
// 0x5412.
inline int FormatCodeword(int data) {
  int remainder = data << 10;
  for (int bit = 14; bit >= 10; --bit) {
    if (remainder & (1 << bit)) remainder ^= 0x537 << (bit - 10);
  }
  return ((data << 10) | remainder) ^ 0x5412;
}

struct FormatInfo {
  bool valid = false;  // the 15 bits are a codeword, unchanged
  char level = '?';
  int mask = -1;
};

inline FormatInfo DecodeFormatBits(int bits) {
  FormatInfo info;
  const int data = (bits ^ 0x5412) >> 10;
  info.valid = FormatCodeword(data) == bits;
  constexpr char kLevelOfIndicator[] = {'M', 'L', 'H', 'Q'};  // indicators 00, 01, 10, 11
  info.level = kLevelOfIndicator[data >> 3];
  info.mask = data & 7;
  return info;
}

}  // namespace pelorim::test_support
