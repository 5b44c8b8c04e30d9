// SPDX-License-Identifier: MIT
#include "coding/finite_field.h"

#include <climits>
#include <cstdint>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace pelorim {
namespace {

// Independent references: a carry-less product reduced bit by bit from the top, and plain
// modular arithmetic.
int CarrylessProduct(int a, int b, int polynomial, int degree) {
  std::uint64_t product = 0;
  for (int i = 0; i < degree; ++i) {
    // Adding without carries is XOR, so each set bit i of b contributes a << i. In GF(4) with 0x7,
    // 3 * 3 gives 3 ^ 6 = 5, which the reduction below turns into 5 ^ 7 = 2.
    if (((b >> i) & 1) != 0) product ^= static_cast<std::uint64_t>(a) << i;
  }
  // ORing in x^degree makes the polynomial work with or without its top term: 0x1D and 0x11D both
  // become 0x11D for degree 8.
  const std::uint64_t full = static_cast<std::uint64_t>(polynomial) | (1ULL << degree);
  // Two factors below 2^degree have a product of at most bit 2 * degree - 2. Going downwards
  // matters, because cancelling a bit can set lower ones that must still be visited; afterwards
  // just bits below degree remain.
  for (int bit = 2 * degree - 2; bit >= degree; --bit) {
    if (((product >> bit) & 1) != 0) product ^= full << (bit - degree);
  }
  return static_cast<int>(product);
}

int Degree(int size) {
  int degree = 0;
  while ((1 << degree) < size)
    ++degree;
  return degree;
}

int ReferenceProduct(int size, int polynomial, int a, int b) {
  // A power of two has a single set bit, so size & (size - 1) is 0 and the binary arithmetic is
  // chosen; 7 & 6 = 6 selects arithmetic modulo 7.
  if ((size & (size - 1)) == 0) return CarrylessProduct(a, b, polynomial, Degree(size));
  return static_cast<int>(static_cast<long long>(a) * b % size);
}

// The smallest element whose multiplicative order is size - 1, by walking its powers.
int SmallestPrimitiveElement(int size, int polynomial) {
  for (int g = 2; g < size; ++g) {
    int order = 1;
    // Stops when the power returns to 1, which needs a real field and a non-zero g. In GF(7), 2
    // goes 2, 4, 1 and has order 3, while 3 goes 3, 2, 6, 4, 5, 1 and has order 6, so 3 is
    // returned.
    for (int x = g; x != 1; x = ReferenceProduct(size, polynomial, x, g))
      ++order;
    if (order == size - 1) return g;
  }
  return 0;
}

bool IsPrime(int n) {
  if (n < 2) return false;
  // Equality is included so that squares of primes are caught: 9 is rejected at d = 3.
  for (int d = 2; d * d <= n; ++d) {
    if (n % d == 0) return false;
  }
  return true;
}

// One field under test. The polynomial is 0 for the prime fields, whose arithmetic does not use
// it, and the name becomes the suffix of the test name.
struct FieldCase {
  const char* name;
  int size;
  int polynomial;
  int generator;  // 0: the smallest primitive element
};

// x^14 + x^10 + x^6 + x + 1 (0x4443) for the largest field; its primitivity is checked below by
// the tables filling up.
constexpr int kPolynomial14 = 0x4443;

const FieldCase kFields[] = {
    {"Gf4", 4, 0x7, 0},
    {"Gf8", 8, 0xB, 0},
    {"Gf16", 16, 0x13, 0},
    {"Qr256", 256, 0x11D, 2},   // ISO/IEC 18004 clause 7.5.2: x^8 + x^4 + x^3 + x^2 + 1
    {"Aes256", 256, 0x11B, 0},  // 2 is not primitive here: the tables use 3
    {"Gf16384", 16384, kPolynomial14, 0},
    {"Gf3", 3, 0, 0},
    {"Gf7", 7, 0, 0},
    {"Gf929", 929, 0, 0},
    {"Gf16381", 16381, 0, 0},  // the largest prime below 2^14
};

// GoogleTest finds this by argument lookup and prints the name in failure messages in place of the
// raw bytes of the struct.
void PrintTo(const FieldCase& c, std::ostream* os) {
  *os << c.name;
}

class FieldProperties : public testing::TestWithParam<FieldCase> {
 protected:
  void SetUp() override {
    const FieldCase& c = GetParam();
    // A fatal failure in SetUp keeps GoogleTest from running the test body, so no property is
    // checked on a field that was not set up.
    ASSERT_TRUE(field_.Init(c.size, c.polynomial, c.generator));
  }
  // Every pair for small fields, a fixed random sample for large ones.
  std::vector<std::pair<int, int>> Pairs() const {
    const int q = field_.Size();
    std::vector<std::pair<int, int>> pairs;
    // Size 929 gives 863041 pairs; 16384 would give over 268 million.
    if (q <= 1024) {
      for (int a = 0; a < q; ++a) {
        for (int b = 0; b < q; ++b)
          pairs.emplace_back(a, b);
      }
    } else {
      // The fixed seed gives the same pairs on each run of one build, so a failure can be
      // repeated. Zero is in the range, so zero operands can occur here too.
      std::mt19937 random(20240611);
      std::uniform_int_distribution<int> element(0, q - 1);
      for (int i = 0; i < 200000; ++i)
        pairs.emplace_back(element(random), element(random));
    }
    return pairs;
  }
  FiniteField field_;
};

// Shows that the generator is primitive by counting: q - 1 powers, each within 1 to q - 1 and none
// seen twice, must be all the non-zero elements. The logarithm is checked as the inverse of the
// power at the same k.
TEST_P(FieldProperties, TablesHoldEveryNonZeroElementOnce) {
  const int q = field_.Size();
  std::vector<int> seen(static_cast<std::size_t>(q), 0);
  for (int k = 0; k <= q - 2; ++k) {
    const int x = field_.ExpTableAt(k);
    ASSERT_GE(x, 1) << "k=" << k;
    ASSERT_LT(x, q) << "k=" << k;
    ASSERT_EQ(seen[static_cast<std::size_t>(x)]++, 0) << "power repeats at k=" << k;
    ASSERT_EQ(field_.LogTableAt(x), k);
  }
  // One entry past the cycle: the generator to the power q - 1 is 1 again.
  EXPECT_EQ(field_.ExpTableAt(q - 1), 1);
  // Zero has no logarithm, and the 0 stored for it equals that of 1, so code working with
  // logarithms must test for zero operands first.
  EXPECT_EQ(field_.LogTableAt(0), 0);
  EXPECT_EQ(field_.LogTableAt(1), 0);
  EXPECT_EQ(field_.ExpTableAt(1), field_.Generator());
}

TEST_P(FieldProperties, MultiplyMatchesReference) {
  const FieldCase& c = GetParam();
  for (const auto& [a, b] : Pairs()) {
    const int expected = ReferenceProduct(c.size, c.polynomial, a, b);
    ASSERT_EQ(field_.Multiply(a, b), expected) << a << " * " << b;
    ASSERT_EQ(field_.MultiplyDirect(a, b), expected) << a << " * " << b;
  }
}

TEST_P(FieldProperties, DivisionUndoesMultiplication) {
  const int q = field_.Size();
  for (const auto& [a, b] : Pairs()) {
    // Division by zero is defined to give 0 in both forms and does not throw.
    if (b == 0) {
      ASSERT_EQ(field_.Divide(a, b), 0);
      ASSERT_EQ(field_.DivideDirect(a, b), 0);
      continue;
    }
    const int quotient = field_.Divide(a, b);
    ASSERT_LT(quotient, q);
    // With b non-zero a single quotient satisfies this, so multiplying back proves it without a
    // reference division.
    ASSERT_EQ(field_.Multiply(quotient, b), a) << a << " / " << b;
    ASSERT_EQ(field_.DivideDirect(a, b), quotient) << a << " / " << b;
  }
}

TEST_P(FieldProperties, InverseTimesElementIsOne) {
  const int q = field_.Size();
  const int step = q > 1024 ? 7 : 1;
  for (int a = 1; a < q; a += step) {
    ASSERT_EQ(field_.Multiply(field_.Inverse(a), a), 1) << "a=" << a;
    ASSERT_EQ(field_.MultiplyDirect(field_.InverseDirect(a), a), 1) << "a=" << a;
  }
  EXPECT_EQ(field_.Inverse(0), 0);
  EXPECT_EQ(field_.InverseDirect(0), 0);
  EXPECT_EQ(field_.Inverse(1), 1);
}

TEST_P(FieldProperties, AdditionIsTheGroupOfTheField) {
  const int q = field_.Size();
  std::mt19937 random(7);
  std::uniform_int_distribution<int> element(0, q - 1);
  for (int i = 0; i < 20000; ++i) {
    const int a = element(random);
    const int b = element(random);
    const int expected = field_.IsBinary() ? (a ^ b) : (a + b) % q;
    ASSERT_EQ(field_.Add(a, b), expected);
    ASSERT_EQ(field_.Subtract(expected, b), a);
    ASSERT_EQ(field_.Add(a, field_.Negate(a)), 0);
    // Together with the next line this pins the range 0 to q - 1; a plain q - a would give q for a
    // = 0.
    ASSERT_LT(field_.Negate(a), q);
    ASSERT_GE(field_.Negate(a), 0);
  }
}

TEST_P(FieldProperties, ExpWrapsAnyInteger) {
  const long long order = field_.Size() - 1;
  // Covers both signs around one full cycle and the ends of the type; LLONG_MIN matters because
  // its negation does not fit in a long long.
  const long long ks[] = {0,         1,         -1,           order,
                          -order,    order + 5, -order - 5,   3 * order + 2,
                          LLONG_MAX, LLONG_MIN, LLONG_MIN + 1};
  for (const long long k : ks) {
    long long expected = k % order;
    // The C++ remainder takes the sign of the dividend, so negative remainders are lifted by one
    // cycle: with order 6, -1 % 6 is -1 and becomes 5.
    if (expected < 0) expected += order;
    EXPECT_EQ(field_.Exp(k), field_.ExpTableAt(static_cast<int>(expected))) << "k=" << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Fields, FieldProperties, testing::ValuesIn(kFields),
                         [](const testing::TestParamInfo<FieldCase>& info) {
                           // GoogleTest accepts letters, digits and underscores in these names and
                           // needs them to be unique, which is why the two fields of size 256 have
                           // names of their own.
                           return std::string(info.param.name);
                         });

TEST(FiniteField, QrFieldTables) {
  FiniteField f;
  ASSERT_TRUE(f.Init(256, 285, 2));
  // The ninth power shows the first reduction: 2 * 128 = 256, and 256 ^ 285 = 29.
  const int powers[] = {1, 2, 4, 8, 16, 32, 64, 128, 29};
  for (int k = 0; k < 9; ++k)
    EXPECT_EQ(f.ExpTableAt(k), powers[k]) << "k=" << k;
  EXPECT_EQ(f.ExpTableAt(254), 142);
  EXPECT_EQ(f.ExpTableAt(255), 1);
  EXPECT_EQ(f.LogTableAt(2), 1);
  EXPECT_EQ(f.LogTableAt(29), 8);
  EXPECT_EQ(f.Log(0), 0);
  EXPECT_EQ(f.Log(1), 0);
  EXPECT_EQ(f.Size(), 256);
  EXPECT_EQ(f.Polynomial(), 285);
  EXPECT_EQ(f.Generator(), 2);
  EXPECT_TRUE(f.IsBinary());
}

TEST(FiniteField, QrFieldExpAndZeroOperands) {
  FiniteField f;
  ASSERT_TRUE(f.Init(256, 285, 2));
  // The exponents reduce modulo 255: -1 becomes 254, 256 becomes 1 and 510 becomes 0.
  EXPECT_EQ(f.Exp(-1), 142);
  EXPECT_EQ(f.Exp(256), 2);
  EXPECT_EQ(f.Exp(510), 1);
  EXPECT_EQ(f.Divide(5, 0), 0);
  EXPECT_EQ(f.Divide(0, 5), 0);
  EXPECT_EQ(f.Multiply(0, 5), 0);
  EXPECT_EQ(f.Multiply(5, 0), 0);
  EXPECT_EQ(f.MultiplyDirect(5, 0), 0);
  EXPECT_EQ(f.DivideDirect(0, 5), 0);
  EXPECT_EQ(f.DivideDirect(7, 0), 0);
}

TEST(FiniteField, PolynomialWithOrWithoutTopTerm) {
  FiniteField full;
  FiniteField low;
  ASSERT_TRUE(full.Init(256, 285, 2));
  ASSERT_TRUE(low.Init(256, 29, 2));
  // The polynomial is reported as it was given, although the tables equal those built with the top
  // term.
  EXPECT_EQ(low.Polynomial(), 29);
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(low.ExpTableAt(i), full.ExpTableAt(i)) << "i=" << i;
    ASSERT_EQ(low.LogTableAt(i), full.LogTableAt(i)) << "i=" << i;
  }
}

TEST(FiniteField, SmallPrimeField) {
  FiniteField f;
  ASSERT_TRUE(f.Init(7, 0, 0));
  EXPECT_EQ(f.Generator(), 3);
  // A prime field reports its own size as the polynomial.
  EXPECT_EQ(f.Polynomial(), 7);
  EXPECT_FALSE(f.IsBinary());
  EXPECT_EQ(f.InverseDirect(3), 5);
  EXPECT_EQ(f.Inverse(3), 5);
  EXPECT_EQ(f.Negate(0), 0);
  EXPECT_EQ(f.Negate(2), 5);
  EXPECT_EQ(f.Subtract(2, 5), 4);
  EXPECT_EQ(f.Add(5, 6), 4);
  EXPECT_EQ(f.DivideDirect(4, 3), 6);  // 3 * 6 = 18 = 4 (mod 7)
}

TEST(FiniteField, PrimeFieldIgnoresPolynomial) {
  FiniteField f;
  ASSERT_TRUE(f.Init(929, 12345, 0));
  EXPECT_EQ(f.Polynomial(), 929);
  EXPECT_EQ(f.Generator(), 3);
}

struct GeneratorCase {
  const char* name;
  int size;
  int polynomial;
  int expected;
};

TEST(FiniteField, FindsSmallestPrimitiveElement) {
  const GeneratorCase cases[] = {
      {"Qr256", 256, 285, 2},
      {"Aes256", 256, 283, 3},
      {"Gf7", 7, 0, 3},
      {"Gf929", 929, 0, 3},
      {"Gf16384", 16384, kPolynomial14, 2},
      {"Gf4", 4, 7, 2},
      {"Gf3", 3, 0, 2},
  };
  for (const GeneratorCase& c : cases) {
    SCOPED_TRACE(c.name);
    FiniteField f;
    // Generator 0 asks Init to search; FindGenerator must then give the same answer when called
    // directly.
    ASSERT_TRUE(f.Init(c.size, c.polynomial, 0));
    EXPECT_EQ(f.Generator(), c.expected);
    EXPECT_EQ(f.FindGenerator(), c.expected);
  }
}

// The factoring of q - 1 must find every prime factor, whatever the shape of q - 1 (prime
// cofactors, squares, many small primes): compare with the order of each candidate for every
// prime field the tables can hold.
TEST(FiniteField, FindGeneratorAgreesWithElementOrdersInEveryPrimeField) {
  FiniteField f;
  for (int p = 3; p < FiniteField::kTableSize; p += 2) {
    // Composite sizes are skipped, since arithmetic modulo them is no field and the reference walk
    // might not reach 1.
    if (!IsPrime(p)) continue;
    // With generator 1 the stored powers do not run through the field, so the search has to
    // succeed without a usable logarithm table.
    ASSERT_TRUE(f.Init(p, 0, 1));  // generator given: no search inside Init
    ASSERT_EQ(f.FindGenerator(), SmallestPrimitiveElement(p, 0)) << "GF(" << p << ")";
  }
}

TEST(FiniteField, FindGeneratorAgreesWithElementOrdersInBinaryFields) {
  // Irreducible polynomials of several degrees, some with 2 not primitive (0x11B, 0x1F5).
  const int polynomials[][2] = {{8, 0xB},     {8, 0xD},     {16, 0x13},   {16, 0x1F},
                                {32, 0x25},   {64, 0x43},   {256, 0x11B}, {256, 0x11D},
                                {256, 0x1F5}, {512, 0x211}, {1024, 0x409}};
  FiniteField f;
  for (const auto& [size, polynomial] : polynomials) {
    SCOPED_TRACE("GF(" + std::to_string(size) + ") " + std::to_string(polynomial));
    ASSERT_TRUE(f.Init(size, polynomial, 1));
    EXPECT_EQ(f.FindGenerator(), SmallestPrimitiveElement(size, polynomial));
  }
}

TEST(FiniteField, RefusedInitChangesNothing) {
  struct Refusal {
    const char* name;
    int size;
    int polynomial;
    int generator;
  };
  // INT_MIN has one set bit, so a bare power-of-two test would let it through. The zero
  // polynomials are refused for these binary sizes, while the prime 929 below is set up with one.
  const Refusal refusals[] = {
      {"SizeOne", 1, 285, 2},
      {"SizeZero", 0, 0, 0},
      {"SizeNegative", -256, 285, 2},
      {"SizeIntMin", INT_MIN, 285, 2},
      {"SizeAboveTables", 16385, 0, 0},
      {"SizeFarAbove", 32768, 0x1002B, 2},
      {"BinaryZeroPolynomial", 256, 0, 2},
      {"LargestZeroPolynomial", 16384, 0, 0},
  };
  FiniteField f;
  // A valid field is loaded first, because on an empty one a cleared table would look unchanged.
  ASSERT_TRUE(f.Init(929, 0, 0));
  const FiniteField before = f;
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    EXPECT_FALSE(f.Init(r.size, r.polynomial, r.generator));
    EXPECT_EQ(f.Size(), 929);
    EXPECT_EQ(f.Polynomial(), 929);
    EXPECT_EQ(f.Generator(), 3);
    // Goes through the whole tables and not just the first 929 entries, so a stray write beyond
    // the field shows too.
    for (int i = 0; i < FiniteField::kTableSize; ++i) {
      ASSERT_EQ(f.LogTableAt(i), before.LogTableAt(i)) << "i=" << i;
      ASSERT_EQ(f.ExpTableAt(i), before.ExpTableAt(i)) << "i=" << i;
    }
  }
}

