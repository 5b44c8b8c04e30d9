// Systematic Reed-Solomon encoder over any FiniteField.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "coding/finite_field.h"

namespace pelorim {

class ReedSolomon {
 public:
  // K + E may not exceed this: the size of the generator polynomial and of the work array.
  static constexpr int kMaxLength = 1024;

  ReedSolomon() = default;

  // Fixes the code: data_count K >= 1 data symbols and ec_count E >= 1 parity symbols per block
  // (K + E <= 1024), over field (nullptr: keep the field of an earlier Init), with the roots
  // generator^first_root ... generator^(first_root+E-1). generator 0 takes the stored generator,
  // else the field's. Builds the generator polynomial once. Returns false for unusable
  // arguments; the code is then unchanged (a given field may already have been stored).
  // The field must outlive every later call.
  bool Init(int data_count, int ec_count, const FiniteField* field, int generator, int first_root);

  // buffer holds one block in ascending powers: data at E ... E+K-1 (the block's first symbol at
  // E+K-1); writes the E parity symbols at 0 ... E-1 (the first at E-1) and leaves every other
  // entry alone. Throws std::out_of_range before touching anything when the buffer has no entry
  // at index E or fewer than E + K entries. Does nothing before a successful Init.
  void ComputeParity(std::span<std::int32_t> buffer) const;

  const FiniteField* Field() const { return field_; }
  void SetField(const FiniteField* field) { field_ = field; }
  int Generator() const { return generator_; }
  void SetGenerator(int generator) { generator_ = generator; }
  int DataCount() const { return data_count_; }
  int EcCount() const { return ec_count_; }
  int FirstRoot() const { return first_root_; }

  // Coefficient of x^d of the generator polynomial, d in 0 ... 1023; std::out_of_range otherwise.
  int GeneratorCoefficient(int d) const;

 private:
  // Binary fields with at most this many elements keep a row of products per lead value.
  static constexpr int kProductRows = 256;

  const FiniteField* field_ = nullptr;
  int data_count_ = 0;
  int ec_count_ = 0;
  int generator_ = 0;
  int first_root_ = 0;
  std::array<std::int32_t, kMaxLength> generator_poly_{};
  // A cache of products with the generator's coefficients (rows of product_stride_ entries):
  // derived from the code, so ComputeParity stays logically const.
  mutable std::vector<std::int32_t> product_rows_;
  mutable std::array<bool, kProductRows> product_row_ready_{};
  int product_stride_ = 0;
  bool use_product_rows_ = false;
  // For those fields, from Init: the antilogarithms twice over (so that a sum of two logarithms
  // indexes them directly), the logarithm of each generator coefficient (-1 for 0).
  std::array<std::int16_t, 2 * kProductRows> antilog_{};
  std::array<std::int16_t, kMaxLength> coefficient_log_{};
  bool zero_coefficient_ = false;
};

}  // namespace pelorim
