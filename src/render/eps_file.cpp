// SPDX-License-Identifier: MIT
#include "render/eps_file.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "render/vector_text.h"

namespace pelorim {

namespace {

std::string ColourOperands(Colour colour) {
  return detail::DecimalText(colour.red / 255.0) + ' ' + detail::DecimalText(colour.green / 255.0) +
         ' ' + detail::DecimalText(colour.blue / 255.0);
}

}  // namespace

std::string EncodeEps(const Picture& picture, double points_per_pixel) {
  CheckPicture(picture);
  const double width = picture.width * points_per_pixel;
  const double height = picture.height * points_per_pixel;
  detail::CheckPageSides(width, height, "an EPS");
  std::string eps = "%!PS-Adobe-3.0 EPSF-3.0\n";
  eps += "%%BoundingBox: 0 0 " + std::to_string(static_cast<long long>(std::ceil(width))) + ' ' +
         std::to_string(static_cast<long long>(std::ceil(height))) + '\n';
  eps += "%%HiResBoundingBox: 0 0 " + detail::DecimalText(width) + ' ' +
         detail::DecimalText(height) + '\n';
  eps += "%%Creator: pelorim\n%%LanguageLevel: 2\n%%Pages: 1\n%%EndComments\n";
  eps += "%%Page: 1 1\nsave\n";
  // Pixel units from the top-left corner: y down, as the picture counts its rows. The factor is
  // written exactly enough that the drawing fills the bounding box at any resolution.
  eps += "0 " + detail::DecimalText(height) + " translate " +
         detail::PreciseDecimalText(points_per_pixel) + ' ' +
         detail::PreciseDecimalText(-points_per_pixel) + " scale\n";
  // "w h rectpath": a closed w x h rectangle from the current point; "n r" one pixel high.
  eps += "/rectpath { exch dup 0 rlineto exch 0 exch rlineto neg 0 rlineto closepath } bind def\n";
  eps += "/r { 1 rectpath } bind def\n";
  eps += ColourOperands(picture.background) + " setrgbcolor\n0 0 " + std::to_string(picture.width) +
         ' ' + std::to_string(picture.height) + " rectfill\n";
  eps += ColourOperands(picture.foreground) + " setrgbcolor\nnewpath\n";
  // One rectangle per run: "x y moveto n r" draws n pixels from (x, y), one pixel high.
  detail::ForEachDarkRun(picture, [&eps](int y, int start, int end) {
    eps += std::to_string(start) + ' ' + std::to_string(y) + " moveto " +
           std::to_string(end - start) + " r\n";
  });
  eps += "fill\nrestore\nshowpage\n%%EOF\n";
  return eps;
}

}  // namespace pelorim
