// SPDX-License-Identifier: MIT
// Reading our pictures back with zxing-cpp, the reference reader of the test suites.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "render/picture.h"

namespace pelorim::test_support {

struct Decoded {
  bool ok = false;
  std::vector<std::uint8_t> bytes;      // the decoded content as bytes (Kanji as Shift JIS)
  std::string level;                    // "L", "M", "Q" or "H"
  int data_codewords = 0;               // number of data codewords the reader found
  std::vector<std::uint8_t> codewords;  // those codewords, de-interleaved and corrected
  std::string error;                    // why it failed, when !ok
  bool has_eci = false;                 // the reader found an ECI designator
  // The content as the reader shows it, in UTF-8: each Kanji segment read as Shift JIS on its
  // own, the other segments in the character set given to DecodeQr or else the one the reader
  // guesses from their bytes.
  std::string text;
};

// Decodes a QR Code in a picture (any scale, any two colours: dark is the darker one).
// character_set: the reader's name of the character set of segments that do not say theirs
// ("Shift_JIS", "UTF-8", ...); empty to let the reader guess.
Decoded DecodeQr(const Picture& picture, std::string_view character_set = {});

// Decodes a Micro QR Code in a picture, as DecodeQr does a QR Code.
Decoded DecodeMicroQr(const Picture& picture);

// Decodes a QR Code in an 8-bit grey image.
Decoded DecodeGrey(const std::uint8_t* grey, int width, int height, int stride);

// Decodes a QR Code in a 24-bit RGB image (3 bytes per pixel, rows of stride bytes).
Decoded DecodeRgb(const std::uint8_t* rgb, int width, int height, int stride);

}  // namespace pelorim::test_support
