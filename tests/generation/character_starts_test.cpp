// SPDX-License-Identifier: MIT
// Where the characters of text in a code page start, against the system's iconv converting every
// character the code page has, one at a time; and the ECI assignment chosen for a text.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "generation/text_encoding.h"
#include "support/iconv_text.h"

namespace pelorim {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Page {
  int code_page;
  const char* iconv_name;
};

constexpr Page kMultiBytePages[] = {
    {65001, "UTF-8"}, {932, "CP932"},    {936, "CP936"},    {949, "CP949"},
    {950, "CP950"},   {51932, "EUC-JP"}, {51949, "EUC-KR"}, {54936, "GB18030"},
};

// Every character of the page (the basic multilingual plane, and one in 97 above it), one after
// another, and again each followed by one of "0", "A", "9", "Z", " ": the bytes, and which of them
// start a character.
struct Text {
  Bytes bytes;
  std::vector<std::uint8_t> starts;
  int characters = 0;
  int longest = 0;
};

Text EveryCharacter(const char* iconv_name, bool ascii_between) {
  test_support::IconvCharacters convert(iconv_name);
  Text text;
  constexpr char kBetween[] = "0A9Z ";
  for (char32_t c = 1; c <= 0x10FFFF; c += c < 0x10000 ? 1 : 97) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const Bytes bytes = convert.Convert(test_support::Utf8Of(c));
    if (bytes.empty()) continue;
    ++text.characters;
    text.longest = std::max(text.longest, static_cast<int>(bytes.size()));
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      text.bytes.push_back(bytes[i]);
      text.starts.push_back(i == 0 ? 1 : 0);
    }
    if (ascii_between) {
      text.bytes.push_back(static_cast<std::uint8_t>(kBetween[text.characters % 5]));
      text.starts.push_back(1);
    }
  }
  return text;
}

TEST(CharacterStarts, AreThoseOfEveryCharacterOfEachMultiBytePage) {
  for (const Page& page : kMultiBytePages) {
    SCOPED_TRACE(page.iconv_name);
    EXPECT_TRUE(IsMultiByteCodePage(page.code_page));
    for (bool ascii_between : {false, true}) {
      const Text text = EveryCharacter(page.iconv_name, ascii_between);
      ASSERT_GT(text.characters, 1000);
      EXPECT_GT(text.longest, 1);
      const std::vector<std::uint8_t> starts = CharacterStarts(text.bytes, page.code_page);
      ASSERT_EQ(starts.size(), text.starts.size());
      std::size_t first_wrong = 0;
      while (first_wrong < starts.size() && starts[first_wrong] == text.starts[first_wrong])
        ++first_wrong;
      EXPECT_EQ(first_wrong, starts.size()) << "ASCII between: " << ascii_between;
    }
  }
}

TEST(CharacterStarts, EveryByteStartsOneInSingleBytePages) {
  Bytes all;
  for (int b = 0; b < 256; ++b)
    all.push_back(static_cast<std::uint8_t>(b));
  for (int code_page : {437, 874, 1250, 1252, 1258, 20866, 28591, 28605}) {
    SCOPED_TRACE(code_page);
    EXPECT_FALSE(IsMultiByteCodePage(code_page));
    EXPECT_EQ(CharacterStarts(all, code_page), std::vector<std::uint8_t>(256, 1));
  }
}

