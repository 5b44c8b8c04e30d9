// SPDX-License-Identifier: MIT
// Input nobody would choose on purpose through the generation routine and the text conversion:
// versions, levels, masks, picture sizes and code pages far out of range, each with its one
// defined outcome; and long texts of characters the code page lacks or bytes that are not UTF-8.
#include <gtest/gtest.h>
#include <iconv.h>

#include <climits>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "generation/generation.h"
#include "generation/text_encoding.h"
#include "support/decode.h"

namespace pelorim {
namespace {

using Bytes = std::vector<std::uint8_t>;

const Bytes kHello{'H', 'E', 'L', 'L', 'O', ' ', 'W', 'O', 'R', 'L', 'D'};

// --- The generation routine -----------------------------------------------------------------

TEST(GenerateOutOfRange, VersionsLevelsAndMasksAsTheEncoderTreatsThem) {
  struct Case {
    const char* name;
    int version;
    int level;
    int mask;
    bool symbol;
    int expected_version;
    int expected_level;
    int expected_mask;
  };
  const Case cases[] = {
      {"VersionMinusOne", -1, kLevelH, 0, false, 0, 0, 0},
      {"VersionIntMin", INT_MIN, kLevelH, 0, false, 0, 0, 0},
      {"Version41", 41, kLevelH, 0, true, 2, kLevelH, 0},
      {"VersionIntMax", INT_MAX, kLevelH, 0, true, 2, kLevelH, 0},
      {"LevelZero", 0, 0, 2, true, 1, kLevelM, 2},
      {"LevelFive", 0, 5, 2, true, 1, kLevelM, 2},
      {"LevelIntMin", 0, INT_MIN, 2, true, 1, kLevelM, 2},
      {"MaskMinusTwo", 0, kLevelL, -2, true, 1, kLevelL, 0},
      {"MaskEight", 0, kLevelL, 8, true, 1, kLevelL, 0},
      {"MaskIntMax", 0, kLevelL, INT_MAX, true, 1, kLevelL, 0},
  };
  QRCode qr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GenerationRequest request;
    request.text = "HELLO WORLD";
    request.version = c.version;
    request.level = c.level;
    request.mask = c.mask;
    const Generation generation = Generate(qr, request);
    EXPECT_EQ(generation.bytes, kHello);
    if (!c.symbol) {
      EXPECT_FALSE(generation.symbol.has_value());
      EXPECT_FALSE(generation.picture.has_value());
      EXPECT_FALSE(generation.saved_picture.has_value());
      ASSERT_TRUE(generation.failure.has_value());
      EXPECT_EQ(generation.failure->reason, EncodeFailure::Reason::kNegativeVersion);
      continue;
    }
    ASSERT_TRUE(generation.symbol.has_value());
    EXPECT_EQ(generation.symbol->version(), c.expected_version);
    EXPECT_EQ(generation.symbol->level(), c.expected_level);
    EXPECT_EQ(generation.symbol->mask(), c.expected_mask);
    ASSERT_TRUE(generation.saved_picture.has_value());
    const test_support::Decoded decoded = test_support::DecodeQr(*generation.saved_picture);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(decoded.bytes, kHello);
    EXPECT_EQ(decoded.level, std::string(1, LevelLetter(c.expected_level)));
  }
}

TEST(GenerateOutOfRange, SavedPictureSizes) {
  QRCode qr;
  // No saved picture for sizes below 1.
  for (int size : {0, -1, -512, INT_MIN}) {
    SCOPED_TRACE(size);
    GenerationRequest request;
    request.size = size;
    const Generation generation = Generate(qr, request);
    EXPECT_TRUE(generation.symbol.has_value());
    EXPECT_TRUE(generation.picture.has_value());
    EXPECT_FALSE(generation.saved_picture.has_value());
  }
  // One pixel, and a size far beyond the window's.
  for (int size : {1, 4096}) {
    SCOPED_TRACE(size);
    GenerationRequest request;
    request.size = size;
    const Generation generation = Generate(qr, request);
    ASSERT_TRUE(generation.saved_picture.has_value());
    EXPECT_EQ(generation.saved_picture->width, size);
    EXPECT_EQ(generation.saved_picture->height, size);
  }
  // Sizes whose picture no memory holds are refused before anything is allocated.
  for (int size : {kMaxDrawnSide + 1, 100000, INT_MAX}) {
    SCOPED_TRACE(size);
    GenerationRequest request;
    request.size = size;
    EXPECT_THROW(Generate(qr, request), std::invalid_argument);
  }
}

TEST(GenerateOutOfRange, UnsupportedCodePagesAreRefused) {
  QRCode qr;
  for (int code_page : {0, -1, 1, 12345, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(code_page);
    ASSERT_FALSE(IsSupportedCodePage(code_page));
    GenerationRequest request;
    request.code_page = code_page;
    EXPECT_THROW(Generate(qr, request), std::invalid_argument);
  }
}

// --- Long texts through the text conversion ------------------------------------------------

// The text of units, in order.
std::string Join(const std::vector<std::string>& units) {
  std::string text;
  for (const std::string& unit : units)
    text += unit;
  return text;
}

// Units drawn with a fixed seed, enough that every unit meets every offset of any piece of input
// the conversion may work in.
std::vector<std::string> RandomUnits(const std::vector<std::string>& kinds, int count,
                                     unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::string> units;
  for (int i = 0; i < count; ++i)
    units.push_back(kinds[random() % kinds.size()]);
  return units;
}

TEST(LongTextConversion, CharactersTheCodePageLacksAndBrokenBytesBecomeOneQuestionMarkEach) {
  // ASCII, 2-, 3- and 4-byte characters, characters no legacy code page has, and bytes that are
  // not UTF-8 (a stray 0xFF, a cut 3-byte sequence, a stray continuation byte). No unit can join
  // the next one into a character, so the whole text converts as its units do one by one.
  const std::vector<std::string> kinds = {"a",
                                          "7",
                                          "\xC3\xA9" /* é */,
                                          "\xE4\xB8\xAD" /* 中 */,
                                          "\xE3\x81\x82" /* あ */,
                                          "\xED\x95\x9C" /* 한 */,
                                          "\xF0\x9F\x98\x80" /* U+1F600 */,
                                          "\xF0\xA0\x80\x80" /* U+20000 */,
                                          "\xE2\x82\xAC" /* € */,
                                          "\xFF",
                                          "\xE4\xB8" /* cut short */,
                                          "\xFF\x80"};
  for (int code_page : {932, 936, 949, 950, 1251, 1252, 28591, 54936}) {
    SCOPED_TRACE(code_page);
    const std::vector<std::string> units = RandomUnits(kinds, 20000, 77u + code_page);
    Bytes expected;
    for (const std::string& unit : units) {
      const Bytes one = ConvertFromUtf8(unit, code_page);
      expected.insert(expected.end(), one.begin(), one.end());
    }
    EXPECT_TRUE(ConvertFromUtf8(Join(units), code_page) == expected);
  }
}

TEST(LongTextConversion, TheLongestTextOfOneUnconvertibleCharacterGivesItsQuestionMarks) {
  // The text box's 32767 UTF-16 units: Chinese for a Western code page, characters outside the
  // Basic Multilingual Plane (two units each) for a Chinese one.
  std::string chinese;
  for (int i = 0; i < 32767; ++i)
    chinese += "\xE4\xB8\xAD";  // 中
  std::string astral;
  for (int i = 0; i < 32767 / 2; ++i)
    astral += "\xF0\x9F\x98\x80";  // U+1F600
  EXPECT_TRUE(ConvertFromUtf8(chinese, 1252) == Bytes(32767, '?'));
  EXPECT_TRUE(ConvertFromUtf8(astral, 936) == Bytes(32767 / 2, '?'));
  const Bytes gbk = ConvertFromUtf8(chinese, 936);
  ASSERT_EQ(gbk.size(), 2u * 32767);
  for (std::size_t i = 0; i < gbk.size(); i += 2) {
    ASSERT_EQ(gbk[i], 0xD6);  // 中 in GBK
    ASSERT_EQ(gbk[i + 1], 0xD0);
  }
}

TEST(LongTextConversion, DecomposingCodePageConvertsLongTextAsOnePassDoes) {
  // Vietnamese 1258 has base letters and separate tone marks: letters with a tone that it lacks
  // precomposed (ấ, ệ, ở) become a letter and a mark, two bytes. A long text of such letters,
  // plain ones and marks converts as one pass of iconv over it does.
  const std::vector<std::string> kinds = {"a",
                                          "e",
                                          " ",
                                          "\xCC\x81" /* U+0301 acute */,
                                          "\xC4\x83" /* ă */,
                                          "\xC6\xB0" /* ư */,
                                          "\xE1\xBA\xA5" /* ấ */,
                                          "\xE1\xBB\x87" /* ệ */,
                                          "\xE1\xBB\x9F" /* ở */};
  const std::vector<std::string> units = RandomUnits(kinds, 20000, 1258);
  const std::string text = Join(units);
  iconv_t handle = iconv_open("CP1258", "UTF-8");
  ASSERT_NE(handle, reinterpret_cast<iconv_t>(-1));
  std::string reference(text.size() * 2 + 16, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t in_left = text.size();
  char* out = reference.data();
  std::size_t out_left = reference.size();
  ASSERT_NE(iconv(handle, &in, &in_left, &out, &out_left), static_cast<std::size_t>(-1));
  ASSERT_NE(iconv(handle, nullptr, nullptr, &out, &out_left), static_cast<std::size_t>(-1));
  iconv_close(handle);
  reference.resize(reference.size() - out_left);
  ASSERT_GT(reference.size(), units.size());  // some letters became two bytes
  EXPECT_TRUE(ConvertFromUtf8(text, 1258) == Bytes(reference.begin(), reference.end()));
}

}  // namespace
}  // namespace pelorim
