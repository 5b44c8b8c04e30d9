// SPDX-License-Identifier: MIT
#include "generation/generation.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "generation/named_colours.h"
#include "generation/text_encoding.h"
#include "render/symbol_picture.h"
#include "support/decode.h"

namespace pelorim {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies the text's bytes one for one, with no conversion: a byte above 0x7F held in a signed char
// comes out as the same bit pattern, so UTF-8 literals can be compared with what the reader gives
// back.
Bytes AsBytes(std::string_view text) {
  return {text.begin(), text.end()};
}

// Checks one text at three stages: the converted bytes, the symbol made from them, and what an
// independent reading of the picture returns. Comparing both ends with the same expected bytes
// tells a conversion error from an encoding or drawing error.
TEST(Generate, DecodesToTheConvertedBytesForEachEncoding) {
  struct Case {
    const char* name;
    std::string text;
    int code_page;
    Bytes bytes;  // the code page's own bytes for the text
  };
  // The last case mixes a character that Windows-1252 has (é, one byte E9) with one it lacks,
  // which must become a single '?' and not one for each of its three UTF-8 bytes.
  const Case cases[] = {
      {"Utf8", "中文 https://example.com/", kCodePageUtf8, AsBytes("中文 https://example.com/")},
      {"Gbk", "中", 936, {0xD6, 0xD0}},
      {"Big5", "中", 950, {0xA4, 0xA4}},
      {"ShiftJis", "日本", 932, {0x93, 0xFA, 0x96, 0x7B}},
      {"WesternWithMissing", "é中", 1252, {0xE9, '?'}},
  };
  QRCode encoder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GenerationRequest request;
    request.text = c.text;
    request.code_page = c.code_page;
    const Generation generation = Generate(encoder, request);
    EXPECT_EQ(generation.bytes, c.bytes);
    ASSERT_TRUE(generation.symbol.has_value());
    ASSERT_TRUE(generation.picture.has_value());
    const test_support::Decoded decoded = test_support::DecodeQr(*generation.picture);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(decoded.bytes, c.bytes);
    // No case sets a level, so this also pins the request's default level to H.
    EXPECT_EQ(decoded.level, "H");
  }
}

TEST(Generate, UsesKanjiModeOnlyForShiftJis) {
  QRCode encoder;
  GenerationRequest request;
  request.text = "日本語";
  request.code_page = 932;
  const Generation shift_jis = Generate(encoder, request);
  ASSERT_TRUE(shift_jis.symbol.has_value());
  // Must stop the test if it fails, since the lines below index the first segment.
  ASSERT_EQ(shift_jis.symbol->segments().size(), 1u);
  EXPECT_EQ(shift_jis.symbol->segments()[0].mode, SegmentMode::kKanji);
  // The count is in characters, not bytes: three kanji are six bytes in Shift JIS.
  EXPECT_EQ(shift_jis.symbol->segments()[0].char_count, 3);

  // 唷幄 is E0 A1 E1 A2 in GBK, byte pairs inside Kanji mode's range E040 ... EBBF; being no
  // Shift JIS, they must not go into a Kanji segment.
  request.text = "唷幄";
  request.code_page = 936;
  const Generation gbk = Generate(encoder, request);
  // Confirms that the text really became the byte pairs the check is about; with other bytes the
  // loop below could pass without testing anything.
  EXPECT_EQ(gbk.bytes, (Bytes{0xE0, 0xA1, 0xE1, 0xA2}));
  ASSERT_TRUE(gbk.symbol.has_value());
  for (const Segment& segment : gbk.symbol->segments())
    EXPECT_NE(segment.mode, SegmentMode::kKanji);
}

TEST(Generate, PassesVersionLevelAndMaskThrough) {
  QRCode encoder;
  GenerationRequest request;
  request.text = "HELLO";
  // Q differs from the default H seen above, so a level that was not passed on would show.
  request.version = 7;
  request.level = kLevelQ;
  request.mask = 5;
  const Generation generation = Generate(encoder, request);
  ASSERT_TRUE(generation.symbol.has_value());
  EXPECT_EQ(generation.symbol->version(), 7);
  EXPECT_EQ(generation.symbol->level(), kLevelQ);
  EXPECT_EQ(generation.symbol->mask(), 5);
  // A symbol is 17 + 4 x version modules wide: 17 + 4 x 7 = 45.
  EXPECT_EQ(generation.symbol->size(), 45);
  const test_support::Decoded decoded = test_support::DecodeQr(*generation.picture);
  ASSERT_TRUE(decoded.ok) << decoded.error;
  EXPECT_EQ(decoded.level, "Q");

  request.mask = -1;  // automatic is pattern 0
  // The request still holds version 7 and level Q; only the mask has changed.
  EXPECT_EQ(Generate(encoder, request).symbol->mask(), 0);
}

