// SPDX-License-Identifier: MIT
// What the vector writers (SVG, PDF, EPS) share: numbers written as short decimals and the walk
// over a picture's runs of dark pixels, each drawn as one rectangle.
#pragma once

#include <cstdio>
#include <stdexcept>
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

// value with as many decimals as it needs, up to twelve, and no exponent: for a factor that
// multiplies every coordinate, where four decimals would shrink or grow the whole drawing
// (72 / 100000 points a pixel is 0.00072, not 0.0007).
inline std::string PreciseDecimalText(double value) {
  char text[48];
  std::snprintf(text, sizeof text, "%.12f", value);
  std::string result(text);
  while (result.back() == '0')
    result.pop_back();
  if (result.back() == '.') result.pop_back();
  return result;
}

// The page sides the vector writers accept, in points: from 1 point (PDF readers refuse smaller
// pages) to 14 400 (the largest they handle).
inline constexpr double kMinPageSide = 1;
inline constexpr double kMaxPageSide = 14400;

// Throws std::invalid_argument("a KIND page side must be 1 to 14400 points") unless both sides
// are within the range (a NaN is not).
inline void CheckPageSides(double width, double height, const std::string& kind) {
  const auto fits = [](double side) { return side >= kMinPageSide && side <= kMaxPageSide; };
  if (!fits(width) || !fits(height)) {
    throw std::invalid_argument(kind + " page side must be 1 to 14400 points");
  }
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
