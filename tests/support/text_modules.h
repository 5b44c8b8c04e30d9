// SPDX-License-Identifier: MIT
// The command-line tool's txt form read back: one row of the symbol per line, each ending with a
// line break, 1 dark and 0 light.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "render/picture.h"

namespace pelorim::test_support {

// The modules as a picture with a two-module light margin, one pixel a module; nothing when the
// text is not a square of 0 and 1 rows.
inline std::optional<Picture> ReadTxt(std::string_view text) {
  std::vector<std::string_view> rows;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == text.npos) return std::nullopt;
    rows.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  const int n = static_cast<int>(rows.size());
  Picture picture;
  picture.width = picture.height = n + 4;
  picture.pixels.assign(static_cast<std::size_t>(n + 4) * (n + 4), 0);
  for (int y = 0; y < n; ++y) {
    if (static_cast<int>(rows[y].size()) != n) return std::nullopt;
    for (int x = 0; x < n; ++x) {
      if (rows[y][x] != '0' && rows[y][x] != '1') return std::nullopt;
      picture.pixels[static_cast<std::size_t>(y + 2) * (n + 4) + x + 2] = rows[y][x] == '1';
    }
  }
  return picture;
}

}  // namespace pelorim::test_support
