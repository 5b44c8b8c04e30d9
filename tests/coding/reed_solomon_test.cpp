// SPDX-License-Identifier: MIT
#include "coding/reed_solomon.h"

#include <climits>
#include <cstdint>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "coding/finite_field.h"

namespace pelorim {
namespace {

using Block = std::vector<std::int32_t>;

// Callers keep the result in a variable that outlives the coder, because ReedSolomon holds the
// field's address, as the Field() checks below show.
FiniteField QrField() {
  FiniteField f;
  f.Init(256, 0x11D, 2);  // ISO/IEC 18004 clause 7.5.2
  return f;
}

// A block of e parity places (filled with a marker) followed by data, plus `extra` marker
// entries above the code.
Block MakeBlock(int e, const std::vector<int>& data_first_to_last, int extra = 0) {
  // The index in a block is the power of x: parity takes 0 to e - 1, the last data symbol sits at
  // e and the first at e + k - 1. With e = 2 and data {7, 8} the block is marker, marker, 8, 7.
  // The marker 0x5A5A is 23130, above every field size used here, so a parity place left unwritten
  // is recognisable.
  const int k = static_cast<int>(data_first_to_last.size());
  Block block(static_cast<std::size_t>(e + k + extra), 0x5A5A);
  for (int i = 0; i < k; ++i)
    block[static_cast<std::size_t>(e + k - 1 - i)] = data_first_to_last[i];
  return block;
}

// c(x) at x, by Horner from the highest coefficient.
int Evaluate(const FiniteField& f, const Block& c, std::size_t length, int x) {
  // The length is passed separately so that entries above the code stay out of the sum. Example in
  // GF(7): c = {6, 0, 1} at x = 6 goes 1, then 1 * 6 + 0 = 6, then 6 * 6 + 6 = 42, which is 0, so
  // 6 is a root.
  int value = 0;
  for (std::size_t d = length; d-- > 0;)
    value = f.Add(f.Multiply(value, x), c[d]);
  return value;
}

// Plain repeated multiplication works for any base, including an alpha that is not the field's
// generator; exponent 0 gives 1.
int Power(const FiniteField& f, int base, int exponent) {
  int result = 1;
  for (int i = 0; i < exponent; ++i)
    result = f.Multiply(result, base);
  return result;
}

// ISO/IEC 18004 Annex I: "01234567" in version 1-M.
TEST(ReedSolomon, StandardWorkedExampleVersion1M) {
  const FiniteField f = QrField();
  ReedSolomon rs;
  ASSERT_TRUE(rs.Init(16, 10, &f, 0, 0));
  // Lowest power first: 193 is the constant term and the final 1 belongs to x^10.
  const int generator[] = {193, 157, 113, 95, 94, 199, 111, 159, 194, 216, 1};
  for (int d = 0; d <= 10; ++d)
    EXPECT_EQ(rs.GeneratorCoefficient(d), generator[d]) << "d=" << d;
  EXPECT_EQ(rs.GeneratorCoefficient(11), 0);

  const std::vector<int> data = {0x10, 0x20, 0x0C, 0x56, 0x61, 0x80, 0xEC, 0x11,
                                 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11};
  Block block = MakeBlock(10, data);
  rs.ComputeParity(block);
  // Listed in the order the symbols are sent, highest power first, so parity[0] is checked against
  // block[9] and parity[9] against block[0].
  const int parity[] = {0xA5, 0x24, 0xD4, 0xC1, 0xED, 0x36, 0xC7, 0x87, 0x2C, 0x55};
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(block[static_cast<std::size_t>(9 - i)], parity[i]) << i;
  // The first data symbol is at 10 + 16 - 1 = 25; the division must leave the data as it was.
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(block[static_cast<std::size_t>(25 - i)], data[i]) << i;
}

struct CodeCase {
  const char* name;
  int size;
  int polynomial;
  int alpha;  // 0: the field's generator
  // The roots of g(x) are alpha^first_root and the next ec_count - 1 powers of alpha.
  int first_root;
  int data_count;
  int ec_count;
};

// Several codes sit on a limit. 200 + 55 = 255 and 1 + 927 = 928 use every non-zero element of
// their fields as a position, and both GF(16384) codes reach the full length of 1024.
const CodeCase kCodes[] = {
    {"Qr256_OneByOne", 256, 0x11D, 0, 0, 1, 1},
    {"Qr256_Version1M", 256, 0x11D, 0, 0, 16, 10},
    {"Qr256_Version40L", 256, 0x11D, 0, 0, 118, 30},
    {"Qr256_Long", 256, 0x11D, 0, 0, 200, 55},
    {"Qr256_FirstRoot1", 256, 0x11D, 0, 1, 100, 30},
    {"Qr256_Alpha3FirstRoot5", 256, 0x11D, 3, 5, 60, 17},
    {"Gf16_FirstRoot0", 16, 0x13, 0, 0, 5, 10},
    {"Gf16_FirstRoot1", 16, 0x13, 0, 1, 11, 4},
    {"Gf929_FirstRoot0", 929, 0, 0, 0, 300, 28},
    {"Gf929_FirstRoot1", 929, 0, 0, 1, 900, 28},
    {"Gf929_WholeWidth", 929, 0, 0, 0, 1, 927},
    {"Gf7_ZeroCoefficient", 7, 0, 6, 0, 3, 2},  // roots 1 and 6: g(x) = x^2 + 6, no x term
    // alpha 1 repeats the root 1: g(x) = (x + 1)^E, whose binomial coefficients are even, so 0,
    // in many places: (x + 1)^4 = x^4 + 1, (x + 1)^6 = x^6 + x^4 + x^2 + 1.
    {"Gf16_RepeatedRootZeroCoefficients", 16, 0x13, 1, 0, 9, 4},
    {"Qr256_RepeatedRootZeroCoefficients", 256, 0x11D, 1, 0, 50, 6},
    {"Gf16384_FirstRoot0", 16384, 0x4443, 0, 0, 994, 30},
    {"Gf16384_FirstRoot1", 16384, 0x4443, 0, 1, 1000, 24},
};

void PrintTo(const CodeCase& c, std::ostream* os) {
  *os << c.name;
}

class Syndromes : public testing::TestWithParam<CodeCase> {};

// Any codeword is a multiple of g(x), so it vanishes at every root alpha^(b+j); with the data in
// place, that fixes the parity uniquely.
TEST_P(Syndromes, CodewordVanishesAtEveryRoot) {
  const CodeCase& c = GetParam();
  FiniteField f;
  ASSERT_TRUE(f.Init(c.size, c.polynomial, 0));
  ReedSolomon rs;
  ASSERT_TRUE(rs.Init(c.data_count, c.ec_count, &f, c.alpha, c.first_root));
  // A new coder given alpha 0 takes the field's generator, so the test resolves it the same way
  // before computing roots.
  const int alpha = c.alpha != 0 ? c.alpha : f.Generator();
  EXPECT_EQ(rs.Generator(), alpha);
  EXPECT_EQ(rs.GeneratorCoefficient(c.ec_count), 1);
  for (int d = c.ec_count + 1; d < ReedSolomon::kMaxLength; ++d) {
    ASSERT_EQ(rs.GeneratorCoefficient(d), 0) << "d=" << d;
  }

  std::mt19937 random(1234);
  std::uniform_int_distribution<int> element(0, c.size - 1);
  constexpr int kExtra = 3;
  for (int trial = 0; trial < 3; ++trial) {
    std::vector<int> data(static_cast<std::size_t>(c.data_count));
    // Positions 3, 10, 17 and so on are set to 0, so codes with four or more data symbols meet a
    // zero even where a random draw would rarely give one.
    for (std::size_t i = 0; i < data.size(); ++i)
      data[i] = i % 7 == 3 ? 0 : element(random);
    Block block = MakeBlock(c.ec_count, data, kExtra);
    const Block before = block;
    rs.ComputeParity(block);

    const auto e = static_cast<std::size_t>(c.ec_count);
    const std::size_t length = e + data.size();
    // This covers the data and the three extra entries: only the first e places may change.
    for (std::size_t i = e; i < block.size(); ++i)
      ASSERT_EQ(block[i], before[i]) << "i=" << i;
    for (std::size_t i = 0; i < e; ++i) {
      // The range check also catches a marker that was left in a parity place.
      ASSERT_GE(block[i], 0);
      ASSERT_LT(block[i], c.size);
    }
    Block generator(e + 1);
    for (std::size_t d = 0; d <= e; ++d)
      generator[d] = rs.GeneratorCoefficient(static_cast<int>(d));
    int root = Power(f, alpha, c.first_root);
    for (int j = 0; j < c.ec_count; ++j) {
      // g(x) is checked on its own before the codeword, so a failure tells wrong coefficients from
      // a wrong division.
      ASSERT_EQ(Evaluate(f, generator, e + 1, root), 0) << "g at root " << j;
      ASSERT_EQ(Evaluate(f, block, length, root), 0) << "trial " << trial << " root " << j;
      root = f.Multiply(root, alpha);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Codes, Syndromes, testing::ValuesIn(kCodes),
                         [](const testing::TestParamInfo<CodeCase>& info) {
                           return std::string(info.param.name);
                         });

// One instance re-initialised between codes of the same lengths must give each code's own
// parity, as a fresh instance does: nothing computed for one code may serve another.
TEST(ReedSolomon, ReinitialisedInstanceMatchesFreshOnes) {
  const FiniteField f = QrField();
  std::mt19937 random(99);
  std::uniform_int_distribution<int> element(0, 255);
  // All codes share this data and the same lengths, so a result kept from an earlier code could
  // not pass unnoticed as a difference in input.
  std::vector<int> data(40);
  for (int& value : data)
    value = element(random);
  struct Code {
    int first_root;
    int alpha;
  };
  // The last code repeats the first, which shows that going back to earlier settings works too.
  const Code codes[] = {{0, 0}, {1, 0}, {0, 3}, {0, 0}};
  ReedSolomon shared;
  for (const Code& code : codes) {
    SCOPED_TRACE(testing::Message()
                 << "first root " << code.first_root << ", alpha " << code.alpha);
    ReedSolomon fresh;
    // Alpha 0 is replaced by 2 here because an instance given 0 keeps the alpha it already has:
    // after the third code, shared would go on with 3 while fresh would take 2.
    ASSERT_TRUE(fresh.Init(40, 18, &f, code.alpha == 0 ? 2 : code.alpha, code.first_root));
    ASSERT_TRUE(shared.Init(40, 18, &f, code.alpha == 0 ? 2 : code.alpha, code.first_root));
    Block expected = MakeBlock(18, data);
    fresh.ComputeParity(expected);
    Block actual = MakeBlock(18, data);
    shared.ComputeParity(actual);
    EXPECT_EQ(actual, expected);
  }
}

TEST(ReedSolomon, FirstRootChangesTheCode) {
  const FiniteField f = QrField();
  ReedSolomon zero;
  ReedSolomon one;
  ASSERT_TRUE(zero.Init(16, 10, &f, 0, 0));
  ASSERT_TRUE(one.Init(16, 10, &f, 0, 1));
  EXPECT_EQ(one.FirstRoot(), 1);
  // g1(x) = g0(x / 2) * 2^10, so coefficient d of g1 is coefficient d of g0 times 2^(10-d).
  for (int d = 0; d <= 10; ++d) {
    // Each root of g1 is twice the matching root of g0. At d = 10 the factor is 2^0, as both
    // polynomials lead with 1; at d = 0 the constant is the product of ten doubled roots, hence
    // 2^10.
    EXPECT_EQ(one.GeneratorCoefficient(d), f.Multiply(zero.GeneratorCoefficient(d), f.Exp(10 - d)))
        << "d=" << d;
  }
}

TEST(ReedSolomon, RefusedInitKeepsTheCode) {
  struct Refusal {
    const char* name;
    int data_count;
    int ec_count;
    int first_root;
  };
  // The limit is 1024, so 1000 + 25 is one too long. INT_MAX + INT_MAX does not fit in int and
  // would wrap to -2, so a test of the plain sum alone could let it through.
  const Refusal refusals[] = {
      {"NoData", 0, 10, 0},
      {"NoParity", 10, 0, 0},
      {"NegativeRoot", 10, 10, -1},
      {"LengthAboveLimit", 1000, 25, 0},
      {"NegativeData", -1, 10, 0},
      {"NegativeParity", 10, -1, 0},
      {"SumOverflows", INT_MAX, INT_MAX, 0},
      {"HugeParity", 1, INT_MAX, 0},
      {"HugeData", INT_MAX, 1, 0},
  };
  const FiniteField f = QrField();
  ReedSolomon rs;
  ASSERT_TRUE(rs.Init(16, 10, &f, 0, 0));
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    // The field passed is the one already held. A different field would end the code even when
    // Init is refused.
    EXPECT_FALSE(rs.Init(r.data_count, r.ec_count, &f, 0, r.first_root));
    EXPECT_EQ(rs.DataCount(), 16);
    EXPECT_EQ(rs.EcCount(), 10);
    EXPECT_EQ(rs.FirstRoot(), 0);
    EXPECT_EQ(rs.Generator(), 2);
    EXPECT_EQ(rs.GeneratorCoefficient(0), 193);
    EXPECT_EQ(rs.GeneratorCoefficient(10), 1);
  }
}

TEST(ReedSolomon, LengthLimitIsAccepted) {
  FiniteField f;
  ASSERT_TRUE(f.Init(16384, 0x4443, 0));
  // Each pair adds up to exactly 1024, with one of them at each extreme of data and parity.
  const int lengths[][2] = {{1000, 24}, {1, 1023}, {1023, 1}};
  for (const auto& [k, e] : lengths) {
    SCOPED_TRACE(std::to_string(k) + "+" + std::to_string(e));
    ReedSolomon rs;
    ASSERT_TRUE(rs.Init(k, e, &f, 0, 0));
    EXPECT_EQ(rs.DataCount(), k);
    EXPECT_EQ(rs.EcCount(), e);
    EXPECT_EQ(rs.GeneratorCoefficient(e), 1);
    Block block(1024, 1);
    EXPECT_NO_THROW(rs.ComputeParity(block));
  }
}

TEST(ReedSolomon, GeneratorOutsideTheTablesThrowsAndKeepsTheCode) {
  const FiniteField f = QrField();
  ReedSolomon rs;
  ASSERT_TRUE(rs.Init(16, 10, &f, 0, 0));
  // An alpha outside the tables throws instead of returning false, and the lengths and first root
  // passed with it must not be stored.
  EXPECT_THROW(rs.Init(19, 7, &f, 20000, 0), std::out_of_range);
  EXPECT_THROW(rs.Init(19, 7, &f, -2, 3), std::out_of_range);
  EXPECT_EQ(rs.DataCount(), 16);
  EXPECT_EQ(rs.EcCount(), 10);
  EXPECT_EQ(rs.Generator(), 2);
  EXPECT_EQ(rs.GeneratorCoefficient(0), 193);
}

// The code belongs to the field it was built over: once the instance holds another field (by
// SetField, or by an Init that stored its field and was then refused), it has no code until the
// next Init succeeds, exactly like a new instance.
void ExpectNoCode(const ReedSolomon& rs) {
  // The generator is left out because it outlives the code as a setting. A failed ASSERT below
  // returns from this helper only, and the calling test goes on.
  EXPECT_EQ(rs.DataCount(), 0);
  EXPECT_EQ(rs.EcCount(), 0);
  EXPECT_EQ(rs.FirstRoot(), 0);
  for (int d = 0; d < ReedSolomon::kMaxLength; ++d)
    ASSERT_EQ(rs.GeneratorCoefficient(d), 0) << "d=" << d;
}

TEST(ReedSolomon, AnotherFieldEndsTheCode) {
  const FiniteField qr = QrField();
  FiniteField gf16;
  ASSERT_TRUE(gf16.Init(16, 0x13, 2));
  FiniteField gf4096;
  ASSERT_TRUE(gf4096.Init(4096, 0x1069, 2));
  struct Change {
    const char* name;
    const FiniteField* field;
    bool by_init;  // a refused Init (the generator leaves the tables) instead of SetField
    // 4000 is an element of GF(4096) but not of GF(256), and 9 belongs to all three fields, so
    // every symbol is valid in the field now held.
    int symbol;    // every data symbol of the block computed afterwards
  };
  const Change changes[] = {
      {"RefusedInitOverAWiderField", &gf4096, true, 4000},
      {"RefusedInitOverASmallerField", &gf16, true, 9},
      {"SetFieldToAWiderField", &gf4096, false, 4000},
      {"SetFieldToASmallerField", &gf16, false, 9},
      {"SetFieldToNone", nullptr, false, 9},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    ReedSolomon rs;
    ASSERT_TRUE(rs.Init(10, 4, &qr, 0, 0));
    if (change.by_init) {
      // Init stores the new field before the alpha 20000 makes it throw, so the old code is lost
      // although the call failed.
      EXPECT_THROW(rs.Init(10, 4, change.field, 20000, 1), std::out_of_range);
    } else {
      rs.SetField(change.field);
    }
    EXPECT_EQ(rs.Field(), change.field);
    EXPECT_EQ(rs.Generator(), 2);  // a setting for the next Init, like the field
    ExpectNoCode(rs);
    // Without a code there are no parity places, so ComputeParity returns with the block
    // untouched.
    Block block(14, change.symbol);
    rs.ComputeParity(block);
    EXPECT_EQ(block, Block(14, change.symbol));
    if (change.field == nullptr) continue;

    // The next Init without a field builds the code over the one now held.
    ASSERT_TRUE(rs.Init(10, 4, nullptr, 0, 0));
    ReedSolomon fresh;
    // Alpha 2 is passed openly to match the 2 that rs still holds from its first Init.
    ASSERT_TRUE(fresh.Init(10, 4, change.field, 2, 0));
    Block expected(14, change.symbol);
    fresh.ComputeParity(expected);
    rs.ComputeParity(block);
    EXPECT_EQ(block, expected);
  }
}

TEST(ReedSolomon, RefusalOverTheSameFieldKeepsTheWholeCode) {
  const FiniteField qr = QrField();
  ReedSolomon rs;
  ASSERT_TRUE(rs.Init(16, 10, &qr, 0, 0));
  Block expected = MakeBlock(10, std::vector<int>(16, 0x11));
  rs.ComputeParity(expected);
  // One refusal throws and the other returns false; setting the same address again does not count
  // as a change of field.
  EXPECT_THROW(rs.Init(10, 4, &qr, 20000, 1), std::out_of_range);
  EXPECT_FALSE(rs.Init(0, 4, &qr, 0, 0));
  rs.SetField(&qr);
  EXPECT_EQ(rs.DataCount(), 16);
  EXPECT_EQ(rs.EcCount(), 10);
  // The same data is coded again and the whole block compared, which would reveal changed
  // coefficients that the two counts cannot show.
  Block block = MakeBlock(10, std::vector<int>(16, 0x11));
  rs.ComputeParity(block);
  EXPECT_EQ(block, expected);
}

// A field set up again in place for a wider field cannot widen the code built over it: symbols
// beyond the code's field are refused before anything is written.
TEST(ReedSolomon, FieldSetUpAgainInPlaceCannotWidenTheCode) {
  FiniteField f = QrField();
  ReedSolomon rs;
  ASSERT_TRUE(rs.Init(10, 4, &f, 0, 0));
  // The address stays the same, so the coder gets no call telling it of the change. 4000 is now an
  // element of the field, but the code was built for symbols below 256.
  ASSERT_TRUE(f.Init(4096, 0x1069, 2));
  Block block(14, 4000);
  EXPECT_THROW(rs.ComputeParity(block), std::out_of_range);
  EXPECT_EQ(block, Block(14, 4000));
}

TEST(ReedSolomon, NoFieldOnNewInstanceIsRefused) {
  ReedSolomon rs;
  EXPECT_FALSE(rs.Init(16, 10, nullptr, 0, 0));
  EXPECT_EQ(rs.Field(), nullptr);
  EXPECT_EQ(rs.DataCount(), 0);
  EXPECT_EQ(rs.EcCount(), 0);
}

TEST(ReedSolomon, SecondInitWithoutFieldReusesTheFirst) {
  const FiniteField f = QrField();
  ReedSolomon rs;
  ASSERT_TRUE(rs.Init(16, 10, &f, 0, 0));
  // A null field means the one already held.
  ASSERT_TRUE(rs.Init(19, 7, nullptr, 0, 0));  // version 1-L
  EXPECT_EQ(rs.Field(), &f);
  EXPECT_EQ(rs.DataCount(), 19);
  EXPECT_EQ(rs.EcCount(), 7);
  ReedSolomon fresh;
  ASSERT_TRUE(fresh.Init(19, 7, &f, 0, 0));
  // Comparing up to kMaxLength matters because the new g(x) is shorter: the old coefficients at 8
  // to 10 have to be cleared to 0.
  for (int d = 0; d < ReedSolomon::kMaxLength; ++d) {
    ASSERT_EQ(rs.GeneratorCoefficient(d), fresh.GeneratorCoefficient(d)) << "d=" << d;
  }
}

TEST(ReedSolomon, AlphaZeroTakesAndKeepsTheFieldGenerator) {
  const FiniteField qr = QrField();
  FiniteField gf929;
  ASSERT_TRUE(gf929.Init(929, 0, 0));
  ASSERT_EQ(gf929.Generator(), 3);
  ReedSolomon rs;
  ASSERT_TRUE(rs.Init(16, 10, &qr, 0, 0));
  EXPECT_EQ(rs.Generator(), 2);
  // The stored 2 wins over the new field's 3.
  ASSERT_TRUE(rs.Init(16, 10, &gf929, 0, 0));
  EXPECT_EQ(rs.Generator(), 2);
  EXPECT_EQ(rs.Field(), &gf929);
  // Only a non-zero alpha replaces the stored one.
  ASSERT_TRUE(rs.Init(16, 10, &gf929, 3, 0));
  EXPECT_EQ(rs.Generator(), 3);
}

TEST(ReedSolomon, NoGeneratorAnywhereIsRefusedButKeepsTheField) {
  const FiniteField empty;
  ReedSolomon rs;
  // An empty field has generator 0, so neither the argument, the instance nor the field supplies
  // an alpha. Init still keeps the field's address when it returns false.
  EXPECT_FALSE(rs.Init(16, 10, &empty, 0, 0));
  EXPECT_EQ(rs.Field(), &empty);
  EXPECT_EQ(rs.Generator(), 0);
  EXPECT_EQ(rs.EcCount(), 0);
}

TEST(ReedSolomon, AllZeroDataGivesZeroParity) {
  const FiniteField qr = QrField();
  FiniteField gf929;
  ASSERT_TRUE(gf929.Init(929, 0, 0));
  // The cast gives both pointers one type; qr is const and gf929 is not, and a braced list in a
  // range-based for needs a single element type.
  for (const FiniteField* f : {&qr, static_cast<const FiniteField*>(&gf929)}) {
    SCOPED_TRACE(f->Size());
    ReedSolomon rs;
    ASSERT_TRUE(rs.Init(40, 20, f, 0, 0));
    Block block = MakeBlock(20, std::vector<int>(40, 0));
    rs.ComputeParity(block);
    // The parity places held markers before, so these zeros were written by the division.
    for (int i = 0; i < 20; ++i)
      EXPECT_EQ(block[static_cast<std::size_t>(i)], 0) << i;
  }
}

// How a short block of a version with two block lengths is coded: a 0 in front of its data.
TEST(ReedSolomon, LeadingZeroGivesTheParityOfTheShorterCode) {
  const FiniteField qr = QrField();
  FiniteField gf929;
  ASSERT_TRUE(gf929.Init(929, 0, 0));
  std::mt19937 random(99);
  for (const FiniteField* f : {&qr, static_cast<const FiniteField*>(&gf929)}) {
    SCOPED_TRACE(f->Size());
    constexpr int kE = 22;
    constexpr int kK = 45;
    ReedSolomon longer;
    ReedSolomon shorter;
    ASSERT_TRUE(longer.Init(kK, kE, f, 0, 0));
    ASSERT_TRUE(shorter.Init(kK - 1, kE, f, 0, 0));
    // Zero is left out of the draw, so the only zero in the long block is the one put in front.
    std::uniform_int_distribution<int> element(1, f->Size() - 1);
    std::vector<int> data(kK - 1);
    for (int& symbol : data)
      symbol = element(random);
    Block short_block = MakeBlock(kE, data);
    // This has to follow the making of short_block, which needs the 44 symbols alone. The 0 lands
    // at the highest power, index 66, where it adds nothing to the polynomial, so both remainders
    // agree.
    data.insert(data.begin(), 0);
    Block long_block = MakeBlock(kE, data);
    shorter.ComputeParity(short_block);
    longer.ComputeParity(long_block);
    for (int i = 0; i < kE; ++i) {
      EXPECT_EQ(long_block[static_cast<std::size_t>(i)], short_block[static_cast<std::size_t>(i)]);
    }
  }
}

TEST(ReedSolomon, UnfitBufferThrowsAndIsLeftAlone) {
  const FiniteField f = QrField();
  ReedSolomon rs;
  ASSERT_TRUE(rs.Init(16, 10, &f, 0, 0));
  // The code needs 10 + 16 = 26 entries, and 25 is one short.
  const std::size_t sizes[] = {0, 1, 10, 11, 25};
  for (const std::size_t size : sizes) {
    SCOPED_TRACE(size);
    Block block(size, 7);
    EXPECT_THROW(rs.ComputeParity(block), std::out_of_range);
    EXPECT_EQ(block, Block(size, 7));
  }
  Block exact(26, 7);
  EXPECT_NO_THROW(rs.ComputeParity(exact));
}

TEST(ReedSolomon, DataOutsideTheFieldThrowsAndIsLeftAlone) {
  const FiniteField f = QrField();
  ReedSolomon rs;
  ASSERT_TRUE(rs.Init(16, 10, &f, 0, 0));
  // 256 is the first value outside the field but well inside the tables, so the limit for data is
  // the field size.
  const int symbols[] = {256, -1, 16384, INT_MAX, INT_MIN};
  for (const int symbol : symbols) {
    SCOPED_TRACE(symbol);
    std::vector<int> data(16, 0x11);
    data[5] = symbol;
    Block block = MakeBlock(10, data);
    const Block before = block;
    // The comparison that follows includes the markers, so the data must be checked before any
    // parity is written.
    EXPECT_THROW(rs.ComputeParity(block), std::out_of_range);
    EXPECT_EQ(block, before);
  }
}

TEST(ReedSolomon, NewInstanceComputesNothing) {
  ReedSolomon rs;
  EXPECT_EQ(rs.Field(), nullptr);
  EXPECT_EQ(rs.DataCount(), 0);
  EXPECT_EQ(rs.EcCount(), 0);
  EXPECT_EQ(rs.Generator(), 0);
  EXPECT_EQ(rs.FirstRoot(), 0);
  Block block = {1, 2, 3};
  rs.ComputeParity(block);
  EXPECT_EQ(block, (Block{1, 2, 3}));
  Block empty;
  // An empty buffer is refused even when there is no code to compute.
  EXPECT_THROW(rs.ComputeParity(empty), std::out_of_range);
}

TEST(ReedSolomon, CoefficientOutsideThePolynomialThrows) {
  ReedSolomon rs;
  EXPECT_THROW(rs.GeneratorCoefficient(-1), std::out_of_range);
  EXPECT_THROW(rs.GeneratorCoefficient(1024), std::out_of_range);
  // 1023 is the highest index allowed, and it reads 0 even on an instance without a code.
  EXPECT_EQ(rs.GeneratorCoefficient(1023), 0);
}

}  // namespace
}  // namespace pelorim
