// SPDX-License-Identifier: MIT
#include "coding/finite_field.h"

#include <atomic>
#include <cassert>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace pelorim {

namespace {

// The loop bound of the trial division: sqrt(cofactor) + 2, rounded to nearest. No tie can occur
// (the square root of an integer is never k + 1/2), so the rounding direction never matters.
int TrialDivisionBound(int cofactor) {
  return static_cast<int>(std::nearbyint(std::sqrt(static_cast<double>(cofactor)) + 2.0));
}

}  // namespace

FiniteField::FiniteField() = default;

namespace {

std::uint64_t NextTablesId() {
  static std::atomic<std::uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace

void FiniteField::ThrowIndex(int index) {
  throw std::out_of_range("finite field: table index " + std::to_string(index) +
                          " outside 0 ... 16383");
}

void FiniteField::ThrowOverflow() {
  throw std::overflow_error("finite field: result leaves the 32-bit range");
}

bool FiniteField::Init(int size, int polynomial, int generator) {
  if (size < 2 || size > kTableSize) return false;
  if (size == 2) {
    size_ = 2;
    polynomial_ = 2;
    generator_ = 1;
    log_table_[0] = 0;
    log_table_[1] = 0;
    exp_table_[0] = 1;
    exp_table_[1] = 1;
    tables_id_ = NextTablesId();
    return true;
  }
  const bool binary = (size & (size - 1)) == 0;
  if (binary && polynomial == 0) return false;
  if (generator < 0 || generator >= kTableSize) {
    throw std::out_of_range("finite field: generator " + std::to_string(generator) +
                            " outside 0 ... 16383");
  }

  // The powers of the generator are worked out first, with the new size and polynomial in place
  // for MultiplyDirect, and the tables written only when every power is a valid index: an element
  // escaping the tables (a generator outside the field) leaves this instance as it was. No copy of
  // the whole instance (two tables of 16384 entries) is made for that. Entries at Size and above
  // keep their earlier values.
  const int old_size = size_;
  const int old_polynomial = polynomial_;
  std::vector<std::int16_t> powers;  // generator^k for k = 2 ... size-2, at k-2
  try {
    size_ = size;
    polynomial_ = binary ? polynomial : size;
    if (generator == 0) generator = FindGenerator();
    powers.reserve(static_cast<std::size_t>(size > 3 ? size - 3 : 0));
    int x = generator;
    for (int k = 2; k <= size - 2; ++k) {
      x = binary ? MultiplyDirect(x, generator)
                 : static_cast<int>(static_cast<long long>(x) * generator % size);
      if (static_cast<unsigned>(x) >= static_cast<unsigned>(kTableSize)) ThrowIndex(x);
      powers.push_back(static_cast<std::int16_t>(x));
    }
  } catch (...) {
    size_ = old_size;
    polynomial_ = old_polynomial;
    throw;
  }
  generator_ = generator;

  // Every index below is 0 ... 16383: an exponent below Size, the checked generator or a power
  // checked above. The order of the writes is that of the powers, so that a generator of lower
  // order leaves the same entries as it always did.
  auto at = [](Table& table, int index) -> std::int16_t& {
    return table[static_cast<std::size_t>(index)];
  };
  at(log_table_, 0) = 0;
  at(log_table_, 1) = 0;
  at(log_table_, generator) = 1;
  at(exp_table_, 0) = 1;
  at(exp_table_, size - 1) = 1;  // read by Inverse(1)
  at(exp_table_, 1) = static_cast<std::int16_t>(generator);
  for (int k = 2; k <= size - 2; ++k) {
    const std::int16_t x = powers[static_cast<std::size_t>(k - 2)];
    at(log_table_, x) = static_cast<std::int16_t>(k);
    at(exp_table_, k) = x;
  }
  tables_id_ = NextTablesId();
  return true;
}

int FiniteField::FindGenerator() const {
  if (size_ < 2) return 0;
  const int order = size_ - 1;

  // One exponent order / p for every distinct prime p dividing order. order < 16384 has at most
  // six distinct prime factors (2 * 3 * 5 * 7 * 11 * 13 = 30030).
  std::array<int, 8> exponents{};
  int count = 0;
  int cofactor = order;
  if (cofactor % 2 == 0) {
    exponents[count++] = order / 2;
    while (cofactor % 2 == 0)
      cofactor /= 2;
  }
  int bound = TrialDivisionBound(cofactor);
  for (int p = 3; p <= bound; p += 2) {
    if (cofactor % p != 0) continue;
    while (cofactor % p == 0)
      cofactor /= p;
    assert(count < static_cast<int>(exponents.size()));
    exponents[count++] = order / p;
    bound = TrialDivisionBound(cofactor);
  }
  if (cofactor > 1) {
    assert(count < static_cast<int>(exponents.size()));
    exponents[count++] = order / cofactor;
  }

  // g is primitive when g^(order / p) != 1 for every p. The 14 squarings g^(2^k) cover every
  // exponent below 2^14.
  constexpr int kSquarings = 14;
  std::array<int, kSquarings> powers{};
  for (int g = 2; g <= order; ++g) {
    powers[0] = g;
    for (int k = 1; k < kSquarings; ++k)
      powers[k] = MultiplyDirect(powers[k - 1], powers[k - 1]);
    bool primitive = true;
    for (int e = 0; e < count && primitive; ++e) {
      int power = 1;
      int k = 0;
      for (int bits = exponents[e]; bits != 0; bits >>= 1, ++k) {
        if ((bits & 1) != 0) power = MultiplyDirect(power, powers[k]);
      }
      primitive = power != 1;
    }
    if (primitive) return g;
  }
  return 0;
}

int FiniteField::Divide(int a, int b) const {
  if (a == 0 || b == 0) return 0;
  int s = Entry(log_table_, a) - Entry(log_table_, b);
  if (s < 0) s += size_ - 1;
  return Entry(exp_table_, s);
}

int FiniteField::Inverse(int a) const {
  if (a == 0) return 0;
  return Entry(exp_table_, (size_ - 1) - Entry(log_table_, a));
}

int FiniteField::Log(int a) const {
  return Entry(log_table_, a);
}

int FiniteField::Exp(long long k) const {
  const long long order = size_ - 1;
  if (order <= 1) return Entry(exp_table_, 0);
  long long index = k % order;
  if (index < 0) index += order;
  return Entry(exp_table_, static_cast<int>(index));
}

int FiniteField::MultiplyDirect(int a, int b) const {
  if (a == 0 || b == 0) return 0;
  if (size_ < 2) return 0;  // no field yet
  if (size_ == 2) return 1;
  if (!IsBinary()) return static_cast<int>(static_cast<long long>(a) * b % size_);

  // Shift and add: a runs through a * x^k reduced by the polynomial, once per bit of b. Masking
  // with Size - 1 lets the polynomial be given with or without its x^m term.
  long long shifted = a;
  long long result = 0;
  auto bits = static_cast<std::uint32_t>(b);
  for (std::uint32_t mask = 1;; mask <<= 1) {
    if ((bits & mask) != 0) {
      bits &= ~mask;
      result ^= shifted;
    }
    if (bits == 0) return Narrow(result);
    shifted *= 2;
    if ((shifted & size_) != 0) shifted = (shifted ^ polynomial_) & (size_ - 1);
  }
}

namespace {

// Extended Euclid on (size, a): the cofactor c with a * c = 1 modulo size, not yet reduced.
long long EuclidCofactor(int size, int a) {
  long long c = 1;
  long long d = 0;
  long long e = size;
  long long divisor = a;
  for (;;) {
    const long long quotient = e / divisor;
    const long long remainder = e % divisor;
    const long long next = d - c * quotient;
    if (remainder == 0) return c;
    d = c;
    c = next;
    e = divisor;
    divisor = remainder;
  }
}

}  // namespace

int FiniteField::InverseDirect(int a) const {
  if (a == 0 || size_ < 2) return 0;
  if (size_ == 2) return 1;
  if (IsBinary()) {
    // a^(q-2) = a^-1, since a^(q-1) = 1 for every non-zero a.
    int result = 1;
    int power = a;
    for (int bits = size_ - 2; bits != 0; bits >>= 1) {
      if ((bits & 1) != 0) result = MultiplyDirect(result, power);
      if (bits > 1) power = MultiplyDirect(power, power);
    }
    return result;
  }
  long long inverse = EuclidCofactor(size_, a) % size_;
  if (inverse < 0) inverse += size_;
  return static_cast<int>(inverse);
}

int FiniteField::DivideDirect(int a, int b) const {
  if (a == 0 || b == 0 || size_ < 2) return 0;
  if (size_ == 2) return 1;
  if (IsBinary()) return MultiplyDirect(a, InverseDirect(b));
  long long quotient = static_cast<long long>(a) * EuclidCofactor(size_, b) % size_;
  if (quotient < 0) quotient += size_;
  return static_cast<int>(quotient);
}

int FiniteField::LogTableAt(int index) const {
  return Entry(log_table_, index);
}

int FiniteField::ExpTableAt(int index) const {
  return Entry(exp_table_, index);
}

}  // namespace pelorim
