// SPDX-License-Identifier: MIT
// The logo file checks over real files: valid BMP and JPEG kinds the check must accept, and the
// same files cut short, which it must refuse.

#include "windows/logo_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/file_contents.h"

namespace pelorim {
namespace {

std::vector<std::uint8_t> ReadDataFile(const std::string& name) {
  return test_support::ReadFileBytes(std::string(PELORIM_LOGO_DATA_DIR) + "/" + name);
}

struct FileCase {
  const char* file;  // in tests/data/logo, made by make-logo-files.sh there
  PictureFileKind kind;
  long keep;  // bytes kept: the whole file when 0, else this many (negative: all but -keep)
  bool complete;
};

const FileCase kCases[] = {
    // Valid files of every kind the reader takes.
    {"baseline.jpg", PictureFileKind::kJpeg, 0, true},
    {"progressive.jpg", PictureFileKind::kJpeg, 0, true},  // 18 scans, DHT between them
    {"restart.jpg", PictureFileKind::kJpeg, 0, true},      // DRI, RST0 in the scan
    {"fill.jpg", PictureFileKind::kJpeg, 0, true},         // 0xFF fill before DHT, RST0, EOI
    {"v3.bmp", PictureFileKind::kBmp, 0, true},
    {"os2.bmp", PictureFileKind::kBmp, 0, true},
    {"bitfields.bmp", PictureFileKind::kBmp, 0, true},
    {"bitfields32.bmp", PictureFileKind::kBmp, 0, true},
    {"rle8.bmp", PictureFileKind::kBmp, 0, true},
    // Cut short.
    {"baseline.jpg", PictureFileKind::kJpeg, -2, false},  // no end-of-image marker
    {"baseline.jpg", PictureFileKind::kJpeg, 200, false},
    {"progressive.jpg", PictureFileKind::kJpeg, -2, false},
    {"progressive.jpg", PictureFileKind::kJpeg, 300, false},  // between scans
    {"restart.jpg", PictureFileKind::kJpeg, -2, false},
    {"fill.jpg", PictureFileKind::kJpeg, -2, false},  // fill bytes, then nothing
    {"fill.jpg", PictureFileKind::kJpeg, 3, false},
    {"v3.bmp", PictureFileKind::kBmp, -1, false},  // last row one byte short
    {"v3.bmp", PictureFileKind::kBmp, 54, false},  // header only
    {"v3.bmp", PictureFileKind::kBmp, 20, false},  // inside the header
    {"os2.bmp", PictureFileKind::kBmp, -1, false},
    {"bitfields.bmp", PictureFileKind::kBmp, -1, false},
    {"bitfields32.bmp", PictureFileKind::kBmp, -1, false},
    // Run-length coded rows end where their data does: the reader judges those.
    {"rle8.bmp", PictureFileKind::kBmp, -1, true},
    // Other kinds are the reader's to refuse; an empty file is never complete.
    {"v3.bmp", PictureFileKind::kOther, 100, true},
    {"v3.bmp", PictureFileKind::kOther, 1, true},
    {"v3.bmp", PictureFileKind::kOther, -630, false},
    {"baseline.jpg", PictureFileKind::kJpeg, -345, false},
};

TEST(LogoFile, AcceptsValidFilesAndRefusesCutOnes) {
  for (const FileCase& c : kCases) {
    SCOPED_TRACE(std::string(c.file) + " keep " + std::to_string(c.keep));
    std::vector<std::uint8_t> bytes = ReadDataFile(c.file);
    ASSERT_GT(bytes.size(), 54u);
    if (c.keep > 0) bytes.resize(static_cast<std::size_t>(c.keep));
    if (c.keep < 0) bytes.resize(bytes.size() - static_cast<std::size_t>(-c.keep));
    EXPECT_EQ(PictureFileIsComplete(bytes, c.kind), c.complete);
  }
}

TEST(LogoFile, KindsAreNotMixedUp) {
  // A BMP is no JPEG and a JPEG no BMP.
  EXPECT_FALSE(JpegIsComplete(ReadDataFile("v3.bmp")));
  EXPECT_FALSE(BmpIsComplete(ReadDataFile("baseline.jpg")));
}

TEST(LogoFile, TopDownBmpCountsItsRows) {
  std::vector<std::uint8_t> bytes = ReadDataFile("v3.bmp");
  // Height -12: the same rows stored from the top.
  const std::uint32_t height = static_cast<std::uint32_t>(-12);
  for (int i = 0; i < 4; ++i)
    bytes[22 + i] = static_cast<std::uint8_t>(height >> (8 * i));
  EXPECT_TRUE(BmpIsComplete(bytes));
  bytes.pop_back();
  EXPECT_FALSE(BmpIsComplete(bytes));
}

// The first 34 bytes of a BMP with a BITMAPINFOHEADER declaring width x height at bits a pixel,
// uncompressed, its pixels at 54; pixels appended after them.
std::vector<std::uint8_t> BmpHeader(std::int32_t width, std::int32_t height, std::uint16_t bits,
                                    std::vector<std::uint8_t> pixels = {}) {
  std::vector<std::uint8_t> bytes = {'B', 'M'};
  const auto put = [&bytes](std::uint32_t value, int length) {
    for (int i = 0; i < length; ++i)
      bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  };
  put(54 + static_cast<std::uint32_t>(pixels.size()), 4);  // file size
  put(0, 4);                                               // reserved
  put(54, 4);                                              // pixel offset
  put(40, 4);                                              // header size
  put(static_cast<std::uint32_t>(width), 4);
  put(static_cast<std::uint32_t>(height), 4);
  put(1, 2);  // planes
  put(bits, 2);
  put(0, 4);  // BI_RGB
  if (!pixels.empty()) {
    bytes.resize(54, 0);
    bytes.insert(bytes.end(), pixels.begin(), pixels.end());
  }
  return bytes;
}

TEST(LogoFile, HeadersDeclaringHugeRowsAreRefusedWithoutOverflow) {
  struct Case {
    std::int32_t width;
    std::int32_t height;
    std::uint16_t bits;
    std::vector<std::uint8_t> pixels;
    bool complete;
  };
  constexpr std::int32_t kMax = 0x7FFFFFFF;
  constexpr std::int32_t kMin = -kMax - 1;
  const std::vector<Case> cases = {
      {kMax, kMax, 24, {}, false},  // rows of 6 GB, 2^31 of them: the product overflows
      {kMax, kMax, 65535, {}, false},
      {kMin, kMin, 32, {}, false},
      {1, kMin, 24, std::vector<std::uint8_t>(100), false},
      {30000, 30000, 24, std::vector<std::uint8_t>(300), false},
      {1, 1, 24, {1, 2, 3, 0}, true},  // one row of 3 bytes padded to 4
      {2, -2, 24, std::vector<std::uint8_t>(16), true},
      {2, -2, 24, std::vector<std::uint8_t>(15), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " at " +
                 std::to_string(c.bits) + " bits, " + std::to_string(c.pixels.size()) + " bytes");
    EXPECT_EQ(BmpIsComplete(BmpHeader(c.width, c.height, c.bits, c.pixels)), c.complete);
  }
}

}  // namespace
}  // namespace pelorim
