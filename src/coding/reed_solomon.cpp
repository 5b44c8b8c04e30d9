// SPDX-License-Identifier: MIT
#include "coding/reed_solomon.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace pelorim {

namespace detail {

void ProductRowCache::SetField(const FiniteField& field) {
  ready_ = false;
  if (field.TablesId() == tables_id_ && tables_id_ != 0) return;
  tables_id_ = field.TablesId();
  const int q = field.Size();
  order_ = q - 1;
  const auto log = field.LogTable();
  const auto exp = field.ExpTable();
  // Each logarithm held to 0 ... q-2, where it lies already in a field that Init set up.
  for (int x = 0; x < q; ++x) {
    log_[x] = static_cast<std::int16_t>(
        std::min(static_cast<int>(static_cast<std::uint16_t>(log[x])), order_ - 1));
  }
  // Each antilogarithm held to q bits' worth (q is a power of two), so that every product, and
  // every XOR of products and symbols, is a lead with a row: in a field that Init set up they
  // are elements already.
  for (int s = 0; s < order_; ++s) {
    antilog_[s] = static_cast<std::int16_t>(exp[s] & order_);
    antilog_[s + order_] = antilog_[s];
  }
  // What a zero coefficient reaches from any lead: entries 2(q-1) ... 3(q-1)-1.
  std::fill_n(antilog_.begin() + 2 * order_, order_, std::int16_t{0});
}

void ProductRowCache::SetCode(std::span<const std::int32_t> coefficients) {
  ec_count_ = static_cast<int>(coefficients.size());
  for (int k = 0; k < ec_count_; ++k) {
    const std::int32_t coefficient = coefficients[k];
    coefficient_log_[k] = coefficient == 0 ? 2 * order_ : LogAt(coefficient & (kMaxFieldSize - 1));
  }
  stride_ = (ec_count_ + kGroup - 1) / kGroup * kGroup;
  const auto size = static_cast<std::size_t>(kMaxFieldSize) * stride_;
  if (rows_.size() < size) rows_.resize(size);
  row_ready_.fill(false);
  ready_ = true;
}

// The products lead * g_k, k = 0 ... E-1, then zeros up to the stride. The padding lies within
// the row's last group, so that group is cleared first and the products overwrite whichever of
// its entries are not padding.
const std::int32_t* ProductRowCache::FillRow(int lead) {
  std::int32_t* row = rows_.data() + static_cast<std::size_t>(lead) * stride_;
  std::fill_n(row + stride_ - kGroup, kGroup, 0);
  // Locals: the stores into the row could alias the members, which would reload them.
  const int e = ec_count_;
  const int* coefficient_log = coefficient_log_.data();
  const std::int16_t* shifted = antilog_.data() + LogAt(lead);
  for (int k = 0; k < e; ++k)
    row[k] = shifted[coefficient_log[k]];
  row_ready_[lead] = true;
  return row;
}

namespace {

#if defined(__GNUC__)
// GCC and Clang: a group as one vector of four lanes, XORed in one instruction where the target
// has one.
using Group = std::int32_t __attribute__((vector_size(16)));
#endif

// row[0 ... count-1] ^= products[0 ... count-1], count a multiple of four.
void XorGroups(std::int32_t* row, const std::int32_t* products, int count) {
#if defined(__GNUC__)
  for (int g = 0; g < count; g += 4) {
    Group a;
    Group b;
    std::memcpy(&a, row + g, sizeof a);
    std::memcpy(&b, products + g, sizeof b);
    a ^= b;
    std::memcpy(row + g, &a, sizeof a);
  }
#else
  for (int k = 0; k < count; ++k)
    row[k] ^= products[k];
#endif
}

}  // namespace

void ProductRowCache::ComputeParity(std::span<const std::int32_t> message,
                                    std::span<std::int32_t> parity) {
  const int e = ec_count_;  // locals: the stores below could alias the members
  const int stride = stride_;
  const int k = static_cast<int>(message.size());
  // W(0 ... E-1) = 0, the data above, and zeros where the last rows' padding reaches.
  std::array<std::int32_t, ReedSolomon::kMaxLength + kGroup> work;
  std::fill_n(work.begin(), e, 0);
  std::copy(message.begin(), message.end(), work.begin() + e);
  std::fill_n(work.begin() + e + k, kGroup, 0);

  for (int i = k - 1; i >= 0; --i) {
    const int lead = work[e + i];
    if (lead == 0) continue;
    XorGroups(work.data() + i, Row(lead), stride);
  }
  std::copy_n(work.begin(), e, parity.begin());
}

void LongDivisionParity(const FiniteField& field, std::span<const std::int32_t> generator_low,
                        std::span<const std::int32_t> message, std::span<std::int32_t> parity) {
  // W holds the parity places (0) and the data above them. Highest data coefficient first, each
  // step subtracts lead * x^i * g(x), which clears the lead W(E+i) (not read again, so not
  // written). What is left in W(0 ... E-1) is the remainder; the parity is its negation, so that
  // the whole block is a multiple of g(x).
  const int e = static_cast<int>(generator_low.size());
  const int k = static_cast<int>(message.size());
  std::array<std::int32_t, ReedSolomon::kMaxLength> work;
  std::fill_n(work.begin(), e, 0);
  std::copy(message.begin(), message.end(), work.begin() + e);
  for (int i = k - 1; i >= 0; --i) {
    const int lead = work[e + i];
    for (int j = 0; j < e; ++j)
      work[j + i] = field.Subtract(work[j + i], field.Multiply(lead, generator_low[j]));
  }
  for (int j = 0; j < e; ++j)
    parity[j] = field.Negate(work[j]);
}

}  // namespace detail

