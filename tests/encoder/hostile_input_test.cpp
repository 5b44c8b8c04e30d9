// Input nobody would choose on purpose: every byte value, alone, in pairs and all together, read
// back exactly by a real reader (zxing-cpp); and versions, levels, masks and picture sizes far out
// of range through the encoder and the generation routine, each with its one defined outcome.
#include <gtest/gtest.h>
#include <iconv.h>

#include <climits>
#include <cstdint>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "encoder/qr_code.h"
#include "generation/generation.h"
#include "generation/text_encoding.h"
#include "render/symbol_picture.h"
#include "support/decode.h"

namespace pelorim {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr KanjiMode kKanjiModes[] = {KanjiMode::kOff, KanjiMode::kShiftJis};

const char* Name(KanjiMode kanji) {
  return kanji == KanjiMode::kOff ? "Kanji off" : "Kanji on";
}

std::string Hex(const Bytes& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (std::uint8_t byte : bytes) {
    if (!text.empty()) text += ' ';
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

// Encodes with the automatic version, level H and the automatic mask, and reads it back.
// Returns an empty string on success, else what went wrong.
std::string RoundTrip(QRCode& qr, const Bytes& data, KanjiMode kanji, int level = kLevelH) {
  const std::optional<Picture> picture = Encode(qr, data, 0, level, -1, kanji);
  if (!picture) return "no symbol";
  const testing::Decoded decoded = testing::DecodeQr(*picture);
  if (!decoded.ok) return "not read: " + decoded.error;
  if (decoded.bytes != data) return "read back as " + Hex(decoded.bytes);
  if (decoded.level != std::string(1, LevelLetter(level))) return "level " + decoded.level;
  return {};
}

// --- Every byte value -----------------------------------------------------------------------

TEST(EveryByteValue, EachByteAloneComesBackExactly) {
  QRCode qr;
  for (KanjiMode kanji : kKanjiModes) {
    for (int value = 0; value < 256; ++value) {
      const Bytes data{static_cast<std::uint8_t>(value)};
      EXPECT_EQ(RoundTrip(qr, data, kanji), "") << Name(kanji) << ", byte " << Hex(data);
    }
  }
}

TEST(EveryByteValue, EachPairOfBytesComesBackExactly) {
  // All 65 536 pairs: with Kanji mode on, every lead and trail byte that Shift JIS allows, and
  // every one just outside its ranges, meets the segmentation. Through EncodeSymbol here, so that
  // the segments can be seen; Encode draws with SymbolPicture too.
  QRCode qr;
  for (KanjiMode kanji : kKanjiModes) {
    int failures = 0;
    int kanji_pairs = 0;
    for (int first = 0; first < 256 && failures < 10; ++first) {
      for (int second = 0; second < 256 && failures < 10; ++second) {
        const Bytes data{static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(second)};
        const EncodeResult result = qr.EncodeSymbol(data, 0, kLevelH, -1, kanji);
        const Symbol* symbol = std::get_if<Symbol>(&result);
        std::string outcome;
        if (symbol == nullptr) {
          outcome = "no symbol";
        } else {
          if (symbol->segments().size() == 1 && symbol->segments()[0].mode == SegmentMode::kKanji)
            ++kanji_pairs;
          const testing::Decoded decoded = testing::DecodeQr(SymbolPicture(*symbol));
          if (!decoded.ok) {
            outcome = "not read: " + decoded.error;
          } else if (decoded.bytes != data) {
            outcome = "read back as " + Hex(decoded.bytes);
          }
        }
        if (outcome.empty()) continue;
        ++failures;
        ADD_FAILURE() << Name(kanji) << ", bytes " << Hex(data) << ": " << outcome;
      }
    }
    if (kanji == KanjiMode::kOff) {
      EXPECT_EQ(kanji_pairs, 0);
    } else {
      // Kanji mode covers 8140-9FFC and E040-EBBF (ISO/IEC 18004, 7.4.6): at least the 42 lead
      // bytes 81-9F and E0-EA with each of the 188 trail bytes 40-7E, 80-FC of Shift JIS, and
      // lead EB with the 127 trail bytes up to BF.
      EXPECT_GE(kanji_pairs, 42 * 188 + 127) << kanji_pairs;
    }
  }
}

TEST(EveryByteValue, AllBytesInOneTextComeBackExactlyAtEveryLevel) {
  Bytes ascending(256);
  for (int i = 0; i < 256; ++i)
    ascending[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  const Bytes descending(ascending.rbegin(), ascending.rend());
  // Every byte after every other one at least once, in the order of a de Bruijn-like walk: i, then
  // i + step for each step; 256 * 17 bytes fill version 40 at level L (2953 bytes) nearly.
  Bytes interleaved;
  for (int step = 1; interleaved.size() + 256 <= 2953; step += 16) {
    for (int i = 0; i < 256; ++i)
      interleaved.push_back(static_cast<std::uint8_t>(i * step));
  }
  struct Case {
    const char* name;
    const Bytes* data;
  };
  const Case cases[] = {
      {"0 ... 255", &ascending}, {"255 ... 0", &descending}, {"walks filling 40-L", &interleaved}};
  QRCode qr;
  for (const Case& c : cases) {
    for (KanjiMode kanji : kKanjiModes) {
      for (int level = kLevelL; level <= kLevelH; ++level) {
        SCOPED_TRACE(::testing::Message()
                     << c.name << ", " << Name(kanji) << ", level " << LevelLetter(level));
        if (c.data == &interleaved && level != kLevelL) continue;  // too long for M, Q and H
        EXPECT_EQ(RoundTrip(qr, *c.data, kanji, level), "");
      }
    }
  }
}

// --- Out-of-range arguments -----------------------------------------------------------------

// The level and mask recorded in a symbol's format information, read from its first copy beside
// the top-left finder pattern (ISO/IEC 18004, 7.9.1 and figure 25), checked against its BCH(15,5)
// code with generator 0x537 and mask 0x5412 (annex C).
struct FormatInfo {
  bool valid = false;
  char level = '?';
  int mask = -1;
};

FormatInfo ReadFormat(const Symbol& symbol) {
  int bits = 0;
  auto put = [&](int i, int x, int y) { bits |= (symbol.IsDark(x, y) ? 1 : 0) << i; };
  for (int i = 0; i <= 5; ++i)
    put(i, 8, i);
  put(6, 8, 7);
  put(7, 8, 8);
  put(8, 7, 8);
  for (int i = 9; i < 15; ++i)
    put(i, 14 - i, 8);
  const int data = (bits ^ 0x5412) >> 10;
  int remainder = data << 10;
  for (int bit = 14; bit >= 10; --bit) {
    if (remainder & (1 << bit)) remainder ^= 0x537 << (bit - 10);
  }
  FormatInfo info;
  info.valid = (((data << 10) | remainder) ^ 0x5412) == bits;
  constexpr char kLevelOfIndicator[] = {'M', 'L', 'H', 'Q'};  // indicators 00, 01, 10, 11
  info.level = kLevelOfIndicator[data >> 3];
  info.mask = data & 7;
  return info;
}

const Bytes kHello{'H', 'E', 'L', 'L', 'O', ' ', 'W', 'O', 'R', 'L', 'D'};

TEST(OutOfRange, NegativeVersionsMakeNoSymbol) {
  QRCode qr;
  for (int version : {-1, -2, -4, -40, -41, -1000, INT_MIN}) {
    SCOPED_TRACE(version);
    const EncodeResult result = qr.EncodeSymbol(kHello, version, kLevelH, 0, KanjiMode::kOff);
    const EncodeFailure* failure = std::get_if<EncodeFailure>(&result);
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->reason, EncodeFailure::Reason::kNegativeVersion);
    EXPECT_EQ(failure->requested_version, version);
    EXPECT_EQ(failure->smallest_fitting_version, 0);
    EXPECT_NE(failure->Describe().find("negative"), std::string::npos) << failure->Describe();
    EXPECT_FALSE(Encode(qr, kHello, version, kLevelH, 0, KanjiMode::kOff).has_value());
  }
  // Also for data that would not fit anyway, and for no data.
  const Bytes too_long(4000, 'x');
  EXPECT_FALSE(Encode(qr, too_long, INT_MIN, kLevelL, 0, KanjiMode::kOff).has_value());
  EXPECT_FALSE(Encode(qr, {}, -1, kLevelL, 0, KanjiMode::kOff).has_value());
}

TEST(OutOfRange, VersionsAbove40ChooseTheSmallestThatFits) {
  // 11 alphanumeric characters at level H need version 2 (table 7: 1-H holds 10, 2-H 20), as
  // the automatic choice finds.
  QRCode qr;
  const EncodeResult automatic = qr.EncodeSymbol(kHello, 0, kLevelH, 0, KanjiMode::kOff);
  ASSERT_TRUE(std::holds_alternative<Symbol>(automatic));
  const Symbol& expected = std::get<Symbol>(automatic);
  for (int version : {41, 42, 100, 1000, INT_MAX}) {
    SCOPED_TRACE(version);
    const EncodeResult result = qr.EncodeSymbol(kHello, version, kLevelH, 0, KanjiMode::kOff);
    const Symbol* symbol = std::get_if<Symbol>(&result);
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->version(), 2);  // table 7: 1-H holds 10 alphanumeric characters, 2-H 20
    EXPECT_TRUE(*symbol == expected);
    const std::optional<Picture> picture = Encode(qr, kHello, version, kLevelH, 0, KanjiMode::kOff);
    ASSERT_TRUE(picture.has_value());
    const testing::Decoded decoded = testing::DecodeQr(*picture);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(decoded.bytes, kHello);
  }
  // Too long for any version: the failure speaks of the automatic choice, not of version 41.
  const Bytes too_long(4000, 'x');
  const EncodeResult result = qr.EncodeSymbol(too_long, INT_MAX, kLevelL, 0, KanjiMode::kOff);
  const EncodeFailure* failure = std::get_if<EncodeFailure>(&result);
  ASSERT_NE(failure, nullptr);
  EXPECT_EQ(failure->reason, EncodeFailure::Reason::kDoesNotFit);
  EXPECT_EQ(failure->requested_version, 0);
  EXPECT_EQ(failure->Describe(), "does not fit any version at level L");
}

TEST(OutOfRange, LevelsOutsideOneToFourMeanM) {
  QRCode qr;
  for (int level : {0, 5, -1, 6, 100, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(level);
    const EncodeResult result = qr.EncodeSymbol(kHello, 0, level, 3, KanjiMode::kOff);
    const Symbol* symbol = std::get_if<Symbol>(&result);
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->level(), kLevelM);
    const FormatInfo format = ReadFormat(*symbol);
    EXPECT_TRUE(format.valid);
    EXPECT_EQ(format.level, 'M');
    EXPECT_EQ(format.mask, 3);
    const std::optional<Picture> picture = Encode(qr, kHello, 0, level, 3, KanjiMode::kOff);
    ASSERT_TRUE(picture.has_value());
    const testing::Decoded decoded = testing::DecodeQr(*picture);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(decoded.level, "M");
    EXPECT_EQ(decoded.bytes, kHello);
    // A failure names M too.
    const EncodeResult too_long = qr.EncodeSymbol(Bytes(3000, 'x'), 0, level, 0, KanjiMode::kOff);
    const EncodeFailure* failure = std::get_if<EncodeFailure>(&too_long);
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->level, kLevelM);
  }
}

TEST(OutOfRange, MasksOutsideZeroToSevenMeanPatternZero) {
  QRCode qr;
  const EncodeResult reference = qr.EncodeSymbol(kHello, 0, kLevelQ, 0, KanjiMode::kOff);
  ASSERT_TRUE(std::holds_alternative<Symbol>(reference));
  for (int mask : {-1, -2, 8, 9, 255, INT_MAX, INT_MIN}) {
    SCOPED_TRACE(mask);
    const EncodeResult result = qr.EncodeSymbol(kHello, 0, kLevelQ, mask, KanjiMode::kOff);
    const Symbol* symbol = std::get_if<Symbol>(&result);
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->mask(), 0);
    const FormatInfo format = ReadFormat(*symbol);
    EXPECT_TRUE(format.valid);
    EXPECT_EQ(format.level, 'Q');
    EXPECT_EQ(format.mask, 0);
    EXPECT_TRUE(*symbol == std::get<Symbol>(reference));
    const std::optional<Picture> picture = Encode(qr, kHello, 0, kLevelQ, mask, KanjiMode::kOff);
    ASSERT_TRUE(picture.has_value());
    const testing::Decoded decoded = testing::DecodeQr(*picture);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(decoded.bytes, kHello);
  }
}

TEST(OutOfRange, AllAtOnceAtTheExtremes) {
  QRCode qr;
  for (int version : {INT_MIN, -1, 41, INT_MAX}) {
    for (int level : {INT_MIN, 0, 5, INT_MAX}) {
      for (int mask : {INT_MIN, -2, 8, INT_MAX}) {
        SCOPED_TRACE(::testing::Message()
                     << "version " << version << " level " << level << " mask " << mask);
        const EncodeResult result = qr.EncodeSymbol(kHello, version, level, mask, KanjiMode::kOff);
        if (version < 0) {
          EXPECT_TRUE(std::holds_alternative<EncodeFailure>(result));
          continue;
        }
        const Symbol* symbol = std::get_if<Symbol>(&result);
        ASSERT_NE(symbol, nullptr);
        EXPECT_EQ(symbol->version(), 1);  // table 7: 1-M holds 20 alphanumeric characters
        EXPECT_EQ(symbol->level(), kLevelM);
        EXPECT_EQ(symbol->mask(), 0);
      }
    }
  }
}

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
    const testing::Decoded decoded = testing::DecodeQr(*generation.saved_picture);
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
