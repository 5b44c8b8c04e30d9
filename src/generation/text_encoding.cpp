// SPDX-License-Identifier: MIT
#include "generation/text_encoding.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

namespace pelorim {

namespace {

// A code page number and the name glibc's iconv knows it by.
struct CodePage {
  int number;
  const char* iconv_name;
};

// The Windows code page numbers we can produce. Windows numbers its code pages this way
// (874 Thai, 932 Japanese, 936 Simplified Chinese, 949 Korean, 950 Traditional Chinese,
// 1250 ... 1258 the Windows single-byte pages, 2859x the ISO 8859 parts, 54936 GB18030).
constexpr std::array<CodePage, 34> kCodePages{{
    {437, "CP437"},        {850, "CP850"},         {852, "CP852"},         {866, "CP866"},
    {874, "CP874"},        {932, "CP932"},         {936, "CP936"},         {949, "CP949"},
    {950, "CP950"},        {1250, "CP1250"},       {1251, "CP1251"},       {1252, "CP1252"},
    {1253, "CP1253"},      {1254, "CP1254"},       {1255, "CP1255"},       {1256, "CP1256"},
    {1257, "CP1257"},      {1258, "CP1258"},       {20866, "KOI8-R"},      {21866, "KOI8-U"},
    {28591, "ISO-8859-1"}, {28592, "ISO-8859-2"},  {28593, "ISO-8859-3"},  {28594, "ISO-8859-4"},
    {28595, "ISO-8859-5"}, {28596, "ISO-8859-6"},  {28597, "ISO-8859-7"},  {28598, "ISO-8859-8"},
    {28599, "ISO-8859-9"}, {28603, "ISO-8859-13"}, {28605, "ISO-8859-15"}, {51932, "EUC-JP"},
    {51949, "EUC-KR"},     {54936, "GB18030"},
}};

// Names people give code pages, written without "-", "_" or blanks and in lower case.
struct Alias {
  std::string_view name;
  int number;
};
constexpr std::array<Alias, 27> kAliases{{
    {"utf8", kCodePageUtf8}, {"shiftjis", 932}, {"sjis", 932},     {"mskanji", 932},
    {"windows31j", 932},     {"gbk", 936},      {"gb2312", 936},   {"euccn", 936},
    {"gb18030", 54936},      {"big5", 950},     {"uhc", 949},      {"ksc56011987", 949},
    {"euckr", 51949},        {"eucjp", 51932},  {"koi8r", 20866},  {"koi8u", 21866},
    {"latin1", 28591},       {"latin2", 28592}, {"latin3", 28593}, {"latin4", 28594},
    {"latin5", 28599},       {"latin7", 28603}, {"latin9", 28605}, {"cyrillic", 28595},
    {"arabic", 28596},       {"greek", 28597},  {"hebrew", 28598},
}};

const char* IconvName(int code_page) {
  for (const CodePage& entry : kCodePages) {
    if (entry.number == code_page) return entry.iconv_name;
  }
  return nullptr;
}

char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Normalised(std::string_view name) {
  std::string result;
  for (char c : name) {
    if (c == '-' || c == '_' || c == ' ') continue;
    result.push_back(LowerAscii(c));
  }
  return result;
}

std::optional<int> ParseNumber(std::string_view digits) {
  if (digits.empty() || digits.size() > 6) return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The length of the maximal well-formed prefix of a UTF-8 sequence at the start of text, at least
// 1: a whole character when it is well formed, else the bytes that could have begun one (Unicode
// 15.0, Table 3-7 "Well-Formed UTF-8 Byte Sequences"), so that each broken sequence becomes one
// "?".
std::size_t Utf8SkipLength(const unsigned char* text, std::size_t length) {
  const unsigned char lead = text[0];
  std::size_t expected = 0;
  unsigned char second_low = 0x80;
  unsigned char second_high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    expected = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    expected = 3;
    if (lead == 0xE0) second_low = 0xA0;
    if (lead == 0xED) second_high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    expected = 4;
    if (lead == 0xF0) second_low = 0x90;
    if (lead == 0xF4) second_high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 1;
  }
  std::size_t taken = 1;
  while (taken < expected && taken < length) {
    const unsigned char c = text[taken];
    const unsigned char low = taken == 1 ? second_low : 0x80;
    const unsigned char high = taken == 1 ? second_high : 0xBF;
    if (c < low || c > high) break;
    ++taken;
  }
  return taken;
}

// Input bytes handed to iconv per call: small, since each character the code page lacks costs the
// conversion of up to one piece; large enough that text that converts pays little per call.
constexpr std::size_t kConversionPiece = 64;

bool IsContinuationByte(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// One conversion descriptor, opened for one call: iconv_t keeps state and must not be shared
// between threads.
class Converter {
 public:
  explicit Converter(const char* to_code) : handle_(iconv_open(to_code, "UTF-8")) {
    if (handle_ == reinterpret_cast<iconv_t>(-1)) {
      throw std::system_error(errno, std::generic_category(),
                              std::string("cannot convert to ") + to_code);
    }
  }
  ~Converter() { iconv_close(handle_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts as much of [*in, *in + *in_left) as it can, appending to out. Returns 0 when all of
  // it was converted, or the errno of the stop (EILSEQ, EINVAL) with *in at the offending byte.
  int Convert(char** in, std::size_t* in_left, std::vector<std::uint8_t>& out) {
    std::array<char, 4096> buffer;
    for (;;) {
      char* next = buffer.data();
      std::size_t room = buffer.size();
      const std::size_t result = iconv(handle_, in, in_left, &next, &room);
      const int error = result == static_cast<std::size_t>(-1) ? errno : 0;
      out.insert(out.end(), buffer.data(), next);
      if (error == E2BIG) continue;
      if (error == 0 || error == EILSEQ || error == EINVAL) return error;
      throw std::system_error(error, std::generic_category(), "text conversion failed");
    }
  }

  // Writes out what the converter still holds (a character kept back for composing, or a
  // return to the initial shift state) and resets it.
  void Flush(std::vector<std::uint8_t>& out) {
    std::array<char, 64> buffer;
    for (;;) {
      char* next = buffer.data();
      std::size_t room = buffer.size();
      const std::size_t result = iconv(handle_, nullptr, nullptr, &next, &room);
      const int error = result == static_cast<std::size_t>(-1) ? errno : 0;
      out.insert(out.end(), buffer.data(), next);
      if (error == E2BIG) continue;
      if (error == 0) return;
      throw std::system_error(error, std::generic_category(), "text conversion failed");
    }
  }

 private:
  iconv_t handle_;
};

// utf8 converted to the character set iconv knows as iconv_name, each character it lacks and
// each broken UTF-8 sequence as one "?".
ConvertedText ConvertWith(std::string_view utf8, const char* iconv_name) {
  Converter converter(iconv_name);
  int replaced = 0;
  std::vector<std::uint8_t> out;
  out.reserve(utf8.size());
  // iconv wants a char* although it never writes through it.
  char* in = const_cast<char*>(utf8.data());
  std::size_t in_left = utf8.size();
  while (in_left > 0) {
    // The input goes to iconv a piece at a time: glibc's iconv converts ahead through all the
    // input it is given before it reports a character the code page lacks, so one call over the
    // whole rest per such character made a long text of them take quadratic time (seconds for
    // the text box's 32767 characters). Pieces end at a character boundary: before the lead byte
    // of the character at the cut (UTF-8 characters have at most 3 continuation bytes).
    std::size_t piece = std::min(in_left, kConversionPiece);
    if (piece < in_left) {
      for (int back = 0; back < 3 && IsContinuationByte(static_cast<unsigned char>(in[piece]));
           ++back) {
        --piece;
      }
    }
    std::size_t piece_left = piece;
    const int error = converter.Convert(&in, &piece_left, out);
    in_left -= piece - piece_left;
    if (error == 0) continue;
    // A character the code page lacks, or bytes that are not UTF-8: one "?" in their place.
    converter.Flush(out);
    out.push_back('?');
    ++replaced;
    const std::size_t skip = Utf8SkipLength(reinterpret_cast<const unsigned char*>(in), in_left);
    in += skip;
    in_left -= skip;
  }
  converter.Flush(out);
  return {std::move(out), replaced};
}

bool InRange(std::uint8_t byte, int low, int high) {
  return byte >= low && byte <= high;
}

// The bytes of the character that starts at text[0] (length of them left, at least 1) in the
// multi-byte code page code_page, by its lead and trail byte ranges.
std::size_t CharacterLength(const std::uint8_t* text, std::size_t length, int code_page) {
  const std::uint8_t lead = text[0];
  const auto second = [&](auto fits) { return length >= 2 && fits(text[1]) ? 2 : 1; };
  switch (code_page) {
    case kCodePageUtf8:
      return Utf8SkipLength(text, length);
    case kCodePageShiftJis:
      return (InRange(lead, 0x81, 0x9F) || InRange(lead, 0xE0, 0xFC)) && length >= 2 ? 2 : 1;
    case 936:  // GBK: lead 81-FE, trail 40-7E, 80-FE
      if (!InRange(lead, 0x81, 0xFE)) return 1;
      return second(
          [](std::uint8_t b) { return InRange(b, 0x40, 0x7E) || InRange(b, 0x80, 0xFE); });
    case kCodePageGb18030:
      // Four bytes: 81-FE, 30-39, 81-FE, 30-39; else two as in GBK.
      if (!InRange(lead, 0x81, 0xFE)) return 1;
      if (length >= 4 && InRange(text[1], 0x30, 0x39) && InRange(text[2], 0x81, 0xFE) &&
          InRange(text[3], 0x30, 0x39)) {
        return 4;
      }
      return second(
          [](std::uint8_t b) { return InRange(b, 0x40, 0x7E) || InRange(b, 0x80, 0xFE); });
    case 949:  // UHC: lead 81-FE, trail 41-5A, 61-7A, 81-FE
      if (!InRange(lead, 0x81, 0xFE)) return 1;
      return second([](std::uint8_t b) {
        return InRange(b, 0x41, 0x5A) || InRange(b, 0x61, 0x7A) || InRange(b, 0x81, 0xFE);
      });
    case 950:  // Big5: lead 81-FE, trail 40-7E, A1-FE
      if (!InRange(lead, 0x81, 0xFE)) return 1;
      return second(
          [](std::uint8_t b) { return InRange(b, 0x40, 0x7E) || InRange(b, 0xA1, 0xFE); });
    case 51949:  // EUC-KR: A1-FE A1-FE
      if (!InRange(lead, 0xA1, 0xFE)) return 1;
      return second([](std::uint8_t b) { return InRange(b, 0xA1, 0xFE); });
    case 51932:  // EUC-JP: 8E A1-DF (half-width katakana), 8F A1-FE A1-FE, A1-FE A1-FE
      if (lead == 0x8E) return second([](std::uint8_t b) { return InRange(b, 0xA1, 0xDF); });
      if (lead == 0x8F) {
        return length >= 3 && InRange(text[1], 0xA1, 0xFE) && InRange(text[2], 0xA1, 0xFE) ? 3 : 1;
      }
      if (!InRange(lead, 0xA1, 0xFE)) return 1;
      return second([](std::uint8_t b) { return InRange(b, 0xA1, 0xFE); });
    default:
      return 1;
  }
}

}  // namespace

int AnsiCodePageForLocale(std::string_view locale) {
  // "language[_TERRITORY][.codeset][@modifier]", as POSIX names locales.
  const std::size_t language_end = locale.find_first_of("_.@");
  std::string language = Normalised(locale.substr(0, language_end));
  std::string territory;
  if (language_end != std::string_view::npos && locale[language_end] == '_') {
    const std::string_view rest = locale.substr(language_end + 1);
    territory = Normalised(rest.substr(0, rest.find_first_of(".@")));
  }
  std::string modifier;
  if (const std::size_t at = locale.find('@'); at != std::string_view::npos) {
    modifier = Normalised(locale.substr(at + 1));
  }

  struct LanguagePage {
    std::string_view language;
    int code_page;
  };
  // The ANSI code page Windows gives each language's locales.
  static constexpr std::array<LanguagePage, 47> kLanguages{{
      {"ja", 932},  {"ko", 949},   {"th", 874},   {"vi", 1258}, {"el", 1253},  {"he", 1255},
      {"iw", 1255}, {"yi", 1255},  {"tr", 1254},  {"az", 1254}, {"uz", 1254},  {"ar", 1256},
      {"fa", 1256}, {"ur", 1256},  {"ps", 1256},  {"ug", 1256}, {"ckb", 1256}, {"lt", 1257},
      {"lv", 1257}, {"et", 1257},  {"ru", 1251},  {"uk", 1251}, {"be", 1251},  {"bg", 1251},
      {"mk", 1251}, {"kk", 1251},  {"ky", 1251},  {"tt", 1251}, {"ba", 1251},  {"mn", 1251},
      {"tg", 1251}, {"sah", 1251}, {"cv", 1251},  {"sr", 1251}, {"pl", 1250},  {"cs", 1250},
      {"sk", 1250}, {"hu", 1250},  {"hr", 1250},  {"sl", 1250}, {"ro", 1250},  {"sq", 1250},
      {"bs", 1250}, {"hsb", 1250}, {"dsb", 1250}, {"tk", 1250}, {"sh", 1250},
  }};

  if (language == "zh") {
    // Traditional Chinese for Taiwan, Hong Kong and Macao; Simplified everywhere else.
    return territory == "tw" || territory == "hk" || territory == "mo" ? 950 : 936;
  }
  // Serbian and Azerbaijani/Uzbek come in two scripts; glibc marks the other one with a modifier.
  if (language == "sr" && modifier == "latin") return 1250;
  if ((language == "az" || language == "uz") && modifier == "cyrillic") return 1251;
  for (const LanguagePage& entry : kLanguages) {
    if (entry.language == language) return entry.code_page;
  }
  return 1252;
}

AnsiCodePageChoice ChooseAnsiCodePage() {
  AnsiCodePageChoice choice;
  const char* chosen = std::getenv("PELORIM_ANSI_CODEPAGE");
  if (chosen != nullptr) {
    if (const std::optional<int> code_page = CodePageFromName(chosen)) {
      choice.code_page = *code_page;
      return choice;
    }
  }
  choice.code_page = AnsiCodePageForLocale("C");
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') {
      choice.code_page = AnsiCodePageForLocale(value);
      break;
    }
  }
  if (chosen != nullptr) {
    // The value quoted on one line: control characters as "?", at most 100 bytes.
    std::string value(chosen, std::min<std::size_t>(std::strlen(chosen), 100));
    for (char& c : value) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    if (std::strlen(chosen) > value.size()) value += "...";
    choice.warning = "PELORIM_ANSI_CODEPAGE='" + value +
                     "' names no supported code page; using the locale's code page " +
                     std::to_string(choice.code_page);
  }
  return choice;
}

int SystemAnsiCodePage() {
  return ChooseAnsiCodePage().code_page;
}

std::optional<int> EciOfCodePage(int code_page) {
  // AIM ITS/04-023 (Extended Channel Interpretations, part 3: register): code page, ECI.
  struct Assignment {
    int code_page;
    int eci;
  };
  static constexpr std::array<Assignment, 27> kAssignments{{
      {437, 2},    {28591, 3},  {28592, 4},  {28593, 5},  {28594, 6},          {28595, 7},
      {28596, 8},  {28597, 9},  {28598, 10}, {28599, 11}, {28600, 12},         {28601, 13},
      {28603, 15}, {28604, 16}, {28605, 17}, {28606, 18}, {932, 20},           {1250, 21},
      {1251, 22},  {1252, 23},  {1256, 24},  {1201, 25},  {kCodePageUtf8, 26}, {20127, 27},
      {950, 28},   {51949, 30}, {54936, 32},
  }};
  for (const Assignment& assignment : kAssignments) {
    if (assignment.code_page == code_page) return assignment.eci;
  }
  return std::nullopt;
}

std::optional<int> CodePageFromName(std::string_view name) {
  const std::string key = Normalised(name);
  std::optional<int> number;
  if (!name.empty() && name.find_first_not_of("0123456789") == std::string_view::npos) {
    number = ParseNumber(name);
  } else {
    for (const Alias& alias : kAliases) {
      if (alias.name == key) number = alias.number;
    }
    for (std::string_view prefix : {"cp", "windows", "ms", "ibm"}) {
      if (!number && StartsWith(key, prefix))
        number = ParseNumber(std::string_view(key).substr(prefix.size()));
    }
    if (!number && StartsWith(key, "iso8859")) {
      const std::optional<int> part = ParseNumber(std::string_view(key).substr(7));
      if (part && *part >= 1 && *part <= 16) number = 28590 + *part;
    }
  }
  if (number && IsSupportedCodePage(*number)) return number;
  return std::nullopt;
}

std::optional<int> EciOfText(std::string_view utf8, int code_page) {
  if (code_page == kCodePageGb18030 &&
      ConvertWith(utf8, "GB2312").bytes == ConvertText(utf8, kCodePageGb18030).bytes) {
    return kEciGb2312;
  }
  return EciOfCodePage(code_page);
}

bool IsMultiByteCodePage(int code_page) {
  switch (code_page) {
    case kCodePageUtf8:
    case kCodePageShiftJis:
    case 936:
    case 949:
    case 950:
    case 51932:
    case 51949:
    case kCodePageGb18030:
      return true;
    default:
      return false;
  }
}

std::vector<std::uint8_t> CharacterStarts(std::span<const std::uint8_t> text, int code_page) {
  std::vector<std::uint8_t> starts(text.size(), 0);
  if (!IsMultiByteCodePage(code_page)) {
    std::fill(starts.begin(), starts.end(), std::uint8_t{1});
    return starts;
  }
  for (std::size_t i = 0; i < text.size();) {
    starts[i] = 1;
    i += CharacterLength(text.data() + i, text.size() - i, code_page);
  }
  return starts;
}

bool IsSupportedCodePage(int code_page) {
  return code_page == kCodePageUtf8 || IconvName(code_page) != nullptr;
}

std::vector<std::uint8_t> ConvertFromUtf8(std::string_view utf8, int code_page) {
  return ConvertText(utf8, code_page).bytes;
}

ConvertedText ConvertText(std::string_view utf8, int code_page) {
  if (code_page == kCodePageUtf8) return {{utf8.begin(), utf8.end()}, 0};
  const char* iconv_name = IconvName(code_page);
  if (iconv_name == nullptr) {
    throw std::invalid_argument("unsupported code page " + std::to_string(code_page));
  }
  return ConvertWith(utf8, iconv_name);
}

}  // namespace pelorim
