// SPDX-License-Identifier: MIT
// Systematic Reed-Solomon encoder over any FiniteField.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "coding/finite_field.h"

namespace pelorim {

namespace detail {

// The long division of ReedSolomon for small binary fields (GF(2^m) with at most 256 elements,
// the QR Code field among them). Each step of the division subtracts lead * g(x), and in these
// fields subtraction is XOR: so the step is one XOR with a row holding the products of the lead
// value with the generator's low coefficients g_0 ... g_{E-1}. A row is computed the first time
// its lead value occurs after SetCode and kept, so a block costs at most one row per distinct
// lead plus one row XOR per non-zero lead, instead of E table multiplications per step.
//
// Symbols are held as 32-bit entries, and each row is padded with zeros to whole groups of four
// so that the XOR runs four entries (16 bytes) at a time; the padding XORs zeros into entries the
// division no longer reads.
//
// Invariant: nothing of the field is read after SetField, and no index can leave the copies it
// took: leads are elements (symbols below q <= 256, and XORs of them), each logarithm is held to
// 0 ... q-2 and a zero coefficient's to 2(q-1), so a sum of two stays below 3(q-1). In a field
// that Init set up the holding changes nothing and every row equals the products
// FiniteField::Multiply gives; for tables that make no field the parity is as meaningless as the
// general path's, though not the same.
//
// Not thread-safe: ComputeParity fills rows, so one instance (and the ReedSolomon holding it)
// serves one thread at a time.
class ProductRowCache {
 public:
  static constexpr int kMaxFieldSize = 256;

  // Whether the field is one this cache serves: binary, with at most 256 elements.
  static bool Serves(const FiniteField& field) {
    return field.IsBinary() && field.Size() <= kMaxFieldSize;
  }

  // Takes the field's logarithms and antilogarithms (Serves(field) must hold; kept when they are
  // the tables taken last) and forgets the code and every row. Ready() once SetCode has
  // followed.
  void SetField(const FiniteField& field);
  // a * b from the copied tables, for elements a and b; what FiniteField::Multiply gives.
  int Multiply(int a, int b) const {
    if (a == 0 || b == 0) return 0;
    return antilog_[LogAt(a & (kMaxFieldSize - 1)) + LogAt(b & (kMaxFieldSize - 1))];
  }
  // The code: the E coefficients g_0 ... g_{E-1}, E up to ReedSolomon::kMaxLength.
  void SetCode(std::span<const std::int32_t> coefficients);
  void Clear() { ready_ = false; }
  bool Ready() const { return ready_; }

  // The remainder of x^E * m(x) by g(x): message holds the K data symbols in ascending powers
  // (each below the field's size), parity receives the E remainder coefficients. Needs Ready().
  void ComputeParity(std::span<const std::int32_t> message, std::span<std::int32_t> parity);

 private:
  static constexpr int kGroup = 4;  // entries XORed at a time
  static constexpr int kAntilogSize = 3 * kMaxFieldSize;

  // The logarithm of element x, 0 ... q-2 (SetField holds the copies there).
  int LogAt(int x) const { return log_[x]; }

  // The row of products for lead, computed on first use.
  const std::int32_t* Row(int lead) {
    const std::int32_t* row = rows_.data() + static_cast<std::size_t>(lead) * stride_;
    return row_ready_[lead] ? row : FillRow(lead);
  }
  const std::int32_t* FillRow(int lead);

  bool ready_ = false;
  std::uint64_t tables_id_ = 0;  // FiniteField::TablesId of the copies below
  int order_ = 0;                // q - 1
  int ec_count_ = 0;
  int stride_ = 0;  // E rounded up to whole groups of four entries
  // log_[x] for every element x; antilog_[s] = Generator^s for s < 2(q-1) (the antilogarithms
  // twice over, so a sum of two logarithms needs no reduction), then zeros. A zero coefficient's
  // logarithm is stored as 2(q-1), which reaches those zeros from every lead.
  std::array<std::int16_t, kMaxFieldSize> log_{};
  std::array<std::int16_t, kAntilogSize> antilog_{};
  std::array<int, 1024> coefficient_log_{};
  std::vector<std::int32_t> rows_;  // kMaxFieldSize rows of stride_ entries, grown, never shrunk
  std::array<bool, kMaxFieldSize> row_ready_{};
};

// The plain long division, ISO/IEC 18004 7.5.2 read as written, over any field: parity receives
// the E symbols -(x^E * m(x) mod g(x)) for the monic g(x) of degree E whose low coefficients
// g_0 ... g_{E-1} are given, and the K data symbols of message in ascending powers. Uses the
// field's (checked) operations only; parity may not overlap message.
void LongDivisionParity(const FiniteField& field, std::span<const std::int32_t> generator_low,
                        std::span<const std::int32_t> message, std::span<std::int32_t> parity);

}  // namespace detail

class ReedSolomon {
 public:
  // K + E may not exceed this: the size of the generator polynomial and of the work array.
  static constexpr int kMaxLength = 1024;

  ReedSolomon() = default;

  // Fixes the code: data_count K >= 1 data symbols and ec_count E >= 1 parity symbols per block
  // (K + E <= 1024), over field (nullptr: keep the field of an earlier Init), with the roots
  // generator^first_root ... generator^(first_root+E-1). generator 0 takes the stored generator,
  // else the field's. Builds the generator polynomial once. Returns false for unusable
  // arguments (and throws std::out_of_range for a generator outside the field's tables). A
  // refusal of the block shape changes nothing; a field given to a later refusal is kept, and
  // when it is another field than the one held, the code goes with the old field (as SetField).
  // The field must outlive every later call.
  bool Init(int data_count, int ec_count, const FiniteField* field, int generator, int first_root);

  // buffer holds one block in ascending powers: data at E ... E+K-1 (the block's first symbol at
  // E+K-1); writes the E parity symbols at 0 ... E-1 (the first at E-1) and leaves every other
  // entry alone. Throws std::out_of_range before touching anything when the buffer has no entry
  // at index E or fewer than E + K entries, or when a data symbol lies outside the field the code
  // was built over. Does nothing while there is no code (before a successful Init, and after a
  // change of field). Not thread-safe (see ProductRowCache).
  void ComputeParity(std::span<std::int32_t> buffer) const;

  const FiniteField* Field() const { return field_; }
  // Another field (nullptr included) ends the code built over the one held: the instance then
  // computes nothing until the next Init, which uses this field when it is given none. The same
  // field again keeps the code.
  void SetField(const FiniteField* field);
  // The generator the next Init takes when it is given 0; the code keeps the roots it was built
  // with.
  int Generator() const { return generator_; }
  void SetGenerator(int generator) { generator_ = generator; }
  int DataCount() const { return data_count_; }
  int EcCount() const { return ec_count_; }
  int FirstRoot() const { return first_root_; }

  // Coefficient of x^d of the generator polynomial, d in 0 ... 1023; std::out_of_range otherwise.
  int GeneratorCoefficient(int d) const;

 private:
  // Back to the state of a new instance, field and generator apart.
  void ForgetCode();

  const FiniteField* field_ = nullptr;
  int data_count_ = 0;
  int ec_count_ = 0;
  int generator_ = 0;
  int first_root_ = 0;
  int code_field_size_ = 0;  // Size of the field when the code was built
  std::array<std::int32_t, kMaxLength> generator_poly_{};
  // The division for small binary fields; derived from the code, so ComputeParity stays
  // logically const.
  mutable detail::ProductRowCache product_rows_;
};

}  // namespace pelorim
