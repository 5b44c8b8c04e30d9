// SPDX-License-Identifier: MIT
// The data bit stream: exact bits of worked segments, lengths and segment splits at the count
// limits and band edges, the overflow of the 32768-entry stream, and random inputs read back
// with a small stream reader of the test's own.
#include "encoder/bit_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/random_input.h"

namespace pelorim::detail {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Stream = std::vector<std::uint8_t>;

constexpr SegmentMode kB = SegmentMode::kByte;
constexpr SegmentMode kN = SegmentMode::kNumeric;
constexpr SegmentMode kA = SegmentMode::kAlphanumeric;
constexpr SegmentMode kK = SegmentMode::kKanji;
constexpr KanjiMode kOn = KanjiMode::kShiftJis;
constexpr KanjiMode kOff = KanjiMode::kOff;
constexpr std::uint8_t kUntouched = 7;  // neither 0 nor 1: an entry no call has written

Bytes FromText(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

Bytes Repeat(const Bytes& unit, int times) {
  Bytes out;
  for (int t = 0; t < times; ++t)
    out.insert(out.end(), unit.begin(), unit.end());
  return out;
}

// "0100 0000" -> {0, 1, 0, 0, 0, 0, 0, 0}; spaces are for reading only.
Stream Bits(std::string_view text) {
  Stream out;
  for (char c : text) {
    if (c != ' ') out.push_back(static_cast<std::uint8_t>(c - '0'));
  }
  return out;
}

// One entry per bit, and each starts as kUntouched, so an entry that WriteData skipped, or one it
// should have left alone, can be told from a written 0 or 1.
Stream FreshStream() {
  return Stream(kBitStreamSize, kUntouched);
}

TEST(BitStream, AlphanumericValueOfEveryByte) {
  // ISO/IEC 18004 Table 5, in value order.
  constexpr std::string_view kSet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const std::size_t at = kSet.find(static_cast<char>(b));
    // Bytes outside the set give 0, the same as '0', so a caller cannot use the value to tell
    // whether a byte is alphanumeric.
    const int expected = at == std::string_view::npos ? 0 : static_cast<int>(at);
    EXPECT_EQ(AlphanumericValue(static_cast<std::uint8_t>(b)), expected);
  }
}

// One input with its full expected stream; the version matters through the width of the count
// field.
struct BitsCase {
  const char* name;
  Bytes data;
  int version;
  KanjiMode kanji;
  const char* bits;  // the whole stream, terminator included
};

TEST(BitStream, ExactBits) {
  // The same digits at versions 1, 9, 10, 26 and 27 differ just in the count field of 10, 12 or 14
  // bits. The groups 012, 345 and 67 take 10, 10 and 7 bits; the pair AC is 10 * 45 + 12 = 462 in
  // 11 bits.
  const BitsCase kCases[] = {
      // ISO/IEC 18004 7.4.3 example: 012 345 67.
      {"NumericSmallBand", FromText("01234567"), 1, kOn,
       "0001 0000001000 0000001100 0101011001 1000011 0000"},
      {"NumericSmallBandEdge", FromText("01234567"), 9, kOn,
       "0001 0000001000 0000001100 0101011001 1000011 0000"},
      {"NumericMiddleBand", FromText("01234567"), 10, kOn,
       "0001 000000001000 0000001100 0101011001 1000011 0000"},
      {"NumericMiddleBandEdge", FromText("01234567"), 26, kOn,
       "0001 000000001000 0000001100 0101011001 1000011 0000"},
      {"NumericLargeBand", FromText("01234567"), 27, kOn,
       "0001 00000000001000 0000001100 0101011001 1000011 0000"},
      // ISO/IEC 18004 7.4.4 example: AC, -4, 2.
      {"Alphanumeric", FromText("AC-42"), 1, kOn,
       "0010 000000101 00111001110 11100111001 000010 0000"},
      {"SingleDigit", FromText("1"), 1, kOn, "0001 0000000001 0001 0000"},
      // ISO/IEC 18004 7.4.6 examples: 935F -> 0xD9F, E4AA -> 0x1AAA.
      {"Kanji", {0x93, 0x5F, 0xE4, 0xAA}, 1, kOn, "1000 00000010 0110110011111 1101010101010 0000"},
      {"KanjiOff",
       {0x93, 0x5F, 0xE4, 0xAA},
       1,
       kOff,
       "0100 00000100 10010011 01011111 11100100 10101010 0000"},
      // 0xEBBF, the last Kanji character: (0xEB - 0xC1) * 0xC0 + 0x7F = 8191.
      {"LargestKanjiValue", {0xEB, 0xBF}, 27, kOn, "1000 000000000001 1111111111111 0000"},
      {"Lead81Trail40IsZero", {0x81, 0x40}, 10, kOn, "1000 0000000001 0000000000000 0000"},
      {"LowerCaseIsByte", FromText("Ab"), 1, kOn, "0100 00000010 01000001 01100010 0000"},
      {"ByteMiddleBand", FromText("a"), 10, kOn, "0100 0000000000000001 01100001 0000"},
      // Byte 3 ("ab" and the space are cheaper as bytes than behind a new header), then 9
      // digits in three groups.
      {"ByteThenNumeric", FromText("abc123456789"), 1, kOn,
       "0100 00000011 01100001 01100010 01100011 "
       "0001 0000001001 0001111011 0111001000 1100010101 0000"},
  };
  for (const BitsCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const Stream expected = Bits(c.bits);
    Stream stream = FreshStream();
    const int length = WriteData(stream, c.data, c.version, c.kanji);
    ASSERT_EQ(length, static_cast<int>(expected.size()));
    EXPECT_EQ(Stream(stream.begin(), stream.begin() + length), expected);
    // The entry behind the terminator must be untouched: WriteData adds no padding.
    EXPECT_EQ(stream[length], kUntouched);
    EXPECT_EQ(MeasureData(c.data, c.version, c.kanji), length);
  }
}

// One input with the length and the division into segments that the encoder must choose for it.
struct SplitCase {
  const char* name;
  Bytes data;
  int version;
  KanjiMode kanji;
  // In bits, the 4 of the terminator included.
  int length;
  // Each is mode, first byte, number of bytes, number of characters; the last two differ for
  // Kanji, where a character takes two bytes.
  std::vector<Segment> segments;
};

std::vector<SplitCase> SplitCases() {
  // The pairs read E6 96, 87 E6 and 96 87, which all lie in the Shift JIS Kanji ranges, so 24
  // bytes make 12 characters: 12 + 12 * 13 + 4 = 172 bits against 208 as bytes.
  const Bytes e6 = Repeat({0xE6, 0x96, 0x87}, 8);
  const Bytes e0 = {0xE0, 0xA1, 0xE0, 0xB0, 0xE0, 0xC0, 0xE0, 0xD0, 0xE0, 0xE0, 0xE0, 0xF0};
  // One character more than an 8-bit count field can hold, and kanji1024 is one more than a 10-bit
  // one, so at those widths a second segment with a single character must follow.
  const Bytes kanji256 = Repeat({0x93, 0x5F}, 256);
  const Bytes kanji1024 = Repeat({0x93, 0x5F}, 1024);
  // For a1234 at version 1 a split costs 20 + 28 + 4 = 52 bits against 56 as bytes. At version 27
  // the wider count fields make it 28 + 32 + 4 = 64 against 20 + 40 + 4 = 64, and the tie goes to
  // the single byte segment. The limit cases hold one character more than a count field can
  // express: 1024 digits at version 1 become 3424 + 18 + 4 = 3446 bits.
  return {
      {"AlphanumericOverNumeric", FromText("123ABC"), 1, kOn, 50, {{kA, 0, 6, 6}}},
      {"ByteThenNumeric", FromText("abc123456789"), 1, kOn, 84, {{kB, 0, 3, 3}, {kN, 3, 9, 9}}},
      {"ByteThenNumericSmallBand", FromText("a1234"), 1, kOn, 52, {{kB, 0, 1, 1}, {kN, 1, 4, 4}}},
      {"FinalTieToByte", FromText("a1234"), 27, kOn, 64, {{kB, 0, 5, 5}}},
      {"PredecessorTieToByte", FromText("1234a"), 27, kOn, 64, {{kB, 0, 5, 5}}},
      {"PredecessorTieToByteBand40", FromText("1234a"), 40, kOn, 64, {{kB, 0, 5, 5}}},
      {"NumericLimitSmallBand",
       Bytes(1024, '5'),
       1,
       kOn,
       3446,
       {{kN, 0, 1023, 1023}, {kN, 1023, 1, 1}}},
      {"NumericLimitSmallBandEdge",
       Bytes(1024, '5'),
       9,
       kOn,
       3446,
       {{kN, 0, 1023, 1023}, {kN, 1023, 1, 1}}},
      // 14 + 4095 digits (1365 groups), then 16 + 1 digit.
      {"NumericLimitMiddleBand",
       Bytes(4096, '5'),
       10,
       kOn,
       13666 + 20 + 4,
       {{kN, 0, 4095, 4095}, {kN, 4095, 1, 1}}},
      {"NumericMiddleBandNoSplit",
       Bytes(1024, '5'),
       10,
       kOn,
       16 + 3410 + 4 + 4,
       {{kN, 0, 1024, 1024}}},
      // 13 + 255 pairs + 1 character, then 13 + 1 character.
      {"AlphanumericLimitSmallBand",
       Bytes(512, 'Z'),
       1,
       kOn,
       2824 + 19 + 4,
       {{kA, 0, 511, 511}, {kA, 511, 1, 1}}},
      {"ByteLimitSmallBand", Bytes(256, 'a'), 1, kOn, 2076, {{kB, 0, 255, 255}, {kB, 255, 1, 1}}},
      {"ByteMiddleBand", Bytes(256, 'a'), 10, kOn, 2072, {{kB, 0, 256, 256}}},
      {"ByteLargeBand", Bytes(256, 'a'), 27, kOn, 2072, {{kB, 0, 256, 256}}},
      {"KanjiLimitSmallBand", kanji256, 1, kOn, 3356, {{kK, 0, 510, 255}, {kK, 510, 2, 1}}},
      {"KanjiNoSplitMiddleBand", kanji256, 26, kOn, 14 + 256 * 13 + 4, {{kK, 0, 512, 256}}},
      // 14 + 1023 * 13, then 14 + 13.
      {"KanjiLimitMiddleBand",
       kanji1024,
       10,
       kOn,
       13313 + 27 + 4,
       {{kK, 0, 2046, 1023}, {kK, 2046, 2, 1}}},
      {"KanjiByValue", e6, 1, kOn, 172, {{kK, 0, 24, 12}}},
      {"KanjiByValueOff", e6, 1, kOff, 208, {{kB, 0, 24, 24}}},
      {"KanjiLeadE0", e0, 1, kOn, 94, {{kK, 0, 12, 6}}},
      {"KanjiLeadE0Off", e0, 1, kOff, 112, {{kB, 0, 12, 12}}},
      {"NoKanjiLead", {0xB6, 0xFE, 0xCE, 0xAC}, 1, kOn, 48, {{kB, 0, 4, 4}}},
      {"KanjiAtStart", {0x93, 0x5F}, 1, kOn, 29, {{kK, 0, 2, 1}}},
      {"LeadEBTrailBF", {0xEB, 0xBF}, 1, kOn, 29, {{kK, 0, 2, 1}}},
      {"LeadEBTrailC0", {0xEB, 0xC0}, 1, kOn, 32, {{kB, 0, 2, 2}}},
      {"Lead9FTrailFF", {0x9F, 0xFF}, 1, kOn, 29, {{kK, 0, 2, 1}}},
  };
}

TEST(BitStream, LengthsAndSegments) {
  for (const SplitCase& c : SplitCases()) {
    SCOPED_TRACE(c.name);
    Stream stream = FreshStream();
    std::vector<Segment> segments;
    // These checks are not fatal, so a wrong case still reports its measured length, written
    // length and segments together, and the cases after it run.
    EXPECT_EQ(MeasureData(c.data, c.version, c.kanji), c.length);
    EXPECT_EQ(WriteData(stream, c.data, c.version, c.kanji, &segments), c.length);
    EXPECT_EQ(segments, c.segments);
  }
}

TEST(BitStream, EmptyInputIsTheTerminator) {
  // Measuring has no stream to write; writing writes the terminator and clears the segments.
  for (int version : {1, 10, 40}) {
    SCOPED_TRACE(version);
    EXPECT_EQ(MeasureData({}, version, kOn), 4);
    // Filled with 1 here, so the four zeros of the terminator stand out and the fifth entry shows
    // that nothing more was written.
    Stream stream(kBitStreamSize, 1);
    std::vector<Segment> segments = {{kN, 0, 1, 1}};
    EXPECT_EQ(WriteData(stream, {}, version, kOn, &segments), 4);
    EXPECT_EQ(Stream(stream.begin(), stream.begin() + 5), Bits("0000 1"));
    EXPECT_TRUE(segments.empty());
  }
}

TEST(BitStream, RejectsBadArguments) {
  const Bytes data = FromText("ABC");
  Stream stream = FreshStream();
  for (int version : {0, 41, -1}) {
    EXPECT_THROW(MeasureData(data, version, kOn), std::out_of_range);
    EXPECT_THROW(WriteData(stream, data, version, kOn), std::out_of_range);
  }
  // The version is checked before the first write, so a refused call leaves the stream as it was.
  EXPECT_EQ(stream, FreshStream());
}

// Character starts: Big5 三 (A4 54) and 星 (AC 50), then "GALAXY". Of four bytes, 三 and 星 are
// one byte segment (12 + 32 + 4); of three, the "P" of 星 is no alphanumeric character either:
// byte 3 (12 + 24 + 4); of all, byte 4 and alphanumeric 6 (44 + 46 + 4).
TEST(BitStream, CharacterStartsKeepSegmentsWhole) {
  const Bytes data = {0xA4, 0x54, 0xAC, 0x50, 'G', 'A', 'L', 'A', 'X', 'Y'};
  // One entry per byte: 1 where a character begins, 0 on the second byte of a two-byte character.
  // The second bytes 0x54 and 0x50 are also the codes of T and P, which could otherwise be taken
  // as alphanumeric.
  const Bytes starts = {1, 0, 1, 0, 1, 1, 1, 1, 1, 1};
  Stream stream = FreshStream();
  std::vector<Segment> segments;
  for (const auto& [bytes, length] : {std::pair{4, 48}, std::pair{3, 40}, std::pair{10, 94}}) {
    SCOPED_TRACE(bytes);
    const auto first = static_cast<std::size_t>(bytes);
    const std::span<const std::uint8_t> part = std::span(data).first(first);
    const std::span<const std::uint8_t> part_starts = std::span(starts).first(first);
    const InputText text(part_starts);
    EXPECT_EQ(MeasureData(part, 1, text), length);
    EXPECT_EQ(WriteData(stream, part, 1, text), length);
  }
  EXPECT_EQ(WriteData(stream, data, 1, InputText(starts), &segments), 94);
  EXPECT_EQ(segments, (std::vector<Segment>{{SegmentMode::kByte, 0, 4, 4},
                                            {SegmentMode::kAlphanumeric, 4, 6, 6}}));
  // Without them the "P" goes with "GALAXY": byte 3 and alphanumeric 7 (36 + 52 + 4).
  EXPECT_EQ(WriteData(stream, data, 1, kOff, &segments), 92);
  EXPECT_EQ(segments.size(), 2u);
  // Starts for another number of bytes are refused.
  EXPECT_THROW(WriteData(stream, data, 1, InputText(Bytes(9, 1))), std::invalid_argument);
  // One entry too few above and one too many here: both calls need exactly one start per byte.
  EXPECT_THROW(MeasureData(data, 1, InputText(Bytes(11, 1))), std::invalid_argument);
}

struct OverflowCase {
  const char* name;
  int bytes;
  int version;
  bool overflows;
};

// Lower-case letters, all in byte mode. Versions 1-9: 255-byte segments of 12 header bits; 4071
// bytes take 16 segments and 32760 bits, 4072 take 32768 so that the terminator is the first
// write past the end. Versions 10-40: one segment, 20 + 8 per byte; 4093 bytes end exactly at
// the end, 4094 pass it inside the last byte.
TEST(BitStream, OverflowNeverWritesOutsideTheStream) {
  constexpr OverflowCase kCases[] = {
      {"SmallBandFits", 4071, 1, false},      {"SmallBandTerminator", 4072, 1, true},
      {"SmallBandEdge", 4072, 9, true},       {"MiddleBandFillsExactly", 4093, 10, false},
      {"MiddleBandLastByte", 4094, 10, true}, {"LargeBandLastByte", 4094, 40, true},
      {"FarTooLong", 9000, 27, true},
  };
  // Entries kept on both sides of the span; a write just outside the stream lands there and is
  // found below, without leaving the buffer.
  constexpr std::size_t kGuard = 64;
  for (const OverflowCase& c : kCases) {
    SCOPED_TRACE(c.name);
    Bytes data(static_cast<std::size_t>(c.bytes));
    for (std::size_t i = 0; i < data.size(); ++i)
      data[i] = static_cast<std::uint8_t>('a' + i % 26);
    Stream buffer(kGuard + kBitStreamSize + kGuard, kUntouched);
    const std::span<std::uint8_t> stream(buffer.data() + kGuard, kBitStreamSize);
    // MeasureData goes on counting past the capacity and does not throw, so its result tells
    // beforehand whether WriteData would fit.
    const int measured = MeasureData(data, c.version, kOn);
    std::vector<Segment> segments;
    if (c.overflows) {
      EXPECT_GT(measured, kBitStreamSize);
      EXPECT_THROW(WriteData(stream, data, c.version, kOn, &segments), BitStreamOverflow);
      // Every entry up to the end was written before the failing one; the bits of the last
      // byte that fit are there.
      EXPECT_TRUE(std::all_of(stream.begin(), stream.end(), [](std::uint8_t v) { return v <= 1; }));
      // The first 4093 bytes use 20 + 8 * 4093 = 32764 entries, so 4 are left for the high half of
      // the last byte, l = 0110 1100.
      if (c.bytes == 4094) {
        EXPECT_EQ(Stream(stream.end() - 4, stream.end()), Bits("0110"));  // 'a' + 4093 % 26
      }
    } else {
      EXPECT_LE(measured, kBitStreamSize);
      EXPECT_EQ(WriteData(stream, data, c.version, kOn, &segments), measured);
      // There must be no gap within the measured length and nothing written after it. At 4093
      // bytes the measured length is the whole stream and the second range is empty.
      EXPECT_EQ(std::count(stream.begin(), stream.begin() + measured, kUntouched), 0);
      EXPECT_TRUE(std::all_of(stream.begin() + measured, stream.end(),
                              [](std::uint8_t v) { return v == kUntouched; }));
    }
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.begin() + kGuard,
                            [](std::uint8_t v) { return v == kUntouched; }));
    EXPECT_TRUE(std::all_of(buffer.end() - kGuard, buffer.end(),
                            [](std::uint8_t v) { return v == kUntouched; }));
  }
}

