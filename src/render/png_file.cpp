// SPDX-License-Identifier: MIT
#include "render/png_file.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <span>
#include <stdexcept>

#include "bits/swar.h"
#include "render/deflate_rows.h"
#include "render/image_files.h"

namespace pelorim {

namespace {

void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// A chunk: its length, type, data and the CRC-32 of type and data.
void PutChunk(std::vector<std::uint8_t>& out, const char (&type)[5],
              std::span<const std::uint8_t> data) {
  if (data.size() > 0x7FFFFFFFu) throw std::runtime_error("PNG chunk too large");
  PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t type_at = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  const uLong crc =
      crc32(crc32(0L, Z_NULL, 0), out.data() + type_at, static_cast<uInt>(out.size() - type_at));
  PutBigEndian(out, static_cast<std::uint32_t>(crc));
}

// Eight pixels (0 background, anything else foreground) as the bits of one byte, the first pixel
// in the most significant bit.
std::uint8_t PackEight(const std::uint8_t* pixels) {
  return bits::PackBitsMsbFirst(bits::NonZeroBytesToOne(bits::Load8(pixels)));
}

// The image data before compression: each row its filter byte (0, none) and its pixels at one bit
// each, inverted when invert is set. Sets repeat to the greatest common divisor of the lengths of
// the runs of equal rows: K for a symbol drawn at K pixels a module.
std::vector<std::uint8_t> FilteredRows(const Picture& picture, bool invert, std::size_t& repeat) {
  const std::size_t width = static_cast<std::size_t>(picture.width);
  const std::size_t row_bytes = (width + 7) / 8;
  const std::size_t row_length = row_bytes + 1;
  std::vector<std::uint8_t> rows(row_length * static_cast<std::size_t>(picture.height));
  const std::uint8_t flip = invert ? 0xFF : 0x00;
  const std::size_t whole = width / 8;
  repeat = 0;
  std::size_t run = 0;
  for (std::size_t y = 0; y < static_cast<std::size_t>(picture.height); ++y) {
    const std::uint8_t* pixels = picture.pixels.data() + y * width;
    std::uint8_t* row = rows.data() + y * row_length;
    // A pixel row equal to the one above packs to the same bytes.
    if (y > 0 && std::memcmp(pixels, pixels - width, width) == 0) {
      std::memcpy(row, row - row_length, row_length);
      ++run;
      continue;
    }
    repeat = std::gcd(repeat, run);
    run = 1;
    row[0] = 0;  // filter: none
    for (std::size_t b = 0; b < whole; ++b)
      row[1 + b] = static_cast<std::uint8_t>(PackEight(pixels + 8 * b) ^ flip);
    if (whole < row_bytes) {
      std::uint8_t last[8] = {};
      std::memcpy(last, pixels + 8 * whole, width - 8 * whole);
      // The bits past the last pixel stay 0.
      const unsigned unused = static_cast<unsigned>(8 * row_bytes - width);
      row[1 + whole] = static_cast<std::uint8_t>((PackEight(last) ^ flip) & (0xFFu << unused));
    }
  }
  repeat = std::gcd(repeat, run);
  return rows;
}

// zlib's deflate at level 6. For rows drawn more than once, Z_FILTERED keeps only matches of six
// bytes or more, so a repeated row becomes one or two back-references to the row above and the
// noise-like module data between them literals; level 6 walks chains long enough to reach the row
// above at 16 pixels a module and more. Rows drawn once take the default strategy.
std::vector<std::uint8_t> ZlibDeflate(const std::vector<std::uint8_t>& data, bool repeated_rows) {
  // A window no larger than the data, and a hash table to match, so that a small picture does not
  // pay for setting up (and clearing) the state of a large one; the output is the same.
  int window_bits = 9;
  while (window_bits < 15 && (std::size_t{1} << window_bits) < data.size())
    ++window_bits;
  const int memory_level = std::clamp(window_bits - 6, 1, 8);
  z_stream stream{};
  if (deflateInit2(&stream, 6, Z_DEFLATED, window_bits, memory_level,
                   repeated_rows ? Z_FILTERED : Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("cannot start the PNG writer");
  std::vector<std::uint8_t> out(deflateBound(&stream, static_cast<uLong>(data.size())));
  stream.next_in = const_cast<Bytef*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  const std::size_t written = stream.total_out;
  deflateEnd(&stream);
  if (result != Z_STREAM_END) throw std::runtime_error("PNG writer failed: deflate");
  out.resize(written);
  return out;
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
  if (static_cast<std::uint64_t>(picture.width) > 0x7FFFFFFFu ||
      static_cast<std::uint64_t>(picture.height) > 0x7FFFFFFFu ||
      static_cast<std::uint64_t>(picture.width) * static_cast<std::uint64_t>(picture.height) >
          std::uint64_t{1} << 34) {
    throw std::invalid_argument("picture too large for PNG");
  }
  const bool opaque = settings.background_alpha == 255 && settings.foreground_alpha == 255;
  // Black and white: one-bit greyscale (0 black, 1 white), which needs no palette chunk.
  // Otherwise one bit a pixel over a palette of the background (index 0) and the foreground
  // (index 1), the pixel values themselves.
  const bool black_on_white =
      opaque && picture.background == kWhite && picture.foreground == kBlack;
  const bool white_on_black =
      opaque && picture.background == kBlack && picture.foreground == kWhite;
  const bool grey = black_on_white || white_on_black;

  std::size_t repeat = 0;
  const std::vector<std::uint8_t> rows = FilteredRows(picture, black_on_white, repeat);
  const std::size_t row_length = (static_cast<std::size_t>(picture.width) + 7) / 8 + 1;
  // A symbol drawn at 4 or 8 pixels a module (each byte two modules or one) goes through
  // DeflateRows, which codes each repeated row as back-references to the row above in one pass,
  // 5 to 9 times as fast as zlib and smaller; at other scales its files are 5 to 35 % larger than
  // zlib's, so they, and pictures of single rows, go through zlib.
  const std::vector<std::uint8_t> compressed = repeat == 4 || repeat == 8
                                                   ? detail::DeflateRows(rows, row_length)
                                                   : ZlibDeflate(rows, repeat > 1);

  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  out.reserve(compressed.size() + 128);
  std::vector<std::uint8_t> header;
  PutBigEndian(header, static_cast<std::uint32_t>(picture.width));
  PutBigEndian(header, static_cast<std::uint32_t>(picture.height));
  // Bit depth 1; colour type 0 (greyscale) or 3 (palette); deflate; adaptive filters; no
  // interlace.
  header.insert(header.end(), {1, static_cast<std::uint8_t>(grey ? 0 : 3), 0, 0, 0});
  PutChunk(out, "IHDR", header);
  if (!grey) {
    const std::uint8_t palette[6] = {picture.background.red,   picture.background.green,
                                     picture.background.blue,  picture.foreground.red,
                                     picture.foreground.green, picture.foreground.blue};
    PutChunk(out, "PLTE", palette);
    if (!opaque) {
      const std::uint8_t alpha[2] = {settings.background_alpha, settings.foreground_alpha};
      PutChunk(out, "tRNS", alpha);
    }
  }
  if (settings.dpi > 0) {
    std::vector<std::uint8_t> physical;
    const std::uint32_t per_metre = PixelsPerMetre(settings.dpi);
    PutBigEndian(physical, per_metre);
    PutBigEndian(physical, per_metre);
    physical.push_back(1);  // the unit is the metre
    PutChunk(out, "pHYs", physical);
  }
  PutChunk(out, "IDAT", compressed);
  PutChunk(out, "IEND", {});
  return out;
}

}  // namespace pelorim
