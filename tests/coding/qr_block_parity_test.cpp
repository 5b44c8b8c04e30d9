// SPDX-License-Identifier: MIT
// The Reed-Solomon code of every block shape QR Code uses (versions 1 to 40, levels L, M, Q, H):
// the product-row division against the plain long division, and the plain division against the
// syndromes of the codeword it completes.
#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include <gtest/gtest.h>

#include "coding/finite_field.h"
#include "coding/reed_solomon.h"
#include "encoder/tables.h"

namespace pelorim {
namespace {

using Block = std::vector<std::int32_t>;

// c(x) at x, by Horner from the highest coefficient.
int Evaluate(const FiniteField& f, std::span<const std::int32_t> c, int x) {
  int value = 0;
  for (std::size_t d = c.size(); d-- > 0;)
    value = f.Add(f.Multiply(value, x), c[d]);
  return value;
}

TEST(QrBlockParity, ProductRowsEqualThePlainDivisionAndTheCodewordsVanishAtTheRoots) {
  FiniteField qr;
  ASSERT_TRUE(qr.Init(256, 0x11D, 2));  // ISO/IEC 18004 clause 7.5.2
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> element(0, 255);
  int shapes = 0;
  for (int version = 1; version <= 40; ++version) {
    for (int level = 1; level <= 4; ++level) {
      SCOPED_TRACE(testing::Message() << "version " << version << ", level "
                                      << "LMQH"[level - 1]);
      const detail::BlockLayout layout = detail::BlockLayoutOf(version, level);
      const int e = layout.ec_per_block;
      ReedSolomon coder;
      ASSERT_TRUE(coder.Init(layout.long_data, e, &qr, 0, 0));
      Block generator_low(static_cast<std::size_t>(e));
      for (int d = 0; d < e; ++d)
        generator_low[static_cast<std::size_t>(d)] = coder.GeneratorCoefficient(d);
      detail::ProductRowCache rows;
      ASSERT_TRUE(detail::ProductRowCache::Serves(qr));
      rows.SetField(qr);
      rows.SetCode(generator_low);

      // A short block (when the version has them) and a long one: the short block's data is
      // that of the long code with a leading 0, as the encoder passes it.
      for (const bool is_long : {false, true}) {
        if (!is_long && layout.short_blocks == 0) continue;
        SCOPED_TRACE(is_long ? "long block" : "short block");
        const int k = layout.long_data;
        Block block(static_cast<std::size_t>(e + k), 0);
        for (int i = e; i < e + k; ++i)
          block[static_cast<std::size_t>(i)] = element(random);
        if (!is_long) block[static_cast<std::size_t>(e + k - 1)] = 0;
        const std::span<const std::int32_t> message = std::span(block).subspan(e);

        Block plain(static_cast<std::size_t>(e));
        detail::LongDivisionParity(qr, generator_low, message, plain);
        Block fast(static_cast<std::size_t>(e));
        rows.ComputeParity(message, fast);
        ASSERT_EQ(fast, plain);
        Block coded = block;
        coder.ComputeParity(coded);
        ASSERT_EQ(Block(coded.begin(), coded.begin() + e), plain);

        std::copy(plain.begin(), plain.end(), block.begin());
        int root = 1;  // first root 0: the roots are 2^0 ... 2^(E-1)
        for (int j = 0; j < e; ++j) {
          ASSERT_EQ(Evaluate(qr, block, root), 0) << "root 2^" << j;
          root = qr.Multiply(root, 2);
        }
        ++shapes;
      }
    }
  }
  // 160 symbol shapes; those with blocks of two lengths count twice.
  EXPECT_GT(shapes, 160);
}

}  // namespace
}  // namespace pelorim
