// SPDX-License-Identifier: MIT
// Inputs of one mode for the rMQR tests, and the largest of them that fits a size.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "encoder/qr_code.h"
#include "encoder/rmqr.h"

namespace pelorim::test_support {

// One mode's input: n characters of it, as our encoder takes them (with text) and as zint reads
// them (with zint_options).
struct RmqrModeInput {
  const char* name;
  std::string (*ours)(int n);
  std::string (*theirs)(int n);
  InputText text;
  const char* zint_options;
};

inline std::string Cycle(const std::string& alphabet, int n) {
  std::string text;
  for (int i = 0; i < n; ++i)
    text += alphabet[static_cast<std::size_t>(i) % alphabet.size()];
  return text;
}

inline std::string RmqrDigits(int n) {
  return Cycle("0123456789", n);
}
// Digits one at a time: a run of them could go into a numeric segment at the same cost, and two
// splits of equal cost are each the writer's own choice.
inline std::string RmqrLetters(int n) {
  return Cycle("ABCDEFGHIJ0KLMNOPQRS1TUVWXYZ $%*+-./:9", n);
}
inline std::string RmqrBytes(int n) {
  return Cycle("abcdefghijklmnopqrstuvwxyz", n);
}
// Kanji characters: Shift JIS for our encoder, UTF-8 for zint, which converts them back.
inline std::string RmqrKanjiShiftJis(int n) {
  std::string text;
  for (int i = 0; i < n; ++i)
    text += i % 2 == 0 ? "\x93\x5F" : "\x8C\xEA";  // 点 and 語
  return text;
}
inline std::string RmqrKanjiUtf8(int n) {
  std::string text;
  for (int i = 0; i < n; ++i)
    text += i % 2 == 0 ? "\xE7\x82\xB9" : "\xE8\xAA\x9E";
  return text;
}

inline const std::vector<RmqrModeInput>& RmqrModeInputs() {
  static const std::vector<RmqrModeInput> modes{
      {"numeric", RmqrDigits, RmqrDigits, {}, "--binary"},
      {"alphanumeric", RmqrLetters, RmqrLetters, {}, "--binary"},
      {"byte", RmqrBytes, RmqrBytes, {}, "--binary"},
      {"Kanji", RmqrKanjiShiftJis, RmqrKanjiUtf8, InputText(KanjiMode::kShiftJis), ""},
  };
  return modes;
}

inline std::vector<std::uint8_t> BytesOf(const std::string& text) {
  return {text.begin(), text.end()};
}

// The rMQR encoder in the field of a QR Code encoder.
class RmqrEncoder {
 public:
  EncodeResult Encode(std::span<const std::uint8_t> data, int size, int level, InputText text = {},
                      int max_height = kRmqrMaxHeight) {
    return qr_.EncodeRmqrSymbol(data, size, level, text, max_height);
  }

 private:
  QRCode qr_;
};

// The largest count of mode's characters that fits size at level, and its symbol.
struct LargestFit {
  int count = 0;
  Symbol symbol;
};

inline LargestFit LargestRmqrFit(RmqrEncoder& encoder, const RmqrModeInput& mode, int size,
                                 int level) {
  LargestFit fit;
  for (;;) {
    EncodeResult next = encoder.Encode(BytesOf(mode.ours(fit.count + 1)), size, level, mode.text);
    if (std::holds_alternative<EncodeFailure>(next)) return fit;
    fit.symbol = std::get<Symbol>(std::move(next));
    ++fit.count;
  }
}

// "R7x43" ... "R17x139".
inline std::string RmqrName(int size) {
  return VersionName(SymbolKind::kRmqr, size);
}

}  // namespace pelorim::test_support