TEST(BitStream, ShortStreamOverflowsAtItsOwnEnd) {
  // The span covers 30 of the 40 entries; the other ten reveal a write past its end.
  Stream buffer(40, kUntouched);
  const std::span<std::uint8_t> stream(buffer.data(), 30);
  const Bytes data = FromText("hello");  // 12 + 40 bits
  EXPECT_THROW(WriteData(stream, data, 1, kOn), BitStreamOverflow);
  // The limit is the size of the span given, not kBitStreamSize: 12 header bits, two bytes and the
  // first 2 bits of the third fit.
  EXPECT_EQ(Stream(buffer.begin(), buffer.begin() + 30),
            Bits("0100 00000101 01101000 01100101 01"));
  EXPECT_EQ(Stream(buffer.begin() + 30, buffer.end()), Stream(10, kUntouched));
  // Empty input still needs 4 entries for the terminator, so 3 are too few.
  EXPECT_THROW(WriteData(std::span<std::uint8_t>(buffer.data(), 3), {}, 1, kOn), BitStreamOverflow);
}

// ISO/IEC 18004 Table 3: count field widths of byte, numeric, alphanumeric and Kanji for
// versions 1-9, 10-26 and 27-40.
constexpr int kCountWidths[4][3] = {{8, 16, 16}, {10, 12, 14}, {9, 11, 13}, {8, 10, 12}};

