// SPDX-License-Identifier: MIT
#include "generation/text_encoding.h"

#include "generation/generation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace pelorim {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One row of the conversion table: ConvertFromUtf8 gets utf8 and code_page and must return exactly
// the expected bytes. The name becomes the last part of the test's name through the lambda that
// closes the instantiation, so it must be unique in the table and use only characters googletest
// accepts there, letters and digits being enough.
struct ConversionCase {
  const char* name;
  // A std::string, so a row can hold zero bytes. Such rows pass the length explicitly, as in
  // std::string("a\0b", 3), because construction from a bare literal stops at the first zero.
  std::string utf8;
  int code_page;
  Bytes expected;  // from the code pages' published mapping tables
};

// Carries nothing but the parameter type. The same class name has to appear in TEST_P and in the
// instantiation for the rows to reach the test body.
class ConvertFromUtf8Test : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(ConvertFromUtf8Test, GivesTheCodePagesBytes) {
  const ConversionCase& c = GetParam();
  // Comparing whole vectors checks the length too, so a stray terminator or a dropped last byte
  // fails as surely as a wrong value.
  EXPECT_EQ(ConvertFromUtf8(c.utf8, c.code_page), c.expected);
}

// The broken sequences differ in how many "?" they give. E4 B8 is a valid start of a three-byte
// character, so the two bytes count as one error. In ED A0 80 the A0 may not follow ED, so no two
// bytes belong together and three "?" come out. Literals such as "a\xFF" "b" are split because a
// hex escape swallows the hex digits after it, and b is one.
INSTANTIATE_TEST_SUITE_P(
    CodePages, ConvertFromUtf8Test,
    ::testing::Values(
        // The window's own example: 中 is E4 B8 AD in UTF-8 and D6 D0 in code page 936.
        ConversionCase{"ZhongUtf8", "中", kCodePageUtf8, {0xE4, 0xB8, 0xAD}},
        ConversionCase{"ZhongGbk", "中", 936, {0xD6, 0xD0}},
        ConversionCase{"ZhongBig5", "中", 950, {0xA4, 0xA4}},
        ConversionCase{"EuroGbk", "€", 936, {0x80}},
        ConversionCase{"EuroGb18030", "€", 54936, {0xA2, 0xE3}},
        ConversionCase{"EuroBig5", "€", 950, {0xA3, 0xE1}},
        ConversionCase{"EuroKorean", "€", 949, {0xA2, 0xE6}},
        ConversionCase{"NihonShiftJis", "日本", 932, {0x93, 0xFA, 0x96, 0x7B}},
        ConversionCase{"HalfWidthKatakanaShiftJis", "ｱ", 932, {0xB1}},
        ConversionCase{"HanKorean", "한", 949, {0xC7, 0xD1}},
        ConversionCase{"EuroWestern", "€", 1252, {0x80}},
        ConversionCase{"EAcuteWestern", "é", 1252, {0xE9}},
        ConversionCase{"ZheCyrillic", "Ж", 1251, {0xC6}},
        ConversionCase{"AOgonekCentral", "ą", 1250, {0xB9}},
        ConversionCase{"AOgonekBaltic", "ą", 1257, {0xE0}},
        ConversionCase{"AlphaGreek", "α", 1253, {0xE1}},
        ConversionCase{"SCedillaTurkish", "ş", 1254, {0xFE}},
        ConversionCase{"AlefHebrew", "א", 1255, {0xE0}},
        ConversionCase{"BehArabic", "ب", 1256, {0xC8}},
        ConversionCase{"ECircumflexVietnamese", "ê", 1258, {0xEA}},
        ConversionCase{"KoKaiThai", "ก", 874, {0xA1}},
        ConversionCase{
            "AsciiUnchanged", "https://a.b/?q=1", 936,
            Bytes{'h', 't', 't', 'p', 's', ':', '/', '/', 'a', '.', 'b', '/', '?', 'q', '=', '1'}},
        ConversionCase{"Empty", "", 936, {}}, ConversionCase{"EmptyUtf8", "", kCodePageUtf8, {}},
        // Characters the code page lacks become "?", one for each character.
        ConversionCase{"MissingInWestern", "a中b", 1252, {'a', '?', 'b'}},
        ConversionCase{"EmojiInGbk", "x😀y", 936, {'x', '?', 'y'}},
        ConversionCase{"EuroInShiftJis", "€1", 932, {'?', '1'}},
        ConversionCase{"TwoMissingInCyrillic", "中文Ж", 1251, {'?', '?', 0xC6}},
        // Bytes that are not UTF-8 become "?", one for each maximal broken sequence (Unicode's
        // recommended practice for U+FFFD substitution).
        ConversionCase{"StrayByte",
                       std::string("a\xFF"
                                   "b"),
                       1252,
                       {'a', '?', 'b'}},
        ConversionCase{"TruncatedSequence",
                       std::string("\xE4\xB8"
                                   "x"),
                       936,
                       {'?', 'x'}},
        ConversionCase{"TruncatedAtEnd", std::string("x\xE4\xB8"), 936, {'x', '?'}},
        ConversionCase{"EncodedSurrogate", std::string("\xED\xA0\x80"), 1252, {'?', '?', '?'}},
        ConversionCase{"OverlongSlash", std::string("\xC0\xAF"), 1252, {'?', '?'}},
        ConversionCase{"LoneContinuation",
                       std::string("\x80\x80"
                                   "z"),
                       936,
                       {'?', '?', 'z'}},
        // UTF-8 passes any bytes through unchanged, binary data included.
        ConversionCase{"BinaryUtf8",
                       std::string("\x00\xFF\xFE\x80", 4),
                       kCodePageUtf8,
                       {0x00, 0xFF, 0xFE, 0x80}},
        ConversionCase{"NulInCodePage", std::string("a\0b", 3), 1252, {'a', 0x00, 'b'}}),
    [](const ::testing::TestParamInfo<ConversionCase>& info) { return info.param.name; });