namespace {

// g(x) = (x - r)(x - r*generator) ... (x - r*generator^(E-1)) into poly[0 ... E], ascending
// powers, for t = -r: it starts as x + t, and each pass multiplies it by one more factor (x + t)
// with t = -r*generator^(i-1).
template <class MultiplyFn, class AddFn>
void BuildGenerator(std::span<std::int32_t> poly, int t, int generator, MultiplyFn multiply,
                    AddFn add) {
  const int ec_count = static_cast<int>(poly.size()) - 1;
  poly[0] = t;
  poly[1] = 1;
  for (int i = 2; i <= ec_count; ++i) {
    t = multiply(t, generator);
    poly[i] = 1;
    for (int j = i - 1; j >= 1; --j)
      poly[j] = add(poly[j - 1], multiply(poly[j], t));
    poly[0] = multiply(poly[0], t);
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

  // Small binary fields divide through the product rows, whose copied tables also multiply
  // here: with a generator in the field, every operand below is an element. Any other field,
  // or a generator outside it, uses the field's own (checked) operations.
  const bool product_rows =
      detail::ProductRowCache::Serves(f) && generator > 0 && generator < f.Size();
  std::array<std::int32_t, kMaxLength> poly;
  if (product_rows) {
    // Nothing below can throw, so the kept tables are replaced in place.
    product_rows_.SetField(f);
    const detail::ProductRowCache& rows = product_rows_;
    BuildGenerator(
        std::span(poly).first(ec_count + 1), f.Negate(root), generator,
        [&rows](int a, int b) { return rows.Multiply(a, b); }, [](int a, int b) { return a ^ b; });
  } else {
    // Built aside, so that an element outside the field's tables (a thrown std::out_of_range)
    // leaves the code as it was.
    BuildGenerator(
        std::span(poly).first(ec_count + 1), f.Negate(root), generator,
        [&f](int a, int b) { return f.Multiply(a, b); },
        [&f](int a, int b) { return f.Add(a, b); });
  }

  std::fill_n(generator_poly_.begin(), ec_count_ + 1, 0);
  std::copy_n(poly.begin(), ec_count + 1, generator_poly_.begin());
  data_count_ = data_count;
  ec_count_ = ec_count;
  generator_ = generator;
  first_root_ = first_root;
  code_field_size_ = f.Size();
  if (product_rows) {
    product_rows_.SetCode(std::span(generator_poly_).first(ec_count));
  } else {
    product_rows_.Clear();
  }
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

  // The same long division either way: through the rows of products in small binary fields (the
  // QR Code field among them), with the field's own operations in any other.
  if (product_rows_.Ready()) {
    product_rows_.ComputeParity(message, buffer.first(ec));
    return;
  }
  detail::LongDivisionParity(f, std::span(generator_poly_).first(ec), message, buffer.first(ec));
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
  product_rows_.Clear();
}

int ReedSolomon::GeneratorCoefficient(int d) const {
  if (d < 0 || d >= kMaxLength) {
    throw std::out_of_range("generator polynomial degree " + std::to_string(d) +
                            " outside 0 ... 1023");
  }
  return generator_poly_[static_cast<std::size_t>(d)];
}

}  // namespace pelorim