// Gives the column of kCountWidths; the bands change between versions 9 and 10 and between 26 and
// 27. The version itself is not range-checked.
int BandOf(int version) {
  return version < 10 ? 0 : version < 27 ? 1 : 2;
}

// Reads a stream back: mode indicator, count field of the band, packed characters, until the
// terminator. Kanji values go back to Shift JIS by their high part (below 0x1F: 0x8140 range,
// else 0xC140), as readers do.
struct Parsed {
  // Stays false on each early return; then error names the reason, and bytes and segments hold
  // what was read so far.
  bool ok = false;
  std::string error;
  Bytes bytes;
  std::vector<Segment> segments;
  int length = 0;
};

Parsed Parse(const std::uint8_t* bits, int size, int version) {
  Parsed out;
  const int band = BandOf(version);
  int pos = 0;
  // Reads width entries, highest bit first. The bounds are checked before the first access. A bad
  // entry can leave pos part of the way through a field, so each caller gives up on false.
  auto read = [&](int width, std::uint32_t& value) {
    if (pos + width > size) return false;
    value = 0;
    for (int k = 0; k < width; ++k) {
      // An entry that still holds kUntouched is an error here, so gaps left by the writer are
      // found.
      if (bits[pos] > 1) return false;
      value = value * 2 + bits[pos++];
    }
    return true;
  };
  constexpr std::string_view kAlnum = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
  for (;;) {
    std::uint32_t indicator = 0;
    if (!read(4, indicator)) return out.error = "truncated indicator", out;
    // 0000 is the terminator and the sole successful way out of the loop; a stream that ends
    // without it fails as truncated.
    if (indicator == 0) break;
    SegmentMode mode;
    int width;
    switch (indicator) {
      case 0b0100:
        mode = kB, width = kCountWidths[0][band];
        break;
      case 0b0001:
        mode = kN, width = kCountWidths[1][band];
        break;
      case 0b0010:
        mode = kA, width = kCountWidths[2][band];
        break;
      case 0b1000:
        mode = kK, width = kCountWidths[3][band];
        break;
      default:
        // Returning here guarantees that mode and width are set after the switch.
        return out.error = "bad indicator", out;
    }
    std::uint32_t count = 0;
    if (!read(width, count) || count == 0) return out.error = "bad count", out;
    const int first = static_cast<int>(out.bytes.size());
    std::uint32_t v = 0;
    switch (mode) {
      case SegmentMode::kByte:
        for (std::uint32_t k = 0; k < count; ++k) {
          if (!read(8, v)) return out.error = "truncated byte", out;
          out.bytes.push_back(static_cast<std::uint8_t>(v));
        }
        break;
      case SegmentMode::kNumeric:
        for (std::uint32_t left = count; left > 0;) {
          const int digits = left >= 3 ? 3 : static_cast<int>(left);
          // Groups of 3, 2 and 1 digits take 10, 7 and 4 bits; index 0 cannot occur while left is
          // above 0.
          if (!read(std::array{0, 4, 7, 10}[digits], v)) return out.error = "truncated", out;
          std::string text = std::to_string(v);
          // Ten bits reach 1023, so a value from 1000 up is no group of three digits.
          if (static_cast<int>(text.size()) > digits) return out.error = "group too large", out;
          // Puts back leading zeros that the number lost: 012 is stored as 12 and must read as
          // 012.
          text.insert(0, digits - text.size(), '0');
          out.bytes.insert(out.bytes.end(), text.begin(), text.end());
          left -= digits;
        }
        break;
      case SegmentMode::kAlphanumeric:
        for (std::uint32_t left = count; left > 0;) {
          if (left >= 2) {
            // Eleven bits reach 2047, but the highest pair is 44 * 45 + 44 = 2024. Division undoes
            // the packing: 462 / 45 = 10 is A and 462 % 45 = 12 is C.
            if (!read(11, v) || v >= 45 * 45) return out.error = "bad pair", out;
            out.bytes.push_back(static_cast<std::uint8_t>(kAlnum[v / 45]));
            out.bytes.push_back(static_cast<std::uint8_t>(kAlnum[v % 45]));
            left -= 2;
          } else {
            if (!read(6, v) || v >= 45) return out.error = "bad character", out;
            out.bytes.push_back(static_cast<std::uint8_t>(kAlnum[v]));
            left -= 1;
          }
        }
        break;
      case SegmentMode::kKanji:
        for (std::uint32_t k = 0; k < count; ++k) {
          if (!read(13, v)) return out.error = "truncated Kanji", out;
          // Undoes high * 0xC0 + low. For 0xD9F this gives 0x12 and 0x1F, and 0x121F + 0x8140 =
          // 0x935F; for 0x1AAA it gives 0x236A, and adding 0xC140 yields 0xE4AA.
          std::uint32_t code = ((v / 0xC0) << 8) | (v % 0xC0);
          code += code < 0x1F00 ? 0x8140 : 0xC140;
          out.bytes.push_back(static_cast<std::uint8_t>(code >> 8));
          out.bytes.push_back(static_cast<std::uint8_t>(code & 0xFF));
        }
        break;
    }
    // The byte count comes from how far bytes grew and the character count from the stream, so a
    // Kanji segment gets two bytes per character and can be compared with what WriteData reports.
    out.segments.push_back(
        {mode, first, static_cast<int>(out.bytes.size()) - first, static_cast<int>(count)});
  }
  // Taken after the terminator; entries behind it are not looked at, so the caller has to compare
  // the length itself.
  out.length = pos;
  out.ok = true;
  return out;
}