// The text is plain ASCII, which would need no mapping, so the exception has to come from checking
// the code page itself and not from a character that fails to convert.
TEST(ConvertFromUtf8, RejectsUnsupportedCodePages) {
  EXPECT_THROW(ConvertFromUtf8("a", 12345), std::invalid_argument);
  EXPECT_THROW(ConvertFromUtf8("a", 0), std::invalid_argument);
}

TEST(ConvertFromUtf8, GivesTheSameBytesOnManyThreadsAtOnce) {
  // A conversion descriptor shared between threads would mix their states and their output.
  std::string text;
  // One round of the text is 3+3+2+3+1 = 12 bytes of UTF-8, so the input is 24,000 bytes long.
  // Mixing characters of different lengths makes a disturbed conversion state show up in the
  // output.
  for (int i = 0; i < 2000; ++i)
    text += "中文Ж€a";
  // Converted before any of the threads below start, so the reference result cannot suffer from
  // the interference being tested.
  const Bytes expected = ConvertFromUtf8(text, 54936);
  // Sized in advance, because the threads keep references to the elements and growing the vector
  // would invalidate them.
  std::vector<Bytes> results(8);
  {
    // The enclosing block matters: a std::jthread joins in its destructor, so the closing brace
    // waits for the threads, and results is read only after the last write.
    std::vector<std::jthread> threads;
    for (Bytes& result : results) {
      // Capturing result by reference binds to the vector's element and not to the loop, so it
      // stays valid after the iteration ends. Threads share only text, which they read, and each
      // writes to its own element.
      threads.emplace_back([&text, &result] {
        // Repeating keeps the threads overlapping for longer. Each round overwrites the last, so
        // the comparison below sees the twentieth result of each thread.
        for (int round = 0; round < 20; ++round)
          result = ConvertFromUtf8(text, 54936);
      });
    }
  }
  for (const Bytes& result : results)
    EXPECT_EQ(result, expected);
}

TEST(KanjiModeFor, IsOnOnlyForShiftJis) {
  EXPECT_EQ(KanjiModeFor(932), KanjiMode::kShiftJis);
  // The list includes other multi-byte pages such as 936, 949 and 950, so a rule that turned the
  // mode on for double-byte pages in general would fail here.
  for (int code_page : {kCodePageUtf8, 936, 949, 950, 1252, 54936}) {
    SCOPED_TRACE(code_page);
    EXPECT_EQ(KanjiModeFor(code_page), KanjiMode::kOff);
  }
}

