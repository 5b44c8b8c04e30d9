// SPDX-License-Identifier: MIT
// Picture files made by hand for tests of picture loaders.
#pragma once

#include <cstdint>
#include <string>

namespace pelorim::test_support {

// The 54-byte header of an uncompressed 24-bit BMP that declares width x height pixels, and no
// pixel data after it: what a loader must refuse without allocating for the declared size.
inline std::string BmpHeaderOnly(std::uint32_t width, std::uint32_t height) {
  std::string bmp(54, '\0');
  auto put32 = [&bmp](int offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
      bmp[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put32(2, 54);   // file size: the header alone
  put32(10, 54);  // pixel data offset
  put32(14, 40);  // BITMAPINFOHEADER
  put32(18, width);
  put32(22, height);
  bmp[26] = 1;   // planes
  bmp[28] = 24;  // bits per pixel
  return bmp;
}

}  // namespace pelorim::test_support
