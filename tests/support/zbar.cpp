// SPDX-License-Identifier: MIT
#include "support/zbar.h"

#include <cstdio>
#include <fstream>
#include <string>

#include "support/command_output.h"
#include "support/scratch_folder.h"

namespace pelorim::test_support {

std::string ZbarTextOfFile(const std::string& path) {
  std::string text = CommandOutput("zbarimg -q --raw '" + path + "' 2>/dev/null");
  // Only one line break is taken off, so text that itself ends in one keeps it.
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

std::string ZbarText(const Picture& picture) {
  auto luminance = [](Colour c) { return 299 * c.red + 587 * c.green + 114 * c.blue; };
  // A light symbol on a dark ground is swapped here: with white on black, 255000 <= 0 fails and
  // pixels of 0 are written dark.
  const bool foreground_darker = luminance(picture.foreground) <= luminance(picture.background);
  const ScratchFolder folder("pelorim-zbar");
  const std::string path = (folder.path() / "symbol.pgm").string();
  {
    // The inner block closes the file, so its contents are written out before zbarimg opens it.
    std::ofstream file(path, std::ios::binary);
    file << "P5 " << picture.width << ' ' << picture.height << " 255\n";
    for (const std::uint8_t pixel : picture.pixels) {
      const bool dark = (pixel != 0) == foreground_darker;
      file.put(dark ? '\0' : '\xFF');
    }
  }
  return ZbarTextOfFile(path);
}

}  // namespace pelorim::test_support
