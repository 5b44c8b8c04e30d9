#include "render/image_files.h"

#include <png.h>

#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

namespace pelorim {

namespace {

void CheckPicture(const Picture& picture) {
  if (picture.width < 1 || picture.height < 1 ||
      picture.pixels.size() < static_cast<std::size_t>(picture.width) * picture.height) {
    throw std::invalid_argument("the picture is empty or incomplete");
  }
}

void PutLittleEndian(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value,
                     int bytes) {
  for (int i = 0; i < bytes; ++i)
    out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// --- PNG --------------------------------------------------------------------------------------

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
  if constexpr (std::endian::native == std::endian::little) {
    std::uint64_t word;
    std::memcpy(&word, pixels, sizeof word);
    // Each byte to 0 or 1: (b & 0x7F) + 0x7F sets the high bit when the low seven are not all 0
    // (no carry leaves the byte), OR b catches 0x80.
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
    word = ((((word & kLow7) + kLow7) | word) >> 7) & 0x0101010101010101ULL;
    // Byte i holds its bit at bit 8i; the multiplier moves it to bit 63 - i without two partial
    // products meeting, so the top byte is the eight pixels in order.
    return static_cast<png_byte>((word * 0x8040201008040201ULL) >> 56);
  } else {
    unsigned byte = 0;
    for (int i = 0; i < 8; ++i)
      byte = (byte << 1) | (pixels[i] != 0 ? 1u : 0u);
    return static_cast<png_byte>(byte);
  }
}

// Every libpng call that can fail sits in this function, between setjmp and its return. No object
// with a destructor lives in it, so the long jump of an error skips nothing that must be undone.
bool WritePngImage(png_structp png, png_infop info, const Picture& picture, png_bytep row) {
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
  // A symbol is runs of two colours: without row filters and with run-length matching zlib
  // still compresses it well, in a fraction of the time of the default choices.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_strategy(png, 3);  // Z_RLE: runs of one colour are what there is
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

std::vector<std::uint8_t> EncodeBmp(const Picture& picture) {
  CheckPicture(picture);
  // BITMAPFILEHEADER (14 bytes) and BITMAPINFOHEADER (40 bytes), then the rows from the bottom
  // up, 3 bytes per pixel in the order blue, green, red, each row padded to a multiple of 4.
  constexpr std::size_t kHeaders = 14 + 40;
  const std::size_t row_bytes = (static_cast<std::size_t>(picture.width) * 3 + 3) / 4 * 4;
  const std::size_t image_bytes = row_bytes * static_cast<std::size_t>(picture.height);
  if (kHeaders + image_bytes > 0xFFFFFFFFu)
    throw std::invalid_argument("picture too large for BMP");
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
  PutLittleEndian(out, 38, 3780, 4);  // 96 dots per inch = 3780 per metre
  PutLittleEndian(out, 42, 3780, 4);
  for (int y = 0; y < picture.height; ++y) {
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

std::vector<std::uint8_t> EncodePng(const Picture& picture) {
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
  const bool written = WritePngImage(png, info, picture, row.data());
  png_destroy_write_struct(&png, &info);
  if (!written) throw std::runtime_error(std::string("PNG writer failed: ") + output.message);
  return bytes;
}

std::string EncodeSvg(const Picture& picture, int scale) {
  CheckPicture(picture);
  if (scale < 1) throw std::invalid_argument("the scale must be at least 1");
  auto hex = [](Colour colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
    return std::string(text);
  };
  const long long width = static_cast<long long>(picture.width) * scale;
  const long long height = static_cast<long long>(picture.height) * scale;
  std::string svg;
  svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
         std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " +
         std::to_string(width) + " " + std::to_string(height) +
         "\" shape-rendering=\"crispEdges\">\n";
  svg += "<rect width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
         "\" fill=\"" + hex(picture.background) + "\"/>\n";
  // One closed rectangle per run of dark pixels in a row.
  svg += "<path fill=\"" + hex(picture.foreground) + "\" d=\"";
  bool first = true;
  const std::string step = std::to_string(scale);
  for (int y = 0; y < picture.height; ++y) {
    int x = 0;
    while (x < picture.width) {
      if (!picture.IsDark(x, y)) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < picture.width && picture.IsDark(x, y))
        ++x;
      const std::string run = std::to_string(static_cast<long long>(x - start) * scale);
      if (!first) svg += ' ';
      first = false;
      svg += 'M' + std::to_string(static_cast<long long>(start) * scale) + ',' +
             std::to_string(static_cast<long long>(y) * scale) + 'h' + run + 'v' + step + "h-" +
             run + 'z';
    }
  }
  svg += "\"/>\n</svg>\n";
  return svg;
}

}  // namespace pelorim