// Bytes that are no text of the page: a lead byte without a byte that can end its character is
// one of its own, and a truncated character at the end too.
TEST(CharacterStarts, ALeadByteWithoutItsTrailByteStandsAlone) {
  struct Case {
    int code_page;
    Bytes bytes;
    std::vector<std::uint8_t> starts;
  };
  const Case cases[] = {
      {950, {0xA4, 0x54}, {1, 0}},
      {950, {0xA4, 0x30}, {1, 1}},  // Big5 trail bytes are 40-7E and A1-FE
      {950, {0xA4, 0x80}, {1, 1}},
      {950, {0xA4}, {1}},
      {936, {0x81, 0x80}, {1, 0}},
      {936, {0x81, 0x39}, {1, 1}},
      {936, {0x81, 0x30, 0x81, 0x30}, {1, 1, 1, 1}},  // four bytes only in GB 18030
      {54936, {0x81, 0x30, 0x81, 0x30}, {1, 0, 0, 0}},
      {54936, {0x81, 0x30, 0x81}, {1, 1, 1}},
      {54936, {0x81, 0x30, 0x41, 0x30}, {1, 1, 1, 1}},
      {54936, {0x81, 0x41, 0x30}, {1, 0, 1}},
      {949, {0x81, 0x41}, {1, 0}},
      {949, {0x81, 0x5B}, {1, 1}},  // UHC trail bytes are 41-5A, 61-7A and 81-FE
      {949, {0x81, 0x61}, {1, 0}},
      {51949, {0xB0, 0x41}, {1, 1}},
      {51932, {0x8F, 0xA1, 0xA1, 0x8E, 0xB1, 0x8E, 0x41}, {1, 0, 0, 1, 0, 1, 1}},
      {932, {0x81, 0x20}, {1, 0}},  // a Shift JIS lead byte takes any byte, as the encoder does
      {65001, {0xE4, 0xB8, 0x41, 0xC3}, {1, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.code_page << " " << ::testing::PrintToString(c.bytes));
    EXPECT_EQ(CharacterStarts(c.bytes, c.code_page), c.starts);
  }
  EXPECT_TRUE(CharacterStarts({}, 950).empty());
}

TEST(EciOfText, GivesGb2312ToGb18030TextOfGb2312CharactersOnly) {
  struct Case {
    const char* text;
    std::optional<int> eci;
  };
  const Case cases[] = {
      {"", 29},
      {"ASCII 123 abc ~", 29},
      {"二维码", 29},
      {"中文字 ABC", 29},
      {"啊齄", 29},         // the first and the last hanzi, rows 16 and 87
      {"、〓", 29},         // rows 1 ...
      {"ぁ", 29},           // ... 4 (hiragana)
      {"é", 29},            // row 8 (pinyin)
      {"體", 32},           // GBK F3 77
      {"€", 32},            // A2 E3
      {"ß", 32},            // four bytes
      {"😀", 32},            // four bytes
      {"·", 32},            // A1 A4, which GB 2312 reads as U+30FB
      {"中文字 \xFF", 29},  // broken UTF-8: "?" either way
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(EciOfText(c.text, 54936), c.eci);
  }
  // Every other code page keeps its assignment, whatever the text.
  for (int code_page : {65001, 932, 950, 51949, 1252, 28592, 936, 949, 51932}) {
    SCOPED_TRACE(code_page);
    EXPECT_EQ(EciOfText("二维码", code_page), EciOfCodePage(code_page));
    EXPECT_EQ(EciOfText("abc", code_page), EciOfCodePage(code_page));
  }
}

// Each of the 6763 hanzi of GB 2312 (rows 16-87, 94 cells each but the last five of row 55) gets
// 29 on its own: its GB 18030 bytes are its GB 2312 bytes.
TEST(EciOfText, EveryGb2312HanziGetsGb2312) {
  iconv_t to_utf8 = iconv_open("UTF-8", "GB2312");
  ASSERT_NE(to_utf8, reinterpret_cast<iconv_t>(-1));
  int hanzi = 0;
  int wrong = 0;
  for (int row = 16; row <= 87; ++row) {
    for (int cell = 1; cell <= 94; ++cell) {
      char in[2] = {static_cast<char>(0xA0 + row), static_cast<char>(0xA0 + cell)};
      char out[8];
      char* src = in;
      std::size_t src_left = 2;
      char* dst = out;
      std::size_t dst_left = sizeof out;
      iconv(to_utf8, nullptr, nullptr, nullptr, nullptr);
      if (iconv(to_utf8, &src, &src_left, &dst, &dst_left) == static_cast<std::size_t>(-1))
        continue;
      ++hanzi;
      if (EciOfText(std::string(out, dst), 54936) != 29) ++wrong;
    }
  }
  iconv_close(to_utf8);
  EXPECT_EQ(hanzi, 6763);
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace pelorim
