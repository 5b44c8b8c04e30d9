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
#include "encoder/rmqr_code.h"
#include "support/zint.h"

namespace pelorim {
namespace {

constexpr int kZintRmqr = 145;

std::string ModuleText(std::span<const std::uint8_t> modules, int width) {
  std::string text;
  for (std::size_t i = 0; i < modules.size(); ++i) {
    text += modules[i] != 0 ? '#' : '.';
    if ((i + 1) % static_cast<std::size_t>(width) == 0) text += '\n';
  }
  return text;
}

// One mode's input: n characters of it, as our encoder takes them and as zint reads them.
struct ModeInput {
  const char* name;
  std::string (*ours)(int n);
  std::string (*theirs)(int n);
  InputText text;
  const char* zint_options;
};

std::string Cycle(const std::string& alphabet, int n) {
  std::string text;
  for (int i = 0; i < n; ++i)
    text += alphabet[static_cast<std::size_t>(i) % alphabet.size()];
  return text;
}

std::string Digits(int n) {
  return Cycle("0123456789", n);
}
// Digits one at a time: a run of them could go into a numeric segment at the same cost, and two
// splits of equal cost are each the writer's own choice.
std::string Letters(int n) {
  return Cycle("ABCDEFGHIJ0KLMNOPQRS1TUVWXYZ $%*+-./:9", n);
}
std::string Bytes(int n) {
  return Cycle("abcdefghijklmnopqrstuvwxyz", n);
}
// Kanji characters: Shift JIS for our encoder, UTF-8 for zint, which converts them back.
std::string KanjiShiftJis(int n) {
  std::string text;
  for (int i = 0; i < n; ++i)
    text += i % 2 == 0 ? "\x93\x5F" : "\x8C\xEA";  // 点 and 語
  return text;
}
std::string KanjiUtf8(int n) {
  std::string text;
  for (int i = 0; i < n; ++i)
    text += i % 2 == 0 ? "\xE7\x82\xB9" : "\xE8\xAA\x9E";
  return text;
}

const ModeInput kModes[] = {
    {"numeric", Digits, Digits, {}, "--binary"},
    {"alphanumeric", Letters, Letters, {}, "--binary"},
    {"byte", Bytes, Bytes, {}, "--binary"},
    {"Kanji", KanjiShiftJis, KanjiUtf8, InputText(KanjiMode::kShiftJis), ""},
};

std::vector<std::uint8_t> BytesOf(const std::string& text) {
  return {text.begin(), text.end()};
}

TEST(RmqrReference, LargestInputOfEveryModeEqualsZintInEverySizeAndLevel) {
  int compared = 0;
  int equal = 0;
  RmqrCode encoder;
  for (int size = 1; size <= 32; ++size) {
    for (const int level : {kLevelM, kLevelH}) {
      const std::string zint_size =
          " --vers=" + std::to_string(size) + " --secure=" + std::to_string(level);
      for (const ModeInput& mode : kModes) {
        SCOPED_TRACE(RmqrSizeName(size) + "-" + LevelLetter(level) + " " + mode.name);
        // The largest count that fits, found by trying one more until it does not.
        int n = 0;
        RmqrResult result;
        for (;;) {
          RmqrResult next = encoder.EncodeSymbol(BytesOf(mode.ours(n + 1)), size, level, mode.text);
          if (std::holds_alternative<RmqrFailure>(next)) break;
          result = std::move(next);
          ++n;
        }
        ASSERT_GT(n, 0);
        const RmqrSymbol& symbol = std::get<RmqrSymbol>(result);
        const auto reference = test_support::ZintSymbol(kZintRmqr, mode.zint_options + zint_size,
                                                        BytesOf(mode.theirs(n)), symbol.width());
        ASSERT_TRUE(reference.has_value()) << n << " characters";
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
  RmqrCode encoder;
  for (const std::string& text : cases) {
    for (const int level : {kLevelM, kLevelH}) {
      SCOPED_TRACE(text + " " + LevelLetter(level));
      const RmqrResult result = encoder.EncodeSymbol(BytesOf(text), kRmqrAutomatic, level);
      const auto* symbol = std::get_if<RmqrSymbol>(&result);
      ASSERT_NE(symbol, nullptr);
      const auto reference =
          test_support::ZintSymbol(kZintRmqr,
                                   "--binary --vers=" + std::to_string(symbol->size()) +
                                       " --secure=" + std::to_string(level),
                                   BytesOf(text), symbol->width());
      ASSERT_TRUE(reference.has_value());
      EXPECT_EQ(ModuleText(symbol->modules(), symbol->width()),
                ModuleText(reference->modules, reference->width));
    }
  }
}

}  // namespace
}  // namespace pelorim