TEST(CodePageFromName, KnowsNumbersAndCommonNames) {
  struct Case {
    const char* name;
    // No value means that the name must be refused.
    std::optional<int> expected;
  };
  // The refused rows cover different traps: "cp99999" and "1234" are well-formed numbers without a
  // supported page, "-936" must not lose its sign and pass as 936, and "99999999999999" does not
  // fit a 32-bit int, so it must be refused and not wrapped. Spelling is loose in case and
  // separator: "shift_jis" and "Shift-JIS" both give 932.
  const Case cases[] = {
      {"utf-8", kCodePageUtf8},
      {"UTF8", kCodePageUtf8},
      {"shift_jis", 932},
      {"Shift-JIS", 932},
      {"sjis", 932},
      {"cp932", 932},
      {"windows-31j", 932},
      {"gbk", 936},
      {"GB2312", 936},
      {"cp936", 936},
      {"gb18030", 54936},
      {"big5", 950},
      {"cp950", 950},
      {"cp949", 949},
      {"cp1252", 1252},
      {"windows-1251", 1251},
      {"CP1258", 1258},
      {"cp874", 874},
      {"windows-874", 874},
      {"936", 936},
      {"65001", kCodePageUtf8},
      {"iso-8859-1", 28591},
      {"latin1", 28591},
      {"ISO-8859-15", 28605},
      {"koi8-r", 20866},
      {"euc-kr", 51949},
      {"ansi", std::nullopt},
      {"", std::nullopt},
      {"klingon", std::nullopt},
      {"cp99999", std::nullopt},
      {"1234", std::nullopt},
      {"-936", std::nullopt},
      {"iso-8859-99", std::nullopt},
      {"99999999999999", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CodePageFromName(c.name), c.expected);
    // Ties the two functions together: a page that a name leads to must also count as supported.
    // The check uses the table's value, so it still runs when the comparison above has failed.
    if (c.expected) {
      EXPECT_TRUE(IsSupportedCodePage(*c.expected));
    }
  }
}

TEST(CodePageFromName, EveryNamedCodePageConverts) {
  // Written out by hand, so a newly recognised name is covered here only once it is added.
  for (const char* name :
       {"shift_jis", "gbk",        "gb18030",    "big5",        "cp949",  "cp1250", "cp1251",
        "cp1252",    "cp1253",     "cp1254",     "cp1255",      "cp1256", "cp1257", "cp1258",
        "cp874",     "cp437",      "cp850",      "cp852",       "cp866",  "koi8-r", "koi8-u",
        "latin1",    "iso-8859-2", "iso-8859-5", "iso-8859-15", "euc-jp", "euc-kr"}) {
    SCOPED_TRACE(name);
    const std::optional<int> code_page = CodePageFromName(name);
    // Must be an ASSERT, since the next statement dereferences the optional.
    ASSERT_TRUE(code_page.has_value());
    // These ASCII characters have the same bytes in the listed encodings, so one expectation
    // serves them all; this shows that a converter exists, not that its whole table is right. The
    // parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(ConvertFromUtf8("Az09", *code_page), (Bytes{'A', 'z', '0', '9'}));
  }
}

