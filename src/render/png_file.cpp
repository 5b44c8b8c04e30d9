// SPDX-License-Identifier: MIT
#include "render/png_file.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "bits/swar.h"
#include "render/image_files.h"

namespace pelorim {

namespace {

struct PngOutput {
  std::vector<std::uint8_t>* bytes;
  char message[160];
};

void PngWrite(png_structp png, png_bytep data, png_size_t length) {
  auto* output = static_cast<PngOutput*>(png_get_io_ptr(png));
  try {
    output->bytes->insert(output->bytes->end(), data, data + length);
  } catch (...) {
    // No exception may cross libpng's C frames: report through libpng's own error path.
    png_error(png, "out of memory");
  }
}

void PngFlush(png_structp) {}

void PngFail(png_structp png, png_const_charp message) {
  auto* output = static_cast<PngOutput*>(png_get_error_ptr(png));
  std::snprintf(output->message, sizeof output->message, "%s", message);
  png_longjmp(png, 1);
}

void PngWarn(png_structp, png_const_charp) {}

// Eight pixels (0 background, anything else foreground) as the bits of one byte, the first pixel
// in the most significant bit.
png_byte PackEight(const std::uint8_t* pixels) {
  return bits::PackBitsMsbFirst(bits::NonZeroBytesToOne(bits::Load8(pixels)));
}

// Every libpng call that can fail sits in this function, between setjmp and its return. No object
// with a destructor lives in it, so the long jump of an error skips nothing that must be undone.
bool WritePngImage(png_structp png, png_infop info, const Picture& picture,
                   const PngSettings& settings, png_bytep row) {
  if (setjmp(png_jmpbuf(png))) return false;
  // Two colours: one bit a pixel over a palette of the background (index 0) and the foreground
  // (index 1), the pixel values themselves.
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
               static_cast<png_uint_32>(picture.height), 1, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[2] = {
      {picture.background.red, picture.background.green, picture.background.blue},
      {picture.foreground.red, picture.foreground.green, picture.foreground.blue},
  };
  png_set_PLTE(png, info, palette, 2);
  if (settings.background_alpha != 255 || settings.foreground_alpha != 255) {
    png_byte alpha[2] = {settings.background_alpha, settings.foreground_alpha};
    png_set_tRNS(png, info, alpha, 2, nullptr);
  }
  if (settings.dpi > 0) {
    const png_uint_32 per_metre = PixelsPerMetre(settings.dpi);
    png_set_pHYs(png, info, per_metre, per_metre, PNG_RESOLUTION_METER);
  }
  // A symbol drawn at K pixels a module repeats each pixel row K times. Rows go unfiltered, so a
  // repeated row is the row before it again, which deflate (its default 32 KiB window holds many
  // rows) stores as one or two back-references. Z_FILTERED keeps only matches of six bytes or
  // more and codes the noise-like module data between them as literals; level 6 walks chains
  // long enough to reach the row above at 16 pixels a module and more, where level 5 does not.
  // Filtering the repeated rows with Up (all zeros) makes the files larger, not smaller; Z_RLE,
  // which sees only runs of one byte, stores every repeated row again (files 2 to 6 times as
  // large, written 1.3 to 2.5 times as fast for a large symbol).
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 6);
  png_set_compression_strategy(png, Z_FILTERED);
  png_write_info(png, info);
  const std::size_t row_bytes = (static_cast<std::size_t>(picture.width) + 7) / 8;
  for (int y = 0; y < picture.height; ++y) {
    const std::uint8_t* pixels =
        picture.pixels.data() + static_cast<std::size_t>(y) * picture.width;
    // Eight pixels a byte, the leftmost in the most significant bit.
    const std::size_t whole = static_cast<std::size_t>(picture.width) / 8;
    for (std::size_t b = 0; b < whole; ++b)
      row[b] = PackEight(pixels + 8 * b);
    if (whole < row_bytes) {
      std::uint8_t last[8] = {};
      std::memcpy(last, pixels + 8 * whole, static_cast<std::size_t>(picture.width) - 8 * whole);
      row[whole] = PackEight(last);
    }
    png_write_row(png, row);
  }
  png_write_end(png, info);
  return true;
}

}  // namespace

std::uint32_t PixelsPerMetre(int dpi) {
  // One inch is 0.0254 m: dpi * 10000 / 254, rounded half up.
  return static_cast<std::uint32_t>((static_cast<std::uint64_t>(dpi) * 10000 + 127) / 254);
}

std::vector<std::uint8_t> EncodePng(const Picture& picture) {
  return EncodePng(picture, PngSettings{});
}

std::vector<std::uint8_t> EncodePng(const Picture& picture, const PngSettings& settings) {
  CheckPicture(picture);
  std::vector<std::uint8_t> bytes;
  std::vector<std::uint8_t> row((static_cast<std::size_t>(picture.width) + 7) / 8);
  PngOutput output{&bytes, {}};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &output, PngFail, PngWarn);
  if (png == nullptr) throw std::runtime_error("cannot start the PNG writer");
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    throw std::runtime_error("cannot start the PNG writer");
  }
  png_set_write_fn(png, &output, PngWrite, PngFlush);
  const bool written = WritePngImage(png, info, picture, settings, row.data());
  png_destroy_write_struct(&png, &info);
  if (!written) throw std::runtime_error(std::string("PNG writer failed: ") + output.message);
  return bytes;
}

}  // namespace pelorim
