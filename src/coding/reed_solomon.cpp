#include "coding/reed_solomon.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace pelorim {

bool ReedSolomon::Init(int data_count, int ec_count, const FiniteField* field, int generator,
                       int first_root) {
  if (data_count <= 0 || ec_count <= 0 || first_root < 0 ||
      static_cast<long long>(data_count) + ec_count > kMaxLength) {
    return false;
  }
  if (field != nullptr) field_ = field;
  if (field_ == nullptr) return false;
  if (generator == 0) generator = generator_;
  if (generator == 0) generator = field_->Generator();
  if (generator == 0) return false;
  const FiniteField& f = *field_;

  // The first root generator^first_root, by square and multiply over the bits of first_root.
  int root = 1;
  int power = generator;
  for (int bits = first_root; bits != 0; bits >>= 1) {
    if ((bits & 1) != 0) root = f.Multiply(root, power);
    if (bits > 1) power = f.Multiply(power, power);
  }

  // g(x) = (x - r)(x - r*generator) ... (x - r*generator^(E-1)), one factor (x + t) at a time
  // with t = -r*generator^(i-1). Built aside so that an element outside the field's tables
  // (a thrown std::out_of_range) leaves the earlier code in place.
  std::array<std::int32_t, kMaxLength> poly{};
  int t = f.Negate(root);
  poly[0] = t;
  poly[1] = 1;
  for (int i = 2; i <= ec_count; ++i) {
    t = f.Multiply(t, generator);
    poly[i] = 1;
    for (int j = i - 1; j >= 1; --j)
      poly[j] = f.Add(poly[j - 1], f.Multiply(poly[j], t));
    poly[0] = f.Multiply(poly[0], t);
  }

  data_count_ = data_count;
  ec_count_ = ec_count;
  generator_ = generator;
  first_root_ = first_root;
  generator_poly_ = poly;
  return true;
}

void ReedSolomon::ComputeParity(std::span<std::int32_t> buffer) const {
  const auto ec = static_cast<std::size_t>(ec_count_);
  const auto data = static_cast<std::size_t>(data_count_);
  if (buffer.size() <= ec || buffer.size() < ec + data) {
    throw std::out_of_range("Reed-Solomon block of " + std::to_string(buffer.size()) +
                            " entries, the code needs " + std::to_string(ec + data) +
                            " and an entry at " + std::to_string(ec));
  }
  if (ec_count_ == 0) return;  // no code yet
  if (field_ == nullptr) throw std::logic_error("Reed-Solomon code without a field");
  const FiniteField& f = *field_;
  const int q = f.Size();

  const std::span<const std::int32_t> message = buffer.subspan(ec, data);
  for (const std::int32_t symbol : message) {
    if (symbol < 0 || symbol >= q) {
      throw std::out_of_range("Reed-Solomon data symbol " + std::to_string(symbol) +
                              " outside the field of " + std::to_string(q) + " elements");
    }
  }

  // The work array: parity places 0 ... E-1 cleared, the data above them. Entries above E+K-1
  // are never read.
  std::array<std::int32_t, kMaxLength> work;
  std::fill_n(work.begin(), ec_count_, 0);
  std::copy(message.begin(), message.end(), work.begin() + ec_count_);

  // Multiply written out for the inner loop. It applies while every coefficient is a non-zero
  // element whose logarithm lies below q - 1 (true in any field Init set up) and to every lead
  // whose logarithm does too: the product of lead l and coefficient c is then
  // ExpTable(Log(l) + Log(c)) with the sum reduced by q - 1 once. The antilogarithms are laid
  // out twice over so that the sum, below 2(q - 1), needs no reduction; the logarithms of the
  // coefficients are taken once per block instead of once per product.
  const int order = q - 1;
  std::array<std::uint16_t, kMaxLength> coefficient_log;
  bool tables_apply = order >= 1;
  for (int k = 0; k < ec_count_ && tables_apply; ++k) {
    const int coefficient = generator_poly_[static_cast<std::size_t>(k)];
    tables_apply = coefficient > 0 && coefficient < q && f.log_table_[coefficient] < order;
    coefficient_log[static_cast<std::size_t>(k)] =
        tables_apply ? static_cast<std::uint16_t>(f.log_table_[coefficient]) : 0;
  }
  std::array<std::int16_t, 2 * FiniteField::kTableSize> exp_twice;
  if (tables_apply) {
    const auto* exp_begin = f.exp_table_.begin();
    std::copy(exp_begin, exp_begin + order, exp_twice.begin());
    std::copy(exp_begin, exp_begin + order, exp_twice.begin() + order);
  }

  const bool binary = f.IsBinary();
  const int e = ec_count_;  // a local: the rows' stores could alias the member
  const std::uint16_t* logs = coefficient_log.data();
  const std::int32_t* coefficients = generator_poly_.data();

  // Long division by the monic g(x), highest data coefficient first. The lead W(E+i) itself is
  // not cleared: it is not read again.
  for (int i = data_count_ - 1; i >= 0; --i) {
    std::int32_t* row = work.data() + i;
    const int lead = row[e];
    if (tables_apply && lead > 0 && lead < q && f.log_table_[lead] < order) {
      const std::int16_t* products = exp_twice.data() + f.log_table_[lead];
      if (binary) {
#pragma GCC unroll 4
        for (int k = 0; k < e; ++k)
          row[k] ^= products[logs[k]];
      } else {
#pragma GCC unroll 4
        for (int k = 0; k < e; ++k) {
          const int difference = row[k] - products[logs[k]];
          row[k] = difference < 0 ? difference + q : difference;
        }
      }
      continue;
    }
    if (binary && lead == 0) continue;  // subtracting 0 is XOR with 0
    for (int k = 0; k < e; ++k)
      row[k] = f.Subtract(row[k], f.Multiply(lead, coefficients[k]));
  }

  for (std::size_t k = 0; k < ec; ++k)
    buffer[k] = binary ? work[k] : f.Negate(work[k]);
}

int ReedSolomon::GeneratorCoefficient(int d) const {
  if (d < 0 || d >= kMaxLength) {
    throw std::out_of_range("generator polynomial degree " + std::to_string(d) +
                            " outside 0 ... 1023");
  }
  return generator_poly_[static_cast<std::size_t>(d)];
}

}  // namespace pelorim
