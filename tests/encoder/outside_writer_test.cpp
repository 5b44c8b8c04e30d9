// SPDX-License-Identifier: MIT
// Whole symbols from an encoder we did not write: zxing-cpp's QR Code writer, given the same bytes,
// must draw our symbol module for module at every version and level, each side choosing the mask
// pattern by its own penalty scoring. A fault in any stage (bit stream, padding, Reed-Solomon,
// interleaving, placement, masking, the penalty, format and version information) shows up here.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <variant>
#include <vector>

#include "encoder/qr_code.h"
#include "support/zxing_writer.h"

namespace pelorim {
namespace {

using test_support::BytesFillingVersion;
using test_support::WriteWithZxing;
using test_support::WrittenSymbol;

// Modules where the two symbols differ, the first few reported.
int DifferingModules(const Symbol& ours, const WrittenSymbol& theirs) {
  int differing = 0;
  for (int y = 0; y < ours.size(); ++y) {
    for (int x = 0; x < ours.size(); ++x) {
      const bool dark = theirs.modules[static_cast<std::size_t>(y) * theirs.size + x] != 0;
      if (ours.IsDark(x, y) != dark && ++differing <= 3) {
        ADD_FAILURE() << "module (" << x << ", " << y << ") differs";
      }
    }
  }
  return differing;
}

TEST(OutsideWriter, EveryVersionAndLevelWithTheMaskOfLowestPenalty) {
  std::mt19937 random(20270101);
  QRCode encoder;
  int masks_seen = 0;
  for (int version = 1; version <= 40; ++version) {
    for (int level = kLevelL; level <= kLevelH; ++level) {
      SCOPED_TRACE(::testing::Message() << "version " << version << " level " << level);
      const std::vector<std::uint8_t> bytes = BytesFillingVersion(random, version, level);
      const WrittenSymbol theirs = WriteWithZxing(bytes, level);
      ASSERT_EQ(theirs.size, 4 * version + 17) << "the writer chose another version";
      const EncodeResult result =
          encoder.EncodeSymbol(bytes, version, level, kMaskEvaluate, KanjiMode::kOff);
      const Symbol* ours = std::get_if<Symbol>(&result);
      ASSERT_NE(ours, nullptr);
      ASSERT_EQ(ours->segments().size(), 1u);
      ASSERT_EQ(ours->segments()[0].mode, SegmentMode::kByte);
      EXPECT_EQ(DifferingModules(*ours, theirs), 0) << "our mask " << ours->mask();
      masks_seen |= 1 << ours->mask();
    }
  }
  // The choice was a real one: the lowest penalty fell on every pattern somewhere.
  EXPECT_EQ(masks_seen, 0xFF);
}

}  // namespace
}  // namespace pelorim
