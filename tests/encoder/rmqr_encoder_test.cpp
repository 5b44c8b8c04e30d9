// SPDX-License-Identifier: MIT
// The rMQR tables, format information and size choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "encoder/format_info.h"
#include "encoder/qr_code.h"
#include "encoder/rmqr.h"
#include "encoder/rmqr_format_info.h"
#include "encoder/rmqr_function_patterns.h"
#include "encoder/rmqr_placement.h"
#include "encoder/rmqr_tables.h"
#include "rmqr_inputs.h"

namespace pelorim {
namespace {

using test_support::BytesOf;
using test_support::RmqrName;

// Size numbers start at 1 and the table at 0, so size 1 reads entry 0. The size must be 1 to 32: 0
// would become a huge index in the cast.
int RmqrWidth(int size) {
  return kRmqrSizes[static_cast<std::size_t>(size - 1)].width;
}
int RmqrHeight(int size) {
  return kRmqrSizes[static_cast<std::size_t>(size - 1)].height;
}

// A buffer of exactly width * height cells, row by row, in which the cells equal to kRmqrFree
// after drawing are the data modules. The tests below use it as their independent record of what
// is data and what is fixed.
std::vector<std::uint8_t> FunctionPatterns(int size) {
  std::vector<std::uint8_t> matrix(
      static_cast<std::size_t>(RmqrWidth(size)) * static_cast<std::size_t>(RmqrHeight(size)), 0);
  detail::DrawRmqrFunctionPatterns(matrix, size);
  return matrix;
}

TEST(RmqrTables, CodewordsAreTheDataModulesInWholeBytes) {
  for (int size = 1; size <= 32; ++size) {
    SCOPED_TRACE(RmqrName(size));
    const std::vector<std::uint8_t> matrix = FunctionPatterns(size);
    const auto free = std::count(matrix.begin(), matrix.end(), detail::kRmqrFree);
    // The division drops up to seven remainder modules, which are too few for another codeword.
    // The walk order must still list them, so its length is compared with the full count and not
    // with eight times the codewords.
    EXPECT_EQ(free / 8, detail::RmqrCapacityOf(size).codewords);
    EXPECT_EQ(detail::RmqrDataModuleOrder(matrix, RmqrWidth(size), RmqrHeight(size)).size(),
              static_cast<std::size_t>(free));
  }
}

// The kept layouts against the plain walk and mask: random codewords placed both ways.
TEST(RmqrPlacement, KeptLayoutPlacesAsThePlainWalkAndMask) {
  std::mt19937 random(23941);
  for (int size = 1; size <= 32; ++size) {
    SCOPED_TRACE(RmqrName(size));
    const int w = RmqrWidth(size);
    const std::vector<std::uint8_t> functions = FunctionPatterns(size);
    std::vector<std::uint8_t> codewords(detail::RmqrCapacityOf(size).codewords);
    for (std::uint8_t& c : codewords)
      c = static_cast<std::uint8_t>(random());
    // Plain: function modules as drawn, data modules in walk order, remainder 0, then masked.
    std::vector<std::uint8_t> expected(functions.size());
    // Light and free modules both start as 0. The free ones are all overwritten below, since the
    // walk visits each of them, so what stays from here is the function pattern.
    for (std::size_t i = 0; i < functions.size(); ++i)
      expected[i] = functions[i] == detail::kRmqrDark ? 1 : 0;
    const std::vector<int> order = detail::RmqrDataModuleOrder(functions, w, RmqrHeight(size));
    for (std::size_t k = 0; k < order.size(); ++k) {
      // The most significant bit goes first: k = 10 takes codeword 1 shifted right by 5. The shift
      // binds tighter than the &, so the & 1 applies to the shifted value. Past the last codeword
      // the bit is 0.
      const int bit = k / 8 < codewords.size() ? codewords[k / 8] >> (7 - k % 8) & 1 : 0;
      // An entry of the order is a cell index, row * w + column. With w = 43, index 50 is row 1,
      // column 7, and the condition takes the row first. Remainder modules are masked as well, so
      // they can end up dark.
      const bool mask = detail::RmqrMaskCondition(order[k] / w, order[k] % w);
      expected[static_cast<std::size_t>(order[k])] = static_cast<std::uint8_t>(bit ^ mask);
    }
    EXPECT_EQ(detail::PlaceRmqrCodewords(size, codewords), expected);
  }
  // R7x43 holds 13 codewords, so 14 is the first count too many; likewise 33 is the first size
  // number past the table. Both throw.
  const std::vector<std::uint8_t> too_many(14);
  EXPECT_THROW(detail::PlaceRmqrCodewords(1, too_many), std::invalid_argument);
  EXPECT_THROW(detail::RmqrModuleLayoutOf(33), std::invalid_argument);
}

TEST(RmqrTables, BlocksShareTheErrorCorrectionEvenly) {
  for (int size = 1; size <= 32; ++size) {
    for (const int level : {kLevelM, kLevelH}) {
      SCOPED_TRACE(RmqrName(size) + LevelLetter(level));
      const detail::BlockLayout layout = detail::RmqrBlockLayout(size, level);
      const int ec = layout.total_codewords - layout.data_codewords;
      // Each block gets the same number of parity codewords even where the data do not divide
      // evenly. Testing the remainder first tells an indivisible total from a wrong ec_per_block,
      // which the next line would not.
      EXPECT_EQ(ec % layout.blocks, 0);
      EXPECT_EQ(layout.ec_per_block * layout.blocks, ec);
      // Level H corrects more: more error correction, fewer data codewords.
      EXPECT_LT(detail::RmqrDataCodewords(size, kLevelH), detail::RmqrDataCodewords(size, kLevelM));
    }
  }
}

// The dimensions and the capacities are kept in separate tables, both reached by the same size
// number. A row out of place in one of them would pair a symbol's dimensions with another size's
// codeword counts.
TEST(RmqrTables, CapacitiesAreListedInTheOrderOfTheSizes) {
  for (int size = 1; size <= 32; ++size) {
    EXPECT_EQ(detail::RmqrCapacityOf(size).width, RmqrWidth(size));
    EXPECT_EQ(detail::RmqrCapacityOf(size).height, RmqrHeight(size));
  }
}

TEST(RmqrTables, SizesRunByHeightThenWidth) {
  // The position in this list is the size number that callers pass in, that a symbol returns as
  // its version and that its format information carries less one. Widths of 27 exist only at
  // heights 11 and 13, so the number cannot be computed from height and width by a plain formula
  // of five per height.
  const std::vector<std::string> expected{
      "R7x43",  "R7x59",  "R7x77",   "R7x99",  "R7x139", "R9x43",   "R9x59",  "R9x77",
      "R9x99",  "R9x139", "R11x27",  "R11x43", "R11x59", "R11x77",  "R11x99", "R11x139",
      "R13x27", "R13x43", "R13x59",  "R13x77", "R13x99", "R13x139", "R15x43", "R15x59",
      "R15x77", "R15x99", "R15x139", "R17x43", "R17x59", "R17x77",  "R17x99", "R17x139"};
  for (int size = 1; size <= 32; ++size)
    EXPECT_EQ(RmqrName(size), expected[static_cast<std::size_t>(size - 1)]);
}

TEST(RmqrFormatInformation, WordsAreCodewordsOfTheBchCode) {
  std::set<std::int32_t> words;
  for (int size = 1; size <= 32; ++size) {
    for (const int level : {kLevelM, kLevelH}) {
      const std::int32_t word = detail::RmqrFormatWord(size, level);
      // The word has 18 bits: the level in the top one, size - 1 in the next five, then 12 check
      // bits. Size 11 at level H gives 32 + 10 = 42 in the upper six.
      EXPECT_EQ(word >> 12, (level == kLevelH ? 32 : 0) + size - 1);
      // A codeword of the cyclic code is a multiple of the generator.
      EXPECT_EQ(detail::PolyShiftMod(word, 0x1F25, 0x1000, 0) % 0x1000 == word % 0x1000, true);
      // Recomputes the check bits from the six information bits alone: shifted up by 12 places and
      // reduced by the generator, they must leave the low 12 bits of the word.
      EXPECT_EQ(detail::PolyShiftMod(word >> 12, 0x1F25, 0x1000, 12), word & 0xFFF);
      words.insert(word);
    }
  }
  EXPECT_EQ(words.size(), 64u);
}

TEST(RmqrFormatInformation, BothCopiesLieOnReservedModules) {
  for (int size = 1; size <= 32; ++size) {
    SCOPED_TRACE(RmqrName(size));
    const std::vector<std::uint8_t> matrix = FunctionPatterns(size);
    const auto& at = detail::RmqrFormatInformationPositions(size);
    std::set<std::pair<int, int>> cells;
    for (const auto& copy : {at.left, at.right}) {
      for (const auto& m : copy) {
        // Both copies must lie where the drawing has already put a light module. A cell left free
        // here would be taken by the data walk as well, and the two would overwrite each other.
        EXPECT_EQ(matrix[static_cast<std::size_t>(m.y * RmqrWidth(size) + m.x)],
                  detail::kRmqrLight);
        cells.insert({m.x, m.y});
      }
    }
    // Two copies of 18 bits. The set drops duplicates, so a position used twice, within one copy
    // or by both, would leave fewer than 36.
    EXPECT_EQ(cells.size(), 36u);
  }
}

TEST(RmqrEncoder, ChoosesTheSmallestAreaThenTheLowerHeight) {
  test_support::RmqrEncoder encoder;
  struct Choice {
    std::string data;
    int level;
    int max_height;
    std::string size;
  };
  const std::vector<Choice> choices{
      // R11x27 (297 modules) is smaller than R7x43 (301).
      {"1", kLevelM, 17, "R11x27"},
      {"1", kLevelM, 9, "R7x43"},
      {"1", kLevelH, 7, "R7x43"},
      // 12 bytes need 13 codewords at M: R13x27 (351) holds 12, R9x43 (387) 12, R11x43 (473)
      // 19; R7x59 (413) 12 ... so R11x43.
      {"abcdefghijkl", kLevelM, 17, "R11x43"},
      // Up to 9 modules high, R7x99 and R9x77 (both 693 modules) are the smallest that hold 25
      // codewords; the lower wins. Without the limit R13x43 (559) holds them.
      {std::string(24, 'a'), kLevelM, 9, "R7x99"},
      {std::string(24, 'a'), kLevelM, 17, "R13x43"},
  };
  for (const Choice& c : choices) {
    SCOPED_TRACE(c.data + " " + c.size);
    // Size 0 asks for the automatic choice, and only then does the height limit matter here. The
    // first two choices differ in nothing but the limit: 9 shuts out R11x27 and leaves R7x43.
    const EncodeResult result = encoder.Encode(BytesOf(c.data), 0, c.level, {}, c.max_height);
    const auto* symbol = std::get_if<Symbol>(&result);
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(RmqrName(symbol->version()), c.size);
    EXPECT_LE(symbol->height(), c.max_height);
  }
}

// The automatic choice against every size tried in turn, for inputs of each mode (at the sizes
// edges, where the choice passes over the sizes too small) and random mixtures of them.
TEST(RmqrEncoder, AutomaticSizeIsTheFirstOfLeastAreaThatHoldsTheData) {
  test_support::RmqrEncoder encoder;
  std::mt19937 random(7);
  std::vector<std::pair<std::vector<std::uint8_t>, InputText>> inputs;
  for (const auto& mode : test_support::RmqrModeInputs()) {
    // The step grows with n: each length up to 8, then 10, 12 and so on, later about an eighth at
    // a time. Small sizes lie close together and need the dense start, while the growing step
    // keeps the number of encodings down.
    for (int n = 1; n <= 370; n += 1 + n / 8)
      inputs.emplace_back(BytesOf(mode.ours(n)), mode.text);
  }
  const std::string pieces[] = {"0123", "ABC", "abc", "\x93\x5F", " $", "99999999", "Zz"};
  for (int round = 0; round < 200; ++round) {
    std::string text;
    const int count = std::uniform_int_distribution<int>(1, 40)(random);
    // The upper bound 6 is the last index of pieces and has to follow any change to that list. The
    // engine's sequence is fixed by the standard but the distribution's is not, so the texts can
    // differ between standard libraries.
    for (int i = 0; i < count; ++i)
      text += pieces[std::uniform_int_distribution<std::size_t>(0, 6)(random)];
    inputs.emplace_back(BytesOf(text),
                        InputText(round % 2 == 0 ? KanjiMode::kShiftJis : KanjiMode::kOff));
  }
  for (const auto& [data, text] : inputs) {
    for (const int level : {kLevelM, kLevelH}) {
      // 7 admits only the lowest symbols, 17 all of them. 12 is the height of no size, so it must
      // act as 11 does.
      for (const int max_height : {7, 12, 17}) {
        const EncodeResult chosen = encoder.Encode(data, 0, level, text, max_height);
        // Every size that holds the data within the height has at least the chosen area, and
        // the lower of two with that area is chosen.
        int best = 0;
        for (int size = 1; size <= 32; ++size) {
          if (RmqrHeight(size) > max_height) continue;
          // Asks for each size by number, so the expected answer does not pass through the
          // automatic choice. No height limit is given here; the line above has applied it.
          if (!std::holds_alternative<Symbol>(encoder.Encode(data, size, level, text))) continue;
          const int area = RmqrWidth(size) * RmqrHeight(size);
          const int best_area = best == 0 ? 0 : RmqrWidth(best) * RmqrHeight(best);
          // The tie rule is needed because areas repeat: R7x99 and R9x77 both have 693 modules,
          // and R7x99 must win. While best is 0 the first test settles it and the area of 0 is not
          // compared.
          if (best == 0 || area < best_area ||
              (area == best_area && RmqrHeight(size) < RmqrHeight(best))) {
            best = size;
          }
        }
        const std::string what = std::to_string(data.size()) + " bytes, height " +
                                 std::to_string(max_height) + LevelLetter(level);
        if (best == 0) {
          // When no size holds the data the choice must fail too. The continue is needed, since
          // the checks below ask for a symbol.
          EXPECT_TRUE(std::holds_alternative<EncodeFailure>(chosen)) << what;
          continue;
        }
        ASSERT_TRUE(std::holds_alternative<Symbol>(chosen)) << what;
        EXPECT_EQ(std::get<Symbol>(chosen).version(), best) << what;
      }
    }
  }
}

TEST(RmqrEncoder, BestLevelIsHWhereItHoldsTheData) {
  test_support::RmqrEncoder encoder;
  // R7x43 holds 3 data codewords at H, 6 at M: 1 byte (14 bits) fits H, 3 bytes (30) only M.
  const auto one = encoder.Encode(BytesOf("a"), 1, kNoLevel);
  // 14 bits fit the 24 of level H. std::get throws if the encoding failed, so a missing symbol
  // also fails the test.
  EXPECT_EQ(std::get<Symbol>(one).level(), kLevelH);
  const auto three = encoder.Encode(BytesOf("abc"), 1, kNoLevel);
  EXPECT_EQ(std::get<Symbol>(three).level(), kLevelM);
  // Seven bytes need 6 + 56 = 62 bits, more than the 48 that R7x43 holds even at M, so there is no
  // level left to fall back to.
  EXPECT_TRUE(
      std::holds_alternative<EncodeFailure>(encoder.Encode(BytesOf("abcdefg"), 1, kNoLevel)));
  // The automatic size is the smallest that holds the data at M; then H where it fits.
  const auto automatic = encoder.Encode(BytesOf("abc"), 0, kNoLevel);
  EXPECT_EQ(RmqrName(std::get<Symbol>(automatic).version()), "R11x27");
}

TEST(RmqrEncoder, FailuresSayWhatWouldHoldTheData) {
  test_support::RmqrEncoder encoder;
  auto describe = [&](const std::vector<std::uint8_t>& data, int size, int level,
                      int max_height = kRmqrMaxHeight) {
    const EncodeResult result = encoder.Encode(data, size, level, {}, max_height);
    const auto* failure = std::get_if<EncodeFailure>(&result);
    // Returns a readable word for an unexpected success, so the comparison fails and shows it,
    // without a null pointer being followed.
    return failure == nullptr ? std::string("a symbol") : failure->Describe();
  };
  EXPECT_EQ(describe(BytesOf("abcdefg"), 1, kLevelH),
            "does not fit R7x43 at level H (R11x43 would hold it)");
  // With no level given the suggestion is the smallest size at M, R13x27 with 351 modules. At H
  // the same seven bytes need R11x43 with 473, as above.
  EXPECT_EQ(describe(BytesOf("abcdefg"), 1, kNoLevel), "does not fit R7x43 (R13x27 would hold it)");
  const std::vector<std::uint8_t> long_data(200, 'a');
  EXPECT_EQ(describe(long_data, 32, kLevelM),
            "does not fit R17x139 at level M (too long for every version at this level)");
  EXPECT_EQ(describe(long_data, 0, kLevelM), "does not fit any rMQR symbol at level M");
  EXPECT_EQ(describe(BytesOf(std::string(60, 'a')), 0, kLevelM, 7),
            "does not fit any rMQR symbol at level M of at most 7 modules high");
  // Far more bits than any rMQR symbol holds, over 333000 even as digits: the answer must still be
  // a plain failure and not an exception.
  const std::vector<std::uint8_t> huge(100000, '1');
  EXPECT_EQ(describe(huge, 0, kNoLevel), "does not fit any rMQR symbol");
}

TEST(RmqrEncoder, LevelsOtherThanMAndHAreRefused) {
  test_support::RmqrEncoder encoder;
  for (const int level : {kLevelL, kLevelQ, 5, -1}) {
    // A level that rMQR does not have is returned as a failure with its own reason, although a
    // single digit would fit. This differs from the height limit, which throws when it is out of
    // range.
    const EncodeResult result = encoder.Encode(BytesOf("1"), 1, level);
    const auto* failure = std::get_if<EncodeFailure>(&result);
    ASSERT_NE(failure, nullptr) << level;
    EXPECT_EQ(failure->reason, EncodeFailure::Reason::kNoSuchLevel);
  }
  EXPECT_EQ(std::get<EncodeFailure>(encoder.Encode(BytesOf("1"), -1, kLevelM)).reason,
            EncodeFailure::Reason::kNegativeVersion);
  // Versions above 32 ask for the automatic size.
  EXPECT_EQ(RmqrName(std::get<Symbol>(encoder.Encode(BytesOf("1"), 33, kLevelM)).version()),
            "R11x27");
}

TEST(RmqrEncoder, RefusesAMaximumHeightOutOfRange) {
  test_support::RmqrEncoder encoder;
  // 6 and 18 are the nearest values outside the accepted range of 7 to 17, the lowest and the
  // greatest height of any size.
  EXPECT_THROW(encoder.Encode(BytesOf("1"), 0, kLevelM, {}, 6), std::invalid_argument);
  EXPECT_THROW(encoder.Encode(BytesOf("1"), 0, kLevelM, {}, 18), std::invalid_argument);
}

// The free function (a coder of its own) and the encoder's member (the encoder's coder, kept)
// make the same symbols, one call after another of other sizes.
TEST(RmqrEncoder, FreeFunctionAndMemberMakeTheSameSymbols) {
  QRCode encoder;
  for (int size = 1; size <= 32; ++size) {
    for (const int level : {kLevelM, kLevelH}) {
      // Input short enough for every size at both levels, which the two ASSERTs below require. The
      // member's coder is used again on each pass with another size or level, so anything left
      // over from the call before would show as a difference from the fresh coder.
      const std::vector<std::uint8_t> data = BytesOf(test_support::RmqrDigits(4));
      const EncodeResult kept = encoder.EncodeRmqrSymbol(data, size, level, {});
      const EncodeResult fresh = EncodeRmqrSymbol(encoder.Field(), data, size, level, {});
      ASSERT_TRUE(std::holds_alternative<Symbol>(kept));
      ASSERT_TRUE(std::holds_alternative<Symbol>(fresh));
      EXPECT_EQ(std::get<Symbol>(kept), std::get<Symbol>(fresh))
          << RmqrName(size) << LevelLetter(level);
    }
  }
}

TEST(RmqrEncoder, EmptyInputIsTerminatorAndPadding) {
  test_support::RmqrEncoder encoder;
  const auto result = encoder.Encode({}, 0, kLevelM);
  const auto& symbol = std::get<Symbol>(result);
  // The smallest area decides even with nothing to encode: R11x27 has 297 modules and size number
  // 1, R7x43, has 301.
  EXPECT_EQ(RmqrName(symbol.version()), "R11x27");
  EXPECT_EQ(symbol.kind(), SymbolKind::kRmqr);
  EXPECT_EQ(symbol.data_bits(), 0);
  EXPECT_TRUE(symbol.segments().empty());
}

}  // namespace
}  // namespace pelorim