TEST(Generate, KeepsThePictureOfEachSizeChoice) {
  QRCode encoder;
  for (int size : {128, 200, 256, 512}) {
    SCOPED_TRACE(size);
    GenerationRequest request;
    request.text = "https://example.com/pelorim";
    request.size = size;
    // Neither colour is black or white, so a picture that fell back to plain colours fails the
    // comparisons below, and the reader must cope with the coloured pair at each size.
    request.background = Colour{0x00, 0xFF, 0x40};
    request.foreground = Colour{0x80, 0x00, 0x00};
    const Generation generation = Generate(encoder, request);
    ASSERT_TRUE(generation.saved_picture.has_value());
    const Picture& saved = *generation.saved_picture;
    EXPECT_EQ(saved.width, size);
    EXPECT_EQ(saved.height, size);
    EXPECT_EQ(saved.background, request.background);
    EXPECT_EQ(saved.foreground, request.foreground);
    const test_support::Decoded decoded = test_support::DecodeQr(saved);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(decoded.bytes, AsBytes(request.text));
  }
}

TEST(Generate, MakesNoSavedPictureForSizeZero) {
  QRCode encoder;
  GenerationRequest request;
  request.text = "a";
  // Size zero leaves out only the saved picture; the symbol is still made.
  request.size = 0;
  const Generation generation = Generate(encoder, request);
  EXPECT_TRUE(generation.symbol.has_value());
  EXPECT_FALSE(generation.saved_picture.has_value());
}

TEST(Generate, ReportsWhatWouldHoldTextThatDoesNotFit) {
  QRCode encoder;
  GenerationRequest request;
  request.text = std::string(100, 'a');  // 100 bytes: version 1-H holds 7 (ISO/IEC 18004 Table 7)
  request.version = 1;
  const Generation too_small = Generate(encoder, request);
  EXPECT_FALSE(too_small.symbol.has_value());
  EXPECT_FALSE(too_small.picture.has_value());
  EXPECT_FALSE(too_small.saved_picture.has_value());
  ASSERT_TRUE(too_small.failure.has_value());
  EXPECT_EQ(too_small.failure->reason, EncodeFailure::Reason::kDoesNotFit);
  // Byte mode at level H: version 10 holds 119 bytes, version 9 only 98 (Table 7).
  EXPECT_EQ(too_small.failure->smallest_fitting_version, 10);

  // Version 0 leaves the choice of version to the encoder. As 1300 bytes exceed even version 40 at
  // level H, no version can be named and the failure reports 0.
  request.text = std::string(1300, 'a');  // 40-H holds 1273 bytes
  request.version = 0;
  const Generation none = Generate(encoder, request);
  ASSERT_TRUE(none.failure.has_value());
  EXPECT_EQ(none.failure->smallest_fitting_version, 0);
}

TEST(BackgroundColours, AreTheWindowsThirteenInOrder) {
  const char* const names[] = {"白色", "浅灰", "灰色", "黑色", "浅绿", "亮绿", "纯绿",
                               "深绿", "黑绿", "浅粉", "紫红", "紫色", "酱紫"};
  // Equal lengths are required before the loop, which indexes names by the position in the colour
  // table.
  ASSERT_EQ(kBackgroundColours.size(), std::size(names));
  for (std::size_t i = 0; i < kBackgroundColours.size(); ++i) {
    EXPECT_EQ(kBackgroundColours[i].name, names[i]);
  }
  // "&H40FF00" is red 00, green FF, blue 40; "&H800080" purple is red 80, blue 80.
  EXPECT_EQ(kBackgroundColours[5].colour, (Colour{0x00, 0xFF, 0x40}));
  EXPECT_EQ(kBackgroundColours[11].colour, (Colour{0x80, 0x00, 0x80}));
  // Positions 0 and 3, named white and black in the list above, must equal the shared constants
  // exactly.
  EXPECT_EQ(kBackgroundColours[0].colour, kWhite);
  EXPECT_EQ(kBackgroundColours[3].colour, kBlack);
}

}  // namespace
}  // namespace pelorim
