// SPDX-License-Identifier: MIT
#include "windows/logo_file.h"

#include <cstdlib>

namespace pelorim {

namespace {

// Little-endian and big-endian fields of picture file headers; the caller checks the length.
std::uint32_t Le32(std::span<const std::uint8_t> file, std::size_t at) {
  return file[at] | (std::uint32_t{file[at + 1]} << 8) | (std::uint32_t{file[at + 2]} << 16) |
         (std::uint32_t{file[at + 3]} << 24);
}
std::uint16_t Le16(std::span<const std::uint8_t> file, std::size_t at) {
  return static_cast<std::uint16_t>(file[at] | (file[at + 1] << 8));
}
std::uint16_t Be16(std::span<const std::uint8_t> file, std::size_t at) {
  return static_cast<std::uint16_t>((file[at] << 8) | file[at + 1]);
}

constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitfields = 3;
constexpr std::uint32_t kCoreHeaderSize = 12;  // OS/2 1.x: 16-bit width and height

}  // namespace

bool BmpIsComplete(std::span<const std::uint8_t> file) {
  const std::size_t size = file.size();
  if (size < 26 || file[0] != 'B' || file[1] != 'M') return false;
  const std::int64_t pixel_offset = Le32(file, 10);
  const std::uint32_t header_size = Le32(file, 14);
  std::int64_t width = 0;
  std::int64_t height = 0;
  int bits = 0;
  std::uint32_t compression = kBiRgb;
  if (header_size == kCoreHeaderSize) {
    width = Le16(file, 18);
    height = Le16(file, 20);
    bits = Le16(file, 24);
  } else {
    if (size < 34) return false;
    width = static_cast<std::int32_t>(Le32(file, 18));
    height = static_cast<std::int32_t>(Le32(file, 22));  // negative: rows from the top
    bits = Le16(file, 28);
    compression = Le32(file, 30);
  }
  // Uncompressed and BI_BITFIELDS rows are fixed in size, each padded to four bytes.
  if (compression != kBiRgb && compression != kBiBitfields) return true;
  // Below 2^31 pixels of at most 65535 bits, a row's size fits; the rows' total may not (two
  // header fields of 2^31 make 2^77 bytes), so the rows are counted against the bytes there are.
  const std::int64_t stride = (std::abs(width) * bits + 31) / 32 * 4;
  const std::int64_t room = static_cast<std::int64_t>(size) - pixel_offset;
  if (room < 0) return false;
  return stride == 0 || std::abs(height) <= room / stride;
}

bool JpegIsComplete(std::span<const std::uint8_t> file) {
  const std::size_t size = file.size();
  if (size < 4 || file[0] != 0xFF || file[1] != 0xD8) return false;
  std::size_t at = 2;
  bool in_scan = false;
  while (at + 1 < size) {
    if (in_scan) {
      if (file[at] != 0xFF) {
        ++at;
        continue;
      }
      const std::uint8_t next = file[at + 1];
      if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {  // stuffed byte, restart marker
        at += 2;
        continue;
      }
      if (next == 0xFF) {  // fill byte
        ++at;
        continue;
      }
      in_scan = false;  // any other marker ends the scan
    }
    if (file[at] != 0xFF) return false;
    const std::uint8_t marker = file[at + 1];
    if (marker == 0xFF) {  // fill byte before a marker
      ++at;
      continue;
    }
    if (marker == 0xD9) return true;                             // end of image
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length field
      at += 2;
      continue;
    }
    if (at + 3 >= size) return false;
    at += 2 + Be16(file, at + 2);
    if (marker == 0xDA) in_scan = true;  // start of scan: entropy-coded data follows
  }
  return false;
}

bool PictureFileIsComplete(std::span<const std::uint8_t> file, PictureFileKind kind) {
  if (file.empty()) return false;
  switch (kind) {
    case PictureFileKind::kBmp:
      return BmpIsComplete(file);
    case PictureFileKind::kJpeg:
      return JpegIsComplete(file);
    case PictureFileKind::kOther:
      break;
  }
  return true;
}

}  // namespace pelorim
