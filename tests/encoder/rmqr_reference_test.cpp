// SPDX-License-Identifier: MIT
// rMQR symbols module for module against zint's (Debian's zint, barcode type 145), every size at
// both levels: for each mode the largest input of that mode that fits, which zint must make into
// the same symbol, while it must refuse one character more. That checks the capacities and the
// count widths of every size besides the symbols themselves.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "encoder/qr_code.h"
#include "encoder/rmqr.h"
#include "rmqr_inputs.h"
#include "support/zint.h"

namespace pelorim {
namespace {

using test_support::BytesOf;
using test_support::LargestFit;
using test_support::LargestRmqrFit;
using test_support::RmqrModeInput;
using test_support::RmqrModeInputs;

constexpr int kZintRmqr = 145;

std::string ModuleText(std::span<const std::uint8_t> modules, int width) {
  std::string text;
  for (std::size_t i = 0; i < modules.size(); ++i) {
    text += modules[i] != 0 ? '#' : '.';
    if ((i + 1) % static_cast<std::size_t>(width) == 0) text += '\n';
  }
  return text;
}

TEST(RmqrReference, LargestInputOfEveryModeEqualsZintInEverySizeAndLevel) {
  int compared = 0;
  int equal = 0;
  test_support::RmqrEncoder encoder;
  for (int size = 1; size <= 32; ++size) {
    for (const int level : {kLevelM, kLevelH}) {
      const std::string zint_size =
          " --vers=" + std::to_string(size) + " --secure=" + std::to_string(level);
      for (const RmqrModeInput& mode : RmqrModeInputs()) {
        SCOPED_TRACE(test_support::RmqrName(size) + "-" + LevelLetter(level) + " " + mode.name);
        const LargestFit fit = LargestRmqrFit(encoder, mode, size, level);
        const int n = fit.count;
        ASSERT_GT(n, 0);
        const Symbol& symbol = fit.symbol;
        const auto reference = test_support::ZintSymbol(kZintRmqr, mode.zint_options + zint_size,
                                                        BytesOf(mode.theirs(n)), symbol.width());
        ASSERT_TRUE(reference.has_value()) << n << " characters (is zint there? scripts/setup)";
        ++compared;
        ASSERT_EQ(reference->height, symbol.height());
        const std::string ours = ModuleText(symbol.modules(), symbol.width());
        const std::string theirs = ModuleText(reference->modules, reference->width);
        EXPECT_EQ(ours, theirs) << n << " characters";
        if (ours == theirs) ++equal;
        EXPECT_FALSE(test_support::ZintSymbol(kZintRmqr, mode.zint_options + zint_size,
                                              BytesOf(mode.theirs(n + 1)), symbol.width())
                         .has_value())
            << "zint holds " << n + 1 << " characters";
      }
    }
  }
  std::printf("rMQR against zint: %d symbols compared, %d equal\n", compared, equal);
  EXPECT_EQ(compared, 32 * 2 * 4);
}

// Inputs of several modes in one symbol, each in the size the automatic choice gives it: the
// segmentation's choice against zint's.
TEST(RmqrReference, MixedInputsEqualZint) {
  const std::vector<std::string> cases{
      "abc123456789",       "123ABC",
      "Pelorim 2027-01-01", "HTTPS://EXAMPLE.COM/R?ID=12345",
      "a1b2c3d4e5",         "0123456789abcdefghij0123456789ABCDEFGHIJ",
  };
  test_support::RmqrEncoder encoder;
  int compared = 0;
  int equal = 0;
  for (const std::string& text : cases) {
    for (const int level : {kLevelM, kLevelH}) {
      SCOPED_TRACE(text + " " + LevelLetter(level));
      const EncodeResult result = encoder.Encode(BytesOf(text), 0, level);
      const auto* symbol = std::get_if<Symbol>(&result);
      ASSERT_NE(symbol, nullptr);
      const auto reference =
          test_support::ZintSymbol(kZintRmqr,
                                   "--binary --vers=" + std::to_string(symbol->version()) +
                                       " --secure=" + std::to_string(level),
                                   BytesOf(text), symbol->width());
      ASSERT_TRUE(reference.has_value());
      const std::string ours = ModuleText(symbol->modules(), symbol->width());
      const std::string theirs = ModuleText(reference->modules, reference->width);
      EXPECT_EQ(ours, theirs);
      ++compared;
      if (ours == theirs) ++equal;
    }
  }
  std::printf("rMQR of mixed inputs against zint: %d symbols compared, %d equal\n", compared,
              equal);
}

}  // namespace
}  // namespace pelorim