TEST(AnsiCodePageForLocale, ChoosesAsWindowsDoesForTheLanguage) {
  struct Case {
    const char* locale;
    int expected;
  };
  // The rows fix which parts of a locale name count. The language decides first; for Chinese the
  // region does too, with TW, HK and MO giving 950 and the others 936. The part after the dot has
  // no influence, as en_US.UTF-8 still gives 1252. The modifier matters for sr_RS@latin, which
  // moves from 1251 to 1250, but not for de_DE@euro. Names without a language, the empty one
  // included, give 1252.
  const Case cases[] = {
      {"zh_CN.UTF-8", 936},
      {"zh_SG.GBK", 936},
      {"zh", 936},
      {"zh_TW.UTF-8", 950},
      {"zh_HK.Big5-HKSCS", 950},
      {"zh_MO", 950},
      {"ja_JP.UTF-8", 932},
      {"ja", 932},
      {"ko_KR.EUC-KR", 949},
      {"ru_RU.UTF-8", 1251},
      {"uk_UA", 1251},
      {"be_BY", 1251},
      {"bg_BG", 1251},
      {"mk_MK", 1251},
      {"sr_RS", 1251},
      {"sr_RS@latin", 1250},
      {"kk_KZ", 1251},
      {"pl_PL.UTF-8", 1250},
      {"cs_CZ", 1250},
      {"sk_SK", 1250},
      {"hu_HU", 1250},
      {"hr_HR", 1250},
      {"sl_SI", 1250},
      {"ro_RO", 1250},
      {"sq_AL", 1250},
      {"bs_BA", 1250},
      {"el_GR.UTF-8", 1253},
      {"tr_TR", 1254},
      {"az_AZ", 1254},
      {"he_IL", 1255},
      {"ar_EG.UTF-8", 1256},
      {"fa_IR", 1256},
      {"ur_PK", 1256},
      {"lt_LT", 1257},
      {"lv_LV", 1257},
      {"et_EE", 1257},
      {"vi_VN", 1258},
      {"th_TH.UTF-8", 874},
      {"en_US.UTF-8", 1252},
      {"de_DE@euro", 1252},
      {"fr_FR", 1252},
      {"C", 1252},
      {"C.UTF-8", 1252},
      {"POSIX", 1252},
      {"", 1252},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    EXPECT_EQ(AnsiCodePageForLocale(c.locale), c.expected);
  }
}

