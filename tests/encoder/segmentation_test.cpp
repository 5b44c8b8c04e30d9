// SPDX-License-Identifier: MIT
// The segmentation: byte classes, Kanji pairs, count widths, and the chosen path checked against
// worked cases, against a plain cost table built entry by entry with all sixteen candidates, and
// against an independent search over whole segments, whose least split it equals unless a segment
// reaches its count limit; for bytes without text, Shift JIS text, and text whose character
// starts are given.
#include "encoder/segmentation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "support/random_input.h"
#include "support/reference_segmentation.h"

namespace pelorim::detail {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test_support::LeastSplitCost;
using test_support::ReferenceModes;
using test_support::SegmentCost;

Bytes FromText(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

Bytes operator+(Bytes head, const Bytes& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

Bytes Repeat(const Bytes& unit, int times) {
  Bytes out;
  for (int t = 0; t < times; ++t)
    out.insert(out.end(), unit.begin(), unit.end());
  return out;
}

// A maximal run of one mode in a mode array (not cut at the count limit).
struct ModeRun {
  SegmentMode mode;
  int bytes;
  friend bool operator==(const ModeRun&, const ModeRun&) = default;
};

std::vector<ModeRun> RunsOf(const std::vector<SegmentMode>& modes) {
  std::vector<ModeRun> runs;
  for (SegmentMode m : modes) {
    if (!runs.empty() && runs.back().mode == m) {
      ++runs.back().bytes;
    } else {
      runs.push_back({m, 1});
    }
  }
  return runs;
}

std::string Describe(const std::vector<ModeRun>& runs) {
  std::string s;
  for (const ModeRun& r : runs) {
    s += "BNAK"[static_cast<int>(r.mode)] + std::to_string(r.bytes) + " ";
  }
  return s;
}

constexpr SegmentMode kB = SegmentMode::kByte;
constexpr SegmentMode kN = SegmentMode::kNumeric;
constexpr SegmentMode kA = SegmentMode::kAlphanumeric;
constexpr SegmentMode kK = SegmentMode::kKanji;

TEST(Segmentation, CharClassOfEveryByte) {
  constexpr std::string_view kDigits = "0123456789";
  constexpr std::string_view kOthers = "ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    CharacterClass expected = CharacterClass::kOther;
    if (kDigits.find(static_cast<char>(b)) != std::string_view::npos) {
      expected = CharacterClass::kDigit;
    }
    if (kOthers.find(static_cast<char>(b)) != std::string_view::npos) {
      expected = CharacterClass::kAlphanumeric;
    }
    EXPECT_EQ(CharClass(static_cast<std::uint8_t>(b)), expected);
  }
}

TEST(Segmentation, KanjiPairBoundaries) {
  struct Case {
    std::uint8_t first, second;
    bool expected;
  };
  constexpr Case kCases[] = {
      {0x80, 0x40, false}, {0x81, 0x3F, false}, {0x81, 0x40, true},  {0x93, 0x5F, true},
      {0x9F, 0xFF, true},  {0x9F, 0x3F, false}, {0xA0, 0x40, false}, {0xB6, 0xFE, false},
      {0xDF, 0xFF, false}, {0xE0, 0x40, true},  {0xE0, 0x3F, false}, {0xEA, 0xFF, true},
      {0xEB, 0x40, true},  {0xEB, 0xBF, true},  {0xEB, 0xC0, false}, {0xEB, 0xFF, false},
      {0xEC, 0x40, false}, {0xFF, 0xFF, false}, {0x41, 0x41, false}, {0x00, 0x00, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << std::hex << int{c.first} << " " << int{c.second});
    EXPECT_EQ(IsKanjiPair(c.first, c.second), c.expected);
  }
}

// ISO/IEC 18004 Table 3, at the edges of each band.
TEST(Segmentation, CountWidthsByVersion) {
  struct Case {
    int version;
    int band;
    std::array<int, 4> widths;  // byte, numeric, alphanumeric, Kanji
  };
  constexpr Case kCases[] = {
      {1, 0, {8, 10, 9, 8}},     {9, 0, {8, 10, 9, 8}},     {10, 1, {16, 12, 11, 10}},
      {26, 1, {16, 12, 11, 10}}, {27, 2, {16, 14, 13, 12}}, {40, 2, {16, 14, 13, 12}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.version);
    ASSERT_EQ(BandOf(c.version), c.band);
    for (int m = 0; m < 4; ++m) {
      const auto mode = static_cast<SegmentMode>(m);
      EXPECT_EQ(CountWidth(mode, c.band), c.widths[m]);
      EXPECT_EQ(CountLimit(mode, c.band), (1 << c.widths[m]) - 1);
    }
  }
}

struct PathCase {
  const char* name;
  Bytes data;
  int band;
  KanjiMode kanji;
  std::int32_t cost;  // segments without the terminator
  std::vector<ModeRun> runs;
  Bytes starts = {};  // character starts given with the bytes, when not empty

  InputText Text() const { return starts.empty() ? InputText(kanji) : InputText(starts); }
};

// Character starts of characters of the given lengths, one after another.
Bytes StartsOf(std::initializer_list<int> lengths) {
  Bytes starts;
  for (int length : lengths) {
    starts.push_back(1);
    starts.insert(starts.end(), static_cast<std::size_t>(length - 1), 0);
  }
  return starts;
}

std::vector<PathCase> PathCases() {
  const Bytes e6 = {0xE6, 0x96, 0x87};
  const Bytes e0 = {0xE0, 0xA1, 0xE0, 0xB0, 0xE0, 0xC0, 0xE0, 0xD0, 0xE0, 0xE0, 0xE0, 0xF0};
  const KanjiMode on = KanjiMode::kShiftJis;
  const KanjiMode off = KanjiMode::kOff;
  return {
      // One alphanumeric segment: 13 + 3 * 11 = 46, against numeric 3 then alphanumeric 3.
      {"DigitsThenLettersStayAlphanumeric", FromText("123ABC"), 0, on, 46, {{kA, 6}}},
      {"LettersThenDigits", FromText("abc123456789"), 0, on, 80, {{kB, 3}, {kN, 9}}},
      {"ByteThenNumericInSmallBand", FromText("a1234"), 0, on, 48, {{kB, 1}, {kN, 4}}},
      // 60 bits both ways in the largest band; the final choice prefers byte.
      {"FinalTieGoesToByte", FromText("a1234"), 2, on, 60, {{kB, 5}}},
      // 60 bits both ways; the last byte entry prefers its byte predecessor.
      {"PredecessorTieGoesToByte", FromText("1234a"), 2, on, 60, {{kB, 5}}},
      // 1023 digits (14 + 341 * 10) and one more (18).
      {"DigitsPastTheNumericLimit", Bytes(1024, '7'), 0, on, 3424 + 18, {{kN, 1024}}},
      {"LowerCaseIsByte", FromText("the quick brown fox"), 0, on, 12 + 19 * 8, {{kB, 19}}},
      {"TwelvePairsOneKanjiSegment", Repeat(e6, 8), 0, on, 12 + 12 * 13, {{kK, 24}}},
      {"TwelvePairsWithKanjiOff", Repeat(e6, 8), 0, off, 12 + 24 * 8, {{kB, 24}}},
      {"LeadBytesE0", e0, 0, on, 12 + 6 * 13, {{kK, 12}}},
      {"LeadBytesE0WithKanjiOff", e0, 0, off, 12 + 12 * 8, {{kB, 12}}},
      {"NoKanjiLeadBytes", {0xB6, 0xFE, 0xCE, 0xAC}, 0, on, 12 + 4 * 8, {{kB, 4}}},
      {"KanjiAtTheStart", {0x93, 0x5F}, 0, on, 25, {{kK, 2}}},
      {"KanjiAtTheStartOff", {0x93, 0x5F}, 0, off, 28, {{kB, 2}}},
      {"KanjiAtTheStartMiddleBand", {0x93, 0x5F}, 1, on, 27, {{kK, 2}}},
      {"KanjiAtTheStartLargeBand", {0x93, 0x5F}, 2, on, 29, {{kK, 2}}},
      {"LeadEBWithBF", {0xEB, 0xBF}, 0, on, 25, {{kK, 2}}},
      {"LeadEBWithC0", {0xEB, 0xC0}, 0, on, 28, {{kB, 2}}},
      {"Lead9FWithFF", {0x9F, 0xFF}, 0, on, 25, {{kK, 2}}},
      // Shift JIS E5 9C (one character), A, then four characters. Byte 1 and Kanji 5 (97 bits)
      // would pair 9C with A; the cheapest whole characters are byte 3 and Kanji 4 (100) or byte
      // 11 (100), and the final choice prefers byte.
      {"KanjiPairsStartOnCharacters",
       {0xE5, 0x9C, 0x41, 0x8D, 0x74, 0xE1, 0xF3, 0x9B, 0xCE, 0x88, 0xD4},
       0,
       on,
       100,
       {{kB, 11}}},
      // Behind the lead byte F0, E5 is a second byte and 9C starts a character: byte 2 and
      // Kanji 5 (28 + 77).
      {"KanjiPairsFollowTheCharacters",
       {0xF0, 0xE5, 0x9C, 0x41, 0x8D, 0x74, 0xE1, 0xF3, 0x9B, 0xCE, 0x88, 0xD4},
       0,
       on,
       105,
       {{kB, 2}, {kK, 10}}},
      // F0 is a lead byte outside the Kanji ranges: F0 93 is one character, so byte 3 and Kanji 5
      // (36 + 77), not byte 1 and Kanji 6 (20 + 90).
      {"LeadF0TakesTheNextByte",
       Bytes{0xF0, 0x93, 0x5F} + Repeat({0x93, 0x5F}, 5),
       0,
       on,
       113,
       {{kB, 3}, {kK, 10}}},
      // A half-width katakana byte (A1-DF) is a character of its own: byte 1 and Kanji 5.
      {"HalfWidthKatakanaIsOneByte",
       Bytes{0xB1} + Repeat({0x93, 0x5F}, 5),
       0,
       on,
       97,
       {{kB, 1}, {kK, 10}}},
      // 93 55 is one character, so 55 ("U") is no alphanumeric character: Kanji 1 and
      // alphanumeric 6 (25 + 46). With Kanji mode off the bytes are no text: byte 1 and
      // alphanumeric 7 (20 + 52), not byte 2 and alphanumeric 6 (28 + 46).
      {"SecondByteLetterIsNotAlphanumeric",
       {0x93, 0x55, '1', 'Q', '2', 'N', '7', '1'},
       0,
       on,
       71,
       {{kK, 2}, {kA, 6}}},
      {"LetterAfterALeadByteWithKanjiOff",
       {0x93, 0x55, '1', 'Q', '2', 'N', '7', '1'},
       0,
       off,
       72,
       {{kB, 1}, {kA, 7}}},
      // "x/ =@" then Shift JIS 83 8F and 81 41, then ". /71". Byte 8 and alphanumeric 6 (76 + 46)
      // would take the 41 of 81 41 as an "A"; byte 14 (124) keeps the character whole, cheaper
      // than byte 9 and alphanumeric 5 (84 + 41). With Kanji mode off, byte 8 and alphanumeric 6.
      {"SecondByteLetterStaysWithItsCharacter",
       FromText("x/ =@") + Bytes{0x83, 0x8F, 0x81, 0x41} + FromText(". /71"),
       0,
       on,
       124,
       {{kB, 14}}},
      {"SecondByteLetterWithKanjiOff",
       FromText("x/ =@") + Bytes{0x83, 0x8F, 0x81, 0x41} + FromText(". /71"),
       0,
       off,
       122,
       {{kB, 8}, {kA, 6}}},
      // F0 is a lead byte outside the Kanji ranges and takes the digit after it: byte 2 and
      // numeric 6 (28 + 34). With Kanji mode off, byte 1 and numeric 7 (20 + 38).
      {"SecondByteDigitIsNotNumeric",
       Bytes{0xF0} + FromText("1234567"),
       0,
       on,
       62,
       {{kB, 2}, {kN, 6}}},
      {"DigitAfterALeadByteWithKanjiOff",
       Bytes{0xF0} + FromText("1234567"),
       0,
       off,
       58,
       {{kB, 1}, {kN, 7}}},
      {"SingleDigit", FromText("1"), 0, on, 18, {{kN, 1}}},
      {"SingleLetterLargeBand", FromText("Q"), 2, on, 23, {{kA, 1}}},
      {"SingleByteMiddleBand", {0x00}, 1, on, 28, {{kB, 1}}},
      // 255 bytes fill a byte segment in the small band: 12 + 255 * 8, then 12 + 8.
      {"BytesPastTheByteLimit", Bytes(256, 'a'), 0, on, 2052 + 20, {{kB, 256}}},
      {"BytesWithinTheMiddleBandLimit", Bytes(256, 'a'), 1, on, 20 + 256 * 8, {{kB, 256}}},
      // 255 Kanji characters fill a segment: 12 + 255 * 13, then 12 + 13.
      {"KanjiPastTheKanjiLimit", Repeat({0x93, 0x5F}, 256), 0, on, 3327 + 25, {{kK, 512}}},
      // Numeric 14 + 2 * 10 + 7, then Kanji 12 + 4 * 13; the Kanji entries look back two bytes.
      {"DigitsThenKanji",
       [] {
         Bytes b = FromText("12345678");
         for (int k = 0; k < 4; ++k)
           b.insert(b.end(), {0x93, 0x5F});
         return b;
       }(),
       0,
       on,
       41 + 64,
       {{kN, 8}, {kK, 8}}},
      // Big5 三星 (A4 54, AC 50) then "GALAXY S24 ULTRA": the "T" and "P" stay with their
      // characters, byte 4 and alphanumeric 16 (44 + 101), 2 bits more than byte 3 and
      // alphanumeric 17 (36 + 107), which cuts 星 and is what bytes without text get.
      {"SecondBytesStayWithTheirCharacters",
       Bytes{0xA4, 0x54, 0xAC, 0x50} + FromText("GALAXY S24 ULTRA"),
       0,
       off,
       145,
       {{kB, 4}, {kA, 16}},
       StartsOf({2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1})},
      {"SecondBytesWithoutText",
       Bytes{0xA4, 0x54, 0xAC, 0x50} + FromText("GALAXY S24 ULTRA"),
       0,
       off,
       143,
       {{kB, 3}, {kA, 17}}},
      // GB 18030 ß (81 30 89 38) then nine digits: byte 4 and numeric 9 (44 + 44); as bytes
      // without text, byte 3 and numeric 10 (36 + 48) take its last byte.
      {"FourByteCharacterEndingInADigit",
       Bytes{0x81, 0x30, 0x89, 0x38} + FromText("123456789"),
       0,
       off,
       88,
       {{kB, 4}, {kN, 9}},
       StartsOf({4, 1, 1, 1, 1, 1, 1, 1, 1, 1})},
      {"FourByteCharacterWithoutText",
       Bytes{0x81, 0x30, 0x89, 0x38} + FromText("123456789"),
       0,
       off,
       84,
       {{kB, 3}, {kN, 10}}},
      // Every byte a character of its own is bytes without text.
      {"EveryByteStartsACharacter",
       FromText("abc123456789"),
       0,
       off,
       80,
       {{kB, 3}, {kN, 9}},
       Bytes(12, 1)},
      // A character of two bytes that starts with a letter (no code page has one, but the
      // starts are given) goes into a byte segment whole: alphanumeric 8, byte 2 and
      // alphanumeric 7 (57 + 28 + 52), not alphanumeric 9, byte 1, alphanumeric 7 (63 + 20 + 52).
      {"LetterStartingACharacterOfTwoBytes",
       FromText("ABCDEFGHI") + Bytes{0x81} + FromText("JKLMNOP"),
       0,
       off,
       137,
       {{kA, 8}, {kB, 2}, {kA, 7}},
       StartsOf({1, 1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1})},
  };
}

TEST(Segmentation, WorkedPaths) {
  for (const PathCase& c : PathCases()) {
    SCOPED_TRACE(c.name);
    std::vector<SegmentMode> modes;
    EXPECT_EQ(ChooseModes(c.data, c.band, c.Text(), &modes), c.cost);
    ASSERT_EQ(modes.size(), c.data.size());
    EXPECT_EQ(RunsOf(modes), c.runs) << Describe(RunsOf(modes));
    EXPECT_EQ(ChooseModes(c.data, c.band, c.Text(), nullptr), c.cost);
  }
}

// The bits of the segments a mode array describes: its maximal runs, each cut into segments at
// the count limit.
std::int64_t CostOfModes(const std::vector<SegmentMode>& modes, int band) {
  std::int64_t total = 0;
  for (const ModeRun& run : RunsOf(modes)) {
    const int m = static_cast<int>(run.mode);
    int chars = m == 3 ? run.bytes / 2 : run.bytes;
    const int limit = CountLimit(run.mode, band);
    for (; chars > limit; chars -= limit)
      total += SegmentCost(m, limit, band);
    total += SegmentCost(m, chars, band);
  }
  return total;
}

// Random input with runs of 1 ... max_run bytes.
Bytes RandomInput(std::mt19937& rng, int max_run) {
  return test_support::RandomInput(rng, {.max_run = max_run});
}

// Random character starts for size bytes: characters of one byte, or of two to four.
Bytes RandomStarts(std::mt19937& rng, std::size_t size) {
  Bytes starts(size, 0);
  for (std::size_t i = 0; i < size;) {
    starts[i] = 1;
    const int kind = std::uniform_int_distribution<int>(0, 5)(rng);
    i += kind < 3 ? 1 : static_cast<std::size_t>(kind - 1);
  }
  return starts;
}

TEST(Segmentation, MatchesPlainCostTable) {
  std::mt19937 rng(20240611);
  for (int trial = 0; trial < 1500; ++trial) {
    // Mostly short inputs; some long enough to fill segments in the small band.
    const Bytes data = RandomInput(rng, trial % 10 == 0 ? 300 : 12);
    for (int band = 0; band < 3; ++band) {
      for (KanjiMode kanji : {KanjiMode::kShiftJis, KanjiMode::kOff}) {
        SCOPED_TRACE(::testing::Message() << "trial " << trial << " band " << band << " kanji "
                                          << static_cast<int>(kanji));
        std::vector<SegmentMode> expected;
        const std::int32_t cost = ReferenceModes(data, band, kanji, expected);
        std::vector<SegmentMode> modes;
        ASSERT_EQ(ChooseModes(data, band, kanji, &modes), cost);
        ASSERT_EQ(modes, expected);
        ASSERT_EQ(ChooseModes(data, band, kanji, nullptr), cost);
        if (kanji == KanjiMode::kOff) {
          ASSERT_EQ(std::count(modes.begin(), modes.end(), kK), 0);
        }
      }
    }
  }
}

// The cost is that of the segments the modes describe, and no split of the input costs less.
// Input of at most 255 bytes cannot fill a segment in any band (255 bytes, 255 Kanji characters,
// 511 alphanumeric characters or 1023 digits at the least), and there the chosen path is a least
// split: the tie-breaks keep, of two equal paths, the one whose segment is at the better point of
// its digit group or character pair, and the one case where they did not (alphanumeric behind a
// Kanji pair whose second byte was a letter) is gone, since the second byte of a character is
// never alphanumeric. Longer input can cost more; see ExceedsTheLeastSplitPastACountLimit.
TEST(Segmentation, CostIsThatOfARealSplit) {
  std::mt19937 rng(7);
  for (int trial = 0; trial < 600; ++trial) {
    const Bytes data = RandomInput(rng, trial % 20 == 0 ? 200 : 10);
    const bool below_every_limit =
        data.size() <= static_cast<std::size_t>(CountLimit(SegmentMode::kByte, 0));
    for (int band = 0; band < 3; ++band) {
      for (KanjiMode kanji : {KanjiMode::kShiftJis, KanjiMode::kOff}) {
        SCOPED_TRACE(::testing::Message() << "trial " << trial << " band " << band << " kanji "
                                          << static_cast<int>(kanji));
        std::vector<SegmentMode> modes;
        const std::int32_t cost = ChooseModes(data, band, kanji, &modes);
        ASSERT_EQ(cost, CostOfModes(modes, band));
        if (below_every_limit) {
          ASSERT_EQ(cost, LeastSplitCost(data, band, kanji));
        } else {
          ASSERT_GE(cost, LeastSplitCost(data, band, kanji));
        }
      }
    }
  }
}

// "1" and 255 bytes "a" in the small band. At the second byte, continuing the byte segment (20 +
// 8) costs less than opening one behind the digit (18 + 20), so the byte entries keep the segment
// that starts at the first byte, and its 256th byte opens a second one: 12 + 255 * 8 + 12 + 8 =
// 2072, though numeric 1 and byte 255 (18 + 2052 = 2070) exist. Each entry keeps one path, and
// the cheaper one so far is not the cheaper one once its segment is full. Such input does not
// fit versions 1-9 (at most 1856 data bits) anyway. Without a full segment no input comes out
// above its least split, with Kanji mode off or on (CostIsThatOfARealSplit).
TEST(Segmentation, ExceedsTheLeastSplitPastACountLimit) {
  const Bytes data = FromText("1") + Bytes(255, 'a');
  for (KanjiMode kanji : {KanjiMode::kOff, KanjiMode::kShiftJis}) {
    SCOPED_TRACE(static_cast<int>(kanji));
    std::vector<SegmentMode> modes;
    EXPECT_EQ(ChooseModes(data, 0, kanji, &modes), 2072);
    EXPECT_EQ(RunsOf(modes), (std::vector<ModeRun>{{kB, 256}}));
    EXPECT_EQ(LeastSplitCost(data, 0, kanji), 2070);
  }
}

// With character starts given, the same: the plain table gives every byte that starts no character
// no digit or alphanumeric class, and no mode changes inside a character.
TEST(Segmentation, MatchesPlainCostTableWithCharacterStarts) {
  std::mt19937 rng(20270101);
  for (int trial = 0; trial < 1500; ++trial) {
    const Bytes data = RandomInput(rng, trial % 10 == 0 ? 300 : 12);
    const Bytes starts = RandomStarts(rng, data.size());
    for (int band = 0; band < 3; ++band) {
      SCOPED_TRACE(::testing::Message() << "trial " << trial << " band " << band);
      std::vector<SegmentMode> expected;
      const std::int32_t cost = ReferenceModes(data, band, InputText(starts), expected);
      std::vector<SegmentMode> modes;
      ASSERT_EQ(ChooseModes(data, band, InputText(starts), &modes), cost);
      ASSERT_EQ(modes, expected);
      ASSERT_EQ(ChooseModes(data, band, InputText(starts), nullptr), cost);
      for (std::size_t i = 1; i < data.size(); ++i) {
        if (starts[i] == 0) {
          ASSERT_EQ(modes[i], modes[i - 1]) << i;
        }
      }
      ASSERT_EQ(std::count(modes.begin(), modes.end(), kK), 0);
    }
  }
}

// The least split of the input among those that start every segment on a character, below every
// count limit; and no more than that past one.
TEST(Segmentation, CostIsThatOfARealSplitWithCharacterStarts) {
  std::mt19937 rng(8);
  for (int trial = 0; trial < 600; ++trial) {
    const Bytes data = RandomInput(rng, trial % 20 == 0 ? 200 : 10);
    const Bytes starts = RandomStarts(rng, data.size());
    const bool below_every_limit =
        data.size() <= static_cast<std::size_t>(CountLimit(SegmentMode::kByte, 0));
    for (int band = 0; band < 3; ++band) {
      SCOPED_TRACE(::testing::Message() << "trial " << trial << " band " << band);
      std::vector<SegmentMode> modes;
      const std::int32_t cost = ChooseModes(data, band, InputText(starts), &modes);
      ASSERT_EQ(cost, CostOfModes(modes, band));
      if (below_every_limit) {
        ASSERT_EQ(cost, LeastSplitCost(data, band, InputText(starts)));
      } else {
        ASSERT_GE(cost, LeastSplitCost(data, band, InputText(starts)));
      }
    }
  }
}

TEST(Segmentation, RefusesCharacterStartsThatDoNotFit) {
  const Bytes data = FromText("AB12");
  std::vector<SegmentMode> modes;
  EXPECT_THROW(ChooseModes(data, 0, InputText(Bytes{1, 1, 1}), &modes), std::invalid_argument);
  EXPECT_THROW(ChooseModes(data, 0, InputText(Bytes{1, 1, 1, 1, 1}), nullptr),
               std::invalid_argument);
  const Bytes starts = {1, 0, 1, 1};
  InputText with_kanji(starts);
  with_kanji.kanji = KanjiMode::kShiftJis;
  EXPECT_THROW(ChooseModes(data, 0, with_kanji, &modes), std::invalid_argument);
  EXPECT_EQ(ChooseModes(data, 0, InputText(Bytes{1, 1, 1, 1}), &modes),
            ChooseModes(data, 0, KanjiMode::kOff, nullptr));
}

TEST(Segmentation, StopAboveOnlyEndsPathsThatCostMore) {
  std::mt19937 rng(99);
  for (int trial = 0; trial < 400; ++trial) {
    const Bytes data = RandomInput(rng, 80);
    const std::int32_t cost = ChooseModes(data, 0, KanjiMode::kShiftJis, nullptr);
    SCOPED_TRACE(trial);
    // A bound at or above the cost never stops the pass.
    EXPECT_EQ(ChooseModes(data, 0, KanjiMode::kShiftJis, nullptr, cost), cost);
    EXPECT_EQ(ChooseModes(data, 0, KanjiMode::kShiftJis, nullptr, cost + 100), cost);
    // Below it, the result still lies above the bound.
    for (std::int32_t bound : {1, cost / 3, cost - 1}) {
      if (bound <= 0) continue;
      const std::int32_t result = ChooseModes(data, 0, KanjiMode::kShiftJis, nullptr, bound);
      EXPECT_GT(result, bound);
      EXPECT_LE(result, cost);
    }
  }
}

TEST(Segmentation, EmptyInputHasNoModes) {
  std::vector<SegmentMode> modes = {kN};
  EXPECT_EQ(ChooseModes({}, 0, KanjiMode::kShiftJis, &modes), 0);
  EXPECT_TRUE(modes.empty());
}

}  // namespace
}  // namespace pelorim::detail
