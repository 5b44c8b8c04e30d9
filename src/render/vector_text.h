// SPDX-License-Identifier: MIT
// What the vector writers (SVG, PDF, EPS) share: numbers written as short decimals and the walk
// over a picture's runs of dark pixels, each drawn as one rectangle.
#pragma once

#include <cstdio>
#include <string>

#include "render/picture.h"

namespace pelorim::detail {

// value with at most four decimals and no trailing zeros: 2.5 "2.5", 3 "3", 0.33333 "0.3333".
inline std::string DecimalText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", value);
  std::string result(text);
  while (result.back() == '0')
    result.pop_back();
  if (result.back() == '.') result.pop_back();
  return result;
}

// Calls visit(y, start, end) for each run of dark pixels start ... end-1 of row y: rows from the
// top, runs from the left.
template <class Visit>
void ForEachDarkRun(const Picture& picture, Visit visit) {
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width;) {
      if (!picture.IsDark(x, y)) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < picture.width && picture.IsDark(x, y))
        ++x;
      visit(y, start, x);
    }
  }
}

}  // namespace pelorim::detail
