// SPDX-License-Identifier: MIT
// Reading our pictures back with zbar's zbarimg, the second reader of the test suites. It turns
// each segment into text on its own in the character set an ECI designator names (it knows
// Shift JIS 20, UTF-8 26 and Big5 28, among others), and guesses without one.
#pragma once

#include <string>

#include "render/picture.h"

namespace pelorim::test_support {

// The text zbarimg shows for the symbol in a picture file, without its final line break; empty
// when it finds none.
std::string ZbarTextOfFile(const std::string& path);

// The same for a picture (dark is the darker colour), handed to zbarimg as a PGM file.
std::string ZbarText(const Picture& picture);

}  // namespace pelorim::test_support
