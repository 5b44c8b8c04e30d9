// Arithmetic in one finite field GF(q): binary extension fields GF(2^m) reduced by a polynomial,
// and prime fields GF(p) reduced modulo p, for 2 <= q <= 16384.
#pragma once

#include <array>
#include <cstdint>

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
  int Add(int a, int b) const;
  int Subtract(int a, int b) const;
  int Negate(int a) const;
  int Multiply(int a, int b) const;
  int Divide(int a, int b) const;  // Divide(a, 0) == 0
  int Inverse(int a) const;        // Inverse(0) == 0
  int Log(int a) const;            // Log(0) == Log(1) == 0
  int Exp(long long k) const;      // any integer k, taken modulo Size-1

  // Direct forms, computed without the tables. For binary fields of 4 or more elements
  // InverseDirect and DivideDirect compute the true result by exponentiation.
  int MultiplyDirect(int a, int b) const;
  int InverseDirect(int a) const;
  int DivideDirect(int a, int b) const;

  bool IsBinary() const { return size_ > 0 && (size_ & (size_ - 1)) == 0; }

  // Raw table entries, for tests and for coders that keep their own derived tables.
  int LogTableAt(int index) const;
  int ExpTableAt(int index) const;

 private:
  // The Reed-Solomon coder reads the tables directly in its inner loop (its own bounds kept).
  friend class ReedSolomon;

  int size_ = 0;
  int polynomial_ = 0;
  int generator_ = 0;
  std::array<std::int16_t, kTableSize> log_table_{};
  std::array<std::int16_t, kTableSize> exp_table_{};
};

}  // namespace pelorim
