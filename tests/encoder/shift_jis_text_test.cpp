// SPDX-License-Identifier: MIT
// Shift JIS text through a real reader: every segment starts where a character of the text
// starts (a Kanji pair never takes the second byte of one character, a numeric or alphanumeric
// segment never takes a second byte that happens to be a digit or a letter), so that a reader
// that turns each segment into text on its own shows the text that was encoded. Texts mix ASCII,
// half-width katakana (one byte each) and double-byte characters; the Shift JIS bytes come from the
// system's iconv, not from the project's own conversion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "encoder/qr_code.h"
#include "render/symbol_picture.h"
#include "support/decode.h"
#include "support/iconv_text.h"
#include "support/reference_segmentation.h"

namespace pelorim {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ToShiftJis(std::string_view utf8) {
  return test_support::ToCodePage(utf8, "SHIFT_JIS").bytes;
}

// The segments of a symbol that start inside a character (and so cut it from the segment
// before).
int SplitCharacters(const Symbol& symbol, const Bytes& text) {
  const std::vector<bool> starts = test_support::CharacterStarts(text, KanjiMode::kShiftJis);
  int split = 0;
  for (const Segment& s : symbol.segments()) {
    if (!starts[static_cast<std::size_t>(s.first_byte)]) ++split;
  }
  return split;
}

// Encodes text as Shift JIS at level L in the smallest version and reads it back. The stream
// names no character set, so the reader is told Shift JIS for the byte segments (left to itself
// it guesses from their bytes, and E5 9C B1 ... look like UTF-8); it reads every Kanji segment
// as Shift JIS on its own, and each alphanumeric segment as ASCII, so a segment that starts
// inside a character shows other characters.
void ExpectReadBackAsText(QRCode& qr, std::string_view utf8) {
  const Bytes data = ToShiftJis(utf8);
  const EncodeResult result = qr.EncodeSymbol(data, 0, kLevelL, 0, KanjiMode::kShiftJis);
  ASSERT_TRUE(std::holds_alternative<Symbol>(result));
  const Symbol& symbol = std::get<Symbol>(result);
  EXPECT_EQ(SplitCharacters(symbol, data), 0) << test_support::DescribeSegments(symbol);

  const auto picture = Encode(qr, data, 0, kLevelL, 0, KanjiMode::kShiftJis);
  ASSERT_TRUE(picture.has_value());
  const test_support::Decoded decoded = test_support::DecodeQr(*picture, "Shift_JIS");
  ASSERT_TRUE(decoded.ok) << decoded.error;
  EXPECT_EQ(decoded.bytes, data);
  EXPECT_EQ(decoded.text, utf8) << test_support::DescribeSegments(symbol);
}

TEST(ShiftJisText, KeepsTheFirstCharacterOfTheExampleWhole) {
  const Bytes data = ToShiftJis("蝨A衡碯嶄慰");
  ASSERT_EQ(data, (Bytes{0xE5, 0x9C, 0x41, 0x8D, 0x74, 0xE1, 0xF3, 0x9B, 0xCE, 0x88, 0xD4}));
  QRCode qr;
  const EncodeResult result = qr.EncodeSymbol(data, 0, kLevelL, 0, KanjiMode::kShiftJis);
  ASSERT_TRUE(std::holds_alternative<Symbol>(result));
  const Symbol& symbol = std::get<Symbol>(result);
  for (const Segment& s : symbol.segments()) {
    SCOPED_TRACE(test_support::DescribeSegments(symbol));
    EXPECT_NE(s.first_byte, 1);
  }
  ExpectReadBackAsText(qr, "蝨A衡碯嶄慰");
}

TEST(ShiftJisText, MixedTextsReadBackAsText) {
  // A trail byte that is also a lead byte value (蝨 E5 9C, 東 93 8C, 京 8B 9E, 字 8E 9A, 号 8D 86)
  // before ASCII, half-width katakana or another double-byte character is where a Kanji pair
  // could start inside a character; trail bytes 5C (表 95 5C, ソ 83 5C) are ASCII values, and
  // trail bytes 41-5A (、 81 41, ア 83 41, ス 83 58, １ 82 50) are the letters A-Z, which an
  // alphanumeric segment could take away from their first byte.
  constexpr std::string_view kTexts[] = {
      "蝨A衡碯嶄慰",
      "東京ﾀﾜｰは333m",
      "ｶﾀｶﾅとカタカナと片仮名",
      "価格：１２３円 ABC-123",
      "蝨ｱ蝨ｲ蝨ｳ",
      "表示ﾃｽﾄ表示",
      "ソース9ソース",
      "能力ﾉｳﾘｮｸ能力",
      "予定表ﾖﾃｲﾋｮｳ",
      "http://例え.jp/ﾃｽﾄ?q=漢字",
      "噂ｳﾜｻ噂",
      "ﾊﾝｶｸｶﾅだけのﾃｷｽﾄ",
      "A蝨B蝨C蝨D",
      "十表申貼能",
      "日本語ABC",
      "電話番号0312345678",
      "住所ｼﾞｭｳｼｮ",
      "漢字ｶﾝｼﾞ",
      "例えば、東京",
      "x/ =@ワ、. /71",
      "ｶﾀｶﾅ、ABCDEFGH",
      "ﾃｽﾄア1234567890",
      "ｱｲｳスCOM/ス:ｱ",
      "ab。BC-1234",
      "東京、大阪。ZIP 123-4567",
  };
  QRCode qr;
  for (std::string_view text : kTexts) {
    SCOPED_TRACE(std::string(text));
    ExpectReadBackAsText(qr, text);
  }
}

// What random texts of words gave: symbols with a segment that starts inside a character, and
// symbols that read back as another text (with the first of them).
struct Faults {
  int split = 0;
  int other_text = 0;
  std::string first_other;
};

// Encodes `texts` random texts of 1-8 words, each word 1-5 characters of one kind, at level L in
// the smallest version and reads each symbol back.
Faults ReadBackRandomTexts(const std::vector<std::vector<std::string>>& kinds, unsigned seed,
                           int texts) {
  std::mt19937 rng(seed);
  auto pick = [&](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
  };
  QRCode qr;
  Faults faults;
  for (int t = 0; t < texts; ++t) {
    std::string text;
    const std::size_t words = 1 + pick(8);
    for (std::size_t w = 0; w < words; ++w) {
      const std::vector<std::string>& kind = kinds[pick(kinds.size())];
      for (std::size_t c = 1 + pick(5); c > 0; --c)
        text += kind[pick(kind.size())];
    }
    const Bytes data = ToShiftJis(text);
    const EncodeResult result = qr.EncodeSymbol(data, 0, kLevelL, 0, KanjiMode::kShiftJis);
    EXPECT_TRUE(std::holds_alternative<Symbol>(result)) << text;
    if (!std::holds_alternative<Symbol>(result)) continue;
    if (SplitCharacters(std::get<Symbol>(result), data) != 0) ++faults.split;
    const auto picture = Encode(qr, data, 0, kLevelL, 0, KanjiMode::kShiftJis);
    EXPECT_TRUE(picture.has_value()) << text;
    if (!picture.has_value()) continue;
    const test_support::Decoded decoded = test_support::DecodeQr(*picture, "Shift_JIS");
    EXPECT_TRUE(decoded.ok) << text << ": " << decoded.error;
    EXPECT_EQ(decoded.bytes, data) << text;
    if (decoded.text != text && faults.other_text++ == 0) {
      faults.first_other = text + " read as " + decoded.text;
    }
  }
  return faults;
}

// Words of ASCII, half-width katakana, kana and Kanji.
TEST(ShiftJisText, RandomTextsReadBackAsText) {
  const std::vector<std::vector<std::string>> kinds = {
      {"A", "b", "Z", "@", "x", "1", "7", " ", "-", ".", "/", ":", "?", "="},
      {"ｱ", "ｶ", "ﾀ", "ﾅ", "ﾜ", "ｰ", "ﾞ", "ﾟ", "｡", "ｿ", "ﾝ"},
      {"の", "え", "け", "タ", "ワ", "ー", "ソ", "テ", "ス", "ト", "、", "。", "１", "Ａ"},
      {"蝨", "東", "京", "定", "字", "例", "語", "号", "所", "表", "能", "予", "噂", "十", "申",
       "貼", "日", "本", "文", "化", "電", "話", "番", "住", "会", "社", "山", "田", "漢", "嶄"},
  };
  constexpr int kTexts = 1000;
  const Faults faults = ReadBackRandomTexts(kinds, 20261218, kTexts);
  EXPECT_EQ(faults.split, 0) << "of " << kTexts << " texts";
  EXPECT_EQ(faults.other_text, 0) << "of " << kTexts << " texts; the first: " << faults.first_other;
}

// Words of upper-case letters and digits beside double-byte characters whose second byte is a
// letter A-Z (、。，．・：；？！ 81 41-49, ア-カ 83 41-4A, ス 83 58, ０-９ 82 4F-58), and of
// lower-case ASCII and half-width katakana, which put byte segments before them.
TEST(ShiftJisText, RandomTextsWithLetterSecondBytesReadBackAsText) {
  const std::vector<std::vector<std::string>> kinds = {
      {"A", "Q", "Z", "1", "7", "0", " ", "-", ".", "/", ":", "$", "%", "*", "+"},
      {"a", "q", "z", "@", "=", "?", "ｱ", "ｶ", "ﾀ", "ﾝ", "ﾞ"},
      {"、", "。", "，", "．", "・", "：", "；", "？", "！", "ア", "イ", "ウ", "エ", "オ", "カ",
       "ス", "０", "５", "９"},
      {"東", "京", "字", "表", "能", "日", "本", "漢", "嶄", "蝨"},
  };
  constexpr int kTexts = 1000;
  const Faults faults = ReadBackRandomTexts(kinds, 20261219, kTexts);
  EXPECT_EQ(faults.split, 0) << "of " << kTexts << " texts";
  EXPECT_EQ(faults.other_text, 0) << "of " << kTexts << " texts; the first: " << faults.first_other;
}

}  // namespace
}  // namespace pelorim
