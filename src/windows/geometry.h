// SPDX-License-Identifier: MIT
// Control positions are given in twips, 1/1440 inch: 15 twips per pixel at 96 dots per inch.
// Qt scales the pixels on high-density screens.
#pragma once

#include <QRect>

namespace pelorim {

inline constexpr int kTwipsPerPixel = 15;

// Rounded to the nearest pixel.
constexpr int TwipsToPixels(int twips) {
  return (twips * 2 + kTwipsPerPixel) / (2 * kTwipsPerPixel);
}

// Left, top, width, height in twips.
constexpr QRect TwipsRect(int left, int top, int width, int height) {
  return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width),
               TwipsToPixels(height));
}

}  // namespace pelorim