// Sets environment variables for one test and puts the old values back.
class ScopedEnvironment {
 public:
  // A null value removes the variable, while "" leaves it set but empty; the tests below depend on
  // that difference.
  void Set(const char* name, const char* value) {
    // Only the first Set of a name records the old value. A second one would otherwise save the
    // test's own value and restore that.
    if (!saved_.contains(name)) {
      const char* old = std::getenv(name);
      // The text is copied because the pointer from getenv may become invalid once the variable is
      // changed. An unset variable is kept as nullopt, distinct from an empty string.
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  // Being a destructor, this also runs when an ASSERT leaves the test early. Each name is stored
  // once, so the order of restoring makes no difference.
  ~ScopedEnvironment() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST(SystemAnsiCodePage, FollowsTheOverrideThenTheLocaleVariables) {
  struct Case {
    const char* name;
    const char* override_page;
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    int expected;
  };
  // Each row gives the lower-ranking sources a different answer, so the result shows which one was
  // used. In LcAllFirst, LC_ALL leads to 932, LC_CTYPE would give 949 and LANG 1251.
  // EmptyLcAllSkipped shows that an LC_ALL set to "" counts as unset.
  const Case cases[] = {
      {"OverrideNumber", "932", "ru_RU.UTF-8", nullptr, nullptr, 932},
      {"OverrideName", "gbk", "ru_RU.UTF-8", nullptr, nullptr, 936},
      {"UnusableOverride", "nonsense", "ru_RU.UTF-8", nullptr, nullptr, 1251},
      {"LcAllFirst", nullptr, "ja_JP.UTF-8", "ko_KR.UTF-8", "ru_RU", 932},
      {"EmptyLcAllSkipped", nullptr, "", "ko_KR.UTF-8", "ru_RU", 949},
      {"LangLast", nullptr, nullptr, nullptr, "zh_TW.UTF-8", 950},
      {"Nothing", nullptr, nullptr, nullptr, nullptr, 1252},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Created anew for each row, so one row's values are undone before the next begins. The four
    // variables are set or removed in each row, which keeps the locale of the machine running the
    // tests out of the result.
    ScopedEnvironment environment;
    environment.Set("PELORIM_ANSI_CODEPAGE", c.override_page);
    environment.Set("LC_ALL", c.lc_all);
    environment.Set("LC_CTYPE", c.lc_ctype);
    environment.Set("LANG", c.lang);
    EXPECT_EQ(SystemAnsiCodePage(), c.expected);
  }
}

TEST(ChooseAnsiCodePage, NamesAnUnusableOverrideAndFallsBackToTheLocale) {
  struct Case {
    const char* name;
    const char* override_page;
    int expected;
    // Compared exactly; empty means that no warning may be given.
    std::string warning;
  };
  // An unset override is silent, but one set to "" is reported. The line break in "a\nb" is shown
  // as "?", so the warning cannot spread over two lines.
  const Case cases[] = {
      {"Usable", "gbk", 936, ""},
      {"Unset", nullptr, 1251, ""},
      {"Unknown", "nonsense", 1251,
       "PELORIM_ANSI_CODEPAGE='nonsense' names no supported code page; using the locale's code "
       "page 1251"},
      {"UnsupportedNumber", "12345", 1251,
       "PELORIM_ANSI_CODEPAGE='12345' names no supported code page; using the locale's code page "
       "1251"},
      {"Empty", "", 1251,
       "PELORIM_ANSI_CODEPAGE='' names no supported code page; using the locale's code page 1251"},
      {"ControlCharacters", "a\nb", 1251,
       "PELORIM_ANSI_CODEPAGE='a?b' names no supported code page; using the locale's code page "
       "1251"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnvironment environment;
    environment.Set("PELORIM_ANSI_CODEPAGE", c.override_page);
    // A Russian locale makes the fallback 1251, which differs both from the 936 of the usable
    // override and from the 1252 given when no locale is set.
    environment.Set("LC_ALL", "ru_RU.UTF-8");
    const AnsiCodePageChoice choice = ChooseAnsiCodePage();
    EXPECT_EQ(choice.code_page, c.expected);
    EXPECT_EQ(choice.warning, c.warning);
    EXPECT_EQ(SystemAnsiCodePage(), c.expected);
  }
  // A long value is cut, and the line stays one line.
  ScopedEnvironment environment;
  // LC_ALL is left as the machine has it, so the page named in this warning is not known here. The
  // checks below therefore look at the length and the cut value, not at the full text.
  environment.Set("PELORIM_ANSI_CODEPAGE", std::string(5000, 'x').c_str());
  const std::string warning = ChooseAnsiCodePage().warning;
  // With 100 characters of the value and the three dots, the message comes to about 190
  // characters, so the limit leaves room for small changes of wording but not for the 5000.
  EXPECT_LT(warning.size(), 250u);
  EXPECT_NE(warning.find(std::string(100, 'x') + "...'"), std::string::npos) << warning;
}

TEST(LongestFittingText, NoLongerTextFitsAnySymbol) {
  QRCode encoder;
  // Tells whether Generate yields a symbol for the text. Level L holds the most data of the four
  // QR levels, so a text refused here for its length would not fit at the others either.
  auto fits = [&](const std::string& text, int code_page) {
    GenerationRequest request;
    request.text = text;
    request.level = kLevelL;
    request.code_page = code_page;
    request.size = 0;
    return Generate(encoder, request).symbol.has_value();
  };
  // UTF-8 unchanged: digits are the densest text, and the bound is exact.
  EXPECT_TRUE(fits(std::string(LongestFittingText(kCodePageUtf8), '7'), kCodePageUtf8));
  // One digit more than the bound must fail; with the check above, this pins the bound to the
  // exact value.
  EXPECT_FALSE(fits(std::string(LongestFittingText(kCodePageUtf8) + 1, '7'), kCodePageUtf8));
  // Through a code page, the texts that shrink the most: four-byte characters the page lacks
  // (one "?" each), and digits, one byte each.
  for (const int code_page : {932, 936, 950, 1252, 54936}) {
    SCOPED_TRACE(code_page);
    // The bound counts bytes of the UTF-8 text before conversion, so it has to allow for texts
    // that become shorter on the way into the code page.
    const std::size_t longest = LongestFittingText(code_page);
    std::string emoji;
    // Stops at the first multiple of four above the bound: with a bound of 10 the sizes run 4, 8,
    // 12. The text is thus too long by one to four bytes and ends on a whole character.
    while (emoji.size() <= longest)
      emoji += "\xF0\x9F\x98\x80";  // U+1F600
    EXPECT_FALSE(fits(emoji, code_page));
    EXPECT_FALSE(fits(std::string(longest + 1, '7'), code_page));
    // Takes the shortest text past the bound, which may cut the last character. Were the bound 8,
    // nine bytes would be two emoji and a lone F0, giving three "?" in a page without emoji. Even
    // so, the result must hold more bytes than the most digits a symbol can take.
    EXPECT_GE(ConvertFromUtf8(emoji.substr(0, longest + 1), code_page).size(),
              kMostDigitsInASymbol + 1);
  }
}

}  // namespace
}  // namespace pelorim
