// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "encoder/bit_stream.h"
#include "encoder/function_patterns.h"
#include "encoder/qr_code.h"
#include "encoder/tables.h"
#include "render/symbol_picture.h"
#include "support/decode.h"
#include "support/reference_symbol.h"

namespace pelorim {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ToBytes(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

// The data codewords as zxing-cpp reads them (de-interleaved, after error correction).
Bytes ReaderDataCodewords(const Picture& picture) {
  return test_support::DecodeQr(picture).codewords;
}

using test_support::BlocksFromSymbol;

// Every block is a codeword of the Reed-Solomon code with roots 2^0 ... 2^(E-1).
void ExpectValidCodewords(const Symbol& symbol, const FiniteField& field) {
  // A block is divisible by the generator polynomial exactly when it evaluates to zero at each of
  // the ec roots, so this proves the parity without repeating the encoder's division. The ASSERT
  // leaves only this helper: the first wrong syndrome ends the check of this symbol, and the
  // calling test goes on.
  const int ec = detail::EcCodewordsPerBlock(symbol.version(), symbol.level());
  for (const Bytes& block : BlocksFromSymbol(symbol)) {
    for (int i = 0; i < ec; ++i) {
      const int root = field.Exp(i);
      // Horner's scheme, with the first codeword as the coefficient of the highest power:
      // codewords a, b, c give (a * root + b) * root + c. The loop must run over data and parity
      // together, since only the whole block has these zeros.
      int value = 0;
      for (std::uint8_t c : block)
        value = field.Add(field.Multiply(value, root), c);
      ASSERT_EQ(value, 0) << "syndrome " << i;
    }
  }
}

// Joins the data parts in block order, which is their order before interleaving. Parity is the
// last ec codewords of a block, the same number for short and long blocks, so one subtraction cuts
// it off each of them.
Bytes DataOfBlocks(const Symbol& symbol) {
  const int ec = detail::EcCodewordsPerBlock(symbol.version(), symbol.level());
  Bytes data;
  for (const Bytes& block : BlocksFromSymbol(symbol)) {
    data.insert(data.end(), block.begin(), block.end() - ec);
  }
  return data;
}

// googletest's ASSERT macros need a function that returns void, so a failed encoding is recorded
// as a non-fatal failure and a default-constructed Symbol comes back. The caller keeps running and
// has to check the version or a size before it relies on the contents.
Symbol Get(const EncodeResult& result) {
  if (const auto* failure = std::get_if<EncodeFailure>(&result)) {
    ADD_FAILURE() << "no symbol: " << failure->Describe();
    return {};
  }
  return std::get<Symbol>(result);
}

class Pipeline : public ::testing::Test {
 protected:
  // Version 0 asks for the automatic choice, 1 to 40 for that very version. googletest builds a
  // new fixture for each test, so qr_ is shared by the calls within one test but not between
  // tests.
  EncodeResult Run(const Bytes& data, int version, int level, int mask = 0,
                   KanjiMode kanji = KanjiMode::kOff) {
    return qr_.EncodeSymbol(data, version, level, mask, kanji);
  }
  QRCode qr_;
};

TEST_F(Pipeline, StandardExample01234567At1M) {
  // ISO/IEC 18004, Annex I: "01234567" in version 1-M.
  const EncodeResult result = Run(ToBytes("01234567"), 1, kLevelM, 2);
  const Symbol s = Get(result);
  ASSERT_EQ(s.version(), 1);
  const std::vector<Bytes> blocks = BlocksFromSymbol(s);
  ASSERT_EQ(blocks.size(), 1u);
  // Mode 0001, count 0000001000, then 012, 345 and 67 as 10, 10 and 7 bits: 4 + 10 + 27 = 41 bits.
  // Four terminator bits and three zero bits make 48, the six codewords 10 20 0C 56 61 80. Ten pad
  // codewords, EC and 11 in turn, fill the 16 data codewords; the last ten bytes are parity.
  const Bytes expected{0x10, 0x20, 0x0C, 0x56, 0x61, 0x80, 0xEC, 0x11, 0xEC,
                       0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xA5, 0x24,
                       0xD4, 0xC1, 0xED, 0x36, 0xC7, 0x87, 0x2C, 0x55};
  EXPECT_EQ(blocks[0], expected);
  EXPECT_EQ(s.data_bits(), 41);
  EXPECT_EQ(s.capacity_bits(), 128);
  ASSERT_EQ(s.segments().size(), 1u);
  EXPECT_EQ(s.segments()[0], (Segment{SegmentMode::kNumeric, 0, 8, 8}));
  EXPECT_EQ(ReaderDataCodewords(SymbolPicture(s)), Bytes(expected.begin(), expected.begin() + 16));
}

TEST_F(Pipeline, EmptyInput) {
  // Without any segment the stream starts with the terminator: its four zero bits and four more
  // fill the codeword 0x00, and 15 pad codewords follow, beginning with EC. The terminator is not
  // counted in data_bits, hence 0.
  const Symbol s = Get(Run({}, 0, kLevelM));
  EXPECT_EQ(s.version(), 1);
  EXPECT_EQ(s.data_bits(), 0);
  const Bytes expected{0x00, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC,
                       0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC};
  EXPECT_EQ(DataOfBlocks(s), expected);
  EXPECT_EQ(ReaderDataCodewords(SymbolPicture(s)), expected);
  ExpectValidCodewords(s, qr_.Field());
}

TEST_F(Pipeline, PaddingBehindAPartialCodeword) {
  // "1234567": 42 bits with the terminator, so 6 zero bits complete the sixth codeword.
  const Symbol s = Get(Run(ToBytes("1234567"), 1, kLevelM));
  // The terminator straddles two codewords. The 38 data bits end six bits into the fifth, 0x1C =
  // 00 0111 00: the end of 456, the digit 7 and two terminator bits. The other two and the six
  // zero bits give 0x00, and padding starts after it with EC.
  const Bytes expected{0x10, 0x1C, 0x7B, 0x72, 0x1C, 0x00, 0xEC, 0x11,
                       0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11};
  EXPECT_EQ(DataOfBlocks(s), expected);
}

TEST_F(Pipeline, PaddingOnACodewordBoundary) {
  // 17 bytes at 1-L: 4 + 8 + 136 + 4 = 152 bits = all 19 codewords; no zero bits, no pad.
  const Bytes data(17, 'a');
  const Symbol s = Get(Run(data, 1, kLevelL));
  // The 12 header bits shift each 'a' (0x61) by half a codeword: 0100 0001 is 0x41, then the low
  // half of the count and the high half of the first 'a' give 0x16. Each further pair of halves is
  // 1 and 6 again, and the last half, 1, meets the four terminator bits as 0x10.
  Bytes expected{0x41, 0x16};
  expected.insert(expected.end(), 16, 0x16);
  expected.push_back(0x10);
  EXPECT_EQ(DataOfBlocks(s), expected);
  EXPECT_EQ(test_support::DecodeQr(SymbolPicture(s)).bytes, data);
}

TEST_F(Pipeline, TerminatorCut) {
  struct Case {
    std::string name;
    std::string text;
    int version, level;
    int data_bits;
    bool fits;
  };
  const Case cases[] = {
      // 34 digits at 1-M: 4 + 10 + 110 + 4 = 128 bits = D * 8, no room for the terminator.
      {"no terminator", std::string(34, '7'), 1, kLevelM, 128, true},
      // 38 alphanumeric characters at 2-M: 4 + 9 + 19 * 11 = 222 bits, 2 terminator bits fit.
      {"two terminator bits", std::string(38, 'Q'), 2, kLevelM, 222, true},
      // 188 digits at 4-L: 4 + 10 + 620 + 7 = 641 bits, one more than the 640 of the capacity.
      {"one bit too long", std::string(188, '3'), 4, kLevelL, 641, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes data = ToBytes(c.text);
    const EncodeResult result = Run(data, c.version, c.level);
    if (!c.fits) {
      const auto* failure = std::get_if<EncodeFailure>(&result);
      ASSERT_NE(failure, nullptr);
      EXPECT_EQ(failure->reason, EncodeFailure::Reason::kDoesNotFit);
      // The one excess bit must move the suggestion to the very next version. A check that counted
      // whole codewords rounded down (641 / 8 = 80) would wrongly accept version 4.
      EXPECT_EQ(failure->smallest_fitting_version, c.version + 1);
      continue;
    }
    const Symbol s = Get(result);
    EXPECT_EQ(s.data_bits(), c.data_bits);
    // Reading the symbol back shows that a decoder accepts the shortened terminator: with four or
    // more bits left it expects a full one, with fewer it stops at the end of the data.
    const test_support::Decoded decoded = test_support::DecodeQr(SymbolPicture(s));
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(decoded.bytes, data);
    ExpectValidCodewords(s, qr_.Field());
  }
}

TEST_F(Pipeline, EveryVersionAndLevelGivesValidBlocks) {
  // Block split, parity and interleaving of all 160 block structures, checked without error
  // correction; the data read back must be the reader's data codewords too.
  std::mt19937 random(7);
  for (int v = 1; v <= 40; ++v) {
    for (int level = 1; level <= 4; ++level) {
      SCOPED_TRACE(::testing::Message() << "version " << v << " level " << level);
      // From version 10 on the byte header takes 4 + 16 = 20 bits, so D - 3 bytes need 8D - 4 bits
      // and leave just the terminator; D - 2 bytes would be four bits too long. At 1-H, where D is
      // 9, six bytes remain.
      Bytes data(detail::DataCodewordCount(v, level) - 3);  // byte mode, near the capacity
      for (auto& b : data)
        b = static_cast<std::uint8_t>(random());
      const EncodeResult result = Run(data, v, level, v % 8);
      const Symbol s = Get(result);
      // Get has already recorded the failure, so this only keeps a wrong or default symbol out of
      // the checks below, which take the block structure from the symbol's own version and level.
      if (s.version() != v) continue;
      ExpectValidCodewords(s, qr_.Field());
      EXPECT_EQ(DataOfBlocks(s), ReaderDataCodewords(SymbolPicture(s)));
    }
  }
}

// Out-of-range versions, levels and masks: tests/encoder/hostile_input_test.cpp (OutOfRange).

// Each of the eight masks carries the same blocks, read back with its own mask.
TEST_F(Pipeline, EveryMaskCarriesTheSameBlocks) {
  const Bytes data = ToBytes("MASK TEST 42");
  const Symbol reference = Get(Run(data, 2, kLevelL, 0));
  for (int mask = 0; mask < 8; ++mask) {
    SCOPED_TRACE(mask);
    const Symbol s = Get(Run(data, 2, kLevelL, mask));
    // Equal data alone would not show that the requested mask was used: an encoder that kept mask
    // 0 throughout would pass the comparison below. This line rules that out.
    EXPECT_EQ(s.mask(), mask);
    EXPECT_EQ(DataOfBlocks(s), DataOfBlocks(reference));
  }
}

TEST_F(Pipeline, AutomaticChoiceIsTheSmallestGivenVersionThatFits) {
  std::mt19937 random(12345);
  const std::string alphabet = "0123456789ABCDEF abc/:-.";
  for (int trial = 0; trial < 40; ++trial) {
    const int level = 1 + trial % 4;
    const int length = static_cast<int>(random() % 1800);
    Bytes data(length);
    for (auto& b : data)
      b = static_cast<std::uint8_t>(alphabet[random() % alphabet.size()]);
    SCOPED_TRACE(::testing::Message() << "trial " << trial << " length " << length);
    int smallest = 0;
    // Walks upward and stops at the first version that encodes, so the expected answer comes from
    // the fixed-version path alone and not from the search under test. If none of the 40 fits,
    // smallest stays 0, the value the failure must then report.
    for (int v = 1; v <= 40 && smallest == 0; ++v) {
      if (std::holds_alternative<Symbol>(Run(data, v, level))) smallest = v;
    }
    const EncodeResult automatic = Run(data, 0, level);
    if (smallest == 0) {
      const auto* failure = std::get_if<EncodeFailure>(&automatic);
      ASSERT_NE(failure, nullptr);
      EXPECT_EQ(failure->smallest_fitting_version, 0);
    } else {
      EXPECT_EQ(Get(automatic).version(), smallest);
    }
  }
}

TEST_F(Pipeline, ByteInputMeasuredAgainInTheNextBand) {
  // Version 9-L holds 232 codewords: 230 bytes need 4 + 8 + 1840 = 1852 bits and fit; 231 bytes
  // need 1860 and go on to version 10, where the count field has 16 bits.
  EXPECT_EQ(Get(Run(Bytes(230, 'x'), 0, kLevelL)).version(), 9);
  const Symbol s = Get(Run(Bytes(231, 'x'), 0, kLevelL));
  EXPECT_EQ(s.version(), 10);
  // 1868 bits, not the 1860 measured for version 9: the wider count field adds 8. A search that
  // carried the old measurement into the next band would report too few.
  EXPECT_EQ(s.data_bits(), 4 + 16 + 231 * 8);
}

TEST_F(Pipeline, DoesNotFitSaysWhatWouldHelp) {
  // 20 bytes need 4 + 8 + 160 = 172 bits. Version 1-H offers 72, 2-H 128 and 3-H 208, so the
  // suggestion has to skip a version that is also too small.
  const Bytes data(20, 'a');
  const EncodeResult result = Run(data, 1, kLevelH);
  const auto* failure = std::get_if<EncodeFailure>(&result);
  ASSERT_NE(failure, nullptr);
  EXPECT_EQ(failure->reason, EncodeFailure::Reason::kDoesNotFit);
  EXPECT_EQ(failure->requested_version, 1);
  EXPECT_EQ(failure->level, kLevelH);
  EXPECT_EQ(failure->smallest_fitting_version, 3);  // 3-H holds 26 codewords, 2-H only 16
  EXPECT_EQ(failure->Describe(), "does not fit version 1 at level H (version 3 would hold it)");
}

TEST_F(Pipeline, TooLongForAnyVersion) {
  const Bytes data(3000, 'a');  // 40-L holds 2953 bytes
  const EncodeResult automatic = Run(data, 0, kLevelL);
  const auto* failure = std::get_if<EncodeFailure>(&automatic);
  ASSERT_NE(failure, nullptr);
  EXPECT_EQ(failure->smallest_fitting_version, 0);
  EXPECT_EQ(failure->Describe(), "does not fit any version at level L");
  // The exact limit: 2953 bytes take 4 + 16 + 23624 = 23644 of the 23648 bits of 40-L, leaving
  // room for the terminator. One byte more needs 23652 and must be refused.
  EXPECT_TRUE(std::holds_alternative<Symbol>(Run(Bytes(2953, 'a'), 0, kLevelL)));
  EXPECT_FALSE(std::holds_alternative<Symbol>(Run(Bytes(2954, 'a'), 0, kLevelL)));
}

TEST_F(Pipeline, StreamOverflowIsDoesNotFit) {
  // 5000 bytes at a given version overflow the 32768-entry stream while it is written.
  for (int version : {5, 40}) {
    SCOPED_TRACE(version);
    // 5000 bytes are 40000 bits, more than the stream holds. The overflow must come back as an
    // ordinary failure with no version suggested, as they are too long for version 40 at level M
    // as well.
    const EncodeResult result = Run(Bytes(5000, 'z'), version, kLevelM);
    const auto* failure = std::get_if<EncodeFailure>(&result);
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->reason, EncodeFailure::Reason::kDoesNotFit);
    EXPECT_EQ(failure->smallest_fitting_version, 0);
  }
  // Even in numeric mode 100000 digits need over 333000 bits, so the overflow is reached through
  // the picture function too; it answers with an empty optional and does not throw.
  EXPECT_FALSE(Encode(qr_, Bytes(100000, '1'), 40, kLevelL, 0, KanjiMode::kOff).has_value());
}

TEST_F(Pipeline, KanjiModeIsPassedDown) {
  const Bytes text{0x93, 0x5F, 0xE4, 0xAA};  // two Shift JIS characters
  const Symbol kanji = Get(Run(text, 1, kLevelM, 0, KanjiMode::kShiftJis));
  ASSERT_EQ(kanji.segments().size(), 1u);
  EXPECT_EQ(kanji.segments()[0].mode, SegmentMode::kKanji);
  // 4 + 8 + 2 * 13 = 38 bits. The same four bytes in byte mode would take 4 + 8 + 32 = 44, so the
  // count also shows that the shorter form was written.
  EXPECT_EQ(kanji.data_bits(), 38);
  const Symbol bytes = Get(Run(text, 1, kLevelM, 0, KanjiMode::kOff));
  ASSERT_EQ(bytes.segments().size(), 1u);
  EXPECT_EQ(bytes.segments()[0].mode, SegmentMode::kByte);
  EXPECT_EQ(test_support::DecodeQr(SymbolPicture(kanji)).bytes, text);
}

// Big5 三星 (A4 54 AC 50) then "GALAXY S24 ULTRA", its character starts given: byte 4 and
// alphanumeric 16; as bytes without text, byte 3 and alphanumeric 17, which cuts 星.
TEST_F(Pipeline, CharacterStartsArePassedDown) {
  Bytes text{0xA4, 0x54, 0xAC, 0x50};
  for (char c : std::string_view("GALAXY S24 ULTRA"))
    text.push_back(static_cast<std::uint8_t>(c));
  // One entry for each byte: 1 where a character starts, 0 on the second byte of a pair. Those
  // second bytes, 0x54 and 0x50, are the letters T and P, which alphanumeric mode can encode; the
  // zeros keep a segment from starting there.
  Bytes starts(text.size(), 1);
  starts[1] = starts[3] = 0;
  const Symbol whole = Get(qr_.EncodeSymbol(text, 0, kLevelM, 0, InputText(starts), 28));
  EXPECT_EQ(whole.segments(), (std::vector<Segment>{{SegmentMode::kByte, 0, 4, 4},
                                                    {SegmentMode::kAlphanumeric, 4, 16, 16}}));
  // 44 is the byte segment, 4 + 8 + 4 * 8, and 101 the alphanumeric one, 4 + 9 + 8 * 11. Cutting
  // the character would cost 36 + 107 = 143 bits instead of 145, which is why the encoding without
  // starts does so.
  EXPECT_EQ(whole.data_bits(), 12 + 44 + 101);
  EXPECT_EQ(test_support::DecodeQr(SymbolPicture(whole)).text, "三星GALAXY S24 ULTRA");
  const Symbol bytes = Get(Run(text, 0, kLevelM));
  ASSERT_EQ(bytes.segments().size(), 2u);
  EXPECT_EQ(bytes.segments()[1].first_byte, 3);
  // Three starts for a text of 20 bytes: a length mismatch is an error of the caller and throws,
  // unlike data that do not fit, which are returned as an EncodeFailure.
  EXPECT_THROW(qr_.EncodeSymbol(text, 0, kLevelM, 0, InputText(Bytes(3, 1))),
               std::invalid_argument);
}

TEST_F(Pipeline, PictureOfASymbol) {
  const Colour background = Colour{0x00, 0xFF, 0x40};
  const Colour foreground = Colour{0x00, 0x00, 0x80};
  const Bytes data = ToBytes("PICTURE");
  const auto picture = Encode(qr_, data, 1, kLevelM, 0, KanjiMode::kOff, background, foreground);
  ASSERT_TRUE(picture.has_value());
  const Symbol s = Get(Run(data, 1, kLevelM));
  EXPECT_EQ(*picture, SymbolPicture(s, background, foreground));
  ASSERT_EQ(picture->width, 25);
  ASSERT_EQ(picture->height, 25);
  for (int y = 0; y < 25; ++y) {
    for (int x = 0; x < 25; ++x) {
      const bool inside = x >= 2 && y >= 2 && x < 23 && y < 23;
      // The picture has a margin of two modules on each side, 21 + 2 * 2 = 25. Testing inside
      // first matters: the && then skips IsDark for margin cells, whose coordinates would lie
      // outside the symbol.
      const bool dark = inside && s.IsDark(x - 2, y - 2);
      EXPECT_EQ(picture->ColourAt(x, y), dark ? foreground : background) << x << ", " << y;
    }
  }
  // The modules are n x n bytes, each 0 or 1, the same cells IsDark reads.
  ASSERT_EQ(s.modules().size(), 21u * 21u);
  for (int y = 0; y < 21; ++y) {
    for (int x = 0; x < 21; ++x) {
      // Rows follow one another without margin or padding, so cell (x, y) is at y * 21 + x; (3, 2)
      // is entry 45.
      const std::uint8_t cell = s.modules()[static_cast<std::size_t>(y) * 21 + x];
      EXPECT_LE(cell, 1) << x << ", " << y;
      EXPECT_EQ(cell != 0, s.IsDark(x, y)) << x << ", " << y;
    }
  }
}

// Levels are numbered 1 to 4 in rising order of error correction, which the loops over levels in
// these tests rely on. 0 is no level and gives a placeholder letter.
TEST(LevelLetter, Letters) {
  EXPECT_EQ(LevelLetter(1), 'L');
  EXPECT_EQ(LevelLetter(2), 'M');
  EXPECT_EQ(LevelLetter(3), 'Q');
  EXPECT_EQ(LevelLetter(4), 'H');
  EXPECT_EQ(LevelLetter(0), '?');
}

}  // namespace
}  // namespace pelorim
