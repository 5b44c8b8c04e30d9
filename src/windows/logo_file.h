// SPDX-License-Identifier: MIT
// Whether a logo picture file holds all the data its headers promise. Qt's BMP and JPEG readers
// return a picture from a file cut short (rows left empty, the rest padded with grey), so such
// a file would show as a logo that is partly made up; these checks let the window refuse it.
// Plain byte parsing, no Qt; and the limits every logo is held to.
#pragma once

#include <cstdint>
#include <span>

namespace pelorim {

// The limits of a logo. The most a logo file may make the image reader allocate, in megabytes:
// a file that declares enormous dimensions is refused instead of exhausting memory. The largest
// logo file read, and the most pixels a logo may have, are what that limit holds at four bytes a
// pixel (4096 x 4096). Decoding may take kLogoDecodeTimeLimitMs; a logo that takes longer is
// refused.
inline constexpr int kLogoAllocationLimitMb = 64;
inline constexpr std::int64_t kLogoFileLimitBytes = std::int64_t{kLogoAllocationLimitMb} << 20;
inline constexpr std::int64_t kLogoPixelLimit = kLogoFileLimitBytes / 4;
inline constexpr int kLogoPixelLimitSide = 4096;
static_assert(std::int64_t{kLogoPixelLimitSide} * kLogoPixelLimitSide == kLogoPixelLimit);
inline constexpr int kLogoDecodeTimeLimitMs = 2000;

enum class PictureFileKind { kBmp, kJpeg, kOther };

// Whether a BMP file with uncompressed (BI_RGB) or BI_BITFIELDS rows holds every pixel row its
// header declares. Windows (BITMAPINFOHEADER and later) and OS/2 (BITMAPCOREHEADER) headers are
// read; run-length coded files end where their data does and are accepted, left to the reader.
bool BmpIsComplete(std::span<const std::uint8_t> file);

// Whether a JPEG file reaches its end-of-image marker (ISO/IEC 10918-1, B.2): the marker
// segments up to each start of scan, then the entropy-coded data, in which a 0xFF byte is
// followed by 0x00 (a stuffed byte) or a restart marker 0xD0 ... 0xD7, and any other marker ends
// the scan. Fill bytes (0xFF) may precede any marker. Progressive files have several scans.
bool JpegIsComplete(std::span<const std::uint8_t> file);

// BmpIsComplete or JpegIsComplete by kind; true for other kinds, whose readers refuse a file cut
// short themselves. An empty file is never complete.
bool PictureFileIsComplete(std::span<const std::uint8_t> file, PictureFileKind kind);

}  // namespace pelorim
