// SPDX-License-Identifier: MIT
// A payload through a symbol and back: what zxing-cpp and zbar show for it.
#pragma once

#include <string>

namespace pelorim::test_support {

struct Readings {
  bool made = false;        // the payload fit a symbol
  std::string zxing;        // the text zxing-cpp shows (empty when it read none)
  std::string zxing_bytes;  // the bytes it read
  std::string zxing_error;  // why it read none
  std::string zbar;         // the text zbarimg shows
};

// Encodes the payload (UTF-8 at level M, with the ECI designator of UTF-8 when it is not all
// ASCII, as --eci gives it: zbar guesses the character set of a short Chinese text without one,
// and 访客 comes out as 霈踹恥), draws it at 4 pixels a module with a 4-module margin and reads
// it with both readers.
Readings ReadBack(const std::string& payload);

// ReadBack, expecting the symbol made and both readers to show the payload's bytes as they are.
Readings ExpectReadsBack(const std::string& payload);

}  // namespace pelorim::test_support
