// SPDX-License-Identifier: MIT
#include "render/image_files.h"

#include <cstdio>
#include <stdexcept>
#include <string>

#include "render/vector_text.h"

namespace pelorim {

namespace {

// Turns a picture into a finished file in memory, BMP as bytes and SVG as text. The shorter
// overload of each encoder supplies defaults and passes on to the fuller one, which runs
// CheckPicture before it reads a pixel. For BMP the buffer is sized first, PutLittleEndian then
// fills header fields at fixed offsets without checking bounds, and the pixels follow through
// ColourAt. For SVG the text grows in document order, with the dark runs supplied by
// detail::ForEachDarkRun.
void PutLittleEndian(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value,
                     int bytes) {
  // Byte i takes bits 8i to 8i+7, so 3780 (0x0EC4) in four bytes becomes C4 0E 00 00. bytes must
  // not exceed 4, since a 32-bit value cannot be shifted by 32.
  for (int i = 0; i < bytes; ++i)
    out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

std::vector<std::uint8_t> EncodeBmp(const Picture& picture) {
  return EncodeBmp(picture, 3780);  // 96 dots per inch
}

std::vector<std::uint8_t> EncodeBmp(const Picture& picture, std::uint32_t pixels_per_metre) {
  CheckPicture(picture);
  // BITMAPFILEHEADER (14 bytes) and BITMAPINFOHEADER (40 bytes), then the rows from the bottom
  // up, 3 bytes per pixel in the order blue, green, red, each row padded to a multiple of 4.
  constexpr std::size_t kHeaders = 14 + 40;
  // Adding 3 before the division rounds up to a multiple of 4: width 5 needs 15 bytes and gets 16,
  // width 4 needs 12 and stays at 12.
  const std::size_t row_bytes = (static_cast<std::size_t>(picture.width) * 3 + 3) / 4 * 4;
  const std::size_t image_bytes = row_bytes * static_cast<std::size_t>(picture.height);
  // The size fields at offsets 2 and 34 are 32 bits wide, so a larger file is refused before the
  // buffer is allocated.
  if (kHeaders + image_bytes > 0xFFFFFFFFu)
    throw std::invalid_argument("picture too large for BMP");
  // The zero fill also supplies the row padding and the header fields that are not set below.
  std::vector<std::uint8_t> out(kHeaders + image_bytes, 0);
  out[0] = 'B';
  out[1] = 'M';
  PutLittleEndian(out, 2, static_cast<std::uint32_t>(out.size()), 4);  // file size
  PutLittleEndian(out, 10, kHeaders, 4);                               // offset of the pixels
  PutLittleEndian(out, 14, 40, 4);                                     // header size
  PutLittleEndian(out, 18, static_cast<std::uint32_t>(picture.width), 4);
  PutLittleEndian(out, 22, static_cast<std::uint32_t>(picture.height), 4);  // positive: bottom-up
  PutLittleEndian(out, 26, 1, 2);                                           // planes
  PutLittleEndian(out, 28, 24, 2);                                          // bits per pixel
  PutLittleEndian(out, 30, 0, 4);                                           // BI_RGB
  PutLittleEndian(out, 34, static_cast<std::uint32_t>(image_bytes), 4);
  PutLittleEndian(out, 38, pixels_per_metre, 4);  // horizontal resolution
  PutLittleEndian(out, 42, pixels_per_metre, 4);  // vertical
  for (int y = 0; y < picture.height; ++y) {
    // Row 0 is stored last: with three rows, y = 0 goes to stored row 2. Recomputing the pointer
    // for each row steps over the padding.
    std::uint8_t* row =
        out.data() + kHeaders + row_bytes * static_cast<std::size_t>(picture.height - 1 - y);
    for (int x = 0; x < picture.width; ++x) {
      const Colour colour = picture.ColourAt(x, y);
      *row++ = colour.blue;
      *row++ = colour.green;
      *row++ = colour.red;
    }
  }
  return out;
}

std::string EncodeSvg(const Picture& picture, int scale) {
  return EncodeSvg(picture, scale, 255, 255);
}

std::string EncodeSvg(const Picture& picture, int scale, std::uint8_t background_alpha,
                      std::uint8_t foreground_alpha, int dpi) {
  CheckPicture(picture);
  if (scale < 1) throw std::invalid_argument("the scale must be at least 1");
  if (dpi < 0) throw std::invalid_argument("the resolution must be positive");
  // opacity as alpha / 255 with four decimals; nothing for an opaque colour.
  auto opacity = [](const char* attribute, std::uint8_t alpha) {
    if (alpha == 255) return std::string();
    char text[48];
    std::snprintf(text, sizeof text, "\" %s=\"%.4f", attribute, alpha / 255.0);
    return std::string(text);
  };
  // #rgb where each of the three is a doubled digit, else #rrggbb.
  auto hex = [](Colour colour) {
    char text[8];
    if (colour.red % 17 == 0 && colour.green % 17 == 0 && colour.blue % 17 == 0) {
      std::snprintf(text, sizeof text, "#%x%x%x", colour.red / 17, colour.green / 17,
                    colour.blue / 17);
    } else {
      std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
    }
    return std::string(text);
  };
  // The size in pixels (scale a module), or in inches at dpi dots per inch.
  auto length = [&](int pixels) {
    const long long dots = static_cast<long long>(pixels) * scale;
    if (dpi == 0) return std::to_string(dots);
    char text[40];
    std::snprintf(text, sizeof text, "%.6g", static_cast<double>(dots) / dpi);
    return std::string(text) + "in";
  };
  std::string svg;
  svg.reserve(256 + static_cast<std::size_t>(picture.width) * picture.height / 2);
  svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + length(picture.width) +
         "\" height=\"" + length(picture.height) + "\" viewBox=\"0 0 " +
         std::to_string(picture.width) + " " + std::to_string(picture.height) +
         "\" shape-rendering=\"crispEdges\">\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"" + hex(picture.background) +
         opacity("fill-opacity", background_alpha) + "\"/>\n";
  // One path in module units: each run of dark modules in a row is a line one module wide along
  // the middle of the row, and each line starts with a move relative to where the last ended.
  svg += "<path stroke=\"" + hex(picture.foreground) + opacity("stroke-opacity", foreground_alpha) +
         "\" d=\"";
  bool first = true;
  int at_x = 0;
  int at_y = 0;
  detail::ForEachDarkRun(picture, [&](int y, int start, int end) {
    if (first) {
      svg += 'M' + std::to_string(start) + ' ' + std::to_string(y) + ".5";
    } else {
      svg += 'm' + std::to_string(start - at_x) + ' ' + std::to_string(y - at_y);
    }
    first = false;
    svg += 'h' + std::to_string(end - start);
    at_x = end;
    at_y = y;
  });
  svg += "\"/>\n</svg>\n";
  return svg;
}

}  // namespace pelorim
