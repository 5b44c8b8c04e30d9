// SPDX-License-Identifier: MIT
// Input nobody would choose on purpose: every byte value, alone, in pairs and all together, read
// back exactly by a real reader (zxing-cpp); and versions, levels and masks far out of range
// through the encoder, each with its one defined outcome.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "encoder/qr_code.h"
#include "render/symbol_picture.h"
#include "support/decode.h"
#include "support/format_bits.h"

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
  const test_support::Decoded decoded = test_support::DecodeQr(*picture);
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
          const test_support::Decoded decoded = test_support::DecodeQr(SymbolPicture(*symbol));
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
test_support::FormatInfo ReadFormat(const Symbol& symbol) {
  return test_support::DecodeFormatBits(
      test_support::ReadFormatBits([&](int x, int y) { return symbol.IsDark(x, y); }));
}

const Bytes kHello{'H', 'E', 'L', 'L', 'O', ' ', 'W', 'O', 'R', 'L', 'D'};

Bytes FromText(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

// Arguments of EncodeSymbol besides the data.
struct Arguments {
  int version;
  int level;
  int mask;
};

// Data and arguments of which one is out of range, and the in-range arguments that give the same
// symbol (and the same failure for data too long for any version), with the version, level and
// mask that symbol has; same_as empty where no symbol may come out (a negative version).
struct OutOfRangeCase {
  Bytes data;
  Arguments given;
  std::optional<Arguments> same_as;
  Arguments made{0, 0, 0};
};

std::vector<OutOfRangeCase> OutOfRangeCases() {
  std::vector<OutOfRangeCase> cases;
  // Negative versions make no symbol.
  for (int version : {-1, -2, -3, -4, -40, -41, -1000, INT_MIN}) {
    cases.push_back({kHello, {version, kLevelH, 0}, std::nullopt});
    cases.push_back({FromText("1"), {version, kLevelM, 0}, std::nullopt});
  }
  // Versions above 40 choose the smallest that fits, as the automatic choice: 11 alphanumeric
  // characters at level H need version 2 (table 7: 1-H holds 10, 2-H 20).
  for (int version : {41, 42, 100, 1000, INT_MAX}) {
    cases.push_back({kHello, {version, kLevelH, 0}, Arguments{0, kLevelH, 0}, {2, kLevelH, 0}});
  }
  // 53 bytes at level Q need version 5 (table 7: 4-Q holds 46 bytes, 5-Q 60).
  const Bytes url = FromText("https://example.com/some/longer/path?query=1234567890");
  for (int version : {41, 1000}) {
    cases.push_back({url, {version, kLevelQ, 0}, Arguments{0, kLevelQ, 0}, {5, kLevelQ, 0}});
  }
  // Levels outside 1 ... 4 mean M.
  for (int level : {0, 5, -1, 6, 100, INT_MIN, INT_MAX}) {
    cases.push_back({kHello, {0, level, 3}, Arguments{0, kLevelM, 3}, {1, kLevelM, 3}});
  }
  for (int level : {0, 5, -1}) {
    cases.push_back({kHello, {1, level, 0}, Arguments{1, kLevelM, 0}, {1, kLevelM, 0}});
  }
  // Masks outside 0 ... 7 mean pattern 0.
  for (int mask : {-1, -2, 8, 9, 100, 255, INT_MAX, INT_MIN}) {
    cases.push_back({kHello, {0, kLevelQ, mask}, Arguments{0, kLevelQ, 0}, {1, kLevelQ, 0}});
  }
  const Bytes mask_test = FromText("MASK TEST 42");
  for (int mask : {-1, 8, 100}) {
    cases.push_back({mask_test, {2, kLevelL, mask}, Arguments{2, kLevelL, 0}, {2, kLevelL, 0}});
  }
  return cases;
}

std::string Describe(const Arguments& a) {
  return "version " + std::to_string(a.version) + " level " + std::to_string(a.level) + " mask " +
         std::to_string(a.mask);
}

// Each case: a negative version fails, naming the version, for any data, none included; any
// other case gives the symbol of its in-range arguments, whose format information, picture and
// failures say the same.
TEST(OutOfRange, EachArgumentHasItsOneOutcome) {
  QRCode qr;
  const Bytes too_long(4000, 'x');
  for (const OutOfRangeCase& c : OutOfRangeCases()) {
    const Arguments& a = c.given;
    SCOPED_TRACE(::testing::Message() << Describe(a) << ", " << c.data.size() << " bytes");
    const EncodeResult result =
        qr.EncodeSymbol(c.data, a.version, a.level, a.mask, KanjiMode::kOff);
    if (!c.same_as) {
      const EncodeFailure* failure = std::get_if<EncodeFailure>(&result);
      ASSERT_NE(failure, nullptr);
      EXPECT_EQ(failure->reason, EncodeFailure::Reason::kNegativeVersion);
      EXPECT_EQ(failure->requested_version, a.version);
      EXPECT_EQ(failure->smallest_fitting_version, 0);
      EXPECT_NE(failure->Describe().find("negative"), std::string::npos) << failure->Describe();
      EXPECT_FALSE(Encode(qr, c.data, a.version, a.level, a.mask, KanjiMode::kOff).has_value());
      // Also for data that would not fit anyway, and for no data.
      EXPECT_FALSE(Encode(qr, too_long, a.version, a.level, a.mask, KanjiMode::kOff).has_value());
      EXPECT_FALSE(Encode(qr, {}, a.version, a.level, a.mask, KanjiMode::kOff).has_value());
      continue;
    }
    const Arguments& b = *c.same_as;
    const EncodeResult same = qr.EncodeSymbol(c.data, b.version, b.level, b.mask, KanjiMode::kOff);
    ASSERT_TRUE(std::holds_alternative<Symbol>(same));
    const Symbol* symbol = std::get_if<Symbol>(&result);
    ASSERT_NE(symbol, nullptr);
    EXPECT_TRUE(*symbol == std::get<Symbol>(same));
    EXPECT_EQ(symbol->version(), c.made.version);
    EXPECT_EQ(symbol->level(), c.made.level);
    EXPECT_EQ(symbol->mask(), c.made.mask);
    const test_support::FormatInfo format = ReadFormat(*symbol);
    EXPECT_TRUE(format.valid);
    EXPECT_EQ(format.level, LevelLetter(c.made.level));
    EXPECT_EQ(format.mask, c.made.mask);
    const std::optional<Picture> picture =
        Encode(qr, c.data, a.version, a.level, a.mask, KanjiMode::kOff);
    ASSERT_TRUE(picture.has_value());
    const test_support::Decoded decoded = test_support::DecodeQr(*picture);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(decoded.bytes, c.data);
    EXPECT_EQ(decoded.level, std::string(1, LevelLetter(c.made.level)));
    // A failure names the same level and, for a version above 40, the automatic choice.
    const EncodeResult too_long_result =
        qr.EncodeSymbol(too_long, a.version, a.level, a.mask, KanjiMode::kOff);
    const EncodeResult too_long_same =
        qr.EncodeSymbol(too_long, b.version, b.level, b.mask, KanjiMode::kOff);
    const EncodeFailure* failure = std::get_if<EncodeFailure>(&too_long_result);
    const EncodeFailure* same_failure = std::get_if<EncodeFailure>(&too_long_same);
    ASSERT_NE(failure, nullptr);
    ASSERT_NE(same_failure, nullptr);
    EXPECT_EQ(failure->reason, same_failure->reason);
    EXPECT_EQ(failure->requested_version, same_failure->requested_version);
    EXPECT_EQ(failure->level, c.made.level);
    EXPECT_EQ(failure->smallest_fitting_version, same_failure->smallest_fitting_version);
    EXPECT_EQ(failure->Describe(), same_failure->Describe());
  }
}

// Too long for any version: the failure speaks of the automatic choice, not of version 41.
TEST(OutOfRange, TooLongPastVersion40SpeaksOfTheAutomaticChoice) {
  QRCode qr;
  const EncodeResult result =
      qr.EncodeSymbol(Bytes(4000, 'x'), INT_MAX, kLevelL, 0, KanjiMode::kOff);
  const EncodeFailure* failure = std::get_if<EncodeFailure>(&result);
  ASSERT_NE(failure, nullptr);
  EXPECT_EQ(failure->reason, EncodeFailure::Reason::kDoesNotFit);
  EXPECT_EQ(failure->requested_version, 0);
  EXPECT_EQ(failure->Describe(), "does not fit any version at level L");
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

}  // namespace
}  // namespace pelorim
