#include "coding/reed_solomon.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace pelorim {

namespace {

// Four field elements side by side, XORed in one step.
using Lanes = std::int32_t __attribute__((vector_size(16)));

// row[0 ... 4*groups-1] ^= products[...], four entries at a time.
template <int kGroups>
void XorGroups(std::int32_t* __restrict row, const std::int32_t* __restrict products, int groups) {
  const int count = kGroups > 0 ? kGroups : groups;
  for (int g = 0; g < count; ++g) {
    Lanes lanes;
    Lanes other;
    std::memcpy(&lanes, row + 4 * g, sizeof lanes);
    std::memcpy(&other, products + 4 * g, sizeof other);
    lanes ^= other;
    std::memcpy(row + 4 * g, &lanes, sizeof lanes);
  }
}

// The row lengths of QR Code (7 to 30 error-correction codewords: 2 to 8 groups) get loops of
// fixed length, which the compiler lays out straight; any other length takes the general loop.
void XorRow(std::int32_t* row, const std::int32_t* products, int groups) {
  switch (groups) {
    case 2:
      return XorGroups<2>(row, products, groups);
    case 3:
      return XorGroups<3>(row, products, groups);
    case 4:
      return XorGroups<4>(row, products, groups);
    case 5:
      return XorGroups<5>(row, products, groups);
    case 6:
      return XorGroups<6>(row, products, groups);
    case 7:
      return XorGroups<7>(row, products, groups);
    case 8:
      return XorGroups<8>(row, products, groups);
    default:
      return XorGroups<0>(row, products, groups);
  }
}

}  // namespace