// Random input of up to 8 runs (none: empty input), one in six of them 100 ... 700 bytes long.
Bytes RandomInput(std::mt19937& rng) {
  return test_support::RandomInput(rng, {.min_runs = 0, .max_runs = 8, .long_run_one_in = 6});
}

TEST(BitStream, RandomInputsReadBack) {
  std::mt19937 rng(314159);
  Stream stream = FreshStream();
  for (int trial = 0; trial < 2000; ++trial) {
    const Bytes data = RandomInput(rng);
    // One version from each band, cycling through the whole of it as trial grows: 1 to 9, 10 to 26
    // and 27 to 40.
    for (int version : {1 + trial % 9, 10 + trial % 17, 27 + trial % 14}) {
      for (KanjiMode kanji : {kOn, kOff}) {
        SCOPED_TRACE(::testing::Message() << "trial " << trial << " version " << version
                                          << " kanji " << static_cast<int>(kanji));
        const int measured = MeasureData(data, version, kanji);
        std::vector<Segment> segments;
        const int length = WriteData(stream, data, version, kanji, &segments);
        ASSERT_EQ(length, measured);
        ASSERT_EQ(stream[length], kUntouched);
        // Parse gets just the written length, so a stream that claims fewer bits than it needs
        // fails as truncated.
        const Parsed parsed = Parse(stream.data(), length, version);
        ASSERT_TRUE(parsed.ok) << parsed.error;
        ASSERT_EQ(parsed.length, length);
        ASSERT_EQ(parsed.bytes, data);
        ASSERT_EQ(parsed.segments, segments);
        // Two neighbouring segments of one mode only where the first is full.
        for (std::size_t s = 1; s < segments.size(); ++s) {
          if (segments[s].mode != segments[s - 1].mode) continue;
          // The rows of kCountWidths are picked by the numeric value of SegmentMode, so their
          // order must follow the enumerators.
          const int width = kCountWidths[static_cast<int>(segments[s].mode)][BandOf(version)];
          // An 8-bit field is full at (1 << 8) - 1 = 255. If the first were not full, it could
          // take a character from the second.
          ASSERT_EQ(segments[s - 1].char_count, (1 << width) - 1);
        }
        if (kanji == kOff) {
          ASSERT_TRUE(std::none_of(segments.begin(), segments.end(),
                                   [](const Segment& s) { return s.mode == kK; }));
        }
        // Restores just the entries written, so the kUntouched check behind the next, perhaps
        // shorter, stream still means something.
        std::fill(stream.begin(), stream.begin() + length, kUntouched);
      }
    }
  }
}

}  // namespace
}  // namespace pelorim::detail
