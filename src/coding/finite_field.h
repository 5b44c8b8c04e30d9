// SPDX-License-Identifier: MIT
// Arithmetic in one finite field GF(q): binary extension fields GF(2^m) reduced by a polynomial,
// and prime fields GF(p) reduced modulo p, for 2 <= q <= 16384.
#pragma once

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <span>

namespace pelorim {

class FiniteField {
 public:
  // Largest field the tables hold: 2^14 elements.
  static constexpr int kTableSize = 16384;

  // An empty field: Size, Polynomial and Generator 0, tables zero. Only Init makes it usable.
  FiniteField();

  // Sets the instance up for GF(size). For a power-of-two size, polynomial is the reduction
  // polynomial as a bit pattern (with or without its x^m term) and must not be 0; for any other
  // size the field is taken to be prime and the polynomial is ignored. generator 0 asks for the
  // smallest primitive element. Returns false, changing nothing, for size outside 2 ... 16384 or a
  // zero polynomial of a binary field. Size 2 ignores polynomial and generator. Primality,
  // irreducibility and primitivity are the caller's preconditions.
  // Throws std::out_of_range for a generator outside 0 ... 16383.
  bool Init(int size, int polynomial, int generator);

  int Size() const { return size_; }
  // The reduction polynomial; equal to Size for a prime field, 2 for GF(2).
  int Polynomial() const { return polynomial_; }
  int Generator() const { return generator_; }

  // The smallest primitive element, found with MultiplyDirect only (no tables); 0 when none.
  // Needs Size and Polynomial, so it answers for the field that the last Init set up.
  int FindGenerator() const;

  // Elements are 0 ... Size-1. Table forms need a successful Init. An element outside
  // 0 ... 16383 used as a table index throws std::out_of_range; a result that leaves the 32-bit
  // range (possible only for elements far outside the field) throws std::overflow_error.
  int Add(int a, int b) const {
    if (IsBinary()) return a ^ b;
    long long sum = static_cast<long long>(a) + b;
    if (sum >= size_) sum -= size_;
    return Narrow(sum);
  }
  int Subtract(int a, int b) const {
    if (IsBinary()) return a ^ b;
    long long difference = static_cast<long long>(a) - b;
    if (difference < 0) difference += size_;
    return Narrow(difference);
  }
  int Negate(int a) const {
    if (IsBinary() || a == 0) return a;
    return Narrow(static_cast<long long>(size_) - a);
  }
  int Multiply(int a, int b) const {
    if (a == 0 || b == 0) return 0;
    int s = Entry(log_table_, a) + Entry(log_table_, b);
    if (s >= size_ - 1) s -= size_ - 1;
    return Entry(exp_table_, s);
  }
  int Divide(int a, int b) const;  // Divide(a, 0) == 0
  int Inverse(int a) const;        // Inverse(0) == 0
  int Log(int a) const;            // Log(0) == Log(1) == 0
  int Exp(long long k) const;      // any integer k, taken modulo Size-1

  // Direct forms, computed without the tables. For binary fields of 4 or more elements
  // InverseDirect and DivideDirect compute the true result by exponentiation.
  int MultiplyDirect(int a, int b) const;
  int InverseDirect(int a) const;
  int DivideDirect(int a, int b) const;

  // Names the tables: every successful Init gives a value no other Init in the process gave,
  // and a copy keeps it, so equal values mean equal tables. 0 for a field never set up.
  std::uint64_t TablesId() const { return tables_id_; }

  bool IsBinary() const { return size_ > 0 && (size_ & (size_ - 1)) == 0; }

  // Raw table entries, for tests; an index outside 0 ... 16383 throws std::out_of_range.
  int LogTableAt(int index) const;
  int ExpTableAt(int index) const;

  // The whole tables, read-only, for coders that derive tables of their own: LogTable()[x] = k
  // and ExpTable()[k] = x for x = Generator^k, k = 0 ... Size-2; ExpTable()[Size-1] = 1. Entries
  // at Size and above are left from earlier Init calls and mean nothing.
  std::span<const std::int16_t, kTableSize> LogTable() const { return log_table_; }
  std::span<const std::int16_t, kTableSize> ExpTable() const { return exp_table_; }

 private:
  using Table = std::array<std::int16_t, kTableSize>;

  // A table entry; std::out_of_range for an index outside 0 ... 16383.
  static int Entry(const Table& table, int index) {
    if (static_cast<unsigned>(index) >= static_cast<unsigned>(kTableSize)) ThrowIndex(index);
    return table[static_cast<std::size_t>(index)];
  }
  // The value as an int; std::overflow_error when it leaves the 32-bit range.
  static int Narrow(long long value) {
    if (value < INT_MIN || value > INT_MAX) ThrowOverflow();
    return static_cast<int>(value);
  }
  [[noreturn]] static void ThrowIndex(int index);
  [[noreturn]] static void ThrowOverflow();

  int size_ = 0;
  int polynomial_ = 0;
  int generator_ = 0;
  std::uint64_t tables_id_ = 0;
  Table log_table_{};
  Table exp_table_{};
};

}  // namespace pelorim