bool ReedSolomon::Init(int data_count, int ec_count, const FiniteField* field, int generator,
                       int first_root) {
  if (data_count <= 0 || ec_count <= 0 || first_root < 0 ||
      static_cast<long long>(data_count) + ec_count > kMaxLength) {
    return false;
  }
  if (field != nullptr && field != field_) {
    field_ = field;
    ForgetCode();
  }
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
  // Only entries 0 ... E are written here; the rest of the stored polynomial is kept at 0.
  std::array<std::int32_t, kMaxLength> poly;
  int t = f.Negate(root);
  poly[0] = t;
  poly[1] = 1;
  const bool small_binary = f.IsBinary() && f.Size() <= kProductRows;
  if (small_binary && generator > 0 && generator < f.Size()) {
    // Every operand is an element of the field here, so Multiply is written out over the
    // antilogarithms laid out twice (a sum of two logarithms needs no reduction), and Add is XOR.
    const auto& log = f.log_table_;
    const int order = f.Size() - 1;
    // Nothing below can throw, so the kept table is filled in place.
    std::array<std::int16_t, 2 * kProductRows>& antilog = antilog_;
    std::copy_n(f.exp_table_.begin(), order, antilog.begin());
    std::copy_n(f.exp_table_.begin(), order, antilog.begin() + order);
    auto multiply = [&](int a, int b) {
      return a == 0 || b == 0 ? 0 : static_cast<int>(antilog[log[a] + log[b]]);
    };
    for (int i = 2; i <= ec_count; ++i) {
      t = multiply(t, generator);
      poly[i] = 1;
      for (int j = i - 1; j >= 1; --j)
        poly[j] = poly[j - 1] ^ multiply(poly[j], t);
      poly[0] = multiply(poly[0], t);
    }
  } else {
    for (int i = 2; i <= ec_count; ++i) {
      t = f.Multiply(t, generator);
      poly[i] = 1;
      for (int j = i - 1; j >= 1; --j)
        poly[j] = f.Add(poly[j - 1], f.Multiply(poly[j], t));
      poly[0] = f.Multiply(poly[0], t);
    }
    if (small_binary) {
      const int order = f.Size() - 1;
      std::copy_n(f.exp_table_.begin(), order, antilog_.begin());
      std::copy_n(f.exp_table_.begin(), order, antilog_.begin() + order);
    }
  }
  if (small_binary) std::copy_n(f.log_table_.begin(), f.Size(), log_.begin());

  // Entries above the old degree are 0 already; those between the new and the old degree are
  // cleared.
  const int old_degree = ec_count_;
  std::copy_n(poly.begin(), ec_count + 1, generator_poly_.begin());
  if (old_degree > ec_count) {
    std::fill(generator_poly_.begin() + ec_count + 1, generator_poly_.begin() + old_degree + 1, 0);
  }
  data_count_ = data_count;
  ec_count_ = ec_count;
  generator_ = generator;
  first_root_ = first_root;
  code_field_size_ = f.Size();

  // Products with the new generator are computed again as blocks need them.
  product_stride_ = (ec_count + 3) / 4 * 4;
  product_row_ready_.fill(false);
  use_product_rows_ = small_binary;
  zero_coefficient_ = false;
  if (small_binary) {
    for (int k = 0; k < ec_count; ++k) {
      const int coefficient = poly[static_cast<std::size_t>(k)];
      zero_coefficient_ = zero_coefficient_ || coefficient == 0;
      coefficient_log_[static_cast<std::size_t>(k)] =
          coefficient == 0 ? std::int16_t{-1} : f.log_table_[coefficient];
    }
  }
  const auto cache_size = static_cast<std::size_t>(kProductRows) * product_stride_;
  if (use_product_rows_ && product_rows_.size() < cache_size) product_rows_.resize(cache_size);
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
  if (ec_count_ == 0) return;  // no code
  // A code exists only over the field held (a change of field ends it), but that field may have
  // been set up again since: the symbols are checked against the field the code was built over.
  const FiniteField& f = *field_;
  const int q = std::min(code_field_size_, f.Size());

  const std::span<const std::int32_t> message = buffer.subspan(ec, data);
  for (const std::int32_t symbol : message) {
    if (symbol < 0 || symbol >= q) {
      throw std::out_of_range("Reed-Solomon data symbol " + std::to_string(symbol) +
                              " outside the field of " + std::to_string(q) + " elements");
    }
  }

  // The work array: parity places 0 ... E-1 cleared, the data above them, and 0 in the few
  // entries past E+K-1 that the four-wide rows of the product path may touch.
  std::array<std::int32_t, kMaxLength + 4> work;
  std::fill_n(work.begin(), ec_count_, 0);
  std::copy(message.begin(), message.end(), work.begin() + ec_count_);
  std::fill_n(work.begin() + ec_count_ + data_count_, 4, 0);

  if (use_product_rows_) {
    // Small binary fields (GF(256) among them): subtracting lead * g(x) is XOR with the row of
    // products for that lead, computed once per lead value and code (Multiply written out: lead
    // and coefficients are field elements, the lead a sum of checked data symbols). The rows are
    // padded with 0 to a multiple of four entries, so the XOR runs four entries at a time; the
    // padding changes nothing it touches.
    const std::int16_t* __restrict log = log_.data();
    const int e = ec_count_;
    const int stride = product_stride_;
    const int groups = stride / 4;
    const std::int16_t* __restrict clog = coefficient_log_.data();
    const std::int16_t* __restrict antilog = antilog_.data();
    const bool zero_coefficient = zero_coefficient_;

    std::int32_t* __restrict cache = product_rows_.data();
    bool* __restrict ready = product_row_ready_.data();
    for (int i = data_count_ - 1; i >= 0; --i) {
      std::int32_t* __restrict row = work.data() + i;
      const int lead = row[e];
      if (lead == 0) continue;
      std::int32_t* __restrict products = cache + static_cast<std::size_t>(lead) * stride;
      if (!ready[lead]) {
        // The padding lies within the last three entries of the row (the stride is E rounded up
        // to four); the products overwrite whichever of them are not padding.
        products[stride - 3] = 0;
        products[stride - 2] = 0;
        products[stride - 1] = 0;
        const std::int16_t* __restrict shifted = antilog + log[lead];
        if (!zero_coefficient) {
          for (int k = 0; k < e; ++k)
            products[k] = shifted[clog[k]];
        } else {
          for (int k = 0; k < e; ++k)
            products[k] = clog[k] < 0 ? 0 : shifted[clog[k]];
        }
        ready[lead] = true;
      }
      XorRow(row, products, groups);
    }
    std::copy_n(work.begin(), ec_count_, buffer.begin());
    return;
  }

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

void ReedSolomon::SetField(const FiniteField* field) {
  if (field == field_) return;
  field_ = field;
  ForgetCode();
}

void ReedSolomon::ForgetCode() {
  std::fill_n(generator_poly_.begin(), ec_count_ + 1, 0);
  data_count_ = 0;
  ec_count_ = 0;
  first_root_ = 0;
  code_field_size_ = 0;
  use_product_rows_ = false;
  product_row_ready_.fill(false);
}

int ReedSolomon::GeneratorCoefficient(int d) const {
  if (d < 0 || d >= kMaxLength) {
    throw std::out_of_range("generator polynomial degree " + std::to_string(d) +
                            " outside 0 ... 1023");
  }
  return generator_poly_[static_cast<std::size_t>(d)];
}

}  // namespace pelorim