TEST(FiniteField, TwoElementFieldIgnoresPolynomialAndGenerator) {
  // These include values refused elsewhere: polynomial 0 with size 256, and generator 99999, which
  // lies outside the tables.
  const int arguments[][2] = {{0, 0}, {285, 2}, {-1, 99999}, {3, -5}};
  for (const auto& [polynomial, generator] : arguments) {
    SCOPED_TRACE(std::to_string(polynomial) + ", " + std::to_string(generator));
    FiniteField f;
    ASSERT_TRUE(f.Init(2, polynomial, generator));
    EXPECT_EQ(f.Size(), 2);
    EXPECT_EQ(f.Polynomial(), 2);
    EXPECT_EQ(f.Generator(), 1);
    EXPECT_EQ(f.Add(1, 1), 0);
    EXPECT_EQ(f.Multiply(1, 1), 1);
    EXPECT_EQ(f.Divide(1, 1), 1);
    EXPECT_EQ(f.Inverse(1), 1);
    EXPECT_EQ(f.Exp(-3), 1);
    EXPECT_EQ(f.MultiplyDirect(1, 1), 1);
    EXPECT_EQ(f.InverseDirect(1), 1);
    EXPECT_EQ(f.DivideDirect(1, 1), 1);
  }
}

TEST(FiniteField, ElementsOutsideTheTablesThrow) {
  FiniteField f;
  ASSERT_TRUE(f.Init(256, 285, 2));
  // The limit tested is that of the tables, not of the field: 16383 is accepted further down
  // although GF(256) has no such element.
  EXPECT_THROW(f.Multiply(16384, 1), std::out_of_range);
  EXPECT_THROW(f.Multiply(3, -1), std::out_of_range);
  EXPECT_THROW(f.Divide(-3, 2), std::out_of_range);
  EXPECT_THROW(f.Divide(2, 20000), std::out_of_range);
  EXPECT_THROW(f.Inverse(16384), std::out_of_range);
  EXPECT_THROW(f.Inverse(INT_MIN), std::out_of_range);
  EXPECT_THROW(f.Log(-1), std::out_of_range);
  EXPECT_THROW(f.Log(16384), std::out_of_range);
  EXPECT_THROW(f.LogTableAt(16384), std::out_of_range);
  EXPECT_THROW(f.ExpTableAt(-1), std::out_of_range);
  EXPECT_NO_THROW(f.LogTableAt(16383));
  EXPECT_NO_THROW(f.ExpTableAt(0));
}

