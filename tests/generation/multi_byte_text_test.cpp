// SPDX-License-Identifier: MIT
// Text in the multi-byte code pages through real readers: every segment starts where a character
// of the text starts, so that a reader that turns each segment into text on its own shows the text
// that was typed. In Big5, GBK, GB 18030 and UHC many characters end in a byte that is a digit or
// a letter (Big5 三 A4 54 "T", 星 AC 50 "P"; GBK 學 8C 57 "W"; UHC 갂 81 41 "A"; GB 18030's
// four-byte characters end in a digit, ß 81 30 89 38): such a byte must stay in the byte segment
// of its character. The characters of each text come from the system's iconv, one at a time, not
// from the project's own conversion.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "generation/generation.h"
#include "generation/text_encoding.h"
#include "support/decode.h"
#include "support/iconv_text.h"
#include "support/reference_segmentation.h"
#include "support/zbar.h"

namespace pelorim {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A multi-byte code page and how the readers are told its character set.
struct Page {
  int code_page;
  const char* iconv_name;
  const char* zxing_name;  // zxing-cpp's name of a character set that reads the page's text
  bool zxing_eci;          // zxing-cpp knows the page's ECI assignment
  bool zbar_eci;           // zbar knows it
};

// GBK text reads as GB 18030 (a superset); zxing-cpp reads UHC as EUC-KR. Neither reader knows
// GB 18030's 32; zbar does not know EUC-KR's 30. GBK and UHC have none.
constexpr Page kBig5{950, "CP950", "Big5", true, true};
constexpr Page kGbk{936, "CP936", "GB18030", false, false};
constexpr Page kGb18030{54936, "GB18030", "GB18030", false, false};
constexpr Page kUhc{949, "CP949", "EUC-KR", false, false};
constexpr Page kEucKr{51949, "EUC-KR", "EUC-KR", true, false};
constexpr Page kShiftJis{932, "CP932", "Shift_JIS", true, true};

struct Case {
  Page page;
  const char* text;
};

// A character whose last byte is a digit or a letter, before digits and letters. EUC-KR (whose
// bytes inside a character are all above 0xA0) and Shift JIS (whose characters the encoder has
// always read) stay as they were.
const Case kCases[] = {
    {kBig5, "三星GALAXY S24 ULTRA"},  // 三 A4 54 "T", 星 AC 50 "P"
    {kBig5, "星期三 MONDAY 9:30"},
    {kBig5, "往上UP 123456"},  // 上 A4 57 "W"
    {kBig5, "按下ENTER KEY"},  // 下 A4 55 "U"
    {kBig5, "點ABC-123 XYZ"},  // 點 C2 49 "I"
    {kBig5, "第三 3RD FLOOR"},
    {kGbk, "大學UNIVERSITY"},     // 學 8C 57 "W"
    {kGbk, "長LONG 12345"},       // 長 E9 4C "L"
    {kGbk, "網WWW.EXAMPLE.COM"},  // 網 BE 57 "W"
    {kGbk, "門T-1234 GATE"},      // 門 E9 54 "T"
    {kGb18030, "大學UNIVERSITY"},
    {kGb18030, "關PASS 2024"},        // 關 EA 50 "P"
    {kGb18030, "ß123456789"},         // ß 81 30 89 38
    {kGb18030, "Ä0123456789"},        // Ä 81 30 87 32
    {kGb18030, "한국 KOREA 123456"},  // 국 82 37 F4 30
    {kGb18030, "STRAßE 12345678 NR 5"},
    {kUhc, "갂ABCDEFGHIJ"},   // 갂 81 41 "A"
    {kUhc, "쌰XYZ ABCDEFG"},  // 쌰 9B 58 "X"
    {kUhc, "힣ROAD 12345"},   // 힣 C6 52 "R"
    {kUhc, "갃DEF 999"},      // 갃 81 42 "B"
    {kEucKr, "한국어ABC123"},
    {kShiftJis, "ソース9ソース"},
    {kShiftJis, "表示ABCDEFGH"},
};

// One symbol of the text, with an ECI designator or without.
Generation Make(QRCode& encoder, const Case& c, bool with_eci) {
  GenerationRequest request;
  request.text = c.text;
  request.code_page = c.page.code_page;
  request.level = kLevelL;
  request.eci = with_eci ? EciOfCodePage(c.page.code_page).value_or(kNoEci) : kNoEci;
  request.size = 0;
  return Generate(encoder, request);
}

TEST(MultiByteText, SegmentsStartOnCharactersAndReadersShowTheText) {
  QRCode encoder;
  std::vector<std::string> wrong;  // each text a reader showed otherwise
  int readings = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.page.iconv_name) + " " + c.text);
    const test_support::CodePageText characters =
        test_support::ToCodePage(c.text, c.page.iconv_name);
    for (const bool with_eci : {false, true}) {
      if (with_eci && !c.page.zxing_eci && !c.page.zbar_eci) continue;
      const Generation generation = Make(encoder, c, with_eci);
      ASSERT_EQ(generation.bytes, characters.bytes);
      ASSERT_TRUE(generation.symbol.has_value());
      const Symbol& symbol = *generation.symbol;
      for (const Segment& s : symbol.segments()) {
        EXPECT_TRUE(characters.starts[static_cast<std::size_t>(s.first_byte)])
            << "a segment starts inside a character: " << test_support::DescribeSegments(symbol);
      }
      const Picture picture = DrawSymbol(symbol, 4, 4);
      auto check = [&](const std::string& reader, const std::string& shown) {
        ++readings;
        if (shown != c.text) {
          wrong.push_back(reader + ", " + c.page.iconv_name + ": " + c.text + " shown as " + shown);
        }
      };
      if (!with_eci) {
        // Told the character set, zxing-cpp turns each segment into text on its own.
        const test_support::Decoded decoded = test_support::DecodeQr(picture, c.page.zxing_name);
        ASSERT_TRUE(decoded.ok) << decoded.error;
        EXPECT_EQ(decoded.bytes, characters.bytes);
        check("zxing-cpp told the character set", decoded.text);
        continue;
      }
      if (c.page.zxing_eci) {
        const test_support::Decoded decoded = test_support::DecodeQr(picture);
        ASSERT_TRUE(decoded.ok) << decoded.error;
        EXPECT_TRUE(decoded.has_eci);
        check("zxing-cpp reading the ECI", decoded.text);
      }
      if (c.page.zbar_eci) check("zbar reading the ECI", test_support::ZbarText(picture));
    }
  }
  std::string list;
  for (const std::string& line : wrong)
    list += "\n  " + line;
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong texts of " << readings
                             << " readings:" << list;
}

}  // namespace
}  // namespace pelorim
