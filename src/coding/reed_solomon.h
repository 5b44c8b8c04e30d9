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
  // change of field).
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
  // Binary fields with at most this many elements keep a row of products per lead value.
  static constexpr int kProductRows = 256;

  // Back to the state of a new instance, field and generator apart.
  void ForgetCode();

  const FiniteField* field_ = nullptr;
  int data_count_ = 0;
  int ec_count_ = 0;
  int generator_ = 0;
  int first_root_ = 0;
  int code_field_size_ = 0;  // Size of the field when the code was built
  std::array<std::int32_t, kMaxLength> generator_poly_{};
  // A cache of products with the generator's coefficients (rows of product_stride_ entries):
  // derived from the code, so ComputeParity stays logically const.
  mutable std::vector<std::int32_t> product_rows_;
  mutable std::array<bool, kProductRows> product_row_ready_{};
  int product_stride_ = 0;
  bool use_product_rows_ = false;
  // For those fields, from Init: the logarithms, the antilogarithms twice over (so that a sum of
  // two logarithms indexes them directly), the logarithm of each generator coefficient (-1 for
  // 0). Copies, so that the path reads nothing of the field after Init.
  std::array<std::int16_t, kProductRows> log_{};
  std::array<std::int16_t, 2 * kProductRows> antilog_{};
  std::array<std::int16_t, kMaxLength> coefficient_log_{};
  bool zero_coefficient_ = false;
};

}  // namespace pelorim