TEST(FiniteField, GeneratorOutsideTheTablesThrowsAndChangesNothing) {
  FiniteField f;
  ASSERT_TRUE(f.Init(7, 0, 0));
  const FiniteField before = f;
  const int generators[] = {16384, -1, INT_MAX, INT_MIN};
  for (const int generator : generators) {
    SCOPED_TRACE(generator);
    EXPECT_THROW(f.Init(256, 285, generator), std::out_of_range);
    EXPECT_THROW(f.Init(929, 0, generator), std::out_of_range);
    EXPECT_EQ(f.Size(), 7);
    EXPECT_EQ(f.Generator(), 3);
    for (int i = 0; i < FiniteField::kTableSize; ++i) {
      ASSERT_EQ(f.LogTableAt(i), before.LogTableAt(i));
      ASSERT_EQ(f.ExpTableAt(i), before.ExpTableAt(i));
    }
  }
}

// A generator that is no element of a binary field makes powers escape the field; they must
// end in std::out_of_range with the earlier field intact, never outside the tables.
TEST(FiniteField, GeneratorOutsideBinaryFieldNeverEscapesTheTables) {
  FiniteField f;
  ASSERT_TRUE(f.Init(7, 0, 0));
  int refused = 0;
  for (int generator = 16; generator < FiniteField::kTableSize; generator += 97) {
    SCOPED_TRACE(generator);
    const FiniteField before = f;
    // Either outcome is allowed: Init may finish, and then GF(7) is loaded again for the next
    // round, or it throws and GF(7) must still be there.
    try {
      f.Init(16, 0x13, generator);
      ASSERT_TRUE(f.Init(7, 0, 0));
    } catch (const std::out_of_range&) {
      ++refused;
      ASSERT_EQ(f.Size(), 7);
      ASSERT_EQ(f.Polynomial(), before.Polynomial());
      ASSERT_EQ(f.Generator(), before.Generator());
      ASSERT_EQ(f.TablesId(), before.TablesId());
      for (int i = 0; i < FiniteField::kTableSize; ++i) {
        ASSERT_EQ(f.LogTableAt(i), before.LogTableAt(i));
        ASSERT_EQ(f.ExpTableAt(i), before.ExpTableAt(i));
      }
    }
  }
  // Keeps the test from passing without having entered the catch block.
  EXPECT_GT(refused, 0);
}

