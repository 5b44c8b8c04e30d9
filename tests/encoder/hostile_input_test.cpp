// SPDX-License-Identifier: MIT
// Input nobody would choose on purpose: every byte value, alone, in pairs and all together, read
// back exactly by a real reader (zxing-cpp); and versions, levels and masks far out of range
// through the encoder, each with its one defined outcome.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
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
test_support::FormatInfo ReadFormat(const Symbol& symbol) {
  return test_support::DecodeFormatBits(
      test_support::ReadFormatBits([&](int x, int y) { return symbol.IsDark(x, y); }));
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
    const test_support::FormatInfo format = ReadFormat(*symbol);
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
    const test_support::FormatInfo format = ReadFormat(*symbol);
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

}  // namespace
}  // namespace pelorim