TEST(FiniteField, ResultsBeyondThirtyTwoBitsThrow) {
  FiniteField prime;
  ASSERT_TRUE(prime.Init(7, 0, 0));
  // The exact results of these three calls, 2^31, 2^31 and -2^31 - 1, do not fit in an int.
  EXPECT_THROW(prime.Negate(INT_MIN), std::overflow_error);
  EXPECT_THROW(prime.Subtract(INT_MAX, -1), std::overflow_error);
  EXPECT_THROW(prime.Add(INT_MIN, -1), std::overflow_error);
  FiniteField binary;
  ASSERT_TRUE(binary.Init(256, 285, 2));
  EXPECT_THROW(binary.MultiplyDirect(1 << 30, 1 << 30), std::overflow_error);
}

// A default-constructed field has size 0 and answers 0 to these calls without throwing.
TEST(FiniteField, EmptyFieldIsHarmless) {
  const FiniteField f;
  EXPECT_EQ(f.Size(), 0);
  EXPECT_EQ(f.Polynomial(), 0);
  EXPECT_EQ(f.Generator(), 0);
  EXPECT_EQ(f.FindGenerator(), 0);
  EXPECT_EQ(f.MultiplyDirect(3, 5), 0);
  EXPECT_EQ(f.InverseDirect(3), 0);
  EXPECT_EQ(f.DivideDirect(3, 5), 0);
  // Size() - 1 is -1 here, and LLONG_MIN % -1 overflows in C++, so the exponent must not be
  // reduced in the usual way.
  EXPECT_EQ(f.Exp(LLONG_MIN), 0);
  for (int i = 0; i < FiniteField::kTableSize; i += 1000) {
    EXPECT_EQ(f.LogTableAt(i), 0);
    EXPECT_EQ(f.ExpTableAt(i), 0);
  }
}

}  // namespace
}  // namespace pelorim
